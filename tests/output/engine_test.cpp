// The drawing engine: what it draws for a format and a patient, in twips, fonts, colours and
// print order, on the current view, the printer and at the end of a full sheet.
#include "output/output_fixture.h"

#include <QFile>
#include <QImage>

#include <algorithm>

#include "common/LSubMsg.h"
#include "support/pdf.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblLabel01.h"
#include "common/LSub_Bas.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "output/FormatPicture.h"
#include "output/FrmLPrinterSet.h"
#include "output/LabelOutput.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/ui/msgbox.h"
#include "platform/print/printers.h"

using namespace soltena;
using platform::Printer;

namespace {

std::shared_ptr<LclsLabelPrtini_String> str(const QString &key) { return colLabelPrtString.Item(key); }

class EngineTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        outputSources.txtKanjaNo = [] { return QStringLiteral("0000000123"); };
        outputSources.txtKanjaName = [] { return QStringLiteral("山田太郎"); };
    }
};

} // namespace

TEST_F(EngineTest, ItemsAreDrawnFromTheLastOrderToTheFirstAtTheScaleAndTheirFixedTextsFrameTheValue)
{
    useOrder("2", {30, 1});
    LabelRecord.Sets[2].Shikibetsu = QStringLiteral("点滴");
    auto number = str("201");
    number->Left = 1000;
    number->Top = 500;
    number->String1 = QStringLiteral("No.");
    number->String2 = QStringLiteral("様");
    number->FontBold = true;
    auto ident = str("230");
    ident->Left = 2000;
    ident->Top = 0;

    LabelOutput_Sub(42, 75, 3);

    EXPECT_EQ(CurrentPaperKubun, "2");
    EXPECT_EQ(linesStarting(viewLog, "Print "),
              (QStringList{"Print 750,375 \"No.0000000123様\" [ＭＳ　Ｐゴシック,6.75,B] &H00000000",
                           "Print 1500,0 \"点滴\" [ＭＳ　Ｐゴシック,6.75] &H00000000"}));
    // A count above 0 paints the view white and draws no cross.
    EXPECT_EQ(linesStarting(viewLog, "BackColor="), QStringList{"BackColor=&H00FFFFFF"});
    EXPECT_TRUE(linesStarting(viewLog, "Line ").isEmpty());
}

TEST_F(EngineTest, AGapInThePrintOrderDrawsTheItemsThatAreThere)
{
    // A format whose name plate orders are 1 and 3, as a common format file may give them: no
    // order 2, and every drawing still draws both items without an error box.
    for (const auto &[key, item] : colLabelPrtString)
        item->PrintOrder.clear();
    str("101")->PrintOrder = QStringLiteral("3");
    str("103")->PrintOrder = QStringLiteral("1");
    str("103")->Left = 500;
    LabelPrtini_PrintOrder_Make();
    ASSERT_EQ(PrintOrderMax[1], 3);
    ASSERT_FALSE(colLabelPrtPrintOrder.find(QStringLiteral("102")));

    for (int drawing = 0; drawing < 2; ++drawing) {
        viewLog.clear();
        NamePlateOutput_Sub(30, 100, 1);
        const QStringList printed = linesStarting(viewLog, "Print ");
        ASSERT_EQ(printed.size(), 2);
        EXPECT_TRUE(printed[0].contains("0000000123"));
        EXPECT_TRUE(printed[1].contains("山田太郎"));
    }
}

TEST_F(EngineTest, BackgroundAndCrossFollowTheCountAndTheEngine)
{
    useOrder("2", {});
    view->canvas().setSize(3000, 1500);
    LabelOutput_Sub(40, 100, 0);
    EXPECT_EQ(linesStarting(viewLog, "BackColor="), QStringList{"BackColor=&H00E0E0E0"});
    EXPECT_EQ(linesStarting(viewLog, "ForeColor="), QStringList{"ForeColor=&H80000012"});
    EXPECT_EQ(linesStarting(viewLog, "Line "), (QStringList{"Line 0,0 3000,1500 &H80000012 w1 s0",
                                                          "Line 3000,0 0,1500 &H80000012 w1 s0"}));

    // The name plate's current view is grey without a cross.
    viewLog.clear();
    useOrder("1", {});
    NamePlateOutput_Sub(30, 100, 0);
    EXPECT_EQ(CurrentPaperKubun, "1");
    EXPECT_EQ(linesStarting(viewLog, "BackColor="), QStringList{"BackColor=&H00E0E0E0"});
    EXPECT_TRUE(linesStarting(viewLog, "Line ").isEmpty());
}

TEST_F(EngineTest, APackedStringEndsAtItsLeftEdgeWithoutItsBlanks)
{
    useOrder("2", {3});
    auto name = str("203");
    name->Left = 2000;
    name->Pack = 1;
    name->String2 = QStringLiteral("   ");
    LabelOutput_Sub(40, 100, 1);
    const QStringList printed = linesStarting(viewLog, "Print ");
    ASSERT_EQ(printed.size(), 1);
    const double x = printed[0].section(' ', 1, 1).section(',', 0, 0).toDouble();
    EXPECT_NEAR(x + view->canvas().TextWidth(QStringLiteral("山田太郎")), 2000, 0.001);
    EXPECT_TRUE(printed[0].contains("\"山田太郎   \""));
}

TEST_F(EngineTest, BlankTextsAreSkippedOnThePrinterAndTheNamePlateViewButShownOnLabelViews)
{
    outputSources.txtKanjaName = [] { return QStringLiteral("  "); };
    useOrder("2", {3});
    useOrder("1", {3});
    LabelOutput_Sub(40, 100, 1);
    EXPECT_EQ(linesStarting(viewLog, "Print ").size(), 1);
    viewLog.clear();
    NamePlateOutput_Sub(30, 100, 1);
    EXPECT_TRUE(linesStarting(viewLog, "Print ").isEmpty());

    QStringList printerLog;
    Printer().setLog(&printerLog);
    LabelOutput_Sub(0, 100, 0);
    // Only the empty line that opens the page before the font is set.
    EXPECT_EQ(linesStarting(printerLog, "Print ").size(), 1);
    EXPECT_TRUE(linesStarting(printerLog, "Print ")[0].contains("\"\""));
}

TEST_F(EngineTest, ThePrinterDrawsAtTheKindsOriginAndKeepsItsBackground)
{
    useOrder("2", {1, 60});
    auto number = str("201");
    number->Left = 100;
    number->Top = 50;
    auto line = colLabelPrtLine.Item("260");
    line->BoxF = 0;
    line->X1 = 10;
    line->Y1 = 20;
    PrintPositionState.DI_OriginX = 1000;
    PrintPositionState.DI_OriginY = 500;
    QStringList log;
    Printer().setLog(&log);
    LabelOutput_Sub(5, 100, 0);
    EXPECT_TRUE(linesStarting(log, "BackColor=").isEmpty());
    EXPECT_EQ(linesStarting(log, "Line "), QStringList{"Line 1010,520 2450,1240 &H00000000 w1 s0"});
    EXPECT_TRUE(log.contains("Print 1100,550 \"0000000123\" [ＭＳ　Ｐゴシック,9] &H00000000"));
}

// The shipped format holds one blank in the prefix of most string items: the 24-point name prints
// after that blank, its ink a blank's advance right of the item's left edge, as every ward's plates
// have always printed it.
TEST_F(EngineTest, AShippedItemWithABlankPrefixPrintsItsValueABlanksAdvanceRightOfItsLeftEdge)
{
    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "the PDF tools are not installed";
    ProgramVersion = QStringLiteral("2.1.5");
    fixParameterVersion = QStringLiteral("2.1.5");
    CurrentFileLabelPrtIni = QStringLiteral(".\\SoltenaPrt.inp");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SOLTENA_SHIP_DIR "/SoltenaPrt.inp.org.2.1.5"), path("SoltenaPrt.inp")));
    ASSERT_TRUE(LabelPrtini_Read(1));
    const auto name = str("103");
    ASSERT_EQ(name->String1, " ");
    ASSERT_EQ(name->Pack, 0);
    ASSERT_EQ(name->FontSize, 24);

    const auto paper = colLabelPrtPaper.Item(QStringLiteral("100"));
    PrintPositionState.NP_OriginX = int32_t(paper->Left);
    PrintPositionState.NP_OriginY = int32_t(paper->Top);
    QStringList log;
    Printer().setLog(&log);
    ASSERT_TRUE(NamePlateOutput_Sub(OutputTarget_Printer, 100, 0));
    const double left = paper->Left + name->Left;
    const QString printed = QStringLiteral("Print %1,%2 \" 山田太郎 \"").arg(left).arg(paper->Top + name->Top);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &l) { return l.startsWith(printed); }))
        << log.join(u'\n').toStdString();
    // The blank's advance in the item's font, on the printer's own surface.
    Printer().setFontName(name->FontName);
    Printer().setFontSize(name->FontSize);
    Printer().setFontBold(name->FontBold);
    const double blank = Printer().TextWidth(QStringLiteral(" "));
    EXPECT_GT(blank, 24 * 20 / 5); // a fifth of an em at least
    Printer().EndDoc();

    const QList<testing_support::PdfWord> words = testing_support::pdfWords(Printer().lastDocument());
    const auto word = std::find_if(words.begin(), words.end(), [](const auto &w) { return w.text == QStringLiteral("山田太郎"); });
    ASSERT_NE(word, words.end());
    EXPECT_NEAR(word->box.left(), (left + blank) / 20.0, 0.75) << "the item's left edge is at " << left / 20.0 << " pt";
}

TEST_F(EngineTest, LinesTakeTheirWidthInPixelsAndPutTheSurfaceBack)
{
    struct Case {
        float drawWidth;
        int16_t boxF;
        int scale;
        QString drawn;
    };
    const Case cases[] = {
        {10, 1, 100, "Box 0,0 1440,720 &H00000000 w1 s0 f1 &H00000000"}, // 10 twips is less than a pixel
        {60, 0, 100, "Line 0,0 1440,720 &H00000000 w4 s0"},
        {60, 2, 50, "BoxFilled 0,0 720,360 &H00000000 w2 s0"},
        {60, 3, 100, ""}, // past the list of line kinds
        {60, 7, 100, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drawn.toStdString());
        useOrder("2", {60});
        auto line = colLabelPrtLine.Item("260");
        line->DrawWidth = c.drawWidth;
        line->BoxF = c.boxF;
        line->DrawStyle = 2;
        viewLog.clear();
        LabelOutput_Sub(40, c.scale, 1);
        const QStringList drawn = linesStarting(viewLog, "Line ") + linesStarting(viewLog, "Box");
        EXPECT_EQ(drawn, c.drawn.isEmpty() ? QStringList{} : QStringList{QString(c.drawn).replace(" s0", " s2")});
        EXPECT_EQ(view->canvas().DrawWidth(), 1);
        EXPECT_EQ(view->canvas().DrawStyle(), 0);
    }
}

TEST_F(EngineTest, CirclesKeepTheirAspectAndColoursFollowTheSwitchOfThePaper)
{
    useOrder("2", {70});
    auto circle = colLabelPrtCircle.Item("270");
    circle->OutputF = 1;
    circle->CenterX = 1000;
    circle->CenterY = 800;
    circle->Radius = 720;
    circle->AspectX = 1;
    circle->AspectY = 2;
    circle->ForeColor = QStringLiteral("&H000000FF");
    circle->FillColor = QStringLiteral("&H0000FF00");
    LabelOutput_Sub(40, 100, 1);
    EXPECT_EQ(linesStarting(viewLog, "Circle "), QStringList{"Circle 1000,800 r720 a2 &H000000FF w1 s0 f1 &H0000FF00"});
    EXPECT_EQ(view->canvas().FillColor(), 0); // put back

    // Without item colours the surface's own colours stay.
    colLabelPrtPaper.Item("200")->Color_Enabled = 0;
    view->canvas().setForeColor(platform::ColorNumber(0x00123456));
    viewLog.clear();
    LabelOutput_Sub(40, 100, 1);
    EXPECT_EQ(linesStarting(viewLog, "Circle "), QStringList{"Circle 1000,800 r720 a2 &H00123456 w1 s0 f1 &H00000000"});
}

TEST_F(EngineTest, PicturesComeFromTheLoadedBoxesWholeOrClipped)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path("logo.png")));
    colLabelPrtPicture.Item("290")->PicturePath = QStringLiteral(".\\logo.png");
    FormatPictureLoad_Sub("2");
    ASSERT_FALSE(picLB_Picture[0].isEmpty());

    useOrder("2", {90, 91});
    auto pic = colLabelPrtPicture.Item("290");
    pic->X1 = 1440;
    pic->Y1 = 100;
    pic->Width1 = 1440; // a left equal to the width is still painted
    pic->Height1 = 300;
    colLabelPrtPicture.Item("291")->Width1 = 500; // its box holds no picture
    LabelOutput_Sub(40, 50, 1);
    EXPECT_EQ(linesStarting(viewLog, "PaintPicture"), QStringList{"PaintPicture 720,50 720,150"});

    pic->ClipF = 1;
    pic->Clip_X2 = 15;
    pic->Clip_Y2 = 0;
    pic->Clip_Width2 = 150;
    pic->Clip_Height2 = 300;
    viewLog.clear();
    LabelOutput_Sub(40, 100, 1);
    EXPECT_EQ(linesStarting(viewLog, "PaintPicture"), QStringList{"PaintPicture 1440,100 1440,300 from 15,0 150,300"});

    // A clip outside the picture is passed over without a box.
    pic->Clip_X2 = 90000;
    viewLog.clear();
    LabelOutput_Sub(40, 100, 1);
    EXPECT_EQ(boxes.shownCount(), 0);
}

TEST_F(EngineTest, ErrorsAskWithTheEngineNamedAndCancelGivesThePrinterDocumentUp)
{
    useOrder("2", {1});
    str("201")->ForeColor = QStringLiteral("red");
    Printer().Print(QStringLiteral("already on the sheet"));
    ASSERT_TRUE(Printer().documentOpen());
    const QString text = CrLf + QStringLiteral("型が一致しません。") + CrLf + CrLf +
                         QStringLiteral("ラベルを出力できませんでした。") + CrLf +
                         QStringLiteral("プリンタと出力先を確かめてから、やり直して下さい。") + CrLf + CrLf +
                         QStringLiteral("(ｴﾗｰｺｰﾄﾞ= 13)");
    boxes.expect(text, platform::vbRetry, MsgTitleError).expect(text, platform::vbCancel, MsgTitleError);
    LabelOutput_Sub(0, 100, 0);
    EXPECT_FALSE(Printer().documentOpen());

    // A missing item is passed over by the label engine only.
    colLabelPrtString.Remove("201");
    LabelOutput_Sub(40, 100, 1);
    colLabelPrtString.Remove("101");
    useOrder("1", {});
    LabelPrtini_PrintOrder_Set(1, "1", 1, "01");
    boxes.expectContaining(QStringLiteral("ネームプレートを出力できませんでした。"), platform::vbCancel);
    NamePlateOutput_Sub(30, 100, 1);
}

TEST_F(EngineTest, AFailingScreenDrawingKeepsThePrintersDocument)
{
    useOrder("2", {1});
    LabelOutput_Sub(0, 100, 0); // one label on the printer, not yet ejected
    ASSERT_TRUE(Printer().documentOpen());

    // The current view fails and the clerk cancels: the printed label stays in the document.
    str("201")->ForeColor = QStringLiteral("red");
    boxes.expectContaining(QStringLiteral("ラベルを出力できませんでした。"), platform::vbCancel);
    LabelOutput_Sub(40, 100, 1);
    EXPECT_TRUE(Printer().documentOpen());

    Printer().EndDoc();
    ASSERT_FALSE(Printer().lastDocument().isEmpty());
    const auto words = testing_support::pdfWords(Printer().lastDocument());
    EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                            [](const testing_support::PdfWord &w) { return w.text == "0000000123"; }));
}

TEST_F(EngineTest, LineWidthsFollowThePrintersExactResolution)
{
    // The PDF printer draws at 600 dpi, 2.4 twips a pixel: a 60-twip line is 25 pixels wide,
    // not the 30 a divisor rounded to 2 would give.
    useOrder("2", {60});
    auto line = colLabelPrtLine.Item("260");
    line->DrawWidth = 60;
    line->BoxF = 0;
    QStringList log;
    Printer().setLog(&log);
    LabelOutput_Sub(0, 100, 0);
    const QStringList drawn = linesStarting(log, "Line ");
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_TRUE(drawn[0].contains(" w25 ")) << drawn[0].toStdString();
    Printer().KillDoc();
}

TEST_F(EngineTest, EachStringCodeTakesItsValueFromWhatTheWindowsShow)
{
    OutputSources &s = outputSources;
    s.txtKanjaNo = [] { return QStringLiteral("no"); };
    s.txtKanjaKanaName = [] { return QStringLiteral("kana"); };
    s.txtKanjaName = [] { return QStringLiteral("name"); };
    s.cboKanjaSex = [] { return QStringLiteral("sex"); };
    s.txtKanjaBirthDate = [] { return QStringLiteral("birth"); };
    s.cboKanjaBloodGroup = [] { return QStringLiteral("blood"); };
    s.cboKaName = [] { return QStringLiteral("ka"); };
    s.cboBumonName = [] { return QStringLiteral("bumon"); };
    s.cboHeyaNo = [] { return QStringLiteral("heya"); };
    s.txtBedNo = [] { return QStringLiteral("bed"); };
    s.LDateText = [](int) { return QStringLiteral("ldate"); };
    s.KanjaBirthDateNorm = [] { return QStringLiteral("2000/06/15"); };
    s.KanjaAge = [] { return 23; };
    s.LabelDateNorm = [](int kind) { return kind == 2 ? QStringLiteral("2024/06/14") : QString(); };
    LabelRecord.Sets[5].Shikibetsu = QStringLiteral("id");
    LabelRecord.Sets[5].ComH = QStringLiteral("comH");

    QStringList label, plate;
    for (int code = 1; code <= 50; ++code) {
        QString v;
        if (StringItemValue_Get("2", code, 5, v))
            label << QStringLiteral("%1=%2").arg(code).arg(v);
        if (StringItemValue_Get("1", code, 5, v))
            plate << QStringLiteral("%1=%2").arg(code).arg(v);
    }
    const QStringList common = {"1=no", "2=kana", "3=name", "4=sex", "5=birth", "6=24", "7=blood",
                                "21=ka", "22=bumon", "23=heya", "24=bed"};
    // The age on the label date is a year more than on the screen; the name plate has no label date.
    const QStringList labelOnly = {"30=id", "31=", "32=", "33=", "34=", "35=", "36=", "37=", "38=comH", "40=", "41=", "50=ldate"};
    EXPECT_EQ(label, common + labelOnly);
    QStringList plateCommon = common;
    plateCommon[5] = "6=23";
    const QStringList plateOnly = {"40=", "41=", "50=ldate"};
    EXPECT_EQ(plate, plateCommon + plateOnly);

    s.KanjaBirthDateNorm = [] { return QString(); };
    QString age = "x";
    EXPECT_TRUE(StringItemValue_Get("2", 6, 0, age));
    EXPECT_EQ(age, "");
}

TEST_F(EngineTest, AFullSheetEndsWithANewPageOrTheDocumentAndTheNextSheetStarts)
{
    colLabelPrtPaper.Item("200")->TateSu = 8;
    colLabelPrtPaper.Item("200")->YokoSu = 3;
    FrmLPrinterSet &ps = frmLPrinterSet();
    ps.txtPSDI_Pos(0).setText("3");
    ps.txtPSDI_Pos(1).setText("2");
    iniPrDI_DeviceName = platform::PdfPrinterName; // separate printers
    PrintPositionStateType &s = PrintPositionState;

    // Not full: nothing happens.
    Printer().Print(QStringLiteral("x"));
    s.DI_NextRow = 5;
    LabelOutput_Sub(9, 0, 0);
    EXPECT_EQ(Printer().Page(), 1);
    EXPECT_EQ(s.DI_NextRow, 5);

    s.DI_SheetFull = 1;
    LabelOutput_Sub(9, 0, 0);
    Printer().Print(QStringLiteral("y"));
    EXPECT_EQ(Printer().Page(), 2);
    EXPECT_EQ(s.DI_SheetFull, 0);
    EXPECT_EQ(s.DI_NextRow, 0);

    ps.chkPSDI_NextPageStart.setValue(1);
    DI_NewPageMode = 1;
    s.DI_SheetFull = 1;
    LabelOutput_Sub(9, 0, 0);
    EXPECT_FALSE(Printer().documentOpen());
    EXPECT_FALSE(Printer().lastDocument().isEmpty());
    EXPECT_EQ(s.DI_NextRow, 2);
    EXPECT_EQ(s.DI_NextCol, 1);

    // One shared printer: either kind's full sheet ends it, and both kinds start again.
    iniPrDI_DeviceName.clear();
    Printer().Print(QStringLiteral("z"));
    s.NP_SheetFull = 1;
    s.NP_NextRow = 4;
    s.DI_NextRow = 7;
    NP_NewPageMode = 0; // the label engine follows the label's mode and box
    LabelOutput_Sub(9, 0, 0);
    EXPECT_FALSE(Printer().documentOpen());
    EXPECT_EQ(s.NP_SheetFull, 0);
    EXPECT_EQ(s.DI_NextRow, 2);
    EXPECT_EQ(s.NP_NextRow, 2); // the start texts were typed while the printers were shared
}
