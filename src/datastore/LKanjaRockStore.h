#pragma once
// Where the lock records live. The lock module works over either store alike:
// - the lock file in the program folder, while the database is the embedded file;
// - the table tblKanjaRock in the system's schema, while the database lies on a server, so that
//   workstations with program folders of their own coordinate as those sharing one folder do.
// Both hold the same 51 records (header and 50 slots) with the same fields, rules and time stamps.
//
// A running task is told from a slot left by a task that stopped without signing off by a mark
// the task holds on its slot for as long as its process lives: a byte-range lock beyond the
// file's records, a session lock on the server (kept on the session of its program's hold, where
// the program holds one, so it is taken again with the hold after the server restarts). The lock manager drops it however the task ends
// (a crash or a kill at once; a machine gone when its NFS lease runs out or the server notices the
// session gone). No clock is involved, so workstations whose clocks differ never mistake one another.
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

#include "datastore/LKanjaRock.h"
#include "platform/files/recordfile.h"

namespace soltena {

enum class KanjaRockOpen {
    Create,   // records that are not there are made blank (a file, a table in the system's schema)
    Existing, // only records that are there are opened
};

class KanjaRockStore {
public:
    virtual ~KanjaRockStore() = default;
    // Opens the records; false when there are none to open (Existing and none there, or the
    // system's schema is not on the server yet: the records are never made without it).
    virtual bool open(KanjaRockOpen how) = 0;
    // Closes them; the exclusive hold is given up and the running mark dropped with them.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Record n (1 the header, 2 to 51 the slots); a record the store does not hold reads as blanks.
    virtual KanjaRockRecord get(int n) = 0;
    virtual void put(int n, const KanjaRockRecord &record) = 0;
    // Record n in the form the lock reset leaves (in the file: 70 bytes of value 0 and CR LF).
    virtual void putReset(int n) = 0;

    // Exclusive: what runs until `unlock` runs alone among every task of every workstation, and
    // (on the server) its writes take effect together. Shared: reads see whole records.
    virtual void lock(platform::RecordLock kind) = 0;
    // Ends the hold; `keep` false gives up a sequence broken off by an error (the server undoes
    // its writes). A failing end raises: what was written is then not certain to stand.
    virtual void unlock(bool keep) = 0;
    virtual platform::RecordLock held() const = 0;

    // Takes the running mark of slot n for this task, or keeps it when taken (true); false when
    // another task holds it. A task holds one mark: taking another drops the one it had.
    virtual bool mark(int n) = 0;
    virtual void unmark() = 0;
    // Whether another task (of any workstation) holds the running mark of slot n.
    virtual bool marked(int n) = 0;
};

// The store for the database in `database` (FileLabelDB): the table on its server, or the lock
// file `lockFile` (FileLKanjaRockdat).
std::unique_ptr<KanjaRockStore> KanjaRockStore_For(const QString &database, const QString &lockFile);

// The hold every program that works on one database keeps for as long as it runs, apart from the
// lock records and whatever KanjaRockControl says. It comes in two strengths: every program holds
// it shared from the moment its parameter file names the database; a management run that replaces
// the database or resets the claims holds it exclusive from its check to its end, so each refuses
// while the other holds. It is a lock the kernel (a lock on the database's folder) or the server
// (a session advisory lock) keeps for the process and drops with it however that ends, so no file's
// contents and no program left behind decide it. Beside it each program records who it is
// (computer, program, start time) for the boxes that name the programs that hold it.
class RunningMarks {
public:
    virtual ~RunningMarks() = default;
    // Takes this program's hold in `strength`, or keeps it (taking it again where a link made anew
    // lost it; a program that holds one strength may change to the other), and names the program
    // by `self`. False when another program holds it in a strength that excludes this one (any
    // other holder for Exclusive, an Exclusive holder for Shared): this program then holds what it
    // held before. Raises when the hold can be neither taken nor refused for certain (its
    // description names the file or server and the reason): the program must not run on. Nothing
    // is held where the database's server holds no system's schema yet (nobody can work on it).
    virtual bool hold(const RunningProgram &self, HoldStrength strength) = 0;
    // Gives the hold up.
    virtual void drop() = 0;
    // Every program that records that it holds the hold, this one's included, as far as their
    // records can be read, and after them, marked waiting, those the server tells wait to take it
    // exclusive; raises when they cannot be read at all. On the server a program that
    // lost its hold to a restart of the server and is still taking it again is waited for: it is
    // put in `awaited` where that is given, else the look raises 3218.
    virtual std::vector<RunningProgram> held(std::vector<RunningProgram> *awaited = nullptr) = 0;
    // Held exclusively, the management run goes ahead: on the server every program recorded that
    // holds nothing is taken over by it (see platform::ServerHold::takeOver). A file's hold is the
    // kernel's and leaves nobody to mark.
    virtual void takeOver() {}
    // A management run took the hold over while this program's link to the server was away: the
    // program writes nothing more (its server links refuse) and must end. `by` names that run
    // where it is known.
    virtual bool lost(QString *by = nullptr) const
    {
        (void)by;
        return false;
    }
    // What the open of the database found: a file the engine takes for a database, or one it refused.
    // The record of who runs that this program made for a file that was refused, or for a database
    // that is not there, goes with the hold, where no other program holds it or has written to it
    // meanwhile.
    virtual void databaseFound(bool isDatabase) { (void)isDatabase; }
};

std::unique_ptr<RunningMarks> RunningMarks_For(const QString &database);
// Why the kernel refused the hold's lock or an open of its files (errno `e`), as the boxes say it:
// in Japanese, whatever the kernel answers.
QString HoldReason(int e);
// What the hold on `database` is on: two locations with one place share one hold (the file's path
// with its links resolved; the server's location).
QString RunningMarks_Place(const QString &database);

// A store's lock for one scope. Inside a scope that already holds a lock at least as strong it
// does nothing, so routines that lock for themselves nest in a longer sequence. `end` ends the
// hold and raises when its writes cannot be made to stand; a scope left without it (an error)
// gives the sequence up.
class KanjaRockHold {
public:
    KanjaRockHold(KanjaRockStore &store, platform::RecordLock kind);
    ~KanjaRockHold();
    KanjaRockHold(const KanjaRockHold &) = delete;
    KanjaRockHold &operator=(const KanjaRockHold &) = delete;
    void end();

private:
    KanjaRockStore &store_;
    platform::RecordLock previous_;
    bool ended_ = false;
};

} // namespace soltena
