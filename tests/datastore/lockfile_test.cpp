#include "support/fixture.h"

#include "lock_tasks.h"

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LKanjaRockStore.h"
#include "platform/files/codepage.h"
#include "platform/files/recordfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace soltena;
using platform::False;
using platform::True;

namespace {

const QDateTime T0(QDate(2005, 5, 7), QTime(10, 0, 0));
const QDateTime T5(QDate(2005, 5, 7), QTime(10, 0, 5));

// One record as the file holds it, built field by field (the patient name in Shift-JIS).
QByteArray record(const char *computer, const char *seq, const char *time, const char *type, const char *no = "",
                  const QString &name = {})
{
    auto pad = [](const QByteArray &b, int n) { return b.leftJustified(n, ' ', true); };
    return pad(computer, 16) + pad(seq, 4) + pad(time, 19) + pad(type, 1) + pad(no, 10) +
           pad(platform::toCP932(name), 20) + "\r\n";
}

const QByteArray FreeSlot = record("", "0000", "", "0");
const QByteArray BlankHeader = record("", "0000", "", "");

// A file as the lock reset leaves it, with some slots filled in.
QByteArray lockFile(const QMap<int, QByteArray> &filled = {}, const QByteArray &header = BlankHeader)
{
    QByteArray file = header;
    for (int n = 2; n <= 51; ++n)
        file += filled.value(n, FreeSlot);
    return file;
}

QByteArray recordOf(const QByteArray &file, int n) { return file.mid((n - 1) * 72, 72); }

class LockFileTest : public LockRecordsTest {
protected:
    void SetUp() override
    {
        LockRecordsTest::SetUp();
        ComputerName = QStringLiteral("PC01");
    }

    // A task starting on `computer`: a fresh program state, the file opened and the task registered.
    int16_t startTask(const char *computer, int16_t updateMode = -1, const QDateTime &time = T0)
    {
        LKanjaRock_Init();
        ComputerName = QString::fromLatin1(computer);
        UpdateMode = updateMode;
        LKanjaRock_Open(1);
        QString no;
        return LKanjaRock_Control(1, time, no, {});
    }
    int16_t lock(const QString &number, const QString &name = {}, const QDateTime &time = T5)
    {
        QString no = number;
        return LKanjaRock_Control(3, time, no, name);
    }
    QByteArray file() const { return readBytes("LKanjaRock.dat"); }
    // The tasks of these slots run (in this process, through an open file of their own).
    void running(std::initializer_list<int> records)
    {
        if (!others.isOpen())
            others.open(path(QStringLiteral("LKanjaRock.dat")), 72);
        for (int n : records)
            ASSERT_TRUE(others.holdMark(n)) << n;
    }
    platform::RecordFile others;
};

} // namespace

TEST_F(LockFileTest, RecordsKeepTheirByteLayout)
{
    KanjaRockRecord r;
    r.ComputerName = QStringLiteral("PC01");
    r.TaskSeq = QStringLiteral("0002");
    r.TimeStamp = KanjaRock_TimeText(T5);
    r.TaskType = QStringLiteral("2");
    r.KanjaNo = QStringLiteral("0000000123");
    r.KanjaName = QStringLiteral("山田太郎山田太郎山田太郎"); // 24 bytes: cut at 20
    r.CrLf = QStringLiteral("\r\n");
    const QByteArray bytes = KanjaRockRecord_Bytes(r);
    EXPECT_EQ(bytes, record("PC01", "0002", "2005/05/07 10:00:05", "2", "0000000123", QStringLiteral("山田太郎山田太郎山田")));
    ASSERT_EQ(bytes.size(), 72);

    const KanjaRockRecord back = KanjaRockRecord_Parse(bytes);
    EXPECT_EQ(back.ComputerName, QStringLiteral("PC01").leftJustified(16));
    EXPECT_EQ(back.KanjaName, QStringLiteral("山田太郎山田太郎山田").leftJustified(20)); // a field of 20 characters
    EXPECT_EQ(KanjaRockRecord_Bytes(back), bytes);

    // A record beyond the end of the file reads as blanks: a free slot.
    const KanjaRockRecord missing = KanjaRockRecord_Parse(QByteArray("PC09"));
    EXPECT_EQ(missing.ComputerName, QStringLiteral("PC09").leftJustified(16));
    EXPECT_EQ(missing.TaskSeq, QStringLiteral("    "));

    EXPECT_EQ(KanjaRockRecord_Bytes(KanjaRockRecord_FreeSlot()),
              QByteArray(16, ' ') + "0000" + QByteArray(19, ' ') + "0" + QByteArray(30, ' ') + "\r\n");
}

TEST_F(LockFileTest, TasksTakeTheLowestFreeSlotAndNumberPerComputer)
{
    writeBytes("LKanjaRock.dat", lockFile());
    struct Step {
        const char *computer;
        int16_t mode;
        int slot;
        const char *seq;
        const char *type;
    } const steps[] = {
        {"PC01", -1, 2, "0001", "2"},
        {"PC02", 0, 3, "0001", "1"},
        {"PC01", 1, 4, "0002", "1"},
        {"PC02", -1, 5, "0002", "2"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.slot);
        EXPECT_EQ(startTask(s.computer, s.mode), True);
        EXPECT_EQ(KanjaRockSlotNo, s.slot);
        EXPECT_EQ(recordOf(file(), s.slot), record(s.computer, s.seq, "2005/05/07 10:00:00", s.type));
        EXPECT_EQ(KanjaRockOwn.TaskSeq, QString::fromLatin1(s.seq));
    }

    // A freed slot in the middle is taken first; a stale slot "0007" of PC03 raises its numbers.
    QByteArray f = file();
    f.replace(2 * 72, 72, FreeSlot);
    f.replace(40 * 72, 72, record("PC03", "0007", "2005/05/06 09:00:00", "2"));
    writeBytes("LKanjaRock.dat", f);
    EXPECT_EQ(startTask("PC03"), True);
    EXPECT_EQ(KanjaRockSlotNo, 3);
    EXPECT_EQ(recordOf(file(), 3), record("PC03", "0008", "2005/05/07 10:00:00", "2"));

    // A computer name that only starts like another one is a different computer.
    EXPECT_EQ(startTask("PC0"), True);
    EXPECT_EQ(KanjaRockOwn.TaskSeq, QStringLiteral("0001"));
}

TEST_F(LockFileTest, MissingOrShortFileStartsBlank)
{
    EXPECT_EQ(startTask("PC01"), True);
    EXPECT_EQ(KanjaRockSlotNo, 2);
    // The header the file lacked is written in its blank form, so the file stays lines of text.
    EXPECT_EQ(file(), BlankHeader + record("PC01", "0001", "2005/05/07 10:00:00", "2"));

    EXPECT_EQ(startTask("PC02"), True);
    EXPECT_EQ(KanjaRockSlotNo, 3);
    EXPECT_EQ(file().size(), 3 * 72);
}

TEST_F(LockFileTest, FullFileEndsTheTaskAndWritesNothing)
{
    QMap<int, QByteArray> taken;
    for (int n = 2; n <= 51; ++n)
        taken[n] = record(n % 2 ? "PC01" : "PC02", QByteArray::number(n).rightJustified(4, '0'), "2005/05/07 09:00:00", "1");
    const QByteArray full = lockFile(taken);
    writeBytes("LKanjaRock.dat", full);
    boxes.expect(QStringLiteral("\r\n「 ソルテナ」は，ｍａｘ50業務しか起動できません。\r\n本業務を停止します。"), platform::vbOK,
                 QStringLiteral("ソルテナ　エラーメッセージ"), platform::vbOKOnly);
    EXPECT_EQ(expectEnd([this] { startTask("PC01"); }), 0);
    EXPECT_EQ(file(), full);
    EXPECT_FALSE(LKanjaRock_IsOpen());
    EXPECT_EQ(KanjaRockSlotNo, 0);
}

TEST_F(LockFileTest, UpdateTaskHoldingAPatientRefusesItToOthers)
{
    const QByteArray holder = record("PC02", "0001", "2005/05/07 09:00:00", "2", "0000000123", QStringLiteral("山田"));
    const QByteArray reader = record("PC03", "0001", "2005/05/07 09:00:00", "1", "0000000456");
    writeBytes("LKanjaRock.dat", lockFile({{2, holder}, {3, reader}}));
    running({2, 3});
    ASSERT_EQ(startTask("PC01"), True); // also task "0001", but of another computer
    ASSERT_EQ(KanjaRockSlotNo, 4);

    QString no = QStringLiteral(" 123 ");
    EXPECT_EQ(LKanjaRock_Control(3, T5, no, {}), 3);
    EXPECT_EQ(no, QStringLiteral("0000000123"));
    EXPECT_EQ(recordOf(file(), 4), record("PC01", "0001", "2005/05/07 10:00:00", "2")); // unchanged
    EXPECT_EQ(KanjaRockOwn.TimeStamp, QStringLiteral("2005/05/07 10:00:00"));

    // A patient held by a type "1" task is granted, and both slots name it.
    EXPECT_EQ(lock(QStringLiteral("456"), QStringLiteral("佐藤花子")), True);
    EXPECT_EQ(recordOf(file(), 4), record("PC01", "0001", "2005/05/07 10:00:05", "2", "0000000456", QStringLiteral("佐藤花子")));
    EXPECT_EQ(recordOf(file(), 3), reader);
    EXPECT_EQ(KanjaRockOwn.TimeStamp, QStringLiteral("2005/05/07 10:00:05"));

    // Its own patient is granted again with a new time; a lock replaces the patient held before.
    const QDateTime later = T5.addSecs(60);
    EXPECT_EQ(lock(QStringLiteral("456"), QStringLiteral("佐藤花子"), later), True);
    EXPECT_EQ(recordOf(file(), 4), record("PC01", "0001", "2005/05/07 10:01:05", "2", "0000000456", QStringLiteral("佐藤花子")));
    EXPECT_EQ(lock(QStringLiteral("789")), True);
    EXPECT_EQ(recordOf(file(), 4), record("PC01", "0001", "2005/05/07 10:00:05", "2", "0000000789"));

    // Any task, of any type, is refused the patient of a type "2" task that runs.
    const QByteArray mine = recordOf(file(), 4);
    EXPECT_EQ(startTask("PC03", 1), True);
    running({4});
    EXPECT_EQ(lock(QStringLiteral("789")), 3);
    EXPECT_EQ(lock(QStringLiteral("123")), 3);
    EXPECT_EQ(recordOf(file(), 4), mine);

    // An empty number, and one that becomes "0000000000", is never in use.
    QByteArray f = file();
    f.replace(5 * 72, 72, record("PC04", "0001", "2005/05/07 09:00:00", "2", "0000000000"));
    f.replace(6 * 72, 72, record("PC05", "0001", "2005/05/07 09:00:00", "2", ""));
    writeBytes("LKanjaRock.dat", f);
    running({6, 7});
    EXPECT_EQ(lock(QStringLiteral("0")), True);
    EXPECT_EQ(lock(QStringLiteral("  ")), True);
    iniKanjaNoAttri = 1; // alphanumeric numbers: a blank number is still no patient
    EXPECT_EQ(lock(QString()), True);
    iniKanjaNoAttri = 0;

    // The claim of a task that is gone (it holds no mark) is no claim; its slot stays for a reset.
    others.dropMark(2);
    EXPECT_EQ(lock(QStringLiteral("123")), True);
    EXPECT_EQ(recordOf(file(), 2), holder);
}

TEST_F(LockFileTest, ReleaseAndEndLeaveExactRecords)
{
    writeBytes("LKanjaRock.dat", lockFile());
    ASSERT_EQ(startTask("PC01"), True);
    ASSERT_EQ(lock(QStringLiteral("42"), QStringLiteral("鈴木一郎")), True);
    QString none;
    EXPECT_EQ(LKanjaRock_Control(4, T5.addSecs(30), none, {}), True);
    EXPECT_EQ(recordOf(file(), 2), record("PC01", "0001", "2005/05/07 10:00:35", "2"));
    EXPECT_EQ(KanjaRockSlot.KanjaName, QString(20, u' '));

    EXPECT_EQ(LKanjaRock_Control(2, T5, none, {}), True);
    EXPECT_EQ(file(), lockFile()); // the slot reads free again, byte for byte
    EXPECT_EQ(KanjaRockSlotNo, 0);
    LKanjaRock_Open(6);
    EXPECT_FALSE(LKanjaRock_IsOpen());

    // After its end the task has no slot: a lock or release cannot be recorded.
    EXPECT_EQ(lock(QStringLiteral("42")), False);
    EXPECT_EQ(file(), lockFile());
}

TEST_F(LockFileTest, HeaderStampTellsOtherTasksOfSavesAndDeletes)
{
    writeBytes("LKanjaRock.dat", lockFile());
    ASSERT_EQ(startTask("PC02"), True); // task B
    const QByteArray taskB = recordOf(file(), 2);
    ASSERT_EQ(startTask("PC01"), True); // task A, own time 10:00:00
    EXPECT_EQ(LKanjaRock_UpdateCheck(), False); // a blank header is earlier than any time

    // Task B saves at 10:00:05: it stamps the header and releases with the same time.
    const KanjaRockRecord ownA = KanjaRockOwn;
    const int16_t slotA = KanjaRockSlotNo;
    KanjaRockOwn = KanjaRockRecord_Parse(taskB);
    KanjaRockSlotNo = 2;
    LKanjaRock_Header(1, T5);
    QString none;
    ASSERT_EQ(LKanjaRock_Control(4, T5, none, {}), True);
    EXPECT_EQ(recordOf(file(), 1), record("", "0000", "2005/05/07 10:00:05", ""));
    EXPECT_EQ(LKanjaRock_UpdateCheck(), False); // its own save is no news to task B

    KanjaRockOwn = ownA;
    KanjaRockSlotNo = slotA;
    EXPECT_EQ(LKanjaRock_UpdateCheck(), True);
    EXPECT_EQ(KanjaRockHeader.TimeStamp, QStringLiteral("2005/05/07 10:00:05"));
    ASSERT_EQ(lock(QStringLiteral("1"), {}, T5.addSecs(1)), True); // task A opens a patient: its time moves on
    EXPECT_EQ(LKanjaRock_UpdateCheck(), False);

    // With the lock file not in use the header is neither read nor written.
    iniKanjaRockControl = 0;
    const QByteArray before = file();
    LKanjaRock_Header(1, T5.addSecs(99));
    EXPECT_EQ(LKanjaRock_UpdateCheck(), False);
    EXPECT_EQ(file(), before);
}

TEST_F(LockFileTest, LockFileNotInUseIsOpenedButNeverReadOrWritten)
{
    iniKanjaRockControl = 0;
    LKanjaRock_Open(1);
    EXPECT_TRUE(LKanjaRock_IsOpen());
    QString no = QStringLiteral("123");
    for (int16_t mode : {1, 3, 4, 2, 9})
        EXPECT_EQ(LKanjaRock_Control(mode, T0, no, {}), True);
    EXPECT_EQ(no, QStringLiteral("123")); // not even brought to its stored form
    EXPECT_EQ(KanjaRockSlotNo, 0);
    LKanjaRock_Open(6);
    EXPECT_EQ(file(), QByteArray()); // created empty, never written
}

TEST_F(LockFileTest, FailedStepsShowTheBoxAndCancelNeverLocks)
{
    const QString title = QStringLiteral("ソルテナ　エラーメッセージ");
    const QString notOpen = QStringLiteral("(ﾌｧｲﾙNo= 105  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 52)");
    writeBytes("LKanjaRock.dat", lockFile());
    ASSERT_EQ(startTask("PC01"), True);
    LKanjaRock_Open(6);

    // Cancel: the patient is reported as not locked, and nothing is written.
    boxes.expectContaining(notOpen, platform::vbCancel, title);
    EXPECT_EQ(lock(QStringLiteral("5")), False);
    boxes.expectContaining(notOpen, platform::vbCancel, title);
    QString none;
    EXPECT_EQ(LKanjaRock_Control(4, T5, none, {}), False);
    EXPECT_EQ(KanjaRockOwn.TimeStamp, QStringLiteral("2005/05/07 10:00:00"));

    // Retry runs the scan again once the file can be read.
    boxes.expectContaining(notOpen, platform::vbRetry, title);
    platform::setBoxResponder([this](const platform::BoxCall &call) {
        LKanjaRock_Open(1);
        return boxes.respond(call);
    });
    EXPECT_EQ(lock(QStringLiteral("5")), True);
    EXPECT_EQ(recordOf(file(), 2), record("PC01", "0001", "2005/05/07 10:00:05", "2", "0000000005"));
    platform::setBoxResponder([this](const platform::BoxCall &call) { return boxes.respond(call); });

    // An open that fails leaves the file closed after Cancel.
    LKanjaRock_Open(6);
    iniFileLKanjaRockdat = QStringLiteral(".\\nofolder\\LKanjaRock.dat");
    boxes.expectContaining(QStringLiteral("ｴﾗｰｺｰﾄﾞ= 76)"), platform::vbCancel, title);
    LKanjaRock_Open(1);
    EXPECT_FALSE(LKanjaRock_IsOpen());
}

TEST_F(LockFileTest, FatalEndSignsTheTaskOff)
{
    writeBytes("LKanjaRock.dat", lockFile());
    ASSERT_EQ(startTask("PC01"), True);
    ASSERT_EQ(lock(QStringLiteral("7")), True);
    LKanjaRock_Open(6); // the fatal paths close the file before they end the program
    EXPECT_EQ(expectEnd([] { platform::End(); }), 0);
    EXPECT_EQ(file(), lockFile());
    EXPECT_FALSE(LKanjaRock_IsOpen());
}


TEST_F(LockFileTest, ConcurrentProcessesNeverShareASlotOrAPatient)
{
    writeBytes("LKanjaRock.dat", lockFile());
    QStringList computers;
    for (int i = 0; i < 10; ++i)
        computers << (i % 2 ? QStringLiteral("PC01") : QStringLiteral("PC02"));

    // All ask for one patient at once: one is granted, the others are refused.
    const QStringList outputs = runLockTasks(path(QString()), {path(QStringLiteral("LKanjaRock.dat"))}, computers, 0);
    std::set<int> records;
    std::map<QString, std::set<int>> numbers;
    int granted = 0, refused = 0;
    for (int i = 0; i < outputs.size(); ++i) {
        const QStringList words = outputs[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_EQ(words.size(), 5) << outputs[i].toStdString();
        records.insert(words[1].toInt());
        numbers[computers[i]].insert(words[2].toInt());
        granted += words[4] == QStringLiteral("-1");
        refused += words[4] == QStringLiteral("3");
    }
    EXPECT_EQ(records, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(numbers[QStringLiteral("PC01")], (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(numbers[QStringLiteral("PC02")], (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(refused, 9);
    const QByteArray f = file();
    int holding = 0;
    for (int n = 2; n <= 51; ++n)
        holding += recordOf(f, n).mid(40, 10) == "0000000001";
    EXPECT_EQ(holding, 1);

    // Many rounds of locks and releases over three patients: no patient ever has two update
    // tasks, and every task signs off, leaving the file as it was.
    writeBytes("LKanjaRock.dat", lockFile());
    int grants = 0;
    for (const QString &out : runLockTasks(path(QString()), {path(QStringLiteral("LKanjaRock.dat"))}, computers, 150)) {
        const QStringList words = out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_EQ(words.size(), 9) << out.toStdString();
        grants += words[4].toInt();
        EXPECT_EQ(words[8], QStringLiteral("0")) << out.toStdString();
    }
    EXPECT_GT(grants, 0);
    EXPECT_EQ(file(), lockFile());
}


TEST_F(LockFileTest, ALockResetNeverTakesTheSlotOrThePatientOfATaskThatRuns)
{
    writeBytes("LKanjaRock.dat", lockFile());
    writeBytes("go", {});
    const QString folder = path(QString());
    ScriptedTask a(folder, QStringLiteral("PCA")), b(folder, QStringLiteral("PCB"));
    EXPECT_EQ(a.ask("start"), "slot 2 0001");
    EXPECT_EQ(b.ask("start"), "slot 3 0001");
    EXPECT_EQ(a.ask("lock 2001"), "lock -1 2 0001");
    {
        // A task that stopped without signing off leaves its slot and its patient behind.
        ScriptedTask c(folder, QStringLiteral("PCC"));
        EXPECT_EQ(c.ask("start"), "slot 4 0001");
        EXPECT_EQ(c.ask("lock 3001"), "lock -1 4 0001");
        c.crash();
    }

    // The reset lists the two tasks that run and writes nothing.
    const QString title = QStringLiteral("ソルテナ　メッセージ");
    const QByteArray before = file();
    boxes.expect(QStringLiteral("次の業務が動作中です。\r\n　PCA (1)　患者番号 0000002001\r\n　PCB (1)\r\n"
                                "業務を終了してから、もう一度実行して下さい。"),
                 platform::vbOK, title, platform::vbOKOnly | platform::vbExclamation);
    EXPECT_EQ(LKanjaRock_Reset(), False);
    EXPECT_EQ(file(), before);
    // The idle task keeps its patient: the other is refused it, before and after the idle timer's tick.
    EXPECT_EQ(b.ask("lock 2001"), "lock 3 3 0001");
    EXPECT_EQ(a.ask("tick"), "tick 0 2 0001");
    EXPECT_EQ(b.ask("lock 2001"), "lock 3 3 0001");

    // Records blanked under running tasks all the same (the file made anew): the idle task's next
    // tick registers it again with its patient, which stays refused to the other.
    writeBytes("LKanjaRock.dat", lockFile());
    EXPECT_EQ(a.ask("tick"), "tick 0 2 0001");
    EXPECT_EQ(recordOf(file(), 2).mid(40, 10), "0000002001");
    EXPECT_EQ(b.ask("lock 2001"), "lock 3 3 0001");
    EXPECT_EQ(b.ask("lock 5"), "lock -1 3 0001");

    // With A and B ended, their slots as they were before and the one of the task that crashed
    // are left without a running task: the administrator must confirm them gone.
    EXPECT_EQ(a.ask("end"), "end -1");
    EXPECT_EQ(b.ask("end"), "end -1");
    writeBytes("LKanjaRock.dat", before);
    const QString question = QStringLiteral("次の業務は動作していません。\r\n　PCA (1)　患者番号 0000002001\r\n　PCB (1)\r\n"
                                            "　PCC (1)　患者番号 0000003001\r\n"
                                            "各コンピュータで業務が終了していることを確認しましたか？\r\n"
                                            "（動作中の業務の排他を解除すると、同じ患者を二つの業務で編集するおそれがあります）");
    const int asked = platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2;
    boxes.expect(question, platform::vbNo, title, asked);
    EXPECT_EQ(LKanjaRock_Reset(), False);
    EXPECT_EQ(file(), before);
    boxes.expect(question, platform::vbYes, title, asked);
    EXPECT_EQ(LKanjaRock_Reset(), True);
    EXPECT_EQ(file(), (QByteArray(70, '\0') + "\r\n").repeated(51));
}

TEST_F(LockFileTest, AfterTheRecordsWereBlankedANewTaskOfTheSameComputerAndNumberKeepsItsSlot)
{
    writeBytes("LKanjaRock.dat", lockFile());
    ASSERT_EQ(startTask("PC01"), True);
    ASSERT_EQ(lock(QStringLiteral("1")), True);
    // The records were blanked under it, and another task of this computer then got the number
    // 0001 again (in slot 3: slot 2 keeps this task's mark).
    const QByteArray other = record("PC01", "0001", "2005/05/07 10:00:07", "2", "0000000009");
    writeBytes("LKanjaRock.dat", lockFile({{3, other}}));
    running({3});
    EXPECT_EQ(lock(QStringLiteral("9")), 3);
    EXPECT_EQ(lock(QStringLiteral("1"), {}, T0.addSecs(10)), True);
    EXPECT_EQ(KanjaRockSlotNo, 2);
    EXPECT_EQ(recordOf(file(), 2), record("PC01", "0002", "2005/05/07 10:00:10", "2", "0000000001"));
    EXPECT_EQ(recordOf(file(), 3), other);
    // Its own end, and a fatal end, clear its own slot and leave the other task's.
    QString none;
    ASSERT_EQ(LKanjaRock_Control(2, T5, none, {}), True);
    EXPECT_EQ(file(), lockFile({{3, other}}));

    ASSERT_EQ(startTask("PC01"), True);
    EXPECT_EQ(KanjaRockSlotNo, 2);
    writeBytes("LKanjaRock.dat", lockFile({{2, other}}));
    EXPECT_EQ(expectEnd([] { platform::End(); }), 0);
    EXPECT_EQ(file(), lockFile({{2, other}}));
}

TEST_F(LockFileTest, ALockHeldElsewhereIsWaitedForABoundedTimeThenOffersRetry)
{
    writeBytes("LKanjaRock.dat", lockFile());
    writeBytes("go", {});
    platform::setRecordLockWait(300);
    ScriptedTask holder(path(QString()), QStringLiteral("PCH"));
    ASSERT_EQ(holder.ask("hold"), "held");

    const QString refused = QStringLiteral("ﾌｧｲﾙNo= 105  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 70)");
    const QString title = QStringLiteral("ソルテナ　エラーメッセージ");
    // Retry while it is still held waits again; Retry after it is let go registers the task.
    boxes.expectContaining(refused, platform::vbRetry, title).expectContaining(refused, platform::vbRetry, title);
    int shown = 0;
    platform::setBoxResponder([&](const platform::BoxCall &call) {
        if (++shown == 2) {
            EXPECT_EQ(holder.ask(""), "released");
        }
        return boxes.respond(call);
    });
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(startTask("PC01"), True);
    EXPECT_LT(waited.elapsed(), 5000);
    boxes.verifyAllShown();
    EXPECT_EQ(KanjaRockSlotNo, 2);

    // Cancel gives the step up: the patient is not locked.
    ASSERT_EQ(holder.ask("hold"), "held");
    platform::setBoxResponder([&](const platform::BoxCall &call) { return boxes.respond(call); });
    boxes.expectContaining(refused, platform::vbCancel, title);
    EXPECT_EQ(lock(QStringLiteral("5")), False);
    EXPECT_EQ(holder.ask(""), "released");
    EXPECT_EQ(recordOf(file(), 2).mid(40, 10), QByteArray(10, ' '));
    EXPECT_EQ(holder.ask("end"), "end -1");
    platform::setRecordLockWait(5000);
}

TEST_F(LockFileTest, RunningProgramsAreSeenWhateverTheControlAndAKilledTasksClaimCountsForNothing)
{
    writeBytes("LKanjaRock.dat", lockFile());
    writeBytes("go", {});
    iniFileLabelDB = path(QStringLiteral("Label_db.mdb"));
    const QString lockFile = path(QStringLiteral("LKanjaRock.dat"));
    expectRunningProgramsSeen(boxes, path(QString()), iniFileLabelDB, [&](const QString &) { return lockFile; },
                              [this] { return file(); });
    EXPECT_EQ(file(), (QByteArray(70, '\0') + "\r\n").repeated(51));
}

// The record of who runs, which the kernel refuses to open, is refused with the kernel's reason, not
// the one its error number would suggest: a database name that leaves no room for the record's.
TEST_F(LockFileTest, ARecordOfWhoRunsTheKernelRefusesGivesTheKernelsReason)
{
    const QString database = path(QString(250, u'x') + QStringLiteral(".mdb"));
    const RunningProgram self{QStringLiteral("Soltena"), QStringLiteral("PC1"), QStringLiteral("0000"), 1,
                              QDateTime::currentDateTime()};
    QString file, reason;
    try {
        RunningMarks_For(database)->hold(self, HoldStrength::Shared);
    } catch (const platform::PlatformError &e) {
        file = e.file();
        reason = e.description();
    }
    EXPECT_EQ(file, database + QStringLiteral(".running"));
    EXPECT_EQ(reason, HoldReason(ENAMETOOLONG));
}

// The record of who runs that a program made for a file the engine refused as no database goes with
// its hold where it held it alone; one another program holds as well, or one made beside a database,
// stays.
TEST_F(LockFileTest, ARecordMadeForAFileThatIsNoDatabaseGoesWithTheHoldHeldAlone)
{
    const QString database = path(QStringLiteral("text.mdb"));
    const QString record = database + QStringLiteral(".running");
    const RunningProgram self{QStringLiteral("Soltena"), QStringLiteral("PC1"), QStringLiteral("0000"), 1, QDateTime::currentDateTime()};
    const RunningProgram other{QStringLiteral("Soltena"), QStringLiteral("PC2"), QStringLiteral("0000"), 2, QDateTime::currentDateTime()};
    struct Case {
        const char *what;
        bool there, isDatabase, otherHolds, removed;
    };
    const Case cases[] = {{"no database, held alone", true, false, false, true},
                          {"no database, held by another too", true, false, true, false},
                          {"a database", true, true, false, false},
                          {"nothing there, none made", false, true, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(record);
        QFile::remove(database);
        if (c.there)
            writeBytes(QStringLiteral("text.mdb"), "text");
        const std::unique_ptr<RunningMarks> own = RunningMarks_For(database), another = RunningMarks_For(database);
        ASSERT_TRUE(own->hold(self, HoldStrength::Shared));
        if (c.otherHolds) {
            ASSERT_TRUE(another->hold(other, HoldStrength::Shared));
        }
        own->databaseFound(c.isDatabase);
        own->drop();
        EXPECT_EQ(QFile::exists(record), !c.removed);
        another->databaseFound(c.isDatabase);
        another->drop(); // made by the other: stays
        EXPECT_EQ(QFile::exists(record), !c.removed);
    }
}

// A link that leads nowhere, in each role a name has in the hold (the database's name, the folder
// it lies in, the record of who runs beside it), and for each program (one that uses the database,
// the management run, the lock reset): refused naming the link, and nothing made where it leads.
TEST_F(LockFileTest, ALinkThatLeadsNowhereIsRefusedAndNothingIsMadeWhereItLeads)
{
    ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("other")));
    struct Role {
        const char *what;
        QString link, target, database;
    };
    const std::vector<Role> roles = {
        {"the database", path(QStringLiteral("Label_db.mdb")), path(QStringLiteral("other/gone")), path(QStringLiteral("Label_db.mdb"))},
        {"its folder", path(QStringLiteral("data")), path(QStringLiteral("other/gonedir")), path(QStringLiteral("data/Label_db.mdb"))},
        {"the record of who runs", path(QStringLiteral("Label_db.mdb.running")), path(QStringLiteral("other/gone.running")),
         path(QStringLiteral("Label_db.mdb"))},
    };
    for (const Role &role : roles) {
        for (const auto &[program, strength] : {std::pair{"Soltena", HoldStrength::Shared}, std::pair{"Admintra", HoldStrength::Exclusive},
                                                std::pair{"Wipelatch", HoldStrength::Exclusive}}) {
            SCOPED_TRACE(std::string(role.what) + ", " + program);
            ASSERT_TRUE(QFile::link(role.target, role.link));
            const QStringList before = QDir(path(QStringLiteral("other"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            const RunningProgram self{QString::fromLatin1(program), QStringLiteral("PC1"), QStringLiteral("0000"), 1,
                                      QDateTime::currentDateTime()};
            QString file;
            int error = 0;
            try {
                const std::unique_ptr<RunningMarks> marks = RunningMarks_For(role.database);
                marks->hold(self, strength);
                marks->drop();
            } catch (const platform::PlatformError &e) {
                error = e.number();
                file = e.file();
            }
            EXPECT_NE(error, 0);
            if (role.link != path(QStringLiteral("data"))) {
                EXPECT_EQ(file, role.link);
            }
            EXPECT_EQ(QDir(path(QStringLiteral("other"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
            EXPECT_FALSE(QFileInfo::exists(role.target));
            QFile::remove(role.link);
        }
    }
}

// Whatever the kernel answers when the hold's lock or an open of its files is refused, the box gives
// the reason in Japanese, never the system's English text.
TEST(HoldReasonTest, EveryKernelAnswerHasAJapaneseReason)
{
    for (int e = 1; e < 134; ++e) {
        const QString reason = HoldReason(e);
        SCOPED_TRACE(e);
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << reason.toStdString();
    }
}
