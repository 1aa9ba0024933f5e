#pragma once
// A picture box: a window area that shows a picture kept in memory. What is drawn into it stays
// until it is cleared, and the window repaints it without the drawing being done again.
#include <QWidget>

#include "platform/print/canvas.h"

namespace platform {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    PictureCanvas &canvas() { return canvas_; }
    const PictureCanvas &canvas() const { return canvas_; }

    // 0 no border, 1 a sunken frame of two pixels around the drawing area.
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    // Outer size in twips, the border included; the drawing area is what is left inside.
    void setSizeTwips(double width, double height);

signals:
    // Mouse events with the original platform's codes (button: 1 left, 2 right, 4 middle;
    // shift: 1 Shift, 2 Ctrl, 4 Alt) and the position in twips of the drawing area.
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int borderPixels() const { return borderStyle_ == 1 ? 2 : 0; }
    void mouse(QMouseEvent *event, void (PictureBox::*signal)(int, int, double, double));

    PictureCanvas canvas_;
    int borderStyle_ = 1;
};

} // namespace platform
