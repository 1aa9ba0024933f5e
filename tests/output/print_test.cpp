// Print runs on the PDF printer: where each copy lands on the sheet, sheet ends, shared
// printers, the blank-start warning, the output dates and the end of document.
#include "output/output_fixture.h"
#include "support/file_size_limit.h"
#include "support/pdf.h"
#include "support/print_service.h"

#include <QDateTime>
#include <QDir>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "output/FrmLPrinterSet.h"
#include "output/LabelPrint.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/ui/msgbox.h"
#include "platform/print/printers.h"

using namespace soltena;
using platform::Printer;

namespace {

const QString BlankWarning = QStringLiteral(
    "用紙の先頭に、再び「空白」が入ります。\r\n印刷を続行しますか？\r\n\r\n"
    "    （「空白」を回避するためには、「印刷開始 行/列」等の修正が必要です。）");

class PrintTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        // Each copy prints the patient number at its top-left corner.
        useOrder("2", {1});
        useOrder("1", {1});
        outputSources.txtKanjaNo = [] { return QStringLiteral("123"); };
        for (const QString &kind : {QStringLiteral("1"), QStringLiteral("2")}) {
            auto paper = colLabelPrtPaper.Item(kind + "00");
            paper->Left = 567;
            paper->Top = 300;
            paper->Width = 5040;
            paper->WidthGap = 120;
            paper->Height = 1000;
            paper->HeightGap = 0;
            paper->YokoSu = 3;
            paper->TateSu = 8;
            paper->NewPageUmu = 1;
        }
        Printer().setLog(&log);
        frmLPrinterSet().StartValues_Set();
        outputSources.lblNextPrint_Pos = &nextPos;
    }

    // Where each copy was printed: "x,y" of the number, and the page ends between them.
    QStringList placed() const
    {
        QStringList out;
        for (const QString &line : log)
            if (line.startsWith("Print ") && line.contains("\"123\""))
                out << line.section(' ', 1, 1);
            else if (line == "NewPage")
                out << "|";
        return out;
    }

    void separatePrinters() { iniPrDI_DeviceName = platform::PdfPrinterName; }
    void setStart(const QString &kind, const QString &row, const QString &col)
    {
        FrmLPrinterSet &w = frmLPrinterSet();
        auto &pos = kind == "2" ? w.txtPSDI_Pos : w.txtPSNP_Pos;
        pos(0).setText(row);
        pos(1).setText(col);
    }
    void labelSet(int i, int16_t su, int16_t umu)
    {
        LabelRecord.Sets[i].OutputSu = su;
        LabelRecord.Sets[i].OutputUmu = umu;
    }

    QStringList log;
    platform::Label nextPos{nullptr};
};

} // namespace

TEST_F(PrintTest, CopiesFillTheSheetRowByRowAndTheLastPositionEndsIt)
{
    separatePrinters();
    for (int i = 0; i < 25; ++i)
        LabelPrintOne_Sub(0);
    const QStringList p = placed();
    ASSERT_EQ(p.size(), 26);
    EXPECT_EQ(p.mid(0, 4), (QStringList{"567,300", "5727,300", "10887,300", "567,1300"}));
    EXPECT_EQ(p[23], "10887,7300"); // copy 24: row 7, column 2
    EXPECT_EQ(p[24], "|");
    EXPECT_EQ(p[25], "567,300");
    const PrintPositionStateType &s = PrintPositionState;
    EXPECT_EQ(s.DI_NextRow, 0);
    EXPECT_EQ(s.DI_NextCol, 1);
    EXPECT_EQ(s.DI_SheetUsed, 1);
    EXPECT_EQ(s.Shared_SheetUsed, 1);
    EXPECT_EQ(s.NP_SheetUsed, 0);
    EXPECT_EQ(nextPos.text(), "次位置( 1, 2)");
}

TEST_F(PrintTest, GridsWithoutColumnsOrRowLimits)
{
    separatePrinters();
    auto paper = colLabelPrtPaper.Item("200");
    paper->YokoSu = 0;
    paper->TateSu = 0;
    LabelPrintOne_Sub(0);
    LabelPrintOne_Sub(0);
    EXPECT_EQ(placed(), (QStringList{"567,300", "|", "567,300", "|"}));

}

// A start set for a larger sheet (the common format's, before a patient's own format of 2 across
// and 4 down) is never printed off the smaller one: the position moves on first as a full row
// does and, past the last row of a sheet with fixed rows, to the next sheet's corner.
TEST_F(PrintTest, APositionBeyondTheSheetMovesOnBeforeAnythingIsPrinted)
{
    separatePrinters();
    const struct {
        int16_t newPageUmu;
        const char *row, *col;
        QStringList placed;
        int16_t nextRow, nextCol;
    } cases[] = {
        {0, "2", "3", {"567,2300", "5727,2300"}, 3, 0},  // column 3 of 2: the next row
        {1, "4", "3", {"|", "567,300", "5727,300"}, 1, 0}, // and past the last row: the next sheet
        {1, "6", "2", {"|", "567,300", "5727,300"}, 1, 0}, // row 6 of 4
        {0, "6", "2", {"5727,5300", "567,6300"}, 6, 1},  // rows that never end a sheet go on
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.row) + "," + c.col);
        auto paper = colLabelPrtPaper.Item("200");
        paper->YokoSu = 3;
        paper->TateSu = 8;
        setStart("2", c.row, c.col);
        PrintLabelEndDoc_Click_Sub();
        log.clear();
        paper->YokoSu = 2;
        paper->TateSu = 4;
        paper->NewPageUmu = c.newPageUmu;
        LabelPrintOne_Sub(0);
        LabelPrintOne_Sub(0);
        EXPECT_EQ(placed(), c.placed);
        EXPECT_EQ(PrintPositionState.DI_NextRow, c.nextRow);
        EXPECT_EQ(PrintPositionState.DI_NextCol, c.nextCol);
        paper->NewPageUmu = 1;
    }
}

// With each next sheet begun at the start position, a start beyond the smaller sheet begins every
// sheet at its corner: a full sheet is followed by the next one, never by a blank sheet between.
TEST_F(PrintTest, ANextSheetFromAStartBeyondTheSheetBeginsAtItsCornerWithNoBlankSheet)
{
    separatePrinters();
    setStart("2", "6", "1"); // row 6 of the 3 x 8 sheet
    frmLPrinterSet().chkPSDI_NextPageStart.setValue(1);
    PrintLabelEndDoc_Click_Sub();
    log.clear();
    auto paper = colLabelPrtPaper.Item("200");
    paper->YokoSu = 2;
    paper->TateSu = 2;
    for (int i = 0; i < 5; ++i)
        LabelPrintOne_Sub(0);
    EXPECT_EQ(placed(), (QStringList{"|", "567,300", "5727,300", "567,1300", "5727,1300", "|", "567,300"}));
    EXPECT_EQ(Printer().Page(), 2);
    EXPECT_EQ(PrintPositionState.DI_NextRow, 0);
    EXPECT_EQ(PrintPositionState.DI_NextCol, 1);
}

// The clerk types row 0 and column 99 for the name plates: both are refused where they are typed,
// so a run of two plates puts both on the sheet of the PDF printer.
TEST_F(PrintTest, AStartOffTheSheetIsRefusedWhereTypedAndEveryPlateLandsOnTheSheet)
{
    for (const char *text : {"ネームプレートの「行」は 1～8の範囲です", "ネームプレートの「列」は 1～3の範囲です"})
        boxes.expect(QString::fromUtf8(text), platform::vbOK, MsgTitleNormal, platform::vbOKOnly | platform::vbInformation);
    setStart("1", "0", "99");
    boxes.verifyAllShown();
    FrmLPrinterSet &w = frmLPrinterSet();
    EXPECT_EQ(w.txtPSNP_Pos(0).text(), "1");
    EXPECT_EQ(w.txtPSNP_Pos(1).text(), "1");

    outputSources.txtNP_OutputSuIn = [] { return QStringLiteral("2"); };
    NP_Print_Click_Sub(0);
    NP_PrinterEndDoc_Click_Sub();
    const QString pdf = Printer().lastDocument();
    ASSERT_FALSE(pdf.isEmpty());
    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "the poppler tools are not installed";
    QList<QPointF> plates;
    for (const testing_support::PdfWord &word : testing_support::pdfWords(pdf))
        if (word.text == "123") {
            EXPECT_EQ(word.page, 1);
            EXPECT_TRUE(QRectF(0, 0, 595.3, 841.9).contains(word.box)) << word.box.x() << "," << word.box.y();
            plates << word.box.topLeft();
        }
    ASSERT_EQ(plates.size(), 2);
    // Side by side in the first row: the second a plate and its gap (5160 twips, 258 points) on.
    EXPECT_NEAR(plates[1].x() - plates[0].x(), 258, 1);
    EXPECT_NEAR(plates[1].y(), plates[0].y(), 1);
}

TEST_F(PrintTest, OnOneSharedPrinterANamePlateLandsWhereTheLabelsStopped)
{
    // An empty setting is the default printer, so each of these names one physical printer.
    const std::pair<QString, QString> settings[] = {{"", ""}, {"PDF", ""}, {"", "PDF"}, {"PDF", "PDF"}};
    for (const auto &[label, namePlate] : settings) {
        SCOPED_TRACE((label + "/" + namePlate).toStdString());
        iniPrDI_DeviceName = label;
        iniPrNP_DeviceName = namePlate;
        PrintPosition_Init();
        PrDefault_DeviceName = platform::PdfPrinterName;
        frmLPrinterSet().StartValues_Set();
        log.clear();
        labelSet(0, 2, 1);
        PrintLabel_Click_Sub(0);
        outputSources.txtNP_OutputSuIn = [] { return QStringLiteral("1"); };
        NP_Print_Click_Sub(0);
        EXPECT_EQ(placed(), (QStringList{"567,300", "5727,300", "10887,300"}));
        EXPECT_EQ(PrintPositionState.Shared_NextCol, 0);
        EXPECT_EQ(PrintPositionState.Shared_NextRow, 1);
        EXPECT_EQ(nextPos.text(), "次位置( 2, 1)");
        Printer().KillDoc();
    }
}

TEST_F(PrintTest, ALabelRunPrintsEachDueSetsCopiesInOrderAndStampsTheOutputDate)
{
    separatePrinters();
    labelSet(0, 1, 1);
    labelSet(1, 3, 0); // not due
    labelSet(2, 0, 1); // no copies
    labelSet(6, 2, 1);
    LabelRecord.Sets[0].Shikibetsu = "first";
    LabelRecord.Sets[6].Shikibetsu = "seventh";
    useOrder("2", {30});

    platform::TextBox lastOutput{nullptr}, lastModified{nullptr};
    platform::CommandButton write{nullptr}, print{nullptr};
    const QDateTime saved(QDate(2024, 3, 1), QTime(9, 30, 0));
    lastOutput.setText("2024/03/01 09:30:00");
    lastModified.setText("2024/03/01 09:30:00");
    outputSources.txtLabelLastOutputDate = &lastOutput;
    outputSources.txtLastModifiedDate = &lastModified;
    outputSources.SavedLabelLastOutputDate = [&] { return saved; };
    outputSources.SavedLastModifiedDate = [&] { return saved; };
    outputSources.cmdWrite = &write;
    outputSources.cmdPrintLabel = &print;
    int checks = 0;
    bool lockedWhilePrinting = false;
    outputSources.InputCheckAll_Sub = [&] { return ++checks > 0; };
    outputSources.KanjaChangeCheck_Sub = [&] {
        lockedWhilePrinting = !write.isEnabled() && !print.isEnabled();
        return false;
    };
    write.setEnabled(false); // it comes back as it was: the run does not decide what may be saved

    PrintLabel_Click_Sub(0);
    QStringList texts;
    for (const QString &line : linesStarting(log, "Print "))
        if (!line.contains("\"\""))
            texts << line.section('"', 1, 1);
    EXPECT_EQ(texts, (QStringList{"first", "seventh", "seventh"}));
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(lockedWhilePrinting);
    EXPECT_FALSE(write.isEnabled());
    EXPECT_TRUE(print.isEnabled());
    EXPECT_NE(lastOutput.text(), "2024/03/01 09:30:00");
    EXPECT_TRUE(QDateTime::fromString(lastOutput.text(), "yyyy/MM/dd HH:mm:ss").isValid());
    EXPECT_EQ(lastModified.text(), "2024/03/01 09:30:00"); // nothing on screen changed

    // A date the user typed stays; a change on screen stamps the modified date; the save follows.
    lastOutput.setText("2024/02/01 08:00:00");
    outputSources.KanjaChangeCheck_Sub = [] { return true; };
    iniUpdateWithPrint = 1;
    KanjaRecord.KanjaNo = "0000000042";
    QStringList saves;
    outputSources.KanjaWrite_Sub = [&] { return saves << "write", true; };
    outputSources.KanjaRecordRead_Sub = [&](const QString &no) { return saves << "read " + no, true; };
    PrintLabel_Click_Sub(0);
    EXPECT_EQ(lastOutput.text(), "2024/02/01 08:00:00");
    EXPECT_NE(lastModified.text(), "2024/03/01 09:30:00");
    EXPECT_EQ(saves, (QStringList{"write", "read 0000000042"}));

    // Nothing due: the box, no stamp, no save.
    for (int i = 0; i < 8; ++i)
        labelSet(i, 3, 0);
    saves.clear();
    lastOutput.setText("2024/03/01 09:30:00");
    boxes.expect(QStringLiteral("出力する「ラベル」はありません"), platform::vbOK, MsgTitleNormal);
    PrintLabel_Click_Sub(0);
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_EQ(lastOutput.text(), "2024/03/01 09:30:00");

    // A failed input check prints nothing at all.
    labelSet(0, 1, 1);
    log.clear();
    outputSources.InputCheckAll_Sub = [] { return false; };
    PrintLabel_Click_Sub(0);
    EXPECT_TRUE(placed().isEmpty());
}

TEST_F(PrintTest, ANamePlateCountThatIsNoPositiveNumberPrintsNothing)
{
    for (const QString &text : {QStringLiteral("0"), QString(), QStringLiteral("abc")}) {
        outputSources.txtNP_OutputSuIn = [text] { return text; };
        boxes.expect(QStringLiteral("出力する「ネームプレート」はありません"), platform::vbOK, MsgTitleNormal);
        NP_Print_Click_Sub(0);
    }
    outputSources.txtNP_OutputSuIn = [] { return QStringLiteral("2.5"); }; // halves to even
    NP_Print_Click_Sub(0);
    EXPECT_EQ(placed().size(), 2);
}

// Copies of a format with nothing on its print order put nothing on paper: the run says so as
// when there is nothing to print, and stamps no output date.
TEST_F(PrintTest, CopiesThatDrawNothingSayThatNothingWasPrinted)
{
    useOrder("1", {});
    useOrder("2", {});
    labelSet(0, 2, 1);
    outputSources.txtNP_OutputSuIn = [] { return QStringLiteral("2"); };
    platform::TextBox lastOutput{nullptr};
    const QDateTime saved(QDate(2024, 3, 1), QTime(9, 30, 0));
    lastOutput.setText("2024/03/01 09:30:00");
    outputSources.txtLabelLastOutputDate = &lastOutput;
    outputSources.SavedLabelLastOutputDate = [&] { return saved; };

    boxes.expect(QStringLiteral("出力する「ネームプレート」はありません"), platform::vbOK, MsgTitleNormal,
                 platform::vbInformation | platform::vbOKOnly);
    NP_Print_Click_Sub(0);
    boxes.expect(QStringLiteral("出力する「ラベル」はありません"), platform::vbOK, MsgTitleNormal,
                 platform::vbInformation | platform::vbOKOnly);
    PrintLabel_Click_Sub(1);
    EXPECT_EQ(lastOutput.text(), "2024/03/01 09:30:00");
    EXPECT_FALSE(Printer().documentOpen());

    // Once the order draws the number, the same runs print without a word.
    useOrder("1", {1});
    useOrder("2", {1});
    NP_Print_Click_Sub(0);
    PrintLabel_Click_Sub(0);
    EXPECT_EQ(placed().size(), 4);
    EXPECT_NE(lastOutput.text(), "2024/03/01 09:30:00");
}

TEST_F(PrintTest, ALabelWhoseDrawingIsGivenUpTakesNoPlaceAndTheRunAsksOnce)
{
    separatePrinters();
    useOrder("2", {1, 60});
    platform::TextBox lastOutput{nullptr};
    const QDateTime saved(QDate(2024, 3, 1), QTime(9, 30, 0));
    outputSources.txtLabelLastOutputDate = &lastOutput;
    outputSources.SavedLabelLastOutputDate = [&] { return saved; };
    const PrintPositionStateType &s = PrintPositionState;

    // The run fails on a fresh sheet, and on a sheet that already holds two copies of an earlier
    // run: giving the run up gives their document up too, so their places are free again.
    for (int16_t before : {0, 2}) {
        SCOPED_TRACE(before);
        PrintPosition_Init();
        NextPositionShow_Sub(2);
        log.clear();
        if (before > 0) {
            labelSet(0, before, 1);
            colLabelPrtLine.Item("260")->DrawWidth = 15;
            PrintLabel_Click_Sub(0);
            ASSERT_EQ(s.DI_NextCol, before);
            ASSERT_TRUE(Printer().documentOpen());
        }
        lastOutput.setText("2024/03/01 09:30:00");
        labelSet(0, 5, 1);
        // A line the format can hold but no printer draws: ten million twips wide.
        colLabelPrtLine.Item("260")->DrawWidth = 10000000;

        // One box for the run of five; Cancel gives the run up with its document.
        boxes.expectContaining(QStringLiteral("ラベルを出力できませんでした。"), platform::vbCancel);
        PrintLabel_Click_Sub(0);
        boxes.verifyAllShown();
        EXPECT_EQ(s.DI_NextRow, 0);
        EXPECT_EQ(s.DI_NextCol, 0);
        EXPECT_EQ(s.DI_SheetUsed, 0);
        EXPECT_EQ(nextPos.text(), "次位置( 1, 1)");
        EXPECT_FALSE(Printer().documentOpen());
        EXPECT_EQ(lastOutput.text(), "2024/03/01 09:30:00");

        // Mended, the run prints its five from the sheet's first place.
        colLabelPrtLine.Item("260")->DrawWidth = 15;
        log.clear();
        PrintLabel_Click_Sub(0);
        EXPECT_EQ(placed().mid(0, 2), (QStringList{"567,300", "5727,300"}));
        EXPECT_EQ(placed().size(), 5);
        EXPECT_EQ(s.DI_NextRow, 1);
        EXPECT_EQ(s.DI_NextCol, 2);
        Printer().KillDoc();
    }
}

TEST_F(PrintTest, ASheetStartedAgainBeyondRowOneWarnsOnceAfterEachEjection)
{
    separatePrinters();
    labelSet(0, 1, 1);
    // Right after the start an ejection never counts.
    setStart("2", "3", "1");
    PrintLabelEndDoc_Click_Sub();
    EXPECT_EQ(PrintPositionState.DI_BlankStart, 0);

    PrintLabel_Click_Sub(0);
    PrintLabelEndDoc_Click_Sub();
    EXPECT_EQ(PrintPositionState.DI_BlankStart, 1);
    EXPECT_EQ(PrintPositionState.DI_NextRow, 2); // back at the start

    // Cancel prints nothing and keeps the counter, so the next attempt warns again.
    log.clear();
    boxes.expect(BlankWarning, platform::vbCancel, MsgTitleNormal);
    PrintLabel_Click_Sub(0);
    EXPECT_TRUE(placed().isEmpty());
    boxes.expect(BlankWarning, platform::vbOK, MsgTitleNormal);
    PrintLabel_Click_Sub(0);
    EXPECT_EQ(placed().size(), 1);
    EXPECT_EQ(PrintPositionState.DI_BlankStart, 2);
    PrintLabelEndDoc_Click_Sub();
    PrintLabel_Click_Sub(0); // no further warning
    EXPECT_EQ(PrintPositionState.DI_BlankStart, 3);

    // Row 1, column 1, or a start that holds for every sheet, never counts.
    PrintPositionState.DI_BlankStart = 0;
    setStart("2", "1", "1");
    PrintLabelEndDoc_Click_Sub();
    setStart("2", "3", "1");
    frmLPrinterSet().chkPSDI_NextPageStart.setValue(1);
    PrintLabelEndDoc_Click_Sub();
    EXPECT_EQ(PrintPositionState.DI_BlankStart, 0);
    EXPECT_FALSE(Printer().lastDocument().isEmpty());
}

TEST_F(PrintTest, AFailingEjectionAsksWithItsProcedureAndCancelGivesTheDocumentUp)
{
    separatePrinters();
    labelSet(0, 1, 1);
    PrintLabel_Click_Sub(0);
    ASSERT_TRUE(Printer().documentOpen());
    // The output folder is a file, so the PDF cannot be written.
    writeText("output", {"x"});
    boxes.expectContaining(QStringLiteral("ラベルの用紙排出ができませんでした。"), platform::vbCancel,
                           MsgTitleError);
    PrintLabelEndDoc_Click_Sub();
    EXPECT_FALSE(Printer().documentOpen());
}

// A disk that fills as the sheet is ejected: the error box names the output folder and the reason,
// no file is left in the folder, and the output date stands only for a document that was written:
// Retry once there is room writes it whole and keeps the stamp, Cancel gives the document up and
// takes the stamp back.
TEST_F(PrintTest, AnEjectionTheDiskCannotTakeIsRefusedAndOnlyAWrittenDocumentKeepsItsOutputDate)
{
    separatePrinters();
    labelSet(0, 2, 1);
    platform::TextBox lastOutput{nullptr};
    const QDateTime saved(QDate(2024, 3, 1), QTime(9, 30, 0));
    outputSources.txtLabelLastOutputDate = &lastOutput;
    outputSources.SavedLabelLastOutputDate = [&] { return saved; };
    const QString folder = path("output");
    const QString expected = QStringLiteral("プリンタ エラーです。\r\nディスクの空き容量が不足しています。\r\nフォルダ名＝ ") + folder +
                             QStringLiteral("\r\n\r\nラベルの用紙排出ができませんでした。\r\nプリンタと出力先を確かめてから、やり直して下さい。");
    for (const int answer : {platform::vbRetry, platform::vbCancel}) {
        lastOutput.setText("2024/03/01 09:30:00");
        PrintLabel_Click_Sub(0);
        ASSERT_TRUE(Printer().documentOpen());
        testing_support::FileSizeLimit disk(1024);
        QStringList shown, filesWhileAsked;
        platform::setBoxResponder([&](const platform::BoxCall &call) {
            shown << call.text;
            filesWhileAsked << QDir(folder).entryList(QDir::Files | QDir::Hidden);
            if (answer == platform::vbRetry)
                disk.lift();
            return QVariant(answer);
        });
        PrintLabelEndDoc_Click_Sub();
        ASSERT_EQ(shown.size(), 1) << answer;
        EXPECT_TRUE(shown[0].contains(expected)) << shown[0].toStdString();
        EXPECT_TRUE(filesWhileAsked.isEmpty()) << filesWhileAsked.join(' ').toStdString();
        EXPECT_FALSE(Printer().documentOpen()) << answer;
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (answer == platform::vbRetry) {
            ASSERT_EQ(files.size(), 1);
            if (testing_support::pdfToolsPresent()) {
                EXPECT_FALSE(testing_support::pdfWords(QDir(folder).filePath(files[0])).isEmpty());
            }
            EXPECT_NE(lastOutput.text(), "2024/03/01 09:30:00");
            QFile::remove(QDir(folder).filePath(files[0]));
        } else {
            EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
            EXPECT_EQ(lastOutput.text(), "2024/03/01 09:30:00");
        }
    }
}

// Sheets of two places, each ended as its own document, which the printer cannot write (the output
// folder is a file): a run of six asks once, and Cancel ends it there, every later sheet would only
// ask again. Nothing is written and the next run starts where this one did; once the folder is
// there, a run of six writes its three sheets with no box.
// A document refused part-way by the print service, whose first part the printer had begun (a
// queue that prints takes the first job at once, then its quota refuses the next): that part can
// no longer be withdrawn. The box names the patient whose labels printed, and that patient keeps
// the output date its run stores; the patient whose labels were still held gets none, and
// キャンセル drops them. (A document changes its paper between two patients' runs here, as a
// printer object lets it.)
TEST_F(PrintTest, APatientWhoseLabelsPrintedBeforeTheDocumentWasRefusedKeepsItsDate)
{
    if (const QString why = testing_support::PrivatePrintService::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    testing_support::PrivatePrintService service;
    ASSERT_TRUE(service.error().isEmpty()) << service.error().toStdString();
    ASSERT_TRUE(service.addPrintingQueue(QStringLiteral("Printing"), testing_support::traysPpd(), path("printed.out"))) << service.error().toStdString();
    ASSERT_TRUE(service.run(QStringLiteral("lpadmin"),
                            {QStringLiteral("-p"), QStringLiteral("Printing"), QStringLiteral("-o"), QStringLiteral("job-k-limit=1")}));
    iniPrDI_DeviceName = QStringLiteral("Printing");
    iniUpdateWithPrint = 1;
    labelSet(0, 1, 1);
    platform::TextBox lastOutput{nullptr};
    const QDateTime saved(QDate(2024, 3, 1), QTime(9, 30, 0));
    outputSources.txtLabelLastOutputDate = &lastOutput;
    outputSources.SavedLabelLastOutputDate = [&] { return saved; };
    outputSources.KanjaWrite_Sub = [] { return true; };
    outputSources.KanjaRecordRead_Sub = [](const QString &) { return true; };
    QStringList stored;
    outputSources.OutputDates_Store = [&](const std::vector<OutputDateStamp> &stamps) {
        for (const OutputDateStamp &s : stamps)
            stored << s.kanjaNo;
        return true;
    };
    for (const char *number : {"0000000001", "0000000002"}) {
        KanjaRecord.KanjaNo = QString::fromLatin1(number);
        lastOutput.setText("2024/03/01 09:30:00");
        PrintLabel_Click_Sub(0);
        ASSERT_EQ(Printer().DeviceName(), QStringLiteral("Printing"));
        Printer().NewPage();
        Printer().setPaperSize(Printer().PaperSize() == 9 ? 8 : 9);
    }
    ASSERT_TRUE(stored.isEmpty());
    boxes.expectContaining(QStringLiteral("次の患者のラベルは印刷されました：0000000001\r\n"), platform::vbCancel, MsgTitleError);
    PrintLabelEndDoc_Click_Sub();
    boxes.verifyAllShown();
    EXPECT_EQ(stored, QStringList{"0000000001"});
    EXPECT_FALSE(Printer().documentOpen());
    EXPECT_TRUE(service.waitForJobs(QStringLiteral("Printing")));
}

// A document refused part-way because its queue was deleted after the service took its first
// job (the job went with the queue): no one can say whether that job printed. Its patient gets no
// output date, its box shows what it showed before, and the refusal names it as perhaps printed,
// for the clerk to look at the printer; the patient whose labels were still held gets none either.
TEST_F(PrintTest, APatientWhoseJobTheServiceLostGetsNoDateAndIsNamedAsPerhapsPrinted)
{
    if (const QString why = testing_support::PrivatePrintService::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    testing_support::PrivatePrintService service;
    ASSERT_TRUE(service.error().isEmpty()) << service.error().toStdString();
    ASSERT_TRUE(service.addQueue(QStringLiteral("Held"), testing_support::traysPpd())) << service.error().toStdString();
    iniPrDI_DeviceName = QStringLiteral("Held");
    iniUpdateWithPrint = 1;
    labelSet(0, 1, 1);
    platform::TextBox lastOutput{nullptr};
    const QDateTime saved(QDate(2024, 3, 1), QTime(9, 30, 0));
    outputSources.txtLabelLastOutputDate = &lastOutput;
    outputSources.SavedLabelLastOutputDate = [&] { return saved; };
    outputSources.KanjaWrite_Sub = [] { return true; };
    outputSources.KanjaRecordRead_Sub = [](const QString &) { return true; };
    QStringList stored;
    outputSources.OutputDates_Store = [&](const std::vector<OutputDateStamp> &stamps) {
        for (const OutputDateStamp &s : stamps)
            stored << s.kanjaNo;
        return true;
    };
    for (const char *number : {"0000000001", "0000000002"}) {
        KanjaRecord.KanjaNo = QString::fromLatin1(number);
        lastOutput.setText("2024/03/01 09:30:00");
        PrintLabel_Click_Sub(0);
        ASSERT_EQ(Printer().DeviceName(), QStringLiteral("Held"));
        Printer().NewPage();
        Printer().setPaperSize(Printer().PaperSize() == 9 ? 8 : 9);
    }
    bool deleted = false;
    platform::setPartTakenHandler([&](int) {
        if (!deleted)
            deleted = service.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("Held")});
    });
    boxes.expectContaining(QStringLiteral("次の患者のラベルは印刷されたかもしれません（プリンタを確かめてください）：0000000001\r\n"),
                           platform::vbCancel, MsgTitleError);
    PrintLabelEndDoc_Click_Sub();
    platform::setPartTakenHandler({});
    boxes.verifyAllShown();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(stored.isEmpty()) << stored.join(' ').toStdString();
    EXPECT_EQ(lastOutput.text(), "2024/03/01 09:30:00");
    EXPECT_FALSE(Printer().documentOpen());
}

TEST_F(PrintTest, ASheetEndThePrinterCannotWriteEndsItsRunWithOneBox)
{
    DI_NewPageMode = 1;
    NP_NewPageMode = 1;
    labelSet(0, 6, 1);
    outputSources.txtNP_OutputSuIn = [] { return QStringLiteral("6"); };
    const struct {
        const char *kind;
        void (*print)(int16_t);
        QString procedure;
    } kinds[] = {
        {"2", PrintLabel_Click_Sub, QStringLiteral("ラベルを出力できませんでした。")},
        {"1", NP_Print_Click_Sub, QStringLiteral("ネームプレートを出力できませんでした。")},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        auto paper = colLabelPrtPaper.Item(QString::fromLatin1(k.kind) + "00");
        paper->YokoSu = 2;
        paper->TateSu = 1;
        PrintPosition_Init();
        QFile::remove(path("output"));
        QDir(path("output")).removeRecursively();
        writeText("output", {"x"});
        log.clear();
        boxes.expectContaining(k.procedure, platform::vbCancel, MsgTitleError);
        k.print(0);
        boxes.verifyAllShown();
        EXPECT_EQ(placed(), (QStringList{"567,300", "5727,300"}));
        EXPECT_FALSE(Printer().documentOpen());
        const PrintPositionStateType &s = PrintPositionState;
        EXPECT_EQ(k.kind == QLatin1String("2") ? s.DI_NextCol : s.NP_NextCol, 0);
        EXPECT_EQ(k.kind == QLatin1String("2") ? s.DI_SheetFull : s.NP_SheetFull, 0);

        QFile::remove(path("output"));
        log.clear();
        k.print(0);
        EXPECT_EQ(placed().size(), 6);
        EXPECT_EQ(QDir(path("output")).entryList(QDir::Files).size(), 3);
        EXPECT_FALSE(Printer().documentOpen());
    }
}

TEST_F(PrintTest, ARunWhosePrinterIsMissingStopsAndNeverPrintsOnTheOtherKindsPrinter)
{
    // The other kind's printer is the PDF printer and current, with one copy of its own on it.
    struct Case {
        const char *name;
        QString *missing, *present;
        void (*run)(int16_t);
        void (*other)(int16_t);
    } cases[] = {
        {"labels", &iniPrDI_DeviceName, &iniPrNP_DeviceName, PrintLabel_Click_Sub, NP_Print_Click_Sub},
        {"name plates", &iniPrNP_DeviceName, &iniPrDI_DeviceName, NP_Print_Click_Sub, PrintLabel_Click_Sub},
    };
    labelSet(0, 2, 1);
    outputSources.txtNP_OutputSuIn = [] { return QStringLiteral("2"); };
    platform::TextBox lastOutput{nullptr};
    platform::CommandButton write{nullptr};
    outputSources.txtLabelLastOutputDate = &lastOutput;
    outputSources.cmdWrite = &write;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        *c.present = platform::PdfPrinterName;
        *c.missing = QStringLiteral("病棟プリンタ");
        c.other(0);
        log.clear();
        lastOutput.setText("2024/03/01 09:30:00");
        boxes.expect(QStringLiteral("プリンタが正しく設定されていません"), platform::vbOK, MsgTitleNormal,
                     platform::vbInformation | platform::vbOKOnly);
        c.run(0);
        EXPECT_TRUE(placed().isEmpty());
        EXPECT_EQ(Printer().DeviceName(), platform::PdfPrinterName);
        EXPECT_EQ(lastOutput.text(), "2024/03/01 09:30:00"); // nothing printed, nothing stamped
        EXPECT_TRUE(write.isEnabled());
        Printer().KillDoc();
    }
}
