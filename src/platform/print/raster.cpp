#include "platform/print/raster.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace platform {

namespace {

// The size a file is read at when it is opened, to know it whole: its thumbnail's.
constexpr int CheckSize = 64;

// A part's own size, brought within the most a decoding may give.
QSize bounded(QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= MaxDecodedPixels)
        return size;
    const double k = std::sqrt(double(MaxDecodedPixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
}

} // namespace

Raster::Raster(QImage image) : image_(std::move(image)), size_(image_.size()) {}

Raster::Open Raster::open(QByteArray bytes)
{
    std::shared_ptr<Raster> raster(new Raster);
    raster->bytes_ = std::move(bytes);
    QSize size;
    bool rows = false;
    if (pngHeader(raster->bytes_, size, rows)) {
        raster->png_ = rows;
    } else {
        QBuffer buffer(&raster->bytes_);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (!reader.canRead())
            return {nullptr, Opened::NotAPicture, size};
        size = reader.size();
    }
    if (size.isEmpty())
        return {nullptr, Opened::NotAPicture, size};
    raster->size_ = size;
    // Read whole once, small: a file cut or damaged past its header is no picture, known now.
    const QSize check = size.scaled(QSize(CheckSize, CheckSize), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (raster->decodeBytes(QRect(QPoint(0, 0), size), check).isNull()) {
        // Beyond what a reader may take at once: not a broken file but too large a one.
        const bool large = !raster->png_ && qint64(size.width()) * size.height() * 4 > qint64(MaxDecodedMegabytes) << 20;
        return {nullptr, large ? Opened::TooLarge : Opened::NotAPicture, size};
    }
    return {raster, Opened::Picture, size};
}

QImage Raster::decodeBytes(const QRect &part, QSize size) const
{
    if (png_)
        return decodePngPart(bytes_, part, size);
    QByteArray bytes = bytes_;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(MaxDecodedMegabytes);
    // Readers that cannot cut or scale while they decode do it after, within the limit above.
    if (part != QRect(QPoint(0, 0), size_))
        reader.setClipRect(part);
    if (size != part.size())
        reader.setScaledSize(size);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    return image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Raster::Part Raster::decode(const QRectF &part, QSize shown) const
{
    if (!image_.isNull())
        return {image_, part};
    const QRect whole = part.toAlignedRect().intersected(QRect(QPoint(0, 0), size_));
    if (whole.isEmpty())
        return {};
    const QSize size = bounded(shown.boundedTo(whole.size()).expandedTo(QSize(1, 1)));
    // The part's place within what is decoded, in the decoded image's pixels.
    const double kx = double(size.width()) / whole.width(), ky = double(size.height()) / whole.height();
    const QRectF source((part.x() - whole.x()) * kx, (part.y() - whole.y()) * ky, part.width() * kx, part.height() * ky);
    std::lock_guard lock(mutex_);
    for (const Decoded &d : decoded_)
        if (d.part == whole && d.size == size && !d.image.isNull())
            return {d.image, source};
    Decoded &d = decoded_[nextDecoded_++ % decoded_.size()];
    d = {whole, size, decodeBytes(whole, size)};
    return {d.image, source};
}

} // namespace platform
