#pragma once
// The lock records' tests: their fixture, and tasks of the main program reduced to their lock
// steps, each a process of its own (see task/lockfile_task.cpp). `lockFile` is a task's lock file;
// with `database` on a server the task's lock records are those of the server's table.
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <vector>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"

// The lock records in use for an update task, the module's state fresh.
class LockRecordsTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        soltena::Parameter_Default_Set();
        soltena::MessageTitle_Init();
        soltena::LKanjaRock_Init();
        soltena::iniKanjaRockControl = 1;
        soltena::UpdateMode = -1;
    }
    void TearDown() override
    {
        soltena::LKanjaRock_Init();
        SoltenaTest::TearDown();
    }
};

// Runs tasks, all let go at one moment by the go file in `folder`; gives each one's output.
inline QStringList runLockTasks(const QString &folder, const QStringList &lockFiles, const QStringList &computers, int rounds,
                                const QString &database = {})
{
    const QString go = folder + QStringLiteral("/go");
    std::vector<std::unique_ptr<QProcess>> tasks;
    for (int i = 0; i < computers.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        QStringList arguments{lockFiles.value(i, lockFiles.value(0)), computers[i], go, QString::number(rounds)};
        if (!database.isEmpty())
            arguments << database;
        p->start(QStringLiteral(LOCKFILE_TASK), arguments);
        EXPECT_TRUE(p->waitForStarted(10000));
        tasks.push_back(std::move(p));
    }
    QFile(go).open(QIODevice::WriteOnly);
    QStringList outputs;
    for (auto &p : tasks) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0);
        outputs << QString::fromLatin1(p->readAllStandardOutput());
    }
    return outputs;
}

// A task process that takes its steps one line at a time.
class ScriptedTask {
public:
    ScriptedTask(const QString &folder, const QString &computer, const QString &database = {},
                 const QString &lockFile = {})
    {
        QStringList arguments{lockFile.isEmpty() ? folder + QStringLiteral("/LKanjaRock.dat") : lockFile, computer,
                              folder + QStringLiteral("/go"), QStringLiteral("script")};
        if (!database.isEmpty())
            arguments << database;
        process_.start(QStringLiteral(LOCKFILE_TASK), arguments);
        EXPECT_TRUE(process_.waitForStarted(10000));
    }
    ~ScriptedTask()
    {
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.state() == QProcess::NotRunning || process_.waitForFinished(10000));
        EXPECT_EQ(process_.exitCode(), 0) << process_.readAllStandardOutput().toStdString();
    }
    // Ends the task's program as a crash does.
    void crash()
    {
        process_.write("crash\n");
        process_.waitForFinished(10000);
    }
    // Sends one command and gives the task's answer.
    QString ask(const QString &line)
    {
        process_.write((line + QStringLiteral("\n")).toLatin1());
        process_.waitForBytesWritten(10000);
        return answer();
    }
    QString answer()
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(30000))
                return QStringLiteral("(no answer)");
        return QString::fromLatin1(process_.readLine()).trimmed();
    }

private:
    QProcess process_;
};
