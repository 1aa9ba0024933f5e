#include "platform/print/picture.h"

#include <QFile>
#include <QFileInfo>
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
constexpr qsizetype HeadBytes = 64;
const QString TooLargeText = QStringLiteral("ピクチャが不正です。ファイルが大きすぎます。");
// What a picture too large to read is refused for: its size and the limit it passed.
QString fileTooLargeText(qint64 bytes)
{
    return QStringLiteral("ファイルの大きさ＝ %1 MB（画像ファイルは %2 MB まで）")
        .arg((bytes + (1 << 20) - 1) >> 20)
        .arg(MaxPictureFileBytes >> 20);
}
// A header wider or taller than any format describes is named by that limit, not by memory.
QString decodeTooLargeText(QSize size)
{
    const QString limit = size.width() > MaxPictureSide || size.height() > MaxPictureSide
                              ? QStringLiteral("幅・高さとも %1 ピクセルまで").arg(MaxPictureSide)
                              : QStringLiteral("この形式の画像は展開して %1 MB まで").arg(MaxDecodedMegabytes);
    return QStringLiteral("画像の大きさ＝ %1 × %2 ピクセル（%3）").arg(size.width()).arg(size.height()).arg(limit);
}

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
            throw PlatformError(errPictureTooLarge, fileTooLargeText(st_.st_size));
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

// Pictures by file (path, size, time): a print run, a preview or the opening of each patient loads
// the same pictures again and again, and converting a metafile or reading a large picture through
// once costs far more than drawing it. A file that was refused is remembered too, with the reason,
// so a damaged file is not read again on every print and each load says the same.
class PictureCache {
public:
    using Key = std::tuple<QString, qint64, qint64, qint64>;
    struct Entry {
        std::shared_ptr<const Metafile> metafile;
        std::shared_ptr<const Raster> raster; // both null: refused
        int error = errInvalidPicture;
        QString refusal; // why, when not the picture error's own words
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
        // A long session meets few distinct pictures, and keeps only so many files' bytes: past
        // either it starts afresh.
        const qint64 bytes = e.raster ? e.raster->heldBytes() : 0;
        if (entries_.size() >= MaxEntries || rasterBytes_ + bytes > MaxRasterBytes) {
            entries_.clear();
            rasterBytes_ = 0;
        }
        rasterBytes_ += bytes;
        entries_[k] = std::move(e);
    }

private:
    static constexpr size_t MaxEntries = 64;
    static constexpr qint64 MaxRasterBytes = 256LL * 1024 * 1024;
    std::map<Key, Entry> entries_;
    qint64 rasterBytes_ = 0;
};

PictureCache &pictureCache()
{
    static PictureCache cache;
    return cache;
}

} // namespace

Picture::Picture(QImage image)
{
    if (!image.isNull())
        raster_ = std::make_shared<const Raster>(std::move(image));
}

Picture::Picture(std::shared_ptr<const Metafile> metafile) : metafile_(std::move(metafile)) {}

void Picture::load(const QString &path)
{
    clear();
    if (path.isEmpty())
        return;
    const QString local = localFileNamed(path);
    const PictureFile file(local);
    const PictureCache::Key key = PictureCache::key(local, file.status());
    if (const PictureCache::Entry *known = pictureCache().find(key)) {
        if (!known->metafile && !known->raster)
            throw PlatformError(known->error, known->refusal);
        metafile_ = known->metafile;
        raster_ = known->raster;
        return;
    }
    // A metafile too large to convert is refused by its size before it is read, and remembered as
    // a failed conversion is: a print run loads it for every copy.
    if (metafileKind(file.head()) != MetafileKind::None && file.status().st_size > MaxMetafileBytes) {
        pictureCache().add(key, {nullptr, nullptr, errInvalidPicture, TooLargeText});
        throw PlatformError(errInvalidPicture, TooLargeText);
    }
    QByteArray bytes = file.read();
    if (metafileKind(bytes) != MetafileKind::None) {
        std::shared_ptr<const Metafile> metafile = Metafile::convert(bytes);
        pictureCache().add(key, {metafile, nullptr, errInvalidPicture, {}});
        if (!metafile)
            throw PlatformError(errInvalidPicture);
        metafile_ = std::move(metafile);
        return;
    }
    Raster::Open opened = Raster::open(std::move(bytes));
    if (opened.opened == Raster::Opened::TooLarge) {
        pictureCache().add(key, {nullptr, nullptr, errPictureTooLarge, decodeTooLargeText(opened.size)});
        throw PlatformError(errPictureTooLarge, decodeTooLargeText(opened.size));
    }
    pictureCache().add(key, {nullptr, opened.raster, errInvalidPicture, {}});
    if (!opened.raster)
        throw PlatformError(errInvalidPicture);
    raster_ = std::move(opened.raster);
}

QImage Picture::toImage(const QSize &most) const
{
    const QSize bound = most.expandedTo(QSize(1, 1));
    if (raster_) {
        const QRect part(QPoint(0, 0), raster_->size().boundedTo(bound));
        const Raster::Part decoded = raster_->decode(part, part.size());
        return decoded.image.isNull() ? QImage() : decoded.image.copy(decoded.source.toAlignedRect());
    }
    if (!metafile_)
        return {};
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
