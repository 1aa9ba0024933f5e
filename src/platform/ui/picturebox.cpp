/*
 * Shows an in-memory canvas inside an optional sunken frame and reports the mouse in the canvas's
 * own twips. Size and border changes both end in resizeEvent, which fits the canvas to the area
 * inside the frame. Painting only copies the canvas image, so a drawing survives repaints.
 */
#include "platform/ui/picturebox.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <cmath>

#include "platform/system/runtime.h"

namespace platform {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // Moves are reported with no button held too, with button code 0.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    canvas_.changed = [this] { update(); };
}

void PictureBox::setBorderStyle(int style)
{
    if (style != 0 && style != 1)
        throw PlatformError(errInvalidPropertyValue);
    borderStyle_ = style;
    // The widget keeps its size, so Qt sends no resize event, yet the area inside the frame has
    // changed.
    resizeEvent(nullptr);
}

void PictureBox::setSizeTwips(double width, double height)
{
    // Written as a negation so that NaN is refused along with negative sizes.
    if (!(width >= 0 && height >= 0))
        throw PlatformError(errInvalidPropertyValue);
    resize(int(std::lround(width / ScreenTwipsPerPixel)), int(std::lround(height / ScreenTwipsPerPixel)));
    // A hidden widget is resized at once as well, so the drawing area is ready for drawing.
    if (!isVisible())
        resizeEvent(nullptr);
}

void PictureBox::resizeEvent(QResizeEvent *)
{
    const int inside = 2 * borderPixels();
    canvas_.setSize(std::max(0, width() - inside) * double(ScreenTwipsPerPixel),
                    std::max(0, height() - inside) * double(ScreenTwipsPerPixel));
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(canvas_.BackColor()));
    if (borderPixels() > 0)
        qDrawShadePanel(&painter, rect(), palette(), true, borderPixels());
    const int b = borderPixels();
    painter.setClipRect(rect().adjusted(b, b, -b, -b));
    painter.drawImage(b, b, canvas_.image());
}

void PictureBox::mouse(QMouseEvent *event, void (PictureBox::*signal)(int, int, double, double))
{
    // A move has no button of its own, so it reports those held, added up: left and right give 3.
    const Qt::MouseButtons buttons = event->type() == QEvent::MouseMove ? event->buttons() : event->button();
    const int button = (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
                       (buttons & Qt::MiddleButton ? 4 : 0);
    const Qt::KeyboardModifiers m = event->modifiers();
    const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
    const QPointF p = event->position() - QPointF(borderPixels(), borderPixels());
    emit(this->*signal)(button, shift, p.x() * ScreenTwipsPerPixel, p.y() * ScreenTwipsPerPixel);
}

void PictureBox::mousePressEvent(QMouseEvent *event) { mouse(event, &PictureBox::mouseDown); }
void PictureBox::mouseMoveEvent(QMouseEvent *event) { mouse(event, &PictureBox::mouseMove); }
void PictureBox::mouseReleaseEvent(QMouseEvent *event) { mouse(event, &PictureBox::mouseUp); }

} // namespace platform
