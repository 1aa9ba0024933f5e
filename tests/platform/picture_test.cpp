#include "support/fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <sys/stat.h>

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

// A bitmap header that claims 40000 x 40000 pixels.
QByteArray hugeBitmapHeader()
{
    QByteArray b = QByteArray::fromHex("424d") + QByteArray(12, '\0') + QByteArray(40, '\0');
    auto put32 = [&b](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 40000);
    put32(22, 40000);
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
    EXPECT_EQ(LoadPicture(QStringLiteral("a.png")).image().pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(SoltenaTest, AFailedLoadLeavesTheHolderEmptyWithACatchableError)
{
    ASSERT_TRUE(redImage(20, 10).save(path("a.png")));
    writeText("notes.txt", {QStringLiteral("これは画像ではない")});
    writeBytes("cut.png", readBytes("a.png").left(40));
    writeBytes("huge.bmp", hugeBitmapHeader());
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
