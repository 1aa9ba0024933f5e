// The lock records on the database server: workstations with program folders of their own claim
// patients through the server's table as workstations sharing a folder do through the lock file.
#include "support/database_server.h"
#include "support/fixture.h"

#include "lock_tasks.h"

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LKanjaRockStore.h"
#include "platform/db/dao.h"
#include "platform/db/server_hold.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

using namespace soltena;
using platform::False;
using platform::True;

namespace {

class ServerLockRecordsTest : public LockRecordsTest {
protected:
    void SetUp() override
    {
        LockRecordsTest::SetUp();
        location = testing_support::testDatabaseLocation();
        if (!platform::isServerDatabase(location))
            GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
        platform::DBEngine::Workspaces(0).CreateDatabase(location).Close();
        iniFileLabelDB = location;
    }
    void TearDown() override
    {
        LKanjaRock_Init();
        platform::DBEngine::reset();
        LockRecordsTest::TearDown();
    }

    // The program folder of one workstation; its lock file is never made.
    QString folder(const QString &name)
    {
        QDir(path(QString())).mkpath(name);
        return path(name);
    }
    // The stored row of a record: its fields joined by "|".
    QString row(int n)
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(location);
        platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tblKanjaRock WHERE RecordNo = ?"), {n});
        QStringList fields;
        for (const char *name : {"ComputerName", "TaskSeq", "TimeStamp", "TaskType", "KanjaNo", "KanjaName"})
            fields << platform::daoText(rs.Fields(QString::fromLatin1(name)));
        db.Close();
        return fields.join(u'|');
    }
    QString location;
};

// Every core kept busy twice over while it lives, as on a workstation that other work loads.
class BusyMachine {
public:
    BusyMachine()
    {
        const unsigned threads = 2 * std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long turns = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    turns = turns + 1;
            });
    }
    ~BusyMachine()
    {
        stop_ = true;
        for (std::thread &t : threads_)
            t.join();
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

} // namespace

TEST_F(ServerLockRecordsTest, TasksOfSeparateProgramFoldersClaimPatientsThroughTheServersTable)
{
    QStringList computers, lockFiles;
    for (int i = 0; i < 8; ++i) {
        computers << (i % 2 ? QStringLiteral("PC01") : QStringLiteral("PC02"));
        lockFiles << folder(QStringLiteral("ws%1").arg(i)) + QStringLiteral("/LKanjaRock.dat");
    }
    // All ask for one patient at once, let go together: one is granted.
    int granted = 0, refused = 0;
    std::set<int> records;
    for (const QString &out : runLockTasks(path(QString()), lockFiles, computers, 0, location)) {
        const QStringList words = out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_EQ(words.size(), 5) << out.toStdString();
        records.insert(words[1].toInt());
        granted += words[4] == QStringLiteral("-1");
        refused += words[4] == QStringLiteral("3");
    }
    EXPECT_EQ(records.size(), 8u);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(refused, 7);

    // Many rounds over three patients: never two update tasks on one patient.
    int grants = 0;
    QFile::remove(path(QStringLiteral("go")));
    for (const QString &out : runLockTasks(path(QString()), lockFiles, computers, 40, location)) {
        const QStringList words = out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_EQ(words.size(), 9) << out.toStdString();
        grants += words[4].toInt();
        EXPECT_EQ(words[8], QStringLiteral("0")) << out.toStdString();
    }
    EXPECT_GT(grants, 0);
    for (const QString &file : lockFiles)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}

TEST_F(ServerLockRecordsTest, TheTableKeepsTheRecordsFieldsAndALockResetNeverTakesARunningTasksPatient)
{
    writeBytes("go", {});
    const QString go = path(QString());
    ScriptedTask a(go, QStringLiteral("PCA"), location, folder(QStringLiteral("a")) + QStringLiteral("/LKanjaRock.dat"));
    ScriptedTask b(go, QStringLiteral("PCB"), location, folder(QStringLiteral("b")) + QStringLiteral("/LKanjaRock.dat"));
    EXPECT_EQ(a.ask("start"), "slot 2 0001");
    EXPECT_EQ(b.ask("start"), "slot 3 0001");
    EXPECT_EQ(a.ask("lock 2001"), "lock -1 2 0001");
    const QRegularExpression stamped(QStringLiteral("^PCA\\|0001\\|\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\|2\\|0000002001\\|$"));
    EXPECT_TRUE(stamped.match(row(2)).hasMatch()) << row(2).toStdString();

    // Wipelatch's reset lists the tasks that run and changes nothing.
    const QString title = QStringLiteral("ソルテナ　メッセージ");
    boxes.expect(QStringLiteral("次の業務が動作中です。\r\n　PCA (1)　患者番号 0000002001\r\n　PCB (1)\r\n"
                                "業務を終了してから、もう一度実行して下さい。"),
                 platform::vbOK, title);
    EXPECT_EQ(LKanjaRock_Reset(), False);
    EXPECT_EQ(b.ask("lock 2001"), "lock 3 3 0001");
    EXPECT_EQ(a.ask("tick"), "tick 0 2 0001");
    EXPECT_EQ(b.ask("lock 2001"), "lock 3 3 0001");

    // A task that crashed leaves its slot without a running mark: confirmed gone, it is blanked.
    a.crash();
    EXPECT_EQ(b.ask("end"), "end -1");
    boxes.expect(QStringLiteral("次の業務は動作していません。\r\n　PCA (1)　患者番号 0000002001\r\n"
                                "各コンピュータで業務が終了していることを確認しましたか？\r\n"
                                "（動作中の業務の排他を解除すると、同じ患者を二つの業務で編集するおそれがあります）"),
                 platform::vbYes, title);
    EXPECT_EQ(LKanjaRock_Reset(), True);
    for (int n : {1, 2, 3, 51})
        EXPECT_EQ(row(n), QStringLiteral("|||||")) << n;

    // A task started now takes the first slot as the first task of its computer.
    ScriptedTask c(go, QStringLiteral("PCA"), location, folder(QStringLiteral("c")) + QStringLiteral("/LKanjaRock.dat"));
    EXPECT_EQ(c.ask("start"), "slot 2 0001");
    EXPECT_EQ(c.ask("lock 2001"), "lock -1 2 0001");
    EXPECT_EQ(c.ask("end"), "end -1");
}

TEST_F(ServerLockRecordsTest, NoRecordsAreMadeWithoutTheSystemsSchemaAndNoTaskIsFoundThere)
{
    iniFileLabelDB = platform::databaseBeside(location, QStringLiteral("_none"));
    EXPECT_EQ(LKanjaRock_TasksGone(), True);
    EXPECT_EQ(LKanjaRock_Reset(), True);
    EXPECT_FALSE(platform::databaseExists(iniFileLabelDB));
}

TEST_F(ServerLockRecordsTest, RunningProgramsAreSeenWhateverTheControlAndAKilledTasksClaimCountsForNothing)
{
    writeBytes("go", {});
    expectRunningProgramsSeen(
        boxes, path(QString()), location, [this](const QString &name) { return folder(name) + QStringLiteral("/LKanjaRock.dat"); },
        [this] {
            QByteArray rows;
            for (int n = 1; n <= 51; ++n)
                rows += row(n).toUtf8() + '\n';
            return rows;
        });
    EXPECT_EQ(row(2), QStringLiteral("|||||"));
}

// The server restarts as a power cut ends it while a task waits for its clerk (a box on its screen:
// no step and no tick runs). Within seconds the task holds its running mark again by itself, so
// another task is refused its patient, and a lock reset from another folder names it by its slot
// and changes nothing (until then the reset refuses to look: see the server's own tests). The
// task's next lock step works without a box (a box would end it).
TEST_F(ServerLockRecordsTest, AfterAServerRestartAWaitingTaskIsHeldAgainAndALockResetNamesIt)
{
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    writeBytes("go", {});
    const QString go = path(QString());
    ScriptedTask a(go, QStringLiteral("PCA"), location, folder(QStringLiteral("a")) + QStringLiteral("/LKanjaRock.dat"));
    EXPECT_EQ(a.ask("start"), "slot 2 0001");
    EXPECT_EQ(a.ask("lock 2001"), "lock -1 2 0001");
    const QString before = row(2);

    server.stop(true);
    server.start(false);
    ASSERT_TRUE(server.running());
    // The waiting task takes its hold again by itself; the server is asked until it holds it.
    const qint32 running = platform::serverLockKey(location, QStringLiteral("soltena.running."));
    QElapsedTimer clock;
    clock.start();
    std::vector<QString> holders;
    while (holders.size() != 1 && clock.elapsed() < 3000 * platform::serverHoldRetakeSeconds) {
        try {
            holders = platform::serverHolders(location, running, 1);
        } catch (const platform::PlatformError &) { // 3218 while it is still taking it again
        }
        if (holders.size() != 1)
            QThread::msleep(100);
    }
    ASSERT_EQ(holders.size(), 1u);
    ScriptedTask b(go, QStringLiteral("PCB"), location, folder(QStringLiteral("b")) + QStringLiteral("/LKanjaRock.dat"));
    EXPECT_EQ(b.ask("start"), "slot 3 0001");
    EXPECT_EQ(b.ask("lock 2001"), "lock 3 3 0001");
    EXPECT_EQ(b.ask("end"), "end -1");
    const QString title = QStringLiteral("ソルテナ　メッセージ");
    boxes.expect(QStringLiteral("次の業務が動作中です。\r\n　PCA (1)　患者番号 0000002001\r\n"
                                "業務を終了してから、もう一度実行して下さい。"),
                 platform::vbOK, title);
    EXPECT_EQ(LKanjaRock_Reset(), False);
    EXPECT_EQ(row(2), before);

    EXPECT_EQ(a.ask("lock 2002"), "lock -1 2 0001");
    EXPECT_EQ(a.ask("end"), "end -1");
}

// A management run right after the server reset every session (one of its processes killed), while
// one workstation has taken its hold again and another is still taking it (its program held
// still): the run is refused, and its box names both, the one it waits for as reconnecting, never
// an unknown program; once only the reconnecting one is left, its 3218 box names that one.
TEST_F(ServerLockRecordsTest, AManagementRunThatWaitsForAWorkstationTakingItsHoldAgainNamesIt)
{
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    // From the first look after the reset to the last hold below is one window of waiting for the
    // reconnecting workstation; a busy machine (sanitizers, two cores) can take longer than the
    // shipped five seconds over the steps between, and the run would then rightly take it over.
    const int shippedWindow = platform::serverHoldRetakeSeconds;
    platform::serverHoldRetakeSeconds = 60;
    const auto restore = qScopeGuard([&] { platform::serverHoldRetakeSeconds = shippedWindow; });
    writeBytes("go", {});
    const QString go = path(QString());
    ScriptedTask a(go, QStringLiteral("PCA"), location, folder(QStringLiteral("a")) + QStringLiteral("/LKanjaRock.dat"));
    EXPECT_EQ(a.ask("start"), "slot 2 0001");
    EXPECT_EQ(a.ask("lock 2001"), "lock -1 2 0001");
    ScriptedTask c(go, QStringLiteral("PCC"), location, folder(QStringLiteral("c")) + QStringLiteral("/LKanjaRock.dat"));
    EXPECT_TRUE(c.ask("start").startsWith(QStringLiteral("slot 3 "))) << "the second task's slot";
    c.pause();
    server.crashBackend(true);
    const qint32 running = platform::serverLockKey(location, QStringLiteral("soltena.running."));
    QElapsedTimer clock;
    clock.start();
    std::vector<QString> holders, awaited;
    // A workstation's record names its new session a moment after it holds its lock again: until
    // then it is awaited as well as seen holding.
    while ((holders.size() != 1 || awaited.size() != 1) && clock.elapsed() < 60000) {
        QThread::msleep(200);
        try {
            holders = platform::serverHolders(location, running, 1, &awaited);
        } catch (const platform::PlatformError &) {
        }
    }
    ASSERT_EQ(holders.size(), 1u);
    ASSERT_EQ(awaited.size(), 1u) << QStringList(awaited.begin(), awaited.end()).join(u", ").toStdString();

    ComputerName = QStringLiteral("PCM");
    const QString reconnecting = QStringLiteral("（サーバーに接続し直しています）");
    boxes.expectContaining(QStringLiteral("次の業務が動作中です。"), platform::vbOK);
    EXPECT_FALSE(LKanjaRock_Hold(QStringLiteral("Admintra"), HoldStrength::Exclusive));
    const QString refused = boxes.log().back().text;
    EXPECT_TRUE(refused.contains(QStringLiteral("　PCA (1)　患者番号 0000002001"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QRegularExpression(QStringLiteral("PCC[^\r]*") + reconnecting))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(QStringLiteral("不明なプログラム"))) << refused.toStdString();

    EXPECT_EQ(a.ask("end"), "end -1");
    boxes.expectContaining(QStringLiteral("(ｴﾗｰｺｰﾄﾞ= 3218)"), platform::vbOK);
    EXPECT_FALSE(LKanjaRock_Hold(QStringLiteral("Admintra"), HoldStrength::Exclusive));
    const QString waiting = boxes.log().back().text;
    EXPECT_TRUE(waiting.contains(QRegularExpression(QStringLiteral("\\(ｴﾗｰｺｰﾄﾞ= 3218\\)\r\n[^\r]*PCC[^\r]*") + reconnecting)))
        << waiting.toStdString();
    c.resume();
    EXPECT_EQ(c.ask("end"), "end -1");
}

// The mark of a task's slot is kept on its program's hold link. While that link is away another
// session takes the slot's mark: once the link is made again the hold is held and the slot's mark
// is not, so the task does not count it as its own (another task's look finds it taken by that
// session), and takes it again once that session lets go.
TEST_F(ServerLockRecordsTest, ASlotMarkTakenElsewhereWhileTheHoldsLinkWasAwayIsNotHeld)
{
    ComputerName = QStringLiteral("PCA");
    ASSERT_TRUE(LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared));
    ASSERT_EQ(LKanjaRock_Open(1), True);
    QString none;
    ASSERT_EQ(LKanjaRock_Control(1, QDateTime::currentDateTime(), none, {}), True);
    ASSERT_EQ(KanjaRockSlotNo, 2);
    std::unique_ptr<KanjaRockStore> another = KanjaRockStore_For(location, {});
    ASSERT_TRUE(another->open(KanjaRockOpen::Existing));
    EXPECT_TRUE(another->marked(2));
    EXPECT_FALSE(KanjaRockStorage->marked(2));

    const qint32 running = platform::serverLockKey(location, QStringLiteral("soltena.running."));
    const qint32 slotKey = platform::serverLockKey(location, QStringLiteral("soltena.LKanjaRock."));
    platform::Workspace otherSide = platform::DBEngine::CreateWorkspace(QStringLiteral("Other"));
    platform::Database other = otherSide.OpenDatabase(location);
    const auto ask = [&](const char *sql, const QVariantList &params) {
        platform::Recordset rs = other.OpenRecordset(QString::fromLatin1(sql), params);
        return platform::daoText(rs.Fields(QStringLiteral("v")));
    };
    EXPECT_TRUE(testing_support::cutHoldLink(other, QStringLiteral("Soltena|0001|%"), [&] {
        EXPECT_EQ(ask("SELECT pg_try_advisory_lock(?, 2)::text AS v", {slotKey}), QStringLiteral("true"));
        EXPECT_FALSE(KanjaRockStorage->marked(2)); // the link away: still the task's own
    }));
    QElapsedTimer clock;
    clock.start();
    while (platform::serverHolders(location, running, 1).empty() && clock.elapsed() < 5000)
        QThread::msleep(100);
    ASSERT_EQ(platform::serverHolders(location, running, 1).size(), 1u);
    EXPECT_TRUE(KanjaRockStorage->marked(2));
    EXPECT_FALSE(KanjaRockStorage->mark(2));

    EXPECT_EQ(ask("SELECT pg_advisory_unlock(?, 2)::text AS v", {slotKey}), QStringLiteral("true"));
    EXPECT_FALSE(another->marked(2));
    EXPECT_TRUE(KanjaRockStorage->mark(2));
    EXPECT_TRUE(another->marked(2));
    EXPECT_FALSE(KanjaRockStorage->marked(2));
    another->close();
    other.Close();
    EXPECT_EQ(LKanjaRock_Control(2, QDateTime::currentDateTime(), none, {}), True);
}

// Idle workstations through a server's restart, its slow recovery included (it answers "starting
// up" for ten seconds): the idle tick shows no box while the server cannot answer, and the hold
// and the task's claims come back by themselves; the task's next lock step works without a box.
TEST_F(ServerLockRecordsTest, IdleTicksThroughARestartShowNoBoxAndTheHoldComesBack)
{
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    ComputerName = QStringLiteral("PCA");
    ASSERT_TRUE(LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared));
    ASSERT_EQ(LKanjaRock_Open(1), True);
    QString none;
    ASSERT_EQ(LKanjaRock_Control(1, QDateTime::currentDateTime(), none, {}), True);
    QString patient = QStringLiteral("3001");
    ASSERT_EQ(LKanjaRock_Control(3, QDateTime::currentDateTime(), patient, QStringLiteral("山田")), True);
    const auto tick = [] {
        const KanjaRockIdleTick idle;
        LKanjaRock_UpdateCheck();
    };
    // No box is expected: one would fail the test.
    server.stop(true);
    tick();
    std::thread starting([&] { server.startRecovering(10); });
    QElapsedTimer clock;
    clock.start();
    int ticks = 0;
    while (!server.running() && clock.elapsed() < 60000) {
        tick();
        ++ticks;
        QThread::msleep(500);
    }
    starting.join();
    ASSERT_TRUE(server.running());
    EXPECT_GT(ticks, 10);
    const qint32 running = platform::serverLockKey(location, QStringLiteral("soltena.running."));
    clock.restart();
    std::vector<QString> holders;
    while (clock.elapsed() < 10000) {
        tick();
        try {
            holders = platform::serverHolders(location, running, 1);
        } catch (const platform::PlatformError &) {
        }
        if (holders.size() == 1)
            break;
        QThread::msleep(200);
    }
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_TRUE(holders[0].startsWith(QStringLiteral("Soltena|0001|")));
    EXPECT_TRUE(KanjaRockStorage->marked(2) == false);
    patient = QStringLiteral("3002");
    EXPECT_EQ(LKanjaRock_Control(3, QDateTime::currentDateTime(), patient, QStringLiteral("山田")), True);
    EXPECT_EQ(LKanjaRock_Control(2, QDateTime::currentDateTime(), none, {}), True);
}

// The server ends the hold's session (as it does for a workstation it thinks gone) and a
// management run takes the key before the link is back: the program is told at once with one box
// (OK only) naming the server and the run, and ends through its shut-down; its steps of the claims
// write nothing more and show no box of their own; the rows stay as the management run left them.
TEST_F(ServerLockRecordsTest, AHoldTakenOverEndsTheProgramWithOneBoxAndWritesNothingMore)
{
    ComputerName = QStringLiteral("PCA");
    ASSERT_TRUE(LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared));
    ASSERT_EQ(LKanjaRock_Open(1), True);
    QString none;
    ASSERT_EQ(LKanjaRock_Control(1, QDateTime::currentDateTime(), none, {}), True);
    int ended = 0;
    LKanjaRock_OnHoldLost([&] { ++ended; });
    const QString before = row(2);

    const qint32 running = platform::serverLockKey(location, QStringLiteral("soltena.running."));
    platform::Workspace otherSide = platform::DBEngine::CreateWorkspace(QStringLiteral("Other"));
    platform::Database other = otherSide.OpenDatabase(location);
    const auto ask = [&](const QString &sql, const QVariantList &params) {
        platform::Recordset rs = other.OpenRecordset(sql, params);
        return rs.Eof() ? QString() : platform::daoText(rs.Fields(QStringLiteral("v")));
    };
    const QString management = QStringLiteral("Admintra|0000|4321|20261215090000|PCB");
    boxes.expect(QStringLiteral("データベース '") + platform::databaseShownName(location) +
                     QStringLiteral("' は、サーバーとの接続が切れている間に、次のプログラムがラベルＤＢの作成／初期化、"
                                    "または排他の解除のために使用しました。\r\n　PCB　Admintra　2026/12/15 09:00:00 起動\r\n"
                                    "このプログラムでは、これ以上データを保存できません。処理を終了します。"),
                 platform::vbOK, MsgTitleError, platform::vbOKOnly | platform::vbCritical);
    ASSERT_TRUE(testing_support::takeHoldOver(other, running, QStringLiteral("Soltena|%"), management));
    QElapsedTimer clock;
    clock.start();
    while (ended == 0 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(LKanjaRock_HoldLost());
    // The shut-down's steps of the claims write nothing and show nothing.
    QString patient = QStringLiteral("3001");
    EXPECT_EQ(LKanjaRock_Control(3, QDateTime::currentDateTime(), patient, QStringLiteral("山田")), False);
    EXPECT_EQ(LKanjaRock_Control(2, QDateTime::currentDateTime(), none, {}), False);
    ask(QStringLiteral("SELECT pg_advisory_unlock(?, 1)::text AS v"), {running});
    QThread::sleep(2);
    EXPECT_TRUE(LKanjaRock_HoldLost());
    EXPECT_EQ(row(2), before);
    EXPECT_TRUE(platform::serverHolders(location, running, 1).empty());
    other.Close();
    platform::setServerHoldLostHandler({});
}

// Another session takes a workstation's hold over while the machine is busy: the program notices
// within five seconds of its session's end (the link it makes again is kept while it counts the
// turns that tell a take-over from a run's moment of checking), and its one box names the run as
// the server tells of it: a management run holding the hold, or with its request waiting behind
// another workstation's hold, or a session of some other program by its name and when it connected.
// A start meanwhile is refused naming that run alone, waiting where it waits, not the workstation
// that holds the hold beside it.
TEST_F(ServerLockRecordsTest, AHoldTakenOverOnABusyMachineIsNoticedWithinSecondsNamingTheRunAsTheServerTellsIt)
{
    const qint32 running = platform::serverLockKey(location, QStringLiteral("soltena.running."));
    const QString management = QStringLiteral("Admintra|0000|4321|20261215090000|PCB");
    struct Case {
        const char *what;
        QString run;
        bool beside; // another workstation holds the hold too, so the run waits
    };
    const std::vector<Case> cases = {
        {"a management run holds the hold", management, false},
        {"a management run waits behind another workstation", management, true},
        {"a session of another program", QStringLiteral("psql"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LKanjaRock_RunningMarkDrop();
        ComputerName = QStringLiteral("PCA");
        ASSERT_TRUE(LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared));
        int ended = 0;
        LKanjaRock_OnHoldLost([&] { ++ended; });
        std::unique_ptr<platform::ServerHold> other;
        if (c.beside) {
            other = platform::ServerHold::take(location, running, 1, false, QStringLiteral("Soltena|0001|77|20261215080000|PCC"));
            ASSERT_TRUE(other);
        }
        platform::Workspace runSide = platform::DBEngine::CreateWorkspace(QStringLiteral("Run"));
        platform::Database runs = runSide.OpenDatabase(location);
        platform::Database watch = runSide.OpenDatabase(location);
        const auto value = [](platform::Database &db, const QString &sql, const QVariantList &params = {}) {
            platform::Recordset rs = db.OpenRecordset(sql, params);
            return rs.Eof() ? QString() : platform::daoText(rs.Fields(QStringLiteral("v")));
        };
        QString run = QStringLiteral("　PCB　Admintra　2026/12/15 09:00:00 起動");
        if (c.run != management) // its own socket: no address
            run = QStringLiteral("　サーバーのツールのセッション（アプリケーション名 ") + c.run + QStringLiteral("、ユーザー ") +
                  value(runs, QStringLiteral("SELECT current_user::text AS v")) +
                  QStringLiteral("、接続元 サーバーのコンピュータ）　") +
                  QDateTime::fromSecsSinceEpoch(
                      value(runs, QStringLiteral("SELECT extract(epoch FROM backend_start)::bigint::text AS v FROM pg_stat_activity "
                                                 "WHERE pid = pg_backend_pid()"))
                          .toLongLong())
                      .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) +
                  QStringLiteral(" 起動");
        if (c.beside)
            run += QStringLiteral("　（動作中の業務の終了を待っています）");
        boxes.expect(QStringLiteral("データベース '") + platform::databaseShownName(location) +
                         QStringLiteral("' は、サーバーとの接続が切れている間に、次のプログラムがラベルＤＢの作成／初期化、"
                                        "または排他の解除のために使用しました。\r\n") +
                         run + QStringLiteral("\r\nこのプログラムでは、これ以上データを保存できません。処理を終了します。"),
                     platform::vbOK, MsgTitleError, platform::vbOKOnly | platform::vbCritical);
        BusyMachine busy;
        ASSERT_TRUE(testing_support::takeHoldOver(runs, running, QStringLiteral("Soltena|%|PCA"), c.run, [&] {
            // The server sessions the workstation's keeper has while it counts its turns.
            std::set<QString> sessions;
            QElapsedTimer clock;
            clock.start();
            while (ended == 0 && clock.elapsed() < 30000) {
                QCoreApplication::processEvents();
                const QString pid =
                    value(watch, QStringLiteral("SELECT pid::text AS v FROM pg_stat_activity WHERE application_name LIKE 'Soltena|%|PCA'"));
                if (!pid.isEmpty())
                    sessions.insert(pid);
                QThread::msleep(20);
            }
            EXPECT_EQ(ended, 1);
            EXPECT_LE(clock.elapsed(), 5000);
            EXPECT_LE(sessions.size(), 1u);
            LKanjaRock_RunningMarkDrop();
            ComputerName = QStringLiteral("PCD");
            boxes.expect(QStringLiteral("次のプログラムがラベルＤＢの作成／初期化、または排他の解除を実行中です。\r\n") + run +
                             QStringLiteral("\r\nその処理が終わってから、もう一度起動して下さい。"),
                         platform::vbOK, MsgTitleNormal, platform::vbOKOnly | platform::vbExclamation);
            EXPECT_FALSE(LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared));
            other.reset(); // the run takes the hold
        }));
        EXPECT_EQ(value(runs, QStringLiteral("SELECT pg_advisory_unlock(?, 1)::text AS v"), {running}), QStringLiteral("true"));
        runs.Close();
        watch.Close();
    }
    platform::setServerHoldLostHandler({});
}

// A workstation cut off by a crash of the server is not back when the lock reset asks whether its
// task is over: いいえ leaves it untouched, so it takes its hold again when it comes back and goes
// on working; はい takes it over, and its record says so for when it comes back.
TEST_F(ServerLockRecordsTest, AResetTakesOverTheWorkstationsNotBackOnlyOnceItsQuestionIsAnsweredYes)
{
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    // The workstation is past its time to take its hold again, and not yet forgotten as ended.
    const int shippedRetake = platform::serverHoldRetakeSeconds, shippedForget = platform::serverForgetEndedSeconds;
    platform::serverHoldRetakeSeconds = 1;
    platform::serverForgetEndedSeconds = 3600;
    const auto restore = qScopeGuard([&] {
        platform::serverHoldRetakeSeconds = shippedRetake;
        platform::serverForgetEndedSeconds = shippedForget;
    });
    const qint32 running = platform::serverLockKey(location, QStringLiteral("soltena.running."));
    const auto takenOver = [&] {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(location);
        platform::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT string_agg(split_part(taken_by, '|', 1), ' ')::text AS v FROM public.soltena_running "
                           "WHERE taken_by IS NOT NULL"));
        const QString by = platform::daoText(rs.Fields(QStringLiteral("v")));
        db.Close();
        return by;
    };
    // The workstation's hold and slot are lost with the server's sessions while it stands still;
    // once it is no longer waited for, the reset is asked for.
    const auto cutOff = [&](ScriptedTask &task) {
        task.pause();
        server.crashBackend(true);
        std::vector<QString> awaited{QString()};
        QElapsedTimer clock;
        clock.start();
        while (!awaited.empty() && clock.elapsed() < testing_support::awaited()) {
            awaited.clear();
            try {
                platform::serverHolders(location, running, 1, &awaited);
            } catch (const platform::PlatformError &) {
                awaited.push_back(QString());
            }
            QThread::msleep(200);
        }
        EXPECT_TRUE(awaited.empty()) << "timed out: the workstation was still awaited";
    };
    const QString question = QStringLiteral("各コンピュータで業務が終了していることを確認しましたか？");
    writeBytes("go", {});
    ScriptedTask a(path(QString()), QStringLiteral("PCA"), location, folder(QStringLiteral("a")) + QStringLiteral("/LKanjaRock.dat"));
    ASSERT_EQ(a.ask("start"), "slot 2 0001");
    ASSERT_EQ(a.ask("lock 2001"), "lock -1 2 0001");
    ComputerName = QStringLiteral("PCM");

    cutOff(a);
    {
        const ExclusiveRun alone(QStringLiteral("Wipelatch"));
        ASSERT_TRUE(alone.held());
        boxes.expectContaining(QStringLiteral("　PCA (1)　患者番号 0000002001\r\n") + question, platform::vbNo);
        EXPECT_EQ(LKanjaRock_Reset(), False);
    }
    EXPECT_EQ(takenOver(), QString());
    a.resume();
    const auto holdsAgain = [&] {
        const std::vector<QString> names = platform::serverHolders(location, running, 1);
        return std::any_of(names.begin(), names.end(), [](const QString &n) { return n.endsWith(QStringLiteral("|PCA")); });
    };
    QElapsedTimer clock;
    clock.start();
    while (!holdsAgain() && clock.elapsed() < testing_support::awaited())
        QThread::msleep(100);
    ASSERT_TRUE(holdsAgain()) << "timed out: the workstation did not take its hold again";
    EXPECT_EQ(takenOver(), QString());
    EXPECT_EQ(a.ask("lock 2001"), "lock -1 2 0001"); // its claim goes on, written again

    cutOff(a);
    {
        const ExclusiveRun alone(QStringLiteral("Wipelatch"));
        ASSERT_TRUE(alone.held());
        boxes.expectContaining(question, platform::vbYes);
        EXPECT_EQ(LKanjaRock_Reset(), True);
        EXPECT_EQ(takenOver(), QStringLiteral("Wipelatch"));
    }
    EXPECT_EQ(row(2), QStringLiteral("|||||"));
    a.kill();
}

// A lock reset whose hold was taken over by a session of the server's own tools (an administrator's
// psql) while its link was away is refused naming that session as the server tells of it, never
// with a bare 3218.
TEST_F(ServerLockRecordsTest, AResetRefusedAfterASessionOfTheServersToolsTookItsHoldNamesTheSession)
{
    const qint32 running = platform::serverLockKey(location, QStringLiteral("soltena.running."));
    ComputerName = QStringLiteral("PCW");
    ASSERT_TRUE(LKanjaRock_Hold(QStringLiteral("Wipelatch"), HoldStrength::Shared));
    platform::Workspace side = platform::DBEngine::CreateWorkspace(QStringLiteral("Psql"));
    platform::Database psql = side.OpenDatabase(location);
    platform::Recordset login = psql.OpenRecordset(QStringLiteral("SELECT current_user::text AS v"));
    const QString role = platform::daoText(login.Fields(QStringLiteral("v")));
    ASSERT_TRUE(testing_support::takeHoldOver(psql, running, QStringLiteral("Wipelatch|%|PCW"), QStringLiteral("psql")));
    QElapsedTimer clock;
    clock.start();
    while (!LKanjaRock_HoldLost() && clock.elapsed() < 30000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    ASSERT_TRUE(LKanjaRock_HoldLost());
    boxes.expectContaining(QStringLiteral("(ｴﾗｰｺｰﾄﾞ= 3218)"), platform::vbOK);
    EXPECT_FALSE(ExclusiveRun(QStringLiteral("Wipelatch")).held());
    const QString refused = boxes.log().back().text;
    EXPECT_TRUE(refused.contains(QStringLiteral("(ｴﾗｰｺｰﾄﾞ= 3218)\r\n　サーバーのツールのセッション（アプリケーション名 psql、ユーザー ") +
                                 role + QStringLiteral("、接続元 サーバーのコンピュータ）")))
        << refused.toStdString();
    psql.Close();
}

// A session of another login, whose address and start the server keeps from the system's login, is
// named by what the server tells: its application name and its login, and that the rest is not told.
TEST_F(ServerLockRecordsTest, ASessionOfAnotherLoginIsNamedByItsNameAndLogin)
{
    platform::ServerSession session{QStringLiteral("takeover_psql")};
    session.role = QStringLiteral("postgres");
    session.hidden = true;
    const RunningProgram p = RunningProgram::of(session);
    EXPECT_EQ(p.program, QStringLiteral("サーバーのツールのセッション（アプリケーション名 takeover_psql、ユーザー postgres。"
                                        "接続元と接続時刻は、このログインには示されません）"));
    EXPECT_TRUE(p.computer.isEmpty());
    EXPECT_FALSE(p.started.isValid());
}
