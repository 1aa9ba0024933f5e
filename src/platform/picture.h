#pragma once
// Pictures loaded from image files into a holder, as a picture box keeps them.
// A picture's size in twips follows one rule for every picture: 15 twips per pixel.
#include <QImage>
#include <QString>

namespace platform {

// Twips per pixel of the screen (96 dots per inch) and of every loaded picture.
constexpr int ScreenTwipsPerPixel = 15;
constexpr int TwipsPerInch = 1440;

class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image);

    bool isEmpty() const { return image_.isNull(); }
    const QImage &image() const { return image_; }
    // Native size in twips.
    double Width() const { return image_.width() * double(ScreenTwipsPerPixel); }
    double Height() const { return image_.height() * double(ScreenTwipsPerPixel); }

    // Replaces the picture with the one in a file (a stored path, ".\" relative to the working
    // folder). The holder is emptied first, so a failure never leaves an earlier picture behind.
    // An empty path leaves it empty without error. Failures raise PlatformError:
    // 53 missing file, 75 not a regular file or unreadable, 481 not a picture this system can show.
    void load(const QString &path);
    void clear() { image_ = QImage(); }

private:
    QImage image_;
};

// The picture of a file as a new holder (see Picture::load).
Picture LoadPicture(const QString &path);

} // namespace platform
