#pragma once
// Folding the designer's edits into the loaded format of the designed paper kind, with the
// change records kept exact: after it, a record exists for exactly those fields of the kind
// whose value differs from their value when the format was last read or saved.
#include <QString>

namespace soltena {

// What the paper tab shows: its eight boxes and the display unit chosen ("0" to "4").
struct LNPaperTexts {
    QString Left, Top, Width, Height, WidthGap, HeightGap, YokoSu, TateSu, DisplayUnit;
};

// The fold for CurrentPaperKubun: the paper fields from `paper`, every other field from the
// working copies. Only the loaded items of the kind and colLabelPrtRenew change. Always true;
// an unexpected error shows its box, where Cancel ends the program.
bool LclsLabelPrtini_LN_Obj_Renew(const LNPaperTexts &paper);

// The text a change record holds for a truth value.
QString LNRenewTruthText(bool value);

} // namespace soltena
