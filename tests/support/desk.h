#pragma once
// A desk as the user has it: a virtual X screen of a given size with a small window manager that
// draws title bars and borders. Programs started on it show real windows; their frames are
// measured from outside, as the window manager placed them.
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

// In a test body: skips the test where the virtual X server, the window manager or the X tools
// are not installed.
#define SKIP_WITHOUT_DESK()                                                                                  \
    if (!testing_support::Desk::toolsPresent())                                                              \
    GTEST_SKIP() << "no virtual X server and window manager (scripts/install-deps installs them)"

namespace testing_support {

class Desk {
public:
    // A window of a program as the window manager shows it.
    struct Window {
        QString title;
        QRect frame;  // title bar and border included
        QRect client; // the program's own area
    };

    Desk();
    ~Desk();
    Desk(const Desk &) = delete;
    Desk &operator=(const Desk &) = delete;

    // False when the X server, the window manager or the X tools are not installed (the tests that
    // need them then skip).
    static bool toolsPresent();

    // Starts the screen and its window manager; false (with the reason in `why`) when they did not come up.
    bool start(QSize screen, QString &why);
    // The environment for a program shown on this desk.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // The shown windows of the process, in the window manager's order.
    QList<Window> windows(qint64 pid) const;
    // The same from the bottom of the stack to its top: the last one is in front of the others.
    QList<Window> stackedWindows(qint64 pid) const;
    // Waits until the process shows at least `count` windows and none of them moved or changed its
    // size for half a second; the windows then shown (fewer after the time-out).
    QList<Window> settledWindows(qint64 pid, int count, int timeoutMs = 60000) const;
    // Moves the pointer to a place of the screen.
    void movePointer(QPoint at) const;

    // Real input events, as the clerk makes them (XTest through xdotool), sent to whatever window has
    // the focus. Keys are X key names joined by "+" ("Tab", "shift+Tab", "ctrl+x", "alt+Down", "Return").
    void key(const QString &keys) const;
    // Types text one key after another (ASCII only: Japanese text needs an input method).
    void type(const QString &text) const;
    // Clicks the left button at a place of the screen.
    void click(QPoint at) const;
    // Presses the left button at one place, moves the pointer to another and releases it there (a
    // window dragged by its title bar).
    void drag(QPoint from, QPoint to) const;
    // The title of the window that has the input focus (empty when none).
    QString focusedWindowTitle() const;

private:
    // The shown windows of the process in the order of the root window's list `property`.
    QList<Window> listed(qint64 pid, const QString &property) const;
    QString run(const QString &program, const QStringList &arguments) const;

    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> manager_;
    QString display_;
};

// Starts one of the system's programs (or a test's task) as the user starts it: from "/", so it
// finds its files from its own place, shown on `desk` or offscreen without one. A program ended in
// the middle of its run (a signal, a kill) keeps the desktop's caches: not a leak of its own, so
// the leak check is off. False when it did not start.
bool startProgram(QProcess &process, const QString &program, const QStringList &arguments, const Desk *desk,
                  QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

} // namespace testing_support
