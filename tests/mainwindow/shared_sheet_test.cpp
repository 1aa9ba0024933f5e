// Name plates and labels on one printer (both printer names empty, as shipped): one sheet takes
// both kinds only where their papers are laid out alike; otherwise the second kind's print run ends
// the first kind's sheet as 用紙排出 does (its document written, its patients' output dates
// stored) and starts a fresh sheet. Printed from the input window to the PDF printer and to a
// print queue, the pages read back.
#include "main_fixture.h"

#include <QDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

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

    // One copy of the kind for the open patient, from the kind's tab of the input window.
    static void printOne(const QString &kind)
    {
        FrmLabelInput &li = frmLabelInput();
        if (kind == QStringLiteral("1")) {
            li.stbTab1.setTab(1);
            li.txtNP_OutputSuIn.setText(QStringLiteral("1"));
            li.cmdNP_Print_Click();
            return;
        }
        li.stbTab1.setTab(2);
        li.txtSetNoIn.setText(QStringLiteral("1"));
        int enter = platform::vbKeyReturn;
        platform::fire(li.txtSetNoIn.KeyDown, enter, 0);
        li.txtOutputSuIn.setText(QStringLiteral("1"));
        if (li.chkOutputUmuIn.value() != 1)
            li.chkOutputUmuIn.click();
        li.cmdPrintLabel_Click();
    }

    // The first row's cell of a column of the kind's sheet, in points on the page.
    static QRectF cell(const char *kind, int col, double margin)
    {
        const auto paper = LabelPrtItem_Find(QString::fromLatin1(kind) + QStringLiteral("00"));
        const auto twips = [&](const char *field) { return paper->get(QString::fromLatin1(field)).toDouble() / 20; };
        return QRectF(margin + twips("Left") + col * (twips("Width") + twips("WidthGap")), margin + twips("Top"),
                      twips("Width"), twips("Height"));
    }

    // Every case on the printer: the pages of the documents it wrote, where each patient's copy
    // lands, the rows' output dates before and after 用紙排出, and the next position shown.
    void printEveryCase(const QString &printer, double margin, const Documents &documents)
    {
        for (const Case &c : Cases) {
            SCOPED_TRACE(c.name);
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
            const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());

            ASSERT_EQ(openNumber(QStringLiteral("1")), KanjaRead_Stored);
            printOne(QString::fromLatin1(c.first));
            ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
            // The second kind's tab shows where its copy will go: beside the first, or a fresh sheet.
            frmLabelInput().stbTab1.setTab(QByteArray(c.second).toInt());
            EXPECT_EQ(frmMain().lblNextPrint_Pos.text(), c.alike ? QStringLiteral("次位置( 1, 2)") : QStringLiteral("次位置( 1, 1)"));
            // A second press of the kind's 印刷 as soon as the run lets events run (ending the sheet
            // in the way, or printing) finds the button locked: no run inside the run.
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
                    print.click();
                });
            };
            printOne(QString::fromLatin1(c.second));
            outputSources.LastActionTime_Now = runStarts;
            QCoreApplication::processEvents();
            EXPECT_TRUE(tried);
            EXPECT_FALSE(pressedAgain);
            boxes.verifyAllShown();

            // Papers laid out otherwise: the first sheet was ended as 用紙排出 ends it, and its patient's
            // output date stored; the second waits in the printer like the one sheet of alike papers.
            EXPECT_EQ(documents().size() - before.size(), c.alike ? 0 : 1);
            EXPECT_EQ(storedOutput(QStringLiteral("1")) >= start, !c.alike);
            EXPECT_EQ(storedOutput(QStringLiteral("2")), Old);
            EXPECT_TRUE(platform::documentPending());

            frmLabelInput().cmdNP_PrinterEndDoc_Click();
            EXPECT_FALSE(platform::documentPending());
            EXPECT_GE(storedOutput(QStringLiteral("1")), start);
            EXPECT_GE(storedOutput(QStringLiteral("2")), start);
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
            if (!c.alike) {
                for (const PdfWord &w : first)
                    EXPECT_FALSE(w.text.contains(QStringLiteral("0000000002"))) << "the first sheet holds only the first kind";
            }
        }
    }
};

TEST_F(SharedSheetTest, OnThePdfPrinterOneSheetTakesBothKindsOnlyWhereTheirPapersAreAlike)
{
    const QString folder = path(QStringLiteral("output"));
    printEveryCase(platform::PdfPrinterName, 0, [folder] {
        QStringList files;
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            files << QDir(folder).filePath(name);
        return files;
    });
}

TEST_F(SharedSheetTest, OnAPrintQueueOneSheetTakesBothKindsOnlyWhereTheirPapersAreAlike)
{
    if (const QString why = testing_support::PrivatePrintService::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    testing_support::PrivatePrintService service;
    ASSERT_TRUE(service.error().isEmpty()) << service.error().toStdString();
    ASSERT_TRUE(service.addQueue(QueueName, testing_support::traysPpd())) << service.error().toStdString();
    // The queue's sheets begin at its printable area, 12 points in from the corner.
    printEveryCase(QueueName, 12, [&service] {
        QStringList files;
        for (const auto &job : service.jobs(QueueName))
            files << job.document;
        return files;
    });
    platform::resetPrinters();
}

} // namespace
