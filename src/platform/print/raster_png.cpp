// PNG rows decoded one by one through libpng: only one row and the part asked for are ever held,
// whatever the picture's size. Every colour type and bit depth of a non-interlaced PNG comes out
// of the library as 8-bit RGBA, with its palette and its transparency.
#include "platform/print/raster.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Wider or taller than this no picture is read at all: far beyond what a format describes.
constexpr quint32 MostPixelsEitherWay = 1u << 20;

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
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, remarked);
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
            png_set_user_limits(png_, MostPixelsEitherWay, MostPixelsEitherWay);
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

} // namespace

bool pngHeader(const QByteArray &png, QSize &size, bool &rows)
{
    Reader reader(png);
    if (!reader.readInfo())
        return false;
    size = reader.size();
    rows = !reader.interlaced();
    return true;
}

QImage decodePngPart(const QByteArray &png, const QRect &part, QSize size)
{
    if (size.isEmpty() || part.isEmpty())
        return {};
    Reader reader(png);
    if (!reader.readInfo() || reader.interlaced() || !QRect(QPoint(0, 0), reader.size()).contains(part))
        return {};
    const int height = reader.size().height();
    png_structp p = reader.png_;
    bool rgba = false;
    const bool set = reader.guarded([&] {
        // Palettes, low bit depths and the transparent grey or colour become 8-bit RGBA; sixteen
        // bits are scaled to eight with rounding rather than cut.
        png_set_expand(p);
        png_set_scale_16(p);
        png_set_gray_to_rgb(p);
        png_set_add_alpha(p, 0xff, PNG_FILLER_AFTER);
        // A check sum that is wrong or image data that is short or long is damage while the rows
        // are read, not a remark.
        png_set_benign_errors(p, 0);
        png_read_update_info(p, reader.info_);
        rgba = png_get_rowbytes(p, reader.info_) == size_t(reader.size().width()) * 4;
    });
    if (!set || !rgba)
        return {};

    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    std::vector<qsizetype> columns(size_t(size.width()));
    for (int ox = 0; ox < size.width(); ++ox)
        columns[size_t(ox)] = part.x() + qsizetype((ox + 0.5) * part.width() / size.width());
    auto sourceRow = [&](int oy) { return part.y() + int((oy + 0.5) * part.height() / size.height()); };

    std::vector<uchar> line(size_t(reader.size().width()) * 4);
    int oy = 0;
    for (int y = 0; y <= part.bottom(); ++y) {
        if (!reader.guarded([&] { png_read_row(p, line.data(), nullptr); }))
            return {};
        for (; oy < size.height() && sourceRow(oy) == y; ++oy) {
            QRgb *to = reinterpret_cast<QRgb *>(out.scanLine(oy));
            for (int ox = 0; ox < size.width(); ++ox) {
                const uchar *from = line.data() + 4 * columns[size_t(ox)];
                to[ox] = qRgba(from[0], from[1], from[2], from[3]);
            }
        }
    }
    // A part that reaches the last row is read to the file's end: the stream's check sum was
    // checked with the last row, and the file must end as a PNG does. The chunks after the image
    // are this program's no concern, so their remarks stay remarks.
    if (part.bottom() == height - 1 && !reader.guarded([&] {
            png_set_benign_errors(p, 1);
            png_read_end(p, nullptr);
        }))
        return {};
    return oy == size.height() ? out : QImage();
}

} // namespace platform
