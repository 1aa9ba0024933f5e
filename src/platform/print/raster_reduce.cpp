#include "platform/print/raster_reduce.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace platform {

// Coordinates are exact integers: the part's W source columns and the result's w columns are both
// laid on a line of W * w units, a source column w units long and a result column W units long,
// so each weight is the length two columns share. The same holds for rows.
AreaReducer::AreaReducer(const QRect &part, QSize size) : part_(part), size_(size), next_(part.top())
{
    if (part.isEmpty() || size.isEmpty() || size.width() > part.width() || size.height() > part.height())
        return;
    out_ = QImage(size, QImage::Format_ARGB32);
    if (out_.isNull())
        return;
    const qint64 W = part.width(), w = size.width();
    columns_.resize(size_t(w));
    for (qint64 o = 0; o < w; ++o) {
        const qint64 begin = o * W, end = begin + W;
        Column &c = columns_[size_t(o)];
        c.first = int(begin / w);
        c.last = int((end - 1) / w);
        c.firstWeight = quint32(std::min(end, (c.first + 1) * w) - begin);
        c.lastWeight = c.last == c.first ? 0 : quint32(end - c.last * w);
    }
    for (auto &row : rows_)
        row.assign(size_t(w) * 4, 0);
}

template <class Pixel> void AreaReducer::add(int y, const Pixel *pixels)
{
    constexpr bool grey = std::is_same_v<Pixel, uchar>;
    if (out_.isNull() || y != next_ || y > part_.bottom())
        return;
    ++next_;
    if (y < part_.top())
        return;
    const qint64 H = part_.height(), h = size_.height(), r = y - part_.top();
    if (size_ == part_.size()) { // the part as it is
        QRgb *to = reinterpret_cast<QRgb *>(out_.scanLine(int(r)));
        for (int x = 0; x < size_.width(); ++x)
            if constexpr (grey)
                to[x] = qRgb(pixels[x], pixels[x], pixels[x]);
            else
                to[x] = pixels[x];
        return;
    }
    // This row lies in at most two result rows: `oy` and the next.
    const qint64 begin = r * h, end = begin + h;
    const int oy = int(begin / H);
    const quint64 here = quint64(std::min(end, (oy + 1) * H) - begin), below = quint64(h) - here;
    quint64 *sums = rows_[oy % 2].data(), *next = rows_[(oy + 1) % 2].data();
    const Column *column = columns_.data();
    const int width = size_.width();
    const quint32 inside = quint32(size_.width()); // the weight of a source column wholly inside
    for (int o = 0; o < width; ++o, ++column) {
        // Colours weighted by their alpha, so a transparent pixel lends no colour.
        quint64 a = 0, red = 0, green = 0, blue = 0;
        auto addPixel = [&](Pixel p, quint32 weight) {
            if constexpr (grey) {
                a += weight;
                red += quint64(p) * weight;
            } else {
                const quint32 alpha = qAlpha(p) * weight;
                a += alpha;
                red += quint64(qRed(p)) * alpha;
                green += quint64(qGreen(p)) * alpha;
                blue += quint64(qBlue(p)) * alpha;
            }
        };
        addPixel(pixels[column->first], column->firstWeight);
        for (int x = column->first + 1; x < column->last; ++x)
            addPixel(pixels[x], inside);
        if (column->last != column->first)
            addPixel(pixels[column->last], column->lastWeight);
        if constexpr (grey) { // opaque: an alpha of 255 throughout
            a *= 255;
            red *= 255;
            green = blue = red;
        }
        quint64 *to = sums + 4 * o;
        to[0] += a * here;
        to[1] += red * here;
        to[2] += green * here;
        to[3] += blue * here;
        if (below) {
            quint64 *under = next + 4 * o;
            under[0] += a * below;
            under[1] += red * below;
            under[2] += green * below;
            under[3] += blue * below;
        }
    }
    if (end >= (oy + 1) * H)
        finishRow(oy);
}

template void AreaReducer::add(int, const QRgb *);
template void AreaReducer::add(int, const uchar *);

void AreaReducer::finishRow(int oy)
{
    quint64 *sums = rows_[oy % 2].data();
    QRgb *to = reinterpret_cast<QRgb *>(out_.scanLine(oy));
    // Every result pixel's weights add up to the part's width times its height.
    const quint64 whole = quint64(part_.width()) * quint64(part_.height());
    for (int o = 0; o < size_.width(); ++o, sums += 4) {
        const quint64 a = sums[0];
        if (a == 0) {
            to[o] = 0;
        } else {
            auto mean = [a](quint64 c) { return int((c + a / 2) / a); };
            to[o] = qRgba(mean(sums[1]), mean(sums[2]), mean(sums[3]), int((a + whole / 2) / whole));
        }
        std::fill(sums, sums + 4, 0);
    }
}

QSize shownOver(const QRect &part, QSize size, const QRectF &covered)
{
    return QSize(std::max(1, int(std::lround(covered.width() * size.width() / part.width()))),
                 std::max(1, int(std::lround(covered.height() * size.height() / part.height()))));
}

QImage reduceImage(const QImage &image, const QRect &part, QSize size)
{
    AreaReducer reducer(part, size);
    const int left = part.left();
    switch (image.format()) {
    case QImage::Format_RGB32: // opaque ARGB: the reducer's own form, fed as it is
    case QImage::Format_ARGB32:
        for (int y = part.top(); y <= part.bottom(); ++y)
            reducer.addRow(y, reinterpret_cast<const QRgb *>(image.constScanLine(y)) + left);
        return reducer.result();
    case QImage::Format_Grayscale8:
        for (int y = part.top(); y <= part.bottom(); ++y)
            reducer.addRow(y, image.constScanLine(y) + left);
        return reducer.result();
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        // Each row through the colour table into one row kept for all of them.
        const QList<QRgb> table = image.colorTable();
        std::vector<QRgb> row(size_t(part.width()));
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < part.width(); ++x) {
                const int at = left + x;
                const int index = image.format() == QImage::Format_Indexed8 ? line[at]
                                  : image.format() == QImage::Format_Mono   ? (line[at >> 3] >> (7 - (at & 7))) & 1
                                                                            : (line[at >> 3] >> (at & 7)) & 1;
                row[size_t(x)] = index < table.size() ? table[index] : qRgba(0, 0, 0, 0);
            }
            reducer.addRow(y, row.data());
        }
        return reducer.result();
    }
    default:
        break;
    }
    // Other forms a band at a time in the reducer's form, so an image is never copied whole.
    constexpr int Band = 64;
    for (int y = part.top(); y <= part.bottom(); y += Band) {
        const QRect band(part.left(), y, part.width(), std::min(Band, part.bottom() + 1 - y));
        const QImage rows = image.copy(band).convertToFormat(QImage::Format_ARGB32);
        if (rows.isNull())
            return {};
        for (int r = 0; r < band.height(); ++r)
            reducer.addRow(y + r, reinterpret_cast<const QRgb *>(rows.constScanLine(r)));
    }
    return reducer.result();
}

} // namespace platform
