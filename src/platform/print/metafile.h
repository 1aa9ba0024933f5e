#pragma once
// Pictures in Windows metafile form (WMF, placeable or not, and EMF), drawn as vectors on every
// surface. A WMF is played by libwmf onto a device of our own whose drawing commands the program
// paints with QPainter: texts in their font's character set and in the installed font the system
// maps the font's name to, fills and backgrounds as GDI applies them. An EMF is turned into SVG by
// libemf2svg and drawn by Qt SVG once the SVG is found to hold nothing but drawing. Nothing in a
// metafile is ever read as markup or as a path.
#include <QByteArray>
#include <QRectF>
#include <QSizeF>

#include <memory>

class QPainter;
class QSvgRenderer;

namespace platform {

enum class MetafileKind { None, Wmf, Emf };

// The kind of metafile the bytes hold, judged from their header.
MetafileKind metafileKind(const QByteArray &bytes);

// A converted metafile: its drawing and its native size.
class Metafile {
public:
    ~Metafile();
    Metafile(const Metafile &) = delete;
    Metafile &operator=(const Metafile &) = delete;

    // The metafile's own bounds in twips (placeable header, window extent or EMF frame).
    QSizeF twips() const { return twips_; }
    // Draws the whole metafile stretched into the rectangle (device coordinates of the painter).
    void render(QPainter &painter, const QRectF &target) const;

    // Converts the bytes of a metafile; null when it cannot be converted within the limits.
    // The converters run in a child process with a short time and a memory limit, so a converter
    // that crashes, loops or swells on a damaged file costs only that picture.
    static std::shared_ptr<const Metafile> convert(const QByteArray &bytes);

    struct Drawing;

private:
    Metafile();

    QSizeF twips_;
    QRectF frame_;
    std::unique_ptr<Drawing> drawing_;  // a WMF's
    std::unique_ptr<QSvgRenderer> svg_; // an EMF's
};

// Largest metafile converted.
constexpr qint64 MaxMetafileBytes = 8 * 1024 * 1024;
// Largest native size, in twips either way: the largest picture a window holds (16384 pixels),
// beyond any label sheet. A metafile claiming more is refused.
constexpr double MaxMetafileTwips = 16384.0 * 15;
// Smallest native size either way: a pixel of the screen. A picture smaller than that has no size
// to show, fit or zoom, and is refused.
constexpr double MinMetafileTwips = 15;

} // namespace platform
