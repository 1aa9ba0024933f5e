/*
 * Builds small WMF and EMF pictures in memory, low byte first, so that tests have shapes at known
 * places. One function for each format makes its records, padding the body and working out the
 * size field. The file headers are built last because they hold totals taken from the finished
 * records. The two writers gather records over chained calls and number objects in the order they
 * are made; selecting goes by that number, so a change in the order of creation changes what is
 * drawn with.
 */
#include "support/metafiles.h"

#include <QList>
#include <QString>

#include <initializer_list>

namespace testing_support {

namespace {

void put16(QByteArray &b, int v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
// Takes 64 bits so that a full unsigned colour and a negative number both pass unchanged; -1 gives
// four FF bytes.
void put32(QByteArray &b, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}
void set32(QByteArray &b, int at, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

constexpr int OriginX = 1000, OriginY = 500, Width = 2880, Height = 1440;
// Twips of the drawing, from the corner of the bounds.
constexpr int px(int pixels) { return pixels * 15; }

// ---- WMF ----

QByteArray wmfRecord(int function, std::initializer_list<int> words, const QByteArray &raw = {})
{
    QByteArray body;
    for (int w : words)
        put16(body, w);
    body += raw;
    if (body.size() % 2)
        body += '\0';
    QByteArray r;
    // The size counts 16-bit words and includes itself and the function, three words; two
    // parameters therefore give 5, a record of 10 bytes.
    put32(r, 3 + body.size() / 2);
    put16(r, function);
    return r + body;
}

QByteArray wmfColour(quint32 bgr)
{
    QByteArray b;
    put32(b, bgr);
    return b;
}

// Objects take slots 0 to 5 in the order they are made: outline pen, empty pen, three brushes,
// font. The select records name these numbers, so an object put in between shifts those after it
// and also needs a new count in wmfHeader.
QByteArray wmfRecords(bool placeable, int moreRectangles = 0)
{
    auto x = [](int pixels) { return OriginX + px(pixels); };
    auto y = [](int pixels) { return OriginY + px(pixels); };
    QList<QByteArray> r;
    // Without the placeable header these records give the size: 2880 by 1440 units shown on 192 by
    // 96 pixels is 15 units a pixel. The vertical value is stored before the horizontal one.
    if (!placeable) {
        r << wmfRecord(0x0103, {8}); // anisotropic
        r << wmfRecord(0x020E, {96, 192}); // viewport extent in pixels
    }
    r << wmfRecord(0x020B, {OriginY, OriginX}) << wmfRecord(0x020C, {Height, Width});
    QByteArray pen;
    put16(pen, 0);
    put16(pen, px(2));
    put16(pen, 0);
    r << wmfRecord(0x02FA, {}, pen + wmfColour(0)) << wmfRecord(0x012D, {0});
    auto brush = [](quint32 bgr) {
        QByteArray b;
        put16(b, 0);
        b += wmfColour(bgr);
        put16(b, 0);
        return wmfRecord(0x02FC, {}, b);
    };
    // Filled shapes have no outline, so their edges are where the test expects them.
    QByteArray nullPen;
    put16(nullPen, 5);
    put16(nullPen, 0);
    put16(nullPen, 0);
    r << wmfRecord(0x02FA, {}, nullPen + wmfColour(0)) << wmfRecord(0x012D, {1});
    r << brush(0x0000FF) << wmfRecord(0x012D, {2}) << wmfRecord(0x041B, {y(40), x(80), y(10), x(10)});
    r << brush(0xFF0000) << wmfRecord(0x012D, {3}) << wmfRecord(0x0418, {y(40), x(180), y(10), x(100)});
    // A polygon's points do not follow that reversed order: after the count, x comes before y.
    r << brush(0x00FF00) << wmfRecord(0x012D, {4})
      << wmfRecord(0x0324, {3, x(10), y(90), x(50), y(70), x(90), y(90)});
    // The outline pen is selected again, as the empty pen still in force would leave the line
    // undrawn. Its width of 30 units is 2 pixels.
    r << wmfRecord(0x012D, {0}) << wmfRecord(0x0214, {y(60), x(10)}) << wmfRecord(0x0213, {y(60), x(180)});
    QByteArray font;
    for (int v : {-px(20), 0, 0, 0, 400})
        put16(font, v);
    font += QByteArray(8, '\0');
    font += QByteArray("Arial").leftJustified(32, '\0');
    r << wmfRecord(0x02FB, {}, font) << wmfRecord(0x012D, {5});
    r << wmfRecord(0x0209, {}, wmfColour(0)) << wmfRecord(0x0102, {1}) << wmfRecord(0x012E, {0}); // top-left aligned
    r << wmfRecord(0x0521, {2}, QByteArray("Ab") + [&] {
             QByteArray b;
             put16(b, y(70));
             put16(b, x(120));
             return b;
         }());
    for (int i = 0; i < moreRectangles; ++i)
        r << wmfRecord(0x041B, {y(40), x(80), y(10), x(10)});
    r << wmfRecord(0x0000, {});
    return r.join();
}

// Walks the finished records to find the longest, stepping by each one's own size field. It reads
// the low 16 bits of that field, so records must be shorter than 65,536 words.
QByteArray wmfHeader(const QByteArray &records)
{
    int largest = 0;
    for (qsizetype at = 0; at + 4 <= records.size();) {
        const int words = uchar(records[at]) | uchar(records[at + 1]) << 8;
        largest = std::max(largest, words);
        at += qsizetype(words) * 2;
    }
    QByteArray h;
    put16(h, 1);
    put16(h, 9);
    put16(h, 0x0300);
    put32(h, (18 + records.size()) / 2);
    put16(h, 6); // objects
    put32(h, largest);
    put16(h, 0);
    return h;
}

// The placeable header: the bounds in logical units and their units per inch.
QByteArray placeableHeader(QRect bounds, int unitsPerInch)
{
    QByteArray p;
    put32(p, 0x9AC6CDD7);
    put16(p, 0);
    // QRect::right() is left + width - 1, so the far edges are summed here: 1000 + 2880 gives
    // 3880.
    for (int v : {bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()})
        put16(p, v);
    put16(p, unitsPerInch);
    put32(p, 0);
    // The check sum is the exclusive or of the ten words written so far, so it has to come after
    // them.
    int sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= uchar(p[i]) | uchar(p[i + 1]) << 8;
    put16(p, sum);
    return p;
}

} // namespace

QByteArray placeableWmf(int unitsPerInch, int moreRectangles)
{
    const QByteArray records = wmfRecords(true, moreRectangles);
    return placeableHeader(QRect(OriginX, OriginY, Width, Height), unitsPerInch) + wmfHeader(records) + records;
}

QByteArray plainWmf()
{
    const QByteArray records = wmfRecords(false);
    return wmfHeader(records) + records;
}

// ---- EMF ----

QByteArray emfRecord(int type, std::initializer_list<qint64> values, const QByteArray &raw)
{
    QByteArray body;
    for (qint64 v : values)
        put32(body, v);
    body += raw;
    while (body.size() % 4)
        body += '\0';
    QByteArray r;
    put32(r, type);
    put32(r, 8 + body.size());
    return r + body;
}


namespace {

// The header, the records and the end-of-file record of an EMF of `pixels` of the reference device
// (96 per inch: 1920 x 960 pixels on 508 x 254 mm), its frame the same in 0.01 mm.
QByteArray emfFile(QSize pixels, QList<QByteArray> records, int handles)
{
    records << emfRecord(14, {0, 16, 20});
    const QByteArray body = records.join();
    QByteArray header = emfRecord(1, {0, 0, pixels.width() - 1, pixels.height() - 1, 0, 0, pixels.width() * 2540 / 96,
                                      pixels.height() * 2540 / 96, 0x464D4520, 0x10000, 0, records.size() + 1, 0, 0, 0,
                                      0, 1920, 960, 508, 254});
    // Value n of the header, counted from 0, lies at 8 + 4n. The total size is value 10, at offset
    // 48, and can be set only now that the header's own length is known.
    set32(header, 48, header.size() + body.size());
    // The handle count and reserved word share one 32-bit slot.
    set32(header, 56, handles);
    return header + body;
}

QByteArray emfFace(const QString &face)
{
    QByteArray b;
    for (QChar c : face.left(31))
        put16(b, c.unicode());
    return b.leftJustified(64, '\0');
}

// An ExtTextOutW record of `text` at a point: the characters at offset 76, no options, no
// rectangle, no spacing.
QByteArray emfText(QPoint at, const QString &text)
{
    // The 17 values take 68 bytes after the 8 of type and size, which is why the characters start
    // at 76. The length counts UTF-16 units, without the padding.
    return emfRecord(84, {0, 0, -1, -1, 1, 0, 0, at.x(), at.y(), text.size(), 76, 0, 0, 0, 0, 0, 0}, utf16(text));
}

} // namespace

// Handles are fixed here: pens 1 and 2, brushes 3 to 5, font 6. The 7 passed to emfFile is one
// more than the last, as the reserved handle 0 counts too; objects made by the caller's extra
// records are not in it.
QByteArray enhancedMetafile(const QString &textOut, const QString &faceName, const QList<QByteArray> &beforeText,
                            const QList<QByteArray> &atStart)
{
    auto x = [](int pixels) { return OriginX + px(pixels); };
    auto y = [](int pixels) { return OriginY + px(pixels); };
    QList<QByteArray> r;
    r << emfRecord(17, {8});               // anisotropic
    r << emfRecord(9, {Width, Height});    // window extent
    r << emfRecord(10, {OriginX, OriginY}); // window origin
    r << emfRecord(11, {192, 96});         // viewport extent in pixels
    r << atStart;
    r << emfRecord(38, {1, 0, px(2), 0, 0}) << emfRecord(38, {2, 5, 0, 0, 0}) << emfRecord(37, {2});
    auto brush = [](int handle, quint32 bgr) { return emfRecord(39, {handle, 0, bgr, 0}); };
    r << brush(3, 0x0000FF) << emfRecord(37, {3}) << emfRecord(43, {x(10), y(10), x(80), y(40)});
    r << brush(4, 0xFF0000) << emfRecord(37, {4}) << emfRecord(42, {x(100), y(10), x(180), y(40)});
    QByteArray points;
    for (int v : {x(10), y(90), x(50), y(70), x(90), y(90)})
        put16(points, v);
    r << brush(5, 0x00FF00) << emfRecord(37, {5})
      << emfRecord(86, {x(10), y(70), x(90), y(90), 3}, points); // POLYGON16
    r << emfRecord(37, {1}) << emfRecord(27, {x(10), y(60)}) << emfRecord(54, {x(180), y(60)});
    r << emfRecord(82, {6, -px(20), 0, 0, 0, 400, 0, 0}, emfFace(faceName)) << emfRecord(37, {6});
    r << emfRecord(24, {0}) << emfRecord(18, {1}) << emfRecord(22, {0}); // black text, transparent, top-left
    r << beforeText;
    r << emfText(QPoint(x(120), y(70)), textOut);
    return emfFile(QSize(192, 96), r, 7);
}

QByteArray utf16(const QString &text)
{
    QByteArray b;
    for (QChar c : text)
        put16(b, c.unicode());
    return b;
}

// ---- WmfWriter ----

WmfWriter::WmfWriter(QRect bounds, int unitsPerInch) : bounds_(bounds), unitsPerInch_(unitsPerInch) {}

// Objects made through here do not advance objects_, so a pen, brush or font made afterwards would
// select the wrong slot.
WmfWriter &WmfWriter::record(int function, std::initializer_list<int> words, const QByteArray &raw)
{
    records_ += wmfRecord(function, words, raw);
    return *this;
}

WmfWriter &WmfWriter::pen(int style, int width, quint32 bgr)
{
    QByteArray p;
    put16(p, style);
    put16(p, width);
    put16(p, 0);
    record(0x02FA, {}, p + wmfColour(bgr));
    return record(0x012D, {objects_++});
}

WmfWriter &WmfWriter::brush(int style, quint32 bgr, int hatch)
{
    QByteArray b;
    put16(b, style);
    b += wmfColour(bgr);
    put16(b, hatch);
    record(0x02FC, {}, b);
    return record(0x012D, {objects_++});
}

WmfWriter &WmfWriter::font(int height, const QByteArray &face, int charset, int weight)
{
    QByteArray f;
    for (int v : {height, 0, 0, 0, weight})
        put16(f, v);
    f += char(0);       // italic
    f += char(0);       // underline
    f += char(0);       // strike-out
    f += char(charset);
    f += QByteArray(4, '\0');
    f += face.left(31).leftJustified(32, '\0');
    record(0x02FB, {}, f);
    return record(0x012D, {objects_++});
}

WmfWriter &WmfWriter::textOut(QPoint at, const QByteArray &text)
{
    // The padding only brings the coordinates to a word boundary and is left out of the length: a
    // text of 3 bytes is stored as 4 but counted as 3.
    QByteArray raw = text;
    if (raw.size() % 2)
        raw += '\0';
    put16(raw, at.y());
    put16(raw, at.x());
    return record(0x0521, {int(text.size())}, raw);
}

WmfWriter &WmfWriter::extTextOut(QPoint at, const QByteArray &text, const QList<int> &dx)
{
    QByteArray raw = text;
    if (raw.size() % 2)
        raw += '\0';
    for (int d : dx)
        put16(raw, d);
    return record(0x0A32, {at.y(), at.x(), int(text.size()), 0}, raw);
}

QByteArray WmfWriter::bytes() const
{
    const QByteArray records = records_ + wmfRecord(0x0000, {});
    QByteArray head = wmfHeader(records);
    // wmfHeader writes a fixed count of 6 at bytes 10 and 11; the number of objects really made
    // replaces it.
    head[10] = char(objects_ & 0xFF);
    head[11] = char(objects_ >> 8);
    return placeableHeader(bounds_, unitsPerInch_) + head + records;
}

// ---- EmfWriter ----

EmfWriter::EmfWriter(QSize pixels) : pixels_(pixels) {}

EmfWriter &EmfWriter::record(int type, std::initializer_list<qint64> values, const QByteArray &raw)
{
    records_ << emfRecord(type, values, raw);
    return *this;
}

EmfWriter &EmfWriter::brush(int style, quint32 bgr, int hatch)
{
    const int handle = handles_++;
    return record(39, {handle, style, bgr, hatch}).record(37, {handle});
}

EmfWriter &EmfWriter::font(int height, const QString &face, int charset, int weight)
{
    const int handle = handles_++;
    // The character set is the top byte of a slot it shares with the italic, underline and
    // strike-out flags. It is widened first because 128 << 24 does not fit a signed 32-bit int.
    return record(82, {handle, height, 0, 0, 0, weight, qint64(charset) << 24, 0}, emfFace(face)).record(37, {handle});
}

EmfWriter &EmfWriter::textOut(QPoint at, const QString &text)
{
    records_ << emfText(at, text);
    return *this;
}

// handles_ is the next free handle, which equals the count with the reserved handle 0: two objects
// give 3.
QByteArray EmfWriter::bytes() const { return emfFile(pixels_, records_, handles_); }

} // namespace testing_support
