#pragma once
// The conversion of an older database into the new one during a version-up of the data.
#include <QString>

#include <cstdint>

namespace soltena {

// The new database the old one is copied into, as the data operation hands it over.
struct NewLabelDB {
    QString location;
    // Built under a temporary name and removed whole when the operation fails.
    bool builtWhole = false;
};

// Copies every patient with its label sets and individual formats from the old database
// (LabelDBOldPath, of the version in SystemRecord.DataVersion) into the new database `target`,
// opened as the shared one (FileLabelDB keeps naming the database in use). True when done; False
// after its warning.
int16_t DataVersionUp_Func(const NewLabelDB &target);

} // namespace soltena
