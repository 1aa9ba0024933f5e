#pragma once
// One pending change of a parameter, kept until the parameter file is saved.
#include <QString>

namespace soltena {

struct LclsLabelini_Renew {
    QString Labelini_Key;          // the key, letter for letter as in the file
    QString Labelini_LastValue;    // the value the save writes
    QString Labelini_DefaultValue; // the value before the change; entering it again drops the change
};

} // namespace soltena
