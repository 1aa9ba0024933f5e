// The holds on a server database (server_hold.h): a session lock kept on a link of its own by a
// thread of its own, taken again after a restart of the server, and lost to a management run that
// took the database over meanwhile; who holds it, as the server tells; and the wait of a write for
// this process's own hold.
#include "platform/db/dao_server_engine.h"
#include "platform/db/server_hold.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUuid>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace serverdb {

namespace {

// ---- Session locks kept by a thread of their own ----

// How often the keeper of a session lock looks at its link, or tries to make it again: well within
// the time the management runs wait after the server started (serverHoldRetakeSeconds), with the
// link's connection time-out.
constexpr int retakeTurnMilliseconds = 1000;
// Turns at which another session holds a hold's lock in the other strength before the hold counts
// as taken over, where no management run's record says so.
constexpr int heldElsewhereTurnsForLoss = 3;
// Turns between two looks of a keeper for programs that ended without saying so.
constexpr int forgetEndedTurns = 10;

} // namespace

// A statement of the keeper's link with text values; a failure raises (the link went).
Result ask(PGconn *pg, const QByteArray &sql, const std::vector<QByteArray> &values)
{
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.constData());
    Result r(PQexecParams(pg, sql.constData(), int(values.size()), nullptr, pointers.data(), nullptr, nullptr, 0), &PQclear);
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        raise(daoDiskError, QStringLiteral("ディスクまたはネットワークのエラーです。"));
    return r;
}

namespace {

// The schema of the location is on the server.
bool schemaThere(PGconn *pg, const Place &place)
{
    return PQntuples(ask(pg, "SELECT 1 FROM pg_namespace WHERE nspname = $1", {place.schema.toUtf8()}).get()) > 0;
}

// A link of the session locks' own, in the text form of the system.
PGconn *lockLink(const Place &place, bool quiet = false)
{
    PGconn *pg = openLink(place, quiet);
    PQsetClientEncoding(pg, "UTF8");
    // The record of the holds outlives a crash of the server whatever its settings: a program
    // recorded a moment before is waited for after it.
    bool recovering = false;
    try {
        ask(pg, "SET synchronous_commit = on");
        recovering = field(ask(pg, "SELECT pg_is_in_recovery()::text").get(), 0, 0) == u"true";
    } catch (const PlatformError &) {
        PQfinish(pg);
        if (quiet)
            raise(daoConnectFailed);
        throw;
    }
    // A server still replaying its log may already let sessions in, to read only: no hold and no
    // record of one can be written there yet, so it is a server still starting, not a failed write.
    if (recovering) {
        PQfinish(pg);
        if (quiet)
            raise(daoConnectFailed);
        raise(daoConnectFailed, QStringLiteral("データベース %1 に接続できません。サーバーが起動中または停止中です。").arg(label(place.shown)));
    }
    return pg;
}

// The handler told of a hold that is lost; set and called on the program's own thread.
ServerHoldLostHandler &lostHandler()
{
    static ServerHoldLostHandler handler;
    return handler;
}

ServerSessionNamer &sessionNamer()
{
    static ServerSessionNamer namer;
    return namer;
}

// The sessions that hold lock `number` of `key` in either strength (each once), then those that
// hold nothing of it and wait to take it exclusive, as the server tells of them.
std::vector<ServerSession> sessionsOf(PGconn *pg, const QByteArray &key, const QByteArray &number)
{
    const Result r = ask(pg, "SELECT coalesce(a.application_name, ''), coalesce(a.client_hostname, host(a.client_addr), ''), "
                             "coalesce(extract(epoch FROM a.backend_start)::bigint::text, ''), "
                             "(bool_or(l.granted AND l.mode = 'ExclusiveLock') OR NOT bool_or(l.granted))::text, "
                             "(NOT bool_or(l.granted))::text, coalesce(a.usename::text, ''), "
                             "(a.pid IS NOT NULL AND a.backend_start IS NULL)::text "
                             "FROM pg_locks l LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
                             "WHERE l.locktype = 'advisory' AND (l.granted OR l.mode = 'ExclusiveLock') "
                             "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                             "AND l.classid = $1::bigint::oid AND l.objid = $2::bigint::oid AND l.objsubid = 2 "
                             "GROUP BY l.pid, a.pid, a.application_name, a.client_hostname, a.client_addr, a.backend_start, a.usename "
                             "ORDER BY bool_or(l.granted) DESC, a.backend_start",
                         {key, number});
    std::vector<ServerSession> sessions;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        ServerSession s{field(r.get(), i, 0), field(r.get(), i, 1)};
        if (!PQgetisnull(r.get(), i, 2) && *PQgetvalue(r.get(), i, 2))
            s.since = QDateTime::fromSecsSinceEpoch(QByteArray(PQgetvalue(r.get(), i, 2)).toLongLong());
        s.exclusive = field(r.get(), i, 3) == u"true";
        s.waiting = field(r.get(), i, 4) == u"true";
        s.role = field(r.get(), i, 5);
        s.hidden = field(r.get(), i, 6) == u"true";
        sessions.push_back(std::move(s));
    }
    return sessions;
}

// Who holds lock `number` of `key` exclusive, or waits to: the one holding it before one waiting;
// none where nobody does.
ServerSession exclusiveHolder(PGconn *pg, const QByteArray &key, const QByteArray &number)
{
    for (const ServerSession &s : sessionsOf(pg, key, number))
        if (s.exclusive)
            return s;
    return {};
}

} // namespace

} // namespace serverdb

using namespace serverdb;

struct ServerHold::State {
    Place place;
    QByteArray key, number;
    QByteArray keyOid; // the key as pg_locks shows it
    QByteArray token;  // of its row in the record of the holds
    std::mutex mutex;      // over all below but the keeper's own
    PGconn *pg = nullptr;  // while the lock is held on it
    bool exclusive = false;
    QByteArray name;
    bool renamed = false;
    bool recorded = false;
    // The lock is held on `pg` (a link kept while another session holds it is not).
    bool holding = false;
    // Taken over by a management run while the link was away: not taken again.
    bool lost = false;
    ServerSession lostTo;
    // Held exclusive, the run went ahead (takeOver): programs found gone are taken over.
    bool takingOver = false;
    // Turns in a row at which another session held the lock in the other strength.
    int heldElsewhereTurns = 0;
    int turnsSinceForgetting = 0;
    // The further locks (key, number): true while held or waiting for the link to be taken again,
    // false once another session took one meanwhile. Changed under both mutexes; read under
    // `furtherMutex` alone, which is never held over a statement, so the program's thread asks
    // whether it holds one without waiting for the keeper's statements on a server that went away.
    std::map<std::pair<qint32, int>, bool> further;
    mutable std::mutex furtherMutex;
    std::atomic<bool> stop{false};
    int wake[2] = {-1, -1}; // written to as the hold ends: the keeper stops at once
    std::thread keeper;

    ~State()
    {
        for (int fd : wake)
            if (fd >= 0)
                ::close(fd);
    }

    // Waits up to `milliseconds` for `socket` (none: -1) to have something to read; false when
    // told to stop.
    bool wait(int socket, int milliseconds, bool &readable)
    {
        pollfd fds[2] = {{wake[0], POLLIN, 0}, {socket, POLLIN, 0}};
        const int ready = ::poll(fds, socket >= 0 ? 2 : 1, milliseconds);
        readable = ready > 0 && socket >= 0 && fds[1].revents != 0;
        return !stop;
    }

    // How a take ended: held; refused (another session holds the lock in the other strength, or a
    // management run took the hold over); or to be tried again at the next turn.
    enum class Taken { Held, Refused, Later };

    // Names the session and takes the lock on `pg`. The hold's row says that it holds it (made at
    // the first take); a take again is refused where a management run took it over meanwhile (the
    // row says so, or is gone, or the run keeps the lock turn after turn).
    Taken take()
    {
        // The server drops the lock of a workstation that went down within a minute, not after the
        // system's hours of silence.
        ask(pg, "SELECT set_config('tcp_keepalives_idle', '30', false), set_config('tcp_keepalives_interval', '10', false), "
                "set_config('tcp_keepalives_count', '3', false), set_config('application_name', $1, false)",
            {name});
        renamed = false;
        if (!recorded) {
            ensureRecords(pg, place);
            // A management run leaves the records to the take-over, which marks every program it
            // finds gone, so one whose link was only away learns, back, who took the database.
            if (!exclusive)
                forgetEnded(pg, keyOid, number);
            if (!lock(exclusive))
                return Taken::Refused;
            // A run's first moment alone on the database: what runs before it left goes. (Not when
            // a hold is taken again: the run's own build stands beside it then.)
            if (exclusive)
                removeLeftBuilds(pg, place);
            ask(pg, "INSERT INTO public.soltena_running (token, lock_key, lock_no, pid, name, started, process) "
                    "VALUES ($1, $2::bigint, $3::int, pg_backend_pid(), $4, pg_postmaster_start_time(), $5)",
                {token, keyOid, number, name, thisProcess()});
            ask(pg, "INSERT INTO public.soltena_running_alive (token) VALUES ($1) ON CONFLICT DO NOTHING", {token});
            recorded = true;
            return Taken::Held;
        }
        // Who took the hold over, by the row (empty: its row is gone); none where nobody did.
        const auto takenBy = [this]() -> std::optional<QString> {
            const Result r = ask(pg, "SELECT CASE WHEN count(*) = 0 THEN 'gone' WHEN max(taken_by) IS NULL THEN 'no' "
                                     "ELSE 'by' END, coalesce(max(taken_by), '') FROM public.soltena_running WHERE token = $1",
                                 {token});
            const QString state = field(r.get(), 0, 0);
            if (state == u"no")
                return std::nullopt;
            return field(r.get(), 0, 1);
        };
        if (!lock(exclusive)) {
            // A management run holds the lock for a moment while it checks whether it may go
            // ahead, and lets go where it refuses (this program still taking its hold again after
            // a restart): that is no take-over. The hold is lost where the run took this program
            // over (its row says so, or is gone) or keeps the lock turn after turn.
            const std::optional<QString> by = takenBy();
            if (!by && ++heldElsewhereTurns < heldElsewhereTurnsForLoss)
                return Taken::Later;
            lostTo = by && !by->isEmpty() ? ServerSession{*by} : exclusiveHolder(pg, keyOid, number);
            // Lost for good to a session that is no management run, which would have marked the
            // row: the row goes, or a restart would have every later run wait for it.
            if (!by) {
                ask(pg, "DELETE FROM public.soltena_running WHERE token = $1", {token});
                ask(pg, "DELETE FROM public.soltena_running_alive WHERE token = $1", {token});
            }
            return Taken::Refused;
        }
        heldElsewhereTurns = 0;
        const Result r = ask(pg, "UPDATE public.soltena_running SET pid = pg_backend_pid(), name = $2, unheld_since = NULL, "
                                 "started = pg_postmaster_start_time() WHERE token = $1 AND taken_by IS NULL",
                             {token, name});
        if (QByteArray(PQcmdTuples(r.get())) == "1") {
            ask(pg, "INSERT INTO public.soltena_running_alive (token) VALUES ($1) ON CONFLICT DO NOTHING", {token});
            // Back soon after the server: when it took connections again is kept from here.
            noteServerUp(pg);
            return Taken::Held;
        }
        lostTo = ServerSession{takenBy().value_or(QString())};
        unlock(exclusive);
        return Taken::Refused;
    }

    // Takes the lock in `strong` beside what the session holds. An exclusive one is given only
    // once every program recorded has taken its lock again after a restart or has been gone long
    // enough; those gone are taken over once the run went ahead.
    bool lock(bool strong)
    {
        const Result r = ask(pg, strong ? "SELECT pg_try_advisory_lock($1::int, $2::int)"
                                        : "SELECT pg_try_advisory_lock_shared($1::int, $2::int)",
                             {key, number});
        if (field(r.get(), 0, 0) != u"t")
            return false;
        if (strong) {
            try {
                refuseUnsettled(pg, place, keyOid, number, token);
                if (takingOver)
                    takeOverRecorded(pg, keyOid, number, token, name);
            } catch (const PlatformError &) {
                try {
                    unlock(true);
                } catch (const PlatformError &) {
                }
                throw;
            }
        }
        return true;
    }

    bool lockFurther(qint32 k, int n)
    {
        const Result r = ask(pg, "SELECT pg_try_advisory_lock($1::int, $2::int)", {QByteArray::number(k), QByteArray::number(n)});
        return field(r.get(), 0, 0) == u"t";
    }

    // Takes the further locks again on a link made anew, right after the hold.
    void retakeFurther()
    {
        for (auto &[lock, held] : further)
            if (held) {
                const bool taken = lockFurther(lock.first, lock.second);
                std::lock_guard<std::mutex> guard(furtherMutex);
                held = taken;
            }
    }

    bool linkUp() const { return pg && holding && PQstatus(pg) == CONNECTION_OK && !lost; }

    void unlock(bool strong)
    {
        ask(pg, strong ? "SELECT pg_advisory_unlock($1::int, $2::int)" : "SELECT pg_advisory_unlock_shared($1::int, $2::int)",
            {key, number});
    }

    void drop()
    {
        if (pg)
            PQfinish(pg); // the server lets go of the lock with the session
        pg = nullptr;
        holding = false;
    }

    // The hold is lost: the program's thread is told (once).
    void tellLost()
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        const QString shown = place.shown;
        const ServerSession by = lostTo;
        QMetaObject::invokeMethod(
            app,
            [shown, by] {
                if (const ServerHoldLostHandler handler = lostHandler())
                    handler(shown, by);
            },
            Qt::QueuedConnection);
    }

    // Makes the link again and takes the lock on it; false while that cannot be done.
    bool retake()
    {
        // A link kept from the turn before, where another session held the lock, is asked again: a
        // busy machine takes seconds to make a new one (encryption and login), and the turns that
        // tell a take-over from a management run's moment of checking would each pay for one.
        PGconn *made = nullptr;
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (pg && !linkClosedByServer(pg))
                made = pg;
            else
                drop();
        }
        // A new link is made without the mutex: the program's thread never waits for a server
        // that is away.
        if (!made) {
            try {
                made = lockLink(place, true);
            } catch (const PlatformError &) {
                return false;
            }
        }
        std::lock_guard<std::mutex> guard(mutex);
        pg = made;
        try {
            const Taken taken = take();
            if (taken == Taken::Later)
                return false; // the link is kept for the next turn
            lost = taken == Taken::Refused;
            holding = !lost;
            if (!lost)
                retakeFurther();
        } catch (const PlatformError &) {
            lost = false;
            lostTo = {};
            drop();
            return false;
        }
        if (lost) {
            // Whatever the management run did meanwhile, this program must not write over it.
            drop();
            std::lock_guard<std::mutex> change(furtherMutex);
            for (auto &mark : further)
                mark.second = false;
            tellLost();
        }
        return pg != nullptr;
    }

    // Whether the session holds the lock at this moment (the program's thread asks).
    bool heldNow()
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!pg || !holding || lost || PQstatus(pg) != CONNECTION_OK)
            return false;
        return !linkClosedByServer(pg);
    }

    // The keeper's thread: watches the link and, once it is gone, makes it again and takes the lock.
    void keep()
    {
        int socket = -1;
        {
            std::lock_guard<std::mutex> guard(mutex);
            socket = PQsocket(pg);
        }
        while (!stop) {
            if (socket < 0) {
                bool readable = false;
                bool gone = false;
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    gone = lost;
                }
                if (!gone && retake()) {
                    std::lock_guard<std::mutex> guard(mutex);
                    socket = PQsocket(pg);
                } else {
                    wait(-1, retakeTurnMilliseconds, readable);
                }
                continue;
            }
            // Wakes when the server says something (it closes the link as it stops) or at the next turn.
            bool woken = false;
            if (!wait(socket, retakeTurnMilliseconds, woken))
                break;
            std::lock_guard<std::mutex> guard(mutex);
            if (woken)
                linkClosedByServer(pg);
            if (PQstatus(pg) == CONNECTION_OK && renamed) {
                renamed = false;
                try {
                    ask(pg, "SELECT set_config('application_name', $1, false)", {name});
                } catch (const PlatformError &) {
                }
            }
            // Every running program forgets, now and then, those that ended without a word, so a
            // restart long after waits only for the programs it cut off.
            if (PQstatus(pg) == CONNECTION_OK && !lost && ++turnsSinceForgetting >= forgetEndedTurns) {
                turnsSinceForgetting = 0;
                try {
                    forgetEnded(pg, keyOid, number);
                } catch (const PlatformError &) {
                }
            }
            if (PQstatus(pg) != CONNECTION_OK) {
                drop();
                socket = -1;
            }
        }
        std::lock_guard<std::mutex> guard(mutex);
        // A program that lets go says so in the record: nobody waits for it to come back.
        if (pg && PQstatus(pg) == CONNECTION_OK && !lost) {
            try {
                ask(pg, "DELETE FROM public.soltena_running WHERE token = $1", {token});
                ask(pg, "DELETE FROM public.soltena_running_alive WHERE token = $1", {token});
            } catch (const PlatformError &) {
            }
        }
        drop();
    }
};

namespace serverdb {

namespace {


// The holds of this process while they live, by the place they hold (connection and schema).
struct LivingHold {
    QByteArray where;
    ServerHold::State *state;
};
// Never destroyed: a hold kept in static storage may end after them, at the exit.
std::mutex &livingMutex = *new std::mutex;
std::vector<LivingHold> &living = *new std::vector<LivingHold>;
// The places whose hold was taken over and then let go, with who took them: what the process still
// does after it let go (the end of a program signs its task off) writes nothing there either, until
// it holds the place again.
std::vector<std::pair<QByteArray, ServerSession>> &lostPlaces = *new std::vector<std::pair<QByteArray, ServerSession>>;

QByteArray placeKey(const Place &place) { return place.conninfo + '\n' + place.schema.toUtf8(); }

} // namespace

void awaitOwnHold(const Place &place)
{
    const QByteArray where = placeKey(place);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(serverHoldRetakeSeconds);
    for (;;) {
        bool any = false, held = false, lost = false;
        ServerSession lostTo;
        {
            std::lock_guard<std::mutex> guard(livingMutex);
            for (const auto &[gone, by] : lostPlaces)
                if (gone == where) {
                    any = lost = true;
                    lostTo = by;
                }
            for (const LivingHold &h : living) {
                if (h.where != where)
                    continue;
                any = true;
                std::lock_guard<std::mutex> stateGuard(h.state->mutex);
                if (h.state->lost) {
                    lost = true;
                    lostTo = h.state->lostTo;
                }
            }
            if (any && !lost)
                for (const LivingHold &h : living)
                    if (h.where == where && h.state->heldNow())
                        held = true;
        }
        if (!any || held)
            return;
        if (lost) {
            if (const ServerHoldLostHandler handler = lostHandler())
                handler(place.shown, lostTo);
            // Named as the boxes name a program, not by its session's raw name.
            const ServerSessionNamer namer = sessionNamer();
            const QString by = namer ? namer(lostTo) : lostTo.name;
            raise(daoLocked, QStringLiteral("データベース %1 は、サーバーとの接続が切れている間に、ほかのプログラム（%2）が"
                                            "作成／初期化、または排他の解除のために使用しました。このプログラムでは、これ以上データを保存できません。")
                                 .arg(label(place.shown), by.isEmpty() ? QStringLiteral("不明なプログラム") : by));
        }
        // A signal ends the program within seconds: its last writes do not wait for the hold.
        if (std::chrono::steady_clock::now() >= deadline || signalPending())
            raise(daoConnectFailed, QStringLiteral("データベース %1 に接続できません。サーバーとの接続が切れていて、このプログラムが"
                                                   "データベースを使用中であることを示す排他を取り直せません。サーバーとネットワークを確かめてください。")
                                        .arg(label(place.shown)));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace serverdb

void setServerHoldLostHandler(ServerHoldLostHandler handler) { lostHandler() = std::move(handler); }

void setServerSessionNamer(ServerSessionNamer namer) { sessionNamer() = std::move(namer); }

std::unique_ptr<ServerHold> ServerHold::take(const QString &location, qint32 key, int number, bool exclusive,
                                             const QString &name)
{
    auto state = std::make_unique<State>();
    state->place = placeOf(location);
    state->key = QByteArray::number(key);
    state->keyOid = QByteArray::number(quint32(key));
    state->number = QByteArray::number(number);
    state->exclusive = exclusive;
    state->name = name.toUtf8();
    state->token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    state->pg = lockLink(state->place);
    try {
        if (!schemaThere(state->pg, state->place))
            raise(daoFileNotFound, QStringLiteral("データベース %1 が見つかりません。").arg(label(state->place.shown)));
        if (state->take() != State::Taken::Held) {
            state->drop();
            return nullptr;
        }
        state->holding = true;
    } catch (...) {
        state->drop();
        throw;
    }
    if (::pipe2(state->wake, O_CLOEXEC) != 0) {
        state->drop();
        raise(7, QStringLiteral("メモリが不足しています。"));
    }
    std::unique_ptr<ServerHold> hold(new ServerHold);
    State *kept = state.get();
    hold->state_ = std::move(state);
    kept->keeper = std::thread([kept] { kept->keep(); });
    std::lock_guard<std::mutex> guard(livingMutex);
    living.push_back({placeKey(kept->place), kept});
    std::erase_if(lostPlaces, [&](const auto &p) { return p.first == living.back().where; });
    return hold;
}

ServerHold::ServerHold() = default;

ServerHold::~ServerHold()
{
    {
        std::lock_guard<std::mutex> guard(livingMutex);
        std::erase_if(living, [this](const LivingHold &h) { return h.state == state_.get(); });
    }
    state_->stop = true;
    const char stop = 1;
    (void)!::write(state_->wake[1], &stop, 1);
    state_->keeper.join();
    // Read once the keeper has ended: a loss found in its last turn counts too.
    if (state_->lost) {
        std::lock_guard<std::mutex> guard(livingMutex);
        lostPlaces.emplace_back(placeKey(state_->place), state_->lostTo);
    }
}

namespace {

// A step that needs the hold's link while it is being made again: tried again in a moment.
[[noreturn]] void reconnecting(const Place &place)
{
    raise(daoLocked, QStringLiteral("データベース %1 のサーバーに接続し直しています。%2 秒ほどしてから、もう一度実行して下さい。")
                         .arg(label(place.shown))
                         .arg(serverHoldRetakeSeconds));
}

} // namespace

bool ServerHold::change(bool exclusive)
{
    {
        std::lock_guard<std::mutex> guard(state_->mutex);
        if (state_->exclusive == exclusive)
            return true;
    }
    // A link being made again (a restart a moment ago) is waited for as a write waits for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(serverHoldRetakeSeconds);
    while (!state_->heldNow() && !lost() && std::chrono::steady_clock::now() < deadline && !signalPending())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> guard(state_->mutex);
    State &s = *state_;
    if (s.exclusive == exclusive)
        return true;
    if (!s.linkUp())
        reconnecting(s.place);
    // The session takes the new strength beside the old one before it lets the old go: its own
    // lock never stands in its way, and there is no moment without either.
    if (!s.lock(exclusive))
        return false;
    s.unlock(!exclusive);
    s.exclusive = exclusive;
    s.takingOver = false; // a run that holds it anew has not gone ahead yet
    if (exclusive)
        removeLeftBuilds(s.pg, s.place);
    return true;
}

void ServerHold::takeOver()
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    State &s = *state_;
    if (!s.exclusive)
        return;
    if (!s.linkUp())
        reconnecting(s.place);
    takeOverRecorded(s.pg, s.keyOid, s.number, s.token, s.name);
    s.takingOver = true;
}

void ServerHold::rename(const QString &name)
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    State &s = *state_;
    s.name = name.toUtf8();
    s.renamed = true;
    // Named at once where the link is there, so a listing right after shows the new name; else
    // the keeper names the session it makes.
    if (s.pg && PQstatus(s.pg) == CONNECTION_OK) {
        try {
            ask(s.pg, "SELECT set_config('application_name', $1, false)", {s.name});
            s.renamed = false;
        } catch (const PlatformError &) {
        }
    }
}

bool ServerHold::lost() const
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->lost;
}

ServerSession ServerHold::lostTo() const
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->lostTo;
}

bool ServerHold::holdAlso(qint32 key, int number)
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    State &s = *state_;
    const auto found = s.further.find({key, number});
    if (found != s.further.end() && found->second)
        return true; // taken once: the server counts every taking, and one letting go must end it
    if (!s.linkUp())
        raise(daoDiskError, QStringLiteral("データベース %1 への接続が切れています。").arg(label(s.place.shown)));
    const bool taken = s.lockFurther(key, number);
    std::lock_guard<std::mutex> change(s.furtherMutex);
    if (taken)
        s.further[{key, number}] = true;
    else
        s.further.erase({key, number});
    return taken;
}

void ServerHold::letGo(qint32 key, int number)
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    State &s = *state_;
    const auto found = s.further.find({key, number});
    if (found == s.further.end())
        return;
    const bool held = found->second;
    {
        std::lock_guard<std::mutex> change(s.furtherMutex);
        s.further.erase(found);
    }
    // A link that is away took the lock with it, and the keeper no longer takes it again.
    if (held && s.linkUp()) {
        try {
            ask(s.pg, "SELECT pg_advisory_unlock($1::int, $2::int)", {QByteArray::number(key), QByteArray::number(number)});
        } catch (const PlatformError &) {
        }
    }
}

bool ServerHold::holdsAlso(qint32 key, int number) const
{
    std::lock_guard<std::mutex> guard(state_->furtherMutex);
    const auto found = state_->further.find({key, number});
    return found != state_->further.end() && found->second;
}

std::vector<ServerSession> serverSessions(const QString &location, qint32 key, int number, std::vector<QString> *awaited)
{
    const Place place = placeOf(location);
    std::unique_ptr<PGconn, decltype(&PQfinish)> pg(lockLink(place), &PQfinish);
    if (!schemaThere(pg.get(), place))
        return {};
    if (awaited)
        *awaited = unsettledNames(pg.get(), place, QByteArray::number(quint32(key)), QByteArray::number(number), {});
    else
        refuseUnsettled(pg.get(), place, QByteArray::number(quint32(key)), QByteArray::number(number), {});
    return sessionsOf(pg.get(), QByteArray::number(quint32(key)), QByteArray::number(number));
}

std::vector<QString> serverHolders(const QString &location, qint32 key, int number, std::vector<QString> *awaited)
{
    std::vector<QString> names;
    for (const ServerSession &s : serverSessions(location, key, number, awaited))
        if (!s.waiting)
            names.push_back(s.name);
    return names;
}

qint32 serverLockKey(const QString &location, const QString &what)
{
    const QByteArray digest =
        QCryptographicHash::hash((what + placeOf(location).schema).toUtf8(), QCryptographicHash::Sha1);
    quint32 key = 0;
    for (int i = 0; i < 4; ++i)
        key = (key << 8) | quint8(digest[i]);
    return static_cast<qint32>(key);
}

} // namespace platform
