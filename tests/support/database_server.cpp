#include "support/database_server.h"
#include "support/waits.h"

#include "platform/db/server_hold.h"
#include "platform/system/runtime.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <libpq-fe.h>

#include <csignal>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

// pg_ctl's own bound on a start or stop it waits for: the suite's, not its minute.
QString waitSeconds() { return QString::number(patience(120000) / 1000); }

constexpr const char *serverUser = "soltena_test";

// The newest installed server's programs; empty when there is none.
QString serverBinaries()
{
    QString best;
    QVersionNumber bestVersion;
    for (const QString &v : QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        const QVersionNumber version = QVersionNumber::fromString(v);
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")) && QFileInfo::exists(bin + QStringLiteral("/pg_ctl")) &&
            (best.isEmpty() || version > bestVersion)) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

// The server refuses to run as root: there it runs as "nobody".
constexpr const char *otherUser = "nobody";

} // namespace

bool serverEngine() { return qEnvironmentVariable("SOLTENA_TEST_ENGINE") == QLatin1String("server"); }

QString serverUnavailable()
{
    if (serverBinaries().isEmpty())
        return QStringLiteral("no PostgreSQL server installed (/usr/lib/postgresql/*/bin/initdb)");
    if (!ThrowawayServer::instance().running())
        return QStringLiteral("the throwaway PostgreSQL server did not start");
    return {};
}

QString testDatabaseLocation()
{
    if (!serverEngine())
        return QStringLiteral(".\\Label_db.mdb");
    if (!serverUnavailable().isEmpty())
        return {};
    return ThrowawayServer::instance().newDatabase();
}

void installFault(platform::Database &db, const QString &name, const QString &event, const QString &table, Fault fault)
{
    if (!platform::isServerDatabase(db.Name())) {
        db.Execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT %4; END")
                       .arg(name, event, table,
                            fault == Fault::Abort ? QStringLiteral("RAISE(ABORT, '%1')").arg(name) : QStringLiteral("RAISE(IGNORE)")));
        return;
    }
    const QString body = fault == Fault::Abort      ? QStringLiteral("RAISE EXCEPTION '%1'").arg(name)
                         : fault == Fault::Skip     ? QStringLiteral("RETURN NULL")
                         : fault == Fault::DiskFull ? QStringLiteral("RAISE EXCEPTION '%1' USING ERRCODE = 'disk_full'").arg(name)
                                                    : QStringLiteral("PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW");
    db.Execute(QStringLiteral("CREATE FUNCTION %1_fault() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %2; END $$").arg(name, body));
    db.Execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1_fault()").arg(name, event, table));
}

void removeFault(platform::Database &db, const QString &name, const QString &table)
{
    if (!platform::isServerDatabase(db.Name())) {
        db.Execute(QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    db.Execute(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    db.Execute(QStringLiteral("DROP FUNCTION %1_fault()").arg(name));
}

ThrowawayServer &ThrowawayServer::instance()
{
    static ThrowawayServer server;
    return server;
}

ThrowawayServer::ThrowawayServer() : owner_(::getpid())
{
    binaries_ = serverBinaries();
    if (binaries_.isEmpty())
        return;
    // A short folder name: the socket's path must stay within the system's limit.
    char templ[] = "/tmp/soltena-pg-XXXXXX";
    if (!::mkdtemp(templ))
        return;
    folder_ = QString::fromLocal8Bit(templ);
    asOtherUser_ = ::geteuid() == 0;
    if (asOtherUser_) {
        const passwd *pw = ::getpwnam(otherUser);
        if (!pw || ::chown(templ, pw->pw_uid, pw->pw_gid) != 0)
            return;
    }
    if (!makeCluster())
        return;
    // A new cluster: no program has held anything on it, so there is nothing to wait for.
    start(false);
}

bool ThrowawayServer::makeCluster()
{
    const QString data = folder_ + QStringLiteral("/data");
    const QStringList initdb{QStringLiteral("-U"), QString::fromLatin1(serverUser), QStringLiteral("-A"), QStringLiteral("trust"),
                             QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")};
    // initdb costs seconds a process: the first process of the build makes the cluster once, beside
    // the test programs (a folder of the build's owner, never a shared one another user could lay
    // first), and every later one starts from a copy of it. The name carries the server and the
    // options, so another server or other options make another.
    const QString programs = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString stamp = QString::fromLatin1(
        QCryptographicHash::hash((binaries_ + initdb.join(u' ')).toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString cluster = programs + QStringLiteral("/pg-template-") + stamp;
    const QByteArray lockName = QFile::encodeName(cluster + QStringLiteral(".lock"));
    const int lock = programs.isEmpty() ? -1 : ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0)
            ::close(lock);
        return run(binaries_ + QStringLiteral("/initdb"), QStringList{QStringLiteral("-D"), data} + initdb);
    }
    // Held while the cluster is made or copied: a process never copies one half made.
    const auto copy = [](const QString &from, const QString &to) {
        // Owner and modes kept: the server runs as the user who made it and wants its folder 0700.
        QProcess cp;
        cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
        return cp.waitForFinished(patience(120000)) && cp.exitStatus() == QProcess::NormalExit && cp.exitCode() == 0;
    };
    bool made = false;
    if (QFileInfo::exists(cluster + QStringLiteral("/PG_VERSION"))) {
        made = copy(cluster, data);
    } else if (run(binaries_ + QStringLiteral("/initdb"), QStringList{QStringLiteral("-D"), data} + initdb)) {
        made = true;
        const QString building = cluster + QStringLiteral(".new");
        QDir(building).removeRecursively();
        if (copy(data, building))
            ::rename(QFile::encodeName(building).constData(), QFile::encodeName(cluster).constData());
        else
            QDir(building).removeRecursively();
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return made;
}

ThrowawayServer::~ThrowawayServer()
{
    // A child made by fork ends without touching its parent's server.
    if (folder_.isEmpty() || ::getpid() != owner_)
        return;
    if (running_)
        run(binaries_ + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("-w"), QStringLiteral("-t"), waitSeconds(), QStringLiteral("stop")});
    QDir(folder_).removeRecursively();
}

bool ThrowawayServer::run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder_);
    if (asOtherUser_)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QString::fromLatin1(otherUser), QStringLiteral("--"), program} + arguments);
    else
        p.start(program, arguments);
    if (!p.waitForFinished(awaited())) {
        qWarning("timed out: %s had not ended after %d s", qPrintable(program), awaited() / 1000);
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s%s", qPrintable(program), p.readAllStandardOutput().constData(),
                 p.readAllStandardError().constData());
        return false;
    }
    return true;
}

void ThrowawayServer::start(bool settled)
{
    // Only the socket in the folder: no network; writes are not forced to disk, the data is thrown away.
    const QString options = QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c synchronous_commit=off "
                                           "-c full_page_writes=off -c max_connections=%2")
                                .arg(folder_)
                                .arg(connections_);
    running_ = run(binaries_ + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-o"), options, QStringLiteral("-l"),
                    folder_ + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-t"), waitSeconds(),
                    QStringLiteral("start")});
    if (running_ && settled)
        QThread::sleep(platform::serverHoldRetakeSeconds);
}

void ThrowawayServer::startRecovering(int seconds)
{
    const QString data = folder_ + QStringLiteral("/data");
    const QString slept = folder_ + QStringLiteral("/slept");
    QFile::remove(slept);
    // A recovery from the archive asks for every piece of the log first: the first ask waits.
    QFile signal(data + QStringLiteral("/recovery.signal"));
    if (!signal.open(QIODevice::WriteOnly))
        return;
    signal.close();
    if (asOtherUser_) {
        const passwd *pw = ::getpwnam(otherUser);
        if (!pw || ::chown(QFile::encodeName(signal.fileName()).constData(), pw->pw_uid, pw->pw_gid) != 0)
            return;
    }
    const QString options = QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c synchronous_commit=off "
                                           "-c full_page_writes=off -c max_connections=%4 "
                                           "-c restore_command='test -e %2 || { touch %2; sleep %3; }; false'")
                                .arg(folder_, slept)
                                .arg(seconds)
                                .arg(connections_);
    running_ = run(binaries_ + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
                    folder_ + QStringLiteral("/server.log"), QStringLiteral("-t"), QString::number(seconds + patience(120000) / 1000),
                    QStringLiteral("-w"), QStringLiteral("start")});
}

QByteArray ThrowawayServer::ownUserLink(const QString &database) const
{
    return QStringLiteral("host=%1 user=%2 dbname=%3").arg(folder_, QString::fromLatin1(serverUser), database).toUtf8();
}

void ThrowawayServer::restartWithConnections(int connections)
{
    stop();
    connections_ = connections;
    start(false);
}

void ThrowawayServer::crashBackend(bool awaitRecovery)
{
    const QByteArray link = ownUserLink(QStringLiteral("postgres"));
    // A session of its own that the reset ends: its end tells that the reset has begun, however
    // long the machine takes to get there.
    PGconn *watch = awaitRecovery ? PQconnectdb(link.constData()) : nullptr;
    PGconn *c = PQconnectdb(link.constData());
    if (PQstatus(c) == CONNECTION_OK) {
        // This server commits without waiting for its log to be written, so the reset would undo
        // the last moment's commits, which a server run with its defaults never does. A commit
        // that writes and waits writes every commit before it; one that wrote nothing waits for
        // nothing, hence the table.
        PQclear(PQexec(c, "BEGIN; SET LOCAL synchronous_commit = on; CREATE TEMPORARY TABLE written (); COMMIT"));
        ::kill(PQbackendPID(c), SIGKILL);
    }
    PQfinish(c);
    if (!watch)
        return;
    const auto answers = [](PGconn *pg) {
        PGresult *r = PQstatus(pg) == CONNECTION_OK ? PQexec(pg, "SELECT 1") : nullptr;
        const bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    };
    QDeadlineTimer deadline(awaited());
    while (answers(watch) && !deadline.hasExpired())
        QThread::msleep(20);
    PQfinish(watch);
    for (;;) {
        PGconn *next = PQconnectdb(link.constData());
        const bool back = answers(next);
        PQfinish(next);
        if (back || deadline.hasExpired())
            return;
        QThread::msleep(20);
    }
}

bool ThrowawayServer::executeIn(const QString &database, const QStringList &statements)
{
    PGconn *c = PQconnectdb(ownUserLink(database).constData());
    bool done = PQstatus(c) == CONNECTION_OK;
    for (const QString &statement : statements) {
        if (!done)
            break;
        PGresult *r = PQexec(c, statement.toUtf8().constData());
        done = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
    }
    PQfinish(c);
    return done;
}

void ThrowawayServer::stop(bool immediate)
{
    // A fast stop cuts every connection and keeps what was committed. This server does not wait for
    // its commits to reach the disk: before an immediate stop they are written out, so what was
    // committed stays as on a server that waits for them.
    if (immediate)
        execute({QStringLiteral("CHECKPOINT")});
    run(binaries_ + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-m"),
                                                immediate ? QStringLiteral("immediate") : QStringLiteral("fast"),
                                                QStringLiteral("-w"), QStringLiteral("-t"), waitSeconds(), QStringLiteral("stop")});
    running_ = false;
}

bool ThrowawayServer::execute(const QStringList &statements) { return executeIn(QStringLiteral("postgres"), statements); }

QString ThrowawayServer::newDatabase()
{
    const QString name = QStringLiteral("t%1_%2").arg(::getpid()).arg(++databases_);
    if (!execute({QStringLiteral("CREATE DATABASE %1").arg(name)}))
        return {};
    return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(name, folder_, QString::fromLatin1(serverUser));
}

QString ThrowawayServer::passwordDatabase(const QString &user, const QString &password)
{
    const QString hbaPath = folder_ + QStringLiteral("/data/pg_hba.conf");
    QFile hba(hbaPath);
    if (!hba.open(QIODevice::ReadOnly))
        return {};
    QByteArray rules = hba.readAll();
    hba.close();
    const QByteArray rule = QStringLiteral("local all %1 scram-sha-256\n").arg(user).toUtf8();
    if (!rules.startsWith(rule)) {
        // The first matching line decides: the login's own goes before the others' "trust".
        if (!execute({QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(user, password)}) ||
            !hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || hba.write(rule + rules) < 0)
            return {};
        hba.close();
        if (!execute({QStringLiteral("SELECT pg_reload_conf()")}))
            return {};
        // The server reads the rules again a moment after it is told to.
        const QByteArray probe =
            QStringLiteral("host=%1 user=%2 dbname=postgres passfile=%1/no-pgpass").arg(folder_, user).toUtf8();
        for (QDeadlineTimer deadline(patience(60000)); !deadline.hasExpired();) {
            PGconn *c = PQconnectdb(probe.constData());
            const bool asked = PQstatus(c) != CONNECTION_OK && PQconnectionNeedsPassword(c);
            PQfinish(c);
            if (asked)
                break;
            QThread::msleep(50);
        }
    }
    const QString name = QStringLiteral("t%1_%2").arg(::getpid()).arg(++databases_);
    if (!execute({QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, user)}))
        return {};
    return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(name, folder_, user);
}

size_t FullServer::fill()
{
    const QByteArray link = ThrowawayServer::instance().ownUserLink(QStringLiteral("postgres"));
    for (;;) {
        PGconn *c = PQconnectdb(link.constData());
        if (PQstatus(c) != CONNECTION_OK) {
            PQfinish(c);
            return links_.size();
        }
        links_.push_back(c);
    }
}

bool FullServer::execute(const QString &sql)
{
    if (links_.empty())
        return false;
    PGresult *r = PQexec(static_cast<PGconn *>(links_.front()), sql.toUtf8().constData());
    const bool done = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return done;
}

void FullServer::release()
{
    for (void *c : links_)
        PQfinish(static_cast<PGconn *>(c));
    links_.clear();
}

QString refusingLocation()
{
    // A port the system just gave out and took back: nobody listens there.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("postgresql://127.0.0.1:%1/soltena?user=soltena").arg(port);
}

SilentHost::SilentHost()
{
    // Listening without ever accepting: the system completes each connection, nobody answers.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
}

SilentHost::~SilentHost()
{
    if (socket_ >= 0)
        ::close(socket_);
}

QString SilentHost::location() const
{
    return QStringLiteral("postgresql://127.0.0.1:%1/soltena?user=soltena").arg(port_);
}

std::vector<UnusableDatabase> unusableDatabases(const SilentHost &silent)
{
    const QString refusing = refusingLocation();
    std::vector<UnusableDatabase> cases = {
        {QStringLiteral("a server that refuses"), refusing, platform::daoConnectFailed,
         QStringLiteral("サーバーが停止しているか、ホスト名またはポート番号が違うか"), {}},
        {QStringLiteral("a location holding a password"),
         QString(refusing).replace(QStringLiteral("postgresql://"), QStringLiteral("postgresql://soltena:s3cret@")),
         platform::daoCannotOpen, QStringLiteral("接続先にパスワードを書くことはできません。"), {}, true},
        {QStringLiteral("a password holding '#' and '@'"),
         QString(refusing).replace(QStringLiteral("postgresql://"), QStringLiteral("postgresql://soltena:s3cret#a@b@")),
         platform::daoCannotOpen, QStringLiteral("接続先にパスワードを書くことはできません。"), {}, true},
        {QStringLiteral("a host that never answers"), silent.location(), platform::daoConnectFailed,
         QStringLiteral("サーバーが 10 秒以内に応答しません。"), {}},
    };
    if (serverBinaries().isEmpty() || !ThrowawayServer::instance().running())
        return cases;
    const QString login = ThrowawayServer::instance().passwordDatabase(QStringLiteral("soltena_login"), QStringLiteral("s3cret"));
    cases.push_back({QStringLiteral("a wrong password"), login, platform::daoLoginFailed,
                     QStringLiteral("ユーザー名またはパスワードが正しくありません。"), "*:*:*:soltena_login:wrong\n"});
    cases.push_back({QStringLiteral("no password for the server"), login, platform::daoLoginFailed,
                     QStringLiteral("パスワードがありません。"), "otherhost:*:*:soltena_login:s3cret\n"});
    return cases;
}

PasswordFile::PasswordFile(const QString &path, const QByteArray &lines)
    : previous_(qgetenv("PGPASSFILE")), had_(qEnvironmentVariableIsSet("PGPASSFILE"))
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(lines);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    qputenv("PGPASSFILE", QFile::encodeName(path));
}

PasswordFile::~PasswordFile()
{
    if (had_)
        qputenv("PGPASSFILE", previous_);
    else
        qunsetenv("PGPASSFILE");
}

bool cutHoldLink(platform::Database &other, const QString &name, const std::function<void()> &meanwhile)
{
    const auto value = [&other](const QString &sql, const QVariantList &params) {
        platform::Recordset rs = other.OpenRecordset(sql, params);
        return rs.Eof() ? QString() : platform::daoText(rs.Fields(QStringLiteral("v")));
    };
    const QString database = value(QStringLiteral("SELECT current_database()::text AS v"), {});
    // Sessions open stay; the keeper's new link is refused until the database takes them again.
    ThrowawayServer &server = ThrowawayServer::instance();
    if (!server.executeIn(QStringLiteral("postgres"),
                          {QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database)}))
        return false;
    const bool cut = value(QStringLiteral("SELECT bool_and(pg_terminate_backend(pid, 10000))::text AS v "
                                          "FROM pg_stat_activity WHERE application_name LIKE ?"),
                           {name}) == QStringLiteral("true");
    if (cut)
        meanwhile();
    return server.executeIn(QStringLiteral("postgres"),
                            {QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database)}) &&
           cut;
}

bool takeHoldOver(platform::Database &other, qint32 key, const QString &holdName, const QString &runName,
                  const std::function<void()> &meanwhile)
{
    const auto value = [](platform::Database &db, const QString &sql, const QVariantList &params = {}) {
        platform::Recordset rs = db.OpenRecordset(sql, params);
        return rs.Eof() ? QString() : platform::daoText(rs.Fields(QStringLiteral("v")));
    };
    value(other, QStringLiteral("SELECT set_config('application_name', ?, false) AS v"), {runName});
    // The run waits for the hold as long as it takes, as a management run does: the link's own
    // time-out for a lock would let it go while a slow machine is still noticing the take-over.
    value(other, QStringLiteral("SELECT set_config('lock_timeout', '0', false) AS v"));
    bool taken = false;
    std::thread waiter([&] {
        try {
            value(other, QStringLiteral("SELECT pg_advisory_lock(?, 1)::text AS v"), {key});
            taken = true;
        } catch (const platform::PlatformError &) {
        }
    });
    platform::Workspace watching = platform::DBEngine::CreateWorkspace(QStringLiteral("Watcher"));
    platform::Database watcher = watching.OpenDatabase(other.Name());
    bool queued = false;
    for (QDeadlineTimer deadline(patience(60000)); !deadline.hasExpired() && !queued;) {
        queued = value(watcher, QStringLiteral("SELECT count(*)::text AS v FROM pg_locks WHERE locktype = 'advisory' AND NOT granted "
                                               "AND objid = 1 AND classid = ?::bigint::oid"),
                       {qlonglong(quint32(key))}) == QStringLiteral("1");
        if (!queued)
            QThread::msleep(50);
    }
    const bool ended = queued && value(watcher,
                                       QStringLiteral("SELECT bool_and(pg_terminate_backend(l.pid, 10000))::text AS v FROM pg_locks l "
                                                      "JOIN pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = 'advisory' "
                                                      "AND l.granted AND l.objid = 1 AND l.classid = ?::bigint::oid AND a.application_name LIKE ?"),
                                       {qlonglong(quint32(key)), holdName}) == QStringLiteral("true");
    if (ended && meanwhile)
        meanwhile();
    if (!ended) // the waiter is let go by the lock it waits for no longer being asked for
        value(watcher, QStringLiteral("SELECT pg_cancel_backend(pid)::text AS v FROM pg_locks WHERE locktype = 'advisory' "
                                      "AND NOT granted AND objid = 1 AND classid = ?::bigint::oid"),
              {qlonglong(quint32(key))});
    waiter.join();
    watcher.Close();
    return ended && taken;
}

} // namespace testing_support
