#pragma once
// The data group of a management run: the lock file, the master files, the database file and its
// tables, as the data-initialisation window chooses them.
#include <cstdint>

namespace soltena {

// Runs DataMenuOp over the ticked items in their fixed order: True when every step succeeded,
// False as soon as one failed (after its warning). Nothing done before a failure is undone.
bool DataOperation_Func();

// Whether the label database in use is the new one a version-up is building under a temporary
// name: it takes the place of the old one only when the whole operation succeeds, and is removed
// whole when any step fails.
bool LabelDB_BeingBuilt();

} // namespace soltena
