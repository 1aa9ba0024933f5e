#include "support/fixture.h"
#include "support/metafiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>

#include "platform/canvas.h"
#include "platform/picture.h"
#include "platform/printers.h"
#include "platform/runtime.h"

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
    // The line's pen: EMF pens come out one pixel wide and smoothed (see the report of the converter).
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
    ASSERT_TRUE(render.waitForFinished(30000));
    QImage page(path(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // The printable area starts at the paper's corner on the PDF printer.
    const QImage logo = LoadPicture(QStringLiteral("logo.wmf")).toImage(); // the same check sees a raster picture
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
