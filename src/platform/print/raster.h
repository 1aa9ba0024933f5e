#pragma once
// A raster picture as a file holds it: kept encoded, with its size read from its header, and
// decoded only for a part at the size a surface shows it, so a picture as large as a format
// describes (16384 pixels either way, a page scanned at 600 dots per inch) costs the memory of what
// is shown, not of the whole. PNG files are decoded row by row; other kinds through Qt's readers,
// with the part and size asked of them and the memory any one decoding may take bounded.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>

#include <array>
#include <memory>
#include <mutex>

namespace platform {

// Most memory one decoding may take, and most pixels a decoded part may have.
constexpr int MaxDecodedMegabytes = 256;
constexpr qint64 MaxDecodedPixels = 16LL * 1024 * 1024;

class Raster {
public:
    // A picture held in memory as it is.
    explicit Raster(QImage image);
    // The encoded bytes of a picture file; null when they are no picture any reader knows. Its
    // whole is read once at a small size, so a damaged file is known at once, not on a label.
    enum class Opened { Picture, NotAPicture, TooLarge };
    struct Open {
        std::shared_ptr<const Raster> raster;
        Opened opened;
        QSize size; // as the header gives it
    };
    static Open open(QByteArray bytes);

    QSize size() const { return size_; }
    // The bytes it keeps of its file.
    qint64 encodedBytes() const { return bytes_.size(); }
    // The part (in the picture's pixels) for a place of `shown` device pixels: an image and the
    // rectangle of it that stands for the part. Never larger than the part itself, nor than
    // MaxDecodedPixels; null when it cannot be decoded.
    struct Part {
        QImage image;
        QRectF source;
    };
    Part decode(const QRectF &part, QSize shown) const;

private:
    Raster() = default;
    QImage decodeBytes(const QRect &part, QSize size) const;

    QImage image_;     // a picture held in memory
    QByteArray bytes_; // or the encoded file
    bool png_ = false; // a PNG this program reads row by row
    QSize size_;
    // The last parts decoded: a preview, a thumbnail beside it or a print run shows the same parts
    // again and again.
    struct Decoded {
        QRect part;
        QSize size;
        QImage image;
    };
    mutable std::mutex mutex_;
    mutable std::array<Decoded, 3> decoded_;
    mutable size_t nextDecoded_ = 0;
};

// The rows of a non-interlaced PNG decoded one by one, and each `part` read at `size`
// (nearest pixels); null for a file it cannot read whole.
QImage decodePngPart(const QByteArray &png, const QRect &part, QSize size);
// The size a PNG's header gives, and whether its rows can be read one by one (not interlaced).
bool pngHeader(const QByteArray &png, QSize &size, bool &rows);

} // namespace platform
