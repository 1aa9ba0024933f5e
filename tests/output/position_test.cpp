// Start positions, the start-position window, the printer choice, the next position shown,
// the warning colours and the default output counts.
#include "output/output_fixture.h"

#include <QApplication>
#include <QTest>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "output/FrmLPrinterSet.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/print/printers.h"

using namespace soltena;
using platform::ColorNumber;

namespace {

class PositionTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        colLabelPrtPaper.Item("200")->TateSu = 8;
        colLabelPrtPaper.Item("200")->YokoSu = 3;
        colLabelPrtPaper.Item("100")->TateSu = 5;
        colLabelPrtPaper.Item("100")->YokoSu = 2;
        outputSources.lblNextPrint_Pos = &nextPos;
    }
    FrmLPrinterSet &w() { return frmLPrinterSet(); }
    void expectNotice(const QString &text) { boxes.expect(text, platform::vbOK, MsgTitleNormal, platform::vbOKOnly | platform::vbInformation); }
    platform::Label nextPos{nullptr};
};

} // namespace

// A start off the sheet would place the first copy off it: a row or column below 1 or beyond the
// paper's rows and columns is refused where it is typed, with the range message, and the box takes
// back the start it had.
TEST_F(PositionTest, StartsOnTheSheetBecomeZeroBasedPositionsAndOthersAreRefusedWhereTyped)
{
    iniPrDI_DeviceName = platform::PdfPrinterName;
    const QString rows = "ラベルの「行」は 1～8の範囲です", cols = "ラベルの「列」は 1～3の範囲です";
    struct Case {
        QString row, col;
        QString shownRow, shownCol; // what the boxes hold afterwards
        int16_t nextRow, nextCol;
        QStringList refused;
    } cases[] = {
        {"3", "2", "3", "2", 2, 1, {}},
        {"8", "2.5", "8", "2", 7, 1, {cols}}, // a row or column is a whole number
        {"", "", "", "", 0, 0, {}}, // an emptied box is being typed into: the first position
        {"0", "99", "", "", 0, 0, {rows, cols}},
        {"3", "2", "3", "2", 2, 1, {}},
        {"9", "4", "3", "2", 2, 1, {rows, cols}},
        {"abc", "-4", "3", "2", 2, 1, {rows, cols}},
        {"99999", "0.4", "3", "2", 2, 1, {rows, cols}},
    };
    for (const Case &c : cases) {
        for (const QString &text : c.refused)
            expectNotice(text);
        w().txtPSDI_Pos(0).setText(c.row);
        w().txtPSDI_Pos(1).setText(c.col);
        boxes.verifyAllShown();
        EXPECT_EQ(w().txtPSDI_Pos(0).text(), c.shownRow) << c.row.toStdString();
        EXPECT_EQ(w().txtPSDI_Pos(1).text(), c.shownCol) << c.col.toStdString();
        EXPECT_EQ(PrintPositionState.DI_NextRow, c.nextRow) << c.row.toStdString();
        EXPECT_EQ(PrintPositionState.DI_NextCol, c.nextCol) << c.col.toStdString();
    }
    // The name-plate tab says its own caption and limits.
    expectNotice("ネームプレートの「列」は 1～2の範囲です");
    w().txtPSNP_Pos(1).setText("3");
    boxes.verifyAllShown();
    EXPECT_EQ(w().txtPSNP_Pos(1).text(), "1"); // nothing taken yet: the sheet's corner
    w().txtPSDI_Pos(0).setText("3");
    w().txtPSDI_Pos(1).setText("2");
    NextPositionShow_Sub(2);
    EXPECT_EQ(nextPos.text(), "次位置( 3, 2)");
    NextPositionShow_Sub(1);
    EXPECT_EQ(nextPos.text(), "次位置( 1, 1)");
}

// A start typed by the clerk is checked once, as the box is left or Enter pressed, not at each key
// (at "1" of "12" it would be taken, at "12" refused): off the sheet, one box, the start it had back
// in the box and selected, the focus kept there, so the next key typed replaces it; taken by Enter.
TEST_F(PositionTest, ATypedStartIsCheckedOnceAsTheBoxIsLeftOrEnterPressed)
{
    w().show();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    w().stbPS_PrinterSet.setTab(1);
    auto &row = w().txtPSDI_Pos(0);
    for (const auto leave : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Enter");
        row.SetFocus();
        row.selectAll();
        QTest::keyClicks(&row, "12");
        boxes.verifyAllShown(); // none while typing
        EXPECT_EQ(PrintPositionState.DI_NextRow, 0);
        expectNotice("ラベルの「行」は 1～8の範囲です");
        QTest::keyClick(&row, leave);
        boxes.verifyAllShown();
        EXPECT_EQ(QApplication::focusWidget(), &row);
        EXPECT_EQ(row.text(), "1");
        QTest::keyClicks(&row, "3");
        QTest::keyClick(&row, Qt::Key_Return);
        EXPECT_EQ(row.text(), "3");
        EXPECT_EQ(PrintPositionState.DI_NextRow, 2);
        row.setText("1");
    }
}

TEST_F(PositionTest, TheArrowButtonsMoveWithinThePaper)
{
    w().show();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    w().stbPS_PrinterSet.setTab(1);
    auto &row = w().txtPSDI_Pos(0);
    row.setText("7");
    w().cmdPSDI_PosNext(0).click();
    EXPECT_EQ(row.text(), "8");
    w().cmdLPrinterSetHide.SetFocus();
    w().cmdPSDI_PosNext(0).click();
    EXPECT_EQ(row.text(), "8");
    EXPECT_EQ(QApplication::focusWidget(), &row);
    EXPECT_EQ(PrintPositionState.DI_NextRow, 7);

    row.setText("2");
    w().cmdPSDI_PosBack(0).click();
    w().cmdPSDI_PosBack(0).click();
    EXPECT_EQ(row.text(), "1");

    expectNotice("ラベルの「行」は 1～8の範囲です");
    row.setText("12"); // beyond the paper: refused, and the buttons go on from the start it had
    boxes.verifyAllShown();
    EXPECT_EQ(row.text(), "1");
    w().cmdPSDI_PosNext(0).click();
    EXPECT_EQ(row.text(), "2");

    auto &col = w().txtPSNP_Pos(1);
    col.setText("1");
    w().cmdPSNP_PosNext(1).click();
    w().cmdPSNP_PosNext(1).click();
    EXPECT_EQ(col.text(), "2"); // two across on the name-plate paper
    EXPECT_EQ(w().txtPSDI_Pos(1).text(), "2"); // one shared printer: the label tab follows
    EXPECT_EQ(PrintPositionState.NP_NextCol, 1);
    w().cmdLPrinterSetHide.click();
    EXPECT_FALSE(w().isVisible());
}

TEST_F(PositionTest, SeparatePrintersClearOnlyTheKindsCounterAtTheFirstPositionOrATickedBox)
{
    iniPrDI_DeviceName = platform::PdfPrinterName;
    PrintPositionStateType &s = PrintPositionState;
    s.DI_BlankStart = 2;
    s.Shared_BlankStart = 2;
    w().txtPSDI_Pos(0).setText("2");
    EXPECT_EQ(s.DI_BlankStart, 2);
    w().txtPSDI_Pos(0).setText("1");
    w().txtPSDI_Pos(1).setText("1");
    EXPECT_EQ(s.DI_BlankStart, 0);
    EXPECT_EQ(s.Shared_BlankStart, 2);
    EXPECT_EQ(w().txtPSNP_Pos(0).text(), ""); // not mirrored

    // Ticking the box clears the shared counter as well, shared printer or not.
    w().txtPSNP_Pos(0).setText("3");
    s.NP_BlankStart = 1;
    w().chkPSNP_NextPageStart.setValue(1);
    EXPECT_EQ(s.NP_BlankStart, 0);
    EXPECT_EQ(s.Shared_BlankStart, 0);
    EXPECT_EQ(w().chkPSDI_NextPageStart.value(), 0);
}

TEST_F(PositionTest, OnASharedPrinterBothTabsDescribeTheOneSheet)
{
    PrintPositionStateType &s = PrintPositionState;
    s.Shared_BlankStart = 3;
    w().txtPSDI_Pos(0).setText("4");
    EXPECT_EQ(w().txtPSNP_Pos(0).text(), "4");
    EXPECT_EQ(s.DI_NextRow, 3);
    EXPECT_EQ(s.NP_NextRow, 3);
    EXPECT_EQ(s.Shared_NextRow, 3);
    EXPECT_EQ(s.Shared_BlankStart, 3);

    w().chkPSDI_NextPageStart.setValue(1);
    EXPECT_EQ(w().chkPSNP_NextPageStart.value(), 1);
    EXPECT_EQ(s.Shared_BlankStart, 0);

    w().optPSDI_NewPage(1).setValue(true);
    EXPECT_TRUE(w().optPSNP_NewPage(1).value());
    EXPECT_EQ(DI_NewPageMode, 1);
    EXPECT_EQ(NP_NewPageMode, 1);
    EXPECT_EQ(iniPSDI_NewPage, 0); // the parameters stay
}

TEST_F(PositionTest, StartUpFillsTheWindowFromTheParametersWithTheLabelValuesLast)
{
    iniPSNP_StartLine = 2;
    iniPSNP_StartRow = 1;
    iniPSDI_StartLine = 5;
    iniPSDI_StartRow = 3;
    iniPSDI_NextPageStart = 1;
    NP_NewPageMode = 0;
    DI_NewPageMode = 1;
    w().StartValues_Set();
    EXPECT_EQ(w().stbPS_PrinterSet.tabText(0), "ネームプレート");
    EXPECT_EQ(w().stbPS_PrinterSet.tabText(1), "ラベル");
    // One shared printer: the label values, filled last, stand on both tabs.
    EXPECT_EQ(w().txtPSNP_Pos(0).text(), "5");
    EXPECT_EQ(w().txtPSNP_Pos(1).text(), "3");
    EXPECT_EQ(w().chkPSNP_NextPageStart.value(), 1);
    EXPECT_TRUE(w().optPSNP_NewPage(1).value());
    EXPECT_EQ(PrintPositionState.Shared_NextRow, 4);
}

// A start beyond the sheet in the parameter file is refused at start-up as a typed one is: the
// box holds the sheet's corner.
TEST_F(PositionTest, AStartBeyondTheSheetInTheParametersIsRefusedAtStartUp)
{
    iniPrDI_DeviceName = platform::PdfPrinterName;
    iniPSDI_StartLine = 9;
    iniPSDI_StartRow = 2;
    expectNotice("ラベルの「行」は 1～8の範囲です");
    w().StartValues_Set();
    boxes.verifyAllShown();
    EXPECT_EQ(w().txtPSDI_Pos(0).text(), "1");
    EXPECT_EQ(w().txtPSDI_Pos(1).text(), "2");
    EXPECT_EQ(PrintPositionState.DI_NextRow, 0);
    EXPECT_EQ(PrintPositionState.DI_NextCol, 1);
}

TEST_F(PositionTest, ThePrinterChoiceFillsTheWindowOrNamesAPrinterThatIsNotThere)
{
    PrDefault_DeviceName = platform::Printer().DeviceName();
    // No printer of its own for either kind: nothing to do.
    EXPECT_TRUE(PrinterSelect_Sub(1, 0));
    EXPECT_TRUE(PrinterSelect_Sub(0, 1));
    EXPECT_EQ(w().lblPSNP_PrinterDeviceName.text(), platform::Printer().DeviceName());
    EXPECT_EQ(w().lblPSNP_PaperSize.text(), QString::number(platform::Printer().PaperSize()));

    iniPrDI_DeviceName = QStringLiteral("どこにもないプリンタ");
    EXPECT_FALSE(PrinterSelect_Sub(1, 1));
    EXPECT_EQ(w().lblPSDI_PrinterDeviceName.text(), "ﾌﾟﾘﾝﾀ装置指定名ｴﾗｰ");
    EXPECT_EQ(w().lblPSDI_PaperBin.text(), "");
}

TEST_F(PositionTest, WarningColoursShowStartsOtherThanTheFirstPosition)
{
    iniPrDI_DeviceName = platform::PdfPrinterName;
    platform::PictureBoxControl namePlate{nullptr}, label{nullptr}, display{nullptr};
    platform::Label mes{nullptr};
    outputSources.picNP_NamePlate = &namePlate;
    outputSources.picLB_Label = &label;
    outputSources.picLabelDisplay2 = &display;
    outputSources.lblNextPageStart_Mes = &mes;
    outputSources.stbTab1_Tab = [] { return 1; };
    iniPS_StartPosWarning_Color = QStringLiteral("&H000000FF");
    const ColorNumber face = ColorNumber(0x8000000F), warn = 0xFF;
    auto colour = [](QWidget &w) { return platform::toColorNumber(w.palette().color(QPalette::Window)); };
    auto same = [](ColorNumber a, ColorNumber b) {
        return platform::toQColor(a) == platform::toQColor(b);
    };

    w().txtPSNP_Pos(0).setText("1");
    w().txtPSNP_Pos(1).setText("1");
    w().txtPSDI_Pos(0).setText("2");
    w().txtPSDI_Pos(1).setText("1");
    w().chkPSDI_NextPageStart.setValue(1);
    mes.setVisible(false);
    StartPositionColor_Sub();
    EXPECT_TRUE(same(colour(namePlate), face));
    EXPECT_TRUE(same(colour(label), warn));
    EXPECT_TRUE(same(colour(display), warn));
    EXPECT_FALSE(mes.isHidden());
    EXPECT_TRUE(same(colour(mes), warn));
    EXPECT_TRUE(same(colour(nextPos), warn));
    EXPECT_EQ(nextPos.text(), "次位置( 1, 1)"); // the name-plate tab is shown

    // Not ticked: the main window keeps its quiet colours; a colour setting that is no number
    // falls back to the system colour of the default.
    w().chkPSDI_NextPageStart.setValue(0);
    iniPS_StartPosWarning_Color = QStringLiteral("赤");
    StartPositionColor_Sub();
    EXPECT_TRUE(mes.isHidden());
    EXPECT_TRUE(same(colour(nextPos), face));
    EXPECT_TRUE(same(colour(label), ColorNumber(0x80000001)));
}

TEST_F(PositionTest, DefaultCountsAreTheLabelsAcrossUnlessSet)
{
    OutputSuIni_Current = -1;
    NPOutputSuIni_Current = 4;
    OutputSuIni_Set();
    EXPECT_EQ(OutputSuIniEffective, 3);
    EXPECT_EQ(NPOutputSuIniEffective, 4);
}
