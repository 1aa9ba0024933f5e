#include "datastore/LKanjaRock.h"
#include "datastore/LKanjaRockStore.h"

#include "common/LSubMsg.h"
#include "common/CommandLine.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "platform/db/dao.h"
#include "platform/db/server_hold.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"

#include <QCoreApplication>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>

namespace soltena {

using platform::RecordLock;
using platform::Trim;

KanjaRockRecord KanjaRockSlot;
KanjaRockRecord KanjaRockHeader;
KanjaRockRecord KanjaRockOwn;
int16_t KanjaRockSlotNo = 0;
std::unique_ptr<KanjaRockStore> KanjaRockStorage;
std::vector<std::pair<int, KanjaRockRecord>> KanjaRockGoneConfirmed;
std::unique_ptr<RunningMarks> KanjaRunningMark;
RunningProgram KanjaRunningOwn;

namespace {
// The strength of this program's hold and the place of the database it is on (a parameter change
// may name another).
HoldStrength KanjaRunningStrength = HoldStrength::Shared;
QString KanjaRunningPlace;
// This program's holds on databases other than the one FileLabelDB names now (one it named before,
// one opened beside it), each kept until nothing of this program is open on it any more.
struct OtherHold {
    QString place;
    std::unique_ptr<RunningMarks> marks;
};
std::vector<OtherHold> KanjaRunningOthers;
// Databases this program builds beside the one it holds: the build's place and the held one's.
std::vector<std::pair<QString, QString>> KanjaRunningBuilds;
// The places of the databases this program has open (the database, the lock records), one entry an open.
std::vector<QString> KanjaOpenPlaces;
QString KanjaRockStorageDatabase; // the database whose lock records are open
} // namespace

const std::array<KanjaRockField, 7> KanjaRockLayout{{
    {&KanjaRockRecord::ComputerName, "ComputerName", 16},
    {&KanjaRockRecord::TaskSeq, "TaskSeq", 4},
    {&KanjaRockRecord::TimeStamp, "TimeStamp", 19},
    {&KanjaRockRecord::TaskType, "TaskType", 1},
    {&KanjaRockRecord::KanjaNo, "KanjaNo", 10},
    {&KanjaRockRecord::KanjaName, "KanjaName", 20},
    {&KanjaRockRecord::CrLf, "CrLf", 2},
}};

namespace {

const QString CrLfField = QStringLiteral("\r\n");
const QString FreeTaskSeq = QStringLiteral("0000");

// A fixed-width text field: padded with blanks or cut to its width in characters.
QString fixed(const QString &text, int width) { return text.leftJustified(width, u' ', true); }

// Puts every field of the record to its width, as a fixed-width field holds it.
KanjaRockRecord fitted(KanjaRockRecord r)
{
    for (const KanjaRockField &f : KanjaRockLayout)
        r.*f.member = fixed(r.*f.member, f.width);
    return r;
}

double number(const QString &field) { return platform::Val(field); }

// The open lock records; error 52 (bad file number) while they are closed, as a closed file gives.
KanjaRockStore &store()
{
    if (!KanjaRockStorage || !KanjaRockStorage->isOpen())
        throw platform::PlatformError(platform::errBadFileNumber);
    return *KanjaRockStorage;
}

// A record as the store holds it; a record beyond the end reads as blanks.
KanjaRockRecord readRecord(int n) { return store().get(n); }

void writeRecord(int n, const KanjaRockRecord &record)
{
    KanjaRockHold hold(store(), RecordLock::Exclusive);
    store().put(n, record);
    hold.end();
}

// The idle tick runs (KanjaRockIdleTick).
int idleTicks = 0;

// A step of the records. A program whose hold was taken over steps no more (its links refuse,
// and the box that says why comes once, from the loss itself). The idle tick's step meets a server
// that cannot be reached without a box.
bool step(const std::function<void()> &f)
{
    if (LKanjaRock_HoldLost())
        return false;
    if (idleTicks > 0 && platform::isServerDatabase(iniFileLabelDB)) {
        try {
            f();
            return true;
        } catch (const platform::PlatformError &e) {
            if (e.number() == platform::daoConnectFailed || e.number() == platform::daoDiskError || LKanjaRock_HoldLost())
                return false;
        }
    }
    return RunStep(f).ok();
}

void enterRoutine()
{
    ErrorFileNo = FileNoLKanjaRock;
    ErrorTableNo = 0;
}

// Whether a slot holds the registration this task wrote last. The time stamp is compared as well:
// after a lock reset a new task of the same computer may be given the same number.
bool isOwn(const KanjaRockRecord &r)
{
    return Trim(r.ComputerName) == Trim(KanjaRockOwn.ComputerName) && number(r.TaskSeq) == number(KanjaRockOwn.TaskSeq) &&
           r.TimeStamp == KanjaRockOwn.TimeStamp;
}

// What one pass over the 50 slots found.
struct SlotScan {
    int highest = 0;             // highest task number of this computer
    std::vector<int> freeSlots;  // free records, lowest first
    bool inUse = false;
};

// Reads every slot into KanjaRockSlot in turn. `kanjaNo` is the patient asked for (the in-use
// finding is only for a lock).
SlotScan scanSlots(const QString &kanjaNo)
{
    SlotScan scan;
    const bool patient = !Trim(kanjaNo).isEmpty() && kanjaNo != QStringLiteral("0000000000");
    const QString wanted = fixed(kanjaNo, 10);
    for (int i = KanjaRockSlotFirst; i <= KanjaRockSlotLast; ++i) {
        KanjaRockSlot = readRecord(i);
        const KanjaRockRecord &s = KanjaRockSlot;
        const double seq = number(s.TaskSeq);
        if (Trim(s.ComputerName) == ComputerName && seq > scan.highest)
            scan.highest = static_cast<int>(seq);
        if (seq == 0)
            scan.freeSlots.push_back(i);
        // Where numbers hold letters, "ab12" and "AB12" are one patient.
        const Qt::CaseSensitivity cs = iniKanjaNoAttri != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // A claim whose task is gone (its mark dropped with it) is no claim: the slot waits for a reset.
        if (patient && s.KanjaNo.compare(wanted, cs) == 0 && number(s.TaskType) == 2 && !isOwn(s) && store().marked(i))
            scan.inUse = true;
    }
    return scan;
}

QString taskNumberText(int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }

// The lowest free slot whose running mark this task could take (a slot freed under a task that
// still runs keeps that task's mark); 0 when there is none.
int takeFreeSlot(const SlotScan &scan)
{
    for (int slot : scan.freeSlots)
        if (store().mark(slot))
            return slot;
    return 0;
}

// Called under the exclusive lock before the task writes its slot. A slot that no longer holds
// the task's registration (a lock reset confirmed it gone, or the records were made anew) is not
// written over: the task registers again in the lowest free slot with a new number of its
// computer. False (and no slot) when none is free.
bool keepOwnSlot(const SlotScan &scan)
{
    if (isOwn(readRecord(KanjaRockSlotNo))) {
        store().mark(KanjaRockSlotNo);
        return true;
    }
    KanjaRockSlotNo = static_cast<int16_t>(takeFreeSlot(scan));
    if (KanjaRockSlotNo == 0)
        return false;
    KanjaRockOwn.TaskSeq = taskNumberText(scan.highest + 1);
    return true;
}

// The task's own record with the patient it holds now.
KanjaRockRecord ownSlot(const QString &timeStamp, const QString &kanjaNo, const QString &kanjaName)
{
    KanjaRockRecord r = KanjaRockOwn;
    r.TimeStamp = timeStamp;
    r.KanjaNo = kanjaNo;
    r.KanjaName = kanjaName;
    r.CrLf = CrLfField;
    return fitted(r);
}

// Writes the task's slot (under the exclusive lock) and keeps what it wrote as its own.
void writeOwnSlot(const KanjaRockRecord &slot)
{
    KanjaRockSlot = slot;
    store().put(KanjaRockSlotNo, KanjaRockSlot);
    KanjaRockOwn = KanjaRockSlot;
}

// When every slot is taken the task cannot run: tell the user and end the program.
[[noreturn]] void refuseStart()
{
    MsgText = CrLf + QStringLiteral("「 ") + iniLabelFormCaption + QStringLiteral("」は，ｍａｘ") + QStringLiteral("50") +
              QStringLiteral("業務しか起動できません。") + CrLf + QStringLiteral("本業務を停止します。");
    platform::MsgBox(MsgText, platform::vbOKOnly, MsgTitleError);
    QString none;
    LKanjaRock_Control(2, QDateTime::currentDateTime(), none, QString());
    LKanjaRock_Open(6);
    platform::End();
    std::abort(); // End does not come back
}

// Signs the task off when the program ends any other way than its orderly shut-down, so no
// stale slot is left to hold a patient or count against the 50. Quiet: no box can be shown.
void signOffAtFatalEnd()
{
    if (KanjaRockSlotNo == 0 || iniKanjaRockControl == 0)
        return;
    try {
        const bool wasOpen = LKanjaRock_IsOpen();
        if (!wasOpen) {
            KanjaRockStorage = KanjaRockStore_For(iniFileLabelDB, iniFileLKanjaRockdat);
            if (!KanjaRockStorage->open(KanjaRockOpen::Existing))
                return;
        }
        KanjaRockHold hold(store(), RecordLock::Exclusive);
        // After a lock reset the slot may be another task's.
        if (isOwn(readRecord(KanjaRockSlotNo)))
            store().put(KanjaRockSlotNo, KanjaRockRecord_FreeSlot());
        hold.end();
        KanjaRockSlotNo = 0;
        if (!wasOpen)
            KanjaRockStorage->close();
    } catch (const platform::PlatformError &) {
    }
}

// The program keeps its hold (a link to the server made again has lost it), naming the task
// number it holds now, so a listing shows the task once. `quiet`: the idle timer's try, which
// shows no box every ten seconds while the server cannot be reached, and tries again at its next tick.
void keepRunning(bool quiet = false)
{
    if (!KanjaRunningMark)
        return;
    KanjaRunningOwn.taskSeq = KanjaRockSlotNo != 0 ? Trim(KanjaRockOwn.TaskSeq) : FreeTaskSeq;
    if (!quiet) {
        step([] { KanjaRunningMark->hold(KanjaRunningOwn, KanjaRunningStrength); });
        return;
    }
    try {
        KanjaRunningMark->hold(KanjaRunningOwn, KanjaRunningStrength);
    } catch (const platform::PlatformError &) {
    }
}

int16_t startTask(const QDateTime &time)
{
    int slot = 0;
    const bool done = step([&] {
        KanjaRockHold hold(store(), RecordLock::Exclusive);
        const SlotScan scan = scanSlots(QString());
        KanjaRockRecord r;
        r.ComputerName = ComputerName;
        r.TaskSeq = taskNumberText(scan.highest + 1);
        r.TimeStamp = KanjaRock_TimeText(time);
        r.TaskType = UpdateMode == -1 ? QStringLiteral("2") : QStringLiteral("1");
        r.CrLf = CrLfField;
        KanjaRockSlot = fitted(r);
        KanjaRockOwn = KanjaRockSlot;
        slot = takeFreeSlot(scan);
        if (slot != 0)
            store().put(slot, KanjaRockSlot);
        hold.end();
    });
    if (!done)
        return platform::False;
    if (slot == 0)
        refuseStart();
    KanjaRockSlotNo = static_cast<int16_t>(slot);
    platform::onFatalEnd(signOffAtFatalEnd);
    keepRunning();
    return platform::True;
}

int16_t lockPatient(const QDateTime &time, const QString &kanjaNo, const QString &kanjaName)
{
    if (KanjaRockSlotNo == 0)
        return platform::False;
    bool inUse = false;
    bool registered = true;
    const bool done = step([&] {
        KanjaRockHold hold(store(), RecordLock::Exclusive);
        const SlotScan scan = scanSlots(kanjaNo);
        inUse = scan.inUse;
        if (!inUse && (registered = keepOwnSlot(scan)))
            writeOwnSlot(ownSlot(KanjaRock_TimeText(time), kanjaNo, kanjaName));
        hold.end();
    });
    if (!done || !registered)
        return platform::False;
    return inUse ? 3 : platform::True;
}

int16_t unlockPatient(const QDateTime &time)
{
    if (KanjaRockSlotNo == 0)
        return platform::False;
    bool registered = true;
    const bool done = step([&] {
        KanjaRockHold hold(store(), RecordLock::Exclusive);
        if ((registered = keepOwnSlot(scanSlots(QString()))))
            writeOwnSlot(ownSlot(KanjaRock_TimeText(time), {}, {}));
        hold.end();
    });
    return platform::truth(done && registered);
}

int16_t endTask()
{
    if (KanjaRockSlotNo < 1 || KanjaRockSlotNo > KanjaRockSlotLast)
        return platform::True;
    // A slot a lock reset gave to another task is left to it.
    if (!step([&] {
            KanjaRockHold hold(store(), RecordLock::Exclusive);
            if (isOwn(readRecord(KanjaRockSlotNo))) {
                LKanjaRock_Clear(0);
                store().put(KanjaRockSlotNo, KanjaRockSlot);
            }
            hold.end();
            store().unmark();
        }))
        return platform::False;
    KanjaRockSlotNo = 0; // the slot may belong to another task from now on
    return platform::True;
}

// The running task keeps its mark (a link to the server made again has lost it) and, where its
// slot no longer holds its registration, registers again with the patient it holds, unless an
// update task took that patient meanwhile. The own time stamp stays, so the update check still
// reports what others saved since.
void keepRegistered()
{
    if (KanjaRockSlotNo == 0)
        return;
    step([] {
        store().mark(KanjaRockSlotNo);
        if (isOwn(readRecord(KanjaRockSlotNo)))
            return;
        KanjaRockHold hold(store(), RecordLock::Exclusive);
        const SlotScan scan = scanSlots(KanjaRockOwn.KanjaNo);
        const bool keepsPatient = !scan.inUse;
        if (keepOwnSlot(scan))
            writeOwnSlot(ownSlot(KanjaRockOwn.TimeStamp, keepsPatient ? KanjaRockOwn.KanjaNo : QString(),
                                 keepsPatient ? KanjaRockOwn.KanjaName : QString()));
        hold.end();
    });
}

// ---- Looking for tasks before a reset ----

struct TaskFound {
    int slot;
    KanjaRockRecord record;
    bool running;
};

// The taken slots, each with whether its task runs (read under the exclusive lock).
std::vector<TaskFound> tasksIn(KanjaRockStore &records)
{
    std::vector<TaskFound> found;
    for (int n = KanjaRockSlotFirst; n <= KanjaRockSlotLast; ++n) {
        const KanjaRockRecord r = records.get(n);
        if (number(r.TaskSeq) != 0)
            found.push_back({n, r, records.marked(n)});
    }
    return found;
}

// No task runs, and every slot still taken was confirmed gone as it stands now.
bool allConfirmedGone(const std::vector<TaskFound> &found)
{
    for (const TaskFound &t : found) {
        if (t.running)
            return false;
        bool confirmed = false;
        for (const auto &[slot, record] : KanjaRockGoneConfirmed)
            confirmed = confirmed || (slot == t.slot && KanjaRockRecord_Bytes(record) == KanjaRockRecord_Bytes(t.record));
        if (!confirmed)
            return false;
    }
    return true;
}

// One line of a listed task: the computer and task number as the main window's caption shows
// them, and the patient it holds.
QString taskLine(const KanjaRockRecord &r)
{
    // A field a task never wrote holds the code-0 bytes of the blank slot, which Trim leaves.
    const auto shown = [](QString field) { return Trim(field.replace(QChar(0), u' ')); };
    QString line = QStringLiteral("　") + shown(r.ComputerName) + QStringLiteral(" (%1)").arg(static_cast<int>(number(r.TaskSeq)));
    if (!shown(r.KanjaNo).isEmpty())
        line += QStringLiteral("　患者番号 ") + shown(r.KanjaNo);
    if (!shown(r.KanjaName).isEmpty())
        line += QStringLiteral("　") + shown(r.KanjaName);
    return line;
}

// The running slot a main program holds among `found`; null where it holds none.
const TaskFound *slotOf(const RunningProgram &p, const std::vector<TaskFound> &found)
{
    for (const TaskFound &t : found)
        if (t.running && number(p.taskSeq) != 0 && number(t.record.TaskSeq) == number(p.taskSeq) &&
            Trim(t.record.ComputerName) == Trim(fixed(p.computer, 16)))
            return &t;
    return nullptr;
}

// Programs other than this one that hold their running marks on the database, but for main
// programs listed by the running slot they hold.
std::vector<RunningProgram> programsRunning(const std::vector<TaskFound> &found)
{
    std::vector<RunningProgram> programs;
    for (const RunningProgram &p : RunningMarks_For(iniFileLabelDB)->held()) {
        if (KanjaRunningMark && p.sameRun(KanjaRunningOwn))
            continue;
        if (!slotOf(p, found))
            programs.push_back(p);
    }
    return programs;
}

// One line of a listed program: its computer, its name and when it started, as far as they are
// known; a request the server tells waits to take the hold is said to wait.
QString programLine(const RunningProgram &p)
{
    QString line = QStringLiteral("　");
    if (p.program.isEmpty()) {
        line += QStringLiteral("（不明なプログラム）");
    } else {
        if (!p.computer.isEmpty())
            line += p.computer + QStringLiteral("　");
        line += p.program;
        if (p.started.isValid())
            line += QStringLiteral("　") + p.started.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QStringLiteral(" 起動");
    }
    if (p.waiting)
        line += QStringLiteral("　（動作中の業務の終了を待っています）");
    return line;
}

// Shows the tasks and programs that stop the reset; for slots without a running task asks the
// administrator to confirm that their tasks are gone. True when confirmed.
bool askTasksGone(const std::vector<TaskFound> &found, const std::vector<RunningProgram> &programs)
{
    QString running, stale;
    for (const TaskFound &t : found)
        (t.running ? running : stale) += taskLine(t.record) + CrLf;
    for (const RunningProgram &p : programs)
        running += programLine(p) + CrLf;
    if (!running.isEmpty()) {
        MsgText = QStringLiteral("次の業務が動作中です。") + CrLf + running +
                  QStringLiteral("業務を終了してから、もう一度実行して下さい。");
        platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleNormal);
        return false;
    }
    MsgText = QStringLiteral("次の業務は動作していません。") + CrLf + stale +
              QStringLiteral("各コンピュータで業務が終了していることを確認しましたか？") + CrLf +
              QStringLiteral("（動作中の業務の排他を解除すると、同じ患者を二つの業務で編集するおそれがあります）");
    if (platform::MsgBox(MsgText, platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2, MsgTitleNormal) !=
        platform::vbYes)
        return false;
    KanjaRockGoneConfirmed.clear();
    for (const TaskFound &t : found)
        KanjaRockGoneConfirmed.emplace_back(t.slot, t.record);
    return true;
}

// Looks for running programs and for tasks in `records` (none where there are no records) until
// nothing runs and every taken slot was confirmed gone; then, the run going ahead, takes over the
// programs that lost their hold and did not come back, and runs `clear` under the same exclusive
// lock, so no task registers in between. False when something runs, the administrator did not
// confirm, or a step was cancelled: then nobody is taken over.
bool whenTasksGone(KanjaRockStore *records, const std::function<void()> &clear)
{
    for (;;) {
        std::vector<TaskFound> found;
        std::vector<RunningProgram> programs;
        bool cleared = false;
        if (!step([&] {
                std::optional<KanjaRockHold> hold;
                if (records) {
                    hold.emplace(*records, RecordLock::Exclusive);
                    found = tasksIn(*records);
                }
                programs = programsRunning(found);
                if ((cleared = programs.empty() && allConfirmedGone(found))) {
                    // Only now: a No to the question leaves a workstation that comes back working.
                    if (KanjaRunningMark && KanjaRunningStrength == HoldStrength::Exclusive)
                        KanjaRunningMark->takeOver();
                    if (records)
                        clear();
                }
                if (hold)
                    hold->end();
            }))
            return false;
        if (cleared)
            return true;
        if (!askTasksGone(found, programs))
            return false;
    }
}

// Opens the lock records apart from the task's own (a process's own marks are not another
// task's), runs `work` on them (on none where there are no records) and closes them.
int16_t withOwnRecords(KanjaRockOpen how, const std::function<bool(KanjaRockStore *)> &work)
{
    enterRoutine();
    std::unique_ptr<KanjaRockStore> records = KanjaRockStore_For(iniFileLabelDB, iniFileLKanjaRockdat);
    bool opened = false;
    if (!step([&] { opened = records->open(how); }))
        return platform::False;
    // Closed again after a Cancel too.
    const bool result = work(opened ? records.get() : nullptr);
    records->close();
    return platform::truth(result);
}

// The programs other than this one that record that they hold the hold, one line each, then those
// on the server still taking their hold again after a restart of the server (they run, and a
// management run waits for them); a line for a program not named where none can be read (its
// record removed or unreadable): the hold, not the record, says that something runs. Only those
// taken again where `awaitedOnly`, and nothing where there are none. Only the management runs,
// holding the hold or waiting for it, where `management` and the server tells which they are: the
// workstations that hold it beside them are not what refuses a start.
QString holderLines(RunningMarks &marks, bool awaitedOnly = false, bool management = false)
{
    // With the claims on, a main program is named with its task number and the patient it holds.
    std::vector<TaskFound> found;
    if (iniKanjaRockControl != 0) {
        try {
            std::unique_ptr<KanjaRockStore> records = KanjaRockStore_For(iniFileLabelDB, iniFileLKanjaRockdat);
            if (records->open(KanjaRockOpen::Existing)) {
                KanjaRockHold hold(*records, RecordLock::Shared);
                found = tasksIn(*records);
                hold.end();
                records->close();
            }
        } catch (const platform::PlatformError &) {
            found.clear(); // the programs are named without their tasks
        }
    }
    const auto line = [&](const RunningProgram &p) {
        const TaskFound *slot = slotOf(p, found);
        return slot ? taskLine(slot->record) + QStringLiteral("　") + p.program + QStringLiteral("　") +
                          p.started.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QStringLiteral(" 起動")
                    : programLine(p);
    };
    QString lines;
    try {
        // Looked at without the refusal of those awaited: a refused look would name nobody.
        std::vector<RunningProgram> awaited;
        const std::vector<RunningProgram> holding = marks.held(&awaited);
        const bool told = management && std::any_of(holding.begin(), holding.end(), [](const RunningProgram &p) { return p.exclusive; });
        for (const RunningProgram &p : holding)
            if (!awaitedOnly && !p.sameRun(KanjaRunningOwn) && (!told || p.exclusive))
                lines += line(p) + CrLf;
        for (const RunningProgram &p : awaited)
            if (!p.sameRun(KanjaRunningOwn))
                lines += line(p) + QStringLiteral("　（サーバーに接続し直しています）") + CrLf;
    } catch (const platform::PlatformError &) {
    }
    return lines.isEmpty() && !awaitedOnly ? programLine({}) + CrLf : lines;
}

// The hold is refused: the programs that hold it are named. A management run is told as a task
// running is; a program starting under a management run is told that it must wait for its end.
void holdRefusedBox(RunningMarks &marks, HoldStrength strength)
{
    if (strength == HoldStrength::Exclusive)
        MsgText = QStringLiteral("次の業務が動作中です。") + CrLf + holderLines(marks) +
                  QStringLiteral("業務を終了してから、もう一度実行して下さい。");
    else
        MsgText = QStringLiteral("次のプログラムがラベルＤＢの作成／初期化、または排他の解除を実行中です。") + CrLf +
                  holderLines(marks, false, true) + QStringLiteral("その処理が終わってから、もう一度起動して下さい。");
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleNormal);
}

// The hold can be neither taken nor refused for certain: where and why, and the program does not
// go on. A management run that waits for workstations taking their holds again names them.
void holdFailedBox(const platform::PlatformError &e, const QString &database, RunningMarks &marks)
{
    const QString where = e.file().isEmpty() ? platform::databaseShownName(database) : e.file();
    const QString reason = e.description().isEmpty() ? platform::errorDescription(e.number()) : e.description();
    // A refusal names who stands in the way: those awaited, else those that hold the database now.
    QString awaited = e.number() == platform::daoLocked ? holderLines(marks, true) : QString();
    if (e.number() == platform::daoLocked && awaited.isEmpty())
        awaited = holderLines(marks);
    MsgText = QStringLiteral("（警告）ラベルＤＢを使用中であることを示す排他を取得できませんでした。") + CrLf +
              QStringLiteral("　場所＝ ") + where + CrLf + QStringLiteral("　理由＝ ") + reason +
              QStringLiteral(" (ｴﾗｰｺｰﾄﾞ= %1)").arg(e.number()) + CrLf + awaited + QStringLiteral("処理を中断します。");
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
}

} // namespace

QByteArray KanjaRockRecord_Bytes(const KanjaRockRecord &record)
{
    QByteArray bytes;
    bytes.reserve(KanjaRockRecordLength);
    for (const KanjaRockField &f : KanjaRockLayout)
        bytes += platform::cp932Fixed(record.*f.member, f.width);
    return bytes;
}

KanjaRockRecord KanjaRockRecord_Parse(const QByteArray &bytes)
{
    QByteArray padded = bytes.leftJustified(KanjaRockRecordLength, ' ', true);
    KanjaRockRecord r;
    int at = 0;
    for (const KanjaRockField &f : KanjaRockLayout) {
        r.*f.member = fixed(platform::fromCP932(padded.mid(at, f.width)), f.width);
        at += f.width;
    }
    return r;
}

KanjaRockRecord KanjaRockRecord_FreeSlot()
{
    KanjaRockRecord r;
    r.TaskSeq = FreeTaskSeq;
    r.TaskType = QStringLiteral("0");
    r.CrLf = CrLfField;
    return fitted(r);
}

KanjaRockRecord KanjaRockRecord_HeaderForm(const QDateTime &time)
{
    KanjaRockRecord r;
    r.TaskSeq = FreeTaskSeq;
    r.TimeStamp = time.isValid() ? KanjaRock_TimeText(time) : QString();
    r.CrLf = CrLfField;
    return fitted(r);
}

QString KanjaRock_TimeText(const QDateTime &time) { return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); }

namespace {

void ownNamed(const QString &program)
{
    if (KanjaRunningOwn.program.isEmpty()) {
        if (ComputerName.isEmpty())
            ComputerName_Get();
        KanjaRunningOwn = {program, ComputerName, FreeTaskSeq, QCoreApplication::applicationPid(), QDateTime::currentDateTime()};
    }
    KanjaRunningOwn.taskSeq = KanjaRockSlotNo != 0 ? Trim(KanjaRockOwn.TaskSeq) : FreeTaskSeq;
}

// Takes or changes the hold of `marks`; the boxes where it is refused or cannot be taken.
bool holdTaken(RunningMarks &marks, HoldStrength strength, const QString &database)
{
    try {
        if (!marks.hold(KanjaRunningOwn, strength)) {
            holdRefusedBox(marks, strength);
            return false;
        }
    } catch (const platform::PlatformError &e) {
        holdFailedBox(e, database, marks);
        return false;
    }
    return true;
}

bool holdsPlace(const QString &place, HoldStrength need)
{
    if (KanjaRunningMark && KanjaRunningPlace == place)
        return need == HoldStrength::Shared || KanjaRunningStrength == HoldStrength::Exclusive;
    if (need == HoldStrength::Shared)
        for (const OtherHold &o : KanjaRunningOthers)
            if (o.place == place)
                return true;
    // A build beside the held database is of this run alone while the run holds that one alone.
    for (const auto &[build, held] : KanjaRunningBuilds)
        if (build == place && KanjaRunningMark && KanjaRunningPlace == held && KanjaRunningStrength == HoldStrength::Exclusive)
            return true;
    return false;
}

QString programOfHolds() { return KanjaRunningOwn.program.isEmpty() ? platform::programName() : KanjaRunningOwn.program; }

} // namespace

bool LKanjaRock_Hold(const QString &program, HoldStrength strength)
{
    enterRoutine();
    ownNamed(program);
    // The hold follows the database the parameter file names now; the one held before stays until
    // the new one is held, and after that until nothing of this program is open on it.
    const QString place = RunningMarks_Place(iniFileLabelDB);
    std::unique_ptr<RunningMarks> fresh;
    bool keptBefore = false;
    if (!KanjaRunningMark || KanjaRunningPlace != place) {
        const auto had = std::find_if(KanjaRunningOthers.begin(), KanjaRunningOthers.end(),
                                      [&](const OtherHold &o) { return o.place == place; });
        if (had != KanjaRunningOthers.end()) {
            fresh = std::move(had->marks);
            KanjaRunningOthers.erase(had);
            keptBefore = true;
        } else {
            fresh = RunningMarks_For(iniFileLabelDB);
        }
    }
    RunningMarks &marks = fresh ? *fresh : *KanjaRunningMark;
    if (!holdTaken(marks, strength, iniFileLabelDB)) {
        // A hold kept on that database before is kept as it was (a refused change keeps its strength).
        if (keptBefore)
            KanjaRunningOthers.push_back({place, std::move(fresh)});
        return false;
    }
    if (fresh) {
        if (KanjaRunningMark)
            KanjaRunningOthers.push_back({KanjaRunningPlace, std::move(KanjaRunningMark)});
        KanjaRunningMark = std::move(fresh);
        KanjaRunningPlace = place;
        LKanjaRock_HoldsTrim();
    }
    KanjaRunningStrength = strength;
    return true;
}

bool LKanjaRock_HoldFor(const QString &database, HoldStrength strength)
{
    const QString place = RunningMarks_Place(database);
    if (holdsPlace(place, strength))
        return true;
    enterRoutine();
    ownNamed(programOfHolds());
    std::unique_ptr<RunningMarks> marks = RunningMarks_For(database);
    if (!holdTaken(*marks, strength, database))
        return false;
    KanjaRunningOthers.push_back({place, std::move(marks)});
    return true;
}

bool LKanjaRock_Holds(const QString &database, HoldStrength strength)
{
    return holdsPlace(RunningMarks_Place(database), strength);
}

void LKanjaRock_HoldsTrim()
{
    std::erase_if(KanjaRunningOthers, [](const OtherHold &o) {
        return std::find(KanjaOpenPlaces.begin(), KanjaOpenPlaces.end(), o.place) == KanjaOpenPlaces.end();
    });
}

void LKanjaRock_OpenedOn(const QString &database) { KanjaOpenPlaces.push_back(RunningMarks_Place(database)); }

void LKanjaRock_ClosedOn(const QString &database)
{
    const auto one = std::find(KanjaOpenPlaces.begin(), KanjaOpenPlaces.end(), RunningMarks_Place(database));
    if (one != KanjaOpenPlaces.end())
        KanjaOpenPlaces.erase(one);
    LKanjaRock_HoldsTrim();
}

void LKanjaRock_DatabaseFound(const QString &database, bool isDatabase)
{
    const QString place = RunningMarks_Place(database);
    if (KanjaRunningMark && KanjaRunningPlace == place)
        KanjaRunningMark->databaseFound(isDatabase);
    for (OtherHold &o : KanjaRunningOthers)
        if (o.place == place)
            o.marks->databaseFound(isDatabase);
}

HeldBuild::HeldBuild(const QString &build, const QString &held) : place_(RunningMarks_Place(build))
{
    KanjaRunningBuilds.emplace_back(place_, RunningMarks_Place(held));
}

HeldBuild::~HeldBuild()
{
    const auto last = std::find_if(KanjaRunningBuilds.rbegin(), KanjaRunningBuilds.rend(),
                                   [&](const auto &b) { return b.first == place_; });
    if (last != KanjaRunningBuilds.rend())
        KanjaRunningBuilds.erase(std::next(last).base());
}

bool LKanjaRock_HoldLost() { return KanjaRunningMark && KanjaRunningMark->lost(); }

void LKanjaRock_OnHoldLost(std::function<void()> end)
{
    // A write the loss refuses names the run as the boxes do.
    platform::setServerSessionNamer([](const platform::ServerSession &s) { return programLine(RunningProgram::of(s)).trimmed(); });
    // Told once, by the keeper or by the first write it refused, whichever comes first (the
    // handler is called through copies of itself).
    platform::setServerHoldLostHandler([end = std::move(end), told = std::make_shared<bool>(false)](
                                           const QString &shown, const platform::ServerSession &by) {
        if (*told || !LKanjaRock_HoldLost())
            return;
        *told = true;
        qWarning("the database was taken over while its link was away (%s, by %s): the program ends", qPrintable(shown),
                 qPrintable(by.name.isEmpty() ? QStringLiteral("unknown") : by.name));
        // A box the clerk had open waits for a step this program can no longer take: it goes, so the
        // one box in front says why the program ends.
        platform::closeBoxes();
        MsgText = QStringLiteral("データベース '") + shown +
                  QStringLiteral("' は、サーバーとの接続が切れている間に、次のプログラムがラベルＤＢの作成／初期化、"
                                 "または排他の解除のために使用しました。") +
                  CrLf + programLine(RunningProgram::of(by)) + CrLf +
                  QStringLiteral("このプログラムでは、これ以上データを保存できません。処理を終了します。");
        platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbCritical, MsgTitleError);
        end();
    });
}

KanjaRockIdleTick::KanjaRockIdleTick() { ++idleTicks; }
KanjaRockIdleTick::~KanjaRockIdleTick() { --idleTicks; }

void LKanjaRock_RunningMarkDrop()
{
    KanjaOpenPlaces.clear();
    KanjaRunningBuilds.clear();
    KanjaRunningOthers.clear();
    KanjaRunningMark.reset();
    KanjaRunningOwn = {};
    KanjaRunningPlace.clear();
    KanjaRunningStrength = HoldStrength::Shared;
}

ExclusiveRun::ExclusiveRun(const QString &program) : hadShared_(KanjaRunningMark != nullptr)
{
    held_ = LKanjaRock_Hold(program, HoldStrength::Exclusive);
}

ExclusiveRun::~ExclusiveRun()
{
    if (!held_)
        return;
    if (!hadShared_) {
        // Nothing was held before the run: a database still open stays held, shared, until its close.
        if (KanjaRunningMark) {
            try {
                KanjaRunningMark->hold(KanjaRunningOwn, HoldStrength::Shared);
                KanjaRunningOthers.push_back({KanjaRunningPlace, std::move(KanjaRunningMark)});
            } catch (const platform::PlatformError &) {
            }
        }
        KanjaRunningMark.reset();
        KanjaRunningPlace.clear();
        KanjaRunningStrength = HoldStrength::Shared;
        LKanjaRock_HoldsTrim();
        return;
    }
    // Back to the program's shared hold; a hold that cannot be kept is said so and given up.
    if (!LKanjaRock_Hold(KanjaRunningOwn.program, HoldStrength::Shared))
        LKanjaRock_RunningMarkDrop();
}

void LKanjaRock_Init()
{
    KanjaRockStorage.reset();
    LKanjaRock_RunningMarkDrop();
    KanjaRockSlot = fitted({});
    KanjaRockHeader = fitted({});
    KanjaRockOwn = fitted({});
    KanjaRockSlotNo = 0;
    KanjaRockGoneConfirmed.clear();
}

int16_t LKanjaRock_Open(int16_t FileOpeCode)
{
    enterRoutine();
    if (FileOpeCode == 1) {
        // A folder or FIFO under the lock file's name is no lock file, and no retry makes it one:
        // it is named once and the program does not run without its claims.
        try {
            if (!platform::isServerDatabase(iniFileLabelDB) &&
                platform::fileKind(iniFileLKanjaRockdat) == platform::FileKind::Other)
                throw platform::notRegularFile(platform::localPath(iniFileLKanjaRockdat));
        } catch (const platform::PlatformError &e) {
            MsgText = CrLf + ErrorDescription_Get(e) + CrLf + CrLf + ErrorContext_Line(ErrorBoxForm::Full, e.number(), ErrorFileNo);
            platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
            return platform::False;
        }
        // The lock records live with the database (on the server, in it): opened under its hold only.
        if (!LKanjaRock_HoldFor(iniFileLabelDB))
            return platform::False;
        return platform::truth(step([] {
            if (!KanjaRockStorage) {
                KanjaRockStorage = KanjaRockStore_For(iniFileLabelDB, iniFileLKanjaRockdat);
                KanjaRockStorageDatabase = iniFileLabelDB;
                LKanjaRock_OpenedOn(KanjaRockStorageDatabase);
            }
            if (!KanjaRockStorage->open(KanjaRockOpen::Create))
                throw platform::PlatformError(platform::daoFileNotFound);
        }));
    }
    if (FileOpeCode == 6 && KanjaRockStorage) {
        KanjaRockStorage.reset(); // the program's hold stays until after its last close
        LKanjaRock_ClosedOn(KanjaRockStorageDatabase);
    }
    return platform::True;
}

bool LKanjaRock_IsOpen() { return KanjaRockStorage && KanjaRockStorage->isOpen(); }

int16_t LKanjaRock_Get(int n)
{
    enterRoutine();
    return platform::truth(step([n] {
        KanjaRockHold hold(store(), RecordLock::Shared);
        (n == KanjaRockHeaderNo ? KanjaRockHeader : KanjaRockSlot) = readRecord(n);
        hold.end();
    }));
}

int16_t LKanjaRock_Put(int16_t mode, int n)
{
    enterRoutine();
    if (mode == 4) {
        KanjaRockSlot.KanjaNo = fixed({}, 10);
        KanjaRockSlot.KanjaName = fixed({}, 20);
    }
    if (mode == 3 || mode == 4)
        KanjaRockSlot.CrLf = CrLfField;
    return platform::truth(step([n] { writeRecord(n, KanjaRockSlot); }));
}

void LKanjaRock_Clear(int16_t kind)
{
    if (kind == 0)
        KanjaRockSlot = KanjaRockRecord_FreeSlot();
}

int16_t LKanjaRock_SlotClear(int n)
{
    LKanjaRock_Clear(0);
    return LKanjaRock_Put(0, n);
}

void LKanjaRock_Header(int16_t mode, const QDateTime &time)
{
    if (iniKanjaRockControl == 0)
        return;
    enterRoutine();
    if (mode == 0) {
        LKanjaRock_Get(KanjaRockHeaderNo);
    } else if (mode == 1) {
        KanjaRockHeader = KanjaRockRecord_HeaderForm(time);
        step([&] {
            KanjaRockHold hold(store(), RecordLock::Exclusive);
            // The task's own save or delete is no other task's change: its slot takes the header's
            // time, unless another task changed data since this one looked (that notice stays due).
            const bool othersSeen = !(KanjaRockOwn.TimeStamp < readRecord(KanjaRockHeaderNo).TimeStamp);
            store().put(KanjaRockHeaderNo, KanjaRockHeader);
            if (othersSeen && KanjaRockSlotNo != 0) {
                const KanjaRockRecord slot = readRecord(KanjaRockSlotNo);
                if (isOwn(slot))
                    writeOwnSlot(ownSlot(KanjaRock_TimeText(time), slot.KanjaNo, slot.KanjaName));
            }
            hold.end();
        });
    }
}

int16_t LKanjaRock_Control(int16_t KanjaRockMode, const QDateTime &time, QString &KanjaNo, const QString &KanjaName)
{
    if (iniKanjaRockControl == 0)
        return platform::True;
    KanjaNo = KanjaNo_Edit(KanjaNo, 0);
    enterRoutine();
    switch (KanjaRockMode) {
    case 1: return startTask(time);
    case 2: return endTask();
    case 3: return lockPatient(time, KanjaNo, KanjaName);
    case 4: return unlockPatient(time);
    default: return platform::True;
    }
}

void LKanjaRock_FatalClose()
{
    signOffAtFatalEnd();
    KanjaRockStorage.reset();
    LKanjaRock_RunningMarkDrop();
}

int16_t LKanjaRock_TasksGone()
{
    return withOwnRecords(KanjaRockOpen::Existing, [](KanjaRockStore *records) { return whenTasksGone(records, [] {}); });
}

int16_t LKanjaRock_Reset()
{
    // Nothing to reset where the server has no system's schema yet.
    return withOwnRecords(KanjaRockOpen::Create, [](KanjaRockStore *records) {
        return whenTasksGone(records, [records] {
            for (int n = KanjaRockHeaderNo; n <= KanjaRockSlotLast; ++n)
                records->putReset(n);
        });
    });
}

int16_t LKanjaRock_UpdateCheck()
{
    enterRoutine();
    if (iniKanjaRockControl == 0) {
        keepRunning(true);
        return platform::False;
    }
    keepRegistered();
    keepRunning(true);
    LKanjaRock_Header(0, {});
    return platform::truth(KanjaRockOwn.TimeStamp < KanjaRockHeader.TimeStamp);
}

} // namespace soltena
