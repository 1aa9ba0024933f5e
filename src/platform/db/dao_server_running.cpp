// The record of the programs that hold a server database (see server_hold.h): a row a program in
// "public.soltena_running" while it runs, its token in the unlogged "public.soltena_running_alive";
// what is waited for after a restart or a recovery of the server, what is forgotten, and the
// take-over a management run records.
#include "platform/db/dao_server_engine.h"
#include "platform/db/dao_store.h"
#include "platform/db/server_hold.h"
#include "platform/files/paths.h"

#include <QFile>

#include <thread>

#include <unistd.h>

namespace platform::serverdb {

namespace {

// ---- The record of the holds ----
//
// A row a hold while it lives (see server_hold.h): its own token, the lock, the server process of
// its session (which pg_locks names for every login), its name, when the server it was taken on
// started, since when a management run has seen it hold nothing, and the management run that took
// it over. Beside it the token stands in an unlogged table, which the server empties whenever it
// recovers from a crash (one of its processes killed included): a program whose token is gone
// from there, or whose server has started since, lost its lock to the server, not by ending, and
// is waited for.

// The row r's program holds its lock at this moment.
// Texts, not QByteArrays: the keeper's thread may still run them while the program's statics
// are destroyed at its exit.
constexpr char recordHeld[] = "EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted AND l.pid = r.pid "
                              "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                              "AND l.classid = r.lock_key::oid AND l.objid = r.lock_no::oid AND l.objsubid = 2)";
// The server restarted or recovered since the row's program took its lock.
constexpr char recordReset[] = "(r.started IS DISTINCT FROM pg_postmaster_start_time() OR NOT EXISTS "
                               "(SELECT 1 FROM public.soltena_running_alive a WHERE a.token = r.token))";

// A line of a file of the kernel's or the system's, without its line end; empty where unreadable.
QByteArray firstLine(const char *file)
{
    QFile f(QString::fromLatin1(file));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// When process `pid` of this computer started, in the kernel's ticks since its boot; empty where
// no such process runs.
QByteArray processStart(const QByteArray &pid)
{
    // The number comes from the database: read as a number, never as part of a path.
    bool number = false;
    const qint64 n = pid.toLongLong(&number);
    if (!number || n <= 0)
        return {};
    const QByteArray stat = firstLine(("/proc/" + QByteArray::number(n) + "/stat").constData());
    // The fields after the program's name, which may itself hold spaces and parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

// This computer: its machine id and this boot of it.
QByteArray machineId() { return machineIdStandIn.isEmpty() ? firstLine("/etc/machine-id") : machineIdStandIn; }
QByteArray bootId() { return bootIdStandIn.isEmpty() ? firstLine("/proc/sys/kernel/random/boot_id") : bootIdStandIn; }

// A process recorded by thisProcess is gone: recorded on this computer, and either the computer
// started again since, or no process of its number that started at its moment runs. False where
// the record names another computer (nothing here can tell) or cannot be read.
bool processGone(const QByteArray &recorded)
{
    // machine id, boot id, pid, start ticks, then the computer's name (which may hold blanks).
    const QList<QByteArray> f = recorded.split(' ');
    const QByteArray machine = machineId(), boot = bootId();
    // Workstations cloned from one disk image share their machine id: the name tells them apart,
    // and a record without one (an earlier version's) is no proof of this computer.
    if (f.size() < 5 || f[0].isEmpty() || f[0] != machine || boot.isEmpty() ||
        f.mid(4).join(' ') != computerName().toUtf8())
        return false;
    return f[1] != boot || processStart(f[2]) != f[3];
}

// The server has taken connections for longer than the holds take to be taken again after a
// restart or a recovery. It began to at its start, or at the end of its last recovery from a crash
// (one of its processes killed included), which the unlogged "public.soltena_running_up" keeps
// from the first look after it (see noteServerUp): an administrator's or a periodic checkpoint
// since is no restart. Where that row is missing, the last checkpoint stands in, which only
// makes the wait longer.
// `seconds` names the statement's parameter that holds serverForgetEndedSeconds.
QByteArray serverSettled(const char *seconds)
{
    return QByteArray("(greatest(pg_postmaster_start_time(), coalesce((SELECT since FROM public.soltena_running_up), "
                      "(SELECT checkpoint_time + interval '1 second' FROM pg_control_checkpoint()))) < now() - "
                      "make_interval(secs => ") +
           seconds + "::int))";
}

} // namespace

// Keeps when the server took connections again after its last recovery, where nothing keeps it
// yet: the server empties the unlogged table as it recovers. The server tells an ordinary login
// only that statistics were reset when the recovery began, and that a checkpoint ended it (its
// time kept to the second); with no reset since the start, there was none. Looked at soon after,
// as every running program's keeper does, that checkpoint is the last; looked at later, a later
// checkpoint's time is kept, a longer wait once. What cannot be kept leaves serverSettled on the
// last checkpoint.
void noteServerUp(PGconn *pg)
{
    try {
        ask(pg, "INSERT INTO public.soltena_running_up (since) SELECT CASE WHEN (SELECT stats_reset FROM pg_stat_bgwriter) "
                "<= pg_postmaster_start_time() THEN pg_postmaster_start_time() ELSE (SELECT checkpoint_time + "
                "interval '1 second' FROM pg_control_checkpoint()) END ON CONFLICT DO NOTHING");
    } catch (const PlatformError &) {
    }
}

// Makes the table where it is not there yet; raises naming what is missing where it cannot be made.
void ensureRecords(PGconn *pg, const Place &place)
{
    // The record of a program's process came with this version: a table made before gets it.
    const auto present = [pg] {
        return field(ask(pg, "SELECT (to_regclass('public.soltena_running_alive') IS NOT NULL AND "
                             "to_regclass('public.soltena_running_up') IS NOT NULL AND EXISTS (SELECT 1 FROM "
                             "pg_attribute WHERE attrelid = to_regclass('public.soltena_running') AND attname = 'process' "
                             "AND NOT attisdropped))::text")
                         .get(),
                     0, 0) == u"true";
    };
    if (present())
        return;
    // Tried again: a workstation starting at the same moment may have made the first table and not
    // yet the second, and the server refuses a table made twice at once rather than waiting.
    for (int tries = 0;; ++tries) {
        try {
            ask(pg, "CREATE TABLE IF NOT EXISTS public.soltena_running (token text PRIMARY KEY, lock_key bigint NOT NULL, "
                    "lock_no integer NOT NULL, pid integer NOT NULL, name text NOT NULL, started timestamptz, "
                    "unheld_since timestamptz, taken_by text)");
            ask(pg, "ALTER TABLE public.soltena_running ADD COLUMN IF NOT EXISTS process text");
            ask(pg, "CREATE UNLOGGED TABLE IF NOT EXISTS public.soltena_running_alive (token text PRIMARY KEY)");
            ask(pg, "CREATE UNLOGGED TABLE IF NOT EXISTS public.soltena_running_up (one boolean PRIMARY KEY DEFAULT true "
                    "CHECK (one), since timestamptz NOT NULL)");
            return;
        } catch (const PlatformError &) {
            // Another workstation made them meanwhile, or this login may not make them.
            if (present())
                return;
            if (tries == 3)
                raise(errPermissionDenied, QStringLiteral("データベース %1 に、動作中のプログラムの記録（public.soltena_running）を作れません。"
                                                          "ログインがデータベースの所有者か確かめてください。")
                                               .arg(label(place.shown)));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

QByteArray thisProcess()
{
    const QByteArray pid = QByteArray::number(::getpid());
    return machineId() + ' ' + bootId() + ' ' + pid + ' ' + processStart(pid) + ' ' + computerName().toUtf8();
}

namespace {

// Forgets the programs recorded as holding lock `number` of `key` whose process is gone from this
// computer, as their own record tells, whenever the server last started: their sessions cannot
// come back.
void forgetGoneHere(PGconn *pg, const QByteArray &key, const QByteArray &number)
{
    const Result r = ask(pg, "SELECT token, process FROM public.soltena_running r WHERE lock_key = $1::bigint "
                             "AND lock_no = $2::int AND taken_by IS NULL AND process IS NOT NULL AND NOT " +
                                 QByteArray(recordHeld),
                         {key, number});
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        if (!processGone(field(r.get(), i, 1).toUtf8()))
            continue;
        const QByteArray token = field(r.get(), i, 0).toUtf8();
        ask(pg, "DELETE FROM public.soltena_running WHERE token = $1", {token});
        ask(pg, "DELETE FROM public.soltena_running_alive WHERE token = $1", {token});
    }
}

} // namespace

// Forgets the programs recorded as holding lock `number` of `key` that ended (killed, or their
// computer switched off: they could not say so): they hold nothing, and either the server has run
// since they took their lock, or it has taken connections since its restart or recovery longer
// than a running program takes to take its lock again: one that had not ended would hold it by
// now. A program takes its lock before its row is made, so no row of one that is taking its lock
// is met here. A row a management run marked as taken over stays for its program to read.
void forgetEnded(PGconn *pg, const QByteArray &key, const QByteArray &number)
{
    noteServerUp(pg);
    forgetGoneHere(pg, key, number);
    ask(pg, "WITH gone AS (DELETE FROM public.soltena_running r WHERE lock_key = $1::bigint AND lock_no = $2::int "
            "AND taken_by IS NULL AND (NOT " + QByteArray(recordReset) + " OR " + serverSettled("$3") + ") AND NOT " +
            QByteArray(recordHeld) + " RETURNING token) "
            "DELETE FROM public.soltena_running_alive a USING gone WHERE a.token = gone.token",
        {key, number, QByteArray::number(serverForgetEndedSeconds)});
}

// The names, as their rows keep them, of the programs recorded as holding lock `number` of `key`
// that lost it to a restart or a recovery of the server, hold nothing and have not been seen so for
// serverHoldRetakeSeconds:
// however long the server took to take connections again, its keeper may not have taken it again
// yet. The first look at such a program starts its count. The row `own` (the looking hold's) is
// left out. A program that lost its lock otherwise has ended (or its session was ended) and is
// not waited for.
std::vector<QString> unsettledNames(PGconn *pg, const Place &place, const QByteArray &key, const QByteArray &number,
                                    const QByteArray &own)
{
    ensureRecords(pg, place);
    noteServerUp(pg);
    forgetGoneHere(pg, key, number);
    // A program that holds nothing once the server has taken connections long enough had ended
    // before the restart (or never came back): it is not waited for, and a management run's
    // take-over marks it as it marks every program it finds gone.
    const std::vector<QByteArray> which{key, number, own, QByteArray::number(serverForgetEndedSeconds)};
    ask(pg, "UPDATE public.soltena_running r SET unheld_since = now() WHERE lock_key = $1::bigint AND lock_no = $2::int "
            "AND token <> $3 AND taken_by IS NULL AND unheld_since IS NULL AND " + QByteArray(recordReset) + " AND NOT " +
            QByteArray(recordHeld) + " AND NOT " + serverSettled("$4"),
        which);
    const Result r = ask(pg, "SELECT name FROM public.soltena_running r WHERE lock_key = $1::bigint AND lock_no = $2::int "
                             "AND token <> $3 AND taken_by IS NULL AND unheld_since > now() - make_interval(secs => $5::int) "
                             "AND " + QByteArray(recordReset) + " AND NOT " + QByteArray(recordHeld) + " AND NOT " +
                             serverSettled("$4") + " ORDER BY name",
                         {key, number, own, QByteArray::number(serverForgetEndedSeconds), QByteArray::number(serverHoldRetakeSeconds)});
    std::vector<QString> names;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        names.push_back(field(r.get(), i, 0));
    return names;
}

// Raises 3218 while unsettledNames names a program.
void refuseUnsettled(PGconn *pg, const Place &place, const QByteArray &key, const QByteArray &number, const QByteArray &own)
{
    if (!unsettledNames(pg, place, key, number, own).empty())
        raise(daoLocked, QStringLiteral("データベース %1 のサーバーに接続し直している業務があります。各コンピュータで動作中の業務が"
                                        "サーバーに接続し直すのを待っています。%2 秒ほどしてから、もう一度実行して下さい。")
                             .arg(label(place.shown))
                             .arg(serverHoldRetakeSeconds));
}

// Under the exclusive lock: every other program recorded (none of which can hold it now, and
// each of which has been seen without it long enough) is taken over by `name`; it finds that
// when its link comes back, and writes nothing more.
void takeOverRecorded(PGconn *pg, const QByteArray &key, const QByteArray &number, const QByteArray &own, const QByteArray &name)
{
    ask(pg, "UPDATE public.soltena_running r SET taken_by = $4, unheld_since = coalesce(unheld_since, now()) "
            "WHERE lock_key = $1::bigint AND lock_no = $2::int AND token <> $3 AND taken_by IS NULL AND NOT " + QByteArray(recordHeld),
        {key, number, own, name});
    // Rows of programs that never came back are not kept for ever.
    ask(pg, "DELETE FROM public.soltena_running_alive a USING public.soltena_running r WHERE a.token = r.token "
            "AND r.taken_by IS NOT NULL");
    ask(pg, "DELETE FROM public.soltena_running WHERE taken_by IS NOT NULL AND unheld_since < now() - interval '7 days'");
}

// Under the exclusive lock: the databases that runs build beside this one (see
// temporaryDatabaseBeside) are built only while their run holds this lock, so any such schema found
// now was left by a run that ended without removing it (killed, or its computer switched off), on
// whatever computer it ran.
void removeLeftBuilds(PGconn *pg, const Place &place)
{
    // What cannot be removed now stays for the next run: the run itself goes on.
    try {
        const Result r = ask(pg, "SELECT nspname FROM pg_namespace WHERE starts_with(nspname::text, $1)", {place.schema.toUtf8()});
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            const QString name = field(r.get(), i, 0);
            // Parsed whole: a ward named as this one plus "." and more has builds of its own.
            if (buildSuffixOf(name.mid(place.schema.size())))
                ask(pg, "DROP SCHEMA IF EXISTS " + daoQuoted(name).toUtf8() + " CASCADE");
        }
    } catch (const PlatformError &) {
    }
}

} // namespace platform::serverdb
