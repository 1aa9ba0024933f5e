#include "platform/print/raster.h"
#include "platform/print/raster_reduce.h"

#include <cmath>
#include <utility>

namespace platform {

namespace {

// A picture Qt decodes is kept as decoded up to this size, a scanned page in one bit or in grey
// among them; a larger one is decoded again for each part shown.
constexpr qint64 KeptBytes = 64LL * 1024 * 1024;

// A size brought within MaxDecodedPixels, its sides in proportion.
QSize bounded(QSize size)
{
    const qint64 has = qint64(size.width()) * size.height();
    if (has <= MaxDecodedPixels)
        return size;
    const double k = std::sqrt(double(MaxDecodedPixels) / double(has));
    return QSize(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
}

} // namespace

Raster::Raster(QImage image) : size_(image.size()), whole_(std::move(image)) {}

Raster::Open Raster::open(QByteArray bytes)
{
    std::shared_ptr<Raster> raster(new Raster);
    raster->bytes_ = std::move(bytes);
    QSize size;
    bool interlaced = false, scans = false;
    QByteArray wrapped;
    std::optional<Opened> known = checkPng(raster->bytes_, size, interlaced);
    if (known) {
        raster->kind_ = interlaced ? Kind::PngWhole : Kind::PngRows;
    } else if ((known = checkJpeg(raster->bytes_, size, scans))) {
        raster->kind_ = scans ? Kind::JpegWhole : Kind::JpegRows;
    } else if ((known = checkByQt(raster->bytes_, raster->format_, size, wrapped))) {
        // A picture a container holds is read as its own kind is, within the same bounds.
        if (!wrapped.isNull())
            return open(std::move(wrapped));
        raster->kind_ = Kind::QtWhole;
    } else {
        return {nullptr, Opened::NotAPicture, size};
    }
    if (*known != Opened::Picture)
        return {nullptr, *known, size};
    raster->size_ = size;
    if (raster->kind_ == Kind::QtWhole) {
        // Decoded now, which tells a damaged file at once, and kept for the parts shown where small.
        QImage image = decodeByQt(raster->bytes_, raster->format_);
        if (image.isNull())
            return {nullptr, Opened::NotAPicture, size};
        raster->size_ = image.size();
        if (image.sizeInBytes() <= KeptBytes) {
            raster->whole_ = std::move(image);
            raster->bytes_.clear();
        } else {
            raster->opened_ = std::move(image);
        }
    } else if (raster->kind_ == Kind::JpegRows || raster->kind_ == Kind::JpegWhole) {
        // Its rows read through once at a small size tell a damaged file now, not on a label.
        const QSize check = size.scaled(QSize(64, 64), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)).boundedTo(size);
        QRectF covered;
        if (decodeJpegPart(raster->bytes_, QRect(QPoint(0, 0), size), check, covered).isNull())
            return {nullptr, Opened::NotAPicture, size};
    }
    return {raster, Opened::Picture, raster->size_};
}

qint64 Raster::heldBytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_.size() + whole_.sizeInBytes() + opened_.sizeInBytes();
}

Raster::Reduced Raster::decodeRows(const QRect &part, QSize size) const
{
    if (kind_ == Kind::PngRows || kind_ == Kind::PngWhole)
        return {decodePngPart(bytes_, part, size), QRectF(part)};
    Reduced reduced;
    reduced.image = decodeJpegPart(bytes_, part, size, reduced.covered);
    return reduced;
}

Raster::Reduced Raster::fromWhole(const QRect &part, QSize size) const
{
    if (!whole_.isNull() && size == part.size()) // as it is kept: the surface takes the part from it
        return {whole_, QRectF(QPointF(0, 0), QSizeF(size_))};
    // Shrunk in one step from the picture's own pixels, as the rows of a PNG or a JPEG are.
    QImage image = whole_.isNull() ? std::exchange(opened_, QImage()) : whole_;
    if (image.isNull())
        image = decodeByQt(bytes_, format_);
    if (image.size() != size_)
        return {};
    return {reduceImage(image, part, size), QRectF(part)};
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
        d = {aligned, size, kind_ == Kind::QtWhole ? fromWhole(aligned, size) : decodeRows(aligned, size)};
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
