#include "platform/print/raster.h"
#include "platform/print/raster_reduce.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cmath>

namespace platform {

namespace {

// The whole of a picture decoded whole is kept at most this large when it is opened: a name plate
// or a label shows no more of it. A part shown larger decodes it again, once, as large as it needs.
constexpr qint64 OpenedPixels = 4LL * 1024 * 1024;

// A size brought within `pixels`, its sides in proportion.
QSize bounded(QSize size, qint64 pixels = MaxDecodedPixels)
{
    const qint64 has = qint64(size.width()) * size.height();
    if (has <= pixels)
        return size;
    const double k = std::sqrt(double(pixels) / double(has));
    return QSize(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
}

// The size a Windows bitmap's header gives: Qt's reader calls a header larger than it decodes no
// picture at all, where it is a picture too large.
std::optional<QSize> bitmapSize(const QByteArray &b)
{
    if (!b.startsWith("BM") || b.size() < 26)
        return std::nullopt;
    if (qFromLittleEndian<quint32>(b.constData() + 14) == 12) // the oldest header, of 16-bit sides
        return QSize(qFromLittleEndian<quint16>(b.constData() + 18), qFromLittleEndian<quint16>(b.constData() + 20));
    const auto side = [&](int at) { return int(std::min<qint64>(std::abs(qint64(qFromLittleEndian<qint32>(b.constData() + at))), INT_MAX)); };
    return QSize(side(18), side(22));
}

// A picture of a kind Qt's readers decode whole, shrunk by area to `size`.
QImage decodeByQt(const QByteArray &encoded, QSize size)
{
    QByteArray bytes = encoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(MaxDecodedMegabytes);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    return reduceImage(image, image.rect(), size.boundedTo(image.size()));
}

} // namespace

Raster::Raster(QImage image) : size_(image.size()), whole_(std::move(image)) {}

Raster::Open Raster::open(QByteArray bytes)
{
    std::shared_ptr<Raster> raster(new Raster);
    raster->bytes_ = std::move(bytes);
    QSize size;
    bool interlaced = false, scans = false;
    std::optional<Opened> known = checkPng(raster->bytes_, size, interlaced);
    if (known) {
        // Rows that come in passes are decoded whole, so only once.
        raster->kind_ = interlaced ? Kind::PngWhole : Kind::PngRows;
    } else if ((known = checkJpeg(raster->bytes_, size, scans))) {
        raster->kind_ = scans ? Kind::JpegWhole : Kind::JpegRows;
    } else if (const std::optional<QSize> bitmap = bitmapSize(raster->bytes_);
               bitmap && (bitmap->width() > MaxPictureSide || bitmap->height() > MaxPictureSide)) {
        return {nullptr, Opened::TooLarge, *bitmap};
    } else {
        QBuffer buffer(&raster->bytes_);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (!reader.canRead())
            return {nullptr, Opened::NotAPicture, size};
        size = reader.size();
        known = size.isEmpty() ? Opened::NotAPicture
                : size.width() > MaxPictureSide || size.height() > MaxPictureSide ? Opened::TooLarge
                                                                                     : Opened::Picture;
    }
    if (*known != Opened::Picture)
        return {nullptr, *known, size};
    raster->size_ = size;
    const QRect whole(QPoint(0, 0), size);
    if (raster->whole()) {
        // Decoded now, which tells a damaged file at once, and kept for the parts shown.
        if (!raster->keepWhole(bounded(size, OpenedPixels))) {
            // Beyond what a reader may take at once: not a broken file but too large a one. A PNG
            // or JPEG had its memory checked from its header already: its failure is damage.
            const bool large = raster->kind_ == Kind::QtWhole &&
                               qint64(size.width()) * size.height() * 4 > qint64(MaxDecodedMegabytes) << 20;
            return {nullptr, large ? Opened::TooLarge : Opened::NotAPicture, size};
        }
    } else if (raster->kind_ == Kind::JpegRows) {
        // Its rows read through once at a small size tell a damaged file now, not on a label.
        const QSize check = size.scaled(QSize(64, 64), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)).boundedTo(size);
        QRectF covered;
        if (decodeJpegPart(raster->bytes_, whole, check, covered).isNull())
            return {nullptr, Opened::NotAPicture, size};
    }
    return {raster, Opened::Picture, size};
}

qint64 Raster::heldBytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_.size() + whole_.sizeInBytes();
}

bool Raster::keepWhole(QSize size) const
{
    size = size.boundedTo(bounded(size_));
    if (!whole_.isNull() && whole_.width() >= size.width() && whole_.height() >= size.height())
        return true;
    if (bytes_.isEmpty())
        return !whole_.isNull();
    size = size.expandedTo(whole_.size());
    const QRect all(QPoint(0, 0), size_);
    QImage image;
    QRectF covered;
    switch (kind_) {
    case Kind::PngWhole: image = decodePngPart(bytes_, all, size); break;
    case Kind::JpegWhole: image = decodeJpegPart(bytes_, all, size, covered); break;
    default: image = decodeByQt(bytes_, size); break;
    }
    if (image.isNull())
        return false;
    whole_ = std::move(image);
    return true;
}

Raster::Reduced Raster::decodeRows(const QRect &part, QSize size) const
{
    if (kind_ == Kind::PngRows)
        return {decodePngPart(bytes_, part, size), QRectF(part)};
    Reduced reduced;
    reduced.image = decodeJpegPart(bytes_, part, size, reduced.covered);
    return reduced;
}

Raster::Reduced Raster::fromWhole(const QRect &part, QSize size) const
{
    // The whole picture at the scale this part is shown at.
    const QSize wanted(int(std::ceil(double(size_.width()) * size.width() / part.width())),
                       int(std::ceil(double(size_.height()) * size.height() / part.height())));
    if (!keepWhole(wanted))
        return {};
    const double sx = double(whole_.width()) / size_.width(), sy = double(whole_.height()) / size_.height();
    const QRect kept = QRectF(part.x() * sx, part.y() * sy, part.width() * sx, part.height() * sy).toAlignedRect().intersected(whole_.rect());
    const QRectF covered(kept.x() / sx, kept.y() / sy, kept.width() / sx, kept.height() / sy);
    const QSize shown = shownOver(part, size, covered).boundedTo(kept.size());
    if (shown == kept.size()) // as it is kept: the surface takes the part from it
        return {whole_, QRectF(QPointF(0, 0), QSizeF(size_))};
    return {reduceImage(whole_, kept, shown), covered};
}

Raster::Part Raster::decode(const QRectF &part, QSize shown) const
{
    const QRect aligned = part.toAlignedRect().intersected(QRect(QPoint(0, 0), size_));
    if (aligned.isEmpty())
        return {};
    const QSize size = bounded(shown.boundedTo(aligned.size()).expandedTo(QSize(1, 1)));
    std::lock_guard lock(mutex_);
    const Reduced *reduced = nullptr;
    for (const Decoded &d : decoded_)
        if (d.part == aligned && d.size == size && !d.reduced.image.isNull())
            reduced = &d.reduced;
    if (!reduced) {
        Decoded &d = decoded_[nextDecoded_++ % decoded_.size()];
        d = {aligned, size, whole() ? fromWhole(aligned, size) : decodeRows(aligned, size)};
        reduced = &d.reduced;
    }
    if (reduced->image.isNull())
        return {};
    // The part's place within what is decoded, in the decoded image's pixels.
    const double kx = reduced->image.width() / reduced->covered.width(), ky = reduced->image.height() / reduced->covered.height();
    return {reduced->image, QRectF((part.x() - reduced->covered.x()) * kx, (part.y() - reduced->covered.y()) * ky,
                                   part.width() * kx, part.height() * ky)};
}

} // namespace platform
