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
    double value = 0;
    if (TypedNumber_Read(text, LNNumberForm, value) != TypedNumber::Taken) {
        NoticeBox(name + QStringLiteral("は、数値を入力して下さい"));
        return false;
    }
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

template <class Listed, class Item>
LNOutOfBounds firstOutOfBounds(const QString &tabKey, const platform::Collection<Listed> &listed,
                               const platform::Collection<Item> &working, LabelPrtFamily family)
{
    const auto paper = colLabelPrtPaperLN.find(CurrentPaperKubun + QStringLiteral("00"));
    for (const auto &[key, entry] : listed) {
        const auto item = working.find(CurrentPaperKubun + entry->LP_Key2);
        if (!item)
            continue;
        if (const char *field = LabelPrtItem_OutOfBounds(*item, family, paper.get()))
            return {tabKey, entry->LP_Key2, entry->JName, field};
    }
    return {};
}

} // namespace

bool LNItem_InBounds(const LclsLabelPrtini_Item &item, LabelPrtFamily family)
{
    return !LabelPrtItem_OutOfBounds(item, family, colLabelPrtPaperLN.find(CurrentPaperKubun + QStringLiteral("00")).get());
}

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

bool LNLength_Read(const QString &text, float stored, const QString &name, float &twips, LNBound bound)
{
    double typed = 0;
    if (TypedNumber_Read(text, LNNumberForm, typed) != TypedNumber::Taken) {
        NoticeBox(name + QStringLiteral("は、数値を入力して下さい"));
        return false;
    }
    // A number far past the bound is refused before it is converted: no conversion can fail.
    if (!(std::fabs(typed * Unit_TwipsPer(LNDisplayUnit())) <= 2.0 * LNSheetMax)) {
        LNRange_Refuse(name, bound.low, bound.high);
        return false;
    }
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
