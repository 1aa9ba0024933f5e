#pragma once
// Pictures in Windows metafile form (WMF, placeable or not, and EMF): converted to SVG by libwmf
// and libemf2svg and drawn as vectors by Qt SVG, so they stay vectors on every surface.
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
    // The converters run in a child process, so a converter that crashes or loops on a damaged
    // file costs only that picture.
    static std::shared_ptr<const Metafile> convert(const QByteArray &bytes);

private:
    Metafile() = default;

    QSizeF twips_;
    std::unique_ptr<QSvgRenderer> renderer_;
};

// Largest metafile converted, and largest drawing a conversion may produce.
constexpr qint64 MaxMetafileBytes = 8 * 1024 * 1024;
constexpr qint64 MaxMetafileSvgBytes = 32 * 1024 * 1024;

} // namespace platform
