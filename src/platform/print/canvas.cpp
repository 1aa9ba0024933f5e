#include "platform/print/canvas.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/system/runtime.h"

namespace platform {

namespace {

// The system colours by index (&H80000000 + index), mapped to the palette roles that play the
// same part; those without a role keep the original platform's classic colour.
struct SystemColour {
    QPalette::ColorGroup group;
    QPalette::ColorRole role; // NoRole: use `fixed`
    QRgb fixed;
};
const SystemColour SystemColours[] = {
    {QPalette::Active, QPalette::Button, 0},            // 0 scroll bars
    {QPalette::Active, QPalette::NoRole, 0x3A6EA5},     // 1 desktop
    {QPalette::Active, QPalette::Highlight, 0},         // 2 active title bar
    {QPalette::Active, QPalette::NoRole, 0x808080},     // 3 inactive title bar
    {QPalette::Active, QPalette::Window, 0},            // 4 menu bar
    {QPalette::Active, QPalette::Base, 0},              // 5 window background
    {QPalette::Active, QPalette::Shadow, 0},            // 6 window frame
    {QPalette::Active, QPalette::WindowText, 0},        // 7 menu text
    {QPalette::Active, QPalette::Text, 0},              // 8 window text
    {QPalette::Active, QPalette::HighlightedText, 0},   // 9 active title text
    {QPalette::Active, QPalette::Button, 0},            // 10 active border
    {QPalette::Active, QPalette::Button, 0},            // 11 inactive border
    {QPalette::Active, QPalette::Dark, 0},              // 12 application workspace
    {QPalette::Active, QPalette::Highlight, 0},         // 13 highlight
    {QPalette::Active, QPalette::HighlightedText, 0},   // 14 highlighted text
    {QPalette::Active, QPalette::Button, 0},            // 15 button face
    {QPalette::Active, QPalette::Dark, 0},              // 16 button shadow
    {QPalette::Disabled, QPalette::Text, 0},            // 17 grey text
    {QPalette::Active, QPalette::ButtonText, 0},        // 18 button text
    {QPalette::Active, QPalette::NoRole, 0xC0C0C0},     // 19 inactive title text
    {QPalette::Active, QPalette::Light, 0},             // 20 button highlight
    {QPalette::Active, QPalette::Shadow, 0},            // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight, 0},          // 22 3D light
    {QPalette::Active, QPalette::ToolTipText, 0},       // 23 tool-tip text
    {QPalette::Active, QPalette::ToolTipBase, 0},       // 24 tool-tip background
};
constexpr int SystemColourCount = int(sizeof(SystemColours) / sizeof(SystemColours[0]));

// Font names of the original platform and the installed fonts of the same widths.
struct FontMapping {
    const char16_t *name;
    const char *family;
};
const FontMapping FontMappings[] = {
    {u"ＭＳ ゴシック", "IPAGothic"},      {u"MS Gothic", "IPAGothic"},
    {u"ＭＳ Ｐゴシック", "IPAPGothic"},   {u"MS PGothic", "IPAPGothic"},
    {u"ＭＳ ＵＩ Gothic", "IPAPGothic"},  {u"MS UI Gothic", "IPAPGothic"},
    {u"ＭＳ 明朝", "IPAMincho"},          {u"MS Mincho", "IPAMincho"},
    {u"ＭＳ Ｐ明朝", "IPAPMincho"},       {u"MS PMincho", "IPAPMincho"},
};
// Japanese text in a font that is not installed still takes Japanese glyphs of these widths.
const char *const FallbackFamily = "IPAPGothic";

// Names compare in their compatibility form without blanks, so full- and half-width letters and
// spaces are one.
QString fontKey(const QString &name)
{
    QString key = name.normalized(QString::NormalizationForm_KC);
    key.remove(u' ');
    return key.toCaseFolded();
}

QString number(double v) { return CStr(v); }

bool isOneLine(const QString &text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c == u'\n' || c == u'\r'; });
}

QStringList textLines(const QString &text)
{
    // Most texts are one line: the search for a break is cheaper than the expression.
    if (isOneLine(text))
        return {text};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// Device pixels beyond this many are an overflow, as the original's coordinates were.
constexpr double MaxDevicePixels = 16777216.0;

QPen drawPen(const DrawOp &op)
{
    if (op.drawStyle == 5)
        return Qt::NoPen;
    QPen pen(toQColor(op.color));
    pen.setWidthF(op.drawWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (op.drawWidth <= 1 && op.drawStyle >= 1 && op.drawStyle <= 4) {
        static const QList<qreal> patterns[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern(patterns[op.drawStyle - 1]);
    }
    return pen;
}

QBrush fillBrush(const DrawOp &op)
{
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,       Qt::HorPattern,   Qt::VerPattern,
                                            Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    if (op.fillStyle == 1)
        return Qt::NoBrush;
    return QBrush(toQColor(op.fillColor), styles[op.fillStyle]);
}

// An inside-frame pen stays within the shape's outline.
double insideInset(const DrawOp &op) { return op.drawStyle == 6 ? (op.drawWidth - 1) / 2.0 : 0.0; }

} // namespace

ColorNumber colorFromText(const QString &text) { return CLng(text); }

QString colorText(ColorNumber color)
{
    return QStringLiteral("&H%1").arg(quint32(color), 8, 16, QChar(u'0')).toUpper();
}

QColor toQColor(ColorNumber color)
{
    if (color >= 0 && color <= 0xFFFFFF)
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    const quint32 bits = quint32(color);
    if ((bits & 0xFFFFFF00u) == 0x80000000u && int(bits & 0xFF) < SystemColourCount) {
        const SystemColour &s = SystemColours[bits & 0xFF];
        if (s.role == QPalette::NoRole)
            return QColor::fromRgb(s.fixed);
        const QPalette palette = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                     ? QGuiApplication::palette()
                                     : QPalette();
        return palette.color(s.group, s.role);
    }
    throw PlatformError(errInvalidPropertyValue);
}

QString installedFontFamily(const QString &name)
{
    // The table's keys are made once: a key costs a normalization, and fonts are set per item drawn.
    static const std::vector<std::pair<QString, QString>> keyed = [] {
        std::vector<std::pair<QString, QString>> keys;
        for (const FontMapping &m : FontMappings)
            keys.emplace_back(fontKey(QString::fromUtf16(m.name)), QString::fromLatin1(m.family));
        return keys;
    }();
    const QString key = fontKey(name);
    for (const auto &[mappedKey, family] : keyed)
        if (mappedKey == key)
            return family;
    return name;
}

namespace {
// The family and, unless it is the fallback itself, the fallback after it: every font the text
// engine looks up is found through each family of its list, so a family is listed once.
QStringList familiesOf(const QString &family)
{
    const QString fallback = QString::fromLatin1(FallbackFamily);
    return family == fallback ? QStringList{family} : QStringList{family, fallback};
}
} // namespace

QFont fontOfName(const QString &name)
{
    QFont font;
    font.setFamilies(familiesOf(installedFontFamily(name)));
    return font;
}

QStringList systemFontNames()
{
    QStringList names;
    for (const FontMapping &m : FontMappings) {
        const QString name = QString::fromUtf16(m.name);
        if (name.front().unicode() >= 0x80) // the stored, full-width form of each pair
            names << name;
    }
    return names;
}

bool sameFontName(const QString &a, const QString &b) { return fontKey(a) == fontKey(b); }

void paintDrawOp(QPainter &painter, const DrawOp &op, double dotsPerInch, bool smooth)
{
    DrawOpPainter(painter, dotsPerInch, smooth).paint(op);
}

DrawOpPainter::DrawOpPainter(QPainter &painter, double dotsPerInch, bool smooth)
    : painter_(painter), dotsPerInch_(dotsPerInch)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setRenderHint(QPainter::LosslessImageRendering, true); // no JPEG artefacts in PDF output
    painter.setBackgroundMode(Qt::TransparentMode);
    // The state every picture starts from.
    painter.save();
}

DrawOpPainter::~DrawOpPainter()
{
    painter_.restore();
    painter_.restore();
}

void DrawOpPainter::paint(const DrawOp &op)
{
    QPainter &painter = painter_;
    const double k = dotsPerInch_ / TwipsPerInch;
    auto dev = [k](QPointF p) { return QPointF(p.x() * k, p.y() * k); };
    // Each operation sets the pen, brush and font it draws with; the font only when it changed,
    // since the painter looks a new font's glyph engines up again, and a text's pen only when a
    // shape or another colour came in between.
    if (op.kind != DrawOp::Text)
        textPenSet_ = false;
    switch (op.kind) {
    case DrawOp::Text:
        paintText(op.p1, op.color, op.font, op.text);
        break;
    case DrawOp::Line:
        painter.setPen(drawPen(op));
        painter.drawLine(dev(op.p1), dev(op.p2));
        break;
    case DrawOp::Box:
    case DrawOp::FilledBox: {
        const double in = insideInset(op);
        const QRectF r = QRectF(dev(op.p1), dev(op.p2)).normalized().adjusted(in, in, -in, -in);
        painter.setPen(drawPen(op));
        painter.setBrush(op.kind == DrawOp::FilledBox ? QBrush(toQColor(op.color)) : fillBrush(op));
        painter.drawRect(r);
        break;
    }
    case DrawOp::Ellipse: {
        const double in = insideInset(op);
        painter.setPen(drawPen(op));
        painter.setBrush(fillBrush(op));
        painter.drawEllipse(dev(op.p1), std::max(0.0, op.p2.x() * k - in), std::max(0.0, op.p2.y() * k - in));
        break;
    }
    case DrawOp::Image: {
        // A picture is placed with a transformation and a clip of its own, and a metafile draws
        // with the painter as it finds it: it starts from the plain state and leaves nothing behind.
        painter.restore();
        painter.save();
        fontSet_ = false;
        textPenSet_ = false;
        const QRectF target(dev(op.p1), QSizeF(op.p2.x() * k, op.p2.y() * k));
        const QRectF plain = target.normalized();
        painter.translate(plain.center());
        painter.scale(target.width() < 0 ? -1 : 1, target.height() < 0 ? -1 : 1);
        painter.translate(-plain.center());
        const DrawPicture &pic = *op.picture;
        if (pic.metafile) {
            // The whole drawing placed so that the part lands on the target, and cut to the target.
            const double sx = plain.width() / pic.source.width(), sy = plain.height() / pic.source.height();
            painter.setClipRect(plain, Qt::IntersectClip);
            pic.metafile->render(painter, QRectF(plain.x() - pic.source.x() * sx, plain.y() - pic.source.y() * sy,
                                                 pic.wholeSize.width() * sx, pic.wholeSize.height() * sy));
        } else {
            // Only the part shown is decoded, at no more pixels than the device gives it.
            const QSize shown = painter.deviceTransform().mapRect(plain).size().toSize().expandedTo(QSize(1, 1));
            const Raster::Part part = pic.raster->decode(pic.source, shown);
            if (!part.image.isNull())
                painter.drawImage(plain, part.image, part.source);
        }
        painter.restore();
        painter.save();
        break;
    }
    }
}

namespace {
// The blanks that leave no ink: the half- and the full-width space.
bool isBlank(QChar c) { return c == u' ' || c == u'\u3000'; }
} // namespace

void DrawOpPainter::paintText(QPointF corner, ColorNumber color, const QFont &font, const QString &text)
{
    // A blank leaves no ink unless a line runs under or through it, yet a document holds a glyph
    // for each: the blanks at either end of a text are not drawn, and the pen moves over the
    // leading ones by their advance, so that every glyph drawn lands where it lands in the whole.
    qsizetype first = 0, end = text.size();
    if (!font.underline() && !font.strikeOut()) {
        while (first < end && isBlank(text[first]))
            ++first;
        while (end > first && isBlank(text[end - 1]))
            --end;
    }
    if (first == end)
        return;
    if (!fontSet_ || !(font_ == font)) {
        painter_.setFont(font);
        font_ = font;
        // A page sets its few fonts in turn: each is measured once.
        const auto known = std::find_if(measured_.begin(), measured_.end(), [&](const Measured &m) { return m.font == font; });
        if (known != measured_.end()) {
            fontMeasured_ = size_t(known - measured_.begin());
        } else {
            if (measured_.size() >= 64)
                measured_.clear();
            measured_.push_back({font, QFontMetricsF(font, painter_.device()).ascent(), {-1, -1}});
            fontMeasured_ = measured_.size() - 1;
        }
        fontSet_ = true;
    }
    Measured &measured = measured_[fontMeasured_];
    if (!textPenSet_ || textPen_ != color) {
        painter_.setPen(toQColor(color));
        textPen_ = color;
        textPenSet_ = true;
    }
    const double k = dotsPerInch_ / TwipsPerInch;
    double x = corner.x() * k;
    for (qsizetype i = 0; i < first; ++i) {
        double &advance = measured.blankAdvances[text[i] == u' ' ? 0 : 1];
        if (advance < 0)
            advance = QFontMetricsF(font, painter_.device()).horizontalAdvance(text[i]);
        x += advance;
    }
    const QPointF at(x, corner.y() * k + measured.ascent);
    if (first == 0 && end == text.size())
        painter_.drawText(at, text);
    else
        painter_.drawText(at, QString::fromRawData(text.constData() + first, end - first));
}

Canvas::Canvas(ColorNumber fore, ColorNumber back)
    : fontName_(QStringLiteral("ＭＳ Ｐゴシック")), fontFamily_(installedFontFamily(fontName_)), fore_(fore), back_(back)
{
}

Canvas::~Canvas() = default;

void Canvas::note(const QString &line) const
{
    if (log_)
        log_->append(line);
}

// Log lines are made only while a log is installed: drawing sets these properties item by item,
// and formatting the numbers would cost more than the drawing itself.
void Canvas::setNumber(double &field, double value, const char *name)
{
    field = value;
    if (log_)
        note(QString::fromLatin1(name) + u'=' + number(value));
}

void Canvas::setFlag(bool &field, bool on, const char *name)
{
    field = on;
    if (log_)
        note(QString::fromLatin1(name) + u'=' + BoolText(on));
}

void Canvas::setColour(ColorNumber &field, ColorNumber color, const char *name)
{
    toQColor(color);
    field = color;
    if (log_)
        note(QString::fromLatin1(name) + u'=' + colorText(color));
}

void Canvas::setStyle(int &field, int value, int highest, const char *name)
{
    if (value < 0 || value > highest)
        throw PlatformError(errInvalidPropertyValue);
    field = value;
    if (log_)
        note(QString::fromLatin1(name) + u'=' + QString::number(value));
}

void Canvas::setCurrentX(double x) { setNumber(x_, x, "CurrentX"); }
void Canvas::setCurrentY(double y) { setNumber(y_, y, "CurrentY"); }

void Canvas::setFontName(const QString &name)
{
    if (name.trimmed().isEmpty())
        throw PlatformError(errInvalidPropertyValue);
    if (name != fontName_)
        fontFamily_ = installedFontFamily(name);
    fontName_ = name;
    if (log_)
        note(QStringLiteral("FontName=") + name);
}

void Canvas::setFontSize(double points)
{
    if (!(points > 0 && points <= FontSizeMax))
        throw PlatformError(errInvalidPropertyValue);
    setNumber(fontSize_, points, "FontSize");
}

void Canvas::setFontBold(bool on) { setFlag(bold_, on, "FontBold"); }
void Canvas::setFontItalic(bool on) { setFlag(italic_, on, "FontItalic"); }
void Canvas::setFontStrikethru(bool on) { setFlag(strike_, on, "FontStrikethru"); }
void Canvas::setFontUnderline(bool on) { setFlag(underline_, on, "FontUnderline"); }

void Canvas::setForeColor(ColorNumber color) { setColour(fore_, color, "ForeColor"); }
void Canvas::setFillColor(ColorNumber color) { setColour(fill_, color, "FillColor"); }

void Canvas::setBackColor(ColorNumber color)
{
    setColour(back_, color, "BackColor");
    clearSurface();
}

void Canvas::setDrawWidth(int pixels)
{
    if (pixels < 1)
        throw PlatformError(errInvalidPropertyValue);
    setStyle(drawWidth_, pixels, 32767, "DrawWidth");
}

void Canvas::setDrawStyle(int style) { setStyle(drawStyle_, style, 6, "DrawStyle"); }
void Canvas::setFillStyle(int style) { setStyle(fillStyle_, style, 7, "FillStyle"); }

const Canvas::MadeFont &Canvas::currentFont() const
{
    const QPaintDevice &surface = device();
    const int style = int(bold_) | int(italic_) << 1 | int(strike_) << 2 | int(underline_) << 3;
    const int dotsPerInch = surface.logicalDpiY();
    const auto matches = [&](const MadeFont &made) {
        return made.size == fontSize_ && made.style == style && made.dotsPerInch == dotsPerInch &&
               made.family == fontFamily_;
    };
    // Items set a few fonts in turn: the font last used is tried first.
    if (lastFont_ < fonts_.size() && matches(fonts_[lastFont_]))
        return fonts_[lastFont_];
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (matches(fonts_[i])) {
            lastFont_ = i;
            return fonts_[i];
        }
    if (fonts_.size() >= 64)
        fonts_.clear();
    lastFont_ = fonts_.size();
    QFont font = fontOfName(fontName_);
    font.setPointSizeF(fontSize_);
    font.setBold(bold_);
    font.setItalic(italic_);
    font.setStrikeOut(strike_);
    font.setUnderline(underline_);
    font.setKerning(false); // the original sets text without kerning
    const QFont made(font, &surface);
    fonts_.push_back({fontFamily_, fontSize_, style, dotsPerInch, made, QFontMetricsF(made, &surface).height(), {}, {}, -1});
    return fonts_.back();
}

double Canvas::TwipsPerPixelX() const { return double(TwipsPerInch) / device().logicalDpiX(); }
double Canvas::TwipsPerPixelY() const { return double(TwipsPerInch) / device().logicalDpiY(); }

namespace {

// A character whose advance is the same alone as within any text of such characters: Japanese
// scripts, digits, full-width forms and punctuation. Marks combine with their neighbours, controls
// and surrogates take the full layout, and a letter of the Latin alphabet may join the next in a
// ligature (fi, ffl) in a font that has them, so two of them in a row are then measured as a whole.
bool standsAlone(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    if (c < 0x7F)
        return true;
    if ((c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x3096) || (c >= 0x309B && c <= 0x30FF) ||
        (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF9F))
        return true;
    return false;
}

bool latinLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Whether the line is measured as the sum of its characters' advances; `lettersJoin`: the font
// may join letters of the Latin alphabet.
bool measuredByCharacters(const QString &line, bool lettersJoin)
{
    char16_t before = 0;
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
        if (!standsAlone(c) || (lettersJoin && latinLetter(c) && latinLetter(before)))
            return false;
        before = c;
    }
    return true;
}

// Whether the font joins letters of the Latin alphabet: its standard ligatures, tried once.
bool joinsLetters(const QFontMetricsF &fm)
{
    for (const char *pair : {"fi", "fl", "ff", "ffi", "ffl", "ft", "st", "Th"}) {
        const QString text = QString::fromLatin1(pair);
        double apart = 0;
        for (const QChar ch : text)
            apart += fm.horizontalAdvance(ch);
        if (fm.horizontalAdvance(text) != apart)
            return true;
    }
    return false;
}

} // namespace

double Canvas::lineWidth(const MadeFont &made, const QString &line) const
{
    // Texts are set without kerning, so a line of characters that stand alone is as wide as their
    // advances together; those are kept per font, where laying out each text again would shape it.
    if (made.lettersJoin < 0)
        made.lettersJoin = joinsLetters(QFontMetricsF(made.font, &device())) ? 1 : 0;
    if (measuredByCharacters(line, made.lettersJoin != 0)) {
        double width = 0;
        for (const QChar ch : line) {
            auto known = made.advances.constFind(ch.unicode());
            if (known == made.advances.cend())
                known = made.advances.insert(ch.unicode(), QFontMetricsF(made.font, &device()).horizontalAdvance(ch));
            width += *known;
        }
        return width;
    }
    // Other texts are laid out as drawing does; a label sheet measures the same few texts again and
    // again, so each font keeps the widths it measured.
    auto known = made.widths.constFind(line);
    if (known == made.widths.cend()) {
        if (made.widths.size() >= 1024)
            made.widths.clear();
        known = made.widths.insert(line, QFontMetricsF(made.font, &device()).horizontalAdvance(line));
    }
    return *known;
}

double Canvas::TextWidth(const QString &text) const
{
    const MadeFont &made = currentFont();
    double width = 0;
    if (isOneLine(text))
        width = lineWidth(made, text);
    else
        for (const QString &line : textLines(text))
            width = std::max(width, lineWidth(made, line));
    return width * TwipsPerPixelX();
}

double Canvas::TextHeight(const QString &text) const
{
    return textLines(text).size() * currentFont().lineHeight * TwipsPerPixelY();
}

void Canvas::checkDeviceRange(std::initializer_list<double> twips) const
{
    const double tpp = std::min(TwipsPerPixelX(), TwipsPerPixelY());
    for (double v : twips)
        if (!std::isfinite(v) || std::fabs(v / tpp) > MaxDevicePixels)
            throw PlatformError(errOverflow);
}

void Canvas::Print(const QString &text)
{
    if (log_) {
        QString flags;
        if (bold_) flags += QStringLiteral(",B");
        if (italic_) flags += QStringLiteral(",I");
        if (strike_) flags += QStringLiteral(",S");
        if (underline_) flags += QStringLiteral(",U");
        note(QStringLiteral("Print %1,%2 \"%3\" [%4,%5%6] %7")
                 .arg(number(x_), number(y_), text, fontName_, number(fontSize_), flags, colorText(fore_)));
    }
    const MadeFont &made = currentFont();
    const double lineHeight = made.lineHeight * TwipsPerPixelY();
    // One operation of the surface's own serves every text and line, so a text makes no operation
    // (and no font) of its own; every part is set again before each line is drawn.
    DrawOp &op = textOp_;
    double x = x_, y = y_;
    const auto drawLine = [&](const QString &line) {
        checkDeviceRange({x, y});
        op.kind = DrawOp::Text;
        op.color = fore_;
        op.font = made.font;
        op.p1 = QPointF(x, y);
        op.text = line;
        draw(op);
        y += lineHeight;
        x = 0;
    };
    // Nearly every text is one line, and needs no list of its lines.
    if (isOneLine(text))
        drawLine(text);
    else
        for (const QString &line : textLines(text))
            drawLine(line);
    x_ = 0;
    y_ = y;
}

void Canvas::Line(double x1, double y1, double x2, double y2, LineKind kind, std::optional<ColorNumber> color)
{
    const ColorNumber c = color ? *color : fore_;
    toQColor(c);
    checkDeviceRange({x1, y1, x2, y2});
    DrawOp op;
    op.kind = kind == LineKind::Line ? DrawOp::Line : kind == LineKind::Box ? DrawOp::Box : DrawOp::FilledBox;
    op.p1 = QPointF(x1, y1);
    op.p2 = QPointF(x2, y2);
    op.color = c;
    op.drawWidth = drawWidth_;
    op.drawStyle = drawStyle_;
    op.fillStyle = fillStyle_;
    op.fillColor = fill_;
    if (log_) {
        const QString points =
            QStringLiteral("%1,%2 %3,%4 %5").arg(number(x1), number(y1), number(x2), number(y2), colorText(c));
        if (kind == LineKind::Line)
            note(QStringLiteral("Line %1 w%2 s%3").arg(points).arg(drawWidth_).arg(drawStyle_));
        else if (kind == LineKind::Box)
            note(QStringLiteral("Box %1 w%2 s%3 f%4 %5").arg(points).arg(drawWidth_).arg(drawStyle_).arg(fillStyle_).arg(colorText(fill_)));
        else
            note(QStringLiteral("BoxFilled %1 w%2 s%3").arg(points).arg(drawWidth_).arg(drawStyle_));
    }
    draw(op);
    x_ = x2;
    y_ = y2;
}

void Canvas::Circle(double x, double y, double radius, std::optional<ColorNumber> color, double aspect)
{
    const ColorNumber c = color ? *color : fore_;
    toQColor(c);
    if (radius < 0)
        throw PlatformError(errInvalidCall);
    const double a = std::fabs(aspect);
    const double rx = a < 1 ? radius : radius / a;
    const double ry = a < 1 ? radius * a : radius;
    checkDeviceRange({x, y, rx, ry, x - rx, x + rx, y - ry, y + ry});
    DrawOp op;
    op.kind = DrawOp::Ellipse;
    op.p1 = QPointF(x, y);
    op.p2 = QPointF(rx, ry);
    op.color = c;
    op.drawWidth = drawWidth_;
    op.drawStyle = drawStyle_;
    op.fillStyle = fillStyle_;
    op.fillColor = fill_;
    if (log_)
        note(QStringLiteral("Circle %1,%2 r%3 a%4 %5 w%6 s%7 f%8 %9")
                 .arg(number(x), number(y), number(radius), number(aspect), colorText(c))
                 .arg(drawWidth_)
                 .arg(drawStyle_)
                 .arg(fillStyle_)
                 .arg(colorText(fill_)));
    draw(op);
    x_ = x;
    y_ = y;
}

void Canvas::PaintPicture(const Picture &picture, double x, double y, double width, double height)
{
    paint(picture, x, y, width, height, QRectF(QPointF(0, 0), picture.pixelSize()),
          log_ ? QStringLiteral("PaintPicture %1,%2 %3,%4").arg(number(x), number(y), number(width), number(height))
               : QString());
}

void Canvas::PaintPicture(const Picture &picture, double x, double y, double width, double height, double sourceX,
                          double sourceY, double sourceWidth, double sourceHeight)
{
    const double t = ScreenTwipsPerPixel;
    paint(picture, x, y, width, height, QRectF(sourceX / t, sourceY / t, sourceWidth / t, sourceHeight / t),
          log_ ? QStringLiteral("PaintPicture %1,%2 %3,%4 from %5,%6 %7,%8")
                     .arg(number(x), number(y), number(width), number(height), number(sourceX), number(sourceY),
                          number(sourceWidth), number(sourceHeight))
               : QString());
}

void Canvas::paint(const Picture &picture, double x, double y, double w, double h, QRectF source,
                   const QString &logLine)
{
    note(logLine);
    if (picture.isEmpty())
        throw PlatformError(errInvalidPicture);
    if (w == 0 || h == 0 || source.width() == 0 || source.height() == 0)
        throw PlatformError(errInvalidCall);
    checkDeviceRange({x, y, w, h, x + w, y + h, source.x(), source.y(), source.width(), source.height()});
    // A mirrored source is the same as a mirrored target.
    if (source.width() < 0) {
        source = QRectF(source.x() + source.width(), source.y(), -source.width(), source.height());
        x += w;
        w = -w;
    }
    if (source.height() < 0) {
        source = QRectF(source.x(), source.y() + source.height(), source.width(), -source.height());
        y += h;
        h = -h;
    }
    // Only the part of the source inside the picture is painted, onto its share of the target.
    const QRectF part = source.intersected(QRectF(QPointF(0, 0), picture.pixelSize()));
    if (part.isEmpty())
        throw PlatformError(errInvalidCall);
    DrawOp op;
    op.kind = DrawOp::Image;
    op.p1 = QPointF(x + (part.x() - source.x()) / source.width() * w, y + (part.y() - source.y()) / source.height() * h);
    op.p2 = QPointF(part.width() / source.width() * w, part.height() / source.height() * h);
    op.picture = std::make_shared<const DrawPicture>(DrawPicture{picture.raster(), picture.metafile(), picture.pixelSize(), part});
    draw(op);
}

void Canvas::Cls()
{
    note(QStringLiteral("Cls"));
    clearSurface();
    resetPosition();
}

// ---------------------------------------------------------------------------

namespace {
QImage screenImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(96 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}
constexpr int MaxPicturePixels = 16384;
} // namespace

PictureCanvas::PictureCanvas()
    : Canvas(ColorNumber(0x80000012), ColorNumber(0x8000000F)), size_(1, 1), metrics_(screenImage(1, 1))
{
}

const QImage &PictureCanvas::image() const
{
    if (image_.isNull()) {
        image_ = screenImage(size_.width(), size_.height());
        image_.fill(toQColor(BackColor()));
    }
    return image_;
}

void PictureCanvas::setSize(double width, double height)
{
    const double w = std::round(width / ScreenTwipsPerPixel), h = std::round(height / ScreenTwipsPerPixel);
    if (!(w >= 0 && w <= MaxPicturePixels && h >= 0 && h <= MaxPicturePixels))
        throw PlatformError(errInvalidPropertyValue);
    size_ = QSize(std::max(1, int(w)), std::max(1, int(h)));
    // A drawing redone at the size it has keeps its surface: a new one, filled and drawn over with
    // the old, would hold the same pixels, at the cost of a whole picture each time.
    if (!image_.isNull() && image_.size() != size_) {
        QImage resized = screenImage(size_.width(), size_.height());
        resized.fill(toQColor(BackColor()));
        {
            QPainter painter(&resized);
            painter.drawImage(0, 0, image_);
        }
        image_ = std::move(resized);
    }
    if (changed)
        changed();
}

double PictureCanvas::ScaleWidth() const { return size_.width() * double(ScreenTwipsPerPixel); }
double PictureCanvas::ScaleHeight() const { return size_.height() * double(ScreenTwipsPerPixel); }

void PictureCanvas::draw(const DrawOp &op)
{
    image();
    {
        QPainter painter(&image_);
        paintDrawOp(painter, op, image_.logicalDpiX(), false);
    }
    if (changed)
        changed();
}

void PictureCanvas::clearSurface()
{
    if (!image_.isNull())
        image_.fill(toQColor(BackColor()));
    if (changed)
        changed();
}

RecordingCanvas::RecordingCanvas(double scaleWidth, double scaleHeight)
    : Canvas(0, 0xFFFFFF), metrics_(screenImage(1, 1)), width_(scaleWidth), height_(scaleHeight)
{
    setLog(&log_);
}

QStringList RecordingCanvas::drawn() const
{
    QStringList calls;
    for (const QString &line : log_)
        if (!line.section(u' ', 0, 0).contains(u'='))
            calls.append(line);
    return calls;
}

} // namespace platform
