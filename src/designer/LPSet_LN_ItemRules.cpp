/*
 * Checks what is typed or stored in the designer's fields and helps its tabs show values. A typed
 * length passes from the number test through conversion to twips and the bound test, and reaches
 * the item only when all have accepted it; a refusal shows one notice and leaves the stored value
 * alone. Bounds are kept in twips, while messages and boxes use the display unit of the working
 * paper entry. Searches over whole lists find the first stored value out of bounds, and LNDisplay
 * fills controls step by step without setting off their click handlers.
 */
#include "designer/LPSet_LN_ItemRules.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "platform/print/canvas.h"
#include "platform/system/runtime.h"
#include "platform/ui/ui.h"

namespace soltena {

// Always true, so that it can close a chain of && after a value was stored. Only Flag 1 redraws
// the preview; the undo record is cleared before that, and only when a tab is named.
bool LNConfirmed(FrmLPSet_LN &form, int16_t Flag, int16_t undoTab)
{
    if (Flag == 1) {
        if (undoTab != 0)
            form.cmdLPS_LN_Undo_Clear(undoTab);
        form.LPSet_LNStringLine_PreView_Display();
    }
    return true;
}

QString LNFieldName(const QString &tab, const QString &caption)
{
    return tab + QStringLiteral("タブの「") + caption + QStringLiteral("」");
}

// The unit is read from the paper entry "00" of the designed kind at every call, so a changed unit
// takes effect at once.
int16_t LNDisplayUnit() { return colLabelPrtPaperLN.Item(CurrentPaperKubun + QStringLiteral("00"))->DisplayUnit; }

// Trims the caller's own text, so later steps and comparisons see it without outer blanks. The
// tests go from empty to not a number to out of range, and the first that fails gives the only
// notice.
bool LNNumber_Accept(QString &text, const QString &name, LNRange range)
{
    text = platform::Trim(text);
    if (text.isEmpty()) {
        NoticeBox(name + QStringLiteral("を入力して下さい"));
        return false;
    }
    double value = 0;
    if (TypedNumber_Read(text, LNNumberForm, value) != TypedNumber::Taken) {
        NoticeBox(name + QStringLiteral("は、数値を入力して下さい"));
        return false;
    }
    // The range is tested on the number as typed, in the display unit and not in twips: with
    // OneUp, 0.5 is refused whatever length it stands for.
    if (range == LNRange::ZeroUp && value < 0) {
        NoticeBox(name + QStringLiteral("は、０以上の数値を入力して下さい"));
        return false;
    }
    if (range == LNRange::OneUp && value < 1) {
        NoticeBox(name + QStringLiteral("は、１以上の数値を入力して下さい"));
        return false;
    }
    return true;
}

void LNNumber_TooLarge(const QString &name) { NoticeBox(name + QStringLiteral("の数値が大きすぎます。")); }

LNBound LNLineWidthBound() { return LabelPrtLineWidth_Bound(colLabelPrtPaperLN.find(CurrentPaperKubun + QStringLiteral("00")).get()); }

// Words the refusal for a pair of bounds. The numbers are taken as twips and shown in the display
// unit unless the caller passes its own way of showing them, as the font size does.
void LNRange_Refuse(const QString &name, double low, double high, const std::function<QString(double)> &shown)
{
    // A bound as large as the largest picture overflows the whole-number units: shown as the text a box would show.
    const auto text = [&](double v) { return shown ? shown(v) : LNLength_Shown(float(v)); };
    // A lower bound of 0 is left out of the message, which then names the upper one alone; any
    // other lower bound, a negative one too, is given as a range.
    if (low == 0)
        NoticeBox(name + QStringLiteral("は、") + text(high) + QStringLiteral("以下の数値を入力して下さい"));
    else
        NoticeBox(name + QStringLiteral("は、") + text(low) + QStringLiteral("～") + text(high) +
                  QStringLiteral("の範囲の数値を入力して下さい"));
}

// Both ends belong to the range: with bounds 0 and 100, the values 0 and 100 are accepted.
bool LNBound_Accept(double value, const QString &name, LNBound bound)
{
    if (value >= bound.low && value <= bound.high)
        return true;
    LNRange_Refuse(name, bound.low, bound.high);
    return false;
}

// Sizes are in points, so the message must print the plain number; the default way would convert
// it as a length.
bool LNFontSize_Accept(double points)
{
    const LabelPrtBound bound = LabelPrtFontSizeBound;
    if (points >= bound.low && points <= bound.high)
        return true;
    LNRange_Refuse(LNFieldName(QStringLiteral("文字等"), QStringLiteral("サイズ")), bound.low, bound.high,
                   [](double v) { return QString::number(v); });
    return false;
}

namespace {

// Goes through the names offered in a tab's combo and tests the working item behind each. An empty
// key2 in the result means that nothing was found, so callers test that member.
template <class Listed, class Item>
LNOutOfBounds firstOutOfBounds(const QString &tabKey, const platform::Collection<Listed> &listed,
                               const platform::Collection<Item> &working, LabelPrtFamily family)
{
    const auto paper = colLabelPrtPaperLN.find(CurrentPaperKubun + QStringLiteral("00"));
    for (const auto &[key, entry] : listed) {
        const auto item = working.find(CurrentPaperKubun + entry->LP_Key2);
        // A name listed without a working item has no values to test.
        if (!item)
            continue;
        // The answer is the name of the first field out of bounds, or null when the item is within
        // them.
        if (const char *field = LabelPrtItem_OutOfBounds(*item, family, paper.get()))
            return {tabKey, entry->LP_Key2, entry->JName, field, family};
    }
    return {};
}

} // namespace

bool LNItem_InBounds(const LclsLabelPrtini_Item &item, LabelPrtFamily family)
{
    return !LabelPrtItem_OutOfBounds(item, family, colLabelPrtPaperLN.find(CurrentPaperKubun + QStringLiteral("00")).get());
}

// The paper comes first, then the item tabs in their order. All four lists are searched before the
// loop picks the first hit, so with a line and a picture both out of bounds the line is reported.
LNOutOfBounds LNOutOfBounds_Find()
{
    const auto paper = colLabelPrtPaperLN.find(CurrentPaperKubun + QStringLiteral("00"));
    if (paper)
        if (const char *field = LabelPrtItem_OutOfBounds(*paper, LabelPrtFamily::Paper, paper.get()))
            return {QStringLiteral("LN_Paper"), QStringLiteral("00"), QStringLiteral("用紙"), field};
    const LNOutOfBounds found[] = {
        firstOutOfBounds(QStringLiteral("LN_String"), colLNStringItem, colLabelPrtStringLN, LabelPrtFamily::String),
        firstOutOfBounds(QStringLiteral("LN_Line"), colLNLineItem, colLabelPrtLineLN, LabelPrtFamily::Line),
        firstOutOfBounds(QStringLiteral("LN_Circle"), colLNCircleItem, colLabelPrtCircleLN, LabelPrtFamily::Circle),
        firstOutOfBounds(QStringLiteral("LN_Picture"), colLNPictureItem, colLabelPrtPictureLN, LabelPrtFamily::Picture),
    };
    for (const LNOutOfBounds &f : found)
        if (!f.key2.isEmpty())
            return f;
    return {};
}

// Finds the caption a user knows a field by. The field name must not be null, as it is compared as
// text.
QString LNFieldCaption(LabelPrtFamily family, const char *field)
{
    struct Caption {
        LabelPrtFamily family;
        const char *field;
        const char16_t *caption;
    };
    using F = LabelPrtFamily;
    // The family is part of the key because a field name alone is not unique: "Left" is the first
    // label's place on the sheet for the paper but the output position for a string.
    static const Caption captions[] = {
        {F::Paper, "Left", u"用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄ/ﾗﾍﾞﾙの位置（左端から）"},
        {F::Paper, "Top", u"用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄ/ﾗﾍﾞﾙの位置（上端から）"},
        {F::Paper, "Width", u"横間隔"},
        {F::Paper, "Height", u"縦間隔"},
        {F::Paper, "WidthGap", u"隣のラベルとの隙間（横）"},
        {F::Paper, "HeightGap", u"隣のラベルとの隙間（縦）"},
        {F::Paper, "YokoSu", u"横並び数"},
        {F::Paper, "TateSu", u"縦並び数"},
        {F::Paper, "DisplayUnit", u"長さの単位"},
        {F::String, "OutputF", u"出力有無"},
        {F::String, "FontName", u"フォント"},
        {F::String, "FontSize", u"サイズ"},
        {F::String, "ForeColor", u"文字色"},
        {F::String, "Left", u"出力位置（左から）"},
        {F::String, "Top", u"出力位置（上から）"},
        {F::String, "Pack", u"出力方向"},
        {F::String, "String1", u"先付文字"},
        {F::String, "String2", u"後付文字"},
        {F::String, "PrintOrder", u"描画順序"},
        {F::Line, "OutputF", u"出力有無"},
        {F::Line, "BoxF", u"線／長方形"},
        {F::Line, "DrawWidth", u"線幅"},
        {F::Line, "DrawStyle", u"線の種類"},
        {F::Line, "FillStyle", u"塗りつぶしパターン"},
        {F::Line, "ForeColor", u"線色（輪郭線色）"},
        {F::Line, "FillColor", u"内部色"},
        {F::Line, "X1", u"開始点（Ｘ座標）"},
        {F::Line, "Y1", u"開始点（Ｙ座標）"},
        {F::Line, "X2", u"開始点からの長さ（Ｘ座標）"},
        {F::Line, "Y2", u"開始点からの長さ（Ｙ座標）"},
        {F::Line, "PrintOrder", u"描画順序"},
        {F::Circle, "OutputF", u"出力有無"},
        {F::Circle, "AspectX", u"アスペクト比の横（X）"},
        {F::Circle, "AspectY", u"アスペクト比の縦（Y）"},
        {F::Circle, "DrawWidth", u"線幅"},
        {F::Circle, "DrawStyle", u"線の種類"},
        {F::Circle, "FillStyle", u"塗りつぶしパターン"},
        {F::Circle, "ForeColor", u"線色（輪郭線色）"},
        {F::Circle, "FillColor", u"内部色"},
        {F::Circle, "CenterX", u"中心点（Ｘ座標）"},
        {F::Circle, "CenterY", u"中心点（Ｙ座標）"},
        {F::Circle, "Radius", u"半径"},
        {F::Circle, "PrintOrder", u"描画順序"},
        {F::Picture, "OutputF", u"出力有無"},
        {F::Picture, "X1", u"開始点（Ｘ座標）"},
        {F::Picture, "Y1", u"開始点（Ｙ座標）"},
        {F::Picture, "Width1", u"幅"},
        {F::Picture, "Height1", u"高さ"},
        {F::Picture, "XYRatio", u"縦横比を変える"},
        {F::Picture, "ClipF", u"クリッピングする"},
        {F::Picture, "Clip_X2", u"クリッピング領域の開始点（Ｘ座標）"},
        {F::Picture, "Clip_Y2", u"クリッピング領域の開始点（Ｙ座標）"},
        {F::Picture, "Clip_Width2", u"クリッピング領域の幅"},
        {F::Picture, "Clip_Height2", u"クリッピング領域の高さ"},
        {F::Picture, "PicturePath", u"画像ファイル"},
        {F::Picture, "PrintOrder", u"描画順序"},
    };
    // The string_view makes this a comparison of characters; two plain pointers would be compared
    // by address.
    for (const Caption &c : captions)
        if (c.family == family && std::string_view(c.field) == field)
            return QString::fromUtf16(c.caption);
    // A field without an entry is shown under its own name, so the message still says which one is
    // meant.
    return QString::fromLatin1(field);
}

// Turns typed text into twips and writes the result only on success, so the caller's variable
// keeps its value after a refusal.
bool LNLength_Read(const QString &text, float stored, const QString &name, float &twips, LNBound bound)
{
    double typed = 0;
    if (TypedNumber_Read(text, LNNumberForm, typed) != TypedNumber::Taken) {
        NoticeBox(name + QStringLiteral("は、数値を入力して下さい"));
        return false;
    }
    // A number far past the bound is refused before it is converted: no conversion can fail.
    const double farthest = std::max({double(LNSheetMax), std::fabs(double(bound.low)), std::fabs(double(bound.high))});
    // Twice the farthest limit is a coarse filter: if that limit were 30000 twips, anything up to
    // 60000 would go on to the exact test below. Written as a negated <=, it also refuses a value
    // that is not a number.
    if (!(std::fabs(typed * Unit_TwipsPer(LNDisplayUnit())) <= 2.0 * farthest)) {
        LNRange_Refuse(name, bound.low, bound.high);
        return false;
    }
    float value = 0;
    // Only an overflow is turned into a notice, whether it comes from the conversion or from the
    // trial of the box's text. Any other error goes on to the caller.
    try {
        value = UnitText_To_Twip(text, stored, LNDisplayUnit());
        LNLength_Text(value); // the box must be able to show it
    } catch (const platform::PlatformError &e) {
        if (e.number() != platform::errOverflow)
            throw;
        LNNumber_TooLarge(name);
        return false;
    }
    // A length beyond what a sheet holds would make every later drawing of the format fail.
    if (!LNBound_Accept(value, name, bound))
        return false;
    twips = value;
    return true;
}

QString LNLength_Text(float twips) { return Twip_To_Unit(twips, LNDisplayUnit()).text(); }

// Unlike LNLength_Text, this can also show a stored length too large for a whole-number unit, so a
// display or a message about such a value does not fail itself.
QString LNLength_Shown(float twips)
{
    try {
        return LNLength_Text(twips);
    } catch (const platform::PlatformError &e) {
        if (e.number() != platform::errOverflow)
            throw;
    }
    // Thousandths of an inch and hundredths of a millimetre from the units that need no whole numbers.
    const int16_t unit = LNDisplayUnit();
    // In thousandths of an inch, 58320 twips are 40.5 inches and come out as 40500. A unit other
    // than these two falls back to the twips themselves.
    const double value = unit == Unit_MilliInch    ? double(Twip_To_Unit(twips, Unit_Inch).single) * 1000
                         : unit == Unit_HundredthMm ? double(Twip_To_Unit(twips, Unit_Mm).single) * 100
                                                    : double(twips);
    // The fraction is cut off and the number written in full, without an exponent.
    return QString::number(std::trunc(value), 'f', 0);
}

// The full path of a length box: test, convert, store, show again. The member and the box change
// only if everything was accepted. The comparison with the stored text is reached only when the
// value equals the stored one, whose text LNLength_Read has already managed to make, so it cannot
// overflow there.
bool LNLength_Check(QString &text, const QString &name, LNRange range, float &member, platform::TextBox &box,
                    LNBound bound, float lowest, bool *unchanged)
{
    float twips = 0;
    if (!LNNumber_Accept(text, name, range) || !LNLength_Read(text, member, name, twips, bound))
        return false;
    // The text the box shows for the stored length keeps that length, whatever it is: a format
    // written elsewhere may hold a line width of 0 or of part of a twip, which prints as it did,
    // and confirming it untouched changes nothing.
    const bool asStored = twips == member && text == LNLength_Text(member);
    // A length above nothing that is typed below the least the field takes (0.001 mm of a line
    // width, no whole twip) would be stored as another value than the one typed: refused, naming
    // the least. (0 typed stays the field's word for its least.)
    double typed = 0;
    // The text is read once more because twips no longer tells a typed 0 from a small length that
    // came down to 0. It was accepted above, so the result needs no test.
    TypedNumber_Read(text, LNNumberForm, typed);
    if (!asStored && typed > 0 && twips < lowest) {
        LNRange_Refuse(name, lowest, bound.high);
        return false;
    }
    // The caller may pass null when it does not need to know whether the value was left as it was.
    if (unchanged)
        *unchanged = asStored;
    // With a least of 15, a typed 0 stores 15 and 20 twips store 20, while an untouched stored 0
    // stays 0.
    if (!asStored)
        member = twips < lowest ? lowest : twips;
    // Written from the member and not from the typed text, so a value raised to the least is seen
    // at once.
    box.setText(LNLength_Text(member));
    return true;
}

// The key is kind, item and field code run together: kind 1, item "01" and code "07" give "10107".
// Null means that there is no record for the field.
std::shared_ptr<LclsLabelPrtini_Renew> LNRenew_Find(const QString &key2, const char *code)
{
    return colLabelPrtRenew.find(CurrentPaperKubun + key2 + QLatin1String(code));
}

// The step's answer is dropped on purpose of the display: a control passed over does not keep the
// next ones from being filled.
void LNDisplay::step(const std::function<void()> &body) const { LNStep(body, procedure, windows); }

void LNDisplay::initial(const char *code, const std::function<void(const QString &)> &show) const
{
    // Both the search and the showing lie inside the step, so an error in the caller's function is
    // handled like one in the search. Without a record the control is left alone, so it must have
    // been cleared before.
    step([&] {
        if (auto record = LNRenew_Find(key2, code))
            show(record->LabelPrtini_DefaultValue);
    });
}

void LNDisplay::length(platform::TextBox &box, float twips) const
{
    // Uses the form that survives large values, since a stored length may be one that the box
    // would not accept when typed.
    step([&] { box.setText(LNLength_Shown(twips)); });
}

// Setting the button can run its click handler, which does nothing while the flag is false. The
// flag ends up true whatever it was before, and this is how guards that start as false are first
// raised.
void LNDisplay::option(platform::ControlArray<platform::OptionButton> &options, bool &flag, int index)
{
    flag = false;
    options(index).setValue(true);
    flag = true;
}

QString LNDisplay::optionCaption(platform::ControlArray<platform::OptionButton> &options, const QString &recordText)
{
    // The record's text is read as a button's index: "1" gives the caption of button 1.
    return options(platform::CInt(platform::Val(recordText))).text();
}

} // namespace soltena
