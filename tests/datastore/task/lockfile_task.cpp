// One task of the main program reduced to its lock-file steps, run as a process of its own so
// that several can register and lock patients in one lock file at the same moment.
//   lockfile_task <lock file> <computer> <go file> <rounds> [<database>]
// It waits for the go file, registers and prints "slot <record> <task number>". With rounds 0
// it then locks patient 1 once, prints "lock <result>" and stays registered until its input
// ends; otherwise it
// locks and releases patients 1 to 3 in turn `rounds` times, checks after every granted lock
// that no other update task holds that patient, prints "grants <n> refusals <n> shared <n>"
// and ends its task. With rounds "script" it takes commands from its input, one a line, and
// answers each with one line: "start" (registers: "slot <record> <task number>"), "lock <no>"
// and "unlock" ("<command> <result> <record> <task number>"), "hold" (takes the file's exclusive
// lock and keeps it until the next line: "held", then "released"), "tick" (the idle timer's check:
// "tick <result> <record> <task number>"), "end" (ends the task and the program: "end <result>"),
// "crash" (ends the program at once, as a crash does: nothing is signed off), "control <n>" (sets
// KanjaRockControl: "control <n>").
// With a database on a server the lock records are those of its table. Exit code 0, or 3 when a
// box would have been shown.
#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LKanjaRockStore.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

#include <QDateTime>
#include <QThread>

#include <cstdio>
#include <cstring>

using namespace soltena;

namespace {

// Update tasks that run holding the patient (slots left by tasks that are gone hold nobody),
// read under the records' lock.
int holders(const QString &kanjaNo)
{
    KanjaRockHold hold(*KanjaRockStorage, platform::RecordLock::Exclusive);
    int count = 0;
    for (int n = KanjaRockSlotFirst; n <= KanjaRockSlotLast; ++n) {
        const KanjaRockRecord r = KanjaRockStorage->get(n);
        if (r.KanjaNo == kanjaNo && r.TaskType == QStringLiteral("2") && (n == KanjaRockSlotNo || KanjaRockStorage->marked(n)))
            ++count;
    }
    hold.end();
    return count;
}

void answer(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString slotText() { return QStringLiteral(" %1 %2").arg(KanjaRockSlotNo).arg(platform::Trim(KanjaRockOwn.TaskSeq)); }

int script()
{
    LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared);
    LKanjaRock_Open(1);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        const QStringList words = QString::fromLatin1(buffer).split(u' ', Qt::SkipEmptyParts);
        const QString command = words.value(0).trimmed();
        QString no = words.value(1).trimmed();
        if (command == QStringLiteral("start")) {
            LKanjaRock_Control(1, QDateTime::currentDateTime(), no, {});
            answer(QStringLiteral("slot") + slotText());
        } else if (command == QStringLiteral("lock") || command == QStringLiteral("unlock")) {
            const int16_t result =
                LKanjaRock_Control(command == QStringLiteral("lock") ? 3 : 4, QDateTime::currentDateTime(), no, {});
            answer(command + QStringLiteral(" %1").arg(result) + slotText());
        } else if (command == QStringLiteral("hold")) {
            {
                KanjaRockHold hold(*KanjaRockStorage, platform::RecordLock::Exclusive);
                answer(QStringLiteral("held"));
                if (!std::fgets(buffer, sizeof buffer, stdin))
                    break;
                hold.end();
            }
            answer(QStringLiteral("released"));
        } else if (command == QStringLiteral("tick")) {
            answer(QStringLiteral("tick %1").arg(LKanjaRock_UpdateCheck()) + slotText());
        } else if (command == QStringLiteral("control")) {
            iniKanjaRockControl = static_cast<int16_t>(no.toInt());
            answer(QStringLiteral("control %1").arg(iniKanjaRockControl));
        } else if (command == QStringLiteral("crash")) {
            std::_Exit(0);
        } else if (command == QStringLiteral("end")) {
            answer(QStringLiteral("end %1").arg(LKanjaRock_Control(2, QDateTime::currentDateTime(), no, {})));
            break;
        }
    }
    LKanjaRock_Open(6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6)
        return 2;
    Parameter_Default_Set();
    MessageTitle_Init();
    LKanjaRock_Init();
    platform::setBoxResponder([](const platform::BoxCall &call) -> QVariant {
        // On one line, so the test reads the whole box as the task's answer.
        std::fprintf(stdout, "box %s\n", QString(call.text).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).toUtf8().constData());
        std::fflush(stdout);
        std::_Exit(3);
    });
    // Ten tasks hammer one file on a loaded test machine: a wait cut short would end a task with a
    // box. The bounded wait itself is tested on its own.
    platform::setRecordLockWait(60000);
    iniKanjaRockControl = 1;
    iniFileLKanjaRockdat = QString::fromLocal8Bit(argv[1]);
    if (argc == 6)
        iniFileLabelDB = QString::fromLocal8Bit(argv[5]);
    ComputerName = QString::fromLocal8Bit(argv[2]);
    UpdateMode = -1;
    const QString go = QString::fromLocal8Bit(argv[3]);
    const int rounds = std::atoi(argv[4]);

    while (platform::fileKind(go) != platform::FileKind::Regular)
        QThread::usleep(200);

    if (std::strcmp(argv[4], "script") == 0)
        return script();

    LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared);

    LKanjaRock_Open(1);
    QString no;
    LKanjaRock_Control(1, QDateTime::currentDateTime(), no, {});
    std::printf("slot %d %s\n", KanjaRockSlotNo, KanjaRockOwn.TaskSeq.toLatin1().constData());

    if (rounds == 0) {
        no = QStringLiteral("1");
        std::printf("lock %d\n", LKanjaRock_Control(3, QDateTime::currentDateTime(), no, {}));
        std::fflush(stdout);
        // Running while the others ask: the claim of a task that is gone counts for nothing.
        while (std::fgetc(stdin) != EOF) {
        }
        return 0;
    }
    int grants = 0, refusals = 0, shared = 0;
    for (int r = 0; r < rounds; ++r) {
        no = QString::number(r % 3 + 1);
        const int16_t result = LKanjaRock_Control(3, QDateTime::currentDateTime(), no, {});
        if (result == 3) {
            ++refusals;
            continue;
        }
        ++grants;
        if (holders(no) != 1)
            ++shared;
        QString none;
        LKanjaRock_Control(4, QDateTime::currentDateTime(), none, {});
    }
    std::printf("grants %d refusals %d shared %d\n", grants, refusals, shared);
    LKanjaRock_Control(2, QDateTime::currentDateTime(), no, {});
    LKanjaRock_Open(6);
    return 0;
}
