#include "platform/print/metafile_convert.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

#include "platform/files/codepage.h"
#include "platform/print/metafile_format.h"

namespace platform::metafile_convert {

namespace {

using namespace metafile_format;

void set16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void set32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

constexpr double TwipsPerInch = 1440;
constexpr double ScreenTwipsPerPixel = 15;

QByteArray messageHead(Payload payload, const QRectF &frame, const QSizeF &twips)
{
    QByteArray out;
    Writer w(out);
    w.put(Magic);
    w.put(payload);
    for (double v : {frame.x(), frame.y(), frame.width(), frame.height(), twips.width(), twips.height()})
        w.put(v);
    return out;
}

// ---- WMF: the records that set up the coordinates ----

struct WmfMapping {
    QByteArray records;
    int mapMode = 1; // MM_TEXT
    std::optional<QRectF> window;
    std::optional<QSizeF> viewportExtent;
};

bool isWmfMappingRecord(quint16 function)
{
    switch (function) {
    case 0x0103: // SETMAPMODE
    case 0x020B: // SETWINDOWORG
    case 0x020C: // SETWINDOWEXT
    case 0x020D: // SETVIEWPORTORG
    case 0x020E: // SETVIEWPORTEXT
    case 0x020F: // OFFSETWINDOWORG
    case 0x0211: // OFFSETVIEWPORTORG
    case 0x0410: // SCALEWINDOWEXT
    case 0x0412: // SCALEVIEWPORTEXT
        return true;
    default:
        return false;
    }
}

// Records that only choose objects, colours and modes; they do not draw or move the coordinates.
bool isWmfStateRecord(quint16 function)
{
    switch (function) {
    case 0x0102: case 0x0104: case 0x0106: case 0x0107: case 0x0108: case 0x0127: case 0x012D: case 0x012E:
    case 0x01F0: case 0x0201: case 0x0209: case 0x0231: case 0x02FA: case 0x02FB: case 0x02FC: case 0x00F7:
    case 0x0142: case 0x001E: case 0x0234: case 0x0035: case 0x0037: case 0x0139: case 0x0149: case 0x0626:
        return true;
    default:
        return false;
    }
}


WmfMapping readWmfMapping(const QByteArray &b, qsizetype header)
{
    WmfMapping m;
    QPointF origin;
    qsizetype at = header + qsizetype(le16(b, header + 2)) * 2;
    while (at + 6 <= b.size()) {
        const quint32 words = le32(b, at);
        const quint16 function = le16(b, at + 4);
        if (words < 3 || words > quint32(b.size() - at) / 2)
            break;
        const qsizetype end = at + qsizetype(words) * 2;
        if (isWmfMappingRecord(function)) {
            m.records += b.mid(at, end - at);
            const qsizetype p = at + 6;
            if (function == 0x0103 && words >= 4)
                m.mapMode = le16(b, p);
            else if (function == 0x020B && words >= 5)
                origin = QPointF(s16(b, p + 2), s16(b, p));
            else if (function == 0x020C && words >= 5)
                m.window = QRectF(origin, QSizeF(s16(b, p + 2), s16(b, p)));
            else if (function == 0x020E && words >= 5)
                m.viewportExtent = QSizeF(s16(b, p + 2), s16(b, p));
            if (m.window)
                m.window->moveTopLeft(origin);
        } else if (!isWmfStateRecord(function)) {
            break;
        }
        at = end;
    }
    return m;
}

// Twips per logical unit of a WMF without a placeable header, by its mapping mode; units of the
// text and scalable modes are the screen's pixels, as every picture's are.
double wmfTwipsPerUnit(int mapMode)
{
    switch (mapMode) {
    case 2: return TwipsPerInch / 254;  // 0.1 mm
    case 3: return TwipsPerInch / 2540; // 0.01 mm
    case 4: return TwipsPerInch / 100;  // 0.01 inch
    case 5: return TwipsPerInch / 1000; // 0.001 inch
    case 6: return 1;
    default: return ScreenTwipsPerPixel;
    }
}

// The player starts with a hollow brush where Windows' device has a white solid one. The device's
// brush is made the metafile's first object and chosen before its first record; every object the
// file makes then takes the slot after its own, so each record naming an object is told the next
// slot, and the table is one slot longer. A table that cannot grow keeps the player's brush.
QByteArray withDefaultBrush(const QByteArray &b, qsizetype header)
{
    const quint16 objects = le16(b, header + 10);
    if (objects == 0xFFFF)
        return b;
    auto record = [](quint16 function, const QByteArray &parameters) {
        QByteArray r(6, '\0');
        set32(r, 0, quint32(3 + parameters.size() / 2));
        set16(r, 4, function);
        return r + parameters;
    };
    QByteArray brush(8, '\0'); // solid, white, no hatch
    set16(brush, 0, 0);
    set32(brush, 2, 0xFFFFFF);
    const QByteArray chosen = record(0x02FC, brush) + record(0x012D, QByteArray(2, '\0'));
    const qsizetype first = header + qsizetype(le16(b, header + 2)) * 2;
    QByteArray out = b;
    for (qsizetype at = first; at + 6 <= out.size();) {
        const quint32 words = le32(out, at);
        if (words < 3 || words > quint32(out.size() - at) / 2)
            break;
        // The records naming objects, and how many objects each names first.
        int named = 0;
        switch (le16(out, at + 4)) {
        case 0x012D: // SELECTOBJECT
        case 0x01F0: // DELETEOBJECT
        case 0x0234: // SELECTPALETTE
        case 0x012C: // SELECTCLIPREGION
        case 0x012A: // INVERTREGION
        case 0x012B: // PAINTREGION
            named = 1;
            break;
        case 0x0228: // FILLREGION: region, brush
        case 0x0429: // FRAMEREGION: region, brush, sizes
            named = 2;
            break;
        default:
            break;
        }
        for (int i = 0; i < named && 3 + quint32(i) < words; ++i)
            set16(out, at + 6 + i * 2, quint16(le16(out, at + 6 + i * 2) + 1));
        at += qsizetype(words) * 2;
    }
    out.insert(first, chosen);
    set32(out, header + 6, le32(out, header + 6) + quint32(chosen.size() / 2));
    set16(out, header + 10, quint16(objects + 1));
    set32(out, header + 12, std::max<quint32>(le32(out, header + 12), quint32(brush.size() / 2 + 3)));
    return out;
}

// ---- WMF: the device that records what the player draws ----

quint32 rgb(const wmfRGB &c) { return quint32(c.r) | quint32(c.g) << 8 | quint32(c.b) << 16; }

struct Style {
    quint16 penStyle = PenNull;
    float penWidth = 0;
    quint32 penColor = 0;
    quint16 brushStyle = BrushNull;
    quint16 hatch = 0;
    quint32 brushColor = 0;
    qint32 brushImage = -1;
    quint8 opaque = 0;
    quint32 background = 0xFFFFFF;
    quint8 fill = FillAlternate;
};

// A text whose characters the player hands over one by one, each at its own place (a text with
// the spacing of its characters given).
struct TextRun {
    QByteArray text;
    std::vector<QPointF> at;
    size_t expected = 0;
    quint16 align = 0;
    QByteArray head; // the command up to its positions
};

struct Device {
    QByteArray out;
    Writer w{out};
    quint32 operations = 0;
    bool overflow = false;
    bool playing = false;
    qint32 images = 0;
    // The height, in the player's device units, of the device's own font (a cell of 16 pixels).
    double systemFontHeight = 16;
    // Strings the player measured since the last text it drew: one before a text drawn whole, the
    // whole text and then each character before each character of a spaced text.
    std::vector<QByteArray> measured;
    TextRun run;

    // Whether one more command fits within the limits; the player is told to stop when not.
    bool begin(Op op)
    {
        if (overflow || ++operations > MaxOperations || out.size() > MaxBytes) {
            overflow = true;
            return false;
        }
        w.put(op);
        return true;
    }
    void point(wmfD_Coord p)
    {
        w.put(p.x);
        w.put(p.y);
    }
    void style(const Style &s)
    {
        w.put(s.penStyle);
        w.put(s.penWidth);
        w.put(s.penColor);
        w.put(s.brushStyle);
        w.put(s.hatch);
        w.put(s.brushColor);
        w.put(s.brushImage);
        w.put(s.opaque);
        w.put(s.background);
        w.put(s.fill);
    }
    void flushRun();
};

Device &device(wmfAPI *api) { return *static_cast<Device *>(api->device_data); }

qint32 imageOf(const wmfBMP &bmp) { return bmp.data ? qint32(reinterpret_cast<quintptr>(bmp.data)) - 1 : -1; }

Style styleOf(const wmfDC *dc)
{
    Style s;
    if (const wmfPen *pen = dc->pen) {
        s.penStyle = pen->lopnStyle;
        s.penWidth = float(pen->width);
        s.penColor = rgb(pen->lopnColor);
    }
    if (const wmfBrush *brush = dc->brush) {
        s.brushStyle = brush->lbStyle;
        s.hatch = brush->lbHatch;
        s.brushColor = rgb(brush->lbColor);
        s.brushImage = imageOf(brush->bmp);
    }
    s.opaque = dc->bgmode == OPAQUE;
    s.background = rgb(dc->bgcolor);
    s.fill = quint8(dc->polyfillmode == WINDING ? FillWinding : FillAlternate);
    return s;
}

bool shape(Device &d, Shape kind, const Style &s)
{
    d.flushRun();
    if (!d.begin(Op::Shape))
        return false;
    d.style(s);
    d.w.put(kind);
    return true;
}

void deviceBegin(wmfAPI *api) { device(api).playing = true; }
void deviceEnd(wmfAPI *api) { device(api).flushRun(); }
void deviceNothing(wmfAPI *) {}

void drawPixel(wmfAPI *api, wmfDrawPixel_t *p)
{
    Device &d = device(api);
    if (!shape(d, Shape::Pixel, {}))
        return;
    d.point(p->pt);
    d.w.put(float(p->pixel_width));
    d.w.put(float(p->pixel_height));
    d.w.put(rgb(p->color));
}

void arc(wmfAPI *api, wmfDrawArc_t *a, Shape kind)
{
    Device &d = device(api);
    if (!shape(d, kind, styleOf(a->dc)))
        return;
    d.point(a->TL);
    d.point(a->BR);
    if (kind != Shape::Ellipse) {
        d.point(a->start);
        d.point(a->end);
    }
}
void drawPie(wmfAPI *api, wmfDrawArc_t *a) { arc(api, a, Shape::Pie); }
void drawChord(wmfAPI *api, wmfDrawArc_t *a) { arc(api, a, Shape::Chord); }
void drawArc(wmfAPI *api, wmfDrawArc_t *a) { arc(api, a, Shape::Arc); }
void drawEllipse(wmfAPI *api, wmfDrawArc_t *a) { arc(api, a, Shape::Ellipse); }

void drawLine(wmfAPI *api, wmfDrawLine_t *l)
{
    Device &d = device(api);
    if (!shape(d, Shape::Line, styleOf(l->dc)))
        return;
    d.point(l->from);
    d.point(l->to);
}

void points(Device &d, const wmfD_Coord *pt, quint32 count)
{
    d.w.put(count);
    for (quint32 i = 0; i < count; ++i)
        d.point(pt[i]);
}

void polyLine(wmfAPI *api, wmfPolyLine_t *p)
{
    Device &d = device(api);
    if (p->pt && shape(d, Shape::Polyline, styleOf(p->dc)))
        points(d, p->pt, p->count);
}

void drawPolygon(wmfAPI *api, wmfPolyLine_t *p)
{
    Device &d = device(api);
    if (p->pt && shape(d, Shape::Polygon, styleOf(p->dc)))
        points(d, p->pt, p->count);
}

void drawPolyPolygon(wmfAPI *api, wmfPolyPoly_t *p)
{
    Device &d = device(api);
    if (!p->pt || !p->count || !shape(d, Shape::PolyPolygon, styleOf(p->dc)))
        return;
    d.w.put(quint32(p->npoly));
    for (quint16 i = 0; i < p->npoly; ++i)
        points(d, p->pt[i], p->pt[i] ? p->count[i] : 0);
}

void rectangle(Device &d, wmfD_Coord tl, wmfD_Coord br, float rx, float ry, const Style &s)
{
    if (!shape(d, Shape::Rectangle, s))
        return;
    d.point(tl);
    d.point(br);
    d.w.put(rx);
    d.w.put(ry);
}

void drawRectangle(wmfAPI *api, wmfDrawRectangle_t *r)
{
    rectangle(device(api), r->TL, r->BR, r->width, r->height, styleOf(r->dc));
}

// A pattern block transfer fills the rectangle with the brush, or with black or white.
void ropDraw(wmfAPI *api, wmfROP_Draw_t *r)
{
    Style s = styleOf(r->dc);
    s.penStyle = PenNull;
    if (r->ROP == BLACKNESS || r->ROP == WHITENESS) {
        s.brushStyle = BrushSolid;
        s.brushColor = r->ROP == BLACKNESS ? 0 : 0xFFFFFF;
        s.brushImage = -1;
    } else if (r->ROP != PATCOPY) {
        return; // inverting and mixing with what lies below are not drawn
    }
    rectangle(device(api), r->TL, r->BR, 0, 0, s);
}

// A bitmap of the metafile (a device-independent bitmap) is handed to the program as it is, which
// decodes it within its limits; the player only needs its size to cut the part drawn.
void bmpRead(wmfAPI *api, wmfBMP_Read_t *r)
{
    Device &d = device(api);
    r->bmp.data = nullptr;
    if (!r->buffer || r->length < 12)
        return;
    const QByteArray dib(reinterpret_cast<const char *>(r->buffer), qsizetype(r->length));
    const quint32 size = le32(dib, 0);
    qint64 width = 0, height = 0;
    if (size == 12) {
        width = le16(dib, 4);
        height = le16(dib, 6);
    } else if (size >= 40 && dib.size() >= 40) {
        width = s32(dib, 4);
        height = std::abs(qint64(s32(dib, 8)));
    }
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return;
    d.flushRun();
    if (!d.begin(Op::DefineImage))
        return;
    d.w.put(d.images);
    d.w.bytes(dib.constData(), quint32(dib.size()));
    r->bmp.width = quint16(width);
    r->bmp.height = quint16(height);
    r->bmp.data = reinterpret_cast<void *>(quintptr(++d.images));
}

void bmpDraw(wmfAPI *api, wmfBMP_Draw_t *b)
{
    Device &d = device(api);
    const qint32 image = imageOf(b->bmp);
    d.flushRun();
    if (image < 0 || !d.begin(Op::Image))
        return;
    d.w.put(image);
    d.point(b->pt);
    d.w.put(float(b->pixel_width * b->crop.w));
    d.w.put(float(b->pixel_height * b->crop.h));
    for (quint16 v : {b->crop.x, b->crop.y, b->crop.w, b->crop.h})
        d.w.put(v);
}

void bmpFree(wmfAPI *, wmfBMP *bmp) { bmp->data = nullptr; }

// ---- Texts ----

// The player measures each text to place it by its alignment, with the widths of its own fonts.
// The program places texts with the fonts it draws them in, so the player is told they have no
// width while it plays; while it only looks for the bounds, a text counts half its height a byte.
float stringWidth(wmfAPI *api, wmfFont *, char *text)
{
    Device &d = device(api);
    if (!d.playing)
        return 0.5f * float(std::strlen(text));
    if (d.measured.size() < 8)
        d.measured.emplace_back(text);
    return 0;
}

void mapFont(wmfAPI *, wmfFont *font) { font->user_data = nullptr; }

constexpr int ShiftJisCharset = 128;

// The player's own font, which it draws in until the metafile chooses one (a font of its own
// making no metafile names: "Times", 12 units high and wide, of no weight).
bool playersFont(const wmfFont *font)
{
    return font && font->lfHeight == 12 && font->lfWidth == 12 && font->lfWeight == 0 && font->lfFaceName &&
           std::strcmp(font->lfFaceName, "Times") == 0;
}

// The text command up to the characters' positions: where, how aligned, the font and colours.
// A text drawn before the metafile chose a font is drawn in the device's own font, as Windows
// draws it: the system's font, a cell of 16 pixels, in the system's character set.
QByteArray textHead(const wmfDrawText_t *t, QPointF reference, double systemFontHeight)
{
    QByteArray head;
    Writer w(head);
    const wmfDC *dc = t->dc;
    const bool system = playersFont(dc->font);
    const wmfFont *font = system ? nullptr : dc->font;
    w.put(float(reference.x()));
    w.put(float(reference.y()));
    w.put(quint16(dc->textalign));
    w.put(quint16(t->flags));
    for (float v : {t->TL.x, t->TL.y, t->BR.x, t->BR.y})
        w.put(v);
    w.put(float(system ? systemFontHeight : t->font_height));
    // The player makes a width of 0 the height; only a width of its own stretches the text.
    const bool ownWidth = font && font->lfWidth != font->lfHeight;
    w.put(float(ownWidth ? font->lfWidth * std::fabs(dc->pixel_width) : 0.0));
    w.put(qint16(font ? font->lfEscapement : 0));
    w.put(quint16(font ? font->lfWeight : 400));
    w.put(quint8(font ? font->lfItalic : 0));
    w.put(quint8(font ? font->lfUnderline : 0));
    w.put(quint8(font ? font->lfStrikeOut : 0));
    w.put(quint8(font ? font->lfCharSet : system ? ShiftJisCharset : 0));
    const char *face = font && font->lfFaceName ? font->lfFaceName : system ? "System" : "";
    w.bytes(face, quint32(strnlen(face, 64)));
    w.put(rgb(dc->textcolor));
    w.put(quint8(dc->bgmode == OPAQUE));
    w.put(rgb(dc->bgcolor));
    return head;
}

// The point the text was given: the player moved a top-aligned text down by its height.
QPointF reference(const wmfDrawText_t *t)
{
    QPointF p(t->pt.x, t->pt.y);
    if ((t->dc->textalign & TextAlignBaseline) == 0) {
        const double theta = -(t->dc->font ? t->dc->font->lfEscapement : 0) / 10.0 * M_PI / 180;
        p += QPointF(t->font_height * std::sin(theta), -t->font_height * std::cos(theta));
    }
    return p;
}

void putText(Device &d, const QByteArray &head, const QByteArray &text, const std::vector<QPointF> &at, bool shifted)
{
    if (!d.begin(Op::Text))
        return;
    d.out += head;
    d.w.bytes(text.constData(), quint32(text.size()));
    d.w.put(quint8(shifted));
    d.w.put(quint32(at.size()));
    for (const QPointF &p : at) {
        d.w.put(float(p.x()));
        d.w.put(float(p.y()));
    }
}

void Device::flushRun()
{
    if (run.expected == 0)
        return;
    // The player moved a spaced text left by half its width when it is centred or right-aligned.
    const bool shifted = (run.align & TextAlignCenter) != 0;
    putText(*this, run.head, run.text.left(qsizetype(run.at.size())), run.at, shifted);
    run = {};
}

void drawText(wmfAPI *api, wmfDrawText_t *t)
{
    Device &d = device(api);
    const std::vector<QByteArray> measured = std::move(d.measured);
    d.measured.clear();
    if (!t->dc || !t->str)
        return;
    const QByteArray text(t->str);
    if (d.run.expected > 0 && measured.size() == 1) {
        d.run.at.push_back(reference(t));
        if (d.run.at.size() >= d.run.expected)
            d.flushRun();
        return;
    }
    d.flushRun();
    if (measured.size() >= 2 && text.size() <= 1 && !measured[measured.size() - 2].isEmpty()) {
        d.run.text = measured[measured.size() - 2];
        d.run.expected = size_t(d.run.text.size());
        d.run.head = textHead(t, reference(t), d.systemFontHeight);
        d.run.align = t->dc->textalign;
        d.run.at.push_back(reference(t));
        if (d.run.at.size() >= d.run.expected)
            d.flushRun();
        return;
    }
    putText(d, textHead(t, reference(t), d.systemFontHeight), text, {}, false);
}

void udataNothing(wmfAPI *, wmfUserData_t *) {}

void regionFrame(wmfAPI *api, wmfPolyRectangle_t *r)
{
    Device &d = device(api);
    Style s = styleOf(r->dc);
    s.penStyle = PenSolid;
    s.penWidth = std::max(r->width, r->height);
    s.penColor = s.brushColor;
    s.brushStyle = BrushNull;
    for (unsigned i = 0; r->TL && r->BR && i < r->count; ++i)
        rectangle(d, r->TL[i], r->BR[i], 0, 0, s);
}

void regionPaint(wmfAPI *api, wmfPolyRectangle_t *r)
{
    Device &d = device(api);
    Style s = styleOf(r->dc);
    s.penStyle = PenNull;
    for (unsigned i = 0; r->TL && r->BR && i < r->count; ++i)
        rectangle(d, r->TL[i], r->BR[i], 0, 0, s);
}

void regionClip(wmfAPI *api, wmfPolyRectangle_t *r)
{
    Device &d = device(api);
    d.flushRun();
    if (!d.begin(Op::Clip))
        return;
    const quint32 count = r->TL && r->BR ? r->count : 0;
    d.w.put(count);
    for (quint32 i = 0; i < count; ++i) {
        d.point(r->TL[i]);
        d.point(r->BR[i]);
    }
}

void floodNothing(wmfAPI *, wmfFlood_t *) {}

void deviceFunctions(wmfAPI *api)
{
    auto *f = static_cast<wmfFunctionReference *>(api->function_reference);
    f->device_open = deviceNothing;
    f->device_close = deviceNothing;
    f->device_begin = deviceBegin;
    f->device_end = deviceEnd;
    f->flood_interior = floodNothing;
    f->flood_exterior = floodNothing;
    f->draw_pixel = drawPixel;
    f->draw_pie = drawPie;
    f->draw_chord = drawChord;
    f->draw_arc = drawArc;
    f->draw_ellipse = drawEllipse;
    f->draw_line = drawLine;
    f->poly_line = polyLine;
    f->draw_polygon = drawPolygon;
    f->draw_polypolygon = drawPolyPolygon;
    f->draw_rectangle = drawRectangle;
    f->rop_draw = ropDraw;
    f->bmp_draw = bmpDraw;
    f->bmp_read = bmpRead;
    f->bmp_free = bmpFree;
    f->draw_text = drawText;
    f->udata_init = udataNothing;
    f->udata_copy = udataNothing;
    f->udata_set = udataNothing;
    f->udata_free = udataNothing;
    f->region_frame = regionFrame;
    f->region_paint = regionPaint;
    f->region_clip = regionClip;
}

// The player stops at once when the drawing has passed its limits.
int keepPlaying(void *context, float) { return static_cast<Device *>(context)->overflow ? 1 : 0; }

wmfFontData FontData{mapFont, stringWidth, nullptr};

class WmfPlayer {
public:
    // Opens the metafile in `bytes` (kept alive by the caller) for the recording device.
    explicit WmfPlayer(QByteArray &bytes)
    {
        wmfAPI_Options options{};
        options.function = deviceFunctions;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_lite_create(&api_, flags, &options) != wmf_E_None) {
            api_ = nullptr;
            return;
        }
        api_->device_data = &device_;
        api_->font_data = &FontData;
        wmf_status_function(api_, &device_, keepPlaying);
        ok_ = wmf_mem_open(api_, reinterpret_cast<unsigned char *>(bytes.data()), long(bytes.size())) == wmf_E_None &&
              wmf_scan(api_, 0, &box_) == wmf_E_None;
    }
    ~WmfPlayer()
    {
        if (api_) {
            api_->device_data = nullptr;
            wmf_lite_destroy(api_);
        }
    }
    WmfPlayer(const WmfPlayer &) = delete;
    WmfPlayer &operator=(const WmfPlayer &) = delete;

    bool ok() const { return ok_; }
    // How many of the player's device units a pixel of the picture's native size is.
    void setUnitsPerPixel(double units) { device_.systemFontHeight = 16 * units; }
    // The device rectangle of everything the metafile draws.
    QRectF box() const { return QRectF(QPointF(box_.TL.x, box_.TL.y), QPointF(box_.BR.x, box_.BR.y)); }

    // Plays the metafile; the recorded commands, or nothing when it failed or passed the limits.
    std::optional<QByteArray> play()
    {
        wmfD_Rect played;
        const bool done = wmf_play(api_, 0, &played) == wmf_E_None;
        device_.flushRun();
        if (!done || device_.overflow || device_.out.size() > MaxBytes)
            return std::nullopt;
        return device_.out;
    }

private:
    Device device_;
    wmfAPI *api_ = nullptr;
    wmfD_Rect box_{};
    bool ok_ = false;
};

// Where the player puts a logical point of the metafile: the centre of what a metafile holding only
// the coordinate set-up and a dot at that point covers.
std::optional<QPointF> wmfDevicePoint(const QByteArray &b, qsizetype header, const WmfMapping &mapping, QPointF p)
{
    auto record = [](quint16 function, std::initializer_list<qint16> params) {
        QByteArray r;
        const quint32 words = 3 + quint32(params.size());
        for (int i = 0; i < 4; ++i)
            r += char((words >> (8 * i)) & 0xFF);
        r += char(function & 0xFF);
        r += char(function >> 8);
        for (qint16 v : params) {
            r += char(quint16(v) & 0xFF);
            r += char(quint16(v) >> 8);
        }
        return r;
    };
    const qint16 x = qint16(p.x()), y = qint16(p.y());
    const QByteArray records = mapping.records + record(0x0214, {y, x}) + record(0x0213, {y, x}) + record(0, {});
    QByteArray head = b.mid(header, 18);
    const quint32 totalWords = quint32((head.size() + records.size()) / 2);
    set32(head, 6, totalWords);
    set32(head, 12, quint32(records.size() / 2)); // no record is longer than all of them
    set16(head, 10, 0);                          // no objects
    QByteArray dot = b.left(header) + head + records;
    WmfPlayer player(dot);
    if (!player.ok())
        return std::nullopt;
    return player.box().center();
}

// ---- EMF ----

constexpr quint32 EmrEof = 14, EmrSetWindowExtEx = 9, EmrSetViewportExtEx = 11, EmrSetMapMode = 17, EmrCreatePen = 38,
                  EmrExtCreateFontIndirectW = 82, EmrExtTextOutA = 83, EmrExtTextOutW = 84, EmrExtCreatePen = 95,
                  EmrPolyTextOutA = 96, EmrPolyTextOutW = 97, EmrSmallTextOut = 108;
constexpr quint32 PenGeometric = 0x00010000u, PenTypeMask = 0x000F0000u;

// The mapping of an EMF as its records set it up, for pens: the converter draws in the reference
// device's pixels and takes a pen's width as pixels too.
struct EmfMapping {
    int mode = 1;
    double pixelsPerMillimetre = 1;
    double window = 0, viewport = 0; // extents across
    double pixelsPerUnit() const
    {
        switch (mode) {
        case 2: return pixelsPerMillimetre * 0.1;
        case 3: return pixelsPerMillimetre * 0.01;
        case 4: return pixelsPerMillimetre * 0.254;
        case 5: return pixelsPerMillimetre * 0.0254;
        case 6: return pixelsPerMillimetre * 25.4 / 1440;
        case 7:
        case 8: return window != 0 && viewport != 0 ? std::fabs(viewport / window) : 1;
        default: return 1;
        }
    }
    // A pen width in logical units as pixels, never below one. The ratio of two extents reaches
    // 2^31, and a width times it far beyond any integer: bounded before it becomes one.
    qint32 pixels(qint32 width) const
    {
        return qint32(std::clamp(std::round(width * pixelsPerUnit()), 1.0, MaxPenPixels));
    }
    // Wider than any picture a label or window holds.
    static constexpr double MaxPenPixels = 1 << 20;
};

// A text written into the SVG must never end the section that holds it.
void defuseText(QByteArray &b, qsizetype at, qsizetype end, bool wide)
{
    const int step = wide ? 2 : 1;
    for (qsizetype i = at; i + 3 * step <= end; i += step) {
        auto ch = [&](qsizetype k) { return wide ? le16(b, i + k * step) : quint16(uchar(b[i + k * step])); };
        if (ch(0) == ']' && ch(1) == ']' && ch(2) == '>') {
            if (wide)
                set16(b, i + 2 * step, 0xFF1E); // the full-width form of the sign
            else
                b[i + 2 * step] = ' ';
        }
    }
}

constexpr quint32 TextGlyphIndex = 0x0010, SmallTextNoRect = 0x0100, SmallTextBytes = 0x0200;
// Bytes of a record with its EMRTEXT (ExtTextOut), and of a font record's fixed part up to the face name's end.
constexpr qsizetype ExtTextOutBytes = 76, FontRecordBytes = 104;
// The header record up to the reference device's size in millimetres; the pixel format's place follows.
constexpr qsizetype EmfHeaderBytes = 88;

// An EMRTEXT at `at` of the record [record, end): its characters made harmless. False when the
// characters the converter would read lie outside the record.
bool defuseEmrText(QByteArray &b, qsizetype record, qsizetype end, qsizetype at, bool wide)
{
    if (at + 20 > end)
        return false;
    const qint64 count = le32(b, at + 8);
    if (le32(b, at + 16) & TextGlyphIndex) {
        // Glyph numbers are turned into characters through a font's tables inside the converter,
        // where no check can reach them: such a text is left out.
        set32(b, at + 8, 0);
        set32(b, at + 16, le32(b, at + 16) & ~TextGlyphIndex);
        return true;
    }
    if (count == 0)
        return true;
    const qint64 offset = le32(b, at + 12);
    const qint64 bytes = count * (wide ? 2 : 1);
    // Characters laid over the count, offset or options would have them changed by being made
    // harmless, after this check and before the converter reads them.
    if (record + offset < at + 20 || offset + bytes > end - record)
        return false;
    defuseText(b, record + offset, record + offset + bytes, wide);
    return true;
}

// The description the header points at, as the converter reads it: its first string up to its
// end mark, then from after that mark as many characters as the header counts (none counted: up
// to the next end mark), wherever the header says. It must lie inside the header record, and what
// the converter reads for it inside the file.
bool emfDescriptionInside(const QByteArray &b, quint64 headerBytes)
{
    const quint64 chars = le32(b, 60), offset = le32(b, 64);
    if (offset == 0) // no description: the converter reads none
        return true;
    if (offset > headerBytes || chars * 2 > headerBytes - offset)
        return false;
    const quint64 fileBytes = quint64(b.size());
    // The place after the end mark of the string at `from`; 0 when the file ends before one.
    const auto afterEndMark = [&](quint64 from) -> quint64 {
        for (quint64 at = from; at + 2 <= fileBytes; at += 2)
            if (le16(b, qsizetype(at)) == 0)
                return at + 2;
        return 0;
    };
    const quint64 second = afterEndMark(offset);
    if (second == 0)
        return false;
    return chars == 0 ? afterEndMark(second) != 0 : chars * 2 <= fileBytes - second;
}

// Makes the parts of an EMF that libemf2svg copies into its SVG as they are (texts, font names)
// unable to be read as markup, and gives pens wider than a pixel the width GDI draws them with.
// Every record up to the end-of-file record is walked as the converter walks them; a file whose
// records cannot be walked so, or whose texts lie outside their records, is refused (false).
// The parts the header points at (its description, its pixel format) lie inside the file: the
// converter reads them where the header says, whatever the file's length.
bool emfHeaderInside(const QByteArray &b)
{
    if (b.size() < EmfHeaderBytes || le32(b, 0) != 1)
        return false;
    const quint64 fileBytes = quint64(b.size());
    const quint64 headerBytes = le32(b, 4);
    if (headerBytes < EmfHeaderBytes || headerBytes > fileBytes)
        return false;
    const auto inside = [&](quint64 offset, quint64 bytes) { return bytes == 0 || (offset <= fileBytes && bytes <= fileBytes - offset); };
    if (!emfDescriptionInside(b, headerBytes))
        return false;
    // The pixel format's place is part of the header only when the header is that long.
    return headerBytes < EmfHeaderBytes + 12 || inside(le32(b, 92), le32(b, 88));
}

constexpr quint32 EmrSaveDc = 33, EmrRestoreDc = 34, EmrSelectObject = 37, EmrDeleteObject = 40;
// The character set of the device's own font, and of a font the file names by a stock number: the
// system's, Shift-JIS on a Japanese system.
constexpr int DefaultCharset = 1;
constexpr quint32 PerCharacterDy = 0x2000;

// A text as the record the converter draws, ExtTextOutW: `head` holds the bounds, graphics mode
// and scales of the record it stands for (28 bytes), `emrText` its reference point, options and
// rectangle (40 bytes; the count and offsets are set here), then its UTF-16 characters and their
// spacing (none when empty).
QByteArray wideTextRecord(const QByteArray &head, const QByteArray &emrText, const QByteArray &characters,
                          const QByteArray &spacing)
{
    const QByteArray text = characters.leftJustified((characters.size() + 3) / 4 * 4, '\0');
    QByteArray record = QByteArray(8, '\0') + head + emrText + text + spacing;
    set32(record, 0, EmrExtTextOutW);
    set32(record, 4, quint32(record.size()));
    set32(record, 44, quint32(characters.size() / 2));
    set32(record, 48, ExtTextOutBytes);
    set32(record, 72, spacing.isEmpty() ? 0 : quint32(ExtTextOutBytes + text.size()));
    return record;
}

// ANSI bytes decoded by the character set, as GDI decodes them (the converter would draw every
// byte beyond ASCII as a space), with each character's spacing the sum of its bytes' (`dxAt` < 0: none).
std::pair<QByteArray, QByteArray> wideOfAnsi(const QByteArray &b, qsizetype textAt, qint64 count, qsizetype dxAt, int perByte,
                                             int charset)
{
    const QList<CharsetCharacter> characters = charactersOfCharset(b.mid(textAt, count), charset);
    QByteArray text, spacing;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QString &c = characters[i].text;
        text += QByteArray(reinterpret_cast<const char *>(c.utf16()), c.size() * 2);
        if (dxAt < 0)
            continue;
        const qint64 from = characters[i].offset, to = i + 1 < characters.size() ? characters[i + 1].offset : count;
        for (qsizetype unit = 0; unit < c.size(); ++unit)
            for (int k = 0; k < perByte; ++k) {
                qint64 sum = 0;
                if (unit == 0)
                    for (qint64 byte = from; byte < to; ++byte)
                        sum += s32(b, dxAt + (byte * perByte + k) * 4);
                spacing += QByteArray(4, '\0');
                set32(spacing, spacing.size() - 4, quint32(qint32(std::clamp<qint64>(sum, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))));
            }
    }
    return {text, spacing};
}

// The EMRTEXT at `t` of the record [at, end) as an ExtTextOutW record; nothing when its characters
// do not lie in the record after `first` (where the record's own fields end). A text of glyph
// numbers keeps its options and is left out by the walk, as every such text is.
std::optional<QByteArray> emrTextAsWide(const QByteArray &b, qsizetype at, qsizetype end, qsizetype first, qsizetype t,
                                        bool wide, int charset)
{
    if (t + 40 > end)
        return std::nullopt;
    const QByteArray head = b.mid(at + 8, 28), emrText = b.mid(t, 40);
    const qint64 count = le32(b, t + 8), offset = le32(b, t + 12), dxAt = le32(b, t + 36);
    const quint32 options = le32(b, t + 16);
    if (options & TextGlyphIndex)
        return wideTextRecord(head, emrText, {}, {});
    const qint64 bytes = count * (wide ? 2 : 1);
    if (offset < first || offset > end - at || bytes > end - at - offset)
        return std::nullopt;
    const int perByte = (options & PerCharacterDy) ? 2 : 1;
    const qint64 spacingBytes = count * 4 * perByte;
    const bool spaced = dxAt >= first && dxAt <= end - at && spacingBytes <= end - at - dxAt;
    if (wide)
        return wideTextRecord(head, emrText, b.mid(at + offset, bytes), spaced ? b.mid(at + dxAt, spacingBytes) : QByteArray());
    const auto [text, spacing] = wideOfAnsi(b, at + offset, count, spaced ? at + dxAt : -1, perByte, charset);
    return wideTextRecord(head, emrText, text, spacing);
}

// The short text record (SmallTextOut) as an ExtTextOutW record: its characters (8-bit ones are
// the low bytes of their UTF-16 codes) at its reference point, with its rectangle when it has one;
// nothing when its characters do not lie in the record.
std::optional<QByteArray> smallTextAsWide(const QByteArray &b, qsizetype at, qsizetype end)
{
    if (end - at < 36)
        return std::nullopt;
    const qint64 count = le32(b, at + 16);
    const quint32 options = le32(b, at + 20);
    const bool small = options & SmallTextBytes, rectangle = !(options & SmallTextNoRect);
    const qsizetype text = at + 36 + (rectangle ? 16 : 0);
    const qint64 bytes = count * (small ? 1 : 2);
    if (text > end || bytes > end - text)
        return std::nullopt;
    QByteArray head(16, '\0');
    if (rectangle)
        head = b.mid(at + 36, 16);
    else
        head.replace(8, 8, QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
    head += b.mid(at + 24, 12);
    QByteArray emrText(40, '\0');
    emrText.replace(0, 8, b.mid(at + 8, 8));
    set32(emrText, 16, options & ~(SmallTextNoRect | SmallTextBytes));
    if (rectangle)
        emrText.replace(20, 16, b.mid(at + 36, 16));
    QByteArray characters;
    if (!(options & TextGlyphIndex)) {
        if (!small)
            characters = b.mid(text, bytes);
        else
            for (qint64 i = 0; i < count; ++i)
                characters += QByteArray(1, b[text + i]) + QByteArray(1, '\0');
    }
    return wideTextRecord(head, emrText, characters, {});
}

// Every text rewritten as the record the converter draws, ExtTextOutW: ANSI texts (ExtTextOutA,
// PolyTextOutA) decoded by the character set of the font selected when they are drawn, and each
// text of a PolyTextOut and of a SmallTextOut, which the converter would leave out or refuse, as a
// record of its own. Records that cannot be walked, or whose texts lie outside them, are left for
// the walk that refuses them.
QByteArray wideTexts(const QByteArray &b)
{
    std::map<quint32, int> fonts; // charset by object number
    std::vector<int> saved;
    int charset = DefaultCharset;
    QByteArray out;
    quint32 records = 0;
    qsizetype at = 0;
    while (at + 8 <= b.size()) {
        const quint32 type = le32(b, at);
        const quint32 size = le32(b, at + 4);
        if (size < 8 || size % 4 || size > quint32(b.size() - at))
            break;
        const qsizetype end = at + size;
        QList<QByteArray> written{b.mid(at, size)};
        switch (type) {
        case EmrExtCreateFontIndirectW:
            if (size >= 36)
                fonts[le32(b, at + 8)] = uchar(b[at + 35]);
            break;
        case EmrSelectObject:
            if (size >= 12) {
                const quint32 object = le32(b, at + 8);
                // Of the stock objects only the fonts (10 to 17, but the palette at 15) change the
                // font: a stock brush or pen selected leaves the font as it was.
                if (object & 0x80000000u) {
                    const quint32 stock = object & 0x7FFFFFFFu;
                    if (stock >= 10 && stock <= 17 && stock != 15)
                        charset = DefaultCharset;
                } else if (const auto font = fonts.find(object); font != fonts.end())
                    charset = font->second;
            }
            break;
        case EmrDeleteObject:
            if (size >= 12)
                fonts.erase(le32(b, at + 8));
            break;
        case EmrSaveDc:
            saved.push_back(charset);
            break;
        case EmrRestoreDc:
            if (size >= 12) {
                const qint64 back = -qint64(s32(b, at + 8));
                if (back > 0 && back <= qint64(saved.size())) {
                    charset = saved[saved.size() - size_t(back)];
                    saved.resize(saved.size() - size_t(back));
                }
            }
            break;
        case EmrExtTextOutA:
            if (size >= ExtTextOutBytes && !(le32(b, at + 52) & TextGlyphIndex))
                if (const auto wide = emrTextAsWide(b, at, end, ExtTextOutBytes, at + 36, false, charset))
                    written = {*wide};
            break;
        case EmrPolyTextOutA:
        case EmrPolyTextOutW: {
            if (size < 40)
                break;
            const qint64 n = le32(b, at + 36);
            if (n > (end - at - 40) / 40)
                break;
            QList<QByteArray> texts;
            for (qint64 i = 0; i < n; ++i) {
                const auto wide = emrTextAsWide(b, at, end, 40 + n * 40, at + 40 + i * 40, type == EmrPolyTextOutW, charset);
                if (!wide)
                    break;
                texts << *wide;
            }
            if (texts.size() == n)
                written = texts;
            break;
        }
        case EmrSmallTextOut:
            if (const auto wide = smallTextAsWide(b, at, end))
                written = {*wide};
            break;
        default:
            break;
        }
        for (const QByteArray &record : std::as_const(written))
            out += record;
        records += quint32(written.size());
        at = end;
    }
    out += b.mid(at);
    if (out.size() >= EmfHeaderBytes) {
        set32(out, 48, quint32(out.size())); // the header's counts of the file's bytes and records
        set32(out, 52, records);
    }
    return out;
}

// Windows plays an EMF on a device whose brush is white and solid and whose pen is black; the
// converter starts with a black brush. The device's own objects are chosen right after the header,
// as the stock objects they are, so a file that chooses none draws as Windows draws it.
QByteArray withDeviceDefaults(const QByteArray &b)
{
    constexpr quint32 WhiteBrush = 0x80000000u, BlackPen = 0x80000007u;
    QByteArray chosen;
    for (quint32 stock : {WhiteBrush, BlackPen}) {
        QByteArray record(12, '\0');
        set32(record, 0, EmrSelectObject);
        set32(record, 4, 12);
        set32(record, 8, stock);
        chosen += record;
    }
    const qsizetype header = qsizetype(le32(b, 4));
    return b.left(header) + chosen + b.mid(header);
}

// The device's own font, for a text drawn before the file chose one: the system's font, a cell of
// 16 pixels of the screen, in the system's character set; made as object `handle` and chosen.
QByteArray systemFontRecords(quint32 handle, qint32 height)
{
    QByteArray font(FontRecordBytes, '\0');
    set32(font, 0, EmrExtCreateFontIndirectW);
    set32(font, 4, quint32(FontRecordBytes));
    set32(font, 8, handle);
    set32(font, 12, quint32(height));
    set32(font, 28, 400);      // weight
    font[35] = char(128);      // Shift-JIS
    const QString face = QStringLiteral("System");
    for (qsizetype i = 0; i < face.size(); ++i)
        set16(font, 40 + i * 2, face[i].unicode());
    QByteArray select(12, '\0');
    set32(select, 0, EmrSelectObject);
    set32(select, 4, 12);
    set32(select, 8, handle);
    return font + select;
}

bool prepareEmf(QByteArray &b)
{
    if (!emfHeaderInside(b))
        return false;
    // The texts' rewrite counts the file's records and bytes again, the chosen defaults with them.
    b = wideTexts(withDeviceDefaults(b));
    EmfMapping mapping;
    if (s32(b, 80) > 0)
        mapping.pixelsPerMillimetre = double(s32(b, 72)) / s32(b, 80);
    // Whether a font was chosen before a text, and the objects that are fonts.
    bool fontChosen = false;
    std::vector<quint32> fonts;
    qsizetype at = 0;
    while (at + 8 <= b.size()) {
        const quint32 type = le32(b, at);
        const quint32 size = le32(b, at + 4);
        if (size < 8 || size % 4 || size > quint32(b.size() - at))
            return false;
        const qsizetype end = at + size;
        if ((type == EmrExtTextOutW || type == EmrExtTextOutA) && !fontChosen && le16(b, 56) < 0xFFFF) {
            const quint32 handle = le16(b, 56);
            const double height = 16 * 25.4 / 96 * mapping.pixelsPerMillimetre / mapping.pixelsPerUnit();
            const QByteArray chosen = systemFontRecords(handle, qint32(std::clamp(std::round(height), 1.0, 1e6)));
            b.insert(at, chosen);
            set16(b, 56, quint16(handle + 1));
            set32(b, 48, le32(b, 48) + quint32(chosen.size()));
            set32(b, 52, le32(b, 52) + 2);
            fontChosen = true;
            continue; // the font record is walked as the file's own are
        }
        switch (type) {
        case EmrEof:
            return true;
        case EmrSelectObject:
            if (size >= 12) {
                const quint32 object = le32(b, at + 8), stock = object & 0x7FFFFFFFu;
                if ((object & 0x80000000u) ? (stock >= 10 && stock <= 17 && stock != 15)
                                           : std::find(fonts.begin(), fonts.end(), object) != fonts.end())
                    fontChosen = true;
            }
            break;
        case EmrSetMapMode:
            if (size >= 12)
                mapping.mode = s32(b, at + 8);
            break;
        case EmrSetWindowExtEx:
            if (size >= 16)
                mapping.window = s32(b, at + 8);
            break;
        case EmrSetViewportExtEx:
            if (size >= 16)
                mapping.viewport = s32(b, at + 8);
            break;
        case EmrCreatePen:
            // A plain pen wider than one unit is drawn that wide in the metafile's units (as a
            // geometric pen, whose width the converter takes, in its pixels).
            if (size >= 28 && s32(b, at + 16) > 1 && (le32(b, at + 12) & PenTypeMask) == 0) {
                set32(b, at + 12, le32(b, at + 12) | PenGeometric);
                set32(b, at + 16, quint32(mapping.pixels(s32(b, at + 16))));
            }
            break;
        case EmrExtCreatePen:
            if (size >= 36 && (le32(b, at + 28) & PenTypeMask) == PenGeometric)
                set32(b, at + 32, quint32(mapping.pixels(s32(b, at + 32))));
            break;
        case EmrExtCreateFontIndirectW:
            // The converter reads the whole face name whatever the record's size.
            if (size < FontRecordBytes)
                return false;
            fonts.push_back(le32(b, at + 8));
            // The face name goes into an attribute: only its letters, digits and spaces are kept.
            for (qsizetype i = at + 40; i + 2 <= at + FontRecordBytes; i += 2) {
                const quint16 c = le16(b, i);
                if (c == 0)
                    break;
                if (c < 0x80 && !std::isalnum(c) && c != ' ' && c != '-' && c != '_')
                    set16(b, i, ' ');
            }
            break;
        case EmrExtTextOutA:
        case EmrExtTextOutW:
            if (size < ExtTextOutBytes || !defuseEmrText(b, at, end, at + 36, type == EmrExtTextOutW))
                return false;
            break;
        case EmrPolyTextOutA:
        case EmrPolyTextOutW:
        case EmrSmallTextOut:
            // Left by the rewrite, their texts lie outside them: the converter would draw the
            // picture without those texts, or refuse it.
            return false;
        default:
            break;
        }
        at = end;
    }
    // The converter stops only at the end-of-file record.
    return false;
}

// The background GDI paints behind each text the converter draws, in the order of the texts: the
// background colour in the opaque mode, which the device starts in with white, and none in the
// transparent mode (NoBackground). Only the records of a prepared file are walked.
QByteArray textBackgrounds(const QByteArray &b)
{
    constexpr quint32 EmrSetBkMode = 18, EmrSetBkColor = 25, Transparent = 1;
    struct State {
        bool opaque = true;
        quint32 colour = 0xFFFFFF;
    } state;
    std::vector<State> saved;
    QByteArray out;
    Writer w(out);
    qsizetype at = 0;
    while (at + 8 <= b.size()) {
        const quint32 type = le32(b, at), size = le32(b, at + 4);
        if (size < 8 || size > quint32(b.size() - at) || type == EmrEof)
            break;
        const bool value = size >= 12;
        if (type == EmrSetBkMode && value)
            state.opaque = le32(b, at + 8) != Transparent;
        else if (type == EmrSetBkColor && value)
            state.colour = le32(b, at + 8) & 0xFFFFFF;
        else if (type == EmrSaveDc)
            saved.push_back(state);
        else if (type == EmrRestoreDc && value) {
            const qint64 back = -qint64(s32(b, at + 8));
            if (back > 0 && back <= qint64(saved.size())) {
                state = saved[saved.size() - size_t(back)];
                saved.resize(saved.size() - size_t(back));
            }
        } else if (type == EmrExtTextOutW)
            w.put(state.opaque ? state.colour : NoBackground);
        at += size;
    }
    return out;
}

} // namespace

std::optional<QByteArray> wmf(QByteArray bytes)
{
    const bool placeable = bytes.size() >= 4 && le32(bytes, 0) == PlaceableKey;
    const qsizetype header = placeable ? PlaceableBytes : 0;
    if (!isWmfHeader(bytes, header))
        return std::nullopt;
    const WmfMapping mapping = readWmfMapping(bytes, header);
    bytes = withDefaultBrush(bytes, header);

    WmfPlayer player(bytes);
    if (!player.ok())
        return std::nullopt;
    // The metafile's own bounds in logical units, and their size in twips.
    std::optional<QRectF> logical;
    QSizeF twips;
    if (placeable) {
        const double inch = le16(bytes, 14);
        if (inch == 0)
            return std::nullopt;
        logical = QRectF(QPointF(s16(bytes, 6), s16(bytes, 8)), QPointF(s16(bytes, 10), s16(bytes, 12)));
        twips = logical->size() * (TwipsPerInch / inch);
    } else if (mapping.window) {
        logical = *mapping.window;
        const bool scalable = mapping.mapMode == 7 || mapping.mapMode == 8;
        twips = scalable && mapping.viewportExtent ? *mapping.viewportExtent * ScreenTwipsPerPixel
                                                   : logical->size() * wmfTwipsPerUnit(mapping.mapMode);
    }
    QRectF frame;
    if (logical) {
        const auto a = wmfDevicePoint(bytes, header, mapping, logical->topLeft());
        const auto z = wmfDevicePoint(bytes, header, mapping, logical->bottomRight());
        if (!a || !z)
            return std::nullopt;
        frame = QRectF(*a, *z).normalized();
    } else {
        // No bounds of its own: what it draws is the picture, in pixels.
        frame = player.box().normalized();
        twips = frame.size() * ScreenTwipsPerPixel;
    }
    twips = QSizeF(std::fabs(twips.width()), std::fabs(twips.height()));
    if (!(frame.width() > 0 && frame.height() > 0))
        return std::nullopt;
    if (twips.width() > 0)
        player.setUnitsPerPixel(frame.width() / (twips.width() / ScreenTwipsPerPixel));
    std::optional<QByteArray> drawing = player.play();
    if (!drawing)
        return std::nullopt;
    return messageHead(Payload::WmfDrawing, frame, twips) + *drawing;
}

std::optional<QByteArray> emf(QByteArray bytes)
{
    if (bytes.size() < 88)
        return std::nullopt;
    // The frame is in 0.01 mm; the drawing is in pixels of the reference device, from the bounds' corner.
    const QRectF bounds(QPointF(s32(bytes, 8), s32(bytes, 12)), QPointF(s32(bytes, 16), s32(bytes, 20)));
    const QRectF frame(QPointF(s32(bytes, 24), s32(bytes, 28)), QPointF(s32(bytes, 32), s32(bytes, 36)));
    const double pixelsX = s32(bytes, 72), pixelsY = s32(bytes, 76);
    const double millimetresX = s32(bytes, 80), millimetresY = s32(bytes, 84);
    if (!(pixelsX > 0 && pixelsY > 0 && millimetresX > 0 && millimetresY > 0))
        return std::nullopt;
    const double kx = pixelsX / millimetresX / 100, ky = pixelsY / millimetresY / 100;
    const QRectF drawn(frame.left() * kx - bounds.left(), frame.top() * ky - bounds.top(), frame.width() * kx,
                       frame.height() * ky);
    if (!prepareEmf(bytes))
        return std::nullopt;

    generatorOptions options{};
    char noNamespace[] = "";
    options.nameSpace = noNamespace;
    options.verbose = false;
    // The records of the newer drawing interface carry texts and names of their own that the
    // converter copies unchecked; a file holding them keeps the plain records beside them.
    options.emfplus = false;
    options.svgDelimiter = true;
    char *out = nullptr;
    size_t length = 0;
    const int done = emf2svg(bytes.data(), size_t(bytes.size()), &out, &length, &options);
    struct Freer {
        char *p;
        ~Freer() { std::free(p); }
    } freer{out};
    if (!done || !out || length > size_t(MaxBytes))
        return std::nullopt;
    const QSizeF twips(std::fabs(frame.width()) * TwipsPerInch / 2540, std::fabs(frame.height()) * TwipsPerInch / 2540);
    QByteArray message = messageHead(Payload::EmfSvg, drawn.normalized(), twips);
    Writer w(message);
    const QByteArray backgrounds = textBackgrounds(bytes);
    w.bytes(backgrounds.constData(), quint32(backgrounds.size()));
    w.bytes(out, quint32(length));
    return message;
}

} // namespace platform::metafile_convert
