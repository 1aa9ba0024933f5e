/*
 * Exercises colour conversion, font mapping, text measuring and the two kinds of canvas. Tests on
 * RecordingCanvas compare sizes, state and a text log of the calls, while those on a picture draw
 * in twips and read pixels back from the image, at 15 twips a pixel. Properties such as fill
 * style, pen and font apply to the drawing calls that come after them, so the order of the lines
 * within a test matters. The tests build their own surfaces and share no drawing state. Refused
 * input is checked through errorOf, where 0 means that no error was raised.
 */
#include "support/fixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>

#include <cmath>

#include "platform/print/canvas.h"
#include "platform/ui/picturebox.h"
#include "platform/system/runtime.h"

using namespace platform;

namespace {

// A picture of 200 x 100 pixels, white, drawing in black.
struct WhitePicture {
    PictureCanvas canvas;
    WhitePicture()
    {
        // 3000 / 15 = 200 and 1500 / 15 = 100 pixels. The back colour has to be set before a test
        // draws, because setting a new one clears the picture.
        canvas.setSize(3000, 1500);
        canvas.setBackColor(0xFFFFFF);
        canvas.setForeColor(0);
    }
    // The mask drops the alpha byte, so a pixel compares equal to the 24-bit constants below. The
    // point must lie inside the image.
    QRgb at(int x, int y) const { return canvas.image().pixel(x, y) & 0xFFFFFF; }
    // Bounds of the pixels that are not white, in pixels: left, top, right, bottom (inclusive).
    QRect ink() const
    {
        // A null rectangle united with a pixel gives that pixel, so the first ink found starts the
        // bounds. A picture with no ink returns the null rectangle.
        QRect r;
        for (int y = 0; y < canvas.image().height(); ++y)
            for (int x = 0; x < canvas.image().width(); ++x)
                if (at(x, y) != 0xFFFFFF)
                    r |= QRect(x, y, 1, 1);
        return r;
    }
};

// These are QRgb values with red in the high byte, as pixels are read back. Colour numbers given
// to a canvas hold red in the low byte, so 0x0000FF passed to a canvas is read back as Red, and
// 0xFF0000 as Blue.
constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF;

// A picture of 4 x 4 pixels in four quarters: red, green / blue, black.
Picture quarters()
{
    // A quarter is 2 x 2 pixels, which is 30 x 30 twips. The source rectangles given to
    // PaintPicture count in those twips: the green quarter starts at 30,0 and the black one at
    // 30,30.
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, y < 2 ? (x < 2 ? Red : Green) : (x < 2 ? Blue : Black));
    return Picture(image);
}

} // namespace

TEST(ColourTexts, StoredTextsGiveColourNumbers)
{
    // A row with an error other than 0 must raise it, and its number is then not compared. The
    // decimal text -2147483647 is the bit pattern 0x80000001 read as a signed 32-bit number, so it
    // names a system colour.
    const struct {
        QString text;
        ColorNumber number;
        int error;
    } cases[] = {
        {QStringLiteral("&H00000000"), 0, 0},
        {QStringLiteral("&H000000FF"), 0xFF, 0},
        {QStringLiteral("&H0000FF00"), 0xFF00, 0},
        {QStringLiteral("&H00FF0000"), 0xFF0000, 0},
        {QStringLiteral("&H00FFFFC0"), 0xFFFFC0, 0},
        {QStringLiteral("&HFF"), 0xFF, 0},
        {QStringLiteral("16777215"), 0xFFFFFF, 0},
        {QStringLiteral("-2147483647"), ColorNumber(0x80000001u), 0},
        {QStringLiteral("&H80000012"), ColorNumber(0x80000012u), 0},
        {QStringLiteral(""), 0, errTypeMismatch},
        {QStringLiteral("赤"), 0, errTypeMismatch},
        {QStringLiteral("&H00GG0000"), 0, errTypeMismatch},
    };
    for (const auto &c : cases) {
        // No row expects -1, so a result that was never assigned cannot pass for a right one.
        ColorNumber got = -1;
        EXPECT_EQ(errorOf([&] { got = colorFromText(c.text); }), c.error) << c.text.toStdString();
        if (!c.error) {
            EXPECT_EQ(got, c.number) << c.text.toStdString();
        }
    }
    // The way back pads to eight hexadecimal digits and keeps the high bit of a system colour.
    EXPECT_EQ(colorText(0xFF), "&H000000FF");
    EXPECT_EQ(colorText(ColorNumber(0x8000000Fu)), "&H8000000F");
}

TEST(ColourTexts, NumbersGiveColoursAndSystemColoursFollowThePalette)
{
    // The low byte is red and the third byte is blue, the reverse of QRgb order.
    EXPECT_EQ(toQColor(0xFF), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(toQColor(0xE0E0E0), QColor(0xE0, 0xE0, 0xE0));
    const QPalette palette = QGuiApplication::palette();
    // With the high bit set, the low part picks a palette entry instead of giving a colour: 0x12
    // the button text, 0x0F the button face, 0x11 the disabled text. The expected values come from
    // the running palette, so the test holds under any desktop theme.
    EXPECT_EQ(toQColor(ColorNumber(0x80000012u)), palette.color(QPalette::Active, QPalette::ButtonText));
    EXPECT_EQ(toQColor(ColorNumber(0x8000000Fu)), palette.color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(toQColor(ColorNumber(0x80000011u)), palette.color(QPalette::Disabled, QPalette::Text));
    EXPECT_TRUE(toQColor(ColorNumber(0x80000001u)).isValid()); // the warning colour's default
    // 0x01000000 is one past the largest plain colour, 0xFFFFFF. -1 has the high bit set but no
    // valid index after it, and index 0x19 is refused too.
    for (ColorNumber bad : {ColorNumber(0x01000000), ColorNumber(-1), ColorNumber(0x80000019u)})
        EXPECT_EQ(errorOf([&] { toQColor(bad); }), errInvalidPropertyValue) << bad;

    RecordingCanvas canvas;
    canvas.setForeColor(QStringLiteral("&H000000FF"));
    // The two refusals differ: "abc" is no number at all, while &H01000000 reads as a number but
    // is no colour. Neither may change the property, so the fore colour stays at the red set
    // before and the fill colour at its starting 0.
    EXPECT_EQ(errorOf([&] { canvas.setForeColor(QStringLiteral("abc")); }), errTypeMismatch);
    EXPECT_EQ(errorOf([&] { canvas.setFillColor(QStringLiteral("&H01000000")); }), errInvalidPropertyValue);
    EXPECT_EQ(canvas.ForeColor(), 0xFF);
    EXPECT_EQ(canvas.FillColor(), 0);
}

TEST(FontMapping, WindowsJapaneseFontsMapToInstalledFonts)
{
    // Full-width and half-width spellings, an ideographic space and lower case must all reach the
    // same family. A name with no mapping, such as Arial, comes back unchanged.
    const struct {
        QString name, family;
    } cases[] = {
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ＭＳ　ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ms gothic"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("ＭＳ ＵＩ Gothic"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho")},
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("MS PMincho"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("IPAMincho"), QStringLiteral("IPAMincho")},
        {QStringLiteral("Arial"), QStringLiteral("Arial")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(installedFontFamily(c.name), c.family) << c.name.toStdString();
    // Qt silently replaces a missing family with another, so QFontInfo is asked which font is
    // really used. Without these fonts the exact widths expected further down would fail for a
    // reason that is hard to see.
    for (const char *family : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho"})
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(family))).family(), QString::fromLatin1(family))
            << family << " is not installed";
}

TEST(Canvas, TextIsMeasuredWithTheMappedFontsWidths)
{
    RecordingCanvas canvas;
    canvas.setFontName(QStringLiteral("ＭＳ ゴシック"));
    canvas.setFontSize(12);
    // Full-width characters are one em (12 points = 240 twips), half-width ones half of it.
    EXPECT_DOUBLE_EQ(canvas.TextWidth(QStringLiteral("患者")), 480);
    // Two half-width letters of 120 twips.
    EXPECT_DOUBLE_EQ(canvas.TextWidth(QStringLiteral("AB")), 240);
    // The widest line counts, not the sum: 480 for the first line against 240 for the second.
    // Heights, on the other hand, add up line by line.
    EXPECT_DOUBLE_EQ(canvas.TextWidth(QStringLiteral("患者\r\n患")), 480);
    EXPECT_DOUBLE_EQ(canvas.TextHeight(QStringLiteral("a\r\nb")), 2 * canvas.TextHeight(QStringLiteral("a")));
    EXPECT_GE(canvas.TextHeight(QStringLiteral("患")), 240);
    canvas.setFontSize(9);
    // 9 points are 180 twips an em, so two full-width characters take 360.
    EXPECT_DOUBLE_EQ(canvas.TextWidth(QStringLiteral("山田")), 360);
    // Measured before the font changes, as the fixed-pitch width that the proportional font must
    // stay below.
    const double fixed = canvas.TextWidth(QStringLiteral("ｉｉｉｉ"));
    canvas.setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_LT(canvas.TextWidth(QStringLiteral("ｉｉｉｉ")), fixed);
    canvas.setFontName(QStringLiteral("ＭＳ 明朝"));
    EXPECT_DOUBLE_EQ(canvas.TextWidth(QStringLiteral("山田")), 360);
}

// Widths are summed from the characters' advances where that gives the laid-out width, and laid out
// otherwise: every kind of text measures exactly as the laid-out text, the second time as the first.
TEST(Canvas, ATextMeasuresAsItIsLaidOutWhateverItHolds)
{
    // Nothing is drawn on this image. It gives the reference font a 96 dpi device, where 1440 / 96
    // = 15 twips make a pixel, as on the canvas.
    QImage screen(1, 1, QImage::Format_RGB32);
    screen.setDotsPerMeterX(qRound(96 / 0.0254));
    screen.setDotsPerMeterY(qRound(96 / 0.0254));
    // The texts include cases where adding up single advances may go wrong: possible ligatures,
    // combining voice marks, half-width kana, a tab, a character outside the 16-bit range,
    // right-to-left joined letters and line breaks.
    const QStringList texts = {
        QStringLiteral("No.0000000123"), QStringLiteral("血液型 AB(+)"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ ｶﾞｷﾞ"),
        QStringLiteral("昭和06年02月14日生"), QStringLiteral("office fix ffl"), QStringLiteral("か\u3099き\u309Aく"),
        QStringLiteral("Ａｂ　〒100"), QStringLiteral("a\tb"), QStringLiteral("\U0002000B様"), QStringLiteral("مرحبا"),
        QStringLiteral("患者\r\nNo.1 fi"), QStringLiteral(" 　")};
    for (const char *name : {"ＭＳ Ｐゴシック", "ＭＳ 明朝", "DejaVu Sans"})
        for (const bool bold : {false, true}) {
            RecordingCanvas canvas;
            canvas.setFontName(QString::fromUtf8(name));
            canvas.setFontSize(10.5);
            canvas.setFontBold(bold);
            QFont font = fontOfName(QString::fromUtf8(name));
            font.setPointSizeF(10.5);
            font.setBold(bold);
            // The reference has to be laid out without kerning to match the canvas; with it, pairs
            // of letters could move closer and the widths differ.
            font.setKerning(false);
            const QFontMetricsF laidOut(QFont(font, &screen), &screen);
            for (const QString &text : texts) {
                // The reference is the widest line. The pattern tries \r\n first, so the pair
                // splits the text once and not twice.
                double expected = 0;
                for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
                    expected = std::max(expected, laidOut.horizontalAdvance(line));
                // From pixels at 96 dpi to twips.
                expected *= 15;
                EXPECT_DOUBLE_EQ(canvas.TextWidth(text), expected) << name << bold << " " << text.toStdString();
                // Asked again on purpose: a width remembered from the first call must not differ
                // from it.
                EXPECT_DOUBLE_EQ(canvas.TextWidth(text), expected) << name << bold << " " << text.toStdString();
            }
        }
}

TEST(Canvas, RecordingSurfaceLogsEveryCallWithTheStateItUses)
{
    RecordingCanvas canvas(5700, 3820);
    canvas.setCurrentX(100);
    canvas.setCurrentY(200);
    canvas.setFontName(QStringLiteral("ＭＳ 明朝"));
    canvas.setFontSize(10.5);
    canvas.setFontBold(true);
    canvas.setForeColor(QStringLiteral("&H000000FF"));
    // Taken once the font is set, since the height depends on it; Print must then move down by
    // just this much.
    const double lineHeight = canvas.TextHeight(QStringLiteral("山田"));
    canvas.Print(QStringLiteral("山田"));
    // Print ends its line: x returns to 0 and y goes down one line height from 200.
    EXPECT_EQ(canvas.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(canvas.CurrentY(), 200 + lineHeight);

    canvas.setFillStyle(0);
    canvas.setFillColor(QStringLiteral("&H00FFFFC0"));
    canvas.setDrawWidth(2);
    canvas.Line(0, 0, 1440, 720, LineKind::Box);
    // A box or line leaves the current position at its second corner, a circle at its centre.
    EXPECT_EQ(canvas.CurrentX(), 1440);
    EXPECT_EQ(canvas.CurrentY(), 720);
    // This box has its own colour, so its log entry shows that colour and none of the fill
    // settings.
    canvas.Line(10, 10, 20, 20, LineKind::FilledBox, 0xFF0000);
    // Changed only now, so the two boxes are logged with s0 and the line and circle after them
    // with s2.
    canvas.setDrawStyle(2);
    canvas.Line(0, 0, 100, 0);
    canvas.Circle(500, 600, 300, {}, 0.5);
    EXPECT_EQ(canvas.CurrentX(), 500);
    EXPECT_EQ(canvas.CurrentY(), 600);
    canvas.PaintPicture(quarters(), 0, 0, 600, 600, 30, 0, 30, 30);
    canvas.PaintPicture(quarters(), 10, 20, 60, 60);
    canvas.Cls();
    EXPECT_EQ(canvas.CurrentX(), 0);

    // drawn() holds the drawing calls alone, with the state in force at the time. Property changes
    // appear in log(), which is why those are looked for there.
    EXPECT_EQ(canvas.drawn(), (QStringList{
                                  QStringLiteral("Print 100,200 \"山田\" [ＭＳ 明朝,10.5,B] &H000000FF"),
                                  QStringLiteral("Box 0,0 1440,720 &H000000FF w2 s0 f0 &H00FFFFC0"),
                                  QStringLiteral("BoxFilled 10,10 20,20 &H00FF0000 w2 s0"),
                                  QStringLiteral("Line 0,0 100,0 &H000000FF w2 s2"),
                                  QStringLiteral("Circle 500,600 r300 a0.5 &H000000FF w2 s2 f0 &H00FFFFC0"),
                                  QStringLiteral("PaintPicture 0,0 600,600 from 30,0 30,30"),
                                  QStringLiteral("PaintPicture 10,20 60,60"),
                                  QStringLiteral("Cls"),
                              }));
    EXPECT_TRUE(canvas.log().contains(QStringLiteral("FillColor=&H00FFFFC0")));
    EXPECT_TRUE(canvas.log().contains(QStringLiteral("FontName=ＭＳ 明朝")));
}

TEST(Canvas, BadPropertiesAndArgumentsAreCatchableErrors)
{
    RecordingCanvas canvas;
    // The rows run in order on one canvas, so an accepted value stays for the rows after it. They
    // pin the limits from both sides: draw style 6 is taken and 7 refused, fill style 7 is taken
    // and 8 refused, radius 0 is taken and -1 refused. The source starting at 600 lies wholly
    // outside a picture 60 twips wide, which is an error, unlike one that overlaps it in part.
    const struct {
        std::function<void()> call;
        int error;
    } cases[] = {
        {[&] { canvas.setDrawWidth(0); }, errInvalidPropertyValue},
        {[&] { canvas.setDrawStyle(7); }, errInvalidPropertyValue},
        {[&] { canvas.setDrawStyle(-1); }, errInvalidPropertyValue},
        {[&] { canvas.setFillStyle(8); }, errInvalidPropertyValue},
        {[&] { canvas.setFontSize(0); }, errInvalidPropertyValue},
        {[&] { canvas.setFontName(QString()); }, errInvalidPropertyValue},
        {[&] { canvas.Circle(0, 0, -1); }, errInvalidCall},
        {[&] { canvas.Circle(0, 0, 1e12); }, errOverflow},
        {[&] { canvas.Line(0, 0, NAN, 0); }, errOverflow},
        {[&] { canvas.PaintPicture(Picture(), 0, 0, 100, 100); }, errInvalidPicture},
        {[&] { canvas.PaintPicture(quarters(), 0, 0, 0, 100); }, errInvalidCall},
        {[&] { canvas.PaintPicture(quarters(), 0, 0, 100, 100, 0, 0, 30, 0); }, errInvalidCall},
        {[&] { canvas.PaintPicture(quarters(), 0, 0, 100, 100, 600, 0, 30, 30); }, errInvalidCall},
        {[&] { canvas.setDrawStyle(6); }, 0},
        {[&] { canvas.setFillStyle(7); }, 0},
        {[&] { canvas.setFontSize(0.5); }, 0},
        {[&] { canvas.Circle(0, 0, 0); }, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(errorOf(cases[i].call), cases[i].error) << "case " << i;
    // The refused styles left no trace and the accepted 6 stands; the refused width of 0 left the
    // starting width of 1.
    EXPECT_EQ(canvas.DrawStyle(), 6);
    EXPECT_EQ(canvas.DrawWidth(), 1);
}

TEST(PictureSurface, BoxesCoverTheirCornersInclusive)
{
    WhitePicture p;
    // 150 to 1500 twips is pixel 10 to 100 at 15 twips a pixel.
    p.canvas.Line(150, 150, 1500, 750, LineKind::Box);
    // 1500 / 15 = 100 and 750 / 15 = 50, and that last column and row are themselves painted, so
    // the box is 91 x 41 pixels.
    EXPECT_EQ(p.ink(), QRect(QPoint(10, 10), QPoint(100, 50)));
    for (QPoint corner : {QPoint(10, 10), QPoint(100, 10), QPoint(10, 50), QPoint(100, 50), QPoint(55, 10)})
        EXPECT_EQ(p.at(corner.x(), corner.y()), Black) << corner.x() << "," << corner.y();
    EXPECT_EQ(p.at(55, 30), White); // transparent inside by default

    // Style 0 fills solidly. The outline keeps the fore colour, so the left edge at column 10 is
    // black and the inside red.
    p.canvas.setFillStyle(0);
    p.canvas.setFillColor(0x0000FF);
    p.canvas.Line(150, 900, 1500, 1350, LineKind::Box);
    EXPECT_EQ(p.at(10, 60), Black);
    EXPECT_EQ(p.at(55, 75), Red);

    // A filled box is one colour from edge to edge, here columns 110 to 150, and ignores the red
    // fill colour set above.
    p.canvas.Line(1650, 150, 2250, 750, LineKind::FilledBox, 0xFF0000);
    EXPECT_EQ(p.at(110, 10), Blue);
    EXPECT_EQ(p.at(150, 50), Blue);
    EXPECT_EQ(p.at(130, 30), Blue);
    EXPECT_EQ(p.at(151, 30), White);
}

TEST(PictureSurface, WideAndTransparentOutlinesAndHatches)
{
    WhitePicture p;
    p.canvas.setDrawWidth(3);
    p.canvas.Line(150, 300, 1500, 300);
    // The pen width counts in pixels, not twips: the line covers three rows.
    EXPECT_EQ(p.ink().height(), 3);

    WhitePicture q;
    q.canvas.setDrawStyle(5); // no outline, the fill alone
    q.canvas.setFillStyle(0);
    q.canvas.setFillColor(0x00FF00);
    q.canvas.Line(150, 150, 1500, 750, LineKind::Box);
    // With no outline the fill itself must reach the corner pixel.
    EXPECT_EQ(q.at(10, 10), Green);
    EXPECT_EQ(q.at(55, 30), Green);

    // Upward diagonal hatch rises to the right, downward falls to the right.
    for (int style : {4, 5}) {
        // A new picture for each style, or the first hatch would be counted with the second.
        WhitePicture h;
        h.canvas.setFillStyle(style);
        h.canvas.setFillColor(0);
        // The outline is left out so that the hatch lines are the only ink.
        h.canvas.setDrawStyle(5);
        h.canvas.Line(0, 0, 1500, 1500, LineKind::Box);
        int rising = 0, falling = 0;
        // The sample keeps away from the box's edges and leaves room for the neighbours read at x
        // + 1, y - 1 and y + 1.
        for (int y = 20; y < 80; ++y)
            for (int x = 20; x < 80; ++x)
                if (h.at(x, y) == Black) {
                    // y grows downwards, so the neighbour up and to the right is at y - 1. A
                    // comparison that holds adds 1.
                    rising += h.at(x + 1, y - 1) == Black;
                    falling += h.at(x + 1, y + 1) == Black;
                }
        // Style 4 must have steps that rise and none that fall, and style 5 the reverse. The exact
        // 0 also requires thin lines, since a thick one would have neighbours along both
        // diagonals.
        EXPECT_GT(style == 4 ? rising : falling, 0) << "style " << style;
        EXPECT_EQ(style == 4 ? falling : rising, 0) << "style " << style;
    }
}

TEST(PictureSurface, FilledEllipseFollowsItsAspect)
{
    WhitePicture p;
    p.canvas.setFillStyle(0);
    p.canvas.setFillColor(0x00FF00);
    // Radius 900 twips = 60 pixels; aspect 0.5: 60 across, 30 down, around pixel (100, 50).
    p.canvas.Circle(1500, 750, 900, {}, 0.5);
    EXPECT_EQ(p.at(100, 50), Green);
    EXPECT_EQ(p.at(155, 50), Green);
    EXPECT_EQ(p.at(100, 75), Green);
    const QRect ink = p.ink();
    // 100 - 60 = 40 and 100 + 60 = 160 across, 50 - 30 = 20 and 50 + 30 = 80 down, with a pixel
    // allowed for rounding.
    EXPECT_NEAR(ink.left(), 40, 1);
    EXPECT_NEAR(ink.right(), 160, 1);
    EXPECT_NEAR(ink.top(), 20, 1);
    EXPECT_NEAR(ink.bottom(), 80, 1);

    // Aspect 2: the radius is the vertical half-axis, the horizontal one is half of it.
    WhitePicture q;
    q.canvas.Circle(1500, 750, 600, {}, 2);
    const QRect tall = q.ink();
    // Half-axes of 20 and 40 pixels around a centre pixel give 2 * 20 + 1 = 41 and 2 * 40 + 1 =
    // 81.
    EXPECT_NEAR(tall.width(), 41, 1);
    EXPECT_NEAR(tall.height(), 81, 1);
    EXPECT_EQ(q.at(100, 50), White); // transparent fill by default
}

TEST(PictureSurface, TextStandsAtItsTwipsPositionWithTheFontsWidth)
{
    WhitePicture p;
    p.canvas.setFontName(QStringLiteral("ＭＳ ゴシック"));
    p.canvas.setFontSize(12); // 16 pixels an em
    p.canvas.setCurrentX(300);
    p.canvas.setCurrentY(150);
    // Two ems of 240 twips, or 32 pixels, so the cells end at pixel 20 + 32 = 52.
    EXPECT_DOUBLE_EQ(p.canvas.TextWidth(QStringLiteral("■■")), 480);
    p.canvas.Print(QStringLiteral("■■"));
    const QRect ink = p.ink();
    // Two full-width squares: ink within the cells from pixel 20 to 52 across, starting at row 10.
    EXPECT_GE(ink.left(), 20);
    // Up to three pixels are allowed at either side for the blank margin of the glyph within its
    // cell.
    EXPECT_LE(ink.left(), 23);
    EXPECT_GE(ink.right(), 48);
    EXPECT_LE(ink.right(), 51);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 10 + 16 + 4);
    // Near the middle of the two cells, which begin at columns 20 and 36; row 18 is half an em
    // below the top.
    EXPECT_EQ(p.at(27, 18), Black);
    EXPECT_EQ(p.at(43, 18), Black);
}

// A page of the PDF printer's resolution that keeps the texts handed to it, as a document does.
class TextsHanded : public QPaintDevice, QPaintEngine {
public:
    static constexpr int DotsPerInch = 600;
    QStringList texts;
    // The page is its own paint engine. Qt declares this method const but wants a pointer it can
    // change, hence the cast.
    QPaintEngine *paintEngine() const override { return const_cast<TextsHanded *>(this); }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: case PdmHeight: return 4000;
        // Fonts made for this device are laid out at this resolution, so it must agree with the
        // one passed to DrawOpPainter.
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return DotsPerInch;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1000;
        }
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {} // an underline
    void drawPath(const QPainterPath &) override {}
    // Qt may split one text into several items, so they are gathered in order and joined by the
    // test.
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    Type type() const override { return User; }
};

// Blanks at either end of a text are left out of what is drawn, yet every glyph drawn lands where
// it lands when the whole text is drawn: at the PDF printer's resolution the pixels are those of
// the whole text, its blanks in the middle, an underline under them and a bold name included.
TEST(PictureSurface, BlanksAtATextsEndsMoveNoGlyph)
{
    struct Case {
        const char16_t *text;
        double points;
        bool bold, underline;
    };
    const Case cases[] = {
        {u" 山田　太郎 ", 24, true, false}, {u"　長谷川　美智子　", 10, false, false}, {u"  ﾔﾏﾀﾞ ﾀﾛｳ  ", 11, false, false},
        {u" 0000000123", 9, false, false},  {u"Rh+ ", 9, false, false},               {u" \u3000 ", 9, false, false},
        {u" 下線 ", 12, false, true},
    };
    constexpr double DotsPerInch = 600;
    // At 600 / 1440 pixels a twip this is about 514.17 across and 236.25 down. Being off the pixel
    // grid, it lets a small error in the shift for dropped blanks show in the pixels.
    const QPointF corner(1234, 567); // twips
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        QImage drawn(2400, 600, QImage::Format_RGB32);
        drawn.setDotsPerMeterX(qRound(DotsPerInch / 0.0254));
        drawn.setDotsPerMeterY(qRound(DotsPerInch / 0.0254));
        drawn.fill(Qt::white);
        // Copied before anything is drawn, so both images start white and have the same
        // resolution.
        QImage whole = drawn;
        QFont font = fontOfName(QStringLiteral("ＭＳ Ｐゴシック"));
        font.setPointSizeF(c.points);
        font.setBold(c.bold);
        font.setUnderline(c.underline);
        font.setKerning(false);
        // Bound to the image, so that point sizes become pixels at 600 dpi and not at the screen's
        // resolution.
        const QFont made(font, &drawn);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&drawn);
            DrawOpPainter(painter, DotsPerInch, true).paintText(corner, 0, made, text);
        }
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setFont(made);
            painter.setPen(Qt::black);
            const double k = DotsPerInch / 1440;
            // drawText takes the baseline, while paintText is given the top of the line, so the
            // font's ascent is added.
            painter.drawText(QPointF(corner.x() * k, corner.y() * k + QFontMetricsF(made, &whole).ascent()), text);
        }
        EXPECT_TRUE(drawn == whole) << text.toStdString();
        // What a document is handed holds no blank at either end, unless a line runs under it.
        TextsHanded handed;
        {
            QPainter painter(&handed);
            DrawOpPainter(painter, DotsPerInch, true).paintText(corner, 0, QFont(font, &handed), text);
        }
        const QString kept = c.underline ? text : QString(text).remove(QRegularExpression(QStringLiteral("^[ \u3000]+|[ \u3000]+$")));
        EXPECT_EQ(handed.texts.join(QString()), kept) << text.toStdString();
        QImage blank = drawn;
        blank.fill(Qt::white);
        // Two empty images would also be equal, so ink is required wherever there is something to
        // show, and its absence where the text is blanks without an underline.
        const bool inked = !QString(text).remove(u' ').remove(u'\u3000').isEmpty() || c.underline;
        EXPECT_EQ(drawn != blank, inked) << text.toStdString();
    }
}

TEST(PictureSurface, PicturesArePaintedWholeOrClippedAndMirrored)
{
    WhitePicture p;
    // Whole 4 x 4 picture stretched to 40 x 40 pixels: quarters of 20.
    p.canvas.PaintPicture(quarters(), 0, 0, 600, 600);
    EXPECT_EQ(p.at(5, 5), Red);
    EXPECT_EQ(p.at(35, 5), Green);
    EXPECT_EQ(p.at(5, 35), Blue);
    EXPECT_EQ(p.at(35, 35), Black);
    // The target covers pixels 0 to 39.
    EXPECT_EQ(p.at(41, 5), White);

    // The green quarter alone: source 30,0 to 60,30 twips of the picture.
    p.canvas.PaintPicture(quarters(), 900, 0, 600, 600, 30, 0, 30, 30);
    // 900 / 15 = 60, so the target is columns 60 to 99 and must hold no trace of the neighbouring
    // quarters.
    EXPECT_EQ(p.at(60, 0), Green);
    EXPECT_EQ(p.at(99, 39), Green);
    EXPECT_EQ(p.at(100, 0), White);

    // A source reaching past the picture paints only the part inside, on its share of the target.
    p.canvas.PaintPicture(quarters(), 1800, 0, 600, 600, 30, 30, 60, 60);
    // The source asks for 60 x 60 twips from 30,30, but 30 x 30 of it lies in the picture. That
    // half of each side fills half the target, pixels 120 to 139 by 0 to 19, and the rest stays
    // untouched.
    EXPECT_EQ(p.at(121, 1), Black);
    EXPECT_EQ(p.at(139, 19), Black);
    EXPECT_EQ(p.at(141, 21), White);

    // A negative width mirrors.
    p.canvas.PaintPicture(quarters(), 600, 900, -600, 600);
    // The target runs leftwards from pixel 40 to 0, in rows 60 to 99, so green now stands left of
    // red.
    EXPECT_EQ(p.at(5, 65), Green);
    EXPECT_EQ(p.at(35, 65), Red);
}

TEST(PictureSurface, KeepsWhatWasDrawnUntilCleared)
{
    WhitePicture p;
    p.canvas.Line(0, 0, 1500, 1500, LineKind::FilledBox);
    p.canvas.setSize(4500, 1500); // wider: the drawing stays, the new part takes the back colour
    EXPECT_EQ(p.at(50, 50), Black);
    EXPECT_EQ(p.at(250, 50), White);
    EXPECT_EQ(p.canvas.ScaleWidth(), 4500);
    p.canvas.setBackColor(0xE0E0E0); // a new back colour clears
    EXPECT_EQ(p.at(50, 50), 0xE0E0E0u);
    p.canvas.Line(0, 0, 1500, 1500, LineKind::FilledBox);
    // Any position other than 0 will do, to show that Cls moves it back as well as filling with
    // the back colour.
    p.canvas.setCurrentX(77);
    p.canvas.Cls();
    EXPECT_EQ(p.at(50, 50), 0xE0E0E0u);
    EXPECT_EQ(p.canvas.CurrentX(), 0);
}

TEST(PictureSurface, WindowShowsThePictureInsideItsBorderAndReportsTheMouseInTwips)
{
    PictureBox box;
    box.setSizeTwips(3060, 1560); // 204 x 104 pixels with a border of 2
    // The border takes 2 pixels on each side, 60 twips in all, from both width and height.
    EXPECT_EQ(box.canvas().ScaleWidth(), 3000);
    EXPECT_EQ(box.canvas().ScaleHeight(), 1500);
    box.canvas().setBackColor(0xFFFFFF);
    box.canvas().Line(150, 150, 300, 300, LineKind::FilledBox, 0x0000FF);
    const QImage shown = box.grab().toImage();
    // The filled box covers canvas pixels 10 to 20. Adding the border's 2 gives the place in the
    // window, and 15 is well inside the box.
    EXPECT_EQ(shown.pixel(2 + 15, 2 + 15) & 0xFFFFFF, Red);
    EXPECT_EQ(shown.pixel(2 + 50, 2 + 50) & 0xFFFFFF, White);

    std::vector<std::tuple<int, int, double, double>> downs;
    QObject::connect(&box, &PictureBox::mouseDown,
                     [&](int button, int shift, double x, double y) { downs.emplace_back(button, shift, x, y); });
    // Without the border the point is (12 - 2) * 15 = 150 and (7 - 2) * 15 = 75 twips. The left
    // button and the Shift key are both reported as 1.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 7), box.mapToGlobal(QPointF(12, 7)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ShiftModifier);
    // sendEvent delivers before it returns, so the result can be read at once without running an
    // event loop.
    QCoreApplication::sendEvent(&box, &press);
    // Stops the test here if nothing was reported, since downs[0] would then read past an empty
    // vector.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], std::make_tuple(1, 1, 150.0, 75.0));
}
