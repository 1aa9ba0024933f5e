#include "designer/LPSet_LN_ItemRules.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "platform/print/canvas.h"
#include "platform/system/runtime.h"
#include "platform/ui/ui.h"

namespace soltena {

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

int16_t LNDisplayUnit() { return colLabelPrtPaperLN.Item(CurrentPaperKubun + QStringLiteral("00"))->DisplayUnit; }

bool LNNumber_Accept(QString &text, const QString &name, LNRange range)
{
    text = platform::Trim(text);
    if (text.isEmpty()) {
        NoticeBox(name + QStringLiteral("を入力して下さい"));
        return false;
    }
    if (!platform::IsNumeric(text)) {
        NoticeBox(name + QStringLiteral("は、数値を入力して下さい"));
        return false;
    }
    const double value = platform::Val(text);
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

bool LNFormatText_Accept(const QString &text, const QString &what)
{
    if (text.contains(u'^')) {
        NoticeBox(what + QStringLiteral("の中に半角の「^」を含めないで下さい"));
        return false;
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            NoticeBox(what + QStringLiteral("の中に改行やタブなどの制御文字を含めないで下さい"));
            return false;
        }
    }
    return true;
}

void LNNumber_TooLarge(const QString &name) { NoticeBox(name + QStringLiteral("の数値が大きすぎます。")); }

LNBound LNLineWidthBound()
{
    const auto paper = colLabelPrtPaperLN.Item(CurrentPaperKubun + QStringLiteral("00"));
    const float side = std::max(paper->Width, paper->Height);
    return {0, side > 0 && side < LNSheetMax ? std::floor(side) : LNSheetMax};
}

void LNRange_Refuse(const QString &name, double low, double high, const std::function<QString(double)> &shown)
{
    const auto text = [&](double v) { return shown ? shown(v) : LNLength_Text(float(v)); };
    if (low == 0)
        NoticeBox(name + QStringLiteral("は、") + text(high) + QStringLiteral("以下の数値を入力して下さい"));
    else
        NoticeBox(name + QStringLiteral("は、") + text(low) + QStringLiteral("～") + text(high) +
                  QStringLiteral("の範囲の数値を入力して下さい"));
}

bool LNBound_Accept(double value, const QString &name, LNBound bound)
{
    if (value >= bound.low && value <= bound.high)
        return true;
    LNRange_Refuse(name, bound.low, bound.high);
    return false;
}

bool LNFontSize_Accept(double points)
{
    if (points >= 0 && points <= platform::FontSizeMax)
        return true;
    LNRange_Refuse(LNFieldName(QStringLiteral("文字等"), QStringLiteral("サイズ")), 0, platform::FontSizeMax,
                   [](double v) { return QString::number(v); });
    return false;
}

namespace {

// The bounded fields of each item family, by the names of the items' field tables.
struct LNBoundedField {
    const char *name;
    LNBound (*bound)();
};
LNBound positionBound() { return LNPositionBound; }
LNBound lengthBound() { return {0, LNSheetMax}; }
LNBound fontSizeBound() { return {0, float(platform::FontSizeMax)}; }

const LNBoundedField stringBounded[] = {{"Left", positionBound}, {"Top", positionBound}, {"FontSize", fontSizeBound}};
const LNBoundedField lineBounded[] = {{"DrawWidth", LNLineWidthBound}, {"X1", positionBound}, {"Y1", positionBound},
                                      {"X2", positionBound},           {"Y2", positionBound}};
const LNBoundedField circleBounded[] = {{"DrawWidth", LNLineWidthBound}, {"CenterX", positionBound},
                                        {"CenterY", positionBound},      {"Radius", lengthBound}};
const LNBoundedField pictureBounded[] = {{"X1", positionBound},      {"Y1", positionBound},
                                         {"Width1", positionBound},  {"Height1", positionBound},
                                         {"Clip_X2", positionBound}, {"Clip_Y2", positionBound},
                                         {"Clip_Width2", positionBound}, {"Clip_Height2", positionBound}};

const LNBoundedField paperBounded[] = {{"Left", lengthBound},  {"Top", lengthBound},      {"Width", lengthBound},
                                       {"Height", lengthBound}, {"WidthGap", lengthBound}, {"HeightGap", lengthBound}};

std::span<const LNBoundedField> boundedFields(LabelPrtFamily family)
{
    switch (family) {
    case LabelPrtFamily::Paper: return paperBounded;
    case LabelPrtFamily::String: return stringBounded;
    case LabelPrtFamily::Line: return lineBounded;
    case LabelPrtFamily::Circle: return circleBounded;
    case LabelPrtFamily::Picture: return pictureBounded;
    default: return {};
    }
}

template <class Listed, class Item>
QString firstOutOfBounds(const platform::Collection<Listed> &listed, const platform::Collection<Item> &working,
                         LabelPrtFamily family)
{
    for (const auto &[key, entry] : listed) {
        const auto item = working.find(CurrentPaperKubun + entry->LP_Key2);
        if (item && !LNItem_InBounds(*item, family))
            return entry->LP_Key2;
    }
    return {};
}

} // namespace

bool LNItem_InBounds(const LclsLabelPrtini_Item &item, LabelPrtFamily family)
{
    for (const LNBoundedField &f : boundedFields(family)) {
        const double value = item.get(QString::fromLatin1(f.name)).toDouble();
        const LNBound bound = f.bound();
        if (!(value >= bound.low && value <= bound.high))
            return false;
    }
    return true;
}

LNOutOfBounds LNOutOfBounds_Find()
{
    const auto paper = colLabelPrtPaperLN.find(CurrentPaperKubun + QStringLiteral("00"));
    if (paper && !LNItem_InBounds(*paper, LabelPrtFamily::Paper))
        return {QStringLiteral("LN_Paper"), QStringLiteral("00")};
    const std::pair<QString, QString> found[] = {
        {QStringLiteral("LN_String"), firstOutOfBounds(colLNStringItem, colLabelPrtStringLN, LabelPrtFamily::String)},
        {QStringLiteral("LN_Line"), firstOutOfBounds(colLNLineItem, colLabelPrtLineLN, LabelPrtFamily::Line)},
        {QStringLiteral("LN_Circle"), firstOutOfBounds(colLNCircleItem, colLabelPrtCircleLN, LabelPrtFamily::Circle)},
        {QStringLiteral("LN_Picture"), firstOutOfBounds(colLNPictureItem, colLabelPrtPictureLN, LabelPrtFamily::Picture)},
    };
    for (const auto &[tabKey, key2] : found)
        if (!key2.isEmpty())
            return {tabKey, key2};
    return {};
}

bool LNLength_Read(const QString &text, float stored, const QString &name, float &twips, LNBound bound)
{
    float value = 0;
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
    const double value = unit == Unit_MilliInch    ? double(Twip_To_Unit(twips, Unit_Inch).single) * 1000
                         : unit == Unit_HundredthMm ? double(Twip_To_Unit(twips, Unit_Mm).single) * 100
                                                    : double(twips);
    return QString::number(std::trunc(value), 'f', 0);
}

bool LNLength_Check(QString &text, const QString &name, LNRange range, float &member, platform::TextBox &box,
                    LNBound bound, float lowest, bool *unchanged)
{
    float twips = 0;
    if (!LNNumber_Accept(text, name, range) || !LNLength_Read(text, member, name, twips, bound))
        return false;
    if (unchanged)
        *unchanged = twips == member && text == LNLength_Text(member);
    member = twips < lowest ? lowest : twips;
    box.setText(LNLength_Text(member));
    return true;
}

std::shared_ptr<LclsLabelPrtini_Renew> LNRenew_Find(const QString &key2, const char *code)
{
    return colLabelPrtRenew.find(CurrentPaperKubun + key2 + QLatin1String(code));
}

void LNDisplay::step(const std::function<void()> &body) const { LNStep(body, procedure, windows); }

void LNDisplay::initial(const char *code, const std::function<void(const QString &)> &show) const
{
    step([&] {
        if (auto record = LNRenew_Find(key2, code))
            show(record->LabelPrtini_DefaultValue);
    });
}

void LNDisplay::length(platform::TextBox &box, float twips) const
{
    step([&] { box.setText(LNLength_Shown(twips)); });
}

void LNDisplay::option(platform::ControlArray<platform::OptionButton> &options, bool &flag, int index)
{
    flag = false;
    options(index).setValue(true);
    flag = true;
}

QString LNDisplay::optionCaption(platform::ControlArray<platform::OptionButton> &options, const QString &recordText)
{
    return options(platform::CInt(platform::Val(recordText))).text();
}

} // namespace soltena
