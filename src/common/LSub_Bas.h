#pragma once
// Common procedures of every program: texts split at a separator, patient numbers, age, date
// forms with the Japanese eras, kana search forms, character classes, sex lookups, display
// units and font texts. They keep no state; the parameters they read belong to the parameter module.
#include <QString>

#include <cstdint>

namespace soltena {

// Version of the running program ("2.1.5"); each program sets it at start-up.
extern QString ProgramVersion;

// Splitting at the first separator: part 1 is the text before it, any other part the text after
// it (further separators stay). Without the separator part 1 is the whole text (untrimmed) and
// the other part "". The Split forms trim the parts they cut; the Raw forms do not.
QString String_Split(const QString &text, const QString &separator, int16_t part);
QString String_SplitRaw(const QString &text, const QString &separator, int16_t part);
// The same at "=" for parameter lines; LabeliniLine_Split first removes the line's leading TABs
// in the caller's variable.
QString LabeliniLine_Split(QString &line, int16_t part);
QString LabeliniLine_SplitRaw(const QString &line, int16_t part);

// Version check of a master-file comment line (the line less its ";"): 0 a plain comment,
// 1 "fixVersion = " the program's version, 2 another version (after a warning naming the file).
int16_t MasterFileVersion_Check(const QString &commentText, int32_t fileNo);

} // namespace soltena
