/*
 * Reads a picture file whole into memory, turns metafiles away by their leading bytes, and decodes
 * the rest with QImageReader into the holder's image. The file size is checked before any buffer
 * is allocated, and the decoder has its own memory limit. Each failing stage throws PlatformError,
 * and the image is stored only after decoding succeeds.
 */
#include "platform/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/runtime.h"

namespace platform {

namespace {

// A picture path comes from format files and the database: it is read only as a picture,
// from a regular file, and decoded within fixed limits.
constexpr qint64 MaxPictureFileBytes = 64 * 1024 * 1024;
constexpr int MaxDecodedMegabytes = 128;

// The caller checks that at + 3 is inside the array. The uchar casts stop bytes of 0x80 and above
// from sign-extending into the higher bits.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}
quint16 le16(const QByteArray &b, int at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); }

bool isMetafile(const QByteArray &b)
{
    if (b.size() >= 4 && le32(b, 0) == 0x9AC6CDD7u) // placeable metafile
        return true;
    // Bytes 01 00 09 00 00 03 read as 1, 9 and 0x0300, so they match.
    if (b.size() >= 6 && (le16(b, 0) == 1 || le16(b, 0) == 2) && le16(b, 2) == 9 &&
        (le16(b, 4) == 0x0100 || le16(b, 4) == 0x0300))
        return true;
    return b.size() >= 44 && le32(b, 0) == 1 && b.mid(40, 4) == " EMF"; // enhanced metafile
}

QByteArray readRegularFile(const QString &local)
{
    const QByteArray name = QFile::encodeName(local);
    // Non-blocking, so that a pipe or device named by the path cannot stall the program.
    int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            throw PlatformError(errFileNotFound);
        throw PlatformError(errPathFileAccess);
    }
    // Closes the descriptor on every way out, including the throws below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Checked on the open descriptor, not the path, so the file tested is the file read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw PlatformError(errPathFileAccess);
    if (st.st_size > MaxPictureFileBytes)
        throw PlatformError(errInvalidPicture, QStringLiteral("ピクチャが不正です。ファイルが大きすぎます。"));
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    // A read may return fewer bytes than asked, so it repeats until the size from fstat is reached
    // or the file ends early.
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw PlatformError(errPathFileAccess);
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace

Picture::Picture(QImage image) : image_(std::move(image)) {}

void Picture::load(const QString &path)
{
    clear();
    if (path.isEmpty())
        return;
    QByteArray bytes = readRegularFile(localPath(path));
    if (isMetafile(bytes))
        throw PlatformError(errInvalidPicture,
                            QStringLiteral("ピクチャが不正です。メタファイル (WMF, EMF) はこのシステムでは表示できません。"));
    // The buffer refers to bytes without copying, so bytes must outlive the reader.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(MaxDecodedMegabytes);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw PlatformError(errInvalidPicture);
    image_ = std::move(image);
}

Picture LoadPicture(const QString &path)
{
    Picture picture;
    picture.load(path);
    return picture;
}

} // namespace platform
