// PNG rows decoded one by one: only one row and the part asked for are ever held, whatever the
// picture's size. Every colour type and bit depth of a non-interlaced PNG, with its palette and
// its transparency.
#include "platform/print/raster.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace platform {

namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
// Wider or taller than this no picture is read at all: far beyond what a format describes.
constexpr quint32 MostPixelsEitherWay = 1u << 20;

quint32 be32(const QByteArray &b, qsizetype at) { return qFromBigEndian<quint32>(b.constData() + at); }

struct Chunk {
    QByteArray type;
    qsizetype at;   // its data
    qsizetype size;
};

// The chunks up to the end chunk; empty when they do not lie in the file.
std::vector<Chunk> chunksOf(const QByteArray &png)
{
    std::vector<Chunk> chunks;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 size = be32(png, at);
        if (size > quint32(png.size() - at - 12))
            return {};
        chunks.push_back({png.mid(at + 4, 4), at + 8, qsizetype(size)});
        if (chunks.back().type == "IEND")
            return chunks;
        at += 12 + qsizetype(size);
    }
    return {};
}

struct Header {
    quint32 width = 0, height = 0;
    int depth = 0, colour = 0;
    bool interlaced = false;
    int channels() const { return colour == 0 || colour == 3 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : 4; }
};

bool readHeader(const QByteArray &png, Header &h)
{
    if (png.size() < 33 || !png.startsWith(QByteArray(Signature, 8)) || png.mid(12, 4) != "IHDR" || be32(png, 8) != 13)
        return false;
    h.width = be32(png, 16);
    h.height = be32(png, 20);
    h.depth = uchar(png[24]);
    h.colour = uchar(png[25]);
    h.interlaced = uchar(png[28]) != 0;
    const bool depthFits = [&] {
        switch (h.colour) {
        case 0: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16;
        case 3: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8;
        case 2: case 4: case 6: return h.depth == 8 || h.depth == 16;
        default: return false;
        }
    }();
    return depthFits && h.width > 0 && h.height > 0 && h.width <= MostPixelsEitherWay && h.height <= MostPixelsEitherWay &&
           png[26] == 0 && png[27] == 0 && uchar(png[28]) <= 1;
}

// Undoes a row's filter in place, given the row above (all zero for the first).
bool unfilter(int filter, uchar *row, const uchar *above, qsizetype bytes, int step)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (qsizetype i = step; i < bytes; ++i)
            row[i] = uchar(row[i] + row[i - step]);
        return true;
    case 2:
        for (qsizetype i = 0; i < bytes; ++i)
            row[i] = uchar(row[i] + above[i]);
        return true;
    case 3:
        for (qsizetype i = 0; i < bytes; ++i)
            row[i] = uchar(row[i] + ((i >= step ? row[i - step] : 0) + above[i]) / 2);
        return true;
    case 4:
        for (qsizetype i = 0; i < bytes; ++i) {
            const int a = i >= step ? row[i - step] : 0, b = above[i], c = i >= step ? above[i - step] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            row[i] = uchar(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        }
        return true;
    default:
        return false;
    }
}

// The compressed rows, fed to the inflater chunk by chunk.
class Rows {
public:
    Rows(const QByteArray &png, const std::vector<Chunk> &chunks) : png_(png)
    {
        for (const Chunk &c : chunks)
            if (c.type == "IDAT")
                data_.push_back(c);
        ok_ = inflateInit(&z_) == Z_OK;
    }
    ~Rows() { inflateEnd(&z_); }
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // The next row, filter byte first.
    bool next(uchar *out, qsizetype bytes) { return fill(out, bytes) && z_.avail_out == 0; }
    // Whether the stream ended, its check sum found right, with the last row: no byte follows.
    bool endedWhole()
    {
        uchar spare;
        return ended_ || (fill(&spare, 1) && ended_ && z_.avail_out == 1);
    }

private:
    // Inflates into `out` until it is full or the stream ends; false on damage or missing data.
    bool fill(uchar *out, qsizetype bytes)
    {
        z_.next_out = out;
        z_.avail_out = uInt(bytes);
        while (ok_ && !ended_ && z_.avail_out > 0) {
            if (z_.avail_in == 0) {
                if (chunk_ >= data_.size())
                    return false;
                const Chunk &c = data_[chunk_++];
                z_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(png_.constData() + c.at));
                z_.avail_in = uInt(c.size);
                continue;
            }
            const int done = inflate(&z_, Z_NO_FLUSH);
            if (done == Z_STREAM_END)
                ended_ = true;
            else if (done != Z_OK && done != Z_BUF_ERROR)
                ok_ = false;
        }
        return ok_;
    }

    const QByteArray &png_;
    std::vector<Chunk> data_;
    size_t chunk_ = 0;
    z_stream z_{};
    bool ok_ = false;
    bool ended_ = false;
};

} // namespace

bool pngHeader(const QByteArray &png, QSize &size, bool &rows)
{
    Header h;
    if (!readHeader(png, h))
        return false;
    size = QSize(int(h.width), int(h.height));
    rows = !h.interlaced;
    return true;
}

QImage decodePngPart(const QByteArray &png, const QRect &part, QSize size)
{
    Header h;
    if (!readHeader(png, h) || h.interlaced || size.isEmpty() || part.isEmpty() ||
        !QRect(0, 0, int(h.width), int(h.height)).contains(part))
        return {};
    const std::vector<Chunk> chunks = chunksOf(png);
    if (chunks.empty())
        return {};
    // The palette, and the transparency of its entries or the one transparent grey or colour.
    std::vector<QRgb> palette;
    QByteArray transparency;
    for (const Chunk &c : chunks) {
        if (c.type == "PLTE")
            for (qsizetype i = 0; i + 3 <= c.size; i += 3)
                palette.push_back(qRgb(uchar(png[c.at + i]), uchar(png[c.at + i + 1]), uchar(png[c.at + i + 2])));
        else if (c.type == "tRNS")
            transparency = png.mid(c.at, c.size);
    }
    if (h.colour == 3) {
        if (palette.empty())
            return {};
        for (qsizetype i = 0; i < transparency.size() && size_t(i) < palette.size(); ++i)
            palette[size_t(i)] = qRgba(qRed(palette[size_t(i)]), qGreen(palette[size_t(i)]), qBlue(palette[size_t(i)]),
                                       uchar(transparency[i]));
    }
    const int bits = h.channels() * h.depth;
    const qsizetype stride = (qsizetype(h.width) * bits + 7) / 8;
    const int step = std::max(1, bits / 8);
    const int most = (1 << std::min(h.depth, 16)) - 1;
    auto key = [&](int i) { return transparency.size() >= 2 * (i + 1) ? int(qFromBigEndian<quint16>(transparency.constData() + 2 * i)) : -1; };

    // Sample i of a row: its value at the picture's bit depth.
    auto sample = [&](const uchar *row, qsizetype i) -> int {
        if (h.depth == 16)
            return row[2 * i] << 8 | row[2 * i + 1];
        if (h.depth == 8)
            return row[i];
        const qsizetype bit = i * h.depth;
        return (row[bit / 8] >> (8 - h.depth - bit % 8)) & most;
    };
    auto eight = [&](int v) { return (v * 255 + most / 2) / most; };
    auto pixel = [&](const uchar *row, qsizetype x) -> QRgb {
        const int c = h.channels();
        switch (h.colour) {
        case 0: {
            const int v = sample(row, x), g = eight(v);
            return qRgba(g, g, g, v == key(0) ? 0 : 255);
        }
        case 3: {
            const int index = sample(row, x);
            return size_t(index) < palette.size() ? palette[size_t(index)] : qRgb(0, 0, 0);
        }
        case 2: {
            const int r = sample(row, x * c), g = sample(row, x * c + 1), b = sample(row, x * c + 2);
            const bool clear = r == key(0) && g == key(1) && b == key(2);
            return qRgba(eight(r), eight(g), eight(b), clear ? 0 : 255);
        }
        case 4: {
            const int g = eight(sample(row, x * c));
            return qRgba(g, g, g, eight(sample(row, x * c + 1)));
        }
        default:
            return qRgba(eight(sample(row, x * c)), eight(sample(row, x * c + 1)), eight(sample(row, x * c + 2)),
                         eight(sample(row, x * c + 3)));
        }
    };

    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    std::vector<qsizetype> columns(size_t(size.width()));
    for (int ox = 0; ox < size.width(); ++ox)
        columns[size_t(ox)] = part.x() + qsizetype((ox + 0.5) * part.width() / size.width());
    auto sourceRow = [&](int oy) { return part.y() + int((oy + 0.5) * part.height() / size.height()); };

    Rows rows(png, chunks);
    // Each row with its filter byte first; the row above is the one read before.
    std::vector<uchar> above(size_t(stride) + 1, 0), line(size_t(stride) + 1);
    int oy = 0;
    // A part that reaches the last row is read to the stream's end, its check sum with it.
    for (int y = 0; y <= part.bottom(); ++y) {
        if (!rows.next(line.data(), stride + 1) || !unfilter(line[0], line.data() + 1, above.data() + 1, stride, step))
            return {};
        for (; oy < size.height() && sourceRow(oy) == y; ++oy) {
            QRgb *to = reinterpret_cast<QRgb *>(out.scanLine(oy));
            for (int ox = 0; ox < size.width(); ++ox)
                to[ox] = pixel(line.data() + 1, columns[size_t(ox)]);
        }
        line.swap(above);
    }
    if (part.bottom() == int(h.height) - 1 && !rows.endedWhole())
        return {};
    return oy == size.height() ? out : QImage();
}

} // namespace platform
