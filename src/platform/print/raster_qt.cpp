// Pictures of the kinds Qt's readers decode (Windows bitmaps, icons and cursors, GIF, TIFF), each
// judged from its own header before Qt reads a pixel: its size, the memory the decoded picture
// takes, and for the kinds whose pixels lie plainly in the file, that the file holds them. Qt's
// readers then decode only the kind so judged, under the allocation limit; an icon's PNG is taken
// out and read as any PNG. Other kinds Qt knows are no pictures here: their decoding cannot be
// bounded beforehand.
#include "platform/print/raster.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cstdlib>

namespace platform {

namespace {

quint16 le16(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 le32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
// A side stored as a signed 32-bit number: a bitmap stored top-down has a negative height.
qint64 side32(const QByteArray &b, qsizetype at) { return std::abs(qint64(qFromLittleEndian<qint32>(b.constData() + at))); }

// The bytes a bitmap's row of `width` pixels takes in its file: whole 32-bit words.
qint64 bitmapStride(qint64 width, int bits) { return (width * bits + 31) / 32 * 4; }

// A size within the format's bounds and within the memory a decoding may take, at four bytes a
// pixel whatever form Qt's reader gives it.
std::optional<Raster::Opened> bounded(qint64 width, qint64 height, QSize &size)
{
    size = QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX)));
    if (width > MaxPictureSide || height > MaxPictureSide)
        return Raster::Opened::TooLarge;
    if (width <= 0 || height <= 0)
        return Raster::Opened::NotAPicture;
    if (width * height * 4 > qint64(MaxDecodedMegabytes) << 20)
        return Raster::Opened::TooLarge;
    return std::nullopt;
}

// A Windows bitmap (BMP, RLE, DIB). Uncompressed rows lie in the file one after another, so a
// file shorter than its rows is damaged however large its header says it is; compressed rows may
// skip pixels, and are bounded by the size alone.
Raster::Opened checkBitmap(const QByteArray &b, QSize &size)
{
    if (b.size() < 26)
        return Raster::Opened::NotAPicture;
    const quint32 header = le32(b, 14);
    const bool core = header == 12; // the oldest header, of 16-bit sides
    if (!core && (header < 16 || b.size() < 30))
        return Raster::Opened::NotAPicture;
    const qint64 width = core ? le16(b, 18) : side32(b, 18), height = core ? le16(b, 20) : side32(b, 22);
    if (const std::optional<Raster::Opened> refused = bounded(width, height, size))
        return *refused;
    const int bits = core ? le16(b, 24) : le16(b, 28);
    const quint32 compression = !core && header >= 20 && b.size() >= 34 ? le32(b, 30) : 0;
    constexpr quint32 Plain = 0, BitFields = 3, AlphaBitFields = 6;
    if (compression == Plain || compression == BitFields || compression == AlphaBitFields) {
        if (bits <= 0 || bits > 32)
            return Raster::Opened::NotAPicture;
        // The last row's padding is left out by some writers.
        const qint64 first = std::max<qint64>(le32(b, 10), 14 + header);
        if (first + (height - 1) * bitmapStride(width, bits) + (width * bits + 7) / 8 > b.size())
            return Raster::Opened::NotAPicture;
    }
    return Raster::Opened::Picture;
}

// An icon or a cursor: the first picture of its directory, which Qt's reader decodes. A PNG is
// handed back whole in `png`; a bitmap must hold its rows and its mask, which Qt's reader reads
// into a picture made at the size the icon's entry or its header gives.
std::optional<Raster::Opened> checkIcon(const QByteArray &b, QSize &size, QByteArray &png)
{
    constexpr qsizetype Directory = 6, Entry = 16, InfoHeader = 40;
    if (b.size() < Directory + Entry || le16(b, 0) != 0 || (le16(b, 2) != 1 && le16(b, 2) != 2) || le16(b, 4) == 0)
        return std::nullopt;
    const bool cursor = le16(b, 2) == 2;
    const qsizetype entry = Directory;
    const quint32 bytes = le32(b, entry + 8), offset = le32(b, entry + 12);
    if (b[entry + 3] != 0 || (!cursor && (le16(b, entry + 4) > 1 || le16(b, entry + 6) > 32)) || bytes < InfoHeader)
        return std::nullopt;
    if (qint64(offset) + bytes > b.size())
        return Raster::Opened::NotAPicture;
    if (b.mid(offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8)) {
        png = b.mid(offset, bytes);
        return Raster::Opened::Picture;
    }
    const int bits = le16(b, offset + 14) ? le16(b, offset + 14) : le16(b, entry + 6);
    const int entryWidth = uchar(b[entry]), entryHeight = uchar(b[entry + 1]);
    const qint64 width = entryWidth ? entryWidth : side32(b, offset + 4);
    const qint64 height = entryHeight ? entryHeight : side32(b, offset + 8) / 2;
    if (const std::optional<Raster::Opened> refused = bounded(width, height, size))
        return *refused;
    // Qt's reader reads these depths only; any other would leave the picture's memory unwritten.
    const qint64 colours = bits > 8 ? 0 : le32(b, offset + 32) ? le32(b, offset + 32) : 1 << bits;
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || colours > 256)
        return Raster::Opened::NotAPicture;
    // The rows as Qt's reader reads them, then the one-bit mask.
    const qint64 row = bits == 4 ? (width + 7) / 8 * 4 : bits == 8 ? (width + 3) / 4 * 4 : bitmapStride(width, bits);
    const qint64 needs = InfoHeader + colours * 4 + height * (row + bitmapStride(width, 1));
    return needs > bytes ? Raster::Opened::NotAPicture : Raster::Opened::Picture;
}

// Qt's reader of `format` alone over the bytes: it never guesses another kind from the content.
class QtReader {
public:
    QtReader(const QByteArray &bytes, const QByteArray &format) : bytes_(bytes), buffer_(&bytes_)
    {
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setFormat(format);
        reader_.setAutoDetectImageFormat(false);
        QImageReader::setAllocationLimit(MaxDecodedMegabytes);
    }
    QImageReader &operator*() { return reader_; }
    QImageReader *operator->() { return &reader_; }

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QImageReader reader_;
};

} // namespace

std::optional<Raster::Opened> checkByQt(const QByteArray &bytes, QByteArray &format, QSize &size, QByteArray &png)
{
    if (bytes.startsWith("BM")) {
        format = "bmp";
        return checkBitmap(bytes, size);
    }
    if (const std::optional<Raster::Opened> icon = checkIcon(bytes, size, png)) {
        format = le16(bytes, 2) == 2 ? "cur" : "ico";
        return icon;
    }
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        format = "gif";
    else if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)) ||
             bytes.startsWith(QByteArray("II+\0", 4)) || bytes.startsWith(QByteArray("MM\0+", 4)))
        format = "tiff";
    else
        return std::nullopt;
    // Their readers give the size from the header: the logical screen, the first directory.
    QtReader reader(bytes, format);
    if (!reader->canRead())
        return Raster::Opened::NotAPicture;
    const QSize said = reader->size();
    if (const std::optional<Raster::Opened> refused = bounded(said.width(), said.height(), size))
        return *refused;
    return Raster::Opened::Picture;
}

QImage decodeByQt(const QByteArray &bytes, const QByteArray &format)
{
    QtReader reader(bytes, format);
    QImage image;
    if (!reader->read(&image))
        return {};
    return image;
}

} // namespace platform
