#pragma once
// Pictures loaded from image files into a holder, as a picture box keeps them.
// A raster picture's size in twips follows one rule: 15 twips per pixel. A metafile picture
// (metafile.h) has the size its own bounds and units give, and is drawn as vectors.
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

#include "platform/print/metafile.h"
#include "platform/print/raster.h"

namespace platform {

// Twips per pixel of the screen (96 dots per inch) and of every loaded picture.
constexpr int ScreenTwipsPerPixel = 15;
constexpr int TwipsPerInch = 1440;
// The largest picture, in twips either way, that a format describes: the largest native size a
// metafile is given, and the largest raster a window holds (16384 pixels), beyond any label sheet.
constexpr double MaxPictureTwips = MaxMetafileTwips;
// A picture file this system reads but cannot decode within its memory: too large, not damaged.
constexpr int errPictureTooLarge = 7;

class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image);
    explicit Picture(std::shared_ptr<const Metafile> metafile);

    bool isEmpty() const { return !raster_ && !metafile_; }
    // The raster picture, decoded a part at a time at the size it is shown; null for a metafile.
    const std::shared_ptr<const Raster> &raster() const { return raster_; }
    // The metafile picture; null for a raster picture.
    const std::shared_ptr<const Metafile> &metafile() const { return metafile_; }
    // Native size in twips.
    double Width() const { return metafile_ ? metafile_->twips().width() : raster_ ? raster_->size().width() * double(ScreenTwipsPerPixel) : 0; }
    double Height() const { return metafile_ ? metafile_->twips().height() : raster_ ? raster_->size().height() * double(ScreenTwipsPerPixel) : 0; }
    // Native size in screen pixels (15 twips each), the unit in which parts of a picture are given.
    QSizeF pixelSize() const { return QSizeF(Width(), Height()) / ScreenTwipsPerPixel; }
    // The picture as a raster at its native size on the screen, no larger than the device it is
    // shown on (`most` pixels): a larger picture gives its top-left part.
    QImage toImage(const QSize &most) const;

    // Replaces the picture with the one in a file (a stored path, ".\" relative to the working
    // folder). The holder is emptied first, so a failure never leaves an earlier picture behind.
    // An empty path leaves it empty without error. Failures raise PlatformError:
    // 53 missing file, 75 not a regular file or unreadable, 481 not a picture this system can show,
    // errPictureTooLarge a picture beyond what it can decode (its text names the limit).
    // A metafile converted once is kept for its file while the file's path, size and time stay.
    void load(const QString &path);
    void clear()
    {
        raster_.reset();
        metafile_.reset();
    }

private:
    std::shared_ptr<const Raster> raster_;
    std::shared_ptr<const Metafile> metafile_;
};

// The picture of a file as a new holder (see Picture::load).
Picture LoadPicture(const QString &path);

} // namespace platform
