#pragma once
// Session locks of a database server that outlive a restart of the server: the hold a program keeps
// on its database for as long as it runs (see dao.h for locations).
#include <QString>

#include <memory>
#include <vector>

namespace platform {

// A session lock of a database server (lock `number` of `key` in the server's database), held on a
// link of its own for as long as the object lives. A thread of its own watches the link: one the
// server closed (a restart) or lost is made again and the lock taken again within
// `serverHoldRetakeSeconds` of the server accepting links, whatever the program's own thread is
// doing. The session carries a name (its application name) for those who list the holders.
constexpr int serverHoldRetakeSeconds = 5;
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
    // The lock was lost with its link and another session holds it now: it is taken again once
    // that one lets go.
    bool lost() const;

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

private:
    ServerHold();
    struct State;
    std::unique_ptr<State> state_;
};
// The names of the sessions that hold lock `number` of `key`, in either strength; none where the
// server holds no schema of the location. Raises what the link raises, and 3218 while the server
// has been up less than serverHoldRetakeSeconds (the locks of the programs that ran before may
// not be taken again yet; exclusive locks are refused then too).
std::vector<QString> serverHolders(const QString &location, qint32 key, int number);
// The key of the server's locks named `what` for the schema of `location`.
qint32 serverLockKey(const QString &location, const QString &what);

} // namespace platform
