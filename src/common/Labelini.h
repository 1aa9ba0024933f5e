#pragma once
// The reader of the parameter file (".\Soltena.ini", or ".\Label.ini" of versions before
// 2.0.3): one setting "key = value" a line, CP932 with CR LF, ";" starting a comment line.
#include <QString>
#include <cstdint>

namespace soltena {

// Which file Labelini_Read reads: 0 the parameter file in use (file number 101),
// 1 the pre-2.0.3 file (file number 100). Set by the caller before the read.
inline int16_t LabeliniReadMode = 0;

// Puts the values of this module back to their start values.
void Labelini_Init();

// Reads the file chosen by LabeliniReadMode over the values in memory: each known key
// takes its line's value (the last line of a key wins), keys the file lacks keep theirs.
// A value that does not convert is reported and passed over; any other failure offers
// Retry, and Cancel refuses the file (false; the caller keeps what it had in use, or at a start
// ends through its shut-down). False, with nothing taken from the file, when the file is also
// refused for: a line longer than any the programs write, or another encoding than the code page, a
// last line cut short (no line end) or keys missing that a file of its version holds
// (ParameterKeys_Missing) that the user chose not to use.
bool Labelini_Read();

// The value when the key is one whose meaning changed in version 2.1.0, else "".
QString LabeliniKey_2_1_0_Filter(const QString &key, const QString &value);

} // namespace soltena
