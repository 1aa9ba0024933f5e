#pragma once
// The conversion of an older database into the new one during a version-up of the data.
#include <cstdint>

namespace soltena {

// Copies every patient with its label sets and individual formats from the old database
// (LabelDBOldPath, of the version in SystemRecord.DataVersion) into the new database, opened as
// the shared one; `builtWhole`: that database is built under a temporary name and removed whole
// when the operation fails. True when done; False after its warning.
int16_t DataVersionUp_Func(bool builtWhole);

} // namespace soltena
