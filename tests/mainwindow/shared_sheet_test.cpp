// Name plates and labels on one printer (both printer names empty, as shipped): one sheet takes
// both kinds only where their papers are laid out alike; otherwise the second kind's print run ends
// the first kind's sheet as 用紙排出 does (its document written, its patients' output dates
// stored) and starts a fresh sheet. Printed from the input window to the PDF printer and to a
// print queue, the pages read back.
#include "main_fixture.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "output/FrmPreView.h"
#include "output/OutputSources.h"
#include "platform/print/printers.h"
#include "support/pdf.h"
#include "support/print_service.h"

using namespace main_testing;
using testing_support::pdfTextIn;
using testing_support::pdfWords;
using testing_support::PdfWord;

namespace {

const QDateTime Old(QDate(2020, 1, 1), QTime(9, 0));
const QString QueueName = QStringLiteral("Trays");

struct Case {
    const char *name;
    const char *first, *second; // kinds in the order printed: "1" a name plate, "2" a label
    bool alike;                 // the label paper laid out as the name-plate paper
};
const Case Cases[] = {
    {"plate then label, papers alike", "1", "2", true},
    {"label then plate, papers alike", "2", "1", true},
    {"plate then label, shipped papers", "1", "2", false},
    {"label then plate, shipped papers", "2", "1", false},
};

// Where the documents printed so far are, in the order written.
using Documents = std::function<QStringList()>;

// Where the clerk starts a kind's run: the input window's 印刷, the main window's File menu, or
// the 印刷 of the kind's preview opened from the input window.
enum class From { InputWindow, Menu, Preview };
const std::pair<From, const char *> Starts[] = {
    {From::InputWindow, "from the input window"}, {From::Menu, "from the menu"}, {From::Preview, "from the preview"}};

// A way a print, an eject or a preview is started, as the windows offer it.
struct Way {
    QString name;
    std::function<void()> take;
};

// Whether a control's caption starts a print, an eject or a preview.
bool startsOutput(QString caption)
{
    caption.remove(u' ');
    return caption.contains(QStringLiteral("印刷")) || caption.contains(QStringLiteral("用紙排出")) ||
           caption.contains(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"));
}

// The buttons of a window that start one, fired as their click fires whether locked or not: what
// a lock misses, the run's own guard must hold.
void addButtons(std::vector<Way> &ways, const QString &window, QWidget *form)
{
    if (!form)
        return;
    for (platform::CommandButton *b : form->findChildren<platform::CommandButton *>())
        if (startsOutput(b->text()))
            ways.push_back({window + b->text(), [b = QPointer<platform::CommandButton>(b)] {
                                if (b)
                                    platform::fire(b->Click);
                            }});
}

// Every way in, found in the windows as they stand: the main window's File menu entries and the
// input window's buttons that print, eject or preview, and the buttons of a preview open.
std::vector<Way> waysIn()
{
    std::vector<Way> ways;
    for (QAction *a : frmMain().mnuFile.submenu().actions())
        if (startsOutput(a->text()))
            ways.push_back({QStringLiteral("menu ") + a->text(), [a = QPointer<QAction>(a)] {
                                if (a)
                                    a->trigger();
                            }});
    addButtons(ways, QStringLiteral("input window "), &frmLabelInput());
    addButtons(ways, QStringLiteral("label preview "), frmLPreView);
    addButtons(ways, QStringLiteral("name-plate preview "), frmNPreView);
    return ways;
}

class SharedSheetTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        if (IsSkipped())
            return;
        if (!testing_support::pdfToolsPresent())
            GTEST_SKIP() << "the poppler tools are not installed";
        ASSERT_NO_FATAL_FAILURE(useShippedWindows());
        frmLabelInput().show(); // its tabs show the next position of their kind
        ASSERT_TRUE(iniPrNP_DeviceName.isEmpty() && iniPrDI_DeviceName.isEmpty());
        // Every print saves, so the rows take the output date once the document is written.
        iniUpdateWithPrint = 1;
    }

    void TearDown() override
    {
        platform::setModalRunner({});
        MainTest::TearDown();
    }

    // One copy of the kind for the open patient, set on the kind's tab of the input window and
    // started from where the clerk starts it.
    static void printOne(const QString &kind, From from = From::InputWindow)
    {
        FrmLabelInput &li = frmLabelInput();
        const bool plate = kind == QStringLiteral("1");
        if (plate) {
            li.stbTab1.setTab(1);
            li.txtNP_OutputSuIn.setText(QStringLiteral("1"));
        } else {
            li.stbTab1.setTab(2);
            li.txtSetNoIn.setText(QStringLiteral("1"));
            int enter = platform::vbKeyReturn;
            platform::fire(li.txtSetNoIn.KeyDown, enter, 0);
            li.txtOutputSuIn.setText(QStringLiteral("1"));
            if (li.chkOutputUmuIn.value() != 1)
                li.chkOutputUmuIn.click();
        }
        switch (from) {
        case From::InputWindow: plate ? li.cmdNP_Print.click() : li.cmdPrintLabel.click(); break;
        case From::Menu: (plate ? frmMain().mnuFileNamePlatePrint : frmMain().mnuFileLabelPrint).action().trigger(); break;
        case From::Preview: plate ? li.cmdNPPreView.click() : li.cmdLBPreView.click(); break;
        }
    }

    // A preview opened: the one the run is started from presses its 印刷; one a way in opened while
    // a run prints presses its every print and eject, which are ways in as well.
    void previewsPress()
    {
        platform::setModalRunner([this](platform::Form &f) {
            std::vector<Way> ways;
            addButtons(ways, {}, &f);
            const bool outer = std::exchange(outerPreview_, false);
            for (const Way &w : ways)
                if (!outer || QString(w.name).remove(u' ') == QStringLiteral("印刷"))
                    w.take();
        });
    }

    // The first row's cell of a column of the kind's sheet, in points on the page.
    static QRectF cell(const char *kind, int col, double margin)
    {
        const auto paper = LabelPrtItem_Find(QString::fromLatin1(kind) + QStringLiteral("00"));
        const auto twips = [&](const char *field) { return paper->get(QString::fromLatin1(field)).toDouble() / 20; };
        return QRectF(margin + twips("Left") + col * (twips("Width") + twips("WidthGap")), margin + twips("Top"),
                      twips("Width"), twips("Height"));
    }

    // Every case on the printer, the second kind started from each place in `from` and, as soon as
    // its run lets events run (ending the sheet in the way, or printing), every way in taken in
    // turn (or, without `everyWay`, the kind's own 印刷 of the input window): the pages of the
    // documents it wrote, where each patient's copy lands (one copy each), the rows' output dates
    // before and after 用紙排出, and the next position shown.
    void printEveryCase(const QString &printer, double margin, const Documents &documents,
                        std::initializer_list<From> from, bool everyWay)
    {
        previewsPress();
        for (const Case &c : Cases)
            for (const auto &[start, startName] : Starts) {
                if (std::find(from.begin(), from.end(), start) == from.end())
                    continue;
                SCOPED_TRACE(std::string(c.name) + ", " + startName);
                printCase(c, start, everyWay, printer, margin, documents);
                if (HasFatalFailure())
                    return;
            }
    }

    // One case, the second kind started from `start` and the ways in taken while it runs.
    void printCase(const Case &c, From start, bool everyWay, const QString &printer, double margin,
                   const Documents &documents)
    {
        LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblKanja"));
        LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblLabel01"));
        storePatient(QStringLiteral("1"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), Old);
        storePatient(QStringLiteral("2"), QStringLiteral("ｽｽﾞｷ"), QStringLiteral("鈴木"), Old);
        ASSERT_TRUE(LabelPrtini_Read(1));
        if (c.alike)
            for (const char *field : {"Left", "Top", "Width", "Height", "WidthGap", "HeightGap", "YokoSu", "TateSu", "NewPageUmu"})
                LabelPrtItem_Find(QStringLiteral("200"))
                    ->set(QString::fromLatin1(field), LabelPrtItem_Find(QStringLiteral("100"))->get(QString::fromLatin1(field)));
        platform::resetPrinters();
        platform::setPrinter(printer);
        PrintPosition_Init();
        PrDefault_DeviceName = printer;
        const QStringList before = documents();
        const QDateTime begun = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());

        ASSERT_EQ(openNumber(QStringLiteral("1")), KanjaRead_Stored);
        printOne(QString::fromLatin1(c.first));
        ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
        // The second kind's tab shows where its copy will go: beside the first, or a fresh sheet.
        frmLabelInput().stbTab1.setTab(QByteArray(c.second).toInt());
        EXPECT_EQ(frmMain().lblNextPrint_Pos.text(), c.alike ? QStringLiteral("次位置( 1, 2)") : QStringLiteral("次位置( 1, 1)"));
        // A second start as soon as the run lets events run finds the run taken: its kind's 印刷
        // locked, and whatever way it comes by, no run inside the run.
        bool pressedAgain = false, tried = false, armed = true;
        const auto runStarts = outputSources.LastActionTime_Now;
        outputSources.LastActionTime_Now = [&] {
            runStarts();
            if (!std::exchange(armed, false))
                return;
            QTimer::singleShot(0, [&] {
                FrmLabelInput &li = frmLabelInput();
                platform::CommandButton &print = QByteArray(c.second) == "1" ? li.cmdNP_Print : li.cmdPrintLabel;
                tried = true;
                pressedAgain = print.isEnabled();
                if (!everyWay) {
                    print.click();
                    return;
                }
                for (const Way &w : waysIn())
                    w.take();
            });
        };
        outerPreview_ = start == From::Preview;
        printOne(QString::fromLatin1(c.second), start);
        outputSources.LastActionTime_Now = runStarts;
        QCoreApplication::processEvents();
        EXPECT_TRUE(tried);
        EXPECT_FALSE(pressedAgain);
        boxes.verifyAllShown();

        // Papers laid out otherwise: the first sheet was ended as 用紙排出 ends it, and its patient's
        // output date stored; the second waits in the printer like the one sheet of alike papers.
        EXPECT_EQ(documents().size() - before.size(), c.alike ? 0 : 1);
        EXPECT_EQ(storedOutput(QStringLiteral("1")) >= begun, !c.alike);
        EXPECT_EQ(storedOutput(QStringLiteral("2")), Old);
        EXPECT_TRUE(platform::documentPending());

        frmLabelInput().cmdNP_PrinterEndDoc_Click();
        EXPECT_FALSE(platform::documentPending());
        EXPECT_GE(storedOutput(QStringLiteral("1")), begun);
        EXPECT_GE(storedOutput(QStringLiteral("2")), begun);
        EXPECT_EQ(frmMain().lblNextPrint_Pos.text(), QStringLiteral("次位置( 1, 1)"));

        const QStringList written = documents().mid(before.size());
        ASSERT_EQ(written.size(), c.alike ? 1 : 2);
        const QList<PdfWord> first = pdfWords(written.first());
        const QList<PdfWord> last = pdfWords(written.last());
        for (const QList<PdfWord> *words : {&first, &last})
            for (const PdfWord &w : *words)
                EXPECT_EQ(w.page, 1) << w.text.toStdString();
        const QRectF firstCell = cell(c.first, 0, margin);
        const QRectF secondCell = cell(c.second, c.alike ? 1 : 0, margin);
        EXPECT_TRUE(pdfTextIn(first, 1, firstCell).contains(QStringLiteral("0000000001")))
            << pdfTextIn(first, 1, firstCell).toStdString();
        EXPECT_TRUE(pdfTextIn(last, 1, secondCell).contains(QStringLiteral("0000000002")))
            << pdfTextIn(last, 1, secondCell).toStdString();
        // Neither copy reaches into the other's place: the pages hold one number each per place.
        EXPECT_FALSE(pdfTextIn(first, 1, firstCell).contains(QStringLiteral("0000000002")));
        EXPECT_FALSE(pdfTextIn(last, 1, secondCell).contains(QStringLiteral("0000000001")));
        // One run each: one copy of each patient in all that was written.
        for (const char *number : {"0000000001", "0000000002"}) {
            qsizetype copies = 0;
            for (const QList<PdfWord> *words : written.size() == 1 ? std::vector{&first} : std::vector{&first, &last})
                for (const PdfWord &w : *words)
                    copies += w.text.count(QString::fromLatin1(number));
            EXPECT_EQ(copies, 1) << number;
        }
        if (!c.alike) {
            for (const PdfWord &w : first)
                EXPECT_FALSE(w.text.contains(QStringLiteral("0000000002"))) << "the first sheet holds only the first kind";
        }
    }

    bool outerPreview_ = false;
};

TEST_F(SharedSheetTest, OnThePdfPrinterOneSheetTakesBothKindsOnlyWhereTheirPapersAreAlike)
{
    const QString folder = path(QStringLiteral("output"));
    printEveryCase(
        platform::PdfPrinterName, 0,
        [folder] {
            QStringList files;
            for (const QString &name : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
                files << QDir(folder).filePath(name);
            return files;
        },
        {From::InputWindow, From::Menu, From::Preview}, true);
}

TEST_F(SharedSheetTest, OnAPrintQueueOneSheetTakesBothKindsOnlyWhereTheirPapersAreAlike)
{
    if (const QString why = testing_support::PrivatePrintService::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    testing_support::PrivatePrintService service;
    ASSERT_TRUE(service.error().isEmpty()) << service.error().toStdString();
    ASSERT_TRUE(service.addQueue(QueueName, testing_support::traysPpd())) << service.error().toStdString();
    // The queue's sheets begin at its printable area, 12 points in from the corner.
    printEveryCase(
        QueueName, 12,
        [&service] {
            QStringList files;
            for (const auto &job : service.jobs(QueueName))
                files << job.document;
            return files;
        },
        {From::InputWindow}, false);
    platform::resetPrinters();
}


// As shipped, a clerk prints two name plates of patient 101, then on the label tab presses 印刷 and
// takes ファイル → ラベル印刷 while that run ends the plate sheet; opens 102, saving 101 (はい), prints
// its labels and ejects. The menu's start did nothing: each label lies on a cell of its own.
TEST_F(SharedSheetTest, AMenuStartWhileARunEndsItsSheetPrintsNoLabelOverAnother)
{
    iniUpdateWithPrint = 0; // as shipped: a print saves nothing
    const QString folder = path(QStringLiteral("output"));
    storePatient(QStringLiteral("101"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), Old);
    storePatient(QStringLiteral("102"), QStringLiteral("ｽｽﾞｷ"), QStringLiteral("鈴木"), Old);
    platform::resetPrinters();
    platform::setPrinter(platform::PdfPrinterName);
    PrintPosition_Init();
    PrDefault_DeviceName = platform::PdfPrinterName;
    FrmLabelInput &li = frmLabelInput();

    ASSERT_EQ(openNumber(QStringLiteral("101")), KanjaRead_Stored);
    li.stbTab1.setTab(1);
    li.txtNP_OutputSuIn.setText(QStringLiteral("2"));
    li.cmdNP_Print.click();
    bool armed = true;
    const auto runStarts = outputSources.LastActionTime_Now;
    outputSources.LastActionTime_Now = [&] {
        runStarts();
        if (std::exchange(armed, false))
            QTimer::singleShot(0, [] { frmMain().mnuFileLabelPrint.action().trigger(); });
    };
    printOne(QStringLiteral("2"));
    outputSources.LastActionTime_Now = runStarts;
    QCoreApplication::processEvents();
    EXPECT_FALSE(armed);

    boxes.expect(OpenOverChangesQuestion, platform::vbYes);
    ASSERT_EQ(openNumber(QStringLiteral("102")), KanjaRead_Stored);
    printOne(QStringLiteral("2"));
    li.cmdDI_PrinterEndDoc.click();
    boxes.verifyAllShown();

    const QStringList written = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 2); // the plates' sheet, then the labels'
    QList<PdfWord> numbers;
    for (const PdfWord &w : pdfWords(QDir(folder).filePath(written.last())))
        if (w.text.contains(QStringLiteral("000000010")))
            numbers << w;
    const auto copiesOf = [&](const char *number) {
        return std::count_if(numbers.begin(), numbers.end(), [&](const PdfWord &w) { return w.text.contains(QString::fromLatin1(number)); });
    };
    EXPECT_GT(copiesOf("0000000101"), 0);
    EXPECT_EQ(copiesOf("0000000102"), copiesOf("0000000101")); // the same label sets, once each
    for (qsizetype i = 0; i < numbers.size(); ++i)
        for (qsizetype j = i + 1; j < numbers.size(); ++j)
            EXPECT_FALSE(numbers[i].page == numbers[j].page && numbers[i].box.intersects(numbers[j].box))
                << numbers[i].text.toStdString() << " over " << numbers[j].text.toStdString();
    EXPECT_GE(storedOutput(QStringLiteral("101")), Old.addDays(1));
}

} // namespace
