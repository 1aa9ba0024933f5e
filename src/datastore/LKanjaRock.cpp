#include "datastore/LKanjaRock.h"

#include "common/LSubMsg.h"
#include "common/CommandLine.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/runtime.h"

#include <array>
#include <cstdlib>
#include <functional>

namespace soltena {

using platform::RecordFileLock;
using platform::RecordLock;
using platform::Trim;

KanjaRockRecord KanjaRockSlot;
KanjaRockRecord KanjaRockHeader;
KanjaRockRecord KanjaRockOwn;
int16_t KanjaRockSlotNo = 0;
platform::RecordFile KanjaRockFile;

namespace {

struct Field {
    QString KanjaRockRecord::*member;
    int width;
};
// The record layout, in file order.
const std::array<Field, 7> Layout{{
    {&KanjaRockRecord::ComputerName, 16},
    {&KanjaRockRecord::TaskSeq, 4},
    {&KanjaRockRecord::TimeStamp, 19},
    {&KanjaRockRecord::TaskType, 1},
    {&KanjaRockRecord::KanjaNo, 10},
    {&KanjaRockRecord::KanjaName, 20},
    {&KanjaRockRecord::CrLf, 2},
}};

const QString CrLfField = QStringLiteral("\r\n");
const QString FreeTaskSeq = QStringLiteral("0000");

// A fixed-width text field: padded with blanks or cut to its width in characters.
QString fixed(const QString &text, int width) { return text.leftJustified(width, u' ', true); }

// Puts every field of the record to its width, as a fixed-width field holds it.
KanjaRockRecord fitted(KanjaRockRecord r)
{
    for (const Field &f : Layout)
        r.*f.member = fixed(r.*f.member, f.width);
    return r;
}

double number(const QString &field) { return platform::Val(field); }

// A record as it stands in the file; a record beyond the end reads as blanks.
KanjaRockRecord readRecord(int n) { return KanjaRockRecord_Parse(KanjaRockFile.get(n)); }

// Writes a record; a file shorter than the record number first gets the records it lacks in
// their blank forms, so the file stays 72-byte lines of text.
void writeRecord(int n, const KanjaRockRecord &record)
{
    RecordFileLock lock(KanjaRockFile, RecordLock::Exclusive);
    for (int k = KanjaRockFile.recordCount() + 1; k < n; ++k) {
        KanjaRockFile.put(k, KanjaRockRecord_Bytes(k == KanjaRockHeaderNo ? KanjaRockRecord_HeaderForm({})
                                                                            : KanjaRockRecord_FreeSlot()));
    }
    KanjaRockFile.put(n, KanjaRockRecord_Bytes(record));
}

bool step(const std::function<void()> &f) { return RunStep(f).ok(); }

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
    int highest = 0;  // highest task number of this computer
    int freeSlot = 0; // lowest free record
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
        if (seq == 0 && scan.freeSlot == 0)
            scan.freeSlot = i;
        // Where numbers hold letters, "ab12" and "AB12" are one patient.
        const Qt::CaseSensitivity cs = iniKanjaNoAttri != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (patient && s.KanjaNo.compare(wanted, cs) == 0 && number(s.TaskType) == 2 && !isOwn(s))
            scan.inUse = true;
    }
    return scan;
}

QString taskNumberText(int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }

// Called under the exclusive lock before the task writes its slot. A lock reset while the task ran
// may have freed its slot or given it to another task: the task then registers again in the
// lowest free slot with a new number of its computer, never writing over another task's slot.
// False (and no slot) when none is free.
bool keepOwnSlot(const SlotScan &scan)
{
    if (isOwn(readRecord(KanjaRockSlotNo)))
        return true;
    KanjaRockSlotNo = static_cast<int16_t>(scan.freeSlot);
    if (scan.freeSlot == 0)
        return false;
    KanjaRockOwn.TaskSeq = taskNumberText(scan.highest + 1);
    return true;
}

// The task's own record with the patient it holds now.
KanjaRockRecord ownSlot(const QDateTime &time, const QString &kanjaNo, const QString &kanjaName)
{
    KanjaRockRecord r = KanjaRockOwn;
    r.TimeStamp = KanjaRock_TimeText(time);
    r.KanjaNo = kanjaNo;
    r.KanjaName = kanjaName;
    r.CrLf = CrLfField;
    return fitted(r);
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
        const bool wasOpen = KanjaRockFile.isOpen();
        if (!wasOpen)
            KanjaRockFile.open(iniFileLKanjaRockdat, KanjaRockRecordLength);
        RecordFileLock lock(KanjaRockFile, RecordLock::Exclusive);
        // After a lock reset the slot may be another task's.
        if (isOwn(readRecord(KanjaRockSlotNo)))
            writeRecord(KanjaRockSlotNo, KanjaRockRecord_FreeSlot());
        KanjaRockSlotNo = 0;
        if (!wasOpen)
            KanjaRockFile.close();
    } catch (const platform::PlatformError &) {
    }
}

int16_t startTask(const QDateTime &time)
{
    SlotScan scan;
    const bool done = step([&] {
        RecordFileLock lock(KanjaRockFile, RecordLock::Exclusive);
        scan = scanSlots(QString());
        KanjaRockRecord r;
        r.ComputerName = ComputerName;
        r.TaskSeq = taskNumberText(scan.highest + 1);
        r.TimeStamp = KanjaRock_TimeText(time);
        r.TaskType = UpdateMode == -1 ? QStringLiteral("2") : QStringLiteral("1");
        r.CrLf = CrLfField;
        KanjaRockSlot = fitted(r);
        KanjaRockOwn = KanjaRockSlot;
        KanjaRockOwn.KanjaNo = fixed({}, 10);
        KanjaRockOwn.KanjaName = fixed({}, 20);
        if (scan.freeSlot != 0)
            writeRecord(scan.freeSlot, KanjaRockSlot);
    });
    if (!done)
        return platform::False;
    if (scan.freeSlot == 0)
        refuseStart();
    KanjaRockSlotNo = static_cast<int16_t>(scan.freeSlot);
    platform::onFatalEnd(signOffAtFatalEnd);
    return platform::True;
}

int16_t lockPatient(const QDateTime &time, const QString &kanjaNo, const QString &kanjaName)
{
    if (KanjaRockSlotNo == 0)
        return platform::False;
    bool inUse = false;
    bool registered = true;
    const bool done = step([&] {
        RecordFileLock lock(KanjaRockFile, RecordLock::Exclusive);
        const SlotScan scan = scanSlots(kanjaNo);
        inUse = scan.inUse;
        if (inUse)
            return;
        registered = keepOwnSlot(scan);
        if (!registered)
            return;
        KanjaRockSlot = ownSlot(time, kanjaNo, kanjaName);
        writeRecord(KanjaRockSlotNo, KanjaRockSlot);
        KanjaRockOwn.TimeStamp = KanjaRockSlot.TimeStamp;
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
        RecordFileLock lock(KanjaRockFile, RecordLock::Exclusive);
        registered = keepOwnSlot(scanSlots(QString()));
        if (!registered)
            return;
        KanjaRockSlot = ownSlot(time, {}, {});
        writeRecord(KanjaRockSlotNo, KanjaRockSlot);
        KanjaRockOwn.TimeStamp = KanjaRockSlot.TimeStamp;
    });
    return platform::truth(done && registered);
}

int16_t endTask()
{
    if (KanjaRockSlotNo < 1 || KanjaRockSlotNo > KanjaRockSlotLast)
        return platform::True;
    // A slot a lock reset gave to another task is left to it.
    if (!step([&] {
            RecordFileLock lock(KanjaRockFile, RecordLock::Exclusive);
            if (!isOwn(readRecord(KanjaRockSlotNo)))
                return;
            LKanjaRock_Clear(0);
            writeRecord(KanjaRockSlotNo, KanjaRockSlot);
        }))
        return platform::False;
    KanjaRockSlotNo = 0; // the slot may belong to another task from now on
    return platform::True;
}

} // namespace

QByteArray KanjaRockRecord_Bytes(const KanjaRockRecord &record)
{
    QByteArray bytes;
    bytes.reserve(KanjaRockRecordLength);
    for (const Field &f : Layout)
        bytes += platform::cp932Fixed(record.*f.member, f.width);
    return bytes;
}

KanjaRockRecord KanjaRockRecord_Parse(const QByteArray &bytes)
{
    QByteArray padded = bytes.leftJustified(KanjaRockRecordLength, ' ', true);
    KanjaRockRecord r;
    int at = 0;
    for (const Field &f : Layout) {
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

void LKanjaRock_Init()
{
    KanjaRockFile.close();
    KanjaRockSlot = fitted({});
    KanjaRockHeader = fitted({});
    KanjaRockOwn = fitted({});
    KanjaRockSlotNo = 0;
}

void LKanjaRock_Open(int16_t FileOpeCode)
{
    enterRoutine();
    if (FileOpeCode == 1)
        step([] { KanjaRockFile.open(iniFileLKanjaRockdat, KanjaRockRecordLength); });
    else if (FileOpeCode == 6)
        KanjaRockFile.close();
}

int16_t LKanjaRock_Get(int n)
{
    enterRoutine();
    return platform::truth(step([n] {
        RecordFileLock lock(KanjaRockFile, RecordLock::Shared);
        (n == KanjaRockHeaderNo ? KanjaRockHeader : KanjaRockSlot) = readRecord(n);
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
            RecordFileLock lock(KanjaRockFile, RecordLock::Exclusive);
            // The task's own save or delete is no other task's change: its slot takes the header's
            // time, unless another task changed data since this one looked (that notice stays due).
            const bool othersSeen = !(KanjaRockOwn.TimeStamp < readRecord(KanjaRockHeaderNo).TimeStamp);
            writeRecord(KanjaRockHeaderNo, KanjaRockHeader);
            if (othersSeen && KanjaRockSlotNo != 0) {
                const KanjaRockRecord slot = readRecord(KanjaRockSlotNo);
                if (isOwn(slot)) {
                    KanjaRockSlot = ownSlot(time, slot.KanjaNo, slot.KanjaName);
                    writeRecord(KanjaRockSlotNo, KanjaRockSlot);
                    KanjaRockOwn.TimeStamp = KanjaRockSlot.TimeStamp;
                }
            }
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
    KanjaRockFile.close();
}

int16_t LKanjaRock_Reset()
{
    enterRoutine();
    QByteArray blank(KanjaRockRecordLength - 2, '\0');
    blank += "\r\n";
    const bool wasOpen = KanjaRockFile.isOpen();
    bool done = wasOpen || step([] { KanjaRockFile.open(iniFileLKanjaRockdat, KanjaRockRecordLength); });
    if (done) {
        done = step([&] {
            RecordFileLock lock(KanjaRockFile, RecordLock::Exclusive);
            for (int n = KanjaRockHeaderNo; n <= KanjaRockSlotLast; ++n)
                KanjaRockFile.put(n, blank);
        });
    }
    // A file this routine opened is closed again, after a Cancel too.
    if (!wasOpen)
        KanjaRockFile.close();
    return platform::truth(done);
}

int16_t LKanjaRock_UpdateCheck()
{
    if (iniKanjaRockControl == 0)
        return platform::False;
    LKanjaRock_Header(0, {});
    return platform::truth(KanjaRockOwn.TimeStamp < KanjaRockHeader.TimeStamp);
}

} // namespace soltena
