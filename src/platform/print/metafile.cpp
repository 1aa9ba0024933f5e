#include "platform/print/metafile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QElapsedTimer>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

#include "platform/print/canvas.h"
#include "platform/system/childpipe.h"
#include "platform/files/codepage.h"
#include "platform/print/metafile_convert.h"
#include "platform/print/metafile_format.h"
#include "platform/print/raster.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOLTENA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLTENA_ADDRESS_SANITIZER 1
#endif
#endif

namespace platform {

using namespace metafile_format;

namespace {




// A converter given more time than this is taken to be stuck on a damaged file.
constexpr int ConversionMilliseconds = 5000;
// Memory the converting child may take beyond what it starts with.
constexpr rlim_t ConversionMemory = 512 * 1024 * 1024;

bool sane(double v) { return std::isfinite(v) && v >= MinMetafileTwips && v <= MaxMetafileTwips; }

// The native size a metafile's header claims, where the header gives one (placeable WMF, EMF):
// an absurd one, too large or under a pixel, is refused before anything is converted. So is a WMF
// whose header says it, or its largest record, is longer than the file: the player sets aside
// room for the largest record before it plays one.
bool claimsAbsurdSize(const QByteArray &b, MetafileKind kind)
{
    if (kind == MetafileKind::Wmf) {
        const qsizetype header = le32(b, 0) == PlaceableKey ? PlaceableBytes : 0;
        const qint64 words = (b.size() - header) / 2;
        if (b.size() >= header + 18 && (le32(b, header + 6) > words || le32(b, header + 12) > words))
            return true;
    }
    if (kind == MetafileKind::Wmf && b.size() >= 22 && le32(b, 0) == PlaceableKey) {
        const double inch = le16(b, 14);
        const double w = std::fabs(double(s16(b, 10)) - s16(b, 6)), h = std::fabs(double(s16(b, 12)) - s16(b, 8));
        return inch == 0 || !sane(w * 1440 / inch) || !sane(h * 1440 / inch);
    }
    if (kind == MetafileKind::Emf && b.size() >= 40) {
        const double w = std::fabs(double(s32(b, 32)) - s32(b, 24)), h = std::fabs(double(s32(b, 36)) - s32(b, 28));
        return !sane(w * 1440 / 2540) || !sane(h * 1440 / 2540);
    }
    return false;
}

// ---- The converting child ----

// Bounds the child's memory to what it has plus the room a conversion needs. The address
// sanitizer reserves far more address space than any limit allows, so a test build goes without.
void limitMemory()
{
#if !defined(SOLTENA_ADDRESS_SANITIZER)
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    if (pages > 0) {
        const rlim_t most = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + ConversionMemory;
        const rlimit limit{most, most};
        ::setrlimit(RLIMIT_AS, &limit);
    }
#endif
}

std::optional<QByteArray> convertInChild(const QByteArray &bytes, MetafileKind kind)
{
    // Loaded before the fork: the child never enters the loader, nor loads it again for each picture.
    if (!metafile_convert::loadConverter(kind == MetafileKind::Wmf))
        return std::nullopt;
    // An EMF's ANSI texts are decoded in the child, with converters opened here.
    if (kind == MetafileKind::Emf)
        charsetConvertersOpen();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        limitMemory();
        bool sent = false;
        // Memory running out under the limit raises; nothing raised may reach the parent's code, which the child shares.
        try {
            const std::optional<QByteArray> c =
                kind == MetafileKind::Wmf ? metafile_convert::wmf(bytes) : metafile_convert::emf(bytes);
            sent = c && writeAll(fds[1], c->constData(), size_t(c->size()));
        } catch (...) {
        }
        ::_exit(sent ? 0 : 1); // nothing of the parent's (files, windows, database) is closed by the child
    }
    ::close(fds[1]);
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    const ChildRead read = readChild(
        fds[0],
        [&](const char *data, size_t size) {
            received.append(data, qsizetype(size));
            return received.size() <= MaxBytes + 1024;
        },
        [&] { return clock.elapsed() >= ConversionMilliseconds; });
    ::close(fds[0]);
    const bool failed = read == ChildRead::Stopped || read == ChildRead::Expired;
    const int status = endChild(pid, failed);
    if (failed || read == ChildRead::Failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return received;
}

// ---- An EMF's SVG: only drawing, nothing read from elsewhere ----

bool safeReference(QStringView value)
{
    return value.startsWith(u'#') || value.startsWith(u"data:image/png;base64,") ||
           value.startsWith(u"data:image/jpeg;base64,") || value.startsWith(u"data:image/jpg;base64,");
}

// Every url(...) of a value points inside the document.
bool safeUrls(QStringView value)
{
    for (qsizetype at = value.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0;
         at = value.indexOf(u"url(", at + 4, Qt::CaseInsensitive)) {
        const QStringView rest = value.mid(at + 4).trimmed();
        if (!rest.startsWith(u'#'))
            return false;
    }
    return !value.contains(u"@import", Qt::CaseInsensitive);
}

// The installed font the system maps an SVG font family to (the metafile's font name). One family
// only: the SVG renderer takes the attribute as one name (a list would name no installed font).
QFont svgFont(const QString &value)
{
    return fontOfName(value.section(u',', 0, 0).remove(u'\'').remove(u'"').trimmed());
}

QString mappedFamilies(const QString &value)
{
    const QStringList families = svgFont(value).families();
    return families.isEmpty() ? QString() : u'\'' + families.first() + u'\'';
}

// The box GDI fills behind a text in the opaque background mode: the text's width by its font's
// whole height, from the place and alignment the SVG gives it.
QRectF svgTextBox(const QXmlStreamAttributes &a, const QString &text)
{
    constexpr int Size = 100;
    const auto value = [&a](const char *name) { return a.value(QLatin1StringView(name)); };
    QFont font = svgFont(value("font-family").toString());
    font.setPixelSize(Size);
    font.setKerning(false);
    font.setItalic(value("font-style") == u"italic");
    if (const int weight = value("font-weight").toInt(); weight > 0)
        font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    const QFontMetricsF fm(font);
    const double size = value("font-size").toDouble();
    if (!(std::isfinite(size) && size > 0))
        return {};
    const double k = size / Size, width = fm.horizontalAdvance(text) * k;
    const double x = value("x").toDouble(), y = value("y").toDouble();
    const QStringView anchor = value("text-anchor");
    const double left = anchor == u"middle" ? x - width / 2 : anchor == u"end" ? x - width : x;
    return QRectF(left, y - fm.ascent() * k, width, (fm.ascent() + fm.descent()) * k);
}

// The SVG written again by the program from what it read: only drawing elements, references
// only within the document or to pictures it holds, texts as characters; null when the SVG holds
// anything else. Font families become those of the system's font table. The converter draws no
// text backgrounds: `backgrounds` holds one for each text of the SVG in order (none where the text
// was drawn in the transparent mode), each painted behind its text.
std::optional<QByteArray> checkedSvg(const QByteArray &svg, const std::vector<std::optional<QColor>> &backgrounds)
{
    static const QSet<QString> elements{
        QStringLiteral("svg"),     QStringLiteral("g"),       QStringLiteral("defs"),    QStringLiteral("clipPath"),
        QStringLiteral("path"),    QStringLiteral("rect"),    QStringLiteral("ellipse"), QStringLiteral("circle"),
        QStringLiteral("line"),    QStringLiteral("polyline"), QStringLiteral("polygon"), QStringLiteral("text"),
        QStringLiteral("tspan"),   QStringLiteral("image"),   QStringLiteral("pattern"), QStringLiteral("use"),
        QStringLiteral("mask"),    QStringLiteral("linearGradient"), QStringLiteral("radialGradient"),
        QStringLiteral("stop")};
    QXmlStreamReader reader(svg);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    size_t texts = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            if (!elements.contains(name))
                return std::nullopt;
            const QString ns = reader.namespaceUri().toString();
            const QXmlStreamAttributes raw = reader.attributes();
            const QXmlStreamNamespaceDeclarations declarations = reader.namespaceDeclarations();
            QXmlStreamAttributes attributes;
            for (const QXmlStreamAttribute &a : raw) {
                if ((a.name() == u"href" && !safeReference(a.value())) || !safeUrls(a.value()) ||
                    a.name().startsWith(u"on"))
                    return std::nullopt;
                const QString value = a.name() == u"font-family" ? mappedFamilies(a.value().toString()) : a.value().toString();
                attributes.append(a.namespaceUri().toString(), a.name().toString(), value);
            }
            auto start = [&](const QString &element, const QXmlStreamAttributes &attrs) {
                writer.writeStartElement(ns, element);
                for (const QXmlStreamNamespaceDeclaration &d : declarations)
                    writer.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
                writer.writeAttributes(attrs);
            };
            if (name != u"text") {
                start(name, attributes);
                break;
            }
            // A text holds characters only; its background, when it has one, goes first.
            const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (reader.hasError())
                return std::nullopt;
            const std::optional<QColor> background = texts < backgrounds.size() ? backgrounds[texts] : std::nullopt;
            ++texts;
            if (background) {
                const QRectF box = svgTextBox(raw, text);
                if (box.isValid()) {
                    QXmlStreamAttributes rect;
                    for (const QString &kept : {QStringLiteral("clip-path"), QStringLiteral("transform")})
                        if (attributes.hasAttribute(kept))
                            rect.append(kept, attributes.value(kept).toString());
                    rect.append(QStringLiteral("x"), QString::number(box.x()));
                    rect.append(QStringLiteral("y"), QString::number(box.y()));
                    rect.append(QStringLiteral("width"), QString::number(box.width()));
                    rect.append(QStringLiteral("height"), QString::number(box.height()));
                    rect.append(QStringLiteral("fill"), background->name());
                    rect.append(QStringLiteral("stroke"), QStringLiteral("none"));
                    start(QStringLiteral("rect"), rect);
                    writer.writeEndElement();
                }
            }
            start(name, attributes);
            writer.writeCharacters(text);
            writer.writeEndElement();
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::Invalid:
            return std::nullopt;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    // Backgrounds that do not match the texts one for one are not placed at all.
    if (texts != backgrounds.size() && !backgrounds.empty())
        return checkedSvg(svg, {});
    writer.writeEndDocument();
    return out;
}

} // namespace

// ---- A WMF's drawing ----

struct Metafile::Drawing {
    struct Style {
        quint16 penStyle;
        double penWidth;
        QColor penColor;
        quint16 brushStyle;
        quint16 hatch;
        QColor brushColor;
        qint32 brushImage;
        bool opaque;
        QColor background;
    };
    struct Shape {
        Style style;
        QPainterPath path;
        bool filled;
    };
    struct Text {
        QPointF reference;
        quint16 align;
        quint16 options;
        QRectF rect;
        double height;
        double width;
        double escapement; // degrees, counter-clockwise
        QFont font;
        QColor color;
        bool opaque;
        QColor background;
        QString text;
        std::vector<std::pair<QPointF, QString>> characters; // a spaced text: each character at its place
        bool shifted;
    };
    struct Image {
        qint32 image;
        QRectF target;
        QRectF source;
    };
    struct Clip {
        QPainterPath area; // empty: no clipping
        bool on;
    };
    std::vector<std::variant<Shape, Text, Image, Clip>> items;
    std::vector<QImage> images;
    std::vector<bool> bottomUp; // whether each bitmap's rows were stored from the bottom

    static std::unique_ptr<Drawing> read(Reader &r);
    void paint(QPainter &painter) const;

private:
    void paintShape(QPainter &painter, const Shape &shape) const;
    void paintText(QPainter &painter, const Text &text) const;
};

namespace {

QColor colourOf(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

bool finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v) || std::fabs(v) > 1e7f)
            return false;
    return true;
}

QPointF point(Reader &r)
{
    const float x = r.get<float>(), y = r.get<float>();
    return finite({x, y}) ? QPointF(x, y) : QPointF();
}

// A bitmap of the metafile (a device-independent bitmap without its file header), decoded within
// the limits every picture has.
QImage decodeDib(const QByteArray &dib)
{
    if (dib.size() < 12)
        return {};
    const quint32 header = le32(dib, 0);
    quint32 palette = 0;
    if (header == 12) {
        const int bits = le16(dib, 10);
        palette = bits <= 8 ? (1u << bits) * 3 : 0;
    } else if (header >= 40 && dib.size() >= 40) {
        const int bits = le16(dib, 14);
        const quint32 compression = le32(dib, 16);
        const quint32 used = le32(dib, 32);
        palette = (bits <= 8 ? (used ? std::min<quint32>(used, 256) : 1u << bits) : used) * 4;
        if (header == 40 && (compression == 3 || compression == 6))
            palette += compression == 3 ? 12 : 16;
    } else {
        return {};
    }
    QByteArray file("BM");
    for (quint32 v : {quint32(14 + dib.size()), 0u, quint32(14 + header + palette)})
        for (int i = 0; i < 4; ++i)
            file += char((v >> (8 * i)) & 0xFF);
    file += dib;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAllocationLimit(64);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QPainterPath polygonPath(Reader &r, bool close)
{
    QPainterPath path;
    const quint32 n = r.get<quint32>();
    if (!r.holds(n, 8))
        return path;
    for (quint32 i = 0; i < n; ++i) {
        const QPointF p = point(r);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    if (close && n > 2)
        path.closeSubpath();
    return path;
}

// The angle, as Qt counts it on the ellipse in `box`, of the point where the ray from the centre
// towards `radial` (relative to the centre) meets the ellipse.
double ellipseAngle(const QRectF &box, QPointF radial)
{
    const double rx = box.width() / 2, ry = box.height() / 2;
    if (rx <= 0 || ry <= 0)
        return 0;
    return std::atan2(-radial.y() / ry, radial.x() / rx) * 180 / M_PI;
}

} // namespace

std::unique_ptr<Metafile::Drawing> Metafile::Drawing::read(Reader &r)
{
    auto drawing = std::make_unique<Drawing>();
    quint32 count = 0;
    qint64 decodedBytes = 0;
    while (!r.atEnd() && !r.failed()) {
        if (++count > MaxOperations)
            return nullptr;
        const Op op = r.get<Op>();
        switch (op) {
        case Op::Shape: {
            Style s;
            s.penStyle = r.get<quint16>();
            const float width = r.get<float>();
            s.penWidth = finite({width}) ? std::fabs(width) : 0;
            s.penColor = colourOf(r.get<quint32>());
            s.brushStyle = r.get<quint16>();
            s.hatch = r.get<quint16>();
            s.brushColor = colourOf(r.get<quint32>());
            s.brushImage = r.get<qint32>();
            s.opaque = r.get<quint8>() != 0;
            s.background = colourOf(r.get<quint32>());
            const Qt::FillRule rule = r.get<quint8>() == FillWinding ? Qt::WindingFill : Qt::OddEvenFill;
            const auto kind = r.get<metafile_format::Shape>();
            // A pen drawn inside the frame of a box or an ellipse keeps the shape's outer edge.
            const double inset = (s.penStyle & PenStyleMask) == PenInsideFrame ? s.penWidth / 2 : 0;
            QPainterPath path;
            bool filled = true;
            switch (kind) {
            case metafile_format::Shape::Line:
                path.moveTo(point(r));
                path.lineTo(point(r));
                filled = false;
                break;
            case metafile_format::Shape::Polyline:
                path = polygonPath(r, false);
                filled = false;
                break;
            case metafile_format::Shape::Polygon:
                path = polygonPath(r, true);
                break;
            case metafile_format::Shape::PolyPolygon: {
                const quint32 n = r.get<quint32>();
                if (!r.holds(n, 4))
                    return nullptr;
                for (quint32 i = 0; i < n && !r.failed(); ++i)
                    path.addPath(polygonPath(r, true));
                break;
            }
            case metafile_format::Shape::Rectangle: {
                const QRectF box = QRectF(point(r), point(r)).normalized().adjusted(inset, inset, -inset, -inset);
                const float rx = r.get<float>(), ry = r.get<float>();
                if (finite({rx, ry}) && (rx > 0 || ry > 0))
                    path.addRoundedRect(box, std::fabs(rx) / 2, std::fabs(ry) / 2);
                else
                    path.addRect(box);
                break;
            }
            case metafile_format::Shape::Ellipse:
                path.addEllipse(QRectF(point(r), point(r)).normalized().adjusted(inset, inset, -inset, -inset));
                break;
            case metafile_format::Shape::Arc:
            case metafile_format::Shape::Chord:
            case metafile_format::Shape::Pie: {
                // GDI draws arcs counter-clockwise from the start to the end; the two given as
                // points relative to the centre, equal ones meaning the whole ellipse.
                const QRectF box = QRectF(point(r), point(r)).normalized();
                const QPointF from = point(r), to = point(r);
                const double start = ellipseAngle(box, from);
                double sweep = ellipseAngle(box, to) - start;
                while (sweep <= 0)
                    sweep += 360;
                if (kind == metafile_format::Shape::Pie)
                    path.moveTo(box.center());
                else
                    path.arcMoveTo(box, start);
                path.arcTo(box, start, sweep);
                if (kind != metafile_format::Shape::Arc)
                    path.closeSubpath();
                filled = kind != metafile_format::Shape::Arc;
                break;
            }
            case metafile_format::Shape::Pixel: {
                const QPointF p = point(r);
                const float w = r.get<float>(), h = r.get<float>();
                const QColor c = colourOf(r.get<quint32>());
                if (finite({w, h}))
                    path.addRect(QRectF(p, QSizeF(std::fabs(w), std::fabs(h))));
                s = Style{PenNull, 0, c, BrushSolid, 0, c, -1, false, c};
                break;
            }
            default:
                return nullptr;
            }
            path.setFillRule(rule);
            drawing->items.emplace_back(Shape{s, path, filled});
            break;
        }
        case Op::Text: {
            Text t;
            t.reference = point(r);
            t.align = r.get<quint16>();
            t.options = r.get<quint16>();
            t.rect = QRectF(point(r), point(r)).normalized();
            const float height = r.get<float>(), width = r.get<float>();
            t.height = finite({height}) ? std::fabs(height) : 0;
            t.width = finite({width}) ? std::fabs(width) : 0;
            t.escapement = r.get<qint16>() / 10.0;
            const quint16 weight = r.get<quint16>();
            const bool italic = r.get<quint8>(), underline = r.get<quint8>(), strike = r.get<quint8>();
            const int charset = r.get<quint8>();
            // A face name is stored in the system's own code page whatever its character set.
            t.font = fontOfName(fromCP932(r.bytes(64)));
            t.font.setWeight(QFont::Weight(std::clamp<int>(weight ? weight : 400, 1, 1000)));
            t.font.setItalic(italic);
            t.font.setUnderline(underline);
            t.font.setStrikeOut(strike);
            t.color = colourOf(r.get<quint32>());
            t.opaque = r.get<quint8>() != 0;
            t.background = colourOf(r.get<quint32>());
            const QByteArray bytes = r.bytes(MaxBytes);
            t.shifted = r.get<quint8>() != 0;
            const quint32 placed = r.get<quint32>();
            if (!r.holds(placed, 8))
                return nullptr;
            std::vector<QPointF> at;
            for (quint32 i = 0; i < placed; ++i)
                at.push_back(point(r));
            const QList<CharsetCharacter> characters = charactersOfCharset(bytes, charset);
            for (const CharsetCharacter &c : characters) {
                t.text += c.text;
                if (!at.empty() && size_t(c.offset) < at.size())
                    t.characters.emplace_back(at[size_t(c.offset)], c.text);
            }
            if (t.height > 0 && !t.text.isEmpty())
                drawing->items.emplace_back(std::move(t));
            break;
        }
        case Op::DefineImage: {
            const qint32 index = r.get<qint32>();
            const QByteArray dib = r.bytes(MaxBytes);
            if (index != qint32(drawing->images.size()))
                return nullptr;
            drawing->images.push_back(decodeDib(dib));
            // Each bitmap is bounded as it is decoded; the drawing's bitmaps together are bounded
            // as any one picture is, or a file of many small records would hold gigabytes.
            decodedBytes += drawing->images.back().sizeInBytes();
            if (decodedBytes > qint64(MaxDecodedMegabytes) * 1024 * 1024)
                return nullptr;
            drawing->bottomUp.push_back(dib.size() >= 12 && (le32(dib, 0) == 12 || s32(dib, 8) > 0));
            break;
        }
        case Op::Image: {
            Image i;
            i.image = r.get<qint32>();
            const QPointF at = point(r);
            const float w = r.get<float>(), h = r.get<float>();
            const quint16 x = r.get<quint16>(), y = r.get<quint16>(), cw = r.get<quint16>(), ch = r.get<quint16>();
            if (i.image < 0 || size_t(i.image) >= drawing->images.size() || !finite({w, h}))
                break;
            const QImage &image = drawing->images[size_t(i.image)];
            i.target = QRectF(at, QSizeF(std::fabs(w), std::fabs(h)));
            // The rows of a bitmap stored bottom up are counted from its bottom.
            i.source = QRectF(x, drawing->bottomUp[size_t(i.image)] ? image.height() - y - ch : y, cw, ch);
            drawing->items.emplace_back(i);
            break;
        }
        case Op::Clip: {
            const quint32 n = r.get<quint32>();
            if (!r.holds(n, 16))
                return nullptr;
            Clip c{{}, n > 0};
            for (quint32 i = 0; i < n; ++i)
                c.area.addRect(QRectF(point(r), point(r)).normalized());
            drawing->items.emplace_back(c);
            break;
        }
        default:
            return nullptr;
        }
    }
    if (r.failed())
        return nullptr;
    return drawing;
}

namespace {

// GDI's dashes, in pixels of the device, for pens of one pixel.
QList<qreal> dashesOf(quint16 style)
{
    switch (style & PenStyleMask) {
    case PenDash: return {18, 6};
    case PenDot: return {3, 3};
    case PenDashDot: return {9, 6, 3, 6};
    case PenDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

} // namespace

void Metafile::Drawing::paintShape(QPainter &painter, const Shape &shape) const
{
    const Style &s = shape.style;
    if (shape.filled && s.brushStyle != BrushNull) {
        QBrush brush(s.brushColor);
        if (s.brushStyle == BrushHatched) {
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            // The spaces between a hatch's lines take the background only when it is opaque.
            if (s.opaque)
                painter.fillPath(shape.path, s.background);
            brush = QBrush(s.brushColor, s.hatch < 6 ? hatches[s.hatch] : Qt::SolidPattern);
        } else if ((s.brushStyle == BrushPattern || s.brushStyle == BrushDibPattern ||
                    s.brushStyle == BrushDibPatternPt) &&
                   s.brushImage >= 0 && size_t(s.brushImage) < images.size() && !images[size_t(s.brushImage)].isNull()) {
            brush = QBrush(images[size_t(s.brushImage)]);
        }
        // A solid fill is opaque whatever the background mode: that mode concerns only text
        // backgrounds, hatches and the gaps of broken lines.
        painter.fillPath(shape.path, brush);
    }
    const quint16 style = s.penStyle & PenStyleMask;
    if (style == PenNull)
        return;
    // A pen is at least one pixel of the device wide; broken styles are drawn only that thin.
    const QTransform &t = painter.deviceTransform();
    const double scale = std::sqrt(std::fabs(t.determinant()));
    const bool thin = s.penWidth * scale <= 1.5;
    QPen pen(s.penColor);
    if (thin) {
        pen.setWidth(0);
        pen.setCosmetic(true);
    } else {
        pen.setWidthF(s.penWidth);
    }
    const quint16 cap = s.penStyle & PenEndCapMask, join = s.penStyle & PenJoinMask;
    pen.setCapStyle(cap == PenEndCapFlat ? Qt::FlatCap : cap == PenEndCapSquare ? Qt::SquareCap : Qt::RoundCap);
    pen.setJoinStyle(join == PenJoinMiter ? Qt::MiterJoin : join == PenJoinBevel ? Qt::BevelJoin : Qt::RoundJoin);
    const QList<qreal> dashes = thin ? dashesOf(s.penStyle) : QList<qreal>();
    if (!dashes.isEmpty() && s.opaque) {
        QPen gaps = pen;
        gaps.setColor(s.background);
        painter.strokePath(shape.path, gaps);
    }
    if (!dashes.isEmpty()) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern(dashes);
    }
    painter.strokePath(shape.path, pen);
}

void Metafile::Drawing::paintText(QPainter &painter, const Text &t) const
{
    // The text is set in a font of 100 pixels and scaled to its height, so its shapes and widths
    // follow the metafile's units exactly on every surface.
    constexpr int Size = 100;
    QFont font = t.font;
    font.setPixelSize(Size);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    const QFontMetricsF fm(font);
    const double k = t.height / Size;
    double stretch = 1;
    if (t.width > 0 && fm.averageCharWidth() > 0)
        stretch = t.width / (fm.averageCharWidth() * k);
    const double ascent = fm.ascent(), descent = fm.descent();
    const double baseline = (t.align & TextAlignBaseline) == TextAlignBaseline ? 0
                            : (t.align & TextAlignBottom)                     ? -descent
                                                                              : ascent;
    const quint16 across = t.align & TextAlignCenter;

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (t.options & TextOptionOpaque)
        painter.fillRect(t.rect, t.background);
    if (t.options & TextOptionClipped)
        painter.setClipRect(t.rect, Qt::IntersectClip);
    painter.setFont(font);
    // One run of text at a point (`offset` along the line, in the font's pixels).
    auto draw = [&](QPointF at, const QString &text, double offset) {
        painter.save();
        painter.translate(at);
        painter.rotate(-t.escapement);
        painter.scale(k * stretch, k);
        const double width = fm.horizontalAdvance(text);
        if (t.opaque)
            painter.fillRect(QRectF(offset, baseline - ascent, width, ascent + descent), t.background);
        painter.setPen(t.color);
        painter.drawText(QPointF(offset, baseline), text);
        painter.restore();
    };
    if (t.characters.empty()) {
        const double width = fm.horizontalAdvance(t.text);
        draw(t.reference, t.text, across == TextAlignCenter ? -width / 2 : across == TextAlignRight ? -width : 0);
    } else {
        // The player placed a spaced text as centred when it is right-aligned, and as centred when
        // its alignment says only half of centred: the rest of the way is made here.
        double offset = 0;
        if (t.shifted && across != TextAlignCenter) {
            const QPointF span = t.characters.back().first - t.characters.front().first;
            const double width = std::hypot(span.x(), span.y()) / (k * stretch) + fm.horizontalAdvance(t.characters.back().second);
            offset = across == TextAlignRight ? -width / 2 : width / 2;
        }
        for (const auto &[at, text] : t.characters)
            draw(at, text, offset);
    }
    painter.restore();
}

void Metafile::Drawing::paint(QPainter &painter) const
{
    // Each clipping of the metafile starts again from the painter's own.
    painter.save();
    for (const auto &item : items) {
        if (const auto *shape = std::get_if<Shape>(&item)) {
            paintShape(painter, *shape);
        } else if (const auto *text = std::get_if<Text>(&item)) {
            paintText(painter, *text);
        } else if (const auto *image = std::get_if<Image>(&item)) {
            const QImage &picture = images[size_t(image->image)];
            if (!picture.isNull())
                painter.drawImage(image->target, picture, image->source);
        } else if (const auto *clip = std::get_if<Clip>(&item)) {
            painter.restore();
            painter.save();
            if (clip->on)
                painter.setClipPath(clip->area, Qt::IntersectClip);
        }
    }
    painter.restore();
}

// ---- Metafile ----

MetafileKind metafileKind(const QByteArray &b)
{
    if (b.size() >= 4 && le32(b, 0) == PlaceableKey)
        return MetafileKind::Wmf;
    if (isWmfHeader(b, 0))
        return MetafileKind::Wmf;
    if (b.size() >= 44 && le32(b, 0) == 1 && b.mid(40, 4) == " EMF")
        return MetafileKind::Emf;
    return MetafileKind::None;
}

Metafile::Metafile() = default;
Metafile::~Metafile() = default;

void Metafile::render(QPainter &painter, const QRectF &target) const
{
    if (svg_) {
        svg_->render(&painter, target);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(target.topLeft());
    painter.scale(target.width() / frame_.width(), target.height() / frame_.height());
    painter.translate(-frame_.topLeft());
    drawing_->paint(painter);
    painter.restore();
}

std::shared_ptr<const Metafile> Metafile::convert(const QByteArray &bytes)
{
    const MetafileKind kind = metafileKind(bytes);
    if (kind == MetafileKind::None || bytes.size() > MaxMetafileBytes || claimsAbsurdSize(bytes, kind))
        return nullptr;
    const std::optional<QByteArray> message = convertInChild(bytes, kind);
    if (!message)
        return nullptr;
    Reader r(message->constData(), message->size());
    if (r.get<quint32>() != Magic)
        return nullptr;
    const Payload payload = r.get<Payload>();
    double v[6];
    for (double &d : v)
        d = r.get<double>();
    const QRectF frame(v[0], v[1], v[2], v[3]);
    const QSizeF twips(v[4], v[5]);
    if (r.failed() || !std::isfinite(frame.x()) || !std::isfinite(frame.y()) || !(frame.width() > 0) ||
        !(frame.height() > 0) || !std::isfinite(frame.width()) || !std::isfinite(frame.height()) ||
        !sane(twips.width()) || !sane(twips.height()))
        return nullptr;
    std::shared_ptr<Metafile> m(new Metafile);
    m->twips_ = twips;
    m->frame_ = frame;
    if (payload == Payload::WmfDrawing && kind == MetafileKind::Wmf) {
        m->drawing_ = Drawing::read(r);
        if (!m->drawing_)
            return nullptr;
    } else if (payload == Payload::EmfSvg && kind == MetafileKind::Emf) {
        const QByteArray backgroundBytes = r.bytes(MaxBytes), svgBytes = r.bytes(MaxBytes);
        if (r.failed())
            return nullptr;
        std::vector<std::optional<QColor>> backgrounds;
        Reader colours(backgroundBytes.constData(), backgroundBytes.size());
        while (!colours.atEnd() && !colours.failed()) {
            const quint32 colour = colours.get<quint32>();
            backgrounds.push_back(colour == NoBackground ? std::nullopt : std::optional<QColor>(colourOf(colour)));
        }
        const std::optional<QByteArray> svg = checkedSvg(svgBytes, backgrounds);
        if (!svg)
            return nullptr;
        auto renderer = std::make_unique<QSvgRenderer>(*svg);
        if (!renderer->isValid())
            return nullptr;
        renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
        renderer->setViewBox(frame);
        m->svg_ = std::move(renderer);
    } else {
        return nullptr;
    }
    return m;
}

} // namespace platform
