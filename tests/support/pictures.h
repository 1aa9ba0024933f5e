#pragma once
// Pictures as large as a format describes, made in a moment: PNG files whose rows repeat, each
// compressed once and repeated, so a 16384 x 16384 picture costs a few megabytes and no decoding
// to write, as a scanner's or a camera's file would be read.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

#include <functional>

namespace testing_support {

// A non-interlaced PNG of `width` x `height` pixels of colour type `colourType` at `depth` bits
// whose upper half repeats the row `top` and lower half the row `bottom` (each the row's bytes
// without the filter byte).
QByteArray bandedPng(int width, int height, int colourType, int depth, const QByteArray &top, const QByteArray &bottom);
// A non-interlaced PNG whose row `y` is rows[rowAt(y)].
QByteArray patternedPng(int width, int height, int colourType, int depth, const QList<QByteArray> &rows,
                        const std::function<int(int)> &rowAt);
// A PNG chunk: its length, type, data and check sum.
QByteArray pngChunk(const char *type, const QByteArray &data);
// A row of 8-bit RGB pixels, its left half one colour and its right half another.
QByteArray rgbRow(int width, QColor left, QColor right);
// A row of 1-bit grey pixels (0 black), its left half `left` and its right half `right`.
QByteArray bitRow(int width, bool left, bool right);
// A row of 8-bit grey pixels, its left half one grey and its right half another.
QByteArray greyRow(int width, int left, int right);

// A ruled form to shrink: one-pixel lines across and down at spacings no step of a shrinking
// divides, and lines of text, in black on white.
QImage ruledForm(QSize size);
// A picture written by Qt's writer for `format` (JPEG at quality 95, progressive when asked).
QByteArray written(const QImage &image, const char *format, bool progressive = false);
// A picture written as an interlaced PNG of 8-bit grey.
QByteArray interlacedPng(const QImage &image);
// A picture written as a GIF of 256 greys.
QByteArray greyGif(const QImage &image);
// An icon (or, `cursor`, a cursor) whose directory holds one entry, of `width` x `height` (0 for
// 256 and more), for `picture`: a PNG or a bitmap without its file header.
QByteArray icon(const QByteArray &picture, int width, int height, bool cursor = false);
// A bitmap's information header of `width` x `height` pixels at `bits` a pixel.
QByteArray bitmapInfo(int width, int height, int bits, quint32 compression = 0, quint32 colours = 0);
// A progressive JPEG of one grey component, `side` x `side` pixels of one grey, whose first scan
// of its DC coefficients is followed by `scans` scans of its first AC coefficient, each over the
// whole picture though it holds next to nothing.
QByteArray scansOfJpeg(int side, int scans);
// `part` of `image` shrunk to `size` the plain way: each result pixel the exact mean of the
// source pixels it covers, each weighted by how much of it lies inside (opaque images only).
QImage areaReduced(const QImage &image, const QRect &part, QSize size);

} // namespace testing_support
