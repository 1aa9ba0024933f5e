#pragma once
// Pictures shrunk by area: each pixel of the result is the mean of the source pixels it covers,
// each weighted by how much of it lies inside, so a stroke thinner than the step stays as grey
// where it lies instead of vanishing or breaking. Every kind of picture is shrunk by this one
// reducer, fed a row at a time, so a picture is never held whole to be shrunk.
#include <QImage>
#include <QRect>

#include <vector>

namespace platform {

class AreaReducer {
public:
    // `part`, in the source's pixels, made `size` (never larger than the part).
    AreaReducer(const QRect &part, QSize size);
    // The source's row `y`, rows in order: `pixels` are unpremultiplied ARGB from column part.x().
    // Rows outside the part are passed over.
    void addRow(int y, const QRgb *pixels) { add(y, pixels); }
    // The same for a row of opaque grey pixels, one byte each.
    void addRow(int y, const uchar *greys) { add(y, greys); }
    // The rows of the part not yet in; 0 when the result is whole.
    int rowsWanted() const { return part_.bottom() + 1 - std::max(next_, part_.top()); }
    // The result; null until every row of the part is in, or when it could not be made.
    QImage result() const { return rowsWanted() == 0 ? out_ : QImage(); }

private:
    struct Column {
        int first, last;                 // source columns, from the part's left
        quint32 firstWeight, lastWeight; // how much of each edge column lies inside
    };
    template <class Pixel> void add(int y, const Pixel *pixels);
    void finishRow(int oy);

    QRect part_;
    QSize size_;
    QImage out_;
    std::vector<Column> columns_;
    std::vector<quint64> rows_[2]; // sums of the output row being made and the next
    int next_ = 0;                 // the next source row expected
};

// The size for `covered`, a little more than `part`, at the pixels to the picture's pixel that
// `size` gives `part`: the surface then takes the part from it without shrinking again.
QSize shownOver(const QRect &part, QSize size, const QRectF &covered);
// Shrinks `part` of a whole image by area to `size`.
QImage reduceImage(const QImage &image, const QRect &part, QSize size);

} // namespace platform
