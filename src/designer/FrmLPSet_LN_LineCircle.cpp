// The line tab and the circle tab, built alike: the display of the item beside the values its
// fields had when the format was read or saved, and the checks of width, line style, fill pattern
// and the lengths; the circle's aspect pair is a pair of whole numbers without unit.
#include "designer/FrmLPSet_LN.h"

#include "common/LSubMsg.h"
#include "designer/LPSet_LN.h"
#include "designer/LPSet_LN_Fatal.h"
#include "designer/LPSet_LN_ItemRules.h"
#include "formats/LSubPrt.h"
#include "platform/print/canvas.h"
#include "platform/system/runtime.h"

namespace soltena {

using platform::ComboBox;
using platform::ControlArray;
using platform::Label;
using platform::OptionButton;
using platform::PictureBoxControl;

namespace {

// The system's button-face colour: the neutral look of a colour sample.
constexpr platform::ColorNumber ButtonFace = static_cast<platform::ColorNumber>(0x8000000F);

// What a tab without an item shows: a solid line without fill, the built-in style of every line
// and circle.
constexpr int LNSolidLine = 0;
// Both constants are positions in the style name tables that the displays index with at(), so a
// reordered table changes what an empty tab shows.
constexpr int LNTransparentFill = 1;

// Looks the item up anew by paper key plus the chosen item's key, so a call follows the current
// selection. The checks dereference the result without a null test; an item must be chosen first,
// which the whole-tab checks establish through itemChosen.
std::shared_ptr<LclsLabelPrtini_Line> workingLine()
{
    return colLabelPrtLineLN.Item(CurrentPaperKubun + LN_Line_Key2[LN_Kind()]);
}
std::shared_ptr<LclsLabelPrtini_Circle> workingCircle()
{
    return colLabelPrtCircleLN.Item(CurrentPaperKubun + LN_Circle_Key2[LN_Kind()]);
}

// A stored number beyond the list leaves the combo's text as it was.
void listEntry(ComboBox &combo, int16_t index)
{
    // With five entries, index 4 is the last one taken and 5 is passed over. An empty list makes
    // the bound -1, so index 0 is passed over too.
    if (index <= combo.listCount() - 1)
        combo.setText(combo.list(index));
}

// The list entry a record's value names.
QString listText(ComboBox &combo, const QString &recordText)
{
    // The record holds the position as text, so it is turned into a number first: "2" names the
    // third entry.
    const int index = platform::CInt(platform::Val(recordText));
    // Unlike listEntry, a position outside the list is an error here, raised out of the callback
    // that d.initial was given. The default label then stays blank, as the display cleared it
    // beforehand.
    if (index < 0 || index >= combo.listCount())
        throw platform::PlatformError(platform::errInvalidPropertyValue);
    return combo.list(index);
}

// The text is converted before the sample is touched. If the conversion throws, setBackColor is
// not reached and the sample keeps its colour, which for a default sample is the button face set
// at the start of the display.
void showColour(const LNDisplay &d, PictureBoxControl &sample, const QString &text)
{
    d.step([&] { platform::setBackColor(sample, platform::colorFromText(text)); });
}

// The line style and fill pattern: the exact text of an entry of the combo's list.
bool listCheck(QString &Text, ComboBox &combo, const QString &what, int16_t &member)
{
    // Text is the caller's string, so it stays trimmed even when the check fails.
    Text = platform::Trim(Text);
    if (Text.isEmpty()) {
        NoticeBox(QStringLiteral("「") + what + QStringLiteral("」を選択して下さい"));
        return false;
    }
    // A negative index means "not found yet" and also keeps the loop running. The search therefore
    // stops at the first match, and of two equal entries the lower position is stored. The
    // comparison is exact, including case.
    int index = -1;
    for (int i = 0; i < combo.listCount() && index < 0; ++i)
        if (combo.list(i) == Text)
            index = i;
    // Leaving here keeps both the item's stored number and the combo's text as they were.
    if (index < 0) {
        NoticeBox(QStringLiteral("「") + what + QStringLiteral("」が正しく選択されていません"));
        return false;
    }
    // What is stored is the position, not the text: choosing the third entry stores 2, and
    // listEntry turns 2 back into that entry on the next display. The order of the combo's list is
    // thus part of the stored format.
    member = static_cast<int16_t>(index);
    combo.setText(Text);
    return true;
}

// Adds a notice to the list check for styles other than the first, solid one. The notice does not
// refuse the choice: the number is already stored when it appears, and the check still succeeds.
bool drawStyleCheck(QString &Text, ComboBox &combo, int16_t &member)
{
    if (!listCheck(Text, combo, QStringLiteral("線の種類"), member))
        return false;
    if (member > 0)
        NoticeBox(QStringLiteral("以下の場合は、「線の種類」は「実線」となってしまいます。") + CrLf + CrLf +
                  QStringLiteral("　　１．「線の幅」が太い場合") + CrLf +
                  QStringLiteral("　　２．プレビューで縮小した場合") + CrLf + CrLf +
                  QStringLiteral("選択した「線の種類」の反映に関しては、実際に用紙に印刷して確認して下さい。"));
    return true;
}

bool fillStyleCheck(QString &Text, ComboBox &combo, int16_t &member)
{
    return listCheck(Text, combo, QStringLiteral("塗りつぶしパターン"), member);
}

// The tab names are handed to LNFieldName with the field's own name, so the messages for both tabs
// are worded from one place.
const QString lineTab = QStringLiteral("線・長方形");
const QString circleTab = QStringLiteral("円・楕円");

} // namespace

// ---- Line tab ----

void FrmLPSet_LN::LPSet_LN_Line_Display(const QString &Key2)
{
    // The display runs in a fixed order: clear the default column, handle the empty key, fetch the
    // item, then fill each field and its default in turn.
    const LNDisplay d{Key2, QStringLiteral("  ( ここは パラメータ設定画面の表示関数(LPSet_LN_Line_Display)内です。) "),
                     LNFatalUnload::DesignerAndMainWindows};
    for (int i : {0, 1})
        cmdLPS_LN_Line_ColorDialog(i).setEnabled(!Key2.isEmpty());
    // The defaults are cleared before the item is fetched, so that an early return or a default
    // that cannot be shown does not leave the previous item's value standing.
    for (Label *label : {&lblLPS_LN_Line_Output_Default, &lblLPS_LN_Line_BoxF_Default, &lblLPS_LN_Line_DrawWidth_Default,
                         &lblLPS_LN_Line_DrawStyle_Default, &lblLPS_LN_Line_FillStyle_Default})
        label->setText(QString());
    for (int i : {0, 1})
        platform::setBackColor(picLPS_LN_Line_Color_Default(i), ButtonFace);
    for (Label *label : {&lblLPS_LN_Line_X_Default(0), &lblLPS_LN_Line_Y_Default(0), &lblLPS_LN_Line_X_Default(1),
                         &lblLPS_LN_Line_Y_Default(1), &lblLPS_LN_Line_PrintOrder_Default})
        label->setText(QString());

    // An empty key means that no item is selected. The fields get their neutral look and the
    // function returns before the collection is asked for a key that names nothing.
    if (Key2.isEmpty()) {
        LNDisplay::option(optLPS_LN_Line_OutPut, LNClickF.LineOutPut, 0);
        LNDisplay::option(optLPS_LN_Line_BoxF, LNClickF.LineBoxF, 0);
        txtLPS_LN_Line_DrawWidth.setText(QString());
        cboLPS_LN_Line_DrawStyle.setText(LabelPrtDrawStyle_Names().at(LNSolidLine));
        cboLPS_LN_Line_FillStyle.setText(LabelPrtFillStyle_Names().at(LNTransparentFill));
        for (int i : {0, 1}) {
            platform::setBackColor(picLPS_LN_Line_Color(i), ButtonFace);
            txtLPS_LN_Line_X(i).setText(QString());
            txtLPS_LN_Line_Y(i).setText(QString());
        }
        lblLPS_LN_Line_PrintOrder_LastValue.setText(QString());
        return;
    }

    std::shared_ptr<LclsLabelPrtini_Line> item;
    d.step([&] { item = colLabelPrtLineLN.Item(CurrentPaperKubun + Key2); });
    // The pointer is still null if the step ended without assigning it; the lines below
    // dereference it without a further test.
    if (!item)
        return;
    d.step([&] { LNDisplay::option(optLPS_LN_Line_OutPut, LNClickF.LineOutPut, item->OutputF); });
    // The default arrives as the text of the record, so it is turned into the caption of the
    // matching option. The working value above comes from the item itself, which is why the two
    // can differ.
    d.initial("03", [&](const QString &v) { lblLPS_LN_Line_Output_Default.setText(LNDisplay::optionCaption(optLPS_LN_Line_OutPut, v)); });
    d.step([&] { LNDisplay::option(optLPS_LN_Line_BoxF, LNClickF.LineBoxF, item->BoxF); });
    d.initial("04", [&](const QString &v) { lblLPS_LN_Line_BoxF_Default.setText(LNDisplay::optionCaption(optLPS_LN_Line_BoxF, v)); });
    d.length(txtLPS_LN_Line_DrawWidth, item->DrawWidth);
    d.initial("05", [&](const QString &v) { lblLPS_LN_Line_DrawWidth_Default.setText(v); });
    // The combo must be filled before the display runs, since both the working value and the
    // default below are looked up in its list.
    listEntry(cboLPS_LN_Line_DrawStyle, item->DrawStyle);
    d.initial("06", [&](const QString &v) { lblLPS_LN_Line_DrawStyle_Default.setText(listText(cboLPS_LN_Line_DrawStyle, v)); });
    listEntry(cboLPS_LN_Line_FillStyle, item->FillStyle);
    d.initial("07", [&](const QString &v) { lblLPS_LN_Line_FillStyle_Default.setText(listText(cboLPS_LN_Line_FillStyle, v)); });
    showColour(d, picLPS_LN_Line_Color(0), item->ForeColor);
    d.initial("08", [&](const QString &v) { showColour(d, picLPS_LN_Line_Color_Default(0), v); });
    showColour(d, picLPS_LN_Line_Color(1), item->FillColor);
    d.initial("09", [&](const QString &v) { showColour(d, picLPS_LN_Line_Color_Default(1), v); });
    d.length(txtLPS_LN_Line_X(0), item->X1);
    d.length(txtLPS_LN_Line_Y(0), item->Y1);
    d.initial("10", [&](const QString &v) { lblLPS_LN_Line_X_Default(0).setText(v); });
    d.initial("11", [&](const QString &v) { lblLPS_LN_Line_Y_Default(0).setText(v); });
    // The second pair is a length from the start point, not an end point. A rectangle from 100 to
    // 250 across has 100 in the first X field and 150 in the second.
    d.length(txtLPS_LN_Line_X(1), item->X2);
    d.length(txtLPS_LN_Line_Y(1), item->Y2);
    d.initial("12", [&](const QString &v) { lblLPS_LN_Line_X_Default(1).setText(v); });
    d.initial("13", [&](const QString &v) { lblLPS_LN_Line_Y_Default(1).setText(v); });
    lblLPS_LN_Line_PrintOrder_LastValue.setText(item->PrintOrder);
    d.initial("16", [&](const QString &v) { lblLPS_LN_Line_PrintOrder_Default.setText(v); });
}

bool FrmLPSet_LN::txtLPS_LN_Line_DrawWidth_Check(QString &Text, int16_t Flag)
{
    // The confirmation stands to the right of &&, so it runs only after the width has been
    // accepted. The width and style checks of this tab pass 3 to it, those of the circle tab 4;
    // the coordinate checks leave that argument out.
    return LNLength_Check(Text, LNFieldName(lineTab, QStringLiteral("線幅")), LNRange::ZeroUp, workingLine()->DrawWidth,
                          txtLPS_LN_Line_DrawWidth, LNLineWidthBound(), 1) && LNConfirmed(*this, Flag, 3);
}

bool FrmLPSet_LN::cboLPS_LN_Line_DrawStyle_Check(QString &Text, int16_t Flag)
{
    // The check writes straight into the item through a reference to its member. The temporary
    // pointer from workingLine lives until the end of the full expression, so the reference stays
    // valid throughout the check.
    return drawStyleCheck(Text, cboLPS_LN_Line_DrawStyle, workingLine()->DrawStyle) && LNConfirmed(*this, Flag, 3);
}

bool FrmLPSet_LN::cboLPS_LN_Line_FillStyle_Check(QString &Text, int16_t Flag)
{
    return fillStyleCheck(Text, cboLPS_LN_Line_FillStyle, workingLine()->FillStyle) && LNConfirmed(*this, Flag, 3);
}

// Index 0 is the start point and 1 the length from it; the same index picks the field name, the
// item's member and the text box, so the three must stay in step.
bool FrmLPSet_LN::txtLPS_LN_Line_X_Check(QString &Text, int16_t Index, int16_t Flag)
{
    auto item = workingLine();
    const QString name = LNFieldName(lineTab, Index == 0 ? QStringLiteral("開始点（Ｘ座標）")
                                                         : QStringLiteral("開始点からの長さ（Ｘ座標）"));
    return LNLength_Check(Text, name, LNRange::None, Index == 0 ? item->X1 : item->X2, txtLPS_LN_Line_X(Index)) && LNConfirmed(*this, Flag);
}

bool FrmLPSet_LN::txtLPS_LN_Line_Y_Check(QString &Text, int16_t Index, int16_t Flag)
{
    auto item = workingLine();
    const QString name = LNFieldName(lineTab, Index == 0 ? QStringLiteral("開始点（Ｙ座標）")
                                                         : QStringLiteral("開始点からの長さ（Ｙ座標）"));
    return LNLength_Check(Text, name, LNRange::None, Index == 0 ? item->Y1 : item->Y2, txtLPS_LN_Line_Y(Index)) && LNConfirmed(*this, Flag);
}

bool FrmLPSet_LN::LPSet_LN_Line_Check(int16_t Flag)
{
    // A tab that shows no item (a failed item selection) has nothing to take.
    if (!itemChosen(txtLPS_LN_Line_DrawWidth, false))
        return true;
    // The &= operator does not short-circuit, so a failed field does not stop the later ones from
    // being checked. Fields that pass are taken even when the result is false.
    bool result = true;
    // The checks take the text by reference and may change it, so they get a copy that is refilled
    // from the control before each call.
    QString text = txtLPS_LN_Line_DrawWidth.text();
    result &= txtLPS_LN_Line_DrawWidth_Check(text, Flag);
    text = cboLPS_LN_Line_DrawStyle.text();
    result &= cboLPS_LN_Line_DrawStyle_Check(text, Flag);
    text = cboLPS_LN_Line_FillStyle.text();
    result &= cboLPS_LN_Line_FillStyle_Check(text, Flag);
    for (int16_t i : {0, 1}) {
        text = txtLPS_LN_Line_X(i).text();
        result &= txtLPS_LN_Line_X_Check(text, i, Flag);
    }
    for (int16_t i : {0, 1}) {
        text = txtLPS_LN_Line_Y(i).text();
        result &= txtLPS_LN_Line_Y_Check(text, i, Flag);
    }
    return result;
}

// ---- Circle tab ----

void FrmLPSet_LN::LPSet_LN_Circle_Display(const QString &Key2)
{
    // Follows the same order as the line tab's display, with the defaults cleared before the item
    // is fetched.
    const LNDisplay d{Key2, QStringLiteral("  ( ここは パラメータ設定画面の表示関数(LPSet_LN_Circle_Display)内です。) "),
                     LNFatalUnload::DesignerAndMainWindows};
    for (int i : {0, 1})
        cmdLPS_LN_Circle_ColorDialog(i).setEnabled(!Key2.isEmpty());
    for (Label *label : {&lblLPS_LN_Circle_Output_Default, &lblLPS_LN_Circle_AspectXY_Default(0),
                         &lblLPS_LN_Circle_AspectXY_Default(1), &lblLPS_LN_Circle_DrawWidth_Default,
                         &lblLPS_LN_Circle_DrawStyle_Default, &lblLPS_LN_Circle_FillStyle_Default})
        label->setText(QString());
    for (int i : {0, 1})
        platform::setBackColor(picLPS_LN_Circle_Color_Default(i), ButtonFace);
    for (Label *label : {&lblLPS_LN_Circle_CenterXY_Default(0), &lblLPS_LN_Circle_CenterXY_Default(1),
                         &lblLPS_LN_Circle_Radius_Default, &lblLPS_LN_Circle_PrintOrder_Default})
        label->setText(QString());

    if (Key2.isEmpty()) {
        LNDisplay::option(optLPS_LN_Circle_OutPut, LNClickF.CircleOutPut, 0);
        for (int i : {0, 1})
            txtLPS_LN_Circle_AspectXY(i).setText(QString());
        txtLPS_LN_Circle_DrawWidth.setText(QString());
        cboLPS_LN_Circle_DrawStyle.setText(LabelPrtDrawStyle_Names().at(LNSolidLine));
        cboLPS_LN_Circle_FillStyle.setText(LabelPrtFillStyle_Names().at(LNTransparentFill));
        for (int i : {0, 1}) {
            platform::setBackColor(picLPS_LN_Circle_Color(i), ButtonFace);
            txtLPS_LN_Circle_CenterXY(i).setText(QString());
        }
        txtLPS_LN_Circle_Radius.setText(QString());
        lblLPS_LN_Circle_PrintOrder_LastValue.setText(QString());
        return;
    }

    std::shared_ptr<LclsLabelPrtini_Circle> item;
    d.step([&] { item = colLabelPrtCircleLN.Item(CurrentPaperKubun + Key2); });
    if (!item)
        return;
    d.step([&] { LNDisplay::option(optLPS_LN_Circle_OutPut, LNClickF.CircleOutPut, item->OutputF); });
    d.initial("03", [&](const QString &v) { lblLPS_LN_Circle_Output_Default.setText(LNDisplay::optionCaption(optLPS_LN_Circle_OutPut, v)); });
    txtLPS_LN_Circle_AspectXY(0).setText(QString::number(item->AspectX));
    txtLPS_LN_Circle_AspectXY(1).setText(QString::number(item->AspectY));
    // The aspect pair takes "04" and "05", which shifts the later fields against the line tab: the
    // line width is "05" there and "06" here. Numbers cannot be copied from one display to the
    // other.
    d.initial("04", [&](const QString &v) { lblLPS_LN_Circle_AspectXY_Default(0).setText(v); });
    d.initial("05", [&](const QString &v) { lblLPS_LN_Circle_AspectXY_Default(1).setText(v); });
    d.length(txtLPS_LN_Circle_DrawWidth, item->DrawWidth);
    d.initial("06", [&](const QString &v) { lblLPS_LN_Circle_DrawWidth_Default.setText(v); });
    listEntry(cboLPS_LN_Circle_DrawStyle, item->DrawStyle);
    d.initial("07", [&](const QString &v) { lblLPS_LN_Circle_DrawStyle_Default.setText(listText(cboLPS_LN_Circle_DrawStyle, v)); });
    listEntry(cboLPS_LN_Circle_FillStyle, item->FillStyle);
    d.initial("08", [&](const QString &v) { lblLPS_LN_Circle_FillStyle_Default.setText(listText(cboLPS_LN_Circle_FillStyle, v)); });
    showColour(d, picLPS_LN_Circle_Color(0), item->ForeColor);
    d.initial("09", [&](const QString &v) { showColour(d, picLPS_LN_Circle_Color_Default(0), v); });
    showColour(d, picLPS_LN_Circle_Color(1), item->FillColor);
    d.initial("10", [&](const QString &v) { showColour(d, picLPS_LN_Circle_Color_Default(1), v); });
    d.length(txtLPS_LN_Circle_CenterXY(0), item->CenterX);
    d.length(txtLPS_LN_Circle_CenterXY(1), item->CenterY);
    d.initial("11", [&](const QString &v) { lblLPS_LN_Circle_CenterXY_Default(0).setText(v); });
    d.initial("12", [&](const QString &v) { lblLPS_LN_Circle_CenterXY_Default(1).setText(v); });
    d.length(txtLPS_LN_Circle_Radius, item->Radius);
    d.initial("13", [&](const QString &v) { lblLPS_LN_Circle_Radius_Default.setText(v); });
    lblLPS_LN_Circle_PrintOrder_LastValue.setText(item->PrintOrder);
    d.initial("16", [&](const QString &v) { lblLPS_LN_Circle_PrintOrder_Default.setText(v); });
}

bool FrmLPSet_LN::txtLPS_LN_Circle_DrawWidth_Check(QString &Text, int16_t Flag)
{
    return LNLength_Check(Text, LNFieldName(circleTab, QStringLiteral("線幅")), LNRange::ZeroUp,
                          workingCircle()->DrawWidth, txtLPS_LN_Circle_DrawWidth, LNLineWidthBound(), 1) && LNConfirmed(*this, Flag, 4);
}

bool FrmLPSet_LN::cboLPS_LN_Circle_DrawStyle_Check(QString &Text, int16_t Flag)
{
    return drawStyleCheck(Text, cboLPS_LN_Circle_DrawStyle, workingCircle()->DrawStyle) && LNConfirmed(*this, Flag, 4);
}

bool FrmLPSet_LN::cboLPS_LN_Circle_FillStyle_Check(QString &Text, int16_t Flag)
{
    return fillStyleCheck(Text, cboLPS_LN_Circle_FillStyle, workingCircle()->FillStyle) && LNConfirmed(*this, Flag, 4);
}

bool FrmLPSet_LN::txtLPS_LN_Circle_CenterXY_Check(QString &Text, int16_t Index, int16_t Flag)
{
    auto item = workingCircle();
    const QString name = LNFieldName(circleTab, Index == 0 ? QStringLiteral("中心点（Ｘ座標）")
                                                           : QStringLiteral("中心点（Ｙ座標）"));
    return LNLength_Check(Text, name, LNRange::None, Index == 0 ? item->CenterX : item->CenterY,
                        txtLPS_LN_Circle_CenterXY(Index)) && LNConfirmed(*this, Flag);
}

bool FrmLPSet_LN::txtLPS_LN_Circle_Radius_Check(QString &Text, int16_t Flag)
{
    // The radius may not be negative and is bounded by LNSheetMax, whereas the centre coordinates
    // are checked with LNRange::None.
    return LNLength_Check(Text, LNFieldName(circleTab, QStringLiteral("半径")), LNRange::ZeroUp, workingCircle()->Radius,
                          txtLPS_LN_Circle_Radius, {0, LNSheetMax}) && LNConfirmed(*this, Flag);
}

bool FrmLPSet_LN::txtLPS_LN_Circle_AspectXY_Check(QString &Text, int16_t Index, int16_t Flag)
{
    const QString name = LNFieldName(circleTab, Index == 0 ? QStringLiteral("アスペクト比の横（X）")
                                                           : QStringLiteral("アスペクト比の縦（Y）"));
    // The text must pass as a number from one upwards before it is converted, so a refused entry
    // leaves the item untouched.
    if (!LNNumber_Accept(Text, name, LNRange::OneUp))
        return false;
    // Set as the last act of the step, so it stays false if the conversion overflows or the step
    // ends early, and the check then fails without asking for confirmation.
    bool stored = false;
    LNStep(
        [&] {
            try {
                // The whole text as a 16-bit whole number, halves to the even neighbour.
                const int16_t value = platform::CInt(platform::Val(Text));
                auto item = workingCircle();
                (Index == 0 ? item->AspectX : item->AspectY) = value;
                // The box is rewritten with the number as stored: an entry of 2.5 is kept as 2 and
                // shown as 2, while 3.5 becomes 4.
                txtLPS_LN_Circle_AspectXY(Index).setText(QString::number(value));
                stored = true;
            } catch (const platform::PlatformError &e) {
                // Overflow is treated as an input error: 40000 exceeds the 16-bit limit of 32767,
                // throws before the item is written and gets the message below. Other errors go on
                // to LNStep.
                if (e.number() != platform::errOverflow)
                    throw;
                LNNumber_TooLarge(name);
            }
        },
        QStringLiteral("  ( ここは txtLPS_LN_Circle_AspectXY_Check関数内です。) "), LNFatalUnload::MainWindows);
    return stored && LNConfirmed(*this, Flag);
}

bool FrmLPSet_LN::LPSet_LN_Circle_Check(int16_t Flag)
{
    // A tab that shows no item (a failed item selection) has nothing to take.
    if (!itemChosen(txtLPS_LN_Circle_DrawWidth, false))
        return true;
    // As on the line tab, each field is checked whatever the earlier results were, so one pass can
    // bring up several messages.
    bool result = true;
    QString text;
    for (int16_t i : {0, 1}) {
        text = txtLPS_LN_Circle_AspectXY(i).text();
        result &= txtLPS_LN_Circle_AspectXY_Check(text, i, Flag);
    }
    text = txtLPS_LN_Circle_DrawWidth.text();
    result &= txtLPS_LN_Circle_DrawWidth_Check(text, Flag);
    text = cboLPS_LN_Circle_DrawStyle.text();
    result &= cboLPS_LN_Circle_DrawStyle_Check(text, Flag);
    text = cboLPS_LN_Circle_FillStyle.text();
    result &= cboLPS_LN_Circle_FillStyle_Check(text, Flag);
    for (int16_t i : {0, 1}) {
        text = txtLPS_LN_Circle_CenterXY(i).text();
        result &= txtLPS_LN_Circle_CenterXY_Check(text, i, Flag);
    }
    text = txtLPS_LN_Circle_Radius.text();
    result &= txtLPS_LN_Circle_Radius_Check(text, Flag);
    return result;
}

} // namespace soltena
