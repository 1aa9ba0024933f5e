#pragma once
// The engine the database tests run on. The same test bodies run on the embedded file and, with
// SOLTENA_TEST_ENGINE=server in the environment, on a throwaway PostgreSQL server: one per test
// process, made with initdb in a temporary folder and listening only on a Unix socket there
// (no network), with a fresh database for every fixture that asks for one. Its cluster is a copy of
// one made by initdb once for the build.
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

#include "platform/db/dao.h"

namespace testing_support {

// The tests of this process run on the server engine.
bool serverEngine();
// Why the server engine cannot run here (no server installed); empty when it can.
QString serverUnavailable();

// The location the shared database of a fixture has: ".\Label_db.mdb" on the embedded engine, a
// new, empty server database's URI on the server engine (its tables' schema is not made yet, as
// the file is not there yet). Empty when the server engine cannot run.
QString testDatabaseLocation();

// A fault another program's rule could cause: every `event` (INSERT, UPDATE, DELETE) on `table`
// fails ("abort"), or is skipped row by row so the statement reaches no row ("skip"), or (on the
// server only) cuts the link as a server going away does, or fails as the server's full disk does
// (its error 53100, which ends the transaction). Made on the engine the database runs on; `name`
// names it for removeFault.
enum class Fault { Abort, Skip, CutLink, DiskFull };
void installFault(platform::Database &db, const QString &name, const QString &event, const QString &table, Fault fault);
void removeFault(platform::Database &db, const QString &name, const QString &table);

// On the database of `location` (`other` open on it as the server's own user): the link of the
// hold whose session is named `name` (a LIKE pattern) is cut, and made again only after
// `meanwhile` has run (what other sessions take now, the hold's link takes nothing of); the
// database takes no new connection meanwhile. False when the link could not be cut so.
bool cutHoldLink(platform::Database &other, const QString &name, const std::function<void()> &meanwhile);

// As the server ends a workstation's session it thinks gone while a management run waits for the
// database: `other` (open on the database as the server's own user) is named `runName` and waits for
// lock 1 of `key` behind the hold whose session is named `holdName` (a LIKE pattern), which is then
// ended, so `other` holds the lock before the hold's link can be made again. False when it could
// not be done so. `other` lets go with pg_advisory_unlock (or its close). `meanwhile` runs as soon
// as the hold's session has ended, before `other` is waited for: where others hold the lock beside
// the hold, `other` still waits for it then, and takes it once `meanwhile` has them let go.
bool takeHoldOver(platform::Database &other, qint32 key, const QString &holdName, const QString &runName,
                  const std::function<void()> &meanwhile = {});

// A location on a server that refuses every connection: a loopback port nobody listens on.
QString refusingLocation();

// A host on loopback that takes every connection and never answers, for as long as it lives.
class SilentHost {
public:
    SilentHost();
    ~SilentHost();
    SilentHost(const SilentHost &) = delete;
    SilentHost &operator=(const SilentHost &) = delete;
    QString location() const;

private:
    int socket_ = -1;
    int port_ = 0;
};

// Locations of server databases that cannot be used, each with the error it raises, words of the
// cause its box names, the lines of the password file the client is given (PasswordFile) and
// whether its box offers OK only.
// A password that must stay out of every box and log is "s3cret". The cases of a login the
// server refuses are left out when no server can run here.
struct UnusableDatabase {
    QString what;
    QString location;
    int error;
    QString cause;
    QByteArray passwords;
    bool okOnly = false; // written wrong in the parameter file: trying again cannot help
};
std::vector<UnusableDatabase> unusableDatabases(const SilentHost &silent);

// While it lives, the throwaway server takes no new session: every connection it has left is
// held (by the server's own user, on its "postgres" database), so the next session a program asks
// for is refused as one past `max_connections` is (53300).
class FullServer {
public:
    FullServer() { fill(); }
    ~FullServer() { release(); }
    FullServer(const FullServer &) = delete;
    FullServer &operator=(const FullServer &) = delete;
    // Takes every connection that is free now (one freed since included); how many it holds.
    size_t fill();
    // Runs `sql` on one of its connections; false when it fails.
    bool execute(const QString &sql);
    void release();

private:
    std::vector<void *> links_;
};

// While it lives, PGPASSFILE names a password file of these lines (mode 0600).
class PasswordFile {
public:
    PasswordFile(const QString &path, const QByteArray &lines);
    ~PasswordFile();
    PasswordFile(const PasswordFile &) = delete;
    PasswordFile &operator=(const PasswordFile &) = delete;

private:
    QByteArray previous_;
    bool had_ = false;
};

// The throwaway server of this process, started on first use.
class ThrowawayServer {
public:
    static ThrowawayServer &instance();
    bool running() const { return running_; }
    // URI of a new, empty database of the server.
    QString newDatabase();
    // URI of a new, empty database owned by the login `user`, which the server lets in only with
    // `password` (made on first use).
    QString passwordDatabase(const QString &user, const QString &password);
    // Stops the server (every connection is cut, committed data stays) and starts it again.
    // `immediate`: as a power cut ends it, with no orderly shut-down (the start recovers); what
    // was committed stays.
    void stop(bool immediate = false);
    // `settled`: returns once the server has been up as long as the programs' holds take to be
    // taken again after a restart, so the management runs' checks look at it; without, at once.
    void start(bool settled = true);
    // After an immediate stop: starts the server so that it takes connections only `seconds`
    // after it started (its recovery waits that long once, as a slow replay of the log would).
    void startRecovering(int seconds);
    // Kills one server process as a crash does: the server ends every session, drops every
    // session lock and takes connections again after its recovery, with no new start time.
    // Returns at once, or (`awaitRecovery`) once the server takes connections again.
    void crashBackend(bool awaitRecovery = false);
    // Runs statements as the server's own user in the database `database`; false when one fails.
    bool executeIn(const QString &database, const QStringList &statements);
    // Stops the server (every connection is cut) and starts it again with `max_connections` set so.
    void restartWithConnections(int connections);
    static constexpr int usualConnections = 60;
    // Connection settings of the server's own user for `database` (a libpq conninfo).
    QByteArray ownUserLink(const QString &database) const;

private:
    ThrowawayServer();
    ~ThrowawayServer();
    bool run(const QString &program, const QStringList &arguments);
    // The server's data folder in the process's folder, made by initdb or copied from the cluster
    // the build keeps; false when it could not be made.
    bool makeCluster();
    // Runs statements as the server's own user; false when one fails.
    bool execute(const QStringList &statements);
    QString folder_;
    QString binaries_;
    bool asOtherUser_ = false;
    bool running_ = false;
    int connections_ = usualConnections;
    long long owner_ = 0;
    int databases_ = 0;
};

} // namespace testing_support
