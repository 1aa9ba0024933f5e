#pragma once
// Drawing surfaces with the printer object's model: coordinates in twips (1440 per inch),
// origin at the top left, a current position, a font, fore, fill and back colours held as the
// system's colour numbers, a line width in device pixels, line and fill style numbers.
// The same surface serves the printer (printers.h), a picture kept in memory and shown in a
// window (PictureCanvas, PictureBox) and a recording surface for tests.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/print/picture.h"

class QPainter;
class QPaintDevice;

namespace platform {

// A colour number: &H00BBGGRR, or &H800000nn for the system colour with index nn.
using ColorNumber = int32_t;

// The colour number of a stored colour text ("&H00BBGGRR", "&HFF", a decimal such as
// "-2147483647"); a text that is not a number raises 13.
ColorNumber colorFromText(const QString &text);
// The stored form "&H00BBGGRR" of a colour number.
QString colorText(ColorNumber color);
// The colour a number stands for, system colours taken from the application's palette;
// 380 when the number is no colour.
QColor toQColor(ColorNumber color);

// The largest font size (points) a surface draws; a larger size is an invalid property value.
inline constexpr double FontSizeMax = 2160;

// The installed family that stands in for a font name of the original platform (the Japanese
// "ＭＳ" fonts map to the IPA fonts of the same widths); other names come back unchanged.
QString installedFontFamily(const QString &name);
// The font that stands in for a font name of the original platform: the installed family of the
// name, and Japanese glyphs of the same widths for what that family lacks.
QFont fontOfName(const QString &name);
// The font names of the original platform that the table above knows, one for each font, in the
// form the system stores ("ＭＳ Ｐゴシック"): the names a font dialog offers.
QStringList systemFontNames();
// Whether two font names are one name, full- and half-width letters and blanks aside
// ("ＭＳ　Ｐゴシック" and "ＭＳ Ｐゴシック").
bool sameFontName(const QString &a, const QString &b);

// Line drawn by Canvas::Line: a line, a box whose inside follows FillStyle and FillColor,
// or a box filled in the line colour.
enum class LineKind { Line, Box, FilledBox };

// The picture an Image operation places.
struct DrawPicture {
    std::shared_ptr<const Raster> raster;     // decoded at the size the surface shows it
    std::shared_ptr<const Metafile> metafile; // a metafile picture in place of `raster`
    QSizeF wholeSize;    // the whole picture's size in its pixels
    QRectF source;       // the part of the image, in its pixels (signed sizes mirror)
};

// One drawing operation as a surface receives it: twips, with the drawing state it needs.
// A held document keeps every operation of every page, nearly all of them texts, so the picture
// of an Image operation is kept apart and a text carries only what a text needs.
struct DrawOp {
    enum Kind { Text, Line, Box, FilledBox, Ellipse, Image } kind = Text;
    ColorNumber color = 0; // line, text or solid-box colour
    QPointF p1;          // Text: top-left corner; Line/Box: first point; Ellipse: centre; Image: corner
    QPointF p2;          // Line/Box: second point; Ellipse: half-axes; Image: width and height (signed)
    int drawWidth = 1;   // device pixels
    int drawStyle = 0;
    int fillStyle = 1;
    ColorNumber fillColor = 0;
    QFont font;
    QString text;
    std::shared_ptr<const DrawPicture> picture; // Image only
};

// Paints one operation on a painter whose device has `dotsPerInch`; `smooth` smooths stretched pictures.
void paintDrawOp(QPainter &painter, const DrawOp &op, double dotsPerInch, bool smooth);

// Paints operations one after another on one painter, as paintDrawOp paints each, without saving
// and restoring the painter around every one (a held page of a long document has thousands).
// The painter is as it was again when this is destroyed.
class DrawOpPainter {
public:
    DrawOpPainter(QPainter &painter, double dotsPerInch, bool smooth);
    ~DrawOpPainter();
    DrawOpPainter(const DrawOpPainter &) = delete;
    DrawOpPainter &operator=(const DrawOpPainter &) = delete;
    void paint(const DrawOp &op);
    // A text operation given by its parts (its corner in twips), as paint() paints it.
    void paintText(QPointF corner, ColorNumber color, const QFont &font, const QString &text);

private:
    QPainter &painter_;
    double dotsPerInch_;
    QFont font_;
    // What texts are placed by, of each font set, on the painter's device.
    struct Measured {
        QFont font;
        double ascent;
        std::array<double, 2> blankAdvances; // of the half- and the full-width space; -1 until measured
    };
    std::vector<Measured> measured_;
    size_t fontMeasured_ = 0; // font_'s
    bool fontSet_ = false;
    ColorNumber textPen_ = 0; // the colour of the pen texts last set
    bool textPenSet_ = false;
};

class Canvas {
public:
    virtual ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    double CurrentX() const { return x_; }
    double CurrentY() const { return y_; }
    void setCurrentX(double x);
    void setCurrentY(double y);

    const QString &FontName() const { return fontName_; }
    double FontSize() const { return fontSize_; }
    bool FontBold() const { return bold_; }
    bool FontItalic() const { return italic_; }
    bool FontStrikethru() const { return strike_; }
    bool FontUnderline() const { return underline_; }
    void setFontName(const QString &name);  // 380 when empty
    void setFontSize(double points);        // 380 outside (0, 2160]
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontStrikethru(bool on);
    void setFontUnderline(bool on);

    ColorNumber ForeColor() const { return fore_; }
    ColorNumber FillColor() const { return fill_; }
    ColorNumber BackColor() const { return back_; }
    void setForeColor(ColorNumber color); // 380 when no colour
    void setFillColor(ColorNumber color);
    // A picture clears itself to its new back colour.
    void setBackColor(ColorNumber color);
    // Colour texts as stored: 13 when not a number, 380 when no colour.
    void setForeColor(const QString &text) { setForeColor(colorFromText(text)); }
    void setFillColor(const QString &text) { setFillColor(colorFromText(text)); }
    void setBackColor(const QString &text) { setBackColor(colorFromText(text)); }

    // Line width in device pixels (at least 1).
    int DrawWidth() const { return drawWidth_; }
    void setDrawWidth(int pixels);
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 transparent, 6 inside solid.
    // Broken styles draw solid at widths above one pixel, as the original platform does.
    int DrawStyle() const { return drawStyle_; }
    void setDrawStyle(int style);
    // 0 solid, 1 transparent, 2 horizontal, 3 vertical, 4 upward diagonal, 5 downward diagonal,
    // 6 cross, 7 diagonal cross.
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int style);

    // Prints the text with its top-left corner at the current position on a transparent
    // background; then the position moves to the start of the next line (CurrentX 0).
    void Print(const QString &text);
    // Size of a text in the current font, measured with this surface's metrics, in twips.
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;

    // Line from the first to the second point in the given colour (ForeColor when none);
    // the current position moves to the second point.
    void Line(double x1, double y1, double x2, double y2, LineKind kind = LineKind::Line,
              std::optional<ColorNumber> color = {});
    // A whole circle or ellipse around (x, y); aspect = vertical / horizontal half-axis: below 1 the
    // radius is the horizontal half-axis, above 1 the vertical one. The inside follows FillStyle and
    // FillColor; the current position moves to the centre. 5 for a negative radius.
    void Circle(double x, double y, double radius, std::optional<ColorNumber> color = {}, double aspect = 1.0);
    // The whole picture, or a part of it given in twips of the picture, stretched into the
    // rectangle; negative sizes mirror. 481 for an empty picture, 5 for a zero size or a part
    // that lies outside the picture.
    void PaintPicture(const Picture &picture, double x, double y, double width, double height);
    void PaintPicture(const Picture &picture, double x, double y, double width, double height, double sourceX,
                      double sourceY, double sourceWidth, double sourceHeight);
    // Clears a picture to its back colour; the current position goes back to 0, 0.
    void Cls();

    // Size of the drawing area in twips.
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;

    // Every call on the surface is appended to the log as one line (null: no log).
    void setLog(QStringList *log) { log_ = log; }

protected:
    Canvas(ColorNumber fore, ColorNumber back);
    // The surface receives each drawing operation here.
    virtual void draw(const DrawOp &op) = 0;
    // The device whose resolution and metrics the surface has.
    virtual const QPaintDevice &device() const = 0;
    virtual void clearSurface() {}
    void note(const QString &line) const;
    void resetPosition() { x_ = y_ = 0; }

private:
    void setNumber(double &field, double value, const char *name);
    void setFlag(bool &field, bool on, const char *name);
    void setColour(ColorNumber &field, ColorNumber color, const char *name);
    void setStyle(int &field, int value, int highest, const char *name);
    struct MadeFont;
    const MadeFont &currentFont() const;
    void checkDeviceRange(std::initializer_list<double> twips) const;
    void paint(const Picture &picture, double x, double y, double w, double h, QRectF source, const QString &logLine);

    double x_ = 0, y_ = 0;
    QString fontName_;
    QString fontFamily_; // the installed family of fontName_, looked up when the name is set
    double fontSize_ = 9;
    bool bold_ = false, italic_ = false, strike_ = false, underline_ = false;
    ColorNumber fore_, fill_ = 0, back_;
    int drawWidth_ = 1, drawStyle_ = 0, fillStyle_ = 1;
    QStringList *log_ = nullptr;
    // The fonts made so far, each resolved for the device: a font made once keeps the glyph
    // engines Qt found for it, where a new font for every text looks them up again.
    struct MadeFont {
        QString family;
        double size;
        int style; // bold, italic, strike-through and underline as bits
        int dotsPerInch;
        QFont font;
        double lineHeight; // device pixels
        mutable QHash<QString, double> widths; // device pixels, by text
        mutable QHash<char16_t, double> advances; // device pixels, by character
        mutable int lettersJoin;                  // -1 until known: the font has Latin ligatures
    };
    double lineWidth(const MadeFont &made, const QString &line) const;
    mutable std::vector<MadeFont> fonts_;
    mutable size_t lastFont_ = 0;
    DrawOp textOp_; // the operation Print passes on, kept from one text to the next
};

// A picture kept in memory: what is drawn stays until it is cleared, and a window shows it
// without drawing the items again. Its pixels are made when first drawn or shown, so a hidden box
// that only holds a size (a picture holder) costs no memory.
class PictureCanvas : public Canvas {
public:
    PictureCanvas();
    // Size of the drawing area in twips; what was drawn is kept where it still fits.
    void setSize(double width, double height);
    const QImage &image() const;
    double ScaleWidth() const override;
    double ScaleHeight() const override;
    // Called after every change of the picture (a window repaints).
    std::function<void()> changed;

protected:
    void draw(const DrawOp &op) override;
    const QPaintDevice &device() const override { return metrics_; }
    void clearSurface() override;

private:
    QSize size_;            // pixels
    mutable QImage image_;  // null until needed
    QImage metrics_;        // the screen's resolution, for measuring
};

// A surface that only records: tests assert on its log. Text is measured as on the screen.
class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(double scaleWidth = 0, double scaleHeight = 0);
    const QStringList &log() const { return log_; }
    // The drawing calls alone, without the property settings ("Name=value" lines).
    QStringList drawn() const;
    void clearLog() { log_.clear(); }
    double ScaleWidth() const override { return width_; }
    double ScaleHeight() const override { return height_; }

protected:
    void draw(const DrawOp &) override {}
    const QPaintDevice &device() const override { return metrics_; }

private:
    QStringList log_;
    QImage metrics_;
    double width_, height_;
};

} // namespace platform
