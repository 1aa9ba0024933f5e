#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/printers.h"
#include "platform/runtime.h"
#include "support/pdf.h"

using namespace platform;

namespace {

// What a PDF file says of its pages: the media box of each, in points.
struct PdfPages {
    QList<QSizeF> sizes;
    explicit PdfPages(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QString text = QString::fromLatin1(f.readAll());
        static const QRegularExpression page(QStringLiteral(
            R"(/Type\s*/Page\b(?!s)[^>]*?/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"),
                                             QRegularExpression::DotMatchesEverythingOption);
        for (auto it = page.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            sizes.append(QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                                m.captured(4).toDouble() - m.captured(2).toDouble()));
        }
    }
};

// A4 and A3 in points.
const QSizeF A4(595.3, 841.9), A3(841.9, 1190.6);

bool near(QSizeF a, QSizeF b) { return std::abs(a.width() - b.width()) < 1 && std::abs(a.height() - b.height()) < 1; }

class PrinterTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        setPrinter(PdfPrinterName);
    }
    QStringList outputFiles() const
    {
        return QDir(path(QStringLiteral("output"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    void drawSomething()
    {
        Printer().setFontName(QStringLiteral("ＭＳ ゴシック"));
        Printer().setFontSize(12);
        Printer().setCurrentX(1440);
        Printer().setCurrentY(1440);
        Printer().Print(QStringLiteral("山田　太郎"));
        Printer().Line(1000, 1000, 3000, 2000, LineKind::Box);
    }
};

} // namespace

TEST_F(PrinterTest, PdfPrinterIsAlwaysListedAndUnknownPrintersAreRefused)
{
    EXPECT_EQ(Printers().last(), PdfPrinterName);
    EXPECT_EQ(Printers().count(PdfPrinterName), 1);
    EXPECT_TRUE(Printers().contains(defaultPrinterName()));
    EXPECT_EQ(Printer().DeviceName(), PdfPrinterName);
    EXPECT_EQ(errorOf([] { setPrinter(QStringLiteral("存在しないプリンタ")); }), errPrinterNotSetUp);
    EXPECT_EQ(Printer().DeviceName(), PdfPrinterName);
}

TEST_F(PrinterTest, DocumentStaysOpenAcrossPrintRunsUntilEndDoc)
{
    QStringList log;
    Printer().setLog(&log);
    drawSomething(); // first print run
    EXPECT_TRUE(Printer().documentOpen());
    EXPECT_TRUE(outputFiles().isEmpty());
    Printer().NewPage(); // the sheet is full
    EXPECT_EQ(Printer().Page(), 2);
    EXPECT_EQ(Printer().CurrentY(), 0);
    Printer().Circle(3000, 3000, 500); // second print run
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::green);
    logo.setPixel(0, 0, 0xFF0000);
    Printer().PaintPicture(Picture(logo), 1440, 1440, 1440, 1440);
    EXPECT_TRUE(outputFiles().isEmpty());
    Printer().EndDoc();

    EXPECT_FALSE(Printer().documentOpen());
    ASSERT_EQ(outputFiles().size(), 1);
    const QString file = QDir(path(QStringLiteral("output"))).filePath(outputFiles().first());
    EXPECT_TRUE(file.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(QFileInfo(Printer().lastDocument()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    const PdfPages pdf(file);
    ASSERT_EQ(pdf.sizes.size(), 2);
    EXPECT_TRUE(near(pdf.sizes[0], A4)) << pdf.sizes[0].width() << " x " << pdf.sizes[0].height();
    EXPECT_TRUE(near(pdf.sizes[1], A4));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("/DCTDecode")); // pictures are kept without lossy compression
    EXPECT_TRUE(log.contains(QStringLiteral("NewPage")));
    EXPECT_EQ(log.last(), QStringLiteral("EndDoc"));

    // Each document is a file of its own.
    drawSomething();
    Printer().EndDoc();
    EXPECT_EQ(outputFiles().size(), 2);
}

// The user is told where each written document lies, and the document carries that file's name
// as its title (not the name of the temporary file it was written under).
TEST_F(PrinterTest, AWrittenDocumentIsReportedByItsPathAndTitledWithItsName)
{
    QStringList reported;
    setDocumentWrittenHandler([&](const QString &file) { reported << file; });
    Printer().EndDoc(); // nothing to write: nothing to tell
    EXPECT_TRUE(reported.isEmpty());
    drawSomething();
    Printer().EndDoc();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], Printer().lastDocument());
    EXPECT_TRUE(QFileInfo(reported[0]).isAbsolute());
    EXPECT_EQ(QFileInfo(reported[0]).canonicalFilePath(),
              QFileInfo(QDir(path(QStringLiteral("output"))).filePath(outputFiles().value(0))).canonicalFilePath());
    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(testing_support::pdfTitle(reported[0]), QFileInfo(reported[0]).fileName());
}

TEST_F(PrinterTest, PagesAreCountedAsTheOriginalPrinterDoes)
{
    // Ending without a document, or a page before anything was drawn, prints nothing.
    Printer().EndDoc();
    Printer().NewPage();
    Printer().EndDoc();
    EXPECT_TRUE(outputFiles().isEmpty());

    // A page ended last of all adds no blank page; a page ended twice in a row leaves one.
    drawSomething();
    Printer().NewPage();
    Printer().EndDoc();
    drawSomething();
    Printer().NewPage();
    Printer().NewPage();
    drawSomething();
    Printer().EndDoc();
    QStringList files = outputFiles();
    files.sort();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(PdfPages(path(QStringLiteral("output/") + files[0])).sizes.size(), 1);
    EXPECT_EQ(PdfPages(path(QStringLiteral("output/") + files[1])).sizes.size(), 3);
}

TEST_F(PrinterTest, AbortDropsTheDocumentUnprinted)
{
    drawSomething();
    Printer().NewPage();
    drawSomething();
    Printer().KillDoc();
    EXPECT_FALSE(Printer().documentOpen());
    Printer().EndDoc();
    EXPECT_TRUE(outputFiles().isEmpty());
}

TEST_F(PrinterTest, PaperCodesSetThePageAndRefusedCodesAreCatchable)
{
    PrinterCanvas &printer = Printer();
    EXPECT_EQ(printer.PaperSize(), 9);
    for (int code : {1, 8, 9, 11, 12, 13, 70})
        EXPECT_TRUE(printer.paperSizes().contains(code)) << code;
    EXPECT_NEAR(printer.ScaleWidth(), 11906, 1); // 210 mm
    EXPECT_DOUBLE_EQ(printer.TwipsPerPixelX(), 1440.0 / 600);
    printer.setFontName(QStringLiteral("ＭＳ ゴシック"));
    printer.setFontSize(12);
    EXPECT_NEAR(printer.TextWidth(QStringLiteral("患者")), 480, 0.5); // printer metrics, same widths

    EXPECT_EQ(errorOf([&] { printer.setPaperSize(9999); }), errInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { printer.setPaperSize(0); }), errInvalidPropertyValue);
    EXPECT_EQ(printer.PaperSize(), 9);
    EXPECT_EQ(errorOf([&] { printer.setPaperBin(0); }), errInvalidPropertyValue);
    printer.setPaperBin(15);
    EXPECT_EQ(printer.PaperBin(), 15);

    // A size set between pages applies from the next page on.
    drawSomething();
    printer.setPaperSize(8);
    EXPECT_NEAR(printer.ScaleHeight(), 420 / 25.4 * 1440, 1);
    printer.NewPage();
    drawSomething();
    printer.EndDoc();
    const PdfPages pdf(printer.lastDocument());
    ASSERT_EQ(pdf.sizes.size(), 2);
    EXPECT_TRUE(near(pdf.sizes[0], A4));
    EXPECT_TRUE(near(pdf.sizes[1], A3));
    printer.setPaperSize(13);
    drawSomething();
    printer.EndDoc();
    ASSERT_EQ(PdfPages(printer.lastDocument()).sizes.size(), 1);
    EXPECT_TRUE(near(PdfPages(printer.lastDocument()).sizes[0], QSizeF(182 / 25.4 * 72, 257 / 25.4 * 72)));
}

TEST_F(PrinterTest, ADocumentThatCannotBeWrittenIsKeptForAnotherTry)
{
    writeBytes("output", "a file where the folder should be");
    drawSomething();
    EXPECT_EQ(errorOf([] { Printer().EndDoc(); }), errPrinterError);
    EXPECT_TRUE(Printer().documentOpen());
    QFile::remove(path("output"));
    Printer().EndDoc();
    EXPECT_EQ(outputFiles().size(), 1);
    EXPECT_EQ(PdfPages(Printer().lastDocument()).sizes.size(), 1);
}
