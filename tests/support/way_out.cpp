/*
 * Starts a program on a desk, waits for the window to act on, ends the program by keys, a signal
 * or a click, and records how it ended. The run over several ways shares one desk but starts a new
 * process for each, and turns each recorded ending into test expectations. Problems on the way are
 * gathered in the log, which those expectations print when they fail.
 */
#include "support/way_out.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace testing_support {

std::string listed(const QList<Desk::Window> &shown)
{
    QString list;
    for (const auto &w : shown)
        list += QStringLiteral("%1: %2,%3 %4x%5\n")
                    .arg(w.title)
                    .arg(w.frame.x())
                    .arg(w.frame.y())
                    .arg(w.frame.width())
                    .arg(w.frame.height());
    return list.toStdString();
}

Ending endAtDesk(const Desk &desk, const QString &program, const WayOut &way, const std::function<bool()> &ready)
{
    Ending ending;
    QProcess p;
    if (!startProgram(p, program, way.arguments, &desk)) {
        ending.log = "the program did not start";
        return ending;
    }
    const qint64 pid = p.processId();
    QElapsedTimer acted;
    // The window acted on may come after others have settled (a box of an event after start-up).
    QList<Desk::Window> shown;
    // Searched anew at each use, because the loop below replaces the list and an iterator kept
    // from before would dangle.
    const auto target = [&] {
        return std::find_if(shown.begin(), shown.end(), [&](const Desk::Window &w) { return w.title.startsWith(way.window); });
    };
    QElapsedTimer waited;
    waited.start();
    do {
        shown = desk.settledWindows(pid, way.windows);
    } while (target() == shown.end() && waited.elapsed() < awaited() && p.state() == QProcess::Running);
    ending.log = listed(shown);
    // The order matters: `ready` is waited for only once the window is there.
    if (target() == shown.end() || (ready && !QTest::qWaitFor(ready, awaited()))) {
        ending.log += "timed out: no window " + way.window.toStdString() + " ready\n";
    } else {
        if (!way.keys.isEmpty()) {
            // A click on the title bar gives the window the focus; the keys wait for it, and a menu
            // opened by a key is given time to show before the next.
            const Desk::Window &w = *target();
            // Halfway between the top of the frame and that of the client area: with the frame at
            // 100 and the client area at 130, the click lands at 115.
            desk.click(QPoint(w.client.center().x(), (w.frame.top() + w.client.top()) / 2));
            if (!QTest::qWaitFor([&] { return desk.focusedWindowTitle().startsWith(w.title); }, patience(30000)))
                ending.log += "timed out: the window did not take the focus\n";
            for (const QString &keys : way.keys) {
                // Restarted for each key, so the time counts from the last act.
                acted.start();
                desk.key(keys);
                // The address tells the last key even when the same key occurs twice. No pause
                // follows it unless a signal or click does, since the pause would count in the
                // measured time.
                if (&keys != &way.keys.back() || way.terminate || !way.click.isNull())
                    QThread::msleep(1000);
            }
        }
        if (way.terminate) {
            acted.start();
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        } else if (!way.click.isNull()) {
            acted.start();
            // The place is relative to the client area: 30,40 in one that starts at 200,150 is
            // clicked at 230,190.
            desk.click(target()->client.topLeft() + way.click);
        }
    }
    ending.finished = p.waitForFinished(awaited());
    // Without an act the timer was never started, and the time stays -1.
    if (ending.finished && acted.isValid())
        ending.milliseconds = acted.elapsed();
    if (!ending.finished) {
        ending.log += "timed out: the program had not ended; still shown:\n" + listed(desk.windows(pid));
        // Killed and waited for, so that the status and code below are read after the end and no
        // process is left for the next way.
        p.kill();
        p.waitForFinished(awaited());
    }
    ending.status = p.exitStatus();
    ending.code = p.exitCode();
    ending.log += p.readAllStandardError().toStdString();
    return ending;
}

void expectStatusZeroEveryWay(const QString &program, const std::vector<WayOut> &ways,
                              const std::function<void(const WayOut &)> &prepare, qint64 promptMs)
{
    Desk desk;
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
    for (const WayOut &way : ways) {
        SCOPED_TRACE(way.what);
        if (prepare)
            prepare(way);
        const Ending ending = endAtDesk(desk, program, way);
        // Leaves the function, so the remaining ways are not tried after a program that did not
        // end; a wrong status, code or time lets them go on.
        ASSERT_TRUE(ending.finished) << ending.log;
        EXPECT_EQ(ending.status, QProcess::NormalExit) << ending.log;
        EXPECT_EQ(ending.code, 0) << ending.log;
        if (promptMs > 0) {
            EXPECT_LE(ending.milliseconds, promptMs) << "ms from the act to the end\n" << ending.log;
        }
    }
}

} // namespace testing_support
