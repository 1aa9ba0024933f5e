#pragma once
// What the converting child hands the program back for a metafile: a header (the metafile's bounds
// in the units of its drawing, its native size in twips) and either the drawing commands of a WMF,
// played by a device of our own, or the SVG text of an EMF. The program reads every field with its
// bounds checked, so a damaged or hostile child costs only the picture.
#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace platform::metafile_format {

constexpr uint32_t Magic = 0x31464D53; // "SMF1"

// An EMF's payload is two byte strings: the background behind each text of the SVG in order (a
// 32-bit colour, or NoBackground), then the SVG.
enum class Payload : uint8_t { WmfDrawing = 1, EmfSvg = 2 };
constexpr uint32_t NoBackground = 0xFFFFFFFFu;

// Drawing commands of a WMF, in the device units of the player (points of the metafile's own size).
enum class Op : uint8_t {
    Shape = 1, // a style, then a shape
    Text = 2,
    Image = 3, // draws a bitmap defined before
    Clip = 4,  // the clipping rectangles from here on (none: no clipping)
    DefineImage = 5,
};

enum class Shape : uint8_t { Line, Polyline, Polygon, PolyPolygon, Rectangle, Ellipse, Arc, Chord, Pie, Pixel };

// Most commands a drawing may hold, and most bytes of all of them with the bitmaps.
constexpr uint32_t MaxOperations = 100000;
constexpr qsizetype MaxBytes = 32 * 1024 * 1024;

// GDI's values the program interprets.
enum : uint16_t {
    PenSolid = 0, PenDash = 1, PenDot = 2, PenDashDot = 3, PenDashDotDot = 4, PenNull = 5, PenInsideFrame = 6,
    PenStyleMask = 0x000F, PenEndCapMask = 0x0F00, PenEndCapSquare = 0x0100, PenEndCapFlat = 0x0200,
    PenJoinMask = 0xF000, PenJoinBevel = 0x1000, PenJoinMiter = 0x2000,
    BrushSolid = 0, BrushNull = 1, BrushHatched = 2, BrushPattern = 3, BrushDibPattern = 5, BrushDibPatternPt = 6,
    TextAlignRight = 2, TextAlignCenter = 6, TextAlignBottom = 8, TextAlignBaseline = 24,
    TextOptionOpaque = 0x0002, TextOptionClipped = 0x0004,
    FillAlternate = 1, FillWinding = 2,
};

// Little-endian fields of a metafile's bytes (the caller checks the bounds).
inline quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}
inline quint16 le16(const QByteArray &b, qsizetype at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); }
inline qint16 s16(const QByteArray &b, qsizetype at) { return qint16(le16(b, at)); }
inline qint32 s32(const QByteArray &b, qsizetype at) { return qint32(le32(b, at)); }

// The key of a placeable WMF's header.
constexpr quint32 PlaceableKey = 0x9AC6CDD7u;
// The placeable header's length, before the WMF header.
constexpr int PlaceableBytes = 22;

// Whether a WMF header stands at `at`.
inline bool isWmfHeader(const QByteArray &b, qsizetype at)
{
    return b.size() >= at + 18 && (le16(b, at) == 1 || le16(b, at) == 2) && le16(b, at + 2) == 9 &&
           (le16(b, at + 4) == 0x0100 || le16(b, at + 4) == 0x0300);
}

// Appends plain values.
class Writer {
public:
    explicit Writer(QByteArray &out) : out_(out) {}
    template <typename T> void put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        out_.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    void bytes(const char *data, uint32_t size)
    {
        put(size);
        out_.append(data, size);
    }

private:
    QByteArray &out_;
};

// Reads plain values; any read past the end leaves the reader failed and returns zeros.
class Reader {
public:
    Reader(const char *data, qsizetype size) : at_(data), end_(data + size) {}
    template <typename T> T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (failed_ || end_ - at_ < qsizetype(sizeof value)) {
            failed_ = true;
            return value;
        }
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    QByteArray bytes(qsizetype most)
    {
        const uint32_t size = get<uint32_t>();
        if (failed_ || qsizetype(size) > most || end_ - at_ < qsizetype(size)) {
            failed_ = true;
            return {};
        }
        QByteArray b(at_, size);
        at_ += size;
        return b;
    }
    // Whether `count` items of `size` bytes each can still follow.
    bool holds(uint64_t count, size_t size)
    {
        if (failed_ || count > uint64_t(end_ - at_) / std::max<size_t>(size, 1))
            failed_ = true;
        return !failed_;
    }
    bool atEnd() const { return at_ == end_; }
    bool failed() const { return failed_; }

private:
    const char *at_;
    const char *end_;
    bool failed_ = false;
};

} // namespace platform::metafile_format
