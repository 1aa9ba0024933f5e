#pragma once
// Real input events for a task that drives the program it runs at a desk (XTest, through xdotool),
// the event loop run while the program answers, and the boxes it shows answered as the clerk
// answers them.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/ui/ui.h"

namespace testing_support::desk_input {

inline void xdo(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(10000);
}
inline void key(const QString &keys) { xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }
inline void type(const QString &text)
{
    xdo({QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}
inline void click(QPoint at, const char *button = "1")
{
    xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
         QString::fromLatin1(button)});
}
// One step of the wheel at a place of the screen, away from the clerk (up) or towards (down).
inline void wheel(QPoint at, bool up) { click(at, up ? "4" : "5"); }

// Lets the program run for a while, or until `done` holds.
inline bool runUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done && done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done && done();
}
inline void runFor(int ms) { runUntil({}, ms); }

// Counts the boxes the program shows and answers each with Enter, or the key given for it, once it
// has the focus (a box the window manager did not give the focus to is closed after a while, and said).
class Boxes : public QObject {
public:
    int shown = 0;
    QStringList texts; // of every box shown, in turn
    QStringList unfocused;
    QStringList keys; // the answers to the next boxes, in turn (Enter once they run out)
    QElapsedTimer sinceLast;

    Boxes()
    {
        sinceLast.start();
        qApp->installEventFilter(this);
        answer_.setInterval(50);
        QObject::connect(&answer_, &QTimer::timeout, [this] { answer(); });
        answer_.start();
    }
    bool open() const { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<QMessageBox *>(o)) {
            ++shown;
            texts << static_cast<QMessageBox *>(o)->text();
            answered_ = false;
            since_.start();
            sinceLast.restart();
        }
        return false;
    }

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || answered_)
            return;
        sinceLast.restart();
        if (box->isActiveWindow()) {
            answered_ = true;
            key(keys.isEmpty() ? QStringLiteral("Return") : keys.takeFirst());
        } else if (since_.elapsed() > 4000) {
            answered_ = true;
            unfocused << box->text();
            box->done(QMessageBox::Ok);
        }
    }
    QTimer answer_;
    bool answered_ = true;
    QElapsedTimer since_;
};

inline QPoint centreOf(const QWidget &w) { return w.mapToGlobal(w.rect().center()); }
inline QPoint titleBarOf(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    return {frame.center().x(), (frame.top() + window.geometry().top()) / 2};
}

// The windows shown at start-up framed by the window manager, and a while for them to settle.
inline void startWindowsFramed()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            platform::awaitFrame(*w);
    runFor(1000);
}

// A new patient: its number and names typed in the main window, as the clerk types them.
inline void typeNewPatient(QWidget &main)
{
    click(titleBarOf(main));
    runUntil([&] { return main.isActiveWindow(); }, 5000);
    for (const char *text : {"77", "ABC", "abc"}) {
        type(QString::fromLatin1(text));
        key(QStringLiteral("Return"));
        runFor(300);
    }
    runFor(1000);
}

} // namespace testing_support::desk_input
