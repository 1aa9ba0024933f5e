#pragma once
// Small Windows metafiles made by the tests: the same drawing as a placeable WMF, a WMF without
// the placeable header and an EMF. Each is 2 x 1 inches (2880 x 1440 twips, 192 x 96 pixels on
// the screen) and holds, in screen pixels of its native size:
//   a red filled rectangle from 10,10 to 80,40,
//   a blue filled ellipse from 100,10 to 180,40,
//   a black line 2 pixels wide along y = 60 from x = 10 to 180,
//   a green filled triangle (10,90) (50,70) (90,90),
//   the black text "Ab" 20 pixels high from 120,70.
// Logical units are twips from the corner (1000, 500), so the bounds do not start at zero.
#include <QByteArray>

namespace testing_support {

// A placeable WMF; `unitsPerInch` is its header's scale (1440 gives the native size above);
// `moreRectangles` draws the rectangle that many times again.
QByteArray placeableWmf(int unitsPerInch = 1440, int moreRectangles = 0);
// The same records without the placeable header, sized by their window and viewport.
QByteArray plainWmf();
// The same drawing as an EMF with its frame in 0.01 mm.
QByteArray enhancedMetafile();

} // namespace testing_support
