// The screen rule of the controls and windows: twips and pixels, the place and size of a window
// counted by its frame as the platform counts them (with the frame the window manager adds some
// time after a window is shown), the colours of a control, and the mouse pointer of the screen
// and of a control. Apart from the controls (ui.cpp) because it is about where and how a widget
// shows, not about the events it raises; declared in ui.h.
#include "platform/ui/ui.h"

#include "platform/ui/forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

// ---- Screen rule ----

namespace {
bool isWindow(const QWidget &w) { return w.isWindow(); }
constexpr const char *kFrameSize = "soltenaFrameSize";
} // namespace

double TwipsPerPixelX() { return ScreenTwipsPerPixel; }
double TwipsPerPixelY() { return ScreenTwipsPerPixel; }
int toPixelsX(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int toPixelsY(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }
double toTwipsX(double pixels) { return pixels * TwipsPerPixelX(); }
double toTwipsY(double pixels) { return pixels * TwipsPerPixelY(); }

double ScreenWidth()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? toTwipsX(s->geometry().width()) : 0.0;
}

double ScreenHeight()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? toTwipsY(s->geometry().height()) : 0.0;
}

// A window is placed and sized by its frame, as the platform counts a window's Left, Top,
// Width and Height; a control by its own rectangle inside its container.
// The window manager draws the frame only once it has taken the window on, some time after the window
// is shown; until then a window counts with the frame the desktop gave the windows framed before (one
// frame for all windows of a desktop), so that windows placed one below the other at start-up do not
// overlap by a title bar.
namespace {
QMargins learntFrame;

bool isFramed(const QWidget &w)
{
    const QWindow *handle = w.windowHandle();
    return handle && w.isVisible() && !handle->frameMargins().isNull();
}

// The frame of a window, and whether its place is the inner area's (a window once framed keeps the
// frame it had while it is hidden) or the frame's (a window the window manager has not framed yet).
struct FrameOf {
    QMargins margins;
    bool innerPlace = false;
};

FrameOf frameOf(const QWidget &w)
{
    if (!isWindow(w))
        return {};
    if (isFramed(w)) {
        learntFrame = w.windowHandle()->frameMargins();
        return {learntFrame, true};
    }
    const QRect f = w.frameGeometry(), g = w.geometry();
    const QMargins kept(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    if (!kept.isNull())
        return {kept, true};
    // A window shown before and hidden again has lost its frame, and is shown again with its inner
    // area where it was placed: its place is the inner area's. One never shown is framed where placed.
    return {learntFrame, w.testAttribute(Qt::WA_WState_Created) && !w.isVisible()};
}

QRect outerRect(const QWidget &w)
{
    const QRect inner = w.geometry();
    const FrameOf frame = frameOf(w);
    if (frame.innerPlace)
        return inner.marginsAdded(frame.margins);
    // Not framed yet: the place asked for is the frame's, the window manager puts the frame there.
    return QRect(inner.topLeft(), inner.size().grownBy(frame.margins));
}

QSize frameExtra(const QWidget &w)
{
    const QMargins m = frameOf(w).margins;
    return {m.left() + m.right(), m.top() + m.bottom()};
}

// Puts a window's frame at a place of the screen. move() places the frame of a window never shown,
// and the inner area of one hidden again, whose frame the window manager draws around it anew.
void moveFrameTo(QWidget &w, QPoint at)
{
    const FrameOf frame = frameOf(w);
    const bool aroundInner = frame.innerPlace && !w.isVisible() && w.frameGeometry() == w.geometry();
    w.move(aroundInner ? at + QPoint(frame.margins.left(), frame.margins.top()) : at);
}

// Whether a window manager draws frames that come some time after a window is shown.
bool framesComeLater() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
} // namespace

double Left(const QWidget &w) { return toTwipsX(outerRect(w).x()); }
double Top(const QWidget &w) { return toTwipsY(outerRect(w).y()); }
double Width(const QWidget &w) { return toTwipsX(outerRect(w).width()); }
double Height(const QWidget &w) { return toTwipsY(outerRect(w).height()); }

void Move(QWidget &w, double left, double top, double width, double height)
{
    // move() places a window by its frame and a control inside its container.
    moveFrameTo(w, QPoint(toPixelsX(left), toPixelsY(top)));
    // Until the frame is drawn, only the sides asked for are fixed to a frame size (-1 keeps the inner
    // size), so a window given just a place does not lose its frame from its inner size.
    const bool awaitsFrame = isWindow(w) && !isFramed(w);
    const QSize asked = awaitsFrame ? w.property(kFrameSize).toSize() : QSize(-1, -1);
    const QSize wanted(width < 0 ? asked.width() : std::max(0, toPixelsX(width)),
                       height < 0 ? asked.height() : std::max(0, toPixelsY(height)));
    const QSize extra = frameExtra(w);
    // A size the program gives is the content's: a window that scrolled its content shows it whole
    // again, the side not given keeping the content's size, until it is kept on the screen.
    QSize current = w.size();
    if (auto *form = dynamic_cast<Form *>(&w); form && (width >= 0 || height >= 0)) {
        current = form->wholeSize();
        form->showContentWhole();
    }
    // Resized even to its present size, so that showing does not fit it to its contents.
    w.resize(wanted.width() < 0 ? current.width() : std::max(0, wanted.width() - extra.width()),
             wanted.height() < 0 ? current.height() : std::max(0, wanted.height() - extra.height()));
    if (awaitsFrame)
        w.setProperty(kFrameSize, wanted); // the real frame may differ from the one counted with
}

void fitFrame(QWidget &w)
{
    const QVariant asked = w.property(kFrameSize);
    // Kept while a window manager has still to draw the frame of a shown window.
    if (!(framesComeLater() && w.isVisible() && !isFramed(w)))
        w.setProperty(kFrameSize, QVariant());
    if (!asked.isValid())
        return;
    const QSize wanted = asked.toSize();
    const QSize extra = frameExtra(w);
    const QSize inner(wanted.width() < 0 ? w.width() : std::max(0, wanted.width() - extra.width()),
                      wanted.height() < 0 ? w.height() : std::max(0, wanted.height() - extra.height()));
    if (inner != w.size())
        w.resize(inner);
}

void setClientSize(QWidget &w, double width, double height)
{
    w.setProperty(kFrameSize, QVariant());
    if (auto *form = dynamic_cast<Form *>(&w))
        form->showContentWhole();
    w.resize(std::max(0, toPixelsX(width)), std::max(0, toPixelsY(height)));
}

bool awaitFrame(QWidget &w)
{
    if (!isWindow(w) || !w.isVisible())
        return false;
    if (!framesComeLater())
        return isFramed(w);
    // A desktop without a window manager never frames the window: the wait has a limit. The clerk's
    // keys and clicks wait too, for windows that are not all placed yet.
    QElapsedTimer waited;
    waited.start();
    while (!isFramed(w) && waited.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    if (!isFramed(w))
        return false;
    fitFrame(w);
    return true;
}

QRect availableArea(const QWidget &w)
{
    QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {
// The nearest place to `at` for a frame of `size` to lie on the area. The right and bottom edges
// first, so that a window larger than the area keeps its title bar on it.
QPoint onArea(const QRect &area, QPoint at, QSize size)
{
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
    return at;
}

// The frame that shows the window's whole content: a window that scrolls its content would take
// that much room to show it all.
QSize wholeFrame(const QWidget &w)
{
    if (auto *form = dynamic_cast<const Form *>(&w))
        return form->wholeSize() + frameExtra(w);
    return outerRect(w).size();
}

// Where a window goes in a region of the screen: as much of its whole frame as the region holds (a
// window that cannot scroll its content keeps its size), placed nearest to where it stands.
QRect placeIn(const QWidget &w, const QRect &region)
{
    const QSize size = dynamic_cast<const Form *>(&w) ? wholeFrame(w).boundedTo(region.size()) : wholeFrame(w);
    return {onArea(region, outerRect(w).topLeft(), size), size};
}

// Gives the window that frame: a window smaller than its content scrolls it.
void setFrame(QWidget &w, const QRect &frame)
{
    const QRect now = outerRect(w);
    if (frame.size() != now.size()) {
        const QSize inner = frame.size() - frameExtra(w);
        if (auto *form = dynamic_cast<Form *>(&w))
            form->setShownSize(inner);
        else
            w.resize(inner);
        // A size kept for the frame still to come is this one.
        if (w.property(kFrameSize).isValid())
            w.setProperty(kFrameSize, frame.size());
    }
    if (frame.topLeft() != outerRect(w).topLeft())
        moveFrameTo(w, frame.topLeft());
}
} // namespace

void keepOnScreen(QWidget &w)
{
    const QRect area = availableArea(w);
    if (!isWindow(w) || area.isEmpty())
        return;
    setFrame(w, placeIn(w, area));
}

void keepOnScreenClearOf(QWidget &w, const QRect &spared)
{
    keepOnScreen(w);
    const QRect area = availableArea(w);
    if (!isWindow(w) || area.isEmpty() || spared.isEmpty() || !outerRect(w).intersects(spared))
        return;
    // The parts of the area beside the spared rectangle, on its four sides: the window goes into the
    // one that shows most of it, the nearest of those that show it whole. A window that cannot scroll
    // its content and fits in none stays where it is.
    constexpr int far = 1 << 20;
    const QRect sides[] = {
        area & QRect(QPoint(-far, spared.bottom() + 1), QPoint(far, far)),
        area & QRect(QPoint(spared.right() + 1, -far), QPoint(far, far)),
        area & QRect(QPoint(-far, -far), QPoint(far, spared.top() - 1)),
        area & QRect(QPoint(-far, -far), QPoint(spared.left() - 1, far)),
    };
    const QPoint from = outerRect(w).topLeft();
    const auto shown = [](const QRect &r) { return qint64(r.width()) * r.height(); };
    std::optional<QRect> best;
    for (const QRect &side : sides) {
        if (side.isEmpty())
            continue;
        const QRect placed = placeIn(w, side);
        if (!side.contains(placed))
            continue;
        if (!best || shown(placed) > shown(*best) ||
            (shown(placed) == shown(*best) &&
             (placed.topLeft() - from).manhattanLength() < (best->topLeft() - from).manhattanLength()))
            best = placed;
    }
    if (best)
        setFrame(w, *best);
}

void setLeft(QWidget &w, double twips) { Move(w, twips, Top(w)); }
void setTop(QWidget &w, double twips) { Move(w, Left(w), twips); }
void setWidth(QWidget &w, double twips) { Move(w, Left(w), Top(w), twips); }
void setHeight(QWidget &w, double twips) { Move(w, Left(w), Top(w), -1, twips); }

double ScaleWidth(const QWidget &w)
{
    if (auto *f = dynamic_cast<const Form *>(&w))
        return toTwipsX(f->client().width());
    return toTwipsX(w.contentsRect().width());
}

double ScaleHeight(const QWidget &w)
{
    if (auto *f = dynamic_cast<const Form *>(&w))
        return toTwipsY(f->client().height());
    return toTwipsY(w.contentsRect().height());
}

// ---- Colours ----

ColorNumber toColorNumber(const QColor &color)
{
    return static_cast<ColorNumber>(static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8) |
                                    (static_cast<quint32>(color.blue()) << 16));
}

namespace {
void setColorRoles(QWidget &w, std::initializer_list<QPalette::ColorRole> roles, ColorNumber color)
{
    QPalette p = w.palette();
    for (QPalette::ColorRole role : roles)
        p.setColor(role, toQColor(color));
    w.setPalette(p);
}
} // namespace

void setForeColor(QWidget &w, ColorNumber color)
{
    setColorRoles(w, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, color);
}

void setBackColor(QWidget &w, ColorNumber color)
{
    setColorRoles(w, {QPalette::Window, QPalette::Base, QPalette::Button}, color);
    w.setAutoFillBackground(true);
}

ColorNumber foreColor(const QWidget &w) { return toColorNumber(w.palette().color(QPalette::WindowText)); }
ColorNumber backColor(const QWidget &w) { return toColorNumber(w.palette().color(QPalette::Window)); }

// ---- Mouse pointer ----

void setScreenMousePointer(int pointer)
{
    // The pointer is a setting, not a stack: busy twice is still busy once.
    const bool busy = pointer == vbHourglass;
    const QCursor *now = QApplication::overrideCursor();
    if (busy && !(now && now->shape() == Qt::WaitCursor)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (!busy) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

int screenMousePointer()
{
    const QCursor *now = QApplication::overrideCursor();
    return now && now->shape() == Qt::WaitCursor ? vbHourglass : vbDefault;
}

namespace {
constexpr const char *kMousePointer = "soltenaMousePointer";
}

void setMousePointer(QWidget &w, int pointer)
{
    w.setProperty(kMousePointer, pointer);
    if (pointer == vbHourglass)
        w.setCursor(Qt::WaitCursor);
    else if (pointer == vbArrowHourglass)
        w.setCursor(Qt::BusyCursor);
    else
        w.unsetCursor();
}

int mousePointer(const QWidget &w)
{
    const QVariant v = w.property(kMousePointer);
    return v.isValid() ? v.toInt() : vbDefault;
}

} // namespace platform
