/*
 * Runs several task processes at once, collects what they print, and checks the changes they
 * report. start() adds a process and an empty buffer at the same index of processes_ and printed_,
 * await() fills the buffers, and finish() writes the go file, waits for the tasks and empties both
 * lists. The lines it returns go through changesOf() to changesLeftOver().
 */
#include "support/task_runs.h"
#include "support/waits.h"

#include <gtest/gtest.h>

#include <QFile>

namespace testing_support {

void TaskRuns::start(const QString &program, const QStringList &arguments)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(program, arguments);
    awaitStarted(*p, program.toStdString());
    processes_.push_back(std::move(p));
    printed_.emplace_back();
}

bool TaskRuns::await(const QString &line, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray wanted = line.toUtf8();
    for (size_t i = 0; i < processes_.size(); ++i) {
        QProcess &p = *processes_[i];
        // The line must match whole, from a line's start to its newline: "ready" is not found in
        // "already" or in a line still half read.
        const auto said = [&] { return printed_[i].startsWith(wanted + '\n') || printed_[i].contains('\n' + wanted + '\n'); };
        while (!said() && p.state() == QProcess::Running && clock.elapsed() < milliseconds) {
            // The time left is kept at 1 or more, since a negative value would make Qt wait
            // without limit.
            p.waitForReadyRead(int(std::max<qint64>(1, milliseconds - clock.elapsed())));
            printed_[i] += p.readAllStandardOutput();
        }
        if (!said())
            return false;
    }
    return true;
}

QStringList TaskRuns::finish(const QString &goFile, qint64 &elapsed)
{
    QElapsedTimer clock;
    clock.start();
    QFile go(goFile);
    EXPECT_TRUE(go.open(QIODevice::WriteOnly));
    go.write("go");
    go.close();
    QStringList lines;
    for (size_t i = 0; i < processes_.size(); ++i) {
        QProcess *p = processes_[i].get();
        EXPECT_TRUE(p->waitForFinished(patience(600000))) << "timed out: task " << i << " had not ended";
        // Output that await() already took from the process is put in front, or those lines would
        // be missing.
        const QString out = QString::fromUtf8(printed_[i] + p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        lines += out.split(u'\n', Qt::SkipEmptyParts);
    }
    elapsed = clock.elapsed();
    processes_.clear();
    printed_.clear();
    return lines;
}

std::vector<PatientChange> changesOf(const QStringList &lines)
{
    std::vector<PatientChange> changes;
    for (const QString &line : lines) {
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        EXPECT_NE(w.value(0), QStringLiteral("torn")) << line.toStdString();
        if (w.value(0) == u"save" && w.size() == 4)
            changes.push_back({w[1], w[2], w[3]});
        else if (w.value(0) == u"delete" && w.size() == 3)
            changes.push_back({w[1], w[2], QStringLiteral("-")});
    }
    return changes;
}

// Follows one record's states as a chain. Changes -→A, A→B and A→C add 1 to `lost`, as two began
// from A, and leave {B, C}, the states no change began from. `lost` is added to, so the caller
// sets its start value.
std::set<QString> changesLeftOver(const std::vector<PatientChange> &changes, const QString &no, int &lost)
{
    std::multiset<QString> from;
    std::set<QString> written;
    int fromNothing = 0, toNothing = 0;
    for (const PatientChange &c : changes) {
        if (c.no != no)
            continue;
        if (c.from == u"-")
            ++fromNothing;
        else
            from.insert(c.from);
        if (c.to == u"-")
            ++toNothing;
        else
            written.insert(c.to);
    }
    for (const QString &state : std::set<QString>(from.begin(), from.end())) {
        lost += int(from.count(state)) - 1;
        EXPECT_EQ(from.count(state), 1u) << "two changes began from " << state.toStdString();
        EXPECT_EQ(written.count(state), 1u) << state.toStdString();
    }
    // A record can be created once, and once more after each deletion.
    EXPECT_LE(fromNothing, 1 + toNothing);
    std::set<QString> left;
    for (const QString &state : written)
        if (!from.count(state))
            left.insert(state);
    return left;
}

} // namespace testing_support
