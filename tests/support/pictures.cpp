/*
 * Makes image files for tests as byte arrays, some put together by hand from the format's fields
 * and some written through libpng or Qt, and computes a plain area average to compare a reduction
 * with. The patterned PNG and the many-scan JPEG encode a repeated row or scan once and copy its
 * bytes, so a large picture costs little work. The row helpers give raw pixel bytes without a
 * filter byte; the caller must pass the width, colour type and depth that fit them.
 */
#include "support/pictures.h"

#include <QBuffer>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <vector>

namespace testing_support {

namespace {

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// The length covers the data alone, while the check sum covers the four letters of the type and
// the data.
QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + typed +
           be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// What deflate gives for `in` with the flush asked.
QByteArray deflated(z_stream &z, const QByteArray &in, int flush)
{
    // One deflate call has to take all the input, so the buffer is the bound plus room for the
    // flush marker; what stays unused is cut off afterwards.
    QByteArray out(int(deflateBound(&z, uLong(in.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, flush);
    out.truncate(out.size() - qsizetype(z.avail_out));
    return out;
}

// The check sum of `count` copies of a block whose own sum is `sum`, by doubling.
uLong repeatedAdler(uLong sum, qint64 length, qint64 count)
{
    uLong result = adler32(0, nullptr, 0);
    qint64 resultLength = 0;
    // Each set bit of count joins a block doubled that many times: 5 is 101 in binary, so one copy
    // and then four are added. The work grows with the number of bits in count, not with count.
    while (count > 0) {
        if (count & 1) {
            result = adler32_combine(result, sum, z_off_t(length));
            resultLength += length;
        }
        sum = adler32_combine(sum, sum, z_off_t(length));
        length *= 2;
        count >>= 1;
    }
    return result;
}

} // namespace

QByteArray patternedPng(int width, int height, int colourType, int depth, const QList<QByteArray> &rows,
                        const std::function<int(int)> &rowAt)
{
    // Each row flushed whole starts afresh, so its compressed bytes are the same wherever it stands.
    z_stream z{};
    deflateInit(&z, 6);
    QList<QByteArray> filtered, compressed;
    for (const QByteArray &row : rows)
        filtered.append(QByteArray(1, '\0') + row);
    // The first row is compressed one extra time to get the stream's two-byte header out; the
    // copies kept afterwards start without it and can be repeated freely.
    const QByteArray first = deflated(z, filtered.value(0), Z_FULL_FLUSH);
    for (const QByteArray &row : filtered)
        compressed.append(deflated(z, row, Z_FULL_FLUSH));
    const QByteArray end = deflated(z, {}, Z_FINISH);
    deflateEnd(&z);
    const auto sumOf = [](const QByteArray &b) { return adler32(1, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size())); };
    QByteArray data = first.left(2); // the stream's header
    uLong sum = adler32(0, nullptr, 0);
    // Runs of one row are summed by doubling, so a picture of few runs costs no more than its runs.
    for (int y = 0; y < height;) {
        const int row = rowAt(y);
        int run = 1;
        while (y + run < height && rowAt(y + run) == row)
            ++run;
        for (int i = 0; i < run; ++i)
            data += compressed[row];
        sum = adler32_combine(sum, repeatedAdler(sumOf(filtered[row]), filtered[row].size(), run),
                              z_off_t(qint64(filtered[row].size()) * run));
        y += run;
    }
    // The closing bytes end in deflate's own sum, which covers each row as it was fed in above,
    // not as often as the picture shows it. Those last four bytes are therefore replaced by the
    // sum over the picture's lines.
    data += end.left(end.size() - 4) + be32(quint32(sum));

    QByteArray header = be32(quint32(width)) + be32(quint32(height));
    header += char(depth);
    header += char(colourType);
    header += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", {});
}

QByteArray bandedPng(int width, int height, int colourType, int depth, const QByteArray &top, const QByteArray &bottom)
{
    return patternedPng(width, height, colourType, depth, {top, bottom}, [height](int y) { return y < height / 2 ? 0 : 1; });
}

QByteArray pngChunk(const char *type, const QByteArray &data) { return chunk(type, data); }

QByteArray rgbRow(int width, QColor left, QColor right)
{
    QByteArray row;
    row.reserve(width * 3);
    for (int x = 0; x < width; ++x) {
        const QColor &c = x < width / 2 ? left : right;
        row += char(c.red());
        row += char(c.green());
        row += char(c.blue());
    }
    return row;
}

QByteArray bitRow(int width, bool left, bool right)
{
    // A row is padded to whole bytes and its leftmost pixel is the highest bit: width 10 with only
    // the left half set gives F8 00.
    QByteArray row((width + 7) / 8, '\0');
    for (int x = 0; x < width; ++x)
        if (x < width / 2 ? left : right)
            row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
    return row;
}

QByteArray greyRow(int width, int left, int right)
{
    return QByteArray(width / 2, char(left)) + QByteArray(width - width / 2, char(right));
}

QImage ruledForm(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 0));
    for (int y = 3; y < size.height(); y += 7)
        painter.drawLine(0, y, size.width() - 1, y);
    for (int x = 5; x < size.width(); x += 11)
        painter.drawLine(x, 0, x, size.height() - 1);
    painter.fillRect(QRect(40, 40, size.width() / 2, 60), Qt::white);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.drawText(QRect(40, 40, size.width() / 2, 60), Qt::TextWordWrap,
                     QStringLiteral("入院患者 氏名 1234567890 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"));
    return image;
}

QByteArray written(const QImage &image, const char *format, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(95);
    writer.write(image);
    return bytes;
}

QByteArray interlacedPng(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep data, size_t n) { static_cast<QByteArray *>(png_get_io_ptr(p))->append(reinterpret_cast<const char *>(data), qsizetype(n)); },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(grey.width()), png_uint_32(grey.height()), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // libpng runs the interlace passes itself and goes back over the rows for each, so it needs
    // pointers to all of them, valid until the image is written.
    std::vector<png_bytep> rows;
    for (int y = 0; y < grey.height(); ++y)
        rows.push_back(const_cast<png_bytep>(grey.constScanLine(y)));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray greyGif(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    auto le16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); };
    QByteArray gif = "GIF89a" + le16(grey.width()) + le16(grey.height()) + char(0xF7) + char(0) + char(0);
    for (int i = 0; i < 256; ++i)
        gif += QByteArray(3, char(i));
    gif += ',' + le16(0) + le16(0) + le16(grey.width()) + le16(grey.height()) + char(0);
    gif += char(8); // the codes' first size
    // Each pixel its own nine-bit code, the table cleared before it would need a tenth bit.
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    // Codes go in from the low end: up to 7 bits are waiting, 9 are added, and whole bytes leave.
    // The first code, 256, gives a 00 byte and leaves a single 1 bit waiting.
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8)
            codes += char(bits & 0xFF);
    };
    int sinceClear = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            // A decoder adds a table entry, from 258 on, for each code after the first. 250 pixels
            // bring it to 506, short of 511, where codes would grow to ten bits. The counter
            // starts at 0, so the stream also opens with a clear.
            if (sinceClear++ % 250 == 0)
                put(256);
            put(grey.constScanLine(y)[x]);
        }
    put(257);
    if (count > 0)
        codes += char(bits & 0xFF);
    // A block's length is one byte, so the codes are cut into pieces of at most 255; the zero byte
    // added below ends the sequence.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size()) + block;
    }
    return gif + char(0) + ';';
}

QByteArray icon(const QByteArray &picture, int width, int height, bool cursor)
{
    QByteArray ico(6 + 16, '\0');
    qToLittleEndian(quint16(cursor ? 2 : 1), ico.data() + 2);
    qToLittleEndian(quint16(1), ico.data() + 4);
    // Each side has one byte, so 256 is stored as 0, which the format reads as 256.
    ico[6] = char(width & 0xFF);
    ico[7] = char(height & 0xFF);
    // A cursor has its hot spot in these two fields, here 0,0, where an icon has its planes and
    // bits per pixel.
    qToLittleEndian(quint16(cursor ? 0 : 1), ico.data() + 10);
    qToLittleEndian(quint16(cursor ? 0 : 32), ico.data() + 12);
    qToLittleEndian(quint32(picture.size()), ico.data() + 14);
    qToLittleEndian(quint32(ico.size()), ico.data() + 18);
    return ico + picture;
}

QByteArray bitmapInfo(int width, int height, int bits, quint32 compression, quint32 colours)
{
    QByteArray info(40, '\0');
    qToLittleEndian(quint32(40), info.data());
    qToLittleEndian(qint32(width), info.data() + 4);
    // The height is signed: a negative one means that the rows run from the top down. Fields not
    // set here stay zero.
    qToLittleEndian(qint32(height), info.data() + 8);
    qToLittleEndian(quint16(1), info.data() + 12);
    qToLittleEndian(quint16(bits), info.data() + 14);
    qToLittleEndian(compression, info.data() + 16);
    qToLittleEndian(colours, info.data() + 32);
    return info;
}

namespace {

// Bits written most significant first, a 0xFF byte followed by a stuffed zero, as JPEG's entropy
// coded data is.
class JpegBits {
public:
    void put(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = quint8(byte_ << 1 | ((value >> i) & 1));
            if (++filled_ == 8) {
                out_ += char(byte_);
                if (byte_ == 0xFF)
                    out_ += '\0';
                byte_ = 0;
                filled_ = 0;
            }
        }
    }
    QByteArray done()
    {
        // With 3 bits waiting, five ones are added. Going through put keeps the stuffed zero for a
        // last byte that comes out as FF, and a second call adds nothing.
        if (filled_)
            put((1u << (8 - filled_)) - 1, 8 - filled_); // padded with ones
        return out_;
    }

private:
    QByteArray out_;
    quint8 byte_ = 0;
    int filled_ = 0;
};

QByteArray jpegSegment(quint8 marker, const QByteArray &body)
{
    QByteArray s(4, '\0');
    s[0] = char(0xFF);
    s[1] = char(marker);
    qToBigEndian(quint16(body.size() + 2), s.data() + 2);
    return s + body;
}

} // namespace

// Every coefficient is zero, so the picture is one even grey, yet a decoder that reads all scans
// goes through the blocks again for each. The file grows by the few bytes of acScan each time.
QByteArray scansOfJpeg(int side, int scans)
{
    const qint64 blocks = qint64((side + 7) / 8) * ((side + 7) / 8);
    QByteArray frame(6, '\0');
    frame[0] = 8;
    qToBigEndian(quint16(side), frame.data() + 1);
    qToBigEndian(quint16(side), frame.data() + 3);
    frame[5] = 1;
    frame += QByteArray::fromHex("011100");
    // The DC differences are all of size 0, one code of one bit; the AC codes are the runs of
    // empty blocks, EOB0 to EOB14, four bits each.
    const QByteArray dcTable = QByteArray::fromHex("00") + QByteArray::fromHex("01") + QByteArray(15, '\0') + QByteArray(1, '\0');
    // With 15 codes of four bits, the code for EOBr is the number r itself, 0000 to 1110, which is
    // why r is written directly below.
    QByteArray acTable = QByteArray::fromHex("10") + QByteArray(3, '\0') + char(15) + QByteArray(12, '\0');
    for (int r = 0; r <= 14; ++r)
        acTable += char(r << 4);
    JpegBits dc;
    for (qint64 b = 0; b < blocks; ++b)
        dc.put(0, 1);
    JpegBits ac;
    for (qint64 left = blocks; left > 0;) {
        // A run of 2^r to 2^(r+1) - 1 blocks is code r, then r bits for what exceeds 2^r: 5 blocks
        // give r = 2 and a rest of 1, written 0010 01. The longest run is 32767, with r = 14, so
        // 40000 blocks need a second run of 7233.
        const qint64 run = std::min<qint64>(left, 32767);
        int r = 0;
        while (r < 14 && (qint64(2) << r) <= run)
            ++r;
        ac.put(quint32(r), 4);
        ac.put(quint32(run - (qint64(1) << r)), r);
        left -= run;
    }
    const QByteArray acScan = jpegSegment(0xDA, QByteArray::fromHex("010100010100")) + ac.done();
    QByteArray jpeg = QByteArray::fromHex("FFD8") + jpegSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1')) +
                      jpegSegment(0xC2, frame) + jpegSegment(0xC4, dcTable) + jpegSegment(0xC4, acTable) +
                      jpegSegment(0xDA, QByteArray::fromHex("010100000000")) + dc.done();
    for (int s = 0; s < scans; ++s)
        jpeg += acScan;
    return jpeg + QByteArray::fromHex("FFD9");
}

QImage areaReduced(const QImage &image, const QRect &part, QSize size)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    QImage out(size, QImage::Format_RGB32);
    const double sx = double(part.width()) / size.width(), sy = double(part.height()) / size.height();
    for (int oy = 0; oy < size.height(); ++oy)
        for (int ox = 0; ox < size.width(); ++ox) {
            // The box of source pixels that one output pixel covers may have fractional edges: 3
            // pixels reduced to 2 gives 1.5 each, so the first takes pixel 0 whole and half of
            // pixel 1.
            const double x0 = part.x() + ox * sx, x1 = x0 + sx, y0 = part.y() + oy * sy, y1 = y0 + sy;
            double sum[3] = {0, 0, 0}, area = 0;
            // Within the part: the last edge may lie a rounding past it.
            for (int y = int(std::floor(y0)); y < std::min(int(std::ceil(y1)), part.bottom() + 1); ++y)
                for (int x = int(std::floor(x0)); x < std::min(int(std::ceil(x1)), part.right() + 1); ++x) {
                    const double w = (std::min(x1, x + 1.0) - std::max(x0, double(x))) * (std::min(y1, y + 1.0) - std::max(y0, double(y)));
                    const QRgb p = source.pixel(x, y);
                    sum[0] += w * qRed(p);
                    sum[1] += w * qGreen(p);
                    sum[2] += w * qBlue(p);
                    area += w;
                }
            // Dividing by the weights really added, not by sx * sy, keeps the mean right when the
            // loop bounds cut off a sliver.
            out.setPixel(ox, oy, qRgb(int(std::lround(sum[0] / area)), int(std::lround(sum[1] / area)), int(std::lround(sum[2] / area))));
        }
    return out;
}

} // namespace testing_support
