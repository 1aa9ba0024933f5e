// PNG pictures decoded through libpng: rows one by one, so only a row and the part asked for are
// held whatever the picture's size (an interlaced picture, whose rows come in seven passes, whole
// within the decoding limit). Every colour type and bit depth comes out of the library as 8-bit
// RGBA, with its palette and its transparency, and is shrunk by area.
#include "platform/print/raster.h"
#include "platform/print/raster_reduce.h"

#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The most one allocation of the library may take: a row of the widest picture is 128 kB, and the
// texts, profiles and tables this program never uses are far smaller in any real file.
constexpr png_alloc_size_t MostChunkBytes = 4 << 20;
constexpr png_uint_32 MostChunks = 1000;
const char Signature[] = "\x89PNG\r\n\x1a\n";

struct Source {
    const QByteArray *bytes;
    qsizetype at = 0;
};

// The library reads the file from memory; a file that ends early is damaged.
void readFrom(png_structp png, png_bytep out, size_t count)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (count > size_t(source->bytes->size() - source->at))
        png_error(png, "the file ends early");
    std::memcpy(out, source->bytes->constData() + source->at, count);
    source->at += qsizetype(count);
}

// Every allocation of the library within a bound: a chunk's length is read from the file, and a
// damaged one (a text chunk that says 2 GB) must be refused, not allocated and filled. The library
// passes over an ancillary chunk it cannot allocate.
void *allocated(png_structp, png_alloc_size_t bytes) { return bytes > MostChunkBytes ? nullptr : std::malloc(bytes); }
void released(png_structp, png_voidp memory) { std::free(memory); }

// Any damage ends the read: back to the step that was guarded, never through C++ frames with
// objects to destroy.
[[noreturn]] void failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are the library's remarks on chunks this program does not use.
void remarked(png_structp, png_const_charp) {}

// One read of a PNG; the library's structures go with it on every path.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : source_{&bytes}
    {
        png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, failed, remarked, nullptr, allocated, released);
        if (png_)
            info_ = png_create_info_struct(png_);
    }
    ~Reader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Runs a step of the library's work; false when the library found damage. The step's own frame
    // holds nothing to destroy, so the library's jump out of it is sound.
    template <class Step> bool guarded(Step &&step)
    {
        if (!png_ || !info_)
            return false;
        if (setjmp(png_jmpbuf(png_)))
            return false;
        step();
        return true;
    }

    // Reads up to the first image data: the header with its checks, the palette, the transparency.
    bool readInfo()
    {
        return guarded([this] {
            png_set_read_fn(png_, &source_, readFrom);
            png_set_user_limits(png_, MaxPictureSide, MaxPictureSide);
            png_set_chunk_cache_max(png_, MostChunks);
            png_read_info(png_, info_);
        });
    }
    QSize size() const { return QSize(int(png_get_image_width(png_, info_)), int(png_get_image_height(png_, info_))); }
    bool interlaced() const { return png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE; }

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;

private:
    Source source_;
};

// The bytes a row of `width` pixels takes in the stream, its filter byte included.
qint64 streamRowBytes(qint64 width, int channels, int depth) { return width == 0 ? 0 : 1 + (width * channels * depth + 7) / 8; }

// Whether the image data inflates to exactly the rows the header describes, each with a known
// filter, the chunks that carry it checking right and the file ending as a PNG does: the soundness
// a decoding would find, without unfiltering or expanding a row.
bool pngStreamSound(const QByteArray &png, QSize size, int channels, int depth, bool interlaced)
{
    // The rows of each pass (one pass when not interlaced), as (bytes a row, rows).
    std::vector<std::pair<qint64, qint64>> passes;
    if (!interlaced) {
        passes.push_back({streamRowBytes(size.width(), channels, depth), size.height()});
    } else {
        static const int startX[] = {0, 4, 0, 2, 0, 1, 0}, stepX[] = {8, 8, 4, 4, 2, 2, 1};
        static const int startY[] = {0, 0, 4, 0, 2, 0, 1}, stepY[] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p) {
            const qint64 w = size.width() > startX[p] ? (size.width() - startX[p] + stepX[p] - 1) / stepX[p] : 0;
            const qint64 h = size.height() > startY[p] ? (size.height() - startY[p] + stepY[p] - 1) / stepY[p] : 0;
            if (w > 0 && h > 0)
                passes.push_back({streamRowBytes(w, channels, depth), h});
        }
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    struct End {
        z_stream *z;
        ~End() { inflateEnd(z); }
    } end{&z};
    std::vector<Bytef> out(1 << 16);
    size_t pass = 0;
    qint64 inRow = 0, rowsLeft = passes.empty() ? 0 : passes[0].second;
    bool streamEnded = false, seenData = false, dataDone = false;
    qsizetype at = 8;
    while (true) {
        if (png.size() - at < 12)
            return false;
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (length > 0x7FFFFFFFu || qint64(length) > png.size() - at - 12)
            return false;
        const auto *typed = reinterpret_cast<const Bytef *>(png.constData() + at + 4);
        // A chunk the picture needs must check right; the library passes over others that do not.
        const bool critical = (type[0] & 0x20) == 0;
        if (critical && crc32(0, typed, uInt(length) + 4) != qFromBigEndian<quint32>(png.constData() + at + 8 + length))
            return false;
        if (type == "IEND")
            return streamEnded && rowsLeft == 0 && pass + 1 >= passes.size();
        if (type == "IDAT") {
            if (dataDone)
                return false; // image data in two runs
            seenData = true;
            z.next_in = const_cast<Bytef *>(typed + 4);
            z.avail_in = uInt(length);
            while (z.avail_in > 0 && !streamEnded) {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                const int r = inflate(&z, Z_NO_FLUSH);
                if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
                    return false;
                streamEnded = r == Z_STREAM_END;
                // Every row begins with its filter, one of five; nothing may follow the last row.
                for (const Bytef *b = out.data(); b < z.next_out;) {
                    if (pass >= passes.size())
                        return false;
                    if (inRow == 0 && *b > 4)
                        return false;
                    const qint64 take = std::min<qint64>(passes[pass].first - inRow, z.next_out - b);
                    b += take;
                    inRow += take;
                    if (inRow == passes[pass].first) {
                        inRow = 0;
                        if (--rowsLeft == 0 && ++pass < passes.size())
                            rowsLeft = passes[pass].second;
                    }
                }
                if (r == Z_BUF_ERROR && z.avail_in > 0 && z.avail_out > 0)
                    return false;
            }
        } else if (seenData) {
            dataDone = true;
        }
        at += 12 + qsizetype(length);
    }
}

} // namespace

std::optional<Raster::Opened> checkPng(const QByteArray &png, QSize &size, bool &interlaced)
{
    if (!png.startsWith(QByteArray::fromRawData(Signature, 8)))
        return std::nullopt;
    // The size the header gives is judged before the library reads a chunk.
    if (png.size() >= 24 && png.mid(12, 4) == "IHDR") {
        size = QSize(int(std::min<quint32>(qFromBigEndian<quint32>(png.constData() + 16), INT_MAX)),
                     int(std::min<quint32>(qFromBigEndian<quint32>(png.constData() + 20), INT_MAX)));
        if (size.width() > MaxPictureSide || size.height() > MaxPictureSide)
            return Raster::Opened::TooLarge;
    }
    Reader reader(png);
    if (!reader.readInfo())
        return Raster::Opened::NotAPicture;
    size = reader.size();
    interlaced = reader.interlaced();
    const int channels = png_get_channels(reader.png_, reader.info_), depth = png_get_bit_depth(reader.png_, reader.info_);
    // Seven passes are decoded whole before they are shrunk.
    if (interlaced && qint64(size.width()) * size.height() * 4 > qint64(MaxDecodedMegabytes) << 20)
        return Raster::Opened::TooLarge;
    return pngStreamSound(png, size, channels, depth, interlaced) ? Raster::Opened::Picture : Raster::Opened::NotAPicture;
}

QImage decodePngPart(const QByteArray &png, const QRect &part, QSize size)
{
    if (size.isEmpty() || part.isEmpty())
        return {};
    Reader reader(png);
    if (!reader.readInfo() || !QRect(QPoint(0, 0), reader.size()).contains(part))
        return {};
    const int width = reader.size().width(), height = reader.size().height();
    const bool interlaced = reader.interlaced();
    if (interlaced && qint64(width) * height * 4 > qint64(MaxDecodedMegabytes) << 20)
        return {};
    png_structp p = reader.png_;
    // Grey without transparency, a scanned page's kind, is read as grey: a quarter of the work.
    const bool grey = png_get_color_type(p, reader.info_) == PNG_COLOR_TYPE_GRAY && !png_get_valid(p, reader.info_, PNG_INFO_tRNS);
    const size_t pixelBytes = grey ? 1 : 4;
    bool expanded = false;
    const bool set = reader.guarded([&] {
        // Palettes, low bit depths and the transparent grey or colour become 8-bit RGBA; sixteen
        // bits are scaled to eight with rounding rather than cut. The library's RGBA is QRgb's
        // byte order on this machine only when swapped to BGRA.
        png_set_expand(p);
        png_set_scale_16(p);
        if (!grey) {
            png_set_gray_to_rgb(p);
            png_set_add_alpha(p, 0xff, PNG_FILLER_AFTER);
            if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
                png_set_bgr(p);
            else
                png_set_swap_alpha(p);
        }
        if (interlaced)
            png_set_interlace_handling(p);
        // A check sum that is wrong or image data that is short or long is damage while the rows
        // are read, not a remark.
        png_set_benign_errors(p, 0);
        png_read_update_info(p, reader.info_);
        expanded = png_get_rowbytes(p, reader.info_) == size_t(width) * pixelBytes;
    });
    if (!set || !expanded)
        return {};

    AreaReducer reducer(part, size);
    const auto add = [&](int y, const uchar *row) {
        if (grey)
            reducer.addRow(y, row + part.x());
        else
            reducer.addRow(y, reinterpret_cast<const QRgb *>(row) + part.x());
    };
    const size_t rowBytes = size_t(width) * pixelBytes;
    if (interlaced) {
        std::vector<uchar> pixels(rowBytes * size_t(height));
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[size_t(y)] = pixels.data() + size_t(y) * rowBytes;
        if (!reader.guarded([&] { png_read_image(p, rows.data()); }))
            return {};
        for (int y = 0; y <= part.bottom(); ++y)
            add(y, rows[size_t(y)]);
    } else {
        std::vector<uchar> line(rowBytes);
        for (int y = 0; y <= part.bottom(); ++y) {
            if (!reader.guarded([&] { png_read_row(p, line.data(), nullptr); }))
                return {};
            add(y, line.data());
        }
    }
    // A part that reaches the last row is read to the file's end: the stream's check sum was
    // checked with the last row, and the file must end as a PNG does. The chunks after the image
    // are this program's no concern, so their remarks stay remarks.
    if ((interlaced || part.bottom() == height - 1) && !reader.guarded([&] {
            png_set_benign_errors(p, 1);
            png_read_end(p, nullptr);
        }))
        return {};
    return reducer.result();
}

} // namespace platform
