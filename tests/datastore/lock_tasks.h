#pragma once
// The lock records' tests: their fixture, and tasks of the main program reduced to their lock
// steps, each a process of its own (see task/lockfile_task.cpp). `lockFile` is a task's lock file;
// with `database` on a server the task's lock records are those of the server's table.
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QStringList>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "support/waits.h"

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
        testing_support::awaitStarted(*p, "lock task " + computers[i].toStdString());
        tasks.push_back(std::move(p));
    }
    QFile(go).open(QIODevice::WriteOnly);
    QStringList outputs;
    // Tasks of one claim each run until every one has answered (their input ends).
    for (auto &p : tasks) {
        QByteArray out;
        while (rounds == 0 && out.count('\n') < 2 && p->waitForReadyRead(testing_support::awaited()))
            out += p->readAllStandardOutput();
        outputs << QString::fromLatin1(out);
    }
    for (auto &p : tasks)
        p->closeWriteChannel();
    for (size_t i = 0; i < tasks.size(); ++i) {
        testing_support::awaitFinished(*tasks[i], "lock task " + computers[int(i)].toStdString());
        EXPECT_EQ(tasks[i]->exitCode(), 0);
        outputs[int(i)] += QString::fromLatin1(tasks[i]->readAllStandardOutput());
    }
    return outputs;
}

// A task process that takes its steps one line at a time.
class ScriptedTask {
public:
    ScriptedTask(const QString &folder, const QString &computer, const QString &database = {},
                 const QString &lockFile = {})
        : what_("lock task " + computer.toStdString())
    {
        QStringList arguments{lockFile.isEmpty() ? folder + QStringLiteral("/LKanjaRock.dat") : lockFile, computer,
                              folder + QStringLiteral("/go"), QStringLiteral("script")};
        if (!database.isEmpty())
            arguments << database;
        process_.start(QStringLiteral(LOCKFILE_TASK), arguments);
        testing_support::awaitStarted(process_, what_);
    }
    ~ScriptedTask()
    {
        process_.closeWriteChannel();
        testing_support::awaitFinished(process_, what_);
        if (!killed_) {
            EXPECT_EQ(process_.exitCode(), 0) << process_.readAllStandardOutput().toStdString();
        }
    }
    // Kills the task's program (SIGKILL), as a workstation cut off ends it.
    void kill()
    {
        killed_ = true;
        process_.kill();
        testing_support::awaitFinished(process_, what_);
    }
    // Holds the task's program still (SIGSTOP), as a workstation that does not answer for a while,
    // and lets it go on (SIGCONT).
    void pause() { ::kill(pid_t(process_.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(process_.processId()), SIGCONT); }
    // Ends the task's program as a crash does.
    void crash()
    {
        process_.write("crash\n");
        testing_support::awaitFinished(process_, what_);
    }
    // Sends one command and gives the task's answer. After "end" it waits for the program to be
    // gone: its running mark is held until the process ends, a moment after the answer.
    QString ask(const QString &line)
    {
        process_.write((line + QStringLiteral("\n")).toLatin1());
        process_.waitForBytesWritten(testing_support::awaited());
        const QString reply = answer();
        if (line == QStringLiteral("end")) {
            testing_support::awaitFinished(process_, what_);
        }
        return reply;
    }
    QString answer()
    {
        QByteArray line;
        if (testing_support::awaitLine(process_, line, what_) != testing_support::LineRead::Line)
            return QStringLiteral("(no answer)");
        return QString::fromLatin1(line).trimmed();
    }

private:
    std::string what_; // the task, as a timeout names it
    QProcess process_;
    bool killed_ = false;
};

// Main programs (tasks of their own processes) of one database, with KanjaRockControl off as shipped
// and on: each one that runs is named by the lock reset and the look for tasks before a data
// operation, which then change nothing; one killed while it holds a patient leaves a claim that
// counts for nothing, so another task opens the patient at once, and its slot is listed as gone.
// `folder` holds the go file and `lockFile(name)` gives a task's lock file.
template <typename LockFileOf>
void expectRunningProgramsSeen(testing_support::ScriptedBoxes &boxes, const QString &folder, const QString &database, LockFileOf lockFile,
                               const std::function<QByteArray()> &records)
{
    using namespace soltena;
    const QString title = QStringLiteral("ソルテナ　メッセージ");
    const QString runningBox = QStringLiteral("次の業務が動作中です。\r\n");
    const QString refused = QStringLiteral("業務を終了してから、もう一度実行して下さい。");
    {
        ScriptedTask a(folder, QStringLiteral("PCA"), database, lockFile(QStringLiteral("a")));
        EXPECT_EQ(a.ask("control 0"), "control 0");
        EXPECT_EQ(a.ask("start"), "slot 0");
        const QByteArray before = records();
        boxes.expectContaining(runningBox + QStringLiteral("　PCA　Soltena　"), platform::vbOK, title)
            .expectContaining(QStringLiteral(" 起動\r\n") + refused, platform::vbOK, title);
        EXPECT_EQ(LKanjaRock_TasksGone(), platform::False);
        EXPECT_EQ(LKanjaRock_Reset(), platform::False);
        EXPECT_EQ(records(), before); // untouched, as the parameter promises
        a.kill();
        EXPECT_EQ(LKanjaRock_TasksGone(), platform::True);
    }

    ScriptedTask a(folder, QStringLiteral("PCA"), database, lockFile(QStringLiteral("a")));
    EXPECT_EQ(a.ask("start"), "slot 2 0001");
    EXPECT_EQ(a.ask("lock 2001"), "lock -1 2 0001");
    // Listed once, by its slot.
    boxes.expect(runningBox + QStringLiteral("　PCA (1)　患者番号 0000002001\r\n") + refused, platform::vbOK, title);
    EXPECT_EQ(LKanjaRock_TasksGone(), platform::False);

    a.kill();
    {
        ScriptedTask b(folder, QStringLiteral("PCB"), database, lockFile(QStringLiteral("b")));
        EXPECT_EQ(b.ask("start"), "slot 3 0001");
        // The server ends the session as the connection closes: a moment at most.
        QString granted = b.ask("lock 2001");
        for (int i = 0; i < 50 && granted.startsWith(QStringLiteral("lock 3 ")); ++i) {
            QThread::msleep(100);
            granted = b.ask("lock 2001");
        }
        EXPECT_EQ(granted, "lock -1 3 0001");
        EXPECT_EQ(b.ask("end"), "end -1");
    }
    boxes.expect(QStringLiteral("次の業務は動作していません。\r\n　PCA (1)　患者番号 0000002001\r\n"
                                "各コンピュータで業務が終了していることを確認しましたか？\r\n"
                                "（動作中の業務の排他を解除すると、同じ患者を二つの業務で編集するおそれがあります）"),
                 platform::vbYes, title);
    EXPECT_EQ(LKanjaRock_Reset(), platform::True);
}
