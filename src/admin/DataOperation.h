#pragma once
// The data group of a management run: the lock file, the master files, the database file and its
// tables, as the data-initialisation window chooses them.
#include <cstdint>

namespace soltena {

// Runs DataMenuOp over the ticked items in their fixed order: True when every step succeeded,
// False as soon as one failed (after its warning). Nothing done before a failure is undone.
bool DataOperation_Func();

} // namespace soltena
