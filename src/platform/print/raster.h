#pragma once
// A raster picture as a file holds it: kept encoded, with its kind, size and soundness known from
// its file without decoding it whole, and decoded only for a part at the size a surface shows it,
// so a picture as large as a format describes (16384 pixels either way, a page scanned at 600 dots
// per inch) costs the memory of what is shown, not of the whole. PNG and JPEG files are decoded
// row by row; other kinds through Qt's readers, whole, within the memory a decoding may take, and
// kept as decoded where that is small. Every kind is shrunk by area, in one step from the picture's
// own pixels to the size shown (raster_reduce.h), so a page prints alike whatever kind holds it.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>

#include <array>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

// The widest or tallest picture a format describes; a larger header is refused before decoding.
constexpr int MaxPictureSide = 16384;
// Most memory one decoding may take, and most pixels a decoded part may have.
constexpr int MaxDecodedMegabytes = 256;
constexpr qint64 MaxDecodedPixels = 16LL * 1024 * 1024;

class Raster {
public:
    // A picture held in memory as it is.
    explicit Raster(QImage image);
    // The encoded bytes of a picture file; null when they are no picture any reader knows.
    enum class Opened { Picture, NotAPicture, TooLarge };
    struct Open {
        std::shared_ptr<const Raster> raster;
        Opened opened;
        QSize size; // as the header gives it
    };
    static Open open(QByteArray bytes);

    QSize size() const { return size_; }
    // The bytes it keeps: of its file, and of the picture kept decoded.
    qint64 heldBytes() const;
    // The part (in the picture's pixels) for a place of `shown` device pixels: an image and the
    // rectangle of it that stands for the part. Never larger than the part itself, nor than
    // MaxDecodedPixels; null when it cannot be decoded.
    struct Part {
        QImage image;
        QRectF source;
    };
    Part decode(const QRectF &part, QSize shown) const;

private:
    // How it is decoded: by libpng or libjpeg for each part (rows by rows, or whole where its rows
    // come in passes or scans), or whole by Qt's reader of `format_`.
    enum class Kind { PngRows, JpegRows, PngWhole, JpegWhole, QtWhole };
    // An image and the rectangle of the picture (in its pixels) it shows.
    struct Reduced {
        QImage image;
        QRectF covered;
    };
    Raster() = default;
    Reduced decodeRows(const QRect &part, QSize size) const;
    Reduced fromWhole(const QRect &part, QSize size) const;

    QByteArray bytes_; // the encoded file
    Kind kind_ = Kind::QtWhole;
    QByteArray format_; // Qt's reader's
    QSize size_;
    // A kind Qt decodes, as decoded, where it takes no more than a picture is kept at; a picture
    // held in memory is kept here as it is.
    QImage whole_;
    // A kind Qt decodes too large to keep: as decoded when opened, for the first part shown (a
    // picture is opened to be shown), then let go.
    mutable QImage opened_;
    // The last parts decoded: a preview, a thumbnail beside it or a print run shows the same parts
    // again and again.
    struct Decoded {
        QRect part;
        QSize size;
        Reduced reduced;
    };
    mutable std::mutex mutex_;
    mutable std::array<Decoded, 3> decoded_;
    mutable size_t nextDecoded_ = 0;
};

// A PNG's kind, size and soundness from its chunks and the length of its image data, without a
// row decoded: none when it is no PNG; `interlaced` when its rows come in passes.
std::optional<Raster::Opened> checkPng(const QByteArray &png, QSize &size, bool &interlaced);
// A PNG's `part` decoded and shrunk by area to `size`; null for a file it cannot read whole.
QImage decodePngPart(const QByteArray &png, const QRect &part, QSize size);

// A JPEG's kind and size from its header, and whether it can be decoded within the memory allowed;
// none when it is no JPEG. `scans` when every scan must be held before a row comes out.
std::optional<Raster::Opened> checkJpeg(const QByteArray &jpeg, QSize &size, bool &scans);
// A JPEG's `part` decoded and shrunk by area: the image and the rectangle of the picture it covers
// (the part itself).
QImage decodeJpegPart(const QByteArray &jpeg, const QRect &part, QSize size, QRectF &covered);

// The kind, size and soundness of a picture Qt's readers decode (bitmap, icon, cursor, GIF, TIFF)
// from its header, and `format`, the reader to decode it with; none when it is none of them.
// An icon whose picture is a PNG gives that PNG in `png`, to be read as a PNG.
std::optional<Raster::Opened> checkByQt(const QByteArray &bytes, QByteArray &format, QSize &size, QByteArray &png);
// The whole picture as Qt's reader of `format` decodes it; null when it cannot.
QImage decodeByQt(const QByteArray &bytes, const QByteArray &format);

} // namespace platform
