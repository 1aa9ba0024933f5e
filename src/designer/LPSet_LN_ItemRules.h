#pragma once
// What the designer's item tabs share: the names of fields in their messages, the tests of a
// typed number, lengths typed in the display unit of the working paper, and the change record of a
// field.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "common/LSub_Bas.h"
#include "designer/LPSet_LN_Fatal.h"
#include "formats/LabelPrtBounds.h"
#include "formats/LclsLabelPrtini.h"
#include "platform/ui/ui.h"

namespace soltena {

class FrmLPSet_LN;

// What a check that took its value does when the user confirmed the box (Flag 1): clears the
// tab's undo record (tab 0: leaves it) and redraws the item preview. True, for the check's result.
bool LNConfirmed(FrmLPSet_LN &form, int16_t Flag, int16_t undoTab = 0);

// A field as its messages name it: the tab word, "タブの「", the caption and "」".
QString LNFieldName(const QString &tab, const QString &caption);

// The display unit of the working paper item of the designed kind.
int16_t LNDisplayUnit();

// Lowest value a field takes.
enum class LNRange { None, ZeroUp, OneUp };

// The tests of a typed number: the text is trimmed in place; an empty text, a text that is no
// number as a whole and a value below the range are refused with the field's message.
bool LNNumber_Accept(QString &text, const QString &name, LNRange range);
// How the designer's number boxes read a text: a sign and a fraction are numbers to every box, a
// box's range then refuses what it does not take.
inline constexpr TypedNumberForm LNNumberForm{true, true};

// The message for a number too large to be converted: the field's name and "の数値が大きすぎます。".
void LNNumber_TooLarge(const QString &name);

// The longest side of a sheet the designer takes, in twips (what a format can hold).
inline constexpr float LNSheetMax = LabelPrtSheetMax;

// The values a length field takes, in twips.
using LNBound = LabelPrtBound;
// Positions and sizes of items: anywhere on or about the longest sheet.
inline constexpr LNBound LNPositionBound = LabelPrtPositionBound;
// A line width: no wider than the working label's longer side (the sheet's longest when the label
// has no size yet).
LNBound LNLineWidthBound();

// The range message of a field: "…は、{high}以下の数値を入力して下さい" for a field whose lowest
// value is 0, else "…は、{low}～{high}の範囲の数値を入力して下さい"; the numbers as the box
// shows them. `shown` gives the text of a bound (a length in the display unit by default).
void LNRange_Refuse(const QString &name, double low, double high,
                    const std::function<QString(double)> &shown = {});
// True when `value` lies within `bound`; else the range message and false.
bool LNBound_Accept(double value, const QString &name, LNBound bound);

// A font size of a string item: one a format holds (whole points a printer draws); else the string
// tab's range message.
bool LNFontSize_Accept(double points);

// The paper of the designed kind when it holds a length beyond the longest sheet, else the first
// working item, in the order of the item tabs and their lists, beyond the bounds of the format
// model: the key of its tab and its two-digit code; both empty when there is none.
// `name` is the item as its list shows it, `field` the field of it beyond its bound.
struct LNOutOfBounds {
    QString tabKey;
    QString key2;
    QString name;
    const char *field = nullptr;
    LabelPrtFamily family = LabelPrtFamily::Paper;
};
LNOutOfBounds LNOutOfBounds_Find();
// The caption the clerk sees beside a field of a family (「線幅」 for a line's DrawWidth); the
// field's own name for one the designer shows nowhere.
QString LNFieldCaption(LabelPrtFamily family, const char *field);
// Whether every bounded field of a working item (or of the paper) of the family lies within its
// bound, measured against the working paper of the designed kind.
bool LNItem_InBounds(const LclsLabelPrtini_Item &item, LabelPrtFamily family);

// A length typed in the display unit, in twips. A text that is what `stored` shows as stands for
// `stored`. False after the too-large message, when the twips or their shown text leave the
// whole-number range, and after the range message when they leave `bound`.
bool LNLength_Read(const QString &text, float stored, const QString &name, float &twips,
                   LNBound bound = LNPositionBound);
// The text of a length in the display unit.
QString LNLength_Text(float twips);
// The same for a box that shows a stored length: one too long for the unit's whole numbers (from a
// format written elsewhere) is shown all the same, for its check to refuse.
QString LNLength_Shown(float twips);

// The field-check rule for a length box: tested, converted, stored in `member` (0 as `lowest`, a
// length between them refused) and the box rewritten with what was stored. `unchanged` (when given) tells whether the
// text was what the stored value shows as, so the stored value stayed.
bool LNLength_Check(QString &text, const QString &name, LNRange range, float &member, platform::TextBox &box,
                    LNBound bound = LNPositionBound, float lowest = -3.4e38f, bool *unchanged = nullptr);

// The change record of field `code` of the designed kind's item `key2`; null when there is none.
std::shared_ptr<LclsLabelPrtini_Renew> LNRenew_Find(const QString &key2, const char *code);

// The steps of an item tab's display of item `key2`: a step that needs a missing record or item is
// passed over; any other error ends in the designer's fatal box naming the display.
struct LNDisplay {
    QString key2;
    QString procedure;
    LNFatalUnload windows;

    void step(const std::function<void()> &body) const;
    // The field's initial value, shown only when the field has a change record.
    void initial(const char *code, const std::function<void(const QString &)> &show) const;
    // A length in its box, in the display unit.
    void length(platform::TextBox &box, float twips) const;
    // Sets an option of an array without its click handler acting.
    static void option(platform::ControlArray<platform::OptionButton> &options, bool &flag, int index);
    // The caption of the option a record's value names.
    static QString optionCaption(platform::ControlArray<platform::OptionButton> &options, const QString &recordText);
};

} // namespace soltena
