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
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace testing_support {

// A placeable WMF; `unitsPerInch` is its header's scale (1440 gives the native size above);
// `moreRectangles` draws the rectangle that many times again.
QByteArray placeableWmf(int unitsPerInch = 1440, int moreRectangles = 0);
// The same records without the placeable header, sized by their window and viewport.
QByteArray plainWmf();
// The same drawing as an EMF with its frame in 0.01 mm; its text and the font's name may be others,
// and other records may stand before its text record, as given, and before its first drawing state
// (pens, brushes, its font). Logical units are twips from the corner (1000, 500): the text stands
// at (2800, 1550).
QByteArray enhancedMetafile(const QString &text = QStringLiteral("Ab"), const QString &face = QStringLiteral("Arial"),
                            const QList<QByteArray> &beforeText = {}, const QList<QByteArray> &atStart = {});
// One EMF record: its type, then 32-bit values and raw bytes, padded to four bytes.
QByteArray emfRecord(int type, std::initializer_list<qint64> values, const QByteArray &raw = {});
// A text as the UTF-16 characters a metafile holds.
QByteArray utf16(const QString &text);

// A placeable WMF written record by record from the public record layouts: each object made is
// selected at once and keeps the next free slot. Coordinates are logical units.
class WmfWriter {
public:
    WmfWriter(QRect bounds, int unitsPerInch);
    // Any record: its function and parameter words, then raw bytes (padded to a word).
    WmfWriter &record(int function, std::initializer_list<int> words, const QByteArray &raw = {});
    WmfWriter &pen(int style, int width, quint32 bgr);
    WmfWriter &brush(int style, quint32 bgr, int hatch = 0);
    // A font `height` units high (negative: the characters' height), its name in the bytes given.
    WmfWriter &font(int height, const QByteArray &face, int charset, int weight = 400);
    WmfWriter &textColor(quint32 bgr) { return record(0x0209, {int(bgr & 0xFFFF), int(bgr >> 16)}); }
    WmfWriter &backColor(quint32 bgr) { return record(0x0201, {int(bgr & 0xFFFF), int(bgr >> 16)}); }
    WmfWriter &backgroundMode(int mode) { return record(0x0102, {mode}); } // 1 transparent, 2 opaque
    WmfWriter &textAlign(int align) { return record(0x012E, {align}); }
    WmfWriter &rectangle(QRect r) { return record(0x041B, {r.bottom(), r.right(), r.top(), r.left()}); }
    WmfWriter &textOut(QPoint at, const QByteArray &text);
    // ExtTextOut with the characters' spacing (one step a byte) when `dx` is given.
    WmfWriter &extTextOut(QPoint at, const QByteArray &text, const QList<int> &dx = {});
    QByteArray bytes() const;

private:
    QRect bounds_;
    int unitsPerInch_;
    int objects_ = 0;
    QByteArray records_;
};

// An EMF written record by record, in the units its header starts with (the reference device's
// pixels, 96 per inch, unless a record sets a mapping). Nothing is selected unless asked for: a
// picture made with it alone relies on the device's defaults, as many programs' metafiles do.
// Objects made take the handles from 1 up and are selected at once.
class EmfWriter {
public:
    explicit EmfWriter(QSize pixels);
    // Any record: its type and 32-bit values, then raw bytes (padded to four).
    EmfWriter &record(int type, std::initializer_list<qint64> values, const QByteArray &raw = {});
    EmfWriter &brush(int style, quint32 bgr, int hatch = 0);
    // A font `height` units high (negative: the characters' height), its face name as given.
    EmfWriter &font(int height, const QString &face, int charset = 1, int weight = 400);
    EmfWriter &textColor(quint32 bgr) { return record(24, {bgr}); }
    EmfWriter &backColor(quint32 bgr) { return record(25, {bgr}); }
    EmfWriter &backgroundMode(int mode) { return record(18, {mode}); } // 1 transparent, 2 opaque
    EmfWriter &rectangle(QRect r) { return record(43, {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}); }
    EmfWriter &line(QPoint from, QPoint to) { return record(27, {from.x(), from.y()}).record(54, {to.x(), to.y()}); }
    // ExtTextOutW at a point, top-left aligned unless the alignment was set.
    EmfWriter &textOut(QPoint at, const QString &text);
    QByteArray bytes() const;

private:
    QSize pixels_;
    int handles_ = 1;
    QList<QByteArray> records_;
};

} // namespace testing_support
