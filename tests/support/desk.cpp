/*
 * Runs a private Xvfb display with openbox on it, and reads and drives the windows there through
 * the command-line tools xprop, xwininfo and xdotool. start() comes first: it learns the display
 * number, and environment() passes that number to the window manager, to the tools started by
 * run() and to programs started with startProgram(). Window lists are parsed from the tools' text
 * output, and settledWindows() polls them until they stop changing. The input methods only send
 * events and report nothing back, so a test sees their effect by asking for the windows or the
 * focused title afterwards.
 */
#include "support/desk.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace testing_support {

namespace {
const QStringList Tools{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xprop"),
                        QStringLiteral("xwininfo"), QStringLiteral("xdotool")};

// The numbers after "=" of an xprop line ("_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5").
QList<int> numbersOf(const QString &line)
{
    // A line without "=", such as xprop's "not found" answer, gives an empty list, which listed()
    // relies on to keep its defaults.
    QList<int> numbers;
    const QString values = line.section(QLatin1Char('='), 1);
    // Base 0 reads both decimal and "0x" values; a part that is no number becomes 0.
    for (const QString &n : values.split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << n.trimmed().toInt(nullptr, 0);
    return numbers;
}

int xwininfoValue(const QString &info, const QString &label)
{
    // Anchoring to the start of a line keeps "Width" from matching inside another label. The sign
    // is optional because a window partly left of or above the screen has negative coordinates. A
    // label that is not found gives 0.
    const QRegularExpression re(QStringLiteral("^\\s*") + QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}
} // namespace

Desk::Desk() = default;

Desk::~Desk()
{
    // The window manager is a client of the X server, so it is ended first, while its display
    // still exists. Either pointer is null when start() was not called or did not get that far.
    // Each process is asked to terminate and killed only if it does not finish in time.
    for (std::unique_ptr<QProcess> *p : {&manager_, &server_}) {
        if (*p && (*p)->state() != QProcess::NotRunning) {
            (*p)->terminate();
            if (!(*p)->waitForFinished(patience(30000))) {
                (*p)->kill();
                (*p)->waitForFinished(awaited());
            }
        }
    }
}

bool Desk::toolsPresent()
{
    for (const QString &tool : Tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

bool Desk::start(QSize screen, QString &why)
{
    // The server picks a free display and writes its number to its output.
    server_ = std::make_unique<QProcess>();
    // Standard output then holds the display number alone, and the server's messages stay apart
    // for `why`.
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"),
                                            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QElapsedTimer waited;
    waited.start();
    QByteArray out;
    // The number may arrive in pieces, so only the newline shows that it is complete. A server
    // that has exited ends the wait early instead of using up the whole time.
    while (!out.contains('\n') && waited.elapsed() < awaited() && server_->state() != QProcess::NotRunning) {
        server_->waitForReadyRead(200);
        out += server_->readAllStandardOutput();
    }
    if (!out.contains('\n')) {
        why = QStringLiteral("timed out: the X server did not start: ") + QString::fromLocal8Bit(server_->readAllStandardError());
        return false;
    }
    // Output "7\n" becomes ":7". This has to be set before the first call of environment() or
    // run(), which both pass it on.
    display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());

    manager_ = std::make_unique<QProcess>();
    manager_->setProcessEnvironment(environment());
    manager_->setProcessChannelMode(QProcess::MergedChannels);
    manager_->start(QStringLiteral("openbox"), {});
    // `waited` still runs from the server's start, so both programs share one time limit. A
    // running process is not enough: the window manager sets this root window property once it
    // manages the screen, and only then do windows get frames.
    while (waited.elapsed() < awaited() && manager_->state() != QProcess::NotRunning) {
        const QString check = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (check.contains(QStringLiteral("window id")))
            return true;
        QThread::msleep(100);
    }
    why = QStringLiteral("timed out: the window manager did not start: ") + QString::fromLocal8Bit(manager_->readAll());
    return false;
}

QProcessEnvironment Desk::environment(QProcessEnvironment base) const
{
    // `base` is a copy, so the caller's environment stays as it was. The Wayland variable goes and
    // the xcb platform is forced, so that a Qt program opens on this display and not on the
    // desktop the tests are run from.
    base.insert(QStringLiteral("DISPLAY"), display_);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

bool startProgram(QProcess &process, const QString &program, const QStringList &arguments, const Desk *desk,
                  QProcessEnvironment base)
{
    if (desk)
        base = desk->environment(base);
    else
        base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // This replaces any ASAN_OPTIONS already in `base`.
    base.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(base);
    process.setWorkingDirectory(QStringLiteral("/"));
    process.start(program, arguments);
    // True means only that the process runs; its windows may come later, which is what
    // settledWindows() waits for.
    return process.waitForStarted(awaited());
}

QString Desk::run(const QString &program, const QStringList &arguments) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, arguments);
    // The result is not checked: a tool that fails to start or prints nothing gives an empty
    // string, which the callers read as no windows or no title. A tool still running after the
    // wait is killed when `p` is destroyed.
    p.waitForFinished(awaited());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<Desk::Window> Desk::windows(qint64 pid) const { return listed(pid, QStringLiteral("_NET_CLIENT_LIST")); }

QList<Desk::Window> Desk::stackedWindows(qint64 pid) const { return listed(pid, QStringLiteral("_NET_CLIENT_LIST_STACKING")); }

QList<Desk::Window> Desk::listed(qint64 pid, const QString &property) const
{
    QList<Window> shown;
    const QString list = run(QStringLiteral("xprop"), {QStringLiteral("-root"), property});
    static const QRegularExpression ids(QStringLiteral("0x[0-9a-fA-F]+"));
    // The list reads like "_NET_CLIENT_LIST(WINDOW): window id # 0x1400003, 0x1600007". Only the
    // part after "#" is searched, and without a "#" there are no windows.
    for (auto it = ids.globalMatch(list.section(QLatin1Char('#'), 1)); it.hasNext();) {
        const QString id = it.next().captured();
        // A window may close between the list and this call; its owner then stays 0 and it is
        // passed over for a real process id.
        const QString props = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_PID"),
                                                            QStringLiteral("_NET_WM_NAME"), QStringLiteral("_NET_FRAME_EXTENTS")});
        Window w;
        qint64 owner = 0;
        // A window without frame extents keeps these zeros, so its frame equals its client area.
        QList<int> extents{0, 0, 0, 0}; // left, right, top, bottom
        // The title is what stands between the first and the last quote of its line, so quotes
        // inside it do not cut it short.
        for (const QString &line : props.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("_NET_WM_PID")) && !numbersOf(line).isEmpty())
                owner = numbersOf(line).first();
            else if (line.startsWith(QStringLiteral("_NET_FRAME_EXTENTS")) && numbersOf(line).size() == 4)
                extents = numbersOf(line);
            else if (line.startsWith(QStringLiteral("_NET_WM_NAME")) && line.contains(QLatin1Char('"')))
                w.title = line.section(QLatin1Char('"'), 1, -2);
        }
        // Checked before xwininfo runs, which saves a process for each window of another program.
        if (owner != pid)
            continue;
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        // Windows that are not mapped, such as minimised ones, are left out.
        if (!info.contains(QStringLiteral("IsViewable")))
            continue;
        w.client = QRect(xwininfoValue(info, QStringLiteral("Absolute upper-left X")),
                         xwininfoValue(info, QStringLiteral("Absolute upper-left Y")), xwininfoValue(info, QStringLiteral("Width")),
                         xwininfoValue(info, QStringLiteral("Height")));
        // QMargins takes left, top, right, bottom, while the extents come as left, right, top,
        // bottom, hence the changed order. With extents 1, 1, 20, 5, a client of 200x50 at (100,
        // 100) has a frame of 202x75 at (99, 80).
        w.frame = w.client.marginsAdded(QMargins(extents[0], extents[2], extents[1], extents[3]));
        shown << w;
    }
    return shown;
}

QList<Desk::Window> Desk::settledWindows(qint64 pid, int count, int timeoutMs) const
{
    QElapsedTimer waited;
    waited.start();
    QList<Window> last;
    QElapsedTimer still;
    still.start();
    // Windows are compared by position in the list, so a changed order counts as a change, and so
    // does a new title.
    const auto same = [](const QList<Window> &a, const QList<Window> &b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i)
            if (a[i].frame != b[i].frame || a[i].title != b[i].title)
                return false;
        return true;
    };
    // Any difference restarts the half second in `still`. With `count` 2, a single window that has
    // long been still does not end the wait. With `count` 0 and no window, the empty list is
    // returned after half a second.
    while (waited.elapsed() < patience(timeoutMs)) {
        const QList<Window> now = windows(pid);
        if (!same(now, last)) {
            last = now;
            still.restart();
        } else if (last.size() >= count && still.elapsed() >= 500) {
            return last;
        }
        QThread::msleep(100);
    }
    // After the time-out this is the last list seen, which may also still be changing.
    return last;
}

void Desk::movePointer(QPoint at) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

void Desk::key(const QString &keys) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void Desk::type(const QString &text) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                                    QStringLiteral("30"), text});
}

void Desk::click(QPoint at) const
{
    // Move and click go in one xdotool command, so they run in order without a second process
    // between them.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("click"), QStringLiteral("1")});
}

void Desk::drag(QPoint from, QPoint to) const
{
    const QPoint half = (from + to) / 2;
    // The whole drag is one xdotool command, built up as an argument list, so the button stays
    // down from the press to the release. From (100, 100) to (300, 200) the pointer stops at (200,
    // 150) on its way.
    QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1")};
    // The window manager follows the pointer step by step, as a hand moves it.
    for (const QPoint &at : {half, to})
        steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mousemove") << QString::number(at.x())
              << QString::number(at.y());
    // The pause gives the window manager time to follow the last move before the button goes up.
    steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    run(QStringLiteral("xdotool"), steps);
}

QString Desk::focusedWindowTitle() const
{
    // With no id there is no window to ask about, and the second command is not run.
    const QString id = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
    if (id.isEmpty())
        return {};
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed();
}

} // namespace testing_support
