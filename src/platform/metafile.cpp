/*
 * Turns the bytes of a WMF or EMF picture into an SVG drawing that Qt can paint at any size.
 * Metafile::convert judges the kind and size first, then forks a child that runs the libwmf or
 * libemf2svg converter and sends back two small arrays of doubles and the SVG text through a pipe.
 * The parent reads them under a size and a time limit, checks the numbers, and only then builds
 * the renderer that render() draws with. For a WMF the visible rectangle is found by playing tiny
 * test metafiles through libwmf, so its own coordinate rules decide where the corners fall.
 */
#include "platform/metafile.h"
#include "platform/childpipe.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <utility>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace platform {

namespace {

// Does no bounds check: the caller must have made sure that four bytes exist at `at`. The uchar
// casts keep bytes from 0x80 up from being sign-extended into the higher bits.
quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}
quint16 le16(const QByteArray &b, qsizetype at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); }
// Reinterprets the 16 bits as signed, so bytes FF FF give -1; coordinates and extents may be
// negative.
qint16 s16(const QByteArray &b, qsizetype at) { return qint16(le16(b, at)); }
qint32 s32(const QByteArray &b, qsizetype at) { return qint32(le32(b, at)); }

constexpr quint32 PlaceableKey = 0x9AC6CDD7u;
constexpr int PlaceableBytes = 22;
constexpr double TwipsPerInch = 1440;
constexpr double ScreenTwipsPerPixel = 15;
// A converter given more time than this is taken to be stuck on a damaged file.
constexpr int ConversionSeconds = 20;

// The size test comes first because the reads after it are unchecked. With a placeable header in
// front, `at` is 22, so at least 40 bytes are needed.
bool isWmfHeader(const QByteArray &b, qsizetype at)
{
    return b.size() >= at + 18 && (le16(b, at) == 1 || le16(b, at) == 2) && le16(b, at + 2) == 9 &&
           (le16(b, at + 4) == 0x0100 || le16(b, at + 4) == 0x0300);
}

// What the converting child hands back: the metafile's bounds in the units of its SVG drawing,
// its native size in twips, and the drawing.
struct Converted {
    // Stays 0, 0 at the corner for a WMF, whose drawing starts at its own origin; an EMF may have
    // a frame that starts elsewhere, even at negative values.
    double frame[4] = {}; // x, y, width, height
    double twips[2] = {};
    QByteArray svg;
};

// ---- WMF (libwmf) ----

// The records of a WMF that set up its coordinates, as found before the first record that draws.
struct WmfMapping {
    // The raw bytes of these records in file order; wmfDevicePoint replays them in front of its
    // test dot.
    QByteArray records;
    int mapMode = 1; // MM_TEXT
    // Empty when no window extent is set before drawing starts; its width and height may be
    // negative for a mirrored axis.
    std::optional<QRectF> window;
    // Used for the native size in mapping modes 7 and 8 only.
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

// Walks the records from the end of the standard header and stops at the first one that neither
// sets coordinates nor only changes state. Functions in neither list, the closing record 0 among
// them, also end the walk. The header must have passed isWmfHeader.
WmfMapping readWmfMapping(const QByteArray &b, qsizetype header)
{
    WmfMapping m;
    QPointF origin;
    qsizetype at = header + qsizetype(le16(b, header + 2)) * 2;
    while (at + 6 <= b.size()) {
        const quint32 words = le32(b, at);
        const quint16 function = le16(b, at + 4);
        // A record takes at least 3 words (four bytes of size, two of function), and a size of 0
        // would keep the loop in place forever. The upper limit keeps `end` inside the data: with
        // 20 bytes left, 10 words is the most accepted.
        if (words < 3 || words > quint32(b.size() - at) / 2)
            break;
        const qsizetype end = at + qsizetype(words) * 2;
        if (isWmfMappingRecord(function)) {
            m.records += b.mid(at, end - at);
            const qsizetype p = at + 6;
            // The word counts include the 3 words of the record's head, so one parameter needs 4
            // and two need 5. Pairs are stored with y before x, which is why x is read from p + 2.
            if (function == 0x0103 && words >= 4)
                m.mapMode = le16(b, p);
            else if (function == 0x020B && words >= 5)
                origin = QPointF(s16(b, p + 2), s16(b, p));
            else if (function == 0x020C && words >= 5)
                m.window = QRectF(origin, QSizeF(s16(b, p + 2), s16(b, p)));
            else if (function == 0x020E && words >= 5)
                m.viewportExtent = QSizeF(s16(b, p + 2), s16(b, p));
            // The origin may be set after the extent. An extent of 100 x 50 followed by an origin
            // of (10, 20) must give a window from (10, 20) with its size unchanged.
            if (m.window)
                m.window->moveTopLeft(origin);
        } else if (!isWmfStateRecord(function)) {
            break;
        }
        // Steps by the record's declared size, so parameters not read here are skipped.
        at = end;
    }
    return m;
}

// Twips per logical unit of a WMF without a placeable header, by its mapping mode; units of the
// text and scalable modes are the screen's pixels, as every picture's are.
double wmfTwipsPerUnit(int mapMode)
{
    // Each physical mode divides 1440 by its units per inch: in mode 2, 100 units are 10 mm, or
    // about 567 twips. Modes 1, 7, 8 and unknown ones take the default.
    switch (mapMode) {
    case 2: return TwipsPerInch / 254;  // 0.1 mm
    case 3: return TwipsPerInch / 2540; // 0.01 mm
    case 4: return TwipsPerInch / 100;  // 0.01 inch
    case 5: return TwipsPerInch / 1000; // 0.001 inch
    case 6: return 1;
    default: return ScreenTwipsPerPixel;
    }
}

// Collects the SVG text libwmf writes. The functions are static because libwmf calls them through
// plain C pointers, with the SvgStream itself as the context.
struct SvgStream {
    QByteArray text;
    // Once set it stays set, even through reset(), so a drawing that was too long is never taken
    // for a complete one.
    bool overflow = false;
    static int put(char *s, void *context)
    {
        auto *self = static_cast<SvgStream *>(context);
        const qsizetype n = qsizetype(std::strlen(s));
        // Tested before appending, so the text never grows past the limit.
        if (self->overflow || self->text.size() + n > MaxMetafileSvgBytes) {
            self->overflow = true;
            return EOF;
        }
        self->text.append(s, n);
        return 0;
    }
    static int reset(void *context)
    {
        static_cast<SvgStream *>(context)->text.clear();
        return 0;
    }
};

// The installed Japanese font that stands in for every font a metafile names: its folder and file.
const std::pair<QByteArray, QByteArray> &metafileFont()
{
    // Looked up once per process, on first use; the first candidate that exists wins. The players
    // keep pointers into this pair, so it must live as long as they do.
    static const std::pair<QByteArray, QByteArray> font = []() -> std::pair<QByteArray, QByteArray> {
        for (const char *candidate : {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                                      "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                      "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"}) {
            const QString file = QString::fromLatin1(candidate);
            if (QFile::exists(file))
                return {QFile::encodeName(QFileInfo(file).path()), QFile::encodeName(QFileInfo(file).fileName())};
        }
        // An empty pair makes WmfPlayer leave the font options out altogether.
        return {};
    }();
    return font;
}

// Owns one libwmf handle. The constructor opens and scans the metafile, and box() and svg() may be
// used only if ok() is true afterwards.
class WmfPlayer {
public:
    // Opens the metafile in `bytes` (kept alive by the caller) for the SVG device.
    explicit WmfPlayer(QByteArray &bytes)
    {
        static const char *const psNames[] = {
            "Times-Roman",  "Times-Italic",       "Times-Bold",         "Times-BoldItalic",
            "Helvetica",    "Helvetica-Oblique", "Helvetica-Bold",     "Helvetica-BoldOblique",
            "Courier",      "Courier-Oblique",   "Courier-Bold",       "Courier-BoldOblique",
            "Symbol",       "ZapfDingbats"};
        static QByteArray files[std::size(psNames)];
        // One entry more than there are names: the last stays zero and ends the list, as the null
        // second entry of `folders` ends that one.
        static wmfMapping fonts[std::size(psNames) + 1] = {};
        static char *folders[2] = {};
        wmfAPI_Options options{};
        options.function = wmf_svg_function;
        unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        const auto &[folder, file] = metafileFont();
        if (!file.isEmpty()) {
            // libwmf keeps one font per file path, so each name gets a path of its own to the same file.
            for (size_t i = 0; i < std::size(psNames); ++i) {
                // Index 0 gives the plain file name, index 2 gives "././" in front of it:
                // different strings that open the same file.
                files[i] = QByteArray("./").repeated(qsizetype(i)) + file;
                fonts[i] = {const_cast<char *>(psNames[i]), files[i].data(), FT_ENCODING_NONE};
            }
            folders[0] = const_cast<char *>(folder.constData());
            options.font.ps = fonts;
            options.fontdirs = folders;
            flags |= WMF_OPT_FONTMAP | WMF_OPT_FONTDIRS;
        }
        // With api_ null the destructor has nothing to destroy, and ok_ stays false.
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None) {
            api_ = nullptr;
            return;
        }
        // libwmf reads straight from this buffer, so the array must not be changed or freed while
        // the player lives. The scan fills box_ without drawing.
        ok_ = wmf_mem_open(api_, reinterpret_cast<unsigned char *>(bytes.data()), long(bytes.size())) == wmf_E_None &&
              wmf_scan(api_, 0, &box_) == wmf_E_None;
    }
    ~WmfPlayer()
    {
        if (api_)
            wmf_api_destroy(api_);
    }
    // A copy would destroy the same handle twice.
    WmfPlayer(const WmfPlayer &) = delete;
    WmfPlayer &operator=(const WmfPlayer &) = delete;

    bool ok() const { return ok_; }
    // The device rectangle of everything the metafile draws.
    QRectF box() const { return QRectF(QPointF(box_.TL.x, box_.TL.y), QPointF(box_.BR.x, box_.BR.y)); }

    // Plays the metafile as SVG, the device rectangle `frame` becoming the drawing's width x height.
    std::optional<QByteArray> svg(const QRectF &frame, unsigned width, unsigned height)
    {
        // The device data belongs to api_, so it must not be freed here.
        wmf_svg_t *device = WMF_SVG_GetData(api_);
        SvgStream stream;
        wmfStream out{&stream, &SvgStream::put, &SvgStream::reset};
        device->out = &out;
        device->Description = const_cast<char *>("");
        device->bbox.TL = {float(frame.left()), float(frame.top())};
        device->bbox.BR = {float(frame.right()), float(frame.bottom())};
        device->width = width;
        device->height = height;
        device->flags |= WMF_SVG_INLINE_IMAGES; // pictures inside the metafile never become files
        wmfD_Rect played;
        const bool done = wmf_play(api_, 0, &played) == wmf_E_None;
        // `out` and `stream` are locals of this call; the device must not keep a pointer to them
        // after it returns.
        device->out = nullptr;
        // The overflow flag is tested as well, so a cut drawing is refused even if the player
        // reports success.
        if (!done || stream.overflow)
            return std::nullopt;
        return stream.text;
    }

private:
    wmfAPI *api_ = nullptr;
    wmfD_Rect box_{};
    bool ok_ = false;
};

// Where libwmf puts a logical point of the metafile: the centre of what a metafile holding only
// the coordinate set-up and a dot at that point covers.
std::optional<QPointF> wmfDevicePoint(const QByteArray &b, qsizetype header, const WmfMapping &mapping, QPointF p)
{
    // Builds one record: size in words, function, then the parameters, all low byte first. Two
    // parameters give 5 words, or 10 bytes.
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
    // A move to the point, a line to that same point and the closing record: 26 bytes after the
    // mapping records. The parameters go in as y, x, the order WMF stores them in.
    const QByteArray records = mapping.records + record(0x0214, {y, x}) + record(0x0213, {y, x}) + record(0, {});
    QByteArray head = b.mid(header, 18);
    // The header must agree with the shortened content. Without mapping records that is 18 + 26 =
    // 44 bytes, or 22 words.
    const quint32 totalWords = quint32((head.size() + records.size()) / 2);
    for (int i = 0; i < 4; ++i) {
        head[6 + i] = char((totalWords >> (8 * i)) & 0xFF);
        head[12 + i] = char(((records.size() / 2) >> (8 * i)) & 0xFF); // no record is longer than all of them
    }
    head[10] = head[11] = 0; // no objects
    // A placeable header is kept in front, so libwmf scales the dot as it scales the real picture.
    // `dot` is declared before the player and therefore outlives it.
    QByteArray dot = b.left(header) + head + records;
    WmfPlayer player(dot);
    if (!player.ok())
        return std::nullopt;
    // The pen gives the dot some extent around the point, so the centre is taken.
    return player.box().center();
}

// Takes the bytes by value because the player needs a writable buffer that stays in place until
// the drawing is done.
std::optional<Converted> convertWmf(QByteArray bytes)
{
    const bool placeable = le32(bytes, 0) == PlaceableKey;
    const qsizetype header = placeable ? PlaceableBytes : 0;
    // For a placeable file metafileKind looked only at the key, so the standard header behind it
    // is first checked here.
    if (!isWmfHeader(bytes, header))
        return std::nullopt;
    const WmfMapping mapping = readWmfMapping(bytes, header);

    WmfPlayer player(bytes);
    if (!player.ok())
        return std::nullopt;
    // The metafile's own bounds in logical units, and their size in twips.
    std::optional<QRectF> logical;
    QSizeF twips;
    if (placeable) {
        // Units per inch, the divisor of the size below. Bounds of 2000 x 1000 at 1000 units per
        // inch give 2880 x 1440 twips.
        const double inch = le16(bytes, 14);
        if (inch == 0)
            return std::nullopt;
        logical = QRectF(QPointF(s16(bytes, 6), s16(bytes, 8)), QPointF(s16(bytes, 10), s16(bytes, 12)));
        twips = logical->size() * (TwipsPerInch / inch);
    } else if (mapping.window) {
        logical = *mapping.window;
        // In these modes the viewport extent, in pixels, gives the size: 200 x 100 pixels are 3000
        // x 1500 twips. Without one, the window's units count as pixels.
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
        // A mapping with an axis reversed puts the corners the other way round; normalized() makes
        // width and height positive again.
        frame = QRectF(*a, *z).normalized();
    } else {
        // No bounds of its own: what it draws is the picture, in pixels.
        frame = player.box().normalized();
        twips = frame.size() * ScreenTwipsPerPixel;
    }
    twips = QSizeF(std::fabs(twips.width()), std::fabs(twips.height()));
    // Written as a negation so that NaN is refused too; a zero size would break the division that
    // follows.
    if (!(frame.width() > 0 && frame.height() > 0))
        return std::nullopt;
    // The drawing's units: the longer side of the bounds becomes 4096, enough for any print.
    const double k = 4096 / std::max(frame.width(), frame.height());
    // A frame of 200 x 100 becomes 4096 x 2048. The floor of 1 keeps a very thin picture, such as
    // 10000 x 1, from rounding to a height of 0.
    const unsigned width = unsigned(std::max(1.0, std::round(frame.width() * k)));
    const unsigned height = unsigned(std::max(1.0, std::round(frame.height() * k)));
    std::optional<QByteArray> svg = player.svg(frame, width, height);
    if (!svg)
        return std::nullopt;
    Converted c;
    c.frame[2] = width;
    c.frame[3] = height;
    c.twips[0] = twips.width();
    c.twips[1] = twips.height();
    c.svg = std::move(*svg);
    return c;
}

// ---- EMF (libemf2svg) ----

std::optional<Converted> convertEmf(QByteArray bytes)
{
    // The last field read below starts at byte 84 and takes four bytes.
    if (bytes.size() < 88)
        return std::nullopt;
    // The frame is in 0.01 mm; the drawing is in pixels of the reference device, from the bounds' corner.
    const QRectF bounds(QPointF(s32(bytes, 8), s32(bytes, 12)), QPointF(s32(bytes, 16), s32(bytes, 20)));
    const QRectF frame(QPointF(s32(bytes, 24), s32(bytes, 28)), QPointF(s32(bytes, 32), s32(bytes, 36)));
    const double pixelsX = s32(bytes, 72), pixelsY = s32(bytes, 76);
    const double millimetresX = s32(bytes, 80), millimetresY = s32(bytes, 84);
    // These four are divisors or scale factors, so zero or negative values are refused.
    if (!(pixelsX > 0 && pixelsY > 0 && millimetresX > 0 && millimetresY > 0))
        return std::nullopt;
    // Pixels per 0.01 mm: a device of 1000 pixels over 250 mm gives 0.04, so a frame 5000 units
    // (50 mm) wide covers 200 pixels.
    const double kx = pixelsX / millimetresX / 100, ky = pixelsY / millimetresY / 100;
    // The drawing starts at the corner of the bounds, so that corner is subtracted. A frame
    // starting at pixel 40 with bounds starting at 50 has its left edge at -10.
    const QRectF drawn(frame.left() * kx - bounds.left(), frame.top() * ky - bounds.top(), frame.width() * kx,
                       frame.height() * ky);

    generatorOptions options{};
    char noNamespace[] = "";
    options.nameSpace = noNamespace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    char *out = nullptr;
    size_t length = 0;
    const int done = emf2svg(bytes.data(), size_t(bytes.size()), &out, &length, &options);
    // Releases the converter's buffer on every return path; the result holds its own copy of the
    // text.
    struct Freer {
        char *p;
        ~Freer() { std::free(p); }
    } freer{out};
    if (!done || !out || length > size_t(MaxMetafileSvgBytes))
        return std::nullopt;
    Converted c;
    const QRectF plain = drawn.normalized();
    c.frame[0] = plain.x();
    c.frame[1] = plain.y();
    c.frame[2] = plain.width();
    c.frame[3] = plain.height();
    // 2540 units of 0.01 mm make one inch, or 1440 twips.
    c.twips[0] = std::fabs(frame.width()) * TwipsPerInch / 2540;
    c.twips[1] = std::fabs(frame.height()) * TwipsPerInch / 2540;
    c.svg = QByteArray(out, qsizetype(length));
    return c;
}

// ---- The converting child ----

std::optional<Converted> convertInChild(const QByteArray &bytes, MetafileKind kind)
{
    // Close-on-exec keeps the pipe out of programs started meanwhile, which would otherwise hold
    // the write end open.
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
        const std::optional<Converted> c = kind == MetafileKind::Wmf ? convertWmf(bytes) : convertEmf(bytes);
        // The order is frame, twips, drawing, and the parent takes them apart in the same order.
        // No length is sent: the drawing runs to the end of the stream.
        const bool sent = c && writeAll(fds[1], reinterpret_cast<const char *>(c->frame), sizeof c->frame) &&
                          writeAll(fds[1], reinterpret_cast<const char *>(c->twips), sizeof c->twips) &&
                          writeAll(fds[1], c->svg.constData(), size_t(c->svg.size()));
        ::_exit(sent ? 0 : 1); // nothing of the parent's (files, windows, database) is closed by the child
    }
    ::close(fds[1]);
    // 32 + 16 = 48 bytes. Both sides are the same program, so the doubles can travel as raw
    // memory.
    constexpr qsizetype head = sizeof(Converted::frame) + sizeof(Converted::twips);
    QByteArray received;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const ChildRead read = readChild(
        fds[0],
        [&](const char *data, size_t size) {
            received.append(data, qsizetype(size));
            // The head is added so that a drawing of exactly the largest size still passes.
            return received.size() <= head + MaxMetafileSvgBytes;
        },
        [&] {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            // Compares whole seconds only, so the limit can strike up to a second early: from 10.9
            // to 30.0 counts as 20. The monotonic clock is not moved by changes to the system
            // time.
            return now.tv_sec - start.tv_sec >= ConversionSeconds;
        });
    ::close(fds[0]);
    const bool failed = read == ChildRead::Stopped || read == ChildRead::Expired;
    const int status = endChild(pid, failed);
    // A child ended by a signal fails WIFEXITED, and one that could not convert or send exits with
    // 1. Data received before that is dropped, as is a head without a drawing.
    if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.size() <= head)
        return std::nullopt;
    Converted c;
    std::memcpy(c.frame, received.constData(), sizeof c.frame);
    std::memcpy(c.twips, received.constData() + sizeof c.frame, sizeof c.twips);
    c.svg = received.mid(head);
    return c;
}

} // namespace

MetafileKind metafileKind(const QByteArray &b)
{
    // The key alone decides here; convertWmf checks the rest.
    if (b.size() >= 4 && le32(b, 0) == PlaceableKey)
        return MetafileKind::Wmf;
    if (isWmfHeader(b, 0))
        return MetafileKind::Wmf;
    // An EMF cannot have been taken for a WMF above: its bytes 2 and 3 are zero, where a WMF
    // header needs 9.
    if (b.size() >= 44 && le32(b, 0) == 1 && b.mid(40, 4) == " EMF")
        return MetafileKind::Emf;
    return MetafileKind::None;
}

// Defined here because the header only declares QSvgRenderer, and the unique_ptr needs the full
// type to delete it.
Metafile::~Metafile() = default;

void Metafile::render(QPainter &painter, const QRectF &target) const { renderer_->render(&painter, target); }

std::shared_ptr<const Metafile> Metafile::convert(const QByteArray &bytes)
{
    const MetafileKind kind = metafileKind(bytes);
    // Checked before forking, so unsuitable bytes cost no child process.
    if (kind == MetafileKind::None || bytes.size() > MaxMetafileBytes)
        return nullptr;
    const std::optional<Converted> c = convertInChild(bytes, kind);
    if (!c)
        return nullptr;
    const QRectF frame(c->frame[0], c->frame[1], c->frame[2], c->frame[3]);
    const QSizeF twips(c->twips[0], c->twips[1]);
    // NaN fails the comparisons as well. The frame's corner is tested only for being finite, since
    // it may be negative.
    auto sane = [](double v) { return std::isfinite(v) && v > 0 && v < 1e9; };
    if (!sane(frame.width()) || !sane(frame.height()) || !std::isfinite(frame.x()) || !std::isfinite(frame.y()) ||
        !sane(twips.width()) || !sane(twips.height()))
        return nullptr;
    auto renderer = std::make_unique<QSvgRenderer>(c->svg);
    if (!renderer->isValid())
        return nullptr;
    // Lets render() stretch the drawing to any target shape; the view box then makes exactly the
    // metafile's frame fill that target.
    renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer->setViewBox(frame);
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Metafile> m(new Metafile);
    m->twips_ = twips;
    m->renderer_ = std::move(renderer);
    return m;
}

} // namespace platform
