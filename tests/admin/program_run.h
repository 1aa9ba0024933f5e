#pragma once
// One program of the system in a process of its own (program_task), driven line by line: its boxes
// told and answered, its commands sent.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "platform/ui/msgbox.h"
#include "support/waits.h"

class ProgramRun {
public:
    // `printService`: the socket of the tests' own print service its printers come from (none:
    // only the PDF printer).
    ProgramRun(const QString &program, const QString &folder, const QByteArray &printService = {})
        : what_(program.toStdString())
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // It ends in the middle of its run (its shut-down ends the process): caches it keeps are no leak.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("SOLTENA_TASK_PRINT_SERVICE"), QString::fromLocal8Bit(printService));
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(PROGRAM_TASK), {program, folder});
        testing_support::awaitStarted(process_, what_);
    }
    ~ProgramRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(testing_support::awaited());
        }
    }
    // The next line it prints ("box <text>", "idle", "find"); empty when it ended, or when it printed
    // nothing within the suite's patience, which fails the test as a timeout.
    QString next()
    {
        QByteArray read;
        testing_support::awaitLine(process_, read, what_);
        const QString line = QString::fromUtf8(read).trimmed();
        if (line.startsWith(QStringLiteral("box ")))
            boxes << line.mid(4);
        return line;
    }
    // Lines until one that starts with `start` (a box: whose text holds what follows "box "), which
    // is returned (empty when none came).
    QString awaitLine(const QString &start, const std::function<int(const QString &)> &answerOf = {})
    {
        const bool box = start.startsWith(QStringLiteral("box "));
        for (QString line = next(); !line.isEmpty(); line = next()) {
            if (box ? line.startsWith(QStringLiteral("box ")) && line.contains(start.mid(4)) : line.startsWith(start))
                return line;
            if (line.startsWith(QStringLiteral("box ")))
                send(QString::number(answerOf ? answerOf(line.mid(4)) : platform::vbOK));
        }
        return {};
    }
    void send(const QString &line) { process_.write((line + u'\n').toUtf8()); }
    // Whether a whole line it printed waits to be read (next() then returns it at once).
    bool lineWaiting()
    {
        process_.waitForReadyRead(0);
        return process_.canReadLine();
    }
    qint64 processId() const { return process_.processId(); }
    // Waits for its end (its clean-up included) within the suite's patience; false, and a timeout
    // failure, when it has not ended.
    bool ended() { return testing_support::awaitFinished(process_, what_); }
    // Whether it has ended by now, waiting for nothing.
    bool endedNow()
    {
        process_.waitForFinished(0);
        return process_.state() == QProcess::NotRunning;
    }
    // Its exit code once ended, -1 for an end by a signal or a crash.
    int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
    // Answers every box (`answerOf`, OK by default) and ends it once it is idle; its exit code, -1
    // when it did not end within the suite's patience.
    int finish(const std::function<int(const QString &)> &answerOf = {})
    {
        for (QString line = next(); !line.isEmpty(); line = next()) {
            if (line.startsWith(QStringLiteral("box ")))
                send(QString::number(answerOf ? answerOf(line.mid(4)) : platform::vbOK));
            else if (line == QStringLiteral("idle"))
                send(QStringLiteral("end"));
            else if (line == QStringLiteral("find"))
                send(QStringLiteral("close\nend"));
        }
        if (!ended())
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    bool showed(const QString &part) const
    {
        return std::any_of(boxes.begin(), boxes.end(), [&](const QString &b) { return b.contains(part); });
    }

    QStringList boxes;

private:
    std::string what_; // the program, as a timeout names it
    QProcess process_;
};

