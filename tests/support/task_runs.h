#pragma once
// Tasks of the system run as processes of their own, all starting together, each printing one
// line per change it made to a patient:
//   save <no> <state it saw, "-" for none> <state it wrote>      delete <no> <state it saw>
// and "torn <no> ..." when it found a patient whose rows are not from one change.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

namespace testing_support {

class TaskRuns {
public:
    // Starts a task that waits for the go file before it begins.
    void start(const QString &program, const QStringList &arguments);
    // Waits until every task has printed `line` (it is ready to begin), at most `milliseconds`
    // in all; false when one ended or did not print it in time. What they printed is kept for finish.
    bool await(const QString &line, int milliseconds);
    // Lets every task begin (the go file) and waits for all to end: each must end with code 0.
    // The lines they printed, in task order; the time from the go to the last end in `elapsed`.
    QStringList finish(const QString &goFile, qint64 &elapsed);

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::vector<QByteArray> printed_; // by each before its end was waited for
};

// One change a task made to a patient.
struct PatientChange {
    QString no, from, to;
};
// The changes of the tasks' lines; a "torn" line is a failure.
std::vector<PatientChange> changesOf(const QStringList &lines);

// The changes of one patient checked against each other: every stored state is the start of at
// most one change (two that began from one state lost one of them: counted in `lost`), every state
// begun from was written by a change, and a patient is new again only after a delete. Answers the
// state left over, which the database must hold (none, or one).
std::set<QString> changesLeftOver(const std::vector<PatientChange> &changes, const QString &no, int &lost);

} // namespace testing_support
