#pragma once
// The data group of a management run: the lock file, the master files, the database file and its
// tables, as the data-initialisation window chooses them.
#include <cstdint>

namespace soltena {

// Runs DataMenuOp over the ticked items in their fixed order: True when every step succeeded,
// False as soon as one failed (after its warning). Nothing done before a failure is undone.
bool DataOperation_Func();

// Whether DataMenuOp over the ticked items would make FileLabelDB's database anew: one that is not
// there yet, or one a version-up or re-create replaces. Asked before the run, without a box: a
// database that cannot be looked up now counts as one that may be made.
bool DataOperation_MakesDatabase();

} // namespace soltena
