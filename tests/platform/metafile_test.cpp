#include "support/fixture.h"
#include "support/bytes_read.h"
#include "support/metafiles.h"
#include "support/pdf.h"
#include "support/wave.h" // little-endian fields

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>
#include <optional>

#include "platform/print/canvas.h"
#include "platform/print/metafile.h"
#include "platform/print/metafile_convert.h"
#include "platform/files/codepage.h"
#include "platform/print/picture.h"
#include "platform/print/printers.h"
#include "platform/system/runtime.h"
#include "support/waits.h"

using namespace platform;
using namespace testing_support;

namespace {

constexpr QRgb White = 0xFFFFFF, Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Black = 0x000000;

// A white picture on the screen (96 per inch) of the given size in pixels.
struct Screen {
    PictureCanvas canvas;
    Screen(int width, int height)
    {
        canvas.setSize(width * 15.0, height * 15.0);
        canvas.setBackColor(0xFFFFFF);
    }
    QRgb at(int x, int y) const { return canvas.image().pixel(x, y) & 0xFFFFFF; }
    bool inkWithin(QRect r) const
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(canvas.image().pixel(x, y)) < 200)
                    return true;
        return false;
    }
};

// Checks the fixture drawing (support/metafiles.h) placed with its corner at `origin`, `scale`
// times its native size, mirrored across when `mirrored`.
void expectDrawing(const Screen &s, QPoint origin, double scale, bool mirrored, const std::string &name)
{
    auto at = [&](double x, double y) {
        const double across = mirrored ? 192 - x : x;
        return s.at(origin.x() + int(across * scale), origin.y() + int(y * scale));
    };
    EXPECT_EQ(at(45, 25), Red) << name;
    EXPECT_EQ(at(12, 12), Red) << name;
    EXPECT_EQ(at(78, 38), Red) << name;
    EXPECT_EQ(at(7, 25), White) << name;
    EXPECT_EQ(at(83, 25), White) << name;
    EXPECT_EQ(at(140, 25), Blue) << name;
    EXPECT_EQ(at(102, 12), White) << name; // outside the ellipse, inside its box
    // The line's pen is 2 pixels wide in the metafile's units.
    EXPECT_TRUE(s.inkWithin(QRect(origin.x() + int(95 * scale), origin.y() + int(59 * scale), 1, int(2 * scale) + 1)))
        << name;
    EXPECT_EQ(at(95, 55), White) << name;
    EXPECT_EQ(at(50, 85), Green) << name;
    EXPECT_EQ(at(20, 72), White) << name; // beside the triangle's slope
    const QRect text = QRect(QPoint(origin.x() + int((mirrored ? 192 - 170 : 120) * scale), origin.y() + int(70 * scale)),
                             QPoint(origin.x() + int((mirrored ? 192 - 120 : 170) * scale), origin.y() + int(92 * scale)));
    EXPECT_TRUE(s.inkWithin(text)) << name;
}

class MetafileTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        writeBytes(QStringLiteral("logo.wmf"), placeableWmf());
        writeBytes(QStringLiteral("plain.wmf"), plainWmf());
        writeBytes(QStringLiteral("logo.emf"), enhancedMetafile());
    }
    const QStringList fixtures{QStringLiteral("logo.wmf"), QStringLiteral("plain.wmf"), QStringLiteral("logo.emf")};
};

} // namespace

namespace {

// A record whose size field says `size` bytes, cut to that size.
QByteArray sized(QByteArray record, int size)
{
    record = record.leftJustified(size, '\0').left(size);
    for (int i = 0; i < 4; ++i)
        record[4 + i] = char((size >> (8 * i)) & 0xFF);
    return record;
}

// An ExtTextOutW record: `count` characters at `offset` of the record, with the options given,
// at the fixture's text place.
QByteArray textRecord(qint64 count, qint64 offset, qint64 options, const QByteArray &characters = {})
{
    return emfRecord(84, {0, 0, -1, -1, 1, 0, 0, 2800, 1550, count, offset, options, 0, 0, 0, 0, 0}, characters);
}

// The picture drawn whole at its native size on a white screen of 200 x 100 pixels.
struct Drawn : Screen {
    explicit Drawn(const Picture &picture) : Screen(200, 100) { canvas.PaintPicture(picture, 0, 0, 2880, 1440); }
    int reds() const
    {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                n += at(x, y) == Red;
        return n;
    }
};

} // namespace

TEST_F(MetafileTest, MetafilesLoadWithTheSizeOfTheirOwnBoundsAndUnits)
{
    writeBytes(QStringLiteral("fine.wmf"), placeableWmf(2880)); // twice as many units per inch: half the size
    const struct {
        QString path;
        double width, height;
    } cases[] = {
        {QStringLiteral(".\\logo.wmf"), 2880, 1440},
        {QStringLiteral("plain.wmf"), 2880, 1440},
        {QStringLiteral("logo.emf"), 2880, 1440},
        {QStringLiteral("fine.wmf"), 1440, 720},
    };
    for (const auto &c : cases) {
        Picture picture;
        EXPECT_EQ(errorOf([&] { picture = LoadPicture(c.path); }), 0) << c.path.toStdString();
        EXPECT_FALSE(picture.isEmpty()) << c.path.toStdString();
        EXPECT_NEAR(picture.Width(), c.width, 0.01) << c.path.toStdString();
        EXPECT_NEAR(picture.Height(), c.height, 0.01) << c.path.toStdString();
    }
}

TEST_F(MetafileTest, MetafilesAreDrawnAtTheirPlacesWholeScaledMirroredAndClipped)
{
    for (const QString &name : fixtures) {
        const std::string n = name.toStdString();
        const Picture picture = LoadPicture(name);
        Screen s(420, 420);
        s.canvas.PaintPicture(picture, 0, 0, picture.Width(), picture.Height());
        expectDrawing(s, QPoint(0, 0), 1, false, n + " whole");
        EXPECT_EQ(s.at(193, 50), White) << n;

        Screen twice(420, 420);
        twice.canvas.PaintPicture(picture, 15 * 10, 15 * 200, 5760, 2880);
        expectDrawing(twice, QPoint(10, 200), 2, false, n + " twice");

        Screen mirrored(420, 420);
        mirrored.canvas.PaintPicture(picture, 2880, 0, -2880, 1440);
        expectDrawing(mirrored, QPoint(0, 0), 1, true, n + " mirrored");

        // The right half of the top half (the ellipse), twice its size, at 0,200: nothing of the rest.
        Screen clipped(420, 420);
        clipped.canvas.PaintPicture(picture, 0, 15 * 200, 2880, 1440, 1440, 0, 1440, 720);
        EXPECT_EQ(clipped.at((140 - 96) * 2, 200 + 25 * 2), Blue) << n;
        EXPECT_EQ(clipped.at(2, 200 + 12), White) << n;          // the ellipse's box corner
        EXPECT_EQ(clipped.at(100, 200 + 96 - 2), White) << n;     // the line lies below the part
        EXPECT_EQ(clipped.at(193, 200 + 50), White) << n;         // nothing beyond the target
        for (int y = 0; y < 200; ++y)
            ASSERT_EQ(clipped.at(10, y), White) << n << " nothing above the target";
        // A part that holds the red rectangle's left edge: the rest of the picture stays out.
        Screen left(420, 420);
        left.canvas.PaintPicture(picture, 0, 0, 600, 600, 0, 0, 600, 600);
        EXPECT_EQ(left.at(30, 30), Red) << n;
        EXPECT_EQ(left.at(5, 5), White) << n;
        EXPECT_EQ(left.at(41, 20), White) << n;
    }
}

TEST_F(MetafileTest, MetafilesStayVectorsOnThePdfPrinter)
{
    setPrinter(PdfPrinterName);
    Printer().PaintPicture(LoadPicture(QStringLiteral("logo.emf")), 1440, 1440, 2880, 1440);
    Printer().PaintPicture(LoadPicture(QStringLiteral("logo.wmf")), 1440, 4320, 2880, 1440);
    Printer().EndDoc();
    QFile pdf(Printer().lastDocument());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QRegularExpression image(QStringLiteral(R"(/Subtype\s*/Image)"));
    EXPECT_FALSE(QString::fromLatin1(pdf.readAll()).contains(image)) << "a metafile became a raster image";
    pdf.close();

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                            QStringLiteral("-singlefile"), pdf.fileName(), path(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(testing_support::awaited()));
    QImage page(path(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // The printable area starts at the paper's corner on the PDF printer.
    const QImage logo = LoadPicture(QStringLiteral("logo.wmf")).toImage(QSize(1000, 1000)); // the same check sees a raster picture
    Printer().PaintPicture(Picture(logo), 0, 0, 2880, 1440);
    Printer().EndDoc();
    QFile raster(Printer().lastDocument());
    ASSERT_TRUE(raster.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(raster.readAll()).contains(image));

    for (int top : {96, 288}) {
        EXPECT_EQ(page.pixel(96 + 45, top + 25) & 0xFFFFFF, Red) << top;
        EXPECT_EQ(page.pixel(96 + 140, top + 25) & 0xFFFFFF, Blue) << top;
        EXPECT_EQ(page.pixel(96 + 50, top + 85) & 0xFFFFFF, Green) << top;
    }
}

TEST_F(MetafileTest, AMetafileIsConvertedOnceWhileItsFileStaysTheSame)
{
    const Picture first = LoadPicture(QStringLiteral("logo.wmf"));
    const Picture again = LoadPicture(QStringLiteral(".\\logo.wmf"));
    EXPECT_EQ(first.metafile().get(), again.metafile().get());
    // Another file with the same bytes is a picture of its own.
    writeBytes(QStringLiteral("copy.wmf"), placeableWmf());
    EXPECT_NE(LoadPicture(QStringLiteral("copy.wmf")).metafile().get(), first.metafile().get());
    // A changed file is converted again.
    writeBytes(QStringLiteral("logo.wmf"), placeableWmf(2880));
    const Picture changed = LoadPicture(QStringLiteral("logo.wmf"));
    EXPECT_NE(changed.metafile().get(), first.metafile().get());
    EXPECT_NEAR(changed.Width(), 1440, 0.01);
}

// A file that could not be converted is refused at once while its path, size and time stay: the
// bytes are not read again (here they changed behind an unchanged size and time).
TEST_F(MetafileTest, AFailedConversionIsRememberedForItsFileAsASuccessfulOneIs)
{
    const QByteArray spare = emfRecord(18, {1}, QByteArray(4, '\0'));
    QByteArray uneven = spare;
    uneven[4] = char(14); // the next record would start two bytes on
    // The file is given a time of its own, so that the same path, size and time can be set again.
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-60);
    const auto write = [&](const QByteArray &record, const QDateTime &time) {
        writeBytes(QStringLiteral("once.emf"), enhancedMetafile(QStringLiteral("Ab"), QStringLiteral("Arial"), {record}));
        QFile f(path(QStringLiteral("once.emf")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    };
    write(uneven, stamp);
    EXPECT_EQ(errorOf([] { LoadPicture(QStringLiteral("once.emf")); }), errInvalidPicture);
    // Sound contents under the same path, size and time: the failure is remembered.
    write(spare, stamp);
    EXPECT_EQ(errorOf([] { LoadPicture(QStringLiteral("once.emf")); }), errInvalidPicture);
    // A new time is a new file: converted, and a picture.
    write(spare, stamp.addSecs(1));
    EXPECT_EQ(Drawn(LoadPicture(QStringLiteral("once.emf"))).reds(), 70 * 30);
}

TEST_F(MetafileTest, DamagedMetafilesAreUnreadablePicturesWithTheUsualMessage)
{
    QByteArray placeable = placeableWmf();
    QByteArray noUnits = placeable;
    noUnits[14] = noUnits[15] = 0;
    QByteArray emf = enhancedMetafile();
    QByteArray noDevice = emf;
    noDevice.replace(72, 16, QByteArray(16, '\0'));
    QByteArray huge = placeable + QByteArray(int(MaxMetafileBytes), '\0');
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"header.wmf", placeable.left(30)},
        {"units.wmf", noUnits},
        {"header.emf", emf.left(60)},
        {"device.emf", noDevice},
        {"huge.wmf", huge},
        {"sprawling.wmf", placeableWmf(1440, 200000)}, // a small file whose drawing passes the limit
        {"zeros.wmf", QByteArray::fromHex("d7cdc69a0000") + QByteArray(40, '\0')},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        writeBytes(name, c.bytes);
        Picture picture = LoadPicture(QStringLiteral("logo.wmf"));
        EXPECT_EQ(errorOf([&] { picture.load(name); }), errInvalidPicture) << c.name;
        EXPECT_TRUE(picture.isEmpty()) << c.name;
        EXPECT_TRUE(errorDescriptionOf([&] { LoadPicture(name); }).startsWith(QStringLiteral("ピクチャが不正です。")))
            << c.name;
    }
}

// Cut and garbled fixtures must give a picture or the usual error, never a crash or a hang.
TEST_F(MetafileTest, CutAndGarbledMetafilesNeverTakeTheProgramDown)
{
    QRandomGenerator random(19);
    int n = 0;
    for (const QByteArray &whole : {placeableWmf(), plainWmf(), enhancedMetafile()}) {
        QList<QByteArray> variants;
        for (qsizetype cut = 40; cut < whole.size(); cut += whole.size() / 8)
            variants << whole.left(cut);
        for (int i = 0; i < 12; ++i) {
            QByteArray garbled = whole;
            for (int k = 0; k < 6; ++k)
                garbled[random.bounded(int(garbled.size()))] = char(random.bounded(256));
            variants << garbled;
        }
        for (const QByteArray &bytes : variants) {
            const QString name = QStringLiteral("v%1.mf").arg(n++);
            writeBytes(name, bytes);
            const int error = errorOf([&] {
                const Picture p = LoadPicture(name);
                Screen s(200, 100);
                s.canvas.PaintPicture(p, 0, 0, 2880, 1440);
            });
            EXPECT_TRUE(error == 0 || error == errInvalidPicture || error == errInvalidCall) << name.toStdString();
        }
    }
}

namespace {

// A WMF of 2 x 1 inches (logical units are twips) written by the test.
WmfWriter twoByOne() { return WmfWriter(QRect(0, 0, 2880, 1440), 1440); }

// Draws the picture at its native size on the PDF printer, an inch from the corner; the file.
QString printed(const Picture &picture)
{
    setPrinter(PdfPrinterName);
    Printer().PaintPicture(picture, 1440, 1440, picture.Width(), picture.Height());
    Printer().EndDoc();
    return Printer().lastDocument();
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Japanese text in the Shift-JIS character set (as a Japanese system writes it) is decoded by its
// font's character set and drawn in the installed font the system maps the font's name to.
TEST_F(MetafileTest, JapaneseTextIsDecodedFromItsCharacterSetAndDrawnInTheMappedFont)
{
    WmfWriter w = twoByOne();
    w.font(-240, toCP932(QStringLiteral("ＭＳ ゴシック")), 128).textColor(0).textOut(QPoint(100, 100), toCP932(QStringLiteral("山田太郎")));
    // Spaced text: one step a byte, so each character is 240 twips (12 points) from the last.
    w.font(-240, toCP932(QStringLiteral("ＭＳ 明朝")), 128)
        .extTextOut(QPoint(100, 700), toCP932(QStringLiteral("入院患者")), {120, 120, 120, 120, 120, 120, 120, 120});
    writeBytes(QStringLiteral("japanese.wmf"), w.bytes());
    Picture picture;
    ASSERT_EQ(errorOf([&] { picture = LoadPicture(QStringLiteral("japanese.wmf")); }), 0);
    const QString pdf = printed(picture);
    const QByteArray bytes = bytesOf(pdf);
    EXPECT_TRUE(bytes.contains("IPAGothic"));
    EXPECT_TRUE(bytes.contains("IPAMincho"));
    if (!pdfToolsPresent())
        GTEST_SKIP() << "the poppler tools are not installed";
    const auto words = pdfWords(pdf);
    // The picture starts an inch (72 points) in; 100 twips are 5 points, 700 are 35.
    EXPECT_EQ(pdfTextIn(words, 1, QRectF(72, 72, 144, 30)), QStringLiteral("山田太郎"));
    EXPECT_EQ(pdfTextIn(words, 1, QRectF(72, 102, 144, 30)), QStringLiteral("入院患者"));
    for (const PdfWord &word : words)
        if (word.text == QStringLiteral("入院患者")) {
            EXPECT_NEAR(word.box.left(), 72 + 5, 1);
            EXPECT_NEAR(word.box.width(), 48, 3);
        }

    // An EMF's text takes the mapped font too. The SVG renderer gives the PDF printer its texts as
    // outlines, so the font shows in the drawing: the text is inked where it stands, and the two
    // faces draw it differently.
    const auto emfText = [&](const QString &face) {
        const QString name = face == QStringLiteral("ＭＳ 明朝") ? QStringLiteral("mincho.emf") : QStringLiteral("gothic.emf");
        writeBytes(name, enhancedMetafile(QStringLiteral("患者"), face));
        // The text stands at (120, 70)-(160, 92) of the picture's 191 x 95.
        const QImage whole = LoadPicture(name).toImage(QSize(764, 380));
        const double f = whole.width() / 191.0;
        return whole.copy(QRectF(115 * f, 65 * f, 60 * f, 30 * f).toRect());
    };
    const QImage mincho = emfText(QStringLiteral("ＭＳ 明朝"));
    const QImage gothic = emfText(QStringLiteral("ＭＳ ゴシック"));
    const auto ink = [](const QImage &image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(ink(mincho), 200);
    EXPECT_GT(ink(gothic), 200);
    EXPECT_NE(mincho, gothic);
}

// A text that looks like markup is a text: it is drawn as its characters and nothing it names is
// ever read, in a WMF or in an EMF (whose text and font name try to end their places in the SVG).
TEST_F(MetafileTest, TextThatLooksLikeMarkupIsDrawnAsTextAndReadsNothing)
{
    QImage red(192, 96, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path(QStringLiteral("red.png"))));
    const QString file = path(QStringLiteral("red.png"));
    const QString markup = QStringLiteral("</text><image xlink:href=\"%1\" width=\"192\" height=\"96\"/><text>").arg(file);
    WmfWriter w = twoByOne();
    w.font(-160, "Arial", 0).textColor(0).textOut(QPoint(0, 0), markup.toLatin1());
    writeBytes(QStringLiteral("markup.wmf"), w.bytes());
    writeBytes(QStringLiteral("markup.emf"),
               enhancedMetafile(QStringLiteral("]]>") + markup + QStringLiteral("<![CDATA["),
                                QStringLiteral("a\"/><image href=\"red.png\"/><a b=\"")));
    for (const QString &name : {QStringLiteral("markup.wmf"), QStringLiteral("markup.emf")}) {
        Picture picture;
        ASSERT_EQ(errorOf([&] { picture = LoadPicture(name); }), 0) << name.toStdString();
        const Drawn s(picture);
        const bool emf = name.endsWith(QLatin1String("emf"));
        EXPECT_EQ(s.reds(), emf ? 70 * 30 : 0) << name.toStdString(); // the EMF's own red box, nothing more
        EXPECT_TRUE(s.inkWithin(QRect(emf ? 120 : 0, emf ? 70 : 0, 60, 20))) << name.toStdString();
        EXPECT_FALSE(bytesOf(printed(picture)).contains("/Subtype /Image")) << name.toStdString();
    }
    if (!pdfToolsPresent())
        GTEST_SKIP() << "the poppler tools are not installed";
    const auto words = pdfWords(printed(LoadPicture(QStringLiteral("markup.wmf"))));
    QString text;
    for (const PdfWord &word : words)
        text += word.text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("</text><image"))) << text.toStdString();
}


// An EMF is walked record by record as the converter walks it, so every text it holds is made
// harmless first: a record the walk cannot pass, a text lying outside its record or a font name
// read beyond its record refuses the picture; a text whose characters the converter would find
// through a font's glyph tables is left out. No text ever ends its place in the SVG and draws.
TEST_F(MetafileTest, EveryTextOfAnEmfIsMadeHarmlessOrThePictureIsRefused)
{
    const QString markup = QStringLiteral("]]></text><rect x=\"-50000\" y=\"-50000\" width=\"100000\" "
                                          "height=\"100000\" fill=\"#ff0000\"/><text><![CDATA[");
    const QByteArray wide = utf16(markup);
    const QByteArray whole = enhancedMetafile();
    const struct {
        const char *name;
        QByteArray bytes;
        int error;
    } cases[] = {
        // A record of 14 bytes before the text: every record after it stands two bytes on.
        {"uneven.emf", enhancedMetafile(markup, QStringLiteral("Arial"), {sized(emfRecord(18, {1}), 14)}),
         errInvalidPicture},
        // The characters lie in the next record, a comment holding the markup.
        {"outside.emf",
         enhancedMetafile(QStringLiteral("Ab"), QStringLiteral("Arial"),
                          {textRecord(markup.size(), 76 + 12, 0), emfRecord(70, {wide.size()}, wide)}),
         errInvalidPicture},
        // A short-text record whose characters run past its end.
        {"small.emf", enhancedMetafile(QStringLiteral("Ab"), QStringLiteral("Arial"), {emfRecord(108, {2800, 1550, 100, 0x200, 1, 0, 0})}),
         errInvalidPicture},
        // Characters laid over the text's own fields, "]]" in its place and the count 62 (">") after
        // it: making them harmless would turn the count into 65310 behind the walk's back.
        {"overlaid.emf",
         enhancedMetafile(QStringLiteral("Ab"), QStringLiteral("Arial"),
                          {emfRecord(84, {0, 0, -1, -1, 1, 0, 0, 2800, 0x005D005D, 62, 40, 0, 0, 0, 0, 0, 0},
                                     QByteArray(140000, 'A'))}),
         errInvalidPicture},
        // A font record without room for its face name.
        {"font.emf", enhancedMetafile(QStringLiteral("Ab"), QStringLiteral("Arial"), {emfRecord(82, {6})}), errInvalidPicture},
        // No end-of-file record.
        {"endless.emf", whole.left(whole.size() - 20), errInvalidPicture},
        // Glyph numbers: the picture is drawn without that text.
        {"glyphs.emf", enhancedMetafile(QString(), QStringLiteral("Arial"), {textRecord(markup.size(), 76, 0x10, wide)}), 0},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        writeBytes(name, c.bytes);
        Picture picture;
        ASSERT_EQ(errorOf([&] { picture = LoadPicture(name); }), c.error) << c.name;
        if (c.error)
            continue;
        const Drawn s(picture);
        EXPECT_EQ(s.reds(), 70 * 30) << c.name; // the EMF's own red box, nothing more
        EXPECT_FALSE(s.inkWithin(QRect(120, 70, 60, 22))) << c.name << ": the text was drawn";
    }
}

// GDI's background mode concerns text backgrounds, hatches and the gaps of broken lines only:
// solid fills stay opaque when it is transparent.
TEST_F(MetafileTest, TheBackgroundModeActsAsGdiAppliesIt)
{
    WmfWriter w = twoByOne();
    w.pen(5, 0, 0).backColor(0x00FF00);
    w.backgroundMode(1).brush(0, 0x0000FF).rectangle(QRect(150, 150, 600, 600));  // solid, transparent mode
    w.brush(2, 0xFF0000, 4).rectangle(QRect(900, 150, 600, 600));                  // crossed hatch, transparent
    w.backgroundMode(2).rectangle(QRect(1650, 150, 600, 600));                     // crossed hatch, opaque
    w.font(-300, "Arial", 0).textColor(0).textOut(QPoint(150, 900), "MM");         // opaque text background
    w.backgroundMode(1).textOut(QPoint(1650, 900), "MM");                          // transparent
    writeBytes(QStringLiteral("modes.wmf"), w.bytes());
    const Picture picture = LoadPicture(QStringLiteral("modes.wmf"));
    Screen s(192, 96);
    s.canvas.PaintPicture(picture, 0, 0, 2880, 1440);
    auto count = [&](QRect r, QRgb colour) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += s.at(x, y) == colour;
        return n;
    };
    EXPECT_EQ(count(QRect(12, 12, 36, 36), Red), 36 * 36);   // the solid fill, wholly opaque
    EXPECT_GT(count(QRect(62, 12, 36, 36), Blue), 0);        // the hatch's lines
    EXPECT_EQ(count(QRect(62, 12, 36, 36), Green), 0);       // no background between them
    EXPECT_GT(count(QRect(112, 12, 36, 36), Green), 0);      // the opaque mode fills between them
    EXPECT_GT(count(QRect(10, 60, 30, 20), Green), 0);       // behind the opaque text
    EXPECT_EQ(count(QRect(110, 60, 30, 20), Green), 0);
}

// A metafile's bitmaps are bounded together as one picture is: a drawing of a few large bitmaps is
// a picture, one of many (each small in the file, run-length coded) is refused as a picture the
// system cannot read, not held whole.
TEST_F(MetafileTest, TheBitmapsOfADrawingAreBoundedTogether)
{
    // A 2000 x 2000 bitmap of 8-bit run-length rows, all one colour.
    constexpr int side = 2000;
    QByteArray rows;
    for (int y = 0; y < side; ++y) {
        for (int left = side; left > 0; left -= 250) {
            rows += char(std::min(left, 250));
            rows += char(0);
        }
        rows += QByteArray("\0\0", 2); // end of the row
    }
    rows += QByteArray("\0\1", 2); // end of the bitmap
    using testing_support::le16, testing_support::le32;
    QByteArray dib = le32(40) + le32(side) + le32(side) + le16(1) + le16(8); // one plane, 8 bits a pixel
    for (quint32 v : {1u, quint32(rows.size()), 2835u, 2835u, 2u, 0u}) // run-length coded, two colours
        dib += le32(v);
    dib += le32(0x00FF0000) + le32(0x000000FF);
    dib += rows;
    for (const auto &[bitmaps, read] : {std::pair{3, true}, std::pair{80, false}}) {
        SCOPED_TRACE(bitmaps);
        WmfWriter w = twoByOne();
        for (int i = 0; i < bitmaps; ++i) // StretchDIBits-like copies of the whole bitmap
            w.record(0x0B41, {0x0020, 0x00CC, side, side, 0, 0, 1440, 2880, 0, 0}, dib);
        writeBytes(QStringLiteral("bitmaps.wmf"), w.bytes());
        ASSERT_LT(w.bytes().size(), MaxMetafileBytes);
        EXPECT_EQ(errorOf([&] { LoadPicture(QStringLiteral("bitmaps.wmf")); }), read ? 0 : errInvalidPicture);
    }
}

// A metafile whose size is beyond anything a label or window holds, or under a pixel either way,
// is refused at once with the picture error; a large one that is allowed never becomes a raster
// larger than its device.
TEST_F(MetafileTest, AbsurdSizesAreRefusedAtOnceAndRastersStayWithinTheirDevice)
{
    WmfWriter huge(QRect(-32767, -32767, 65534, 65534), 1); // ±32767 inches
    huge.brush(0, 0x0000FF).rectangle(QRect(-32767, -32767, 65534, 65534));
    // The same without a placeable header: a window of 32767 hundredths of an inch either way.
    WmfWriter plain(QRect(0, 0, 1, 1), 1);
    plain.record(0x0103, {4}).record(0x020B, {0, 0}).record(0x020C, {32767, 32767}).rectangle(QRect(0, 0, 100, 100));
    writeBytes(QStringLiteral("huge.wmf"), huge.bytes());
    writeBytes(QStringLiteral("wide.wmf"), plain.bytes().mid(22));
    // One unit at 65535 units per inch (0.02 twips), and an inch across but a twip down.
    writeBytes(QStringLiteral("speck.wmf"), WmfWriter(QRect(0, 0, 1, 1), 65535).bytes());
    writeBytes(QStringLiteral("sliver.wmf"), WmfWriter(QRect(0, 0, 1440, 1), 1440).bytes());
    QByteArray sliver = enhancedMetafile();
    sliver.replace(32, 4, QByteArray("\x14\x00\x00\x00", 4)); // a frame 0.2 mm wide
    writeBytes(QStringLiteral("sliver.emf"), sliver);
    for (const QString &name : {QStringLiteral("huge.wmf"), QStringLiteral("wide.wmf"), QStringLiteral("speck.wmf"),
                                QStringLiteral("sliver.wmf"), QStringLiteral("sliver.emf")}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(errorOf([&] { LoadPicture(name); }), errInvalidPicture) << name.toStdString();
        EXPECT_LT(clock.elapsed(), 3000) << name.toStdString();
    }
    // A unit at 96 units per inch is a pixel: a picture.
    writeBytes(QStringLiteral("pixel.wmf"), WmfWriter(QRect(0, 0, 1, 1), 96).bytes());
    EXPECT_NEAR(LoadPicture(QStringLiteral("pixel.wmf")).Width(), 15, 0.01);
    // The same window of 1000 hundredths of an inch is ten inches: a picture.
    WmfWriter ten(QRect(0, 0, 1, 1), 1);
    ten.record(0x0103, {4}).record(0x020B, {0, 0}).record(0x020C, {1000, 1000}).rectangle(QRect(0, 0, 100, 100));
    writeBytes(QStringLiteral("ten.wmf"), ten.bytes().mid(22));
    EXPECT_NEAR(LoadPicture(QStringLiteral("ten.wmf")).Width(), 14400, 0.01);

    WmfWriter big(QRect(0, 0, 100, 50), 1); // 100 x 50 inches: 9600 x 4800 pixels
    big.brush(0, 0x0000FF).rectangle(QRect(0, 0, 100, 50));
    writeBytes(QStringLiteral("big.wmf"), big.bytes());
    const Picture picture = LoadPicture(QStringLiteral("big.wmf"));
    EXPECT_NEAR(picture.Width(), 144000, 0.01);
    const QImage shown = picture.toImage(QSize(800, 600));
    EXPECT_EQ(shown.size(), QSize(800, 600));
    EXPECT_EQ(shown.pixel(400, 300) & 0xFFFFFF, Red);
}

namespace {

void put32At(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

// A refusal remembered for a file keeps its reason: the second load of a metafile too large says
// so as the first did.
TEST_F(MetafileTest, ARememberedRefusalKeepsItsReason)
{
    QFile big(path(QStringLiteral("big.emf")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
    big.write(enhancedMetafile());
    ASSERT_TRUE(big.resize(MaxMetafileBytes + 4096)); // most of it a hole
    big.close();
    for (int load = 0; load < 2; ++load) {
        const auto loadBig = [] { LoadPicture(QStringLiteral("big.emf")); };
        EXPECT_EQ(errorOf(loadBig), errInvalidPicture) << load;
        EXPECT_TRUE(errorDescriptionOf(loadBig).contains(QStringLiteral("ファイルが大きすぎます"))) << load;
    }
}

// A metafile larger than any converted is refused by its size before its bytes are read, and the
// refusal is remembered for the file as a failed conversion is: loading it again reads nothing.
TEST_F(MetafileTest, AMetafileTooLargeIsRefusedBeforeItIsRead)
{
    if (testing_support::bytesRead() < 0)
        GTEST_SKIP() << "the system does not count the bytes a process reads";
    for (const QByteArray &head : {placeableWmf(), enhancedMetafile()}) {
        QFile big(path(QStringLiteral("big.emf")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
        big.write(head);
        ASSERT_TRUE(big.resize(50 * 1024 * 1024)); // 50 MB, most of it a hole
        big.close();
        for (int load = 0; load < 2; ++load) {
            const qint64 before = testing_support::bytesRead();
            Picture picture = LoadPicture(QStringLiteral("logo.wmf"));
            EXPECT_EQ(errorOf([&] { picture.load(QStringLiteral("big.emf")); }), errInvalidPicture) << load;
            EXPECT_TRUE(picture.isEmpty());
            EXPECT_LT(testing_support::bytesRead() - before, 64 * 1024) << load;
        }
        QFile::remove(path(QStringLiteral("big.emf")));
    }
}

// An EMF header whose description lies outside the header record, or whose description or pixel
// format lies (partly) past the end of the file, or that claims more bytes than the file holds, is
// refused before the converter, which would read those parts where the header says, sees it; a
// header whose parts lie inside is drawn.
TEST_F(MetafileTest, AnEmfHeaderPointingPastTheFileIsRefusedBeforeTheConverterReadsIt)
{
    const QByteArray drawing = enhancedMetafile();
    const QByteArray body = drawing.mid(88);
    // The header grown to `size` bytes (room for the pixel format's place, then a description),
    // with the description and pixel format placed as given.
    const auto withHeader = [&](const QByteArray &records, quint32 size, quint32 chars, quint32 descriptionAt,
                                quint32 pixelBytes = 0, quint32 pixelAt = 0) {
        QByteArray header = drawing.left(88).leftJustified(int(size), '\0');
        put32At(header, 4, size);
        put32At(header, 60, chars);
        put32At(header, 64, descriptionAt);
        if (size >= 100) {
            put32At(header, 88, pixelBytes);
            put32At(header, 92, pixelAt);
        }
        if (size >= 116)
            header.replace(108, 8, utf16(QStringLiteral("Logo")));
        QByteArray file = header + records;
        put32At(file, 48, quint32(file.size()));
        return file;
    };
    // A file of 192 bytes: the header, four records of the drawing's set-up, two more, the end.
    const QByteArray shortRecords = body.left(12 + 16 + 16 + 16) + emfRecord(18, {1}) + emfRecord(18, {1}) +
                                    emfRecord(14, {0, 16, 20});
    ASSERT_EQ(withHeader(shortRecords, 88, 0, 0).size(), 192);
    const struct {
        const char *what;
        QByteArray bytes;
    } lying[] = {
        {"description past the end", withHeader(shortRecords, 88, 64, 160)},
        {"description beyond the file", withHeader(shortRecords, 88, 4, 4000)},
        {"description of 2^31 characters", withHeader(shortRecords, 88, 0x80000000u, 88)},
        {"pixel format past the end", withHeader(shortRecords, 100, 0, 0, 40, 180)},
        {"header longer than the file", withHeader(shortRecords, 4000, 0, 0).left(192)},
        // No characters counted at the file's very end: the converter reads on to an end mark.
        {"empty description at the end of the file", withHeader(shortRecords, 88, 0, 192)},
        // Inside the file, but in the records after the header.
        {"description outside the header record", withHeader(shortRecords, 88, 4, 120)},
    };
    for (const auto &c : lying) {
        EXPECT_FALSE(metafile_convert::emf(c.bytes)) << c.what;
        writeBytes(QStringLiteral("lying.emf"), c.bytes);
        EXPECT_EQ(errorOf([] { LoadPicture(QStringLiteral("lying.emf")); }), errInvalidPicture) << c.what;
    }
    // Its description and an empty pixel format inside the header: a picture like any other.
    const QByteArray sound = withHeader(body, 116, 4, 108);
    EXPECT_TRUE(metafile_convert::emf(sound));
    writeBytes(QStringLiteral("described.emf"), sound);
    EXPECT_EQ(Drawn(LoadPicture(QStringLiteral("described.emf"))).reds(), 70 * 30);
}

// An EMF's pen is as wide as its units say in the device's pixels, however far the window and
// viewport extents set the units apart: a width beyond every integer is bounded, never a
// negative or wrapped width.
TEST_F(MetafileTest, AHugeExtentRatioGivesABoundedPen)
{
    // A viewport 2^31 - 1 pixels across for the window of 2880 units, and a pen of 2^30 units.
    const QByteArray bytes = enhancedMetafile(
        QStringLiteral("Ab"), QStringLiteral("Arial"),
        {emfRecord(11, {0x7FFFFFFF, 0x7FFFFFFF}), emfRecord(38, {7, 0, 0x40000000, 0, 0}), emfRecord(37, {7}),
         emfRecord(27, {1000, 1000}), emfRecord(54, {2000, 1000})});
    const std::optional<QByteArray> converted = metafile_convert::emf(bytes);
    ASSERT_TRUE(converted);
    const QRegularExpression width(QStringLiteral("stroke-width=\"([^\"]*)\""));
    int widths = 0;
    for (auto it = width.globalMatch(QString::fromUtf8(*converted)); it.hasNext();) {
        const QString value = it.next().captured(1).remove(QStringLiteral("px"));
        bool number = false;
        const double w = value.toDouble(&number);
        EXPECT_TRUE(number && w >= 0 && w < 1e12) << value.toStdString();
        ++widths;
    }
    EXPECT_GT(widths, 0);
    writeBytes(QStringLiteral("ratio.emf"), bytes);
    EXPECT_EQ(errorOf([] { LoadPicture(QStringLiteral("ratio.emf")); }), 0);
}

// An EMF's ANSI texts are decoded from the character set of the font they are drawn in, as a WMF's
// are: Shift-JIS bytes under a Japanese font are Japanese characters, a Western font's bytes its
// letters.
TEST_F(MetafileTest, AnsiEmfTextsAreDecodedFromTheirFontsCharacterSet)
{
    // A font at slot 7 with the character set given, then an ExtTextOutA with those bytes and one
    // spacing step of 100 units a byte.
    const auto font = [](int charset) {
        return emfRecord(82, {7, -300, 0, 0, 0, 400, qint64(charset) << 24, 0}, utf16(QStringLiteral("Font")).leftJustified(64, '\0'));
    };
    const auto ansiText = [](const QByteArray &text) {
        QByteArray dx;
        for (qsizetype i = 0; i < text.size(); ++i)
            dx += QByteArray("\x64\0\0\0", 4);
        const QByteArray padded = text.leftJustified((text.size() + 3) / 4 * 4, '\0');
        return emfRecord(83, {0, 0, -1, -1, 1, 0, 0, 2800, 1550, text.size(), 76, 0, 0, 0, 0, 0, 76 + padded.size()},
                         padded + dx);
    };
    const QByteArray japanese = toCP932(QStringLiteral("患者ｶﾅ"));
    // The device's state saved and restored, a stock object selected; the stock font and the one
    // the device starts with are the system's, Shift-JIS.
    const QByteArray save = emfRecord(33, {}), restore = emfRecord(34, {-1}), restoreTwo = emfRecord(34, {-2});
    const QByteArray stockFont = emfRecord(37, {0x8000000D}), stockBrush = emfRecord(37, {0x80000005});
    const QByteArray western = emfRecord(37, {7});
    const struct {
        const char *what;
        QList<QByteArray> records;
        QString drawn;
        QList<QByteArray> atStart;
    } cases[] = {
        {"Shift-JIS font", {font(128), emfRecord(37, {7}), ansiText(japanese)}, QStringLiteral("患者ｶﾅ")},
        {"Western font", {font(0), emfRecord(37, {7}), ansiText("caf\xE9")}, QStringLiteral("café")},
        {"starting font restored", {font(0), western, restore, ansiText(japanese)}, QStringLiteral("患者ｶﾅ"), {save}},
        {"stock font restored", {font(0), stockFont, save, western, restore, ansiText(japanese)}, QStringLiteral("患者ｶﾅ")},
        {"Western font restored over a stock one", {font(0), western, save, stockFont, restore, ansiText("caf\xE9")},
         QStringLiteral("café")},
        {"two states back", {font(0), stockFont, save, western, save, stockFont, restoreTwo, ansiText(japanese)},
         QStringLiteral("患者ｶﾅ")},
        {"a stock brush leaves the font", {font(0), western, stockBrush, ansiText("caf\xE9")}, QStringLiteral("café")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = enhancedMetafile(QString(), QStringLiteral("Arial"), c.records, c.atStart);
        const std::optional<QByteArray> converted = metafile_convert::emf(bytes);
        ASSERT_TRUE(converted);
        EXPECT_TRUE(QString::fromUtf8(*converted).contains(QStringLiteral("<![CDATA[") + c.drawn + QStringLiteral("]]>")))
            << converted->toStdString();
        writeBytes(QStringLiteral("ansi.emf"), bytes);
        EXPECT_EQ(errorOf([] { LoadPicture(QStringLiteral("ansi.emf")); }), 0);
    }
}

// Every text of an EMF is drawn as an ExtTextOut text is: each text of a PolyTextOut (wide, or ANSI
// decoded by its font's character set, spaced or not) and of a SmallTextOut (wide characters, or
// bytes, with or without a rectangle) stands in the drawing. A text whose characters lie outside
// its record refuses the picture: it is never drawn without that text.
TEST_F(MetafileTest, PolyAndSmallTextsAreDrawnAsExtTextOutTextsAreOrThePictureIsRefused)
{
    const QByteArray shiftJisFont = emfRecord(82, {7, -300, 0, 0, 0, 400, qint64(128) << 24, 0},
                                              utf16(QStringLiteral("Font")).leftJustified(64, '\0')) +
                                    emfRecord(37, {7});
    // A PolyTextOut of the texts given (their characters as stored, and their count), each with a
    // spacing of 100 units a character when `spaced`; `past` moves the last text's characters past the record.
    const auto polyText = [](int type, const QList<std::pair<QByteArray, int>> &texts, bool spaced, int past = 0) {
        const qint64 n = texts.size();
        QByteArray emrTexts, stored;
        qint64 offset = 40 + 40 * n;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const auto &[characters, count] = texts[i];
            const QByteArray padded = characters.leftJustified((characters.size() + 3) / 4 * 4, '\0');
            QByteArray dx;
            for (int k = 0; spaced && k < count; ++k)
                dx += QByteArray("\x64\0\0\0", 4);
            const qint64 at = offset + (i + 1 == texts.size() ? past : 0);
            emrTexts += emfRecord(0, {2800, 1550 + 400 * i, count, at, 0, 0, 0, 0, 0, spaced ? offset + padded.size() : 0}).mid(8);
            stored += padded + dx;
            offset += padded.size() + dx.size();
        }
        return emfRecord(type, {0, 0, -1, -1, 1, 0, 0, n}, emrTexts + stored);
    };
    const QByteArray patient = utf16(QStringLiteral("患者")), label = utf16(QStringLiteral("ﾗﾍﾞﾙ")),
                     sjis = toCP932(QStringLiteral("点滴ｶﾅ"));
    const struct {
        const char *what;
        QList<QByteArray> records;
        QStringList drawn; // empty: refused
    } cases[] = {
        {"wide poly text", {polyText(97, {{patient, 2}, {label, 4}}, false)}, {QStringLiteral("患者"), QStringLiteral("ﾗﾍﾞﾙ")}},
        {"wide poly text, spaced", {polyText(97, {{patient, 2}}, true)}, {QStringLiteral("患者")}},
        {"ANSI poly text", {shiftJisFont, polyText(96, {{sjis, int(sjis.size())}, {"Ab", 2}}, true)},
         {QStringLiteral("点滴ｶﾅ"), QStringLiteral("Ab")}},
        {"small text of wide characters", {emfRecord(108, {2800, 1550, 2, 0x100, 1, 0, 0}, patient)}, {QStringLiteral("患者")}},
        {"small text of bytes in a rectangle", {emfRecord(108, {2800, 1550, 3, 0x200, 1, 0, 0, 2800, 1550, 4000, 1900}, "Lbl")},
         {QStringLiteral("Lbl")}},
        {"poly text past its record", {polyText(97, {{patient, 2}, {label, 4}}, false, 400)}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = enhancedMetafile(QString(), QStringLiteral("Arial"), c.records);
        const std::optional<QByteArray> converted = metafile_convert::emf(bytes);
        writeBytes(QStringLiteral("texts.emf"), bytes);
        if (c.drawn.isEmpty()) {
            EXPECT_FALSE(converted);
            EXPECT_EQ(errorOf([] { LoadPicture(QStringLiteral("texts.emf")); }), errInvalidPicture);
            continue;
        }
        ASSERT_TRUE(converted);
        for (const QString &text : c.drawn)
            EXPECT_TRUE(QString::fromUtf8(*converted).contains(QStringLiteral("<![CDATA[") + text + QStringLiteral("]]>")))
                << text.toStdString() << "\n" << converted->toStdString();
        Picture picture;
        ASSERT_EQ(errorOf([&] { picture = LoadPicture(QStringLiteral("texts.emf")); }), 0);
        EXPECT_TRUE(Drawn(picture).inkWithin(QRect(120, 70, 60, 22)));
    }
}

namespace {

// One metafile of the defaults table, written as a WMF and as an EMF in pixels of the screen
// (the WMF's placeable header at 96 units an inch, the EMF in its reference device's pixels) on a
// picture of 200 x 100 pixels.
struct DefaultsCase {
    const char *name;
    std::function<void(WmfWriter &)> wmf;
    std::function<void(EmfWriter &)> emf;
    std::vector<std::pair<QPoint, QRgb>> pixels; // what the place shows, on a coloured surface
    std::vector<QRect> inked;                    // places holding some dark ink (texts, thin lines)
    std::vector<QRect> covered;                   // places wholly painted over (a text's background box)
    int wmfScale = 1;                            // logical units a pixel of the WMF
};

} // namespace

// A metafile that selects nothing is drawn as the device's defaults draw it: a white solid brush,
// a black pen a pixel wide, a white opaque background behind texts, black texts, units of the
// device's pixels. Drawn on a coloured surface, so a hollow fill or a transparent text shows.
TEST_F(MetafileTest, AMetafileThatSelectsNothingDrawsWithTheDevicesDefaults)
{
    constexpr QRgb Sky = 0xFFC080; // no mixture of black and white
    const QRect frame(20, 20, 160, 60);
    const std::vector<DefaultsCase> cases{
        {"a frame drawn with neither brush nor pen chosen",
         [&](WmfWriter &w) { w.rectangle(frame); }, [&](EmfWriter &e) { e.rectangle(frame); },
         {{{100, 50}, White}, {{22, 50}, White}, {{10, 50}, Sky}, {{190, 50}, Sky}},
         {QRect(19, 45, 3, 10), QRect(178, 45, 3, 10), QRect(95, 19, 10, 3)},
         {}},
        {"a frame with a text inside, only a font chosen",
         [&](WmfWriter &w) { w.font(-20, "Arial", 0).rectangle(frame).textOut(QPoint(40, 35), "MM"); },
         [&](EmfWriter &e) { e.font(-20, QStringLiteral("Arial")).rectangle(frame).textOut(QPoint(40, 35), QStringLiteral("MM")); },
         {{{100, 70}, White}, {{150, 30}, White}, {{10, 50}, Sky}},
         {QRect(40, 35, 40, 20), QRect(19, 45, 3, 10)},
         {}},
        {"a text on the bare surface in the default background mode",
         [&](WmfWriter &w) { w.font(-20, "Arial", 0).textOut(QPoint(20, 20), "MM"); },
         [&](EmfWriter &e) { e.font(-20, QStringLiteral("Arial")).textOut(QPoint(20, 20), QStringLiteral("MM")); },
         {{{100, 70}, Sky}, {{10, 10}, Sky}},
         {QRect(20, 20, 40, 20)},
         {QRect(21, 22, 24, 14)}},
        {"a line with the default pen",
         [&](WmfWriter &w) { w.record(0x0214, {90, 10}).record(0x0213, {90, 190}); },
         [&](EmfWriter &e) { e.line(QPoint(10, 90), QPoint(190, 90)); },
         {{{100, 80}, Sky}},
         {QRect(20, 89, 160, 3)},
         {}},
        {"a text with no font chosen, in units far smaller than a pixel",
         [&](WmfWriter &w) { w.textOut(QPoint(20 * 15, 20 * 15), "MM"); },
         [&](EmfWriter &e) {
             e.record(17, {8}).record(9, {3000, 1500}).record(11, {200, 100}); // twips on the picture's pixels
             e.textOut(QPoint(20 * 15, 20 * 15), QStringLiteral("MM"));
         },
         {{{100, 70}, Sky}, {{20, 60}, Sky}},
         {QRect(20, 20, 40, 18)},
         {QRect(21, 22, 16, 10)},
         15},
    };
    for (const DefaultsCase &c : cases) {
        WmfWriter w(QRect(0, 0, 200 * c.wmfScale, 100 * c.wmfScale), 96 * c.wmfScale);
        c.wmf(w);
        EmfWriter e(QSize(200, 100));
        c.emf(e);
        for (const auto &[file, bytes] : {std::pair{QStringLiteral("defaults.wmf"), w.bytes()},
                                          std::pair{QStringLiteral("defaults.emf"), e.bytes()}}) {
            const std::string name = std::string(c.name) + " (" + file.toStdString() + ")";
            writeBytes(file, bytes);
            Picture picture;
            ASSERT_EQ(errorOf([&] { picture = LoadPicture(file); }), 0) << name;
            Screen s(200, 100);
            s.canvas.setBackColor(0x80C0FF); // Sky, as a colour number
            s.canvas.Cls();
            s.canvas.PaintPicture(picture, 0, 0, picture.Width(), picture.Height());
            for (const auto &[at, colour] : c.pixels)
                EXPECT_EQ(s.at(at.x(), at.y()), colour) << name << " at " << at.x() << "," << at.y();
            for (const QRect &r : c.inked)
                EXPECT_TRUE(s.inkWithin(r)) << name;
            for (const QRect &r : c.covered)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        if (s.at(x, y) == Sky) {
                            ADD_FAILURE() << name << ": the surface shows through at " << x << "," << y;
                            y = r.bottom();
                            break;
                        }
        }
    }
}
