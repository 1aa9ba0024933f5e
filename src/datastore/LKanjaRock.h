#pragma once
// The lock records shared by every workstation that runs the main program: 51 records of 72
// bytes, the header (time of the last patient save or delete by any task) and 50 task slots,
// each holding the computer, task number and type of a running task and the patient it has
// open. They live in the lock file, or in a table on the database server when the database lies
// there (LKanjaRockStore.h). Every read-then-write sequence runs under an exclusive lock on the
// records, so two tasks never take one slot or one patient; a running task holds a mark on its
// slot, so a lock reset never takes a slot from a task that runs.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
struct ServerSession;
}

namespace soltena {

// One record; in memory every field is a text of its width in characters, in the file a
// Shift-JIS text of its width in bytes, padded with blanks.
struct KanjaRockRecord {
    QString ComputerName; // 16
    QString TaskSeq;      // 4, "0001"; "0000" or blank in a free slot
    QString TimeStamp;    // 19, "yyyy/mm/dd hh:mm:ss"
    QString TaskType;     // 1: "2" access level -1, "1" levels 0 and 1, "0" a freed slot
    QString KanjaNo;      // 10
    QString KanjaName;    // 20
    QString CrLf;         // 2
};

// The record layout, in file order: field, column name on the server, width in bytes.
struct KanjaRockField {
    QString KanjaRockRecord::*member;
    const char *name;
    int width;
};
extern const std::array<KanjaRockField, 7> KanjaRockLayout;

constexpr int KanjaRockRecordLength = 72;
constexpr int KanjaRockHeaderNo = 1;
constexpr int KanjaRockSlotFirst = 2;
constexpr int KanjaRockSlotLast = 51;
constexpr int32_t FileNoLKanjaRock = 105;

// The record in the file's bytes, and back (missing bytes read as blanks).
QByteArray KanjaRockRecord_Bytes(const KanjaRockRecord &record);
KanjaRockRecord KanjaRockRecord_Parse(const QByteArray &bytes);
// The form of a slot a task gave up, and of the header with a time stamp (blank when null).
KanjaRockRecord KanjaRockRecord_FreeSlot();
KanjaRockRecord KanjaRockRecord_HeaderForm(const QDateTime &time);
// "yyyy/mm/dd hh:mm:ss".
QString KanjaRock_TimeText(const QDateTime &time);

// A program of the system as its running mark names it.
struct RunningProgram {
    QString program;  // the program's name ("Soltena", "Admintra")
    QString computer; // ComputerName
    QString taskSeq;  // a main program's task number in the lock records; "0000" while it holds no slot
    qint64 pid = 0;
    QDateTime started;
    // As the server tells, where it tells: the hold is held exclusive (a management run), or
    // waited for so; the lock file's marks tell neither.
    bool exclusive = false;
    bool waiting = false;
    // One line of printable ASCII of at most 63 characters, as a server keeps a session's name.
    QString text() const;
    static RunningProgram parse(const QString &text);
    // A session the server names: the program its name records, or, for a session of a program
    // of some other system, its name, its computer and when it connected, as the server tells them.
    static RunningProgram of(const platform::ServerSession &session);
    // The same run of the same program (its task number may have come later).
    bool sameRun(const RunningProgram &other) const;
};

// State of the running task.
extern KanjaRockRecord KanjaRockSlot;   // the slot record last read or written
extern KanjaRockRecord KanjaRockHeader; // the header as last read or written
extern KanjaRockRecord KanjaRockOwn;    // the task's own computer, number, time and type, and the patient it holds
extern int16_t KanjaRockSlotNo;         // record number of the task's slot; 0 while it has none
// The lock records of the running task, opened by LKanjaRock_Open; empty while closed.
class KanjaRockStore;
extern std::unique_ptr<KanjaRockStore> KanjaRockStorage;
// Slots the administrator confirmed to be left by tasks that are gone (record number and content),
// so a lock reset may blank them.
extern std::vector<std::pair<int, KanjaRockRecord>> KanjaRockGoneConfirmed;

// The two strengths of the hold on a database (LKanjaRockStore.h): shared by every program that
// works on it, exclusive for a management run that replaces it or resets the claims.
enum class HoldStrength { Shared, Exclusive };

// This program's hold (LKanjaRockStore.h) and what it names: held by every program from the moment
// its parameter file names the database to its end, whatever KanjaRockControl says; empty while
// none is held.
class RunningMarks;
extern std::unique_ptr<RunningMarks> KanjaRunningMark;
extern RunningProgram KanjaRunningOwn;
// Takes this program's hold on the database FileLabelDB names in `strength`, naming it `program`,
// or keeps (or changes to `strength`) the one it holds. False when it is not held: the programs
// that hold it in a strength that excludes this one were named, or the file or server and the
// reason it could not be taken, in one box with OK only; the program then does not go on.
bool LKanjaRock_Hold(const QString &program, HoldStrength strength);
// No database is opened without this program's hold on that very database (LabelMdb_Open and
// Database_Open ask for it): true where the program holds it in `strength` (or stronger) already —
// the one on FileLabelDB's database, one kept on a database it named before or opened beside it, or,
// for a database it builds beside the one it holds exclusively, that one's. Else the hold is taken,
// naming this program, as a further hold kept until nothing of this program is open on it (the
// program's own lasting hold is LKanjaRock_Hold's); false with the hold's box where it is not held.
bool LKanjaRock_HoldFor(const QString &database, HoldStrength strength = HoldStrength::Shared);
// Whether this program holds the hold on `database` so; takes nothing and shows nothing.
bool LKanjaRock_Holds(const QString &database, HoldStrength strength = HoldStrength::Shared);
// Gives up the further holds on databases nothing of this program has open any more.
void LKanjaRock_HoldsTrim();
// What this program has open on a database (the database, the lock records), so its hold stays:
// told at each open and at each close (which gives up the holds nothing is open on any more).
void LKanjaRock_OpenedOn(const QString &database);
void LKanjaRock_ClosedOn(const QString &database);
// What an open of `database` found, told to this program's hold on it: a database, or a file the
// engine refused as none (the record of who runs made for it then goes with the hold).
void LKanjaRock_DatabaseFound(const QString &database, bool isDatabase);
// A database of a management run alone (one it builds, or the copy it made to read from) beside the
// one it holds exclusively: held through that one's hold while this object lives.
class HeldBuild {
public:
    HeldBuild(const QString &build, const QString &held);
    ~HeldBuild();
    HeldBuild(const HeldBuild &) = delete;
    HeldBuild &operator=(const HeldBuild &) = delete;

private:
    QString place_;
};
// Gives every hold of this program up.
void LKanjaRock_RunningMarkDrop();

// A management run took this program's hold on the server over while its link was away: it
// writes nothing more, and its end asks about nothing it cannot store.
bool LKanjaRock_HoldLost();
// From now on a hold that is lost (see LKanjaRock_HoldLost) is told at once, whatever the screen
// shows: one box (OK only) naming the server and the management run that took it, then `end`
// (the program's shut-down).
void LKanjaRock_OnHoldLost(std::function<void()> end);

// While it lives, the idle tick's steps show no box for a server that cannot be reached: the
// tick tries again at its next turn, and the hold comes back by itself.
class KanjaRockIdleTick {
public:
    KanjaRockIdleTick();
    ~KanjaRockIdleTick();
    KanjaRockIdleTick(const KanjaRockIdleTick &) = delete;
    KanjaRockIdleTick &operator=(const KanjaRockIdleTick &) = delete;
};

// A management run's exclusive hold for a scope: taken (or refused, with its box) by the
// constructor, given back to the program's shared hold (or dropped, where it held none before) by
// the destructor.
class ExclusiveRun {
public:
    explicit ExclusiveRun(const QString &program);
    ~ExclusiveRun();
    ExclusiveRun(const ExclusiveRun &) = delete;
    ExclusiveRun &operator=(const ExclusiveRun &) = delete;
    bool held() const { return held_; }

private:
    bool held_ = false;
    bool hadShared_ = false;
};

// Blank buffers, no slot; closes the records when they are open.
void LKanjaRock_Init();

// File access routine of the lock file: 1 opens it (created when missing; on the server the table,
// made in the system's schema when missing), 6 closes it. False when it could not be opened (a
// name that is no regular file is named in a box with OK only, other errors offer Retry): the
// main program does not run without its claims.
int16_t LKanjaRock_Open(int16_t FileOpeCode);
bool LKanjaRock_IsOpen();
// Reads record n: 1 into KanjaRockHeader, any other into KanjaRockSlot. True unless cancelled.
int16_t LKanjaRock_Get(int n);
// Writes KanjaRockSlot to record n; mode 3 sets its CR LF, mode 4 blanks the patient too.
int16_t LKanjaRock_Put(int16_t mode, int n);
// Kind 0: KanjaRockSlot becomes the free-slot form.
void LKanjaRock_Clear(int16_t kind);
// Writes the free-slot form to record n.
int16_t LKanjaRock_SlotClear(int n);

// Mode 0 reads the header; mode 1 stamps it with `time` (a save or delete). Nothing while the
// lock file is not in use.
void LKanjaRock_Header(int16_t mode, const QDateTime &time);

// Task and patient control: 1 start the task (take a slot), 2 end it, 3 lock a patient,
// 4 release it. KanjaNo comes back in its 10-character form. Result: 3 when the patient is
// in use by an update task elsewhere; True when done (and for every call while the lock file
// is not in use); False when a failed step was given up or the task holds no slot, so the
// patient is not locked.
int16_t LKanjaRock_Control(int16_t KanjaRockMode, const QDateTime &time, QString &KanjaNo, const QString &KanjaName);

// The lock file's part of every fatal end: signs the task off (quietly, no box) and closes the
// file, so the shut-down that follows finds no slot of its own to sign off on a closed file.
void LKanjaRock_FatalClose();

// Looks for tasks in the lock records before a lock reset or a data operation. Tasks that run
// (they hold their slot's mark) and other programs that hold their running marks (this program's
// own excepted) are listed and refused: False. Slots of tasks that hold no mark
// are listed and the administrator confirms that those tasks are gone (True) or not (False). True
// at once when nothing runs and no slot is taken; False after Cancel in the error box.
int16_t LKanjaRock_TasksGone();

// Blanks the whole lock file (created when missing): the header and the 50 slots each become
// 70 bytes of value 0 and CR LF, so every slot is free and the header holds no save time. It
// first looks for tasks as LKanjaRock_TasksGone does and never blanks the slot of a task that
// runs: a running task keeps its slot and its patient. Written under the records' exclusive lock,
// so no task's scan-and-write runs in between. True when all 51 records were written, or when
// the server holds no records to reset; False when tasks run, the administrator did not confirm
// that the listed tasks are gone, or the user chose Cancel in the error box (file number 105).
int16_t LKanjaRock_Reset();

// The idle timer's check: keeps the task's mark and slot (registering again, with the patient it
// holds, where its slot was taken from it), reads the header and answers True when the lock file
// is in use and another task saved or deleted a patient after this task's own last lock or release.
int16_t LKanjaRock_UpdateCheck();

} // namespace soltena
