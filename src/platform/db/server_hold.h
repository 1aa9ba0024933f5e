#pragma once
// Session locks of a database server that outlive a restart of the server: the hold a program keeps
// on its database for as long as it runs (see dao.h for locations).
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// A session lock of a database server (lock `number` of `key` in the server's database), held on a
// link of its own for as long as the object lives. A thread of its own watches the link: one the
// server closed (a restart) or lost is made again and the lock taken again within
// `serverHoldRetakeSeconds` of the server accepting links, whatever the program's own thread is
// doing. The session carries a name (its application name) for those who list the holders.
//
// The server forgets every session lock when it restarts or resets its sessions (a crash of one of
// its processes), and an ordinary login reads only about when it took connections again (its start,
// or the end of its recovery as the first look after it kept it, whichever came later). So
// each hold also leaves a row in the table "soltena_running" of the database's "public" schema for
// as long as it lives: a management run that takes the exclusive hold refuses (3218) while a
// program recorded there holds nothing and has not been seen without it for
// serverHoldRetakeSeconds (it is still taking its hold again); one that has been away that long is
// marked as taken over by the management run once the run goes ahead (takeOver), and finds that
// when it comes back.
//
// While a program's hold on a location is not held, its links to that location write nothing:
// a write waits up to serverHoldRetakeSeconds for the hold to be taken again (not at all once a
// signal is ending the program) and then refuses (3151, naming the server); a hold that another
// session took over (see lost) refuses for good, also after it is let go, until the process takes
// a hold on the location again.
// Five seconds as shipped; a test on a busy machine may widen it before it takes any hold, so that
// what it asserts inside the window is not decided by how fast the machine runs.
inline int serverHoldRetakeSeconds = 5;
// Once the server has taken connections this long since its restart or recovery, a program
// recorded there that holds nothing has ended (before the restart, or without coming back): every
// program and management run that starts forgets it, and none waits for it. Three times the
// seconds a running program takes to take its hold again, for a busy machine; a test may shorten
// it. A program whose row names a process of the looking computer that no longer runs is
// forgotten at once, restart or not: its session cannot come back.
inline int serverForgetEndedSeconds = 3 * serverHoldRetakeSeconds;
// This computer's machine id and this boot of it, as the programs' rows record them; read from the
// system where empty. A test plays a workstation cloned from this computer (the same machine id,
// another boot) with them and computerNameStandIn.
inline QByteArray machineIdStandIn;
inline QByteArray bootIdStandIn;
// A session of the server as it tells of one that holds a lock or waits for it.
struct ServerSession {
    QString name;   // its application name
    QString client; // the computer it connects from: its name or address; empty on the server's own socket
    QDateTime since; // when it connected
    // The login it connected as. The server tells another login's address and start only to a login
    // that may read every session's statistics (pg_read_all_stats, or a superuser): `hidden` then.
    QString role;
    bool hidden = false;
    bool exclusive = false; // holds the lock exclusive, or waits to
    bool waiting = false;   // asked for it and waits: exclusive, as only a management run asks
};
class ServerHold {
public:
    // Connects and takes the lock, shared or exclusive. Raises what the link raises (3151, 3029,
    // ...) and 3024 where the server holds no schema of the location; nothing (a null hold) where
    // another session holds the lock in the other strength.
    static std::unique_ptr<ServerHold> take(const QString &location, qint32 key, int number, bool exclusive,
                                            const QString &name);
    ~ServerHold();
    ServerHold(const ServerHold &) = delete;
    ServerHold &operator=(const ServerHold &) = delete;
    // Changes the lock to the other strength on the same session, with no moment without it:
    // false (the strength kept) where another session holds it in a way the new one excludes.
    // Raises while the link is away, and as `take` does.
    bool change(bool exclusive);
    // The session's name from now on.
    void rename(const QString &name);
    // Held exclusive, the run goes ahead: every program recorded that holds nothing is marked as
    // taken over by it, now and whenever the lock is taken again after a restart. Until then the
    // exclusive hold marks nobody, so a run that asks first and is told No ends no program that
    // comes back. Nothing where the lock is held shared; raises as `change` does.
    void takeOver();
    // The lock was lost with its link and, before it could be taken again, a management run took
    // it (it marked this program's record as taken over, or it kept the lock for three turns of
    // the keeper: a run that only checks and refuses holds it for a moment): the hold is not
    // taken again, and nothing more is written through the location by this process.
    bool lost() const;
    // Who took it over: the run its record names, else the session the server names as holding
    // the lock exclusive or waiting for it so; an empty name where neither is known.
    ServerSession lostTo() const;

    // Further exclusive locks of the same session, kept as the hold is: after the link is made
    // again each is taken again right after the hold, so they need no session of their own.
    // Takes lock `number` of `key`, or keeps it where the session has it (true); false where
    // another session holds it. Raises while the link is away.
    bool holdAlso(qint32 key, int number);
    // Lets it go; one waiting to be taken again, or lost, is forgotten.
    void letGo(qint32 key, int number);
    // Whether the session holds it, or will take it again as soon as its link is back; false once
    // another session took it while the link was away (it is then no longer kept) or where it was
    // never taken.
    bool holdsAlso(qint32 key, int number) const;

    struct State; // the engine's own

private:
    ServerHold();
    std::unique_ptr<State> state_;
};
// The names of the sessions that hold lock `number` of `key`, in either strength; none where the
// server holds no schema of the location. Raises what the link raises. A program recorded as
// holding it that holds nothing and has been seen so for less than serverHoldRetakeSeconds (its
// link is being made again after a restart; exclusive locks are refused then too) is waited for:
// its recorded name is put in `awaited` where that is given, else the look raises 3218.
std::vector<QString> serverHolders(const QString &location, qint32 key, int number, std::vector<QString> *awaited = nullptr);
// The same sessions as the server tells of them, and after them those waiting to take the lock
// exclusive (a waiting exclusive request is served before any later one: nobody else takes it
// meanwhile).
std::vector<ServerSession> serverSessions(const QString &location, qint32 key, int number,
                                          std::vector<QString> *awaited = nullptr);
// Called on the program's own thread, once, when a hold of this process is lost (see lost): the
// location as the boxes show it and who took it over (may be empty). Also called by a write that
// the loss refuses, before it raises. The handler may end the program.
using ServerHoldLostHandler = std::function<void(const QString &shown, const ServerSession &by)>;
void setServerHoldLostHandler(ServerHoldLostHandler handler);
// How the boxes name a session (the programs' own wording of what its name records); without one,
// by its name.
using ServerSessionNamer = std::function<QString(const ServerSession &session)>;
void setServerSessionNamer(ServerSessionNamer namer);
// The key of the server's locks named `what` for the schema of `location`.
qint32 serverLockKey(const QString &location, const QString &what);

} // namespace platform
