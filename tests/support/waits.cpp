/*
 * Bounds the waits on a process by one limit, stretched by a factor from the environment. The
 * waits for a start, a line and an end look first at what has already happened and block only if
 * needed. Running out of time both adds a test failure and shows in the return value.
 */
#include "support/waits.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace testing_support {

namespace {

double factor()
{
    // Read once, at the first call. A factor of 2.5 turns 180000 ms into 450000; 0.5 counts as 1,
    // and 500 as 100.
    static const double f = [] {
        bool ok = false;
        const double read = qEnvironmentVariable("SOLTENA_TEST_PATIENCE").toDouble(&ok);
        // A factor that does not read, or would shorten the waits, leaves the default.
        return ok && std::isfinite(read) && read >= 1 ? std::min(read, 100.0) : 1.0;
    }();
    return f;
}

std::string seconds(int milliseconds) { return std::to_string(milliseconds / 1000) + " s"; }

} // namespace

// The cap of 2e9 keeps the result within an int, whose conversion would otherwise be undefined.
int patience(int milliseconds) { return int(std::min(2e9, std::ceil(milliseconds * factor()))); }

int awaited() { return patience(180000); }

bool awaitStarted(QProcess &p, const std::string &what)
{
    if (p.state() == QProcess::Running || p.waitForStarted(awaited()))
        return true;
    ADD_FAILURE() << "timed out: " << what << " had not started after " << seconds(awaited()) << " ("
                  << p.errorString().toStdString() << ")";
    return false;
}

bool awaitFinished(QProcess &p, const std::string &what)
{
    if (p.state() == QProcess::NotRunning || p.waitForFinished(awaited()))
        return true;
    ADD_FAILURE() << "timed out: " << what << " had not ended after " << seconds(awaited());
    return false;
}

LineRead awaitLine(QProcess &p, QByteArray &line, const std::string &what)
{
    QElapsedTimer waited;
    waited.start();
    // Short slices let the loop look again at the process and the total time, as output may arrive
    // without completing a line.
    while (!p.canReadLine() && p.state() == QProcess::Running && waited.elapsed() < awaited())
        p.waitForReadyRead(200);
    if (p.canReadLine() || p.state() != QProcess::Running) {
        // What it printed before its end counts, a last line without its end included.
        line = p.canReadLine() ? p.readLine() : p.readAll();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // A blank line from a running process is still a Line.
        return line.isEmpty() && p.state() != QProcess::Running ? LineRead::Ended : LineRead::Line;
    }
    ADD_FAILURE() << "timed out: " << what << " printed no line in " << seconds(awaited()) << " and still runs";
    line.clear();
    return LineRead::TimedOut;
}

} // namespace testing_support
