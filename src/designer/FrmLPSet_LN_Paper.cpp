// The paper tab: the eight field checks, the display unit, the sheet preview and the display of the tab.
#include "designer/FrmLPSet_LN.h"

#include <algorithm>
#include <cmath>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "designer/LPSet_LN.h"
#include "designer/LPSet_LN_Fatal.h"
#include "designer/LPSet_LN_ItemRules.h"
#include "formats/LSubPrt.h"

namespace soltena {

using namespace platform;

namespace {

enum class PaperRange { NotBelowZero, AboveZero, Count };

// One entry box of the paper tab and the field of the working paper it edits.
struct PaperField {
    TextBox FrmLPSet_LN::*box;
    float LclsLabelPrtini_Paper::*length; // null for a count
    int16_t LclsLabelPrtini_Paper::*count;
    PaperRange range;
    const char16_t *name;
    bool redrawAlways; // the sheet preview follows whatever the flag
    bool across;       // counts toward the sheet's width (else its height)
};

const PaperField paperFields[] = {
    {&FrmLPSet_LN::txtLPS_LN_Left, &LclsLabelPrtini_Paper::Left, nullptr, PaperRange::NotBelowZero,
     u"用紙タブの「用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄ/ﾗﾍﾞﾙの位置（左端から）」", true, true},
    {&FrmLPSet_LN::txtLPS_LN_Top, &LclsLabelPrtini_Paper::Top, nullptr, PaperRange::NotBelowZero,
     u"用紙タブの「用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄ/ﾗﾍﾞﾙの位置（上端から）」", true, false},
    {&FrmLPSet_LN::txtLPS_LN_Width, &LclsLabelPrtini_Paper::Width, nullptr, PaperRange::AboveZero,
     u"用紙タブの「横間隔」", false, true},
    {&FrmLPSet_LN::txtLPS_LN_Height, &LclsLabelPrtini_Paper::Height, nullptr, PaperRange::AboveZero,
     u"用紙タブの「縦間隔」", false, false},
    {&FrmLPSet_LN::txtLPS_LN_WidthGap, &LclsLabelPrtini_Paper::WidthGap, nullptr, PaperRange::NotBelowZero,
     u"用紙タブの「隣のラベルとの隙間（横）」", false, true},
    {&FrmLPSet_LN::txtLPS_LN_HeightGap, &LclsLabelPrtini_Paper::HeightGap, nullptr, PaperRange::NotBelowZero,
     u"用紙タブの「隣のラベルとの隙間（縦）」", false, false},
    {&FrmLPSet_LN::txtLPS_LN_YokoSu, nullptr, &LclsLabelPrtini_Paper::YokoSu, PaperRange::Count,
     u"用紙タブの「横並び数」", true, true},
    {&FrmLPSet_LN::txtLPS_LN_TateSu, nullptr, &LclsLabelPrtini_Paper::TateSu, PaperRange::Count,
     u"用紙タブの「縦並び数」", true, false},
};

std::shared_ptr<LclsLabelPrtini_Paper> workingPaper()
{
    return colLabelPrtPaperLN.Item(CurrentPaperKubun + QStringLiteral("00"));
}

// Above this many labels the sheet preview shows the label area alone: one box per label would
// take longer than the user waits for and be too small to see.
constexpr long long SheetPreviewLabelsMax = 10000;

} // namespace

// The far edge of the last label from the sheet's corner, across or down.
static double sheetExtent(const LclsLabelPrtini_Paper &p, bool across)
{
    const double n = std::max<int16_t>(across ? p.YokoSu : p.TateSu, 1);
    return (across ? p.Left : p.Top) + n * (across ? p.Width : p.Height) + (n - 1) * (across ? p.WidthGap : p.HeightGap);
}

// The largest value of a paper field with which every label of the sheet still lies within the
// longest sheet, the other fields as stored: the extent grows evenly with each field.
static double paperFieldHighest(const LclsLabelPrtini_Paper &stored, const PaperField &f)
{
    LclsLabelPrtini_Paper p = stored;
    const auto extentAt = [&](double v) {
        if (f.count)
            p.*f.count = int16_t(v);
        else
            p.*f.length = float(v);
        return sheetExtent(p, f.across);
    };
    const double e0 = extentAt(f.count ? 1 : 0), step = extentAt(f.count ? 2 : 1) - e0;
    double highest = step > 0 ? std::floor((LNSheetMax - e0) / step) + (f.count ? 1 : 0) : LNSheetMax;
    highest = std::min<double>(highest, f.count ? INT16_MAX : LNSheetMax);
    return std::max(highest, 0.0);
}

// A value with which the labels of the sheet lie within the longest sheet; else the tab's range
// message with the largest value that does. A value kept or made smaller is never refused for the
// others: the field that grows the sheet past its bound is the one told.
static bool paperFieldFits(const LclsLabelPrtini_Paper &paper, const PaperField &f, double value, const QString &name)
{
    const double highest = paperFieldHighest(paper, f);
    const double stored = f.count ? double(paper.*f.count) : double(paper.*f.length);
    if (value <= highest || (value <= stored && value <= (f.count ? INT16_MAX : LNSheetMax)))
        return true;
    if (f.count)
        LNRange_Refuse(name, 1, highest, [](double v) { return QString::number(v); });
    else
        LNRange_Refuse(name, 0, highest, [&](double v) { return Twip_To_Unit(float(v), paper.DisplayUnit).text(); });
    return false;
}

// Tests, stores and shows one paper field; true when the value was taken.
static bool paperFieldCheck(FrmLPSet_LN &w, const PaperField &f, QString &Text, int16_t Flag)
{
    const QString name = QString::fromUtf16(f.name);
    Text = Trim(Text);
    if (Text.isEmpty()) {
        NoticeBox(name + QStringLiteral("を入力して下さい"));
        return false;
    }
    auto paper = workingPaper();
    QString shown;
    try {
        if (f.range == PaperRange::Count) {
            double typed = 0;
            if (TypedNumber_Read(Text, WholeNumberForm, typed) != TypedNumber::Taken) {
                NoticeBox(name + QStringLiteral("は、整数の数値を入力して下さい"));
                return false;
            }
            if (typed == 0) {
                NoticeBox(name + QStringLiteral("は、０より大きい数値を入力して下さい"));
                return false;
            }
            if (!paperFieldFits(*paper, f, typed, name))
                return false;
            const int16_t count = CInt(typed);
            paper.get()->*f.count = count;
            shown = QString::number(paper.get()->*f.count);
        } else {
            double typed = 0;
            if (TypedNumber_Read(Text, LNNumberForm, typed) != TypedNumber::Taken) {
                NoticeBox(name + QStringLiteral("は、数値を入力して下さい"));
                return false;
            }
            const QString belowMessage = f.range == PaperRange::AboveZero ? QStringLiteral("は、０より大きい数値を入力して下さい")
                                                                          : QStringLiteral("は、０以上の数値を入力して下さい");
            // The text the box shows for the stored length is that length, judged as stored below: a
            // label under a unit's step wide (shown as 0 thousandths of an inch) is still a label.
            bool asStored = false;
            try {
                asStored = Text == Twip_To_Unit(paper.get()->*f.length, paper->DisplayUnit).text();
            } catch (const PlatformError &) {
                // A stored length too large to show is never what the box shows.
            }
            if (!asStored && (f.range == PaperRange::AboveZero ? typed <= 0 : typed < 0)) {
                NoticeBox(name + belowMessage);
                return false;
            }
            // A number far past the sheet is refused with the range before it is converted.
            const double roughTwips = typed * Unit_TwipsPer(paper->DisplayUnit);
            if (roughTwips > 2.0 * LNSheetMax && !paperFieldFits(*paper, f, roughTwips, name))
                return false;
            // The text the box showed for the stored length keeps that length, so a length is not
            // cut short each time it is shown and taken again.
            const float twips = UnitText_To_Twip(Text, paper.get()->*f.length, paper->DisplayUnit);
            // The value is checked as it is stored: a length that rounds to no twips is no length.
            if (f.range == PaperRange::AboveZero && twips <= 0) {
                NoticeBox(name + belowMessage);
                return false;
            }
            // A length the box could not show again is refused before anything is stored.
            shown = Twip_To_Unit(twips, paper->DisplayUnit).text();
            if (!paperFieldFits(*paper, f, twips, name))
                return false;
            paper.get()->*f.length = twips;
        }
    } catch (const PlatformError &e) {
        if (e.number() != errOverflow)
            throw;
        LNNumber_TooLarge(name);
        return false;
    }
    (w.*f.box).setText(shown);
    if (f.redrawAlways || Flag == 1)
        w.LPSet_LNPaper_PreView_Display();
    if (!f.redrawAlways && Flag == 1)
        w.LPSet_LNStringLine_PreView_Display();
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Left_Check(QString &Text, int16_t Flag)
{
    return paperFieldCheck(*this, paperFields[0], Text, Flag);
}
bool FrmLPSet_LN::txtLPS_LN_Top_Check(QString &Text, int16_t Flag)
{
    return paperFieldCheck(*this, paperFields[1], Text, Flag);
}
bool FrmLPSet_LN::txtLPS_LN_Width_Check(QString &Text, int16_t Flag)
{
    return paperFieldCheck(*this, paperFields[2], Text, Flag);
}
bool FrmLPSet_LN::txtLPS_LN_Height_Check(QString &Text, int16_t Flag)
{
    return paperFieldCheck(*this, paperFields[3], Text, Flag);
}
bool FrmLPSet_LN::txtLPS_LN_WidthGap_Check(QString &Text, int16_t Flag)
{
    return paperFieldCheck(*this, paperFields[4], Text, Flag);
}
bool FrmLPSet_LN::txtLPS_LN_HeightGap_Check(QString &Text, int16_t Flag)
{
    return paperFieldCheck(*this, paperFields[5], Text, Flag);
}
bool FrmLPSet_LN::txtLPS_LN_YokoSu_Check(QString &Text, int16_t Flag)
{
    return paperFieldCheck(*this, paperFields[6], Text, Flag);
}
bool FrmLPSet_LN::txtLPS_LN_TateSu_Check(QString &Text, int16_t Flag)
{
    return paperFieldCheck(*this, paperFields[7], Text, Flag);
}

bool FrmLPSet_LN::LPSet_LN_Paper_Check(int16_t Flag)
{
    bool result = true;
    for (const PaperField &f : paperFields) {
        QString text = (this->*f.box).text();
        if (!paperFieldCheck(*this, f, text, Flag))
            result = false;
    }
    return result;
}

QString FrmLPSet_LN::optLPS_LN_DisplayUnit_Get() const
{
    const int last = int(LabelPrtDisplayUnit_Names().size()) - 1;
    for (int i = 0; i < last; ++i)
        if (optLPS_LN_DisplayUnit(i).value())
            return QString::number(i);
    return QString::number(last);
}

void FrmLPSet_LN::LPSet_LNPaper_PreView_Display()
{
    PictureBoxControl &B = picLPS_LNPaper_PreView;
    Canvas &c = B.canvas();
    c.Cls();
    auto P = workingPaper();
    const float pitchX = P->Width + P->WidthGap;
    const float pitchY = P->Height + P->HeightGap;
    const double areaW = LNPreViewArea[0], areaH = LNPreViewArea[1], areaLeft = LNPreViewArea[2];
    int32_t sheetW = 0, sheetH = 0;
    try {
        sheetW = CLng(P->Left + P->YokoSu * P->Width + (P->YokoSu - 1) * P->WidthGap);
        sheetH = CLng(P->Top + P->TateSu * P->Height + (P->TateSu - 1) * P->HeightGap);
    } catch (const PlatformError &) {
        return; // a sheet too large to measure is not drawn
    }
    // A paper that never passed the checks (no labels across or down) has no sheet to draw.
    if (sheetW <= 0 || sheetH <= 0)
        return;
    const float rx = float(areaW / sheetW), ry = float(areaH / sheetH);
    const float zoom = rx < ry ? rx : ry;
    B.setSizeTwips(zoom * sheetW + 60, zoom * sheetH + 60);
    setLeft(B, (areaW - Width(B)) / 2 + areaLeft);

    auto N = [](double x) { return double(CLng(x)); };
    c.setFillStyle(0);
    c.setFillColor(0x00FFFFC0);
    c.setForeColor(0x00C0C000);
    c.Line(N(P->Left) * zoom, N(P->Top) * zoom, N(P->Left + P->YokoSu * pitchX - P->WidthGap) * zoom,
           N(P->Top + P->TateSu * pitchY - P->HeightGap) * zoom, LineKind::Box);
    if (static_cast<long long>(P->YokoSu) * P->TateSu > SheetPreviewLabelsMax)
        return;
    for (int col = 0; col < P->YokoSu; ++col) {
        for (int row = 0; row < P->TateSu; ++row) {
            c.setFillStyle(0);
            c.setFillColor(0x00FFFFFF);
            c.setForeColor(0x00808080);
            const double x = N(P->Left + col * pitchX) * zoom, y = N(P->Top + row * pitchY) * zoom;
            c.Line(x, y, x + N(P->Width) * zoom, y + N(P->Height) * zoom, LineKind::Box);
        }
    }
}

void FrmLPSet_LN::LPSet_LN_Paper_Display()
{
    const QString where = QStringLiteral("  ( ここは パラメータ設定画面の表示関数内です。) ");
    auto step = [&](const std::function<void()> &f) { LNStep(f, where, LNFatalUnload::MainWindows); };
    const QString key = CurrentPaperKubun + QStringLiteral("00");
    step([&] {
        setLeft(*this, iniParameterSetFormLeft);
        setTop(*this, iniParameterSetFormTop);
        // The place the parameters give is kept only as far as the whole window stays on a small
        // screen (1366 x 768): OK and Cancel at its foot must be reachable.
        keepOnScreen(*this);
    });
    auto showDefault = [&](Label &label, const char *code) {
        step([&] { label.setText(colLabelPrtRenew.Item(key + QLatin1String(code))->LabelPrtini_DefaultValue); });
    };
    Label *const defaults[] = {&lblLPS_LN_Left_Default,       &lblLPS_LN_Top_Default,
                               &lblLPS_LN_Width_Default,      &llblLPS_LN_Height_Default,
                               &lblLPS_LN_InsideWidth_Default, &lblLPS_LN_InsideHeight_Default,
                               &lblLPS_LN_YokoSu_Default,     &lblLPS_LN_TateSu_Default};
    const char *const codes[] = {"03", "04", "05", "06", "07", "08", "09", "10"};
    int16_t unit = 0;
    for (int i = 0; i < 8; ++i) {
        const PaperField &f = paperFields[i];
        step([&] {
            auto P = workingPaper();
            unit = P->DisplayUnit;
            (this->*f.box).setText(f.length ? LNLength_Shown(P.get()->*f.length) : QString::number(P.get()->*f.count));
        });
        // The initial values of a pair follow the pair's boxes.
        if (i % 2 == 1) {
            showDefault(*defaults[i - 1], codes[i - 1]);
            showDefault(*defaults[i], codes[i]);
        }
    }
    LNClickF.DisplayUnit = false;
    if (optLPS_LN_DisplayUnit.exists(unit))
        optLPS_LN_DisplayUnit(unit).setValue(true);
    LNClickF.DisplayUnit = true;
    step([&] {
        const QString value = colLabelPrtRenew.Item(key + QStringLiteral("11"))->LabelPrtini_DefaultValue;
        const int16_t index = CInt(Val(value));
        if (optLPS_LN_DisplayUnit.exists(index))
            lblLPS_LN_DisplayUnit_Default.setText(optLPS_LN_DisplayUnit(index).text());
    });
}

} // namespace soltena
