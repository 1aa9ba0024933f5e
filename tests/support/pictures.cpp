#include "support/pictures.h"

#include <QtEndian>

#include <zlib.h>

namespace testing_support {

namespace {

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + typed +
           be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// What deflate gives for `in` with the flush asked.
QByteArray deflated(z_stream &z, const QByteArray &in, int flush)
{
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

QByteArray bandedPng(int width, int height, int colourType, int depth, const QByteArray &top, const QByteArray &bottom)
{
    // Each row flushed whole starts afresh, so its compressed bytes are the same wherever it stands.
    const QByteArray rowTop = QByteArray(1, '\0') + top, rowBottom = QByteArray(1, '\0') + bottom;
    z_stream z{};
    deflateInit(&z, 6);
    const QByteArray first = deflated(z, rowTop, Z_FULL_FLUSH);
    const QByteArray topBytes = deflated(z, rowTop, Z_FULL_FLUSH), bottomBytes = deflated(z, rowBottom, Z_FULL_FLUSH);
    const QByteArray end = deflated(z, {}, Z_FINISH);
    deflateEnd(&z);
    const int upper = height / 2, lower = height - upper;
    QByteArray data = first.left(2); // the stream's header
    data.reserve(qsizetype(upper) * topBytes.size() + qsizetype(lower) * bottomBytes.size() + 16);
    for (int y = 0; y < upper; ++y)
        data += topBytes;
    for (int y = 0; y < lower; ++y)
        data += bottomBytes;
    const auto sumOf = [](const QByteArray &b) { return adler32(1, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size())); };
    const uLong sum = adler32_combine(repeatedAdler(sumOf(rowTop), rowTop.size(), upper),
                                      repeatedAdler(sumOf(rowBottom), rowBottom.size(), lower),
                                      z_off_t(qint64(rowBottom.size()) * lower));
    data += end.left(end.size() - 4) + be32(quint32(sum));

    QByteArray header = be32(quint32(width)) + be32(quint32(height));
    header += char(depth);
    header += char(colourType);
    header += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", {});
}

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

} // namespace testing_support
