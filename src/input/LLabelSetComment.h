#pragma once
// The identification comment and comments A to H of a label set: the check-and-store routines
// of the nine texts. A text that fails is still stored and shown; the all-sets check repeats
// them with full trimming and refuses the save or print run.
#include <QString>

#include <cstdint>

namespace soltena {

// The nine texts: 0 the identification comment, 1 to 8 comments A to H.
constexpr int ComXCount = 9;

// Checks a text (trimmed in place: leading half-width blanks only when trimFlag is non-zero,
// both ends when it is 0), stores it into the set and shows it in the display row. False after
// the forbidden-character or the length message. Row -1: the set is not displayed.
bool ComXCheck_Sub(int x, QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);

bool ShikibetsuCheck_Sub(QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);
bool ComACheck_Sub(QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);
bool ComBCheck_Sub(QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);
bool ComCCheck_Sub(QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);
bool ComDCheck_Sub(QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);
bool ComECheck_Sub(QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);
bool ComFCheck_Sub(QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);
bool ComGCheck_Sub(QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);
bool ComHCheck_Sub(QString &text, int16_t setIndex, int16_t row, int16_t trimFlag);

} // namespace soltena
