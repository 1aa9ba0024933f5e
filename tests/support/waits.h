#pragma once
// How long the tests wait on what a program, a server or a print service is to do: a start, a
// line, an answer, an end (the clean-up after a signal included). A loaded host (other builds
// beside the suite) may take many times as long as a quiet one, so every such wait is bounded by
// the suite's one patience, generous by default and stretched on a slower host by
// SOLTENA_TEST_PATIENCE (a factor, 1 by default). A wait that runs out is a timeout, told as one
// with what was awaited; it is never read as the awaited thing or as an end.
#include <QProcess>
#include <QString>

#include <string>

namespace testing_support {

// The bound of a wait given for the default patience, stretched by the suite's factor.
int patience(int milliseconds);
// The bound of one awaited thing: three minutes at the default patience.
int awaited();

// Waits until `p` has started / ended within awaited(); a timeout adds a failure that names
// `what` and the time waited.
bool awaitStarted(QProcess &p, const std::string &what);
bool awaitFinished(QProcess &p, const std::string &what);

// Reads `p` until it has printed a whole line, it ended or awaited() ran out; the line without its
// end, or empty. A timeout adds a failure naming `what`.
enum class LineRead { Line, Ended, TimedOut };
LineRead awaitLine(QProcess &p, QByteArray &line, const std::string &what);

} // namespace testing_support
