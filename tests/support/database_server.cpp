#include "support/database_server.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <libpq-fe.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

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
    const QString body = fault == Fault::Abort  ? QStringLiteral("RAISE EXCEPTION '%1'").arg(name)
                         : fault == Fault::Skip ? QStringLiteral("RETURN NULL")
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
    const QString data = folder_ + QStringLiteral("/data");
    if (!run(binaries_ + QStringLiteral("/initdb"), {QStringLiteral("-D"), data, QStringLiteral("-U"),
                                                      QString::fromLatin1(serverUser), QStringLiteral("-A"),
                                                      QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                                      QStringLiteral("--locale=C"), QStringLiteral("--no-sync")}))
        return;
    start();
}

ThrowawayServer::~ThrowawayServer()
{
    // A child made by fork ends without touching its parent's server.
    if (folder_.isEmpty() || ::getpid() != owner_)
        return;
    if (running_)
        run(binaries_ + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("-w"), QStringLiteral("stop")});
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
    if (!p.waitForFinished(120000)) {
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

void ThrowawayServer::start()
{
    // Only the socket in the folder: no network; writes are not forced to disk, the data is thrown away.
    const QString options = QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c synchronous_commit=off "
                                           "-c full_page_writes=off -c max_connections=60")
                                .arg(folder_);
    running_ = run(binaries_ + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-o"), options, QStringLiteral("-l"),
                    folder_ + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("start")});
}

void ThrowawayServer::stop()
{
    // A fast stop cuts every connection and keeps what was committed (an immediate one might not:
    // commits are not waited for).
    run(binaries_ + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-m"),
                                                QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    running_ = false;
}

QString ThrowawayServer::newDatabase()
{
    const QString name = QStringLiteral("t%1_%2").arg(::getpid()).arg(++databases_);
    const QByteArray conninfo =
        QStringLiteral("host=%1 user=%2 dbname=postgres").arg(folder_, QString::fromLatin1(serverUser)).toUtf8();
    PGconn *c = PQconnectdb(conninfo.constData());
    bool made = false;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult *r = PQexec(c, QStringLiteral("CREATE DATABASE %1").arg(name).toUtf8().constData());
        made = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    PQfinish(c);
    if (!made)
        return {};
    return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(name, folder_, QString::fromLatin1(serverUser));
}

} // namespace testing_support
