#pragma once
// Pictures as large as a format describes, made in a moment: PNG files whose rows repeat, each
// compressed once and repeated, so a 16384 x 16384 picture costs a few megabytes and no decoding
// to write, as a scanner's or a camera's file would be read.
#include <QByteArray>
#include <QColor>

namespace testing_support {

// A non-interlaced PNG of `width` x `height` pixels of colour type `colourType` at `depth` bits
// whose upper half repeats the row `top` and lower half the row `bottom` (each the row's bytes
// without the filter byte).
QByteArray bandedPng(int width, int height, int colourType, int depth, const QByteArray &top, const QByteArray &bottom);
// A row of 8-bit RGB pixels, its left half one colour and its right half another.
QByteArray rgbRow(int width, QColor left, QColor right);
// A row of 1-bit grey pixels (0 black), its left half `left` and its right half `right`.
QByteArray bitRow(int width, bool left, bool right);
// A row of 8-bit grey pixels, its left half one grey and its right half another.
QByteArray greyRow(int width, int left, int right);

} // namespace testing_support
