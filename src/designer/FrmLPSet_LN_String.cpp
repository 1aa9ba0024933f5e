// The string tab: the display of a string item beside the values its fields had when the format
// was read or saved, the sample text in the item's colour, and the checks of position, prefix and
// suffix.
#include "designer/FrmLPSet_LN.h"

#include <algorithm>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "designer/LPSet_LN.h"
#include "designer/LPSet_LN_Fatal.h"
#include "designer/LPSet_LN_ItemRules.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtTexts.h"
#include "mainwindow/FrmMain.h"
#include "platform/print/canvas.h"
#include "platform/system/runtime.h"

namespace soltena {

using platform::ColorNumber;

namespace {

constexpr ColorNumber White = 0xFFFFFF;
constexpr ColorNumber Black = 0;

// The string item chosen for the designed kind. The checks below use the result without a null
// test, so they may run only while an item is chosen.
std::shared_ptr<LclsLabelPrtini_String> workingString()
{
    return colLabelPrtStringLN.Item(CurrentPaperKubun + LN_String_Key2[LN_Kind()]);
}

// A colour label: the text in the colour, on black when the colour is white and on white otherwise.
// The sample is as wide as its text in its font needs, from its column's width up to the tab's
// right edge, so that a longer sample is not cut at the column.
void showColour(platform::Label &label, ColorNumber colour, const QString &caption)
{
    platform::setForeColor(label, colour);
    platform::setBackColor(label, colour == White ? Black : White);
    label.setText(caption);
    constexpr double columnWidth = 1450;
    const int needed = label.fontMetrics().horizontalAdvance(caption) + 2 * label.margin() + 2;
    // Without a parent there is no edge to stop at, and the full needed width is allowed.
    const int room = label.parentWidget() ? label.parentWidget()->width() - label.x() - 4 : needed;
    // The upper limit is applied first and the column width last, so the column wins on a narrow
    // tab. With a column of 97 pixels and room for 120, a sample that needs 150 gets 120 and one
    // that needs 60 gets 97.
    label.resize(std::max(platform::toPixelsX(columnWidth), std::min(needed, room)), label.height());
}

// The patient's value of the item while one is open, else the item's name; between prefix and suffix.
QString sampleText(const QString &key2, bool realData, const QString &itemName, const LclsLabelPrtini_String &item)
{
    QString text;
    if (realData)
        text = platform::Trim(LN_PatientText(platform::CInt(platform::Val(key2))));
    // A patient value of blanks only was trimmed to nothing above, so it also falls back to the
    // name.
    if (text.isEmpty())
        text = itemName;
    return item.String1 + text + item.String2;
}

// Brings a record's text to the same number form that truth gives for the item's own flags, so the
// current and the earlier value go through the same naming functions.
int16_t flagOf(const QString &recordText) { return platform::truth(LabelPrtText_Bool(recordText)); }

} // namespace

// Fills the tab in two columns: the item's present values, and beside them the earlier values of
// those fields that have a change record. An empty Key2 stands for no item and leaves a blank tab.
// Most settings run as separate steps, so a missing key costs one control and not the whole
// display.
void FrmLPSet_LN::LPSet_LN_String_Display(const QString &Key2)
{
    const LNDisplay d{Key2, QStringLiteral("  ( ここは パラメータ設定画面の表示関数(LPSet_LN_String_Display)内です。) "),
                      LNFatalUnload::MainWindows};
    auto step = [&](const std::function<void()> &body) { d.step(body); };
    auto initial = [&](const char *code, const std::function<void(const QString &)> &show) { d.initial(code, show); };
    auto option = LNDisplay::option;
    auto optionCaption = LNDisplay::optionCaption;

    const bool realData = !platform::Trim(frmMain().txtKanjaName.text()).isEmpty();
    // Without an item there is nothing a chosen font could be stored in.
    cmdLPS_LN_String_FontDialog.setEnabled(!Key2.isEmpty());
    // The earlier values are cleared first because they are written again only where a record
    // exists; otherwise those of the item shown before would remain.
    for (platform::Label *label :
         {&lblLPS_LN_String_Output_Default, &lblLPS_LN_String_PrintOrder_Default, &lblLPS_LN_String_Font_Default,
          &lblLPS_LN_String_Style_Default, &lblLPS_LN_String_Size_Default, &lblLPS_LN_String_Strikethru_Default,
          &lblLPS_LN_String_Underline_Default, &lblLPS_LN_String_Left_Default, &lblLPS_LN_String_Top_Default,
          &lblLPS_LN_String_Pack_Default, &lblLPS_LN_String_String_Default(0), &lblLPS_LN_String_String_Default(1)})
        label->setText(QString());
    // The colour label is reset through showColour, since its colours and width also depend on the
    // last sample and clearing the text alone would leave them.
    showColour(lblLPS_LN_String_ForeColor_Default, Black, QString());

    if (Key2.isEmpty()) {
        // The buttons go to index 0 with their click guard lowered, so blanking the tab stores
        // nothing.
        option(optLPS_LN_String_OutPut, LNClickF.StringOutPut, 0);
        for (platform::Label *label : {&lblLPS_LN_String_PrintOrder_LastValue, &lblLPS_LN_String_Font_LastValue,
                                       &lblLPS_LN_String_Style_LastValue, &lblLPS_LN_String_Size_LastValue,
                                       &lblLPS_LN_String_Strikethru_LastValue, &lblLPS_LN_String_Underline_LastValue})
            label->setText(QString());
        showColour(lblLPS_LN_String_ForeColor_LastValue, Black, QString());
        txtLPS_LN_String_Left.setText(QString());
        txtLPS_LN_String_Top.setText(QString());
        option(optLPS_LN_String_Pack, LNClickF.StringPack, 0);
        return;
    }

    std::shared_ptr<LclsLabelPrtini_String> item;
    // A missing key is passed over by the step and leaves the pointer null, which the test after
    // it turns into an early return.
    step([&] { item = colLabelPrtStringLN.Item(CurrentPaperKubun + Key2); });
    if (!item)
        return;

    step([&] { option(optLPS_LN_String_OutPut, LNClickF.StringOutPut, item->OutputF); });
    // The two-digit code is the last part of the change record's key and picks the field. The
    // record holds an option as its number, which is turned into the caption of that button.
    initial("03", [&](const QString &v) { lblLPS_LN_String_Output_Default.setText(optionCaption(optLPS_LN_String_OutPut, v)); });
    lblLPS_LN_String_PrintOrder_LastValue.setText(item->PrintOrder);
    initial("16", [&](const QString &v) { lblLPS_LN_String_PrintOrder_Default.setText(v); });
    lblLPS_LN_String_Font_LastValue.setText(item->FontName);
    initial("04", [&](const QString &v) { lblLPS_LN_String_Font_Default.setText(v); });

    // Italic and bold are two fields shown as one style name, so both are needed for either
    // column.
    const int16_t italic = platform::truth(item->FontItalic), bold = platform::truth(item->FontBold);
    lblLPS_LN_String_Style_LastValue.setText(FontStyle_Name_Get(italic, bold));
    step([&] {
        auto italicRecord = LNRenew_Find(Key2, "05");
        auto boldRecord = LNRenew_Find(Key2, "06");
        // A change of only one of the two leaves a single record. The other flag has not changed,
        // so its present value completes the earlier style: if only bold was changed, the name is
        // made from the bold record and the item's italic.
        if (italicRecord || boldRecord)
            lblLPS_LN_String_Style_Default.setText(
                FontStyle_Name_Get(italicRecord ? flagOf(italicRecord->LabelPrtini_DefaultValue) : italic,
                                   boldRecord ? flagOf(boldRecord->LabelPrtini_DefaultValue) : bold));
    });
    lblLPS_LN_String_Size_LastValue.setText(QString::number(item->FontSize));
    initial("07", [&](const QString &v) { lblLPS_LN_String_Size_Default.setText(v); });
    lblLPS_LN_String_Strikethru_LastValue.setText(FontStrikethru_Name_Get(platform::truth(item->FontStrikethru)));
    initial("08", [&](const QString &v) { lblLPS_LN_String_Strikethru_Default.setText(FontStrikethru_Name_Get(flagOf(v))); });
    lblLPS_LN_String_Underline_LastValue.setText(FontUnderline_Name_Get(platform::truth(item->FontUnderline)));
    initial("09", [&](const QString &v) { lblLPS_LN_String_Underline_Default.setText(FontUnderline_Name_Get(flagOf(v))); });

    // The sample is made in its own step, so a failure there leaves it empty and the colour can
    // still be shown.
    QString sample;
    step([&] { sample = sampleText(Key2, realData, cboLPS_LN_String_ItemName.text(), *item); });
    step([&] { showColour(lblLPS_LN_String_ForeColor_LastValue, platform::colorFromText(item->ForeColor), sample); });
    // Takes its caption from the label set just before, so both colours are shown on the same
    // text. The order of these two steps matters.
    initial("10", [&](const QString &v) {
        showColour(lblLPS_LN_String_ForeColor_Default, platform::colorFromText(v),
                   lblLPS_LN_String_ForeColor_LastValue.text());
    });

    d.length(txtLPS_LN_String_Left, item->Left);
    d.length(txtLPS_LN_String_Top, item->Top);
    initial("11", [&](const QString &v) { lblLPS_LN_String_Left_Default.setText(v); });
    initial("12", [&](const QString &v) { lblLPS_LN_String_Top_Default.setText(v); });
    step([&] { option(optLPS_LN_String_Pack, LNClickF.StringPack, item->Pack); });
    initial("13", [&](const QString &v) { lblLPS_LN_String_Pack_Default.setText(optionCaption(optLPS_LN_String_Pack, v)); });
    // Setting the boxes runs their change handler, which takes the same texts back in.
    txtLPS_LN_String_String(0).setText(item->String1);
    initial("14", [&](const QString &v) { lblLPS_LN_String_String_Default(0).setText(v); });
    txtLPS_LN_String_String(1).setText(item->String2);
    initial("15", [&](const QString &v) { lblLPS_LN_String_String_Default(1).setText(v); });
}

// The left position may be negative, as no range is asked for. The confirmation stands after the
// && so that the preview is redrawn only once the new value is in the item.
bool FrmLPSet_LN::txtLPS_LN_String_Left_Check(QString &Text, int16_t Flag)
{
    return LNLength_Check(Text, LNFieldName(QStringLiteral("文字等"), QStringLiteral("出力位置（左から）")), LNRange::None,
                        workingString()->Left, txtLPS_LN_String_Left) && LNConfirmed(*this, Flag);
}

bool FrmLPSet_LN::txtLPS_LN_String_Top_Check(QString &Text, int16_t Flag)
{
    // Does the steps of LNLength_Check one by one, because the comparison with the label's height
    // has to come between reading the value and storing it.
    const QString name = LNFieldName(QStringLiteral("文字等"), QStringLiteral("出力位置（上から）"));
    auto item = workingString();
    float twips = 0;
    if (!LNNumber_Accept(Text, name, LNRange::None) || !LNLength_Read(Text, item->Top, name, twips))
        return false;
    // This is a warning and no refusal: the value is stored and the check still succeeds.
    if (twips > colLabelPrtPaperLN.Item(CurrentPaperKubun + QStringLiteral("00"))->Height)
        NoticeBox(QStringLiteral("文字等タブの「") + cboLPS_LN_String_ItemName.text() +
                  QStringLiteral("」項目の「出力位置（上から）」が、ラベルの縦サイズを超えています。") + CrLf + CrLf +
                  QStringLiteral("　　出力位置がプリンタの印刷可能領域を超えると、") + CrLf +
                  QStringLiteral("　　改頁が大幅に乱れるおそれがあるため、") + CrLf +
                  QStringLiteral("　　出力位置をラベル内に収める事を強くお勧めします。"));
    item->Top = twips;
    // The box is written again from the stored twips, so it shows the value as the unit can
    // express it and not as it was typed.
    txtLPS_LN_String_Top.setText(LNLength_Text(twips));
    return LNConfirmed(*this, Flag);
}

// Index 0 is the prefix and 1 the suffix. A refused text leaves both the item and the box as they
// were.
bool FrmLPSet_LN::txtLPS_LN_String_String_Check(QString &Text, int16_t Index, int16_t Flag)
{
    if (!LabelPrtText_TypedAccept(LabelPrtFamily::String, Index == 0 ? "String1" : "String2", Text,
                                  Index == 0 ? QStringLiteral("先付文字") : QStringLiteral("後付文字")))
        return false;
    auto item = workingString();
    (Index == 0 ? item->String1 : item->String2) = Text;
    // The box shows the text as it is stored (〜 as ～; a blank stays the blank it is).
    platform::showTaken(txtLPS_LN_String_String(Index), Text);
    // With Flag 1 the tab number 2 also clears the undo record of the string tab before the
    // redraw, which the two position checks do not ask for.
    return LNConfirmed(*this, Flag, 2);
}

// Takes every box of the tab into the item and answers whether all were accepted.
bool FrmLPSet_LN::LPSet_LN_String_Check(int16_t Flag)
{
    // A tab that shows no item (a failed item selection) has nothing to take.
    if (!itemChosen(txtLPS_LN_String_Left, false))
        return true;
    // The results are joined with &= and not &&, so a refused field does not stop the later ones:
    // each box is still read and stored, and each fault gets its own notice.
    bool result = true;
    // The checks trim or rewrite the text they are given, so they work on a copy and not on the
    // box itself.
    QString text = txtLPS_LN_String_Left.text();
    result &= txtLPS_LN_String_Left_Check(text, Flag);
    text = txtLPS_LN_String_Top.text();
    result &= txtLPS_LN_String_Top_Check(text, Flag);
    for (int16_t i : {0, 1}) {
        text = txtLPS_LN_String_String(i).text();
        result &= txtLPS_LN_String_String_Check(text, i, Flag);
    }
    // A size no printer draws (from a format written elsewhere) is refused as the font dialog refuses it.
    result &= LNFontSize_Accept(workingString()->FontSize);
    return result;
}

} // namespace soltena
