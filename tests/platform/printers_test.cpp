#include "support/fixture.h"
#include "support/print_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <memory>

#include <sys/stat.h>

#include "platform/print/picture.h"
#include "platform/print/printers.h"
#include "platform/system/runtime.h"
#include "support/file_size_limit.h"
#include "support/pdf.h"
#include "support/pictures.h"
#include "support/waits.h"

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
    const mode_t umaskBefore = ::umask(0);
    Printer().EndDoc();
    ::umask(umaskBefore);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], Printer().lastDocument());
    EXPECT_TRUE(QFileInfo(reported[0]).isAbsolute());
    // It holds patients: owner and group only, whatever the umask.
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(reported[0]).constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0660u);
    EXPECT_EQ(QFileInfo(reported[0]).canonicalFilePath(),
              QFileInfo(QDir(path(QStringLiteral("output"))).filePath(outputFiles().value(0))).canonicalFilePath());
    if (testing_support::pdfToolsPresent()) {
        EXPECT_EQ(testing_support::pdfTitle(reported[0]), QFileInfo(reported[0]).fileName());
    }

    // The folder of the documents too, whatever the umask: no document is for other users to
    // remove or replace. One that an earlier run left open to others is closed again.
    const auto folderMode = [&] {
        struct stat folder {};
        EXPECT_EQ(::stat(QFile::encodeName(path("output")).constData(), &folder), 0);
        return folder.st_mode & 0777;
    };
    for (const mode_t mask : {0000, 0077, 0022}) {
        ASSERT_TRUE(QDir(path("output")).removeRecursively());
        const mode_t was = ::umask(mask);
        drawSomething();
        Printer().EndDoc();
        ::umask(was);
        EXPECT_EQ(folderMode(), 0770u) << mask;
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path("output")).constData(), 0777), 0);
    drawSomething();
    Printer().EndDoc();
    EXPECT_EQ(folderMode(), 0770u);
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

// A held document paints its texts and shapes in the order they were drawn, each text in its own
// font, size and colour, on its own page.
TEST_F(PrinterTest, AHeldDocumentPaintsInDrawingOrderWithEachTextsFontAndColour)
{
    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "the poppler tools are not installed";
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    constexpr ColorNumber Red = 0x0000FF, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;
    struct Drawing {
        int page;
        const char *text; // none: a filled box
        double x, y, points;
        ColorNumber color;
    };
    // At 1440 twips per inch and 72 dots per inch, 20 twips make a pixel of the rendered page.
    const Drawing drawings[] = {
        {1, "前", 1440, 1440, 24, Black},          // hidden by the red box drawn after it
        {1, nullptr, 1300, 1300, 0, Red},
        {1, nullptr, 1300, 4200, 0, Blue},
        {1, "後", 1440, 4320, 24, White},          // shows on the blue box drawn before it
        {2, "小", 1440, 1440, 10, Black},
        {2, "大", 1440, 4320, 30, Black},
    };
    int page = 1;
    for (const Drawing &d : drawings) {
        if (d.page != page) {
            Printer().NewPage();
            page = d.page;
        }
        if (!d.text) {
            Printer().Line(d.x, d.y, d.x + 1200, d.y + 1000, LineKind::FilledBox, d.color);
            continue;
        }
        Printer().setFontName(QStringLiteral("ＭＳ ゴシック"));
        Printer().setFontSize(d.points);
        Printer().setForeColor(d.color);
        Printer().setCurrentX(d.x);
        Printer().setCurrentY(d.y);
        Printer().Print(QString::fromUtf8(d.text));
    }
    Printer().EndDoc();
    const QString file = Printer().lastDocument();

    const QList<testing_support::PdfWord> words = testing_support::pdfWords(file);
    QHash<QString, testing_support::PdfWord> byText;
    for (const testing_support::PdfWord &w : words)
        byText.insert(w.text, w);
    for (const Drawing &d : drawings) {
        if (!d.text)
            continue;
        SCOPED_TRACE(d.text);
        ASSERT_TRUE(byText.contains(QString::fromUtf8(d.text)));
        const testing_support::PdfWord &w = byText[QString::fromUtf8(d.text)];
        EXPECT_EQ(w.page, d.page);
        EXPECT_NEAR(w.box.left(), d.x / 20, 2);
        EXPECT_NEAR(w.box.width(), d.points, d.points * 0.15); // a full-width glyph is one em wide
    }

    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-f"),
                            QStringLiteral("1"), QStringLiteral("-singlefile"), file, path(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(testing_support::awaited()));
    const QImage sheet(path(QStringLiteral("page.png")));
    ASSERT_FALSE(sheet.isNull());
    // Within each box, where its text lies: all red over the first, some white on the blue.
    const auto colours = [&](int top) {
        QSet<QRgb> seen;
        for (int y = top + 3; y < top + 45; ++y)
            for (int x = 68; x < 120; ++x)
                seen.insert(sheet.pixel(x, y) & 0xFFFFFF);
        return seen;
    };
    EXPECT_EQ(colours(65), QSet<QRgb>{0xFF0000});
    EXPECT_TRUE(colours(210).contains(0xFFFFFF));
    EXPECT_TRUE(colours(210).contains(0x0000FF));
}

// The PDF's text layer gives back the characters the code page stores, whatever glyph the font
// shares among look-alikes: a search or a copy of the page finds what the ward typed and stored.
TEST_F(PrinterTest, TheTextLayerReadsBackTheCharactersStored)
{
    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "the poppler tools are not installed";
    const struct {
        const char *font, *drawn, *read;
    } cases[] = {
        {"ＭＳ ゴシック", "1～3￥500－2", "1～3￥500－2"},
        {"ＭＳ 明朝", "―∥￠￡￢Ａ", "―∥￠￡￢Ａ"},
        {"ＭＳ Ｐゴシック", "～￥－―", "～￥－―"},
        // What the input method types and a save would store in its CP932 form.
        {"ＭＳ ゴシック", "〜−‖—", "～－∥―"},
    };
    double y = 1440;
    for (const auto &c : cases) {
        Printer().setFontName(QString::fromUtf8(c.font));
        Printer().setFontSize(12);
        Printer().setCurrentX(1440);
        Printer().setCurrentY(y += 720);
        Printer().Print(QString::fromUtf8(c.drawn));
    }
    Printer().EndDoc();
    QStringList read;
    for (const testing_support::PdfWord &w : testing_support::pdfWords(Printer().lastDocument()))
        read << w.text;
    QStringList expected;
    for (const auto &c : cases)
        expected << QString::fromUtf8(c.read);
    EXPECT_EQ(read, expected);
}

// A text longer than a held page keeps in its short form is printed whole, and the texts after it
// keep their own characters, font and place. Each text ends at the same place, so that the end of
// the long one, begun far to the left of the sheet, shows only when all of it is printed.
TEST_F(PrinterTest, ATextOfMoreThan65535CharactersIsPrintedWholeAmongOthers)
{
    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "the poppler tools are not installed";
    const QString longText = QStringLiteral("長") + QString(70000, u'x') + QStringLiteral("終");
    const struct {
        QString text;
        double y, points;
    } drawings[] = {{QStringLiteral("前"), 1440, 24}, {longText, 2880, 10}, {QStringLiteral("後"), 4320, 30}};
    for (const auto &d : drawings) {
        Printer().setFontName(QStringLiteral("ＭＳ ゴシック"));
        Printer().setFontSize(d.points);
        Printer().setCurrentX(1440 - Printer().TextWidth(d.text.chopped(1)));
        Printer().setCurrentY(d.y);
        Printer().Print(d.text);
    }
    Printer().EndDoc();

    const QList<testing_support::PdfWord> words = testing_support::pdfWords(Printer().lastDocument());
    for (const auto &d : drawings) {
        SCOPED_TRACE(d.text.right(1).toStdString());
        const auto w = std::find_if(words.begin(), words.end(), [&](const auto &w) { return w.text.endsWith(d.text.right(1)); });
        ASSERT_NE(w, words.end());
        EXPECT_TRUE(d.text.endsWith(w->text));
        EXPECT_NEAR(w->box.right(), 72 + d.points, 2);
        EXPECT_NEAR(w->box.top(), d.y / 20, d.points);
    }
}

TEST_F(PrinterTest, AbortDropsTheDocumentUnprintedAndTellsThoseWhoAskedThatItWasDropped)
{
    QStringList told;
    drawSomething();
    Printer().whenWritten([&] { told << "written"; });
    Printer().whenDropped([&] { told << "dropped"; });
    Printer().NewPage();
    drawSomething();
    Printer().KillDoc();
    EXPECT_FALSE(Printer().documentOpen());
    Printer().EndDoc();
    EXPECT_TRUE(outputFiles().isEmpty());
    // The next document is another: neither is told of it.
    drawSomething();
    Printer().EndDoc();
    EXPECT_EQ(told, QStringList{"dropped"});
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

// A disk that takes only part of the document (here a limit on the size of the files the process
// writes): whether it fills up between pages, within a page larger than the writer's buffer, or on
// the very last byte of the document's tail, the print is refused naming the folder and the
// reason, the document is kept, and another try once there is room writes it whole.
TEST_F(PrinterTest, ADocumentTheDiskCannotTakeWholeIsRefusedAndKept)
{
    const auto draw = [&](int pages, int texts) {
        for (int page = 0; page < pages; ++page) {
            if (page)
                Printer().NewPage();
            drawSomething();
            for (int t = 0; t < texts; ++t) {
                Printer().setCurrentX(200 + (t % 40) * 280);
                Printer().setCurrentY(200 + (t / 40) * 200);
                Printer().Print(QStringLiteral("患者%1").arg(t));
            }
        }
    };
    // Its size when the disk takes it whole: the limit one byte short of it fails the last write.
    const auto wholeSize = [&](int pages, int texts) {
        draw(pages, texts);
        Printer().EndDoc();
        const qint64 size = QFileInfo(Printer().lastDocument()).size();
        QFile::remove(Printer().lastDocument());
        return size;
    };
    struct Case {
        const char *where;
        int pages, texts;
        qint64 limit; // 0: one byte short of the whole document
    };
    for (const Case &c : {Case{"within the only page", 1, 3000, 8192}, Case{"between pages", 40, 0, 4096},
                          Case{"at the last byte", 3, 200, 0}}) {
        const qint64 limit = c.limit ? c.limit : wholeSize(c.pages, c.texts) - 1;
        draw(c.pages, c.texts);
        // Told once the document is whole in its place, and only then.
        QStringList written;
        Printer().whenWritten([&] { written << outputFiles(); });
        PlatformError refused(0);
        {
            testing_support::FileSizeLimit disk{rlim_t(limit)};
            try {
                Printer().EndDoc();
            } catch (const PlatformError &e) {
                refused = e;
            }
        }
        EXPECT_EQ(refused.number(), errPrinterError) << c.where;
        EXPECT_EQ(refused.description(), errorDescription(errDiskFull)) << c.where;
        EXPECT_EQ(refused.file(), QFileInfo(path("output")).absoluteFilePath() + u'/') << c.where;
        EXPECT_TRUE(Printer().documentOpen()) << c.where;
        EXPECT_TRUE(outputFiles().isEmpty()) << c.where << " " << outputFiles().join(u' ').toStdString();
        EXPECT_TRUE(written.isEmpty()) << c.where;
        Printer().EndDoc();
        ASSERT_EQ(outputFiles().size(), 1) << c.where;
        EXPECT_EQ(written, outputFiles()) << c.where;
        EXPECT_EQ(PdfPages(Printer().lastDocument()).sizes.size(), c.pages) << c.where;
        if (testing_support::pdfToolsPresent()) { // the reader finds the document's trailer
            EXPECT_EQ(testing_support::pdfTitle(Printer().lastDocument()), QFileInfo(Printer().lastDocument()).fileName())
                << c.where;
        }
        QFile::remove(Printer().lastDocument());
    }
}

namespace {

const QByteArray TraysPpd = testing_support::traysPpd();

// Printers of a print service of the test's own: queue "Trays" (TraysPpd).
class QueueTest : public PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        if (const QString why = testing_support::PrivatePrintService::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        service_ = std::make_unique<testing_support::PrivatePrintService>();
        ASSERT_TRUE(service_->error().isEmpty()) << service_->error().toStdString();
        ASSERT_TRUE(service_->addQueue(QStringLiteral("Trays"), TraysPpd)) << service_->error().toStdString();
    }
    void TearDown() override
    {
        PrinterTest::TearDown();
        service_.reset();
    }
    testing_support::PrivatePrintService &service() { return *service_; }
    QList<testing_support::PrivatePrintService::Job> jobs() { return service_->jobs(QStringLiteral("Trays")); }

    std::unique_ptr<testing_support::PrivatePrintService> service_;
};

// The media a job asked for: its size in hundredths of a millimetre and its paper source.
struct JobMedia {
    QSize size;
    QString source;
};
JobMedia mediaOf(const testing_support::PrivatePrintService::Job &job)
{
    const QString col = job.attributes.value("media-col");
    static const QRegularExpression size(QStringLiteral(R"(x-dimension=(\d+) y-dimension=(\d+))"));
    static const QRegularExpression source(QStringLiteral(R"(media-source=([\w-]+))"));
    const auto s = size.match(col);
    return {s.hasMatch() ? QSize(s.captured(1).toInt(), s.captured(2).toInt()) : QSize(),
            source.match(col).captured(1)};
}
const QSize A4Media(21000, 29700), A3Media(29700, 42000), A5Media(14800, 21000);

} // namespace

TEST_F(QueueTest, AQueueOffersItsOwnBinsAndSizesAndStartsWithItsDefaults)
{
    ASSERT_TRUE(service().addQueue(QStringLiteral("Wide"), TraysPpd,
                                   {QStringLiteral("-o"), QStringLiteral("media-default=iso_a5_148x210mm")}));
    ASSERT_TRUE(service().addQueue(QStringLiteral("PDF"), TraysPpd));
    const QStringList printers = Printers();
    EXPECT_TRUE(printers.contains(QStringLiteral("Trays")));
    EXPECT_TRUE(printers.contains(SystemPdfPrinterName)) << printers.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(printers.count(PdfPrinterName), 1);
    EXPECT_EQ(printers.last(), PdfPrinterName);

    setPrinter(QStringLiteral("Trays"));
    PrinterCanvas &trays = Printer();
    EXPECT_EQ(trays.paperBins(), (QList<int>{7, 1, 4}));
    EXPECT_EQ(trays.PaperBin(), 7);
    EXPECT_EQ(trays.paperSizes(), (QList<int>{1, 8, 9, 11}));
    EXPECT_EQ(trays.PaperSize(), 1);
    // The drawing area is the sheet less the printer's own margins.
    EXPECT_NEAR(trays.ScaleWidth(), (612 - 24) * 20, 3);
    EXPECT_NEAR(trays.ScaleHeight(), (792 - 24) * 20, 3);
    EXPECT_EQ(errorOf([&] { trays.setPaperBin(2); }), errInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { trays.setPaperSize(12); }), errInvalidPropertyValue);
    trays.setPaperBin(4);
    EXPECT_EQ(trays.PaperBin(), 4);
    trays.setPaperSize(9);
    EXPECT_NEAR(trays.ScaleWidth(), (595 - 24) * 20, 20);

    setPrinter(QStringLiteral("Wide"));
    EXPECT_EQ(Printer().PaperSize(), 11);
    EXPECT_NEAR(Printer().ScaleWidth(), (420 - 24) * 20, 20);
    EXPECT_NEAR(Printer().ScaleHeight(), (595 - 24) * 20, 20);

    // The queue named "PDF" and the built-in PDF printer stay two printers.
    setPrinter(SystemPdfPrinterName);
    EXPECT_EQ(Printer().DeviceName(), SystemPdfPrinterName);
    EXPECT_EQ(Printer().paperBins(), (QList<int>{7, 1, 4}));
    setPrinter(PdfPrinterName);
    EXPECT_EQ(Printer().paperBins(), QList<int>{7});
}

TEST_F(QueueTest, EachJobCarriesItsBinAndSizeAndADocumentOfMixedSizesGoesAsJobsInOrder)
{
    setPrinter(QStringLiteral("Trays"));
    PrinterCanvas &printer = Printer();
    printer.setPaperBin(4);
    printer.setPaperSize(9);
    printer.setFontName(QStringLiteral("ＭＳ ゴシック"));
    printer.setFontSize(12);
    printer.setCurrentX(720);
    printer.setCurrentY(720);
    printer.Print(QStringLiteral("ORIGIN"));
    printer.NewPage();
    printer.setPaperSize(8);
    drawSomething();
    printer.NewPage();
    drawSomething();
    printer.NewPage();
    printer.setPaperBin(1);
    drawSomething();
    printer.EndDoc();
    EXPECT_FALSE(printer.documentOpen());

    const auto submitted = jobs();
    ASSERT_EQ(submitted.size(), 3);
    const QSize media[] = {A4Media, A3Media, A3Media};
    const QString sources[] = {QStringLiteral("manual"), QStringLiteral("manual"), QStringLiteral("top")};
    const int pages[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mediaOf(submitted[i]).size.width(), media[i].width(), 100) << i;
        EXPECT_NEAR(mediaOf(submitted[i]).size.height(), media[i].height(), 100) << i;
        EXPECT_EQ(mediaOf(submitted[i]).source, sources[i]) << i;
        EXPECT_EQ(submitted[i].attributes.value("orientation-requested"), QStringLiteral("portrait")) << i;
        const PdfPages pdf(submitted[i].document);
        ASSERT_EQ(pdf.sizes.size(), pages[i]) << i;
        for (const QSizeF &size : pdf.sizes)
            EXPECT_TRUE(near(size, i == 0 ? A4 : A3)) << i;
    }
    // Half an inch from the origin, which is the printable area's corner 12 points in.
    const auto words = testing_support::pdfWords(submitted[0].document);
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words[0].text, QStringLiteral("ORIGIN"));
    EXPECT_NEAR(words[0].box.left(), 12 + 36, 0.5);
    EXPECT_NEAR(words[0].box.top(), 12 + 36, 2);
}

TEST_F(QueueTest, ARefusedJobIsAnErrorAndTheDocumentPrintsOnRetryOnceTheQueueAcceptsJobs)
{
    setPrinter(QStringLiteral("Trays"));
    ASSERT_TRUE(service().run(QStringLiteral("cupsreject"), {QStringLiteral("Trays")}));
    drawSomething();
    int written = 0;
    Printer().whenWritten([&] { ++written; });
    EXPECT_EQ(errorOf([] { Printer().EndDoc(); }), errPrinterError);
    EXPECT_TRUE(Printer().documentOpen());
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(written, 0);

    ASSERT_TRUE(service().run(QStringLiteral("cupsaccept"), {QStringLiteral("Trays")}));
    Printer().EndDoc();
    EXPECT_FALSE(Printer().documentOpen());
    EXPECT_EQ(written, 1); // once the print service took the job
    ASSERT_EQ(jobs().size(), 1);
    EXPECT_EQ(PdfPages(jobs().first().document).sizes.size(), 1);
}

// A document whose pages differ in size and tray goes as several jobs, and is one unit all the
// same. A queue that takes the first job and refuses the next (its quota reached, as a queue an
// administrator closed or deleted refuses): the job it took is withdrawn before the refusal, and
// the document stays whole, neither written nor dropped. Dropped then, it leaves no job of it at
// the print service; tried again once the queue takes jobs, it goes whole, once, and is written.
TEST_F(QueueTest, ADocumentRefusedPartWayIsWithdrawnAndGoesWholeOnRetry)
{
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry);
        const QString queue = retry ? QStringLiteral("QuotaRetry") : QStringLiteral("QuotaDrop");
        ASSERT_TRUE(service().addQueue(queue, TraysPpd, {QStringLiteral("-o"), QStringLiteral("job-k-limit=1")}));
        const auto live = [&] {
            QList<testing_support::PrivatePrintService::Job> left = service().jobs(queue);
            left.removeIf([](const auto &job) { return job.attributes.value("job-state") == u"canceled"; });
            return left;
        };
        setPrinter(queue);
        PrinterCanvas &printer = Printer();
        printer.setPaperSize(9);
        printer.setPaperBin(1);
        drawSomething();
        int written = 0, dropped = 0, printedPart = 0;
        printer.whenWritten([&] { ++written; });
        printer.whenDropped([&] { ++dropped; });
        printer.whenPartPrinted([&](const std::vector<int> &, const std::vector<int> &) { ++printedPart; return QString(); });
        printer.NewPage();
        printer.setPaperSize(8);
        printer.setPaperBin(4);
        drawSomething();
        EXPECT_EQ(printer.pageOfLastDrawing(), 2);

        EXPECT_EQ(errorOf([] { Printer().EndDoc(); }), errPrinterError);
        EXPECT_EQ(service().jobs(queue).size(), 1); // the first was taken
        EXPECT_TRUE(live().isEmpty());
        EXPECT_TRUE(printer.documentOpen());
        EXPECT_EQ(printer.Page(), 2);
        EXPECT_EQ(written + dropped + printedPart, 0);
        if (!retry) {
            printer.KillDoc();
            EXPECT_EQ(dropped, 1);
            EXPECT_EQ(written, 0);
            EXPECT_TRUE(live().isEmpty());
            continue;
        }
        ASSERT_TRUE(service().run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-o"),
                                                              QStringLiteral("job-k-limit=0")}));
        printer.EndDoc();
        EXPECT_FALSE(printer.documentOpen());
        EXPECT_EQ(written, 1);
        EXPECT_EQ(dropped + printedPart, 0);
        const auto jobs = live();
        ASSERT_EQ(jobs.size(), 2);
        const QSize media[] = {A4Media, A3Media};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(mediaOf(jobs[i]).size.width(), media[i].width(), 100) << i;
            EXPECT_EQ(PdfPages(jobs[i].document).sizes.size(), 1) << i;
        }
    }
}

// A later part that cannot be written (the disk full under its temporary file) withdraws the part
// the print service took before it, as a refused one does; once it can be written, the document
// goes whole, once.
TEST_F(QueueTest, APartThatCannotBeWrittenWithdrawsThePartTakenBeforeIt)
{
    setPrinter(QStringLiteral("Trays"));
    PrinterCanvas &printer = Printer();
    printer.setPaperSize(9);
    printer.Line(1000, 1000, 3000, 2000, LineKind::Box);
    printer.NewPage();
    printer.setPaperSize(8);
    printer.setFontName(QStringLiteral("ＭＳ ゴシック"));
    for (int i = 0; i < 2000; ++i) {
        printer.setCurrentX(100 + 7 * i);
        printer.setCurrentY(100 + 11 * i);
        printer.Print(QStringLiteral("山田　太郎 %1").arg(i));
    }
    {
        testing_support::FileSizeLimit disk(8 * 1024);
        EXPECT_EQ(errorOf([] { Printer().EndDoc(); }), errPrinterError);
    }
    const auto live = [&] {
        QList<testing_support::PrivatePrintService::Job> left = jobs();
        left.removeIf([](const auto &job) { return job.attributes.value("job-state") == u"canceled"; });
        return left;
    };
    EXPECT_EQ(jobs().size(), 1); // the first was taken
    EXPECT_TRUE(live().isEmpty());
    EXPECT_EQ(printer.Page(), 2);
    printer.EndDoc();
    EXPECT_FALSE(printer.documentOpen());
    ASSERT_EQ(live().size(), 2);
}

// A job the printer has begun can no longer be withdrawn: a queue that prints takes the first job
// of a document at once and refuses the next. The refusal says which pages printed, those who
// asked are told them, and they leave the document: tried again, only the rest goes.
TEST_F(QueueTest, APartThePrinterHasBegunIsToldAndNotSentAgain)
{
    const QString output = path(QStringLiteral("printed.out"));
    ASSERT_TRUE(service().addPrintingQueue(QStringLiteral("Printing"), TraysPpd, output));
    ASSERT_TRUE(service().run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("Printing"), QStringLiteral("-o"),
                                                          QStringLiteral("job-k-limit=1")}));
    setPrinter(QStringLiteral("Printing"));
    PrinterCanvas &printer = Printer();
    printer.setPaperSize(9);
    drawSomething();
    std::vector<int> told;
    int written = 0;
    printer.whenPartPrinted([&](const std::vector<int> &pages, const std::vector<int> &perhaps) {
        told = pages;
        EXPECT_TRUE(perhaps.empty());
        return QStringLiteral("患者 1 のラベル");
    });
    printer.whenWritten([&] { ++written; });
    printer.NewPage();
    printer.setPaperSize(8);
    drawSomething();
    // The printer begins the first part before the second is sent, however busy the machine is.
    bool begun = false;
    setPartTakenHandler([&](int job) {
        QDeadlineTimer deadline(60000);
        while (!begun && !deadline.hasExpired()) {
            for (const auto &j : service().jobs(QStringLiteral("Printing")))
                if (j.id == job && (j.attributes.value("job-state").startsWith(QLatin1String("processing")) ||
                                    j.attributes.value("job-state") == QLatin1String("completed")))
                    begun = true;
            if (!begun)
                QThread::msleep(50);
        }
    });

    QString says;
    try {
        printer.EndDoc();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), errPrinterError);
        says = e.description();
    }
    setPartTakenHandler({});
    EXPECT_TRUE(begun);
    EXPECT_EQ(says, QStringLiteral("プリンタ エラーです。\r\n文書のページ 1 は印刷が始まっていたため、取り消せませんでした。\r\n患者 1 のラベル"));
    EXPECT_EQ(told, std::vector<int>{1});
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(printer.documentOpen());
    EXPECT_EQ(printer.Page(), 1);

    ASSERT_TRUE(service().run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("Printing"), QStringLiteral("-o"),
                                                          QStringLiteral("job-k-limit=0")}));
    printer.EndDoc();
    EXPECT_EQ(written, 1);
    const auto jobs = service().jobs(QStringLiteral("Printing"));
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_NEAR(mediaOf(jobs[1]).size.width(), A3Media.width(), 100);
    EXPECT_TRUE(service().waitForJobs(QStringLiteral("Printing")));
}

// A job the print service no longer knows is not counted as printed: the queue is deleted after
// it took the first job of a document (its waiting jobs go with it), so the next cannot be sent.
// The first part's pages are told as perhaps printed, not as printed, the refusal says the clerk
// should look at the printer, and they leave the document, as begun pages do.
TEST_F(QueueTest, APartWhoseJobTheServiceLostIsToldAsPerhapsPrinted)
{
    setPrinter(QStringLiteral("Trays"));
    PrinterCanvas &printer = Printer();
    printer.setPaperSize(9);
    drawSomething();
    std::vector<int> told, toldPerhaps;
    int written = 0;
    printer.whenPartPrinted([&](const std::vector<int> &printed, const std::vector<int> &perhaps) {
        told = printed;
        toldPerhaps = perhaps;
        return QStringLiteral("患者 1 のラベル");
    });
    printer.whenWritten([&] { ++written; });
    printer.NewPage();
    printer.setPaperSize(8);
    drawSomething();
    bool deleted = false;
    setPartTakenHandler([&](int) {
        if (!deleted)
            deleted = service().run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("Trays")});
    });
    QString says;
    int number = 0;
    try {
        printer.EndDoc();
    } catch (const PlatformError &e) {
        number = e.number();
        says = e.description();
    }
    setPartTakenHandler({});
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(number == errPrinterNotSetUp || number == errPrinterError) << number;
    EXPECT_TRUE(says.endsWith(QStringLiteral("\r\n文書のページ 1 は印刷サービスがそのジョブを見失ったため、印刷されたかどうか分かりません。"
                                             "プリンタを確かめてください。\r\n患者 1 のラベル")))
        << says.toStdString();
    EXPECT_FALSE(says.contains(QStringLiteral("印刷が始まっていたため"))) << says.toStdString();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(toldPerhaps, std::vector<int>{1});
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(printer.documentOpen());
    EXPECT_EQ(printer.Page(), 1);
}

namespace {

// TraysPpd with other defaults, as a printer maker's description has them.
QByteArray withDefaults(const QByteArray &size, const QByteArray &slot)
{
    QByteArray ppd = TraysPpd;
    ppd.replace("*DefaultPageSize: Letter", "*DefaultPageSize: " + size);
    ppd.replace("*DefaultPageRegion: Letter", "*DefaultPageRegion: " + size);
    ppd.replace("*DefaultImageableArea: Letter", "*DefaultImageableArea: " + size);
    ppd.replace("*DefaultPaperDimension: Letter", "*DefaultPaperDimension: " + size);
    ppd.replace("*DefaultInputSlot: Default", "*DefaultInputSlot: " + slot);
    return ppd;
}

// A label printer: A4 sheets and two label rolls of its own, the larger listed first and the
// default, so that the queue's order is not the order of their sizes.
const QByteArray LabelPpd = [] {
    QByteArray ppd = withDefaults("w176h82", "Default");
    for (const char *option : {"PageSize", "PageRegion"})
        ppd.replace(QByteArray("*") + option + " A5/A5:",
                    QByteArray("*") + option + " w176h82/Label 62x29mm: \"<</PageSize[176 82]>>setpagedevice\"\n*" +
                        option + " w144h72/Label 2x1in: \"<</PageSize[144 72]>>setpagedevice\"\n*" + option +
                        " A5/A5:");
    ppd.replace("*ImageableArea A5/A5:", "*ImageableArea w176h82/Label 62x29mm: \"0 0 176 82\"\n"
                                         "*ImageableArea w144h72/Label 2x1in: \"0 0 144 72\"\n*ImageableArea A5/A5:");
    ppd.replace("*PaperDimension A5/A5:", "*PaperDimension w176h82/Label 62x29mm: \"176 82\"\n"
                                          "*PaperDimension w144h72/Label 2x1in: \"144 72\"\n*PaperDimension A5/A5:");
    return ppd;
}();

} // namespace

// The defaults that live only in the printer description (no one set them on the queue) are the
// queue's: its default size and its default tray, which every job then names.
TEST_F(QueueTest, AQueueStartsWithTheSizeAndTrayItsDescriptionMakesDefault)
{
    ASSERT_TRUE(service().addQueue(QStringLiteral("Described"), withDefaults("A5", "Upper")));
    setPrinter(QStringLiteral("Described"));
    EXPECT_EQ(Printer().PaperSize(), 11);
    EXPECT_EQ(Printer().PaperBin(), 1);
    EXPECT_NEAR(Printer().ScaleWidth(), (420 - 24) * 20, 20);
    drawSomething();
    Printer().EndDoc();
    const auto submitted = service().jobs(QStringLiteral("Described"));
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_NEAR(mediaOf(submitted[0]).size.width(), A5Media.width(), 100);
    EXPECT_EQ(mediaOf(submitted[0]).source, QStringLiteral("top"));
    EXPECT_TRUE(near(PdfPages(submitted[0].document).sizes.value(0), QSizeF(420, 595)));

    // A tray the description does not name as the default is not taken for one.
    ASSERT_TRUE(service().addQueue(QStringLiteral("Manual"), withDefaults("A4", "Manual")));
    setPrinter(QStringLiteral("Manual"));
    EXPECT_EQ(Printer().PaperSize(), 9);
    EXPECT_EQ(Printer().PaperBin(), 4);
}

// A queue whose default lies landscape still prints the sheets as they are laid out: portrait,
// every job saying so, so that no row falls off the page.
TEST_F(QueueTest, ALandscapeQueueDefaultNeverTurnsAPortraitSheet)
{
    ASSERT_TRUE(service().addQueue(QStringLiteral("Landscape"), withDefaults("A4", "Default"),
                                   {QStringLiteral("-o"), QStringLiteral("orientation-requested-default=4")}));
    setPrinter(QStringLiteral("Landscape"));
    EXPECT_GT(Printer().ScaleHeight(), Printer().ScaleWidth());
    drawSomething();
    Printer().EndDoc();
    const auto submitted = service().jobs(QStringLiteral("Landscape"));
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_EQ(submitted[0].attributes.value("orientation-requested"), QStringLiteral("portrait"));
    EXPECT_TRUE(near(PdfPages(submitted[0].document).sizes.value(0), A4));
}

// A raw queue lists no sizes: it takes every standard size and sends the one named.
TEST_F(QueueTest, AQueueWithoutSizesTakesTheStandardSizesAndSendsTheOneNamed)
{
    ASSERT_TRUE(service().addQueue(QStringLiteral("Raw"), {}));
    setPrinter(QStringLiteral("Raw"));
    PrinterCanvas &raw = Printer();
    for (int code : {1, 8, 9, 11, 12, 13, 70})
        EXPECT_TRUE(raw.paperSizes().contains(code)) << code;
    EXPECT_EQ(raw.paperBins(), QList<int>{7});
    raw.setPaperSize(9);
    raw.setPaperBin(7);
    EXPECT_NEAR(raw.ScaleWidth(), 11906, 1); // no margins of its own
    drawSomething();
    raw.NewPage();
    raw.setPaperSize(12);
    drawSomething();
    raw.EndDoc();
    const auto submitted = service().jobs(QStringLiteral("Raw"));
    ASSERT_EQ(submitted.size(), 2);
    EXPECT_EQ(mediaOf(submitted[0]).size, A4Media);
    EXPECT_EQ(mediaOf(submitted[1]).size, QSize(25700, 36400)); // JIS B4
    EXPECT_TRUE(mediaOf(submitted[0]).source.isEmpty());
    EXPECT_EQ(errorOf([&] { raw.setPaperSize(256); }), errInvalidPropertyValue);
}

// A label printer's own sizes get codes from 256 in the queue's order, so that a format can name
// them; the job carries the queue's own name of the size and the page is the label.
TEST_F(QueueTest, ALabelPrintersOwnSizesGetCodesFrom256InItsOrder)
{
    ASSERT_TRUE(service().addQueue(QStringLiteral("Labels"), LabelPpd));
    setPrinter(QStringLiteral("Labels"));
    PrinterCanvas &labels = Printer();
    EXPECT_EQ(labels.paperSizes(), (QList<int>{1, 8, 9, 11, 256, 257}));
    EXPECT_EQ(labels.PaperSize(), 256); // the description's default, listed first
    EXPECT_NEAR(labels.ScaleWidth(), 176 * 20, 20);
    EXPECT_NEAR(labels.ScaleHeight(), 82 * 20, 20);
    EXPECT_EQ(errorOf([&] { labels.setPaperSize(258); }), errInvalidPropertyValue);
    labels.setPaperSize(257);
    EXPECT_NEAR(labels.ScaleWidth(), 144 * 20, 20);
    drawSomething();
    labels.NewPage();
    labels.setPaperSize(256);
    drawSomething();
    labels.EndDoc();
    const auto submitted = service().jobs(QStringLiteral("Labels"));
    ASSERT_EQ(submitted.size(), 2);
    const QSizeF pages[] = {QSizeF(144, 72), QSizeF(176, 82)};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(mediaOf(submitted[i]).size.width(), pages[i].width() * 2540 / 72, 1) << i;
        EXPECT_NEAR(mediaOf(submitted[i]).size.height(), pages[i].height() * 2540 / 72, 1) << i;
        EXPECT_TRUE(near(PdfPages(submitted[i].document).sizes.value(0), pages[i])) << i;
    }
}

// A queue with a PostScript printer description prints through the print service's real filters:
// the document passes the chain and comes out as PostScript of the size, tray and text sent.
TEST_F(QueueTest, AJobPassesTheRealFilterChainOfAPostScriptPrinter)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/filter/pdftops")) ||
        !QFileInfo::exists(QStringLiteral("/usr/lib/cups/filter/pstops")))
        GTEST_SKIP() << "the print service's filters (cups-filters) are not installed";
    QByteArray postScript = TraysPpd;
    postScript.replace("*cupsFilter: \"application/pdf 0 -\"\n", "");
    const QString output = path(QStringLiteral("printed.ps"));
    ASSERT_TRUE(service().addPrintingQueue(QStringLiteral("PostScript"), postScript, output))
        << service().error().toStdString();
    setPrinter(QStringLiteral("PostScript"));
    Printer().setPaperSize(9);
    Printer().setPaperBin(4);
    drawSomething();
    Printer().setFontName(QStringLiteral("Arial"));
    Printer().setCurrentX(720);
    Printer().setCurrentY(720);
    Printer().Print(QStringLiteral("ORIGIN"));
    Printer().NewPage();
    drawSomething();
    Printer().EndDoc();
    ASSERT_TRUE(service().waitForJobs(QStringLiteral("PostScript")));
    QFile printed(output);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray ps = printed.readAll();
    EXPECT_TRUE(ps.startsWith("%!PS")) << ps.left(40).toStdString();
    EXPECT_TRUE(ps.contains("%%Pages: 2"));
    EXPECT_TRUE(ps.contains("%%PageBoundingBox: 0 0 595 842"));
    EXPECT_TRUE(ps.contains("*InputSlot Manual"));

    // The text is on the page where it was drawn.
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty() || !testing_support::pdfToolsPresent())
        GTEST_SKIP() << "ghostscript or the poppler tools are not installed";
    QProcess convert;
    convert.start(gs, {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
                       QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOutputFile=") + path(QStringLiteral("printed.pdf")),
                       output});
    ASSERT_TRUE(convert.waitForFinished(testing_support::awaited()));
    const auto words = testing_support::pdfWords(path(QStringLiteral("printed.pdf")));
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(words.last().page, 2);
    // The PostScript fonts lose the characters' names, so "ORIGIN" is known by its six glyphs, the
    // third and fifth alike, half an inch from the printable area's corner (12 points in), upright.
    const auto origin = std::find_if(words.begin(), words.end(), [](const testing_support::PdfWord &w) {
        const QList<uint> glyphs = w.text.toUcs4();
        return w.page == 1 && glyphs.size() == 6 && glyphs[2] == glyphs[4] && glyphs[0] != glyphs[1];
    });
    ASSERT_NE(origin, words.end());
    EXPECT_NEAR(origin->box.left(), 12 + 36, 1);
    EXPECT_NEAR(origin->box.top(), 12 + 36, 14);
    EXPECT_LT(origin->box.width(), 72); // a line across, not down
}

// A ruled form of every kind printed on the PDF printer at a fraction of its size: the image the
// page carries is the form shrunk by area, every line there as grey, whether the form is small or
// larger than a name plate ever shows.
TEST_F(PrinterTest, APictureOfEveryKindIsPrintedShrunkByArea)
{
    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "the PDF tools are not installed";
    for (const QSize size : {QSize(1000, 700), QSize(2600, 1820)}) {
        SCOPED_TRACE(size.width());
        const QImage form = testing_support::ruledForm(size);
        const QImage mono = form.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        using testing_support::written;
        const struct {
            const char *name;
            QByteArray bytes;
            int most; // how far apart at most, in grey levels
        } kinds[] = {
            {"PNG one bit", written(mono, "png"), 1},         {"PNG interlaced", testing_support::interlacedPng(form), 1},
            {"JPEG", written(form, "jpeg"), 40},              {"JPEG progressive", written(form, "jpeg", true), 40},
            {"TIFF", written(form, "tiff"), 1},               {"BMP one bit", written(mono, "bmp"), 1},
            {"GIF", testing_support::greyGif(form), 1},
        };
        for (const auto &kind : kinds) {
            SCOPED_TRACE(kind.name);
            writeBytes("form.pic", kind.bytes);
            const Picture picture = LoadPicture(QStringLiteral("form.pic"));
            Printer().PaintPicture(picture, 1440, 1440, 1440, 1008); // an inch across
            Printer().EndDoc();
            const QString pdf = Printer().lastDocument();
            QProcess images;
            images.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, path(QStringLiteral("printed"))});
            ASSERT_TRUE(images.waitForFinished(testing_support::awaited()));
            const QImage printed(path(QStringLiteral("printed-000.png")));
            ASSERT_FALSE(printed.isNull());
            ASSERT_LT(printed.width(), size.width());
            const QImage reference = testing_support::areaReduced(QImage::fromData(kind.bytes), QRect(QPoint(0, 0), size), printed.size());
            int most = 0;
            for (int y = 0; y < printed.height(); ++y)
                for (int x = 0; x < printed.width(); ++x)
                    most = std::max(most, std::abs(qGray(printed.pixel(x, y)) - qGray(reference.pixel(x, y))));
            EXPECT_LE(most, kind.most) << printed.width() << " x " << printed.height();
            QFile::remove(path(QStringLiteral("printed-000.png")));
        }
    }
}
