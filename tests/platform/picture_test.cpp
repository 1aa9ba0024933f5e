#include "support/fixture.h"
#include "support/pictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <sys/stat.h>
#include <zlib.h>

#include "platform/print/canvas.h"
#include "platform/print/picture.h"
#include "platform/system/runtime.h"

using namespace platform;

namespace {

QImage redImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// A GIF of one white pixel.
const QByteArray OnePixelGif = QByteArray::fromHex(
    "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

// A bitmap header that claims `side` x `side` pixels.
QByteArray hugeBitmapHeader(quint32 side = 40000)
{
    QByteArray b = QByteArray::fromHex("424d") + QByteArray(12, '\0') + QByteArray(40, '\0');
    auto put32 = [&b](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    b[26] = 1;  // planes
    b[28] = 24; // bits per pixel
    return b;
}

} // namespace

TEST_F(SoltenaTest, PicturesOfEveryOfferedFormatLoadWithTheirSizeInTwips)
{
    ASSERT_TRUE(redImage(20, 10).save(path("a.bmp")));
    ASSERT_TRUE(redImage(20, 10).save(path("a.png")));
    ASSERT_TRUE(redImage(20, 10).save(path("a.jpg")));
    ASSERT_TRUE(redImage(16, 16).save(path("a.ico")));
    QByteArray cursor = readBytes("a.ico");
    cursor[2] = 2; // the same directory marked as a cursor
    writeBytes("a.cur", cursor);
    writeBytes("a.gif", OnePixelGif);
    writeBytes("a.rle", readBytes("a.bmp")); // the format is taken from the content, not the name
    QDir().mkdir(path("pics"));
    QFile::copy(path("a.png"), path("pics/b.png"));

    const struct {
        QString path;
        double width, height;
    } cases[] = {
        {QStringLiteral(".\\a.bmp"), 300, 150}, {QStringLiteral("a.png"), 300, 150},
        {QStringLiteral("a.jpg"), 300, 150},    {QStringLiteral("a.ico"), 240, 240},
        {QStringLiteral("a.cur"), 240, 240},    {QStringLiteral("a.gif"), 15, 15},
        {QStringLiteral("a.rle"), 300, 150},    {QStringLiteral(".\\pics\\b.png"), 300, 150},
    };
    for (const auto &c : cases) {
        Picture picture;
        EXPECT_EQ(errorOf([&] { picture = LoadPicture(c.path); }), 0) << c.path.toStdString();
        EXPECT_FALSE(picture.isEmpty()) << c.path.toStdString();
        EXPECT_EQ(picture.Width(), c.width) << c.path.toStdString();
        EXPECT_EQ(picture.Height(), c.height) << c.path.toStdString();
    }
    EXPECT_EQ(LoadPicture(QStringLiteral("a.png")).toImage(QSize(100, 100)).pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(SoltenaTest, AFailedLoadLeavesTheHolderEmptyWithACatchableError)
{
    ASSERT_TRUE(redImage(20, 10).save(path("a.png")));
    writeText("notes.txt", {QStringLiteral("これは画像ではない")});
    writeBytes("cut.png", readBytes("a.png").left(40));
    writeBytes("huge.bmp", hugeBitmapHeader());
    // Within the format's bounds, but its reader decodes it only whole, beyond the memory allowed.
    writeBytes("big.bmp", hugeBitmapHeader(16000));
    writeBytes("logo.wmf", QByteArray::fromHex("d7cdc69a0000") + QByteArray(40, '\0'));
    QByteArray emf = QByteArray::fromHex("01000000") + QByteArray(36, '\0') + QByteArray(" EMF") + QByteArray(40, '\0');
    writeBytes("logo.emf", emf);
    QDir().mkdir(path("folder.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);

    const struct {
        QString path;
        int error;
    } cases[] = {
        {QStringLiteral("missing.png"), errFileNotFound}, {QStringLiteral("notes.txt"), errInvalidPicture},
        {QStringLiteral("cut.png"), errInvalidPicture},   {QStringLiteral("huge.bmp"), errInvalidPicture},
        {QStringLiteral("big.bmp"), errPictureTooLarge},
        {QStringLiteral("logo.wmf"), errInvalidPicture},  {QStringLiteral("logo.emf"), errInvalidPicture},
        {QStringLiteral("folder.png"), errPathFileAccess}, {QStringLiteral("pipe.png"), errPathFileAccess},
    };
    for (const auto &c : cases) {
        Picture picture = LoadPicture(QStringLiteral("a.png"));
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(errorOf([&] { picture.load(c.path); }), c.error) << c.path.toStdString();
        EXPECT_TRUE(picture.isEmpty()) << c.path.toStdString(); // the earlier picture is gone
        EXPECT_LT(timer.elapsed(), 5000) << c.path.toStdString();
        // A name that is no regular file is named by its error, for the box that reports it.
        if (c.error == errPathFileAccess) {
            try {
                picture.load(c.path);
            } catch (const PlatformError &e) {
                EXPECT_EQ(e.file(), path(c.path));
            }
        }
    }

    Picture picture = LoadPicture(QStringLiteral("a.png"));
    EXPECT_EQ(errorOf([&] { picture.load(QString()); }), 0); // an empty path empties the holder
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_EQ(picture.Width(), 0);
}

// Pictures within a format's bounds that hold far more pixels than any label shows (the largest a
// format describes, a page scanned at 600 dots per inch, a one-bit drawing as large) load, and
// are drawn whole or in part from what the place shows: each band of the picture where it lies,
// decoded at no more pixels than the place has.
TEST_F(SoltenaTest, PicturesAsLargeAsAFormatDescribesAreDrawnFromThePartShown)
{
    constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Red = 0xFF0000, Blue = 0x0000FF, Green = 0x00FF00;
    const struct {
        const char *name;
        int width, height;
        QByteArray png;
        QRgb quarters[4]; // top left, top right, bottom left, bottom right
    } cases[] = {
        {"16384 x 16384 in colour", 16384, 16384,
         testing_support::bandedPng(16384, 16384, 2, 8, testing_support::rgbRow(16384, Qt::red, Qt::blue),
                                    testing_support::rgbRow(16384, Qt::green, Qt::white)),
         {Red, Blue, Green, White}},
        {"an A4 page scanned at 600 dpi in grey", 4960, 7016,
         testing_support::bandedPng(4960, 7016, 0, 8, testing_support::greyRow(4960, 0, 255),
                                    testing_support::greyRow(4960, 255, 0)),
         {Black, White, White, Black}},
        {"16384 x 16384 in one bit", 16384, 16384,
         testing_support::bandedPng(16384, 16384, 0, 1, testing_support::bitRow(16384, false, true),
                                    testing_support::bitRow(16384, true, false)),
         {Black, White, White, Black}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes("large.png", c.png);
        Picture picture;
        ASSERT_EQ(errorOf([&] { picture = LoadPicture(QStringLiteral("large.png")); }), 0);
        EXPECT_EQ(picture.Width(), c.width * 15.0);
        EXPECT_EQ(picture.Height(), c.height * 15.0);
        // Whole, on a place of 200 x 200 pixels.
        PictureCanvas screen;
        screen.setSize(3000, 3000);
        screen.PaintPicture(picture, 0, 0, 3000, 3000);
        auto at = [&](int x, int y) { return screen.image().pixel(x, y) & 0xFFFFFF; };
        EXPECT_EQ(at(50, 50), c.quarters[0]);
        EXPECT_EQ(at(150, 50), c.quarters[1]);
        EXPECT_EQ(at(50, 150), c.quarters[2]);
        EXPECT_EQ(at(150, 150), c.quarters[3]);
        // The lower right quarter alone, as a clipping area gives it.
        const double w = c.width * 15.0, h = c.height * 15.0;
        screen.Cls();
        screen.PaintPicture(picture, 0, 0, 3000, 3000, w / 2, h / 2, w / 2, h / 2);
        EXPECT_EQ(at(20, 20), c.quarters[3]);
        EXPECT_EQ(at(180, 180), c.quarters[3]);
        // What is decoded for it is no larger than the place.
        const Raster::Part part = picture.raster()->decode(QRectF(c.width / 2, c.height / 2, c.width / 2, c.height / 2), QSize(200, 200));
        EXPECT_LE(part.image.width(), 200);
        EXPECT_LE(part.image.height(), 200);
    }
}

// The rows read one by one give every colour type and bit depth a PNG writer makes as Qt's own
// reader gives them, whole and in part.
TEST_F(SoltenaTest, PngRowsReadOneByOneMatchQtsReader)
{
    QImage source(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, x % 3 ? 255 : 128));
    const struct {
        const char *name;
        QImage image;
    } cases[] = {
        {"RGB", source.convertToFormat(QImage::Format_RGB32)},
        {"RGBA", source},
        {"16-bit RGBA", source.convertToFormat(QImage::Format_RGBA64)},
        {"grey", source.convertToFormat(QImage::Format_Grayscale8)},
        {"16-bit grey", source.convertToFormat(QImage::Format_Grayscale16)},
        {"palette", source.convertToFormat(QImage::Format_Indexed8)},
        {"one bit", source.convertToFormat(QImage::Format_Mono)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.image.save(path("rows.png")));
        const QImage expected = QImage(path("rows.png")).convertToFormat(QImage::Format_ARGB32);
        const QByteArray png = readBytes("rows.png");
        const QImage whole = decodePngPart(png, QRect(0, 0, 37, 23), QSize(37, 23));
        ASSERT_FALSE(whole.isNull());
        EXPECT_EQ(whole, expected);
        const QImage part = decodePngPart(png, QRect(5, 7, 20, 10), QSize(20, 10));
        EXPECT_EQ(part, expected.copy(5, 7, 20, 10));
        // A file cut short of its last row is no picture.
        EXPECT_TRUE(decodePngPart(png.left(png.size() - 20), QRect(0, 0, 37, 23), QSize(37, 23)).isNull());
        // Nor is one whose rows' check sum is wrong, though the chunk around them checks right.
        QByteArray damaged = png;
        const qsizetype idat = damaged.indexOf("IDAT"), dataEnd = damaged.size() - 12 - 4;
        ASSERT_EQ(idat, damaged.lastIndexOf("IDAT"));
        damaged[dataEnd - 1] = char(damaged[dataEnd - 1] ^ 1);
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(damaged.constData() + idat), uInt(dataEnd - idat))),
                     damaged.data() + dataEnd);
        EXPECT_TRUE(decodePngPart(damaged, QRect(0, 0, 37, 23), QSize(37, 23)).isNull());
    }
}
