#include "platform/print/picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <map>
#include <tuple>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/paths.h"
#include "platform/system/runtime.h"

namespace platform {

namespace {

// A picture path comes from format files and the database: it is read only as a picture,
// from a regular file, and decoded within fixed limits.
constexpr qint64 MaxPictureFileBytes = 64 * 1024 * 1024;
constexpr int MaxDecodedMegabytes = 128;
constexpr qsizetype HeadBytes = 64;
const QString TooLargeText = QStringLiteral("ピクチャが不正です。ファイルが大きすぎます。");

// An open picture file, checked to be a regular file.
class PictureFile {
public:
    explicit PictureFile(const QString &local)
    {
        fd_ = openRegularFile(local, O_RDONLY);
        ::fstat(fd_, &st_);
    }
    ~PictureFile() { ::close(fd_); }
    PictureFile(const PictureFile &) = delete;
    PictureFile &operator=(const PictureFile &) = delete;

    const struct stat &status() const { return st_; }

    // The first bytes, which tell a metafile by its header.
    QByteArray head() const
    {
        QByteArray bytes(HeadBytes, Qt::Uninitialized);
        ssize_t n;
        do
            n = ::pread(fd_, bytes.data(), size_t(bytes.size()), 0);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            throw PlatformError(errPathFileAccess);
        bytes.truncate(qsizetype(n));
        return bytes;
    }

    QByteArray read() const
    {
        if (st_.st_size > MaxPictureFileBytes)
            throw PlatformError(errInvalidPicture, TooLargeText);
        QByteArray bytes;
        bytes.resize(qsizetype(st_.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd_, bytes.data() + got, size_t(bytes.size() - got));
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

private:
    int fd_ = -1;
    struct stat st_ {};
};

// Converted metafiles by file (path, size, time): a print run or a preview loads the same
// pictures again and again, and converting costs far more than drawing. A file that could not be
// converted is remembered too, with the reason it was refused, so a damaged file is not converted
// again on every print and each load says the same.
class MetafileCache {
public:
    using Key = std::tuple<QString, qint64, qint64, qint64>;
    struct Entry {
        std::shared_ptr<const Metafile> metafile; // null: refused
        QString refusal;                          // why, when not the picture error's own words
    };
    static Key key(const QString &local, const struct stat &st)
    {
        return {QFileInfo(local).absoluteFilePath(), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                qint64(st.st_mtim.tv_nsec)};
    }
    const Entry *find(const Key &k) const
    {
        auto it = entries_.find(k);
        return it == entries_.end() ? nullptr : &it->second;
    }
    void add(const Key &k, Entry e)
    {
        if (entries_.size() >= MaxEntries) // a long session meets few distinct pictures; start afresh
            entries_.clear();
        entries_[k] = std::move(e);
    }

private:
    static constexpr size_t MaxEntries = 64;
    std::map<Key, Entry> entries_;
};

MetafileCache &metafileCache()
{
    static MetafileCache cache;
    return cache;
}

} // namespace

Picture::Picture(QImage image) : image_(std::move(image)) {}

Picture::Picture(std::shared_ptr<const Metafile> metafile) : metafile_(std::move(metafile)) {}

void Picture::load(const QString &path)
{
    clear();
    if (path.isEmpty())
        return;
    const QString local = localFileNamed(path);
    const PictureFile file(local);
    const MetafileCache::Key key = MetafileCache::key(local, file.status());
    if (const MetafileCache::Entry *known = metafileCache().find(key)) {
        if (!known->metafile)
            throw PlatformError(errInvalidPicture, known->refusal);
        metafile_ = known->metafile;
        return;
    }
    // A metafile too large to convert is refused by its size before it is read, and remembered as
    // a failed conversion is: a print run loads it for every copy.
    if (metafileKind(file.head()) != MetafileKind::None && file.status().st_size > MaxMetafileBytes) {
        metafileCache().add(key, {nullptr, TooLargeText});
        throw PlatformError(errInvalidPicture, TooLargeText);
    }
    QByteArray bytes = file.read();
    if (metafileKind(bytes) != MetafileKind::None) {
        std::shared_ptr<const Metafile> metafile = Metafile::convert(bytes);
        metafileCache().add(key, {metafile, {}});
        if (!metafile)
            throw PlatformError(errInvalidPicture);
        metafile_ = std::move(metafile);
        return;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(MaxDecodedMegabytes);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw PlatformError(errInvalidPicture);
    image_ = std::move(image);
}

QImage Picture::toImage(const QSize &most) const
{
    const QSize bound = most.expandedTo(QSize(1, 1));
    if (!metafile_)
        return image_.width() <= bound.width() && image_.height() <= bound.height() ? image_
                                                                                   : image_.copy(QRect(QPoint(0, 0), bound));
    const QSizeF native = pixelSize();
    const QSize size = native.toSize().expandedTo(QSize(1, 1)).boundedTo(bound);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    metafile_->render(painter, QRectF(QPointF(0, 0), native));
    return image;
}

Picture LoadPicture(const QString &path)
{
    Picture picture;
    picture.load(path);
    return picture;
}

} // namespace platform
