#include "support/fixture.h"
#include "support/metafiles.h"
#include "support/pictures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QtEndian>

#include <sys/stat.h>
#include <zlib.h>

#include "platform/print/canvas.h"
#include "platform/print/picture.h"
#include "platform/system/runtime.h"
#include "support/waits.h"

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

// A bitmap file of `width` x `height` pixels at `bits` a pixel, with its palette and `pixels`.
QByteArray bitmapFile(int width, int height, int bits, const QByteArray &pixels, quint32 compression = 0,
                      const QByteArray &palette = {})
{
    const QByteArray info = testing_support::bitmapInfo(width, height, bits, compression, quint32(palette.size() / 4));
    QByteArray b = QByteArray::fromHex("424d") + QByteArray(12, '\0');
    qToLittleEndian(quint32(b.size() + info.size() + palette.size() + pixels.size()), b.data() + 2);
    qToLittleEndian(quint32(b.size() + info.size() + palette.size()), b.data() + 10);
    return b + info + palette + pixels;
}

// A bitmap header that claims `side` x `side` pixels.
QByteArray hugeBitmapHeader(quint32 side = 40000) { return bitmapFile(int(side), int(side), 24, {}); }

// How far two pictures' ink (distance from white) lies apart: on average and at most.
struct InkApart {
    double mean = 0;
    int most = 0;
};
InkApart inkApart(const QImage &a, const QImage &b)
{
    InkApart apart;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            apart.mean += d;
            apart.most = std::max(apart.most, d);
        }
    apart.mean /= double(a.width()) * a.height();
    return apart;
}


using testing_support::written;

} // namespace

// Every kind of picture is shrunk by the area each pixel covers, in one step from its own pixels:
// a ruled form with text, shrunk by steps its lines' spacings do not divide, whole and in part,
// shows every line as the grey a plain area reduction of the same picture gives, where it lies,
// whether the form is small or larger than a name plate ever shows.
TEST_F(SoltenaTest, EveryKindOfPictureIsShrunkByTheAreaEachPixelCovers)
{
    for (const QSize size : {QSize(1000, 700), QSize(2600, 1820)}) {
        SCOPED_TRACE(size.width());
        const QImage form = testing_support::ruledForm(size);
        const QImage mono = form.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        const struct {
            const char *name;
            QByteArray bytes;
            int most; // how far apart at most, in grey levels
        } kinds[] = {
            {"PNG one bit", written(mono, "png"), 1},
            {"PNG grey", written(form.convertToFormat(QImage::Format_Grayscale8), "png"), 1},
            {"PNG palette", written(form.convertToFormat(QImage::Format_Indexed8), "png"), 1},
            {"PNG interlaced", testing_support::interlacedPng(form), 1},
            {"JPEG", written(form, "jpeg"), 40},
            {"JPEG progressive", written(form, "jpeg", true), 40},
            {"TIFF", written(form, "tiff"), 1},
            {"BMP one bit", written(mono, "bmp"), 1},
            {"GIF", testing_support::greyGif(form), 1},
        };
        // Parts and places of a form 1000 pixels wide, in proportion for a larger one.
        const double k = size.width() / 1000.0;
        const struct {
            QRectF part; // in the picture's pixels
            QSizeF place;
        } places[] = {
            {QRectF(0, 0, 1000, 700), QSizeF(97, 68)},
            {QRectF(0, 0, 1000, 700), QSizeF(150, 105)},
            {QRectF(0, 0, 1000, 700), QSizeF(433, 303)},
            {QRectF(137, 91, 600, 420), QSizeF(90, 63)},
        };
        // The plain reductions of each picture decoded, made once for the kinds that decode alike.
        std::vector<std::pair<QImage, std::vector<QImage>>> plain;
        for (const auto &kind : kinds) {
            SCOPED_TRACE(kind.name);
            writeBytes("form.pic", kind.bytes);
            Picture picture;
            ASSERT_EQ(errorOf([&] { picture = LoadPicture(QStringLiteral("form.pic")); }), 0);
            const QImage decoded = QImage::fromData(kind.bytes).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(decoded.size(), size);
            auto reduced = std::find_if(plain.begin(), plain.end(), [&](const auto &r) { return r.first == decoded; });
            if (reduced == plain.end()) {
                std::vector<QImage> images;
                for (const auto &place : places)
                    images.push_back(testing_support::areaReduced(decoded, QRectF(place.part.topLeft() * k, place.part.size() * k).toRect(),
                                                                  (place.place * k).toSize()));
                reduced = plain.insert(plain.end(), {decoded, images});
            }
            for (size_t i = 0; i < std::size(places); ++i) {
                const QRect p = QRectF(places[i].part.topLeft() * k, places[i].part.size() * k).toRect();
                const QSize shown = (places[i].place * k).toSize();
                SCOPED_TRACE(shown.width());
                PictureCanvas screen;
                screen.setSize(shown.width() * 15, shown.height() * 15);
                screen.PaintPicture(picture, 0, 0, shown.width() * 15, shown.height() * 15, p.x() * 15, p.y() * 15,
                                    p.width() * 15, p.height() * 15);
                const InkApart apart = inkApart(screen.image().copy(QRect(QPoint(0, 0), shown)), reduced->second[i]);
                EXPECT_LE(apart.most, kind.most);
                EXPECT_LE(apart.mean, kind.most / 8.0);
            }
        }
    }
}

// A one-bit drawing as large as a format describes, ruled with one-pixel lines, shrunk onto a
// name plate: every line is there as grey, whole and in part, as the exact share of ink gives it.
TEST_F(SoltenaTest, AOneBitDrawingAsLargeAsAFormatDescribesKeepsEveryLine)
{
    constexpr int Side = 16384, Across = 37, Down = 41; // a line every 37 rows and every 41 columns
    QByteArray plain((Side + 7) / 8, char(0xFF)), ruled(plain.size(), '\0');
    for (int x = 0; x < Side; x += Down)
        plain[x / 8] = char(uchar(plain[x / 8]) & ~(0x80 >> (x % 8)));
    writeBytes("ruled.png", testing_support::patternedPng(Side, Side, 0, 1, {plain, ruled}, [](int y) { return y % Across == 0 ? 1 : 0; }));
    Picture picture;
    ASSERT_EQ(errorOf([&] { picture = LoadPicture(QStringLiteral("ruled.png")); }), 0);
    // The share of rows (or columns) from `from` to `to` that are no line.
    auto clear = [](double from, double to, int period) {
        double lines = 0;
        for (int at = int(std::ceil(from / period)) * period - period; at < to; at += period)
            lines += std::max(0.0, std::min(to, at + 1.0) - std::max(from, double(at)));
        return 1 - lines / (to - from);
    };
    const struct {
        const char *name;
        QRectF part;
    } parts[] = {{"whole", QRectF(0, 0, Side, Side)}, {"the lower right quarter", QRectF(Side / 2, Side / 2, Side / 2, Side / 2)}};
    for (const auto &part : parts) {
        SCOPED_TRACE(part.name);
        constexpr int Place = 200;
        PictureCanvas screen;
        screen.setSize(Place * 15, Place * 15);
        screen.PaintPicture(picture, 0, 0, Place * 15, Place * 15, part.part.x() * 15, part.part.y() * 15,
                            part.part.width() * 15, part.part.height() * 15);
        const double step = part.part.width() / Place;
        int most = 0;
        for (int y = 0; y < Place; ++y)
            for (int x = 0; x < Place; ++x) {
                const double x0 = part.part.x() + x * step, y0 = part.part.y() + y * step;
                const double white = clear(x0, x0 + step, Down) * clear(y0, y0 + step, Across);
                most = std::max(most, std::abs(qGray(screen.image().pixel(x, y)) - int(std::lround(255 * white))));
            }
        EXPECT_LE(most, 1);
    }
}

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
    const QByteArray jpeg = readBytes("a.jpg");
    writeBytes("stray.jpg", jpeg.left(2) + '\0' + jpeg.mid(2)); // a stray byte before its first marker
    writeBytes("png.ico", testing_support::icon(readBytes("a.png"), 20, 10));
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
        {QStringLiteral("stray.jpg"), 300, 150}, {QStringLiteral("png.ico"), 300, 150},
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
        {QStringLiteral("cut.png"), errInvalidPicture},   {QStringLiteral("huge.bmp"), errPictureTooLarge},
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

namespace {

// A JPEG's size as its frame header says it.
QByteArray withJpegSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype at = 2; at + 9 < jpeg.size(); ++at)
        if (uchar(jpeg[at]) == 0xFF && (uchar(jpeg[at + 1]) == 0xC0 || uchar(jpeg[at + 1]) == 0xC2)) {
            qToBigEndian(quint16(height), jpeg.data() + at + 5);
            qToBigEndian(quint16(width), jpeg.data() + at + 7);
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A PNG's header made to say other things, its check sum made right.
QByteArray withPngHeader(const QByteArray &png, int width, int height, int interlace)
{
    QByteArray header = png.mid(16, 13);
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[12] = char(interlace);
    return png.left(8) + testing_support::pngChunk("IHDR", header) + png.mid(33);
}

// An uncompressed grey TIFF whose header says `side` x `side` pixels, holding one row.
QByteArray greyTiff(int side)
{
    QByteArray t("II*\0\x08\0\0\0", 8);
    const struct {
        quint16 tag, type;
        quint32 value;
    } entries[] = {{256, 4, quint32(side)}, {257, 4, quint32(side)}, {258, 3, 8},   {259, 3, 1},
                   {262, 3, 1},            {273, 4, 8 + 2 + 8 * 12 + 4},          {278, 4, quint32(side)},
                   {279, 4, quint32(side)}};
    t += char(8);
    t += char(0);
    for (const auto &e : entries) {
        QByteArray entry(12, '\0');
        qToLittleEndian(e.tag, entry.data());
        qToLittleEndian(e.type, entry.data() + 2);
        qToLittleEndian(quint32(1), entry.data() + 4);
        if (e.type == 3)
            qToLittleEndian(quint16(e.value), entry.data() + 8);
        else
            qToLittleEndian(e.value, entry.data() + 8);
        t += entry;
    }
    return t + QByteArray(4, '\0') + QByteArray(side, char(0x80));
}

} // namespace

// Damaged and oversized pictures of every kind are refused, and pictures as large as a format
// describes loaded and drawn, each within a bound of time and of memory on the process that loads
// it: sizes are judged from the header, allocations are capped, and nothing is decoded whole to
// learn a size.
TEST_F(SoltenaTest, EveryPictureIsBoundedBeforeItIsDecoded)
{
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    const QByteArray png = written(small, "png"), jpeg = written(small, "jpeg"),
                     progressive = written(small, "jpeg", true);
    // A text chunk whose length says 2 GB, after the header.
    const QByteArray bomb = png.left(33) + QByteArray::fromHex("7fffffff") + "tEXt" + QByteArray(600, 'a') + png.mid(33);
    const QByteArray tallRgba = testing_support::bandedPng(16384, 16384, 6, 8, QByteArray(16384 * 4, '\x7f'),
                                                           QByteArray(16384 * 4, '\x20'));
    const QByteArray oneBit = testing_support::bandedPng(16384, 16384, 0, 1, testing_support::bitRow(16384, false, true),
                                                         testing_support::bitRow(16384, true, false));
    const auto strayByte = [](const QByteArray &jpeg) { return jpeg.left(2) + '\0' + jpeg.mid(2); };
    QByteArray wmfRecordTooLong = testing_support::placeableWmf();
    qToLittleEndian(quint32(0x7FFFFFFF), wmfRecordTooLong.data() + 22 + 18); // the first record's size, in words
    QByteArray wmfSizesTooLong = testing_support::placeableWmf();
    for (int at : {22 + 6, 22 + 12}) // the file's size and its largest record's, in words
        qToLittleEndian(quint32(0x7FFFFFFF), wmfSizesTooLong.data() + at);
    const struct {
        const char *name;
        QByteArray bytes;
        int error;
        int megabytes; // the most the process may take beyond what it held
    } cases[] = {
        {"a PNG whose text chunk says 2 GB", bomb, errInvalidPicture, 16},
        {"a PNG of 100000 x 100000 one-bit pixels",
         testing_support::bandedPng(100000, 100000, 0, 1, testing_support::bitRow(100000, false, true),
                                    testing_support::bitRow(100000, true, false)),
         errPictureTooLarge, 16},
        {"a PNG one pixel wider than a format describes", withPngHeader(oneBit, 16385, 16384, 0), errPictureTooLarge, 16},
        {"a PNG whose image data is far longer than its rows", withPngHeader(tallRgba, 16384, 64, 0), errInvalidPicture, 16},
        {"an interlaced PNG of 16384 x 16384 in colour", withPngHeader(tallRgba, 16384, 16384, 1), errPictureTooLarge, 16},
        {"a PNG of 16384 x 16384 one-bit pixels", oneBit, 0, 64},
        {"a JPEG whose header says 65000 x 65000", withJpegSize(jpeg, 65000, 65000), errPictureTooLarge, 16},
        {"a JPEG of 16000 x 16000 cut after its first rows", withJpegSize(jpeg, 16000, 16000), errInvalidPicture, 32},
        {"a progressive JPEG of 16000 x 16000", withJpegSize(progressive, 16000, 16000), errPictureTooLarge, 16},
        {"a progressive JPEG of 8000 x 8000 cut after its first scans", withJpegSize(progressive, 8000, 8000),
         errInvalidPicture, 300},
        // Larger decoded than a picture is held whole, but its scans within bounds: damage, not size.
        {"a progressive JPEG of 8200 x 8200 cut after its first scans", withJpegSize(progressive, 8200, 8200),
         errInvalidPicture, 320},
        {"a BMP whose header says 40000 x 40000", hugeBitmapHeader(), errPictureTooLarge, 16},
        {"a BMP of 16000 x 16000 without its pixels", hugeBitmapHeader(16000), errPictureTooLarge, 16},
        {"a TIFF of 16384 x 16384 without its pixels", greyTiff(16384), errPictureTooLarge, 16},
        {"a TIFF of 8000 x 8000 without its pixels", greyTiff(8000), errInvalidPicture, 300},
        {"a GIF whose header says 16384 x 16384", [] {
             QByteArray gif = testing_support::greyGif(QImage(8, 8, QImage::Format_Grayscale8));
             for (int at : {6, 8, 0x30D + 5, 0x30D + 7})
                 qToLittleEndian(quint16(16384), gif.data() + at);
             return gif;
         }(), errPictureTooLarge, 16},
        {"an icon whose PNG's text chunk says 2 GB", testing_support::icon(bomb, 64, 48), errInvalidPicture, 16},
        {"an icon whose PNG's image data inflates to 1 GB",
         testing_support::icon(withPngHeader(tallRgba, 64, 48, 0), 64, 48), errInvalidPicture, 16},
        {"an icon whose bitmap says 16000 x 8000",
         testing_support::icon(testing_support::bitmapInfo(16000, 16000, 32), 0, 0), errPictureTooLarge, 16},
        {"a cursor whose bitmap of 4000 x 4000 has no rows",
         testing_support::icon(testing_support::bitmapInfo(4000, 8000, 32), 0, 0, true), errInvalidPicture, 16},
        {"a JPEG of 16000 x 16000 with a stray byte after its start, cut after its first rows",
         strayByte(withJpegSize(jpeg, 16000, 16000)), errInvalidPicture, 32},
        {"a progressive JPEG of 16000 x 16000 with a stray byte after its start",
         strayByte(withJpegSize(progressive, 16000, 16000)), errPictureTooLarge, 16},
        {"a progressive JPEG of 11000 x 11000 in 491 scans", testing_support::scansOfJpeg(11000, 491), errInvalidPicture, 300},
        {"a BMP of 188 bytes whose header says 2314 x 7178", bitmapFile(2314, 7178, 24, QByteArray(134, '\x55')),
         errInvalidPicture, 16},
        // Its rows may skip pixels: a few bytes hold the whole picture, which is drawn.
        {"a run-length BMP of 2314 x 7178 whose rows end at once",
         bitmapFile(2314, 7178, 8, QByteArray::fromHex("0001"), 1, QByteArray::fromHex("00000000ffffff00")), 0, 64},
        {"a WMF whose first record says 8 GB", wmfRecordTooLong, errInvalidPicture, 64},
        {"a WMF whose header says it and its largest record are 4 GB", wmfSizesTooLong, errInvalidPicture, 16},
        {"a WMF a million inches wide", testing_support::placeableWmf(1), errInvalidPicture, 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes("case.pic", c.bytes);
        QProcess task;
        task.start(QStringLiteral(PICTURE_TASK), {path("case.pic"), QStringLiteral("960")});
        ASSERT_TRUE(task.waitForFinished(testing_support::awaited()));
        const QList<QByteArray> said = task.readAllStandardOutput().trimmed().split(' ');
        ASSERT_EQ(said.size(), 3) << task.readAllStandardError().toStdString();
        EXPECT_EQ(said[0].toInt(), c.error);
        // About a second each of the processor; generous for a small machine running the tests with
        // sanitizers.
        EXPECT_LE(said[1].toLongLong(), 5000);
        EXPECT_LE(said[2].toLongLong(), qint64(c.megabytes) * 1024);
    }
}
