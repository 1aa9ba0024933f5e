// The database server engine: the object model of dao.h over a PostgreSQL database named by its
// connection URI. The system's tables of one "database" live in one schema of the server's
// database (the URI's fragment names it, "label_db" when there is none), so a database is made,
// moved aside and copied as the embedded engine makes, renames and copies its file.
//
// This file owns connecting and the connection the table routines use (dao_server_engine.h lists
// the files of the other concerns):
// - Names are compared without regard to case as the embedded engine compares them: the server
//   holds every name in small letters, and the name as it was given is kept in its comment, so
//   tables, fields and indexes are listed under the names they were made with.
// - Text columns sort by code point ("C"), as the embedded engine's own order does; the Japanese
//   order is the ICU collation "japanese", made in the database's "public" schema beside the
//   date type, so a schema moved aside or copied keeps using them.
// - A statement inside a transaction runs under a savepoint of its own: a failed statement undoes
//   itself alone and the transaction goes on, as on the embedded engine, so Retry works.
// - A link lost in a transaction fails every statement until the transaction is rolled back (the
//   server has undone it); the next use after that connects again.
#include "platform/db/dao_server_engine.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <poll.h>

namespace platform {

namespace serverdb {

namespace {

// The first name in double quotes of a server message.
QString quotedName(const QString &message)
{
    static const QRegularExpression q(QStringLiteral("\"([^\"]*)\""));
    const auto m = q.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// ---- Connecting ----

// Whether the server has closed an idle link: what it sent is read without waiting, and a closed
// link then shows as bad.
bool linkClosedByServer(PGconn *pg)
{
    // A server that stops sends its last words before it closes: read until nothing more waits.
    for (int reads = 0; reads < 16 && PQstatus(pg) == CONNECTION_OK; ++reads) {
        pollfd ready{PQsocket(pg), POLLIN, 0};
        if (ready.fd < 0 || ::poll(&ready, 1, 0) <= 0)
            break;
        PQconsumeInput(pg);
    }
    return PQstatus(pg) != CONNECTION_OK;
}

namespace {

// How long a connection may take when the location does not say (connect_timeout): a server that
// takes the connection and never answers is reported within seconds, not left waiting for ever.
constexpr int connectSeconds = 10;

// The SQLSTATE of an error the server sent while the connection was made ("FATAL:  28P01: ..."
// in the client's verbose form, whatever the language of the words around it).
QString connectionState(const char *message)
{
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
    const auto m = code.match(QString::fromUtf8(message));
    return m.hasMatch() ? m.captured(1) : QString();
}

// How far a connection got before it failed.
enum class Reached { Nothing, Encryption, Server };

[[noreturn]] void connectionFailed(PGconn *pg, Reached reached, bool timedOut, int seconds, const QString &shown, bool quiet)
{
    if (quiet) {
        // Nobody is told: the link is tried again at the next turn.
        if (pg)
            PQfinish(pg);
        raise(daoConnectFailed);
    }
    const QByteArray clientWords = pg ? QByteArray(PQerrorMessage(pg)).trimmed() : QByteArray("no memory");
    const QString state = connectionState(clientWords.constData());
    const bool needsPassword = pg && PQconnectionNeedsPassword(pg);
    const QString database = pg ? QString::fromUtf8(PQdb(pg)) : QString();
    if (pg)
        PQfinish(pg);
    // The client's words name the server and the cause, never a password; they are for the log.
    qWarning("database %s: %s", qPrintable(shown), clientWords.constData());
    // The cause: a login the server refused (3029), or a server that could not be used (3151).
    const auto [number, cause] = [&]() -> std::pair<int, QString> {
        if (timedOut)
            return {daoConnectFailed, QStringLiteral("サーバーが %1 秒以内に応答しません。サーバーとネットワークを確かめてください。").arg(seconds)};
        if (state == u"28P01")
            return {daoLoginFailed, QStringLiteral("ユーザー名またはパスワードが正しくありません。")};
        if (state == u"28000")
            return {daoLoginFailed, QStringLiteral("このコンピュータまたはユーザーからの接続はサーバー（pg_hba.conf）で許可されていません。"
                                                   "暗号化（sslmode）の要否も確かめてください。")};
        if (needsPassword)
            return {daoLoginFailed, QStringLiteral("パスワードがありません。パスワードファイル（~/.pgpass または PGPASSFILE）に、"
                                                   "接続先と同じホスト名・ポート番号・データベース・ユーザーの行があるか確かめてください。")};
        if (state == u"3D000")
            // A name the client took from a pasted address may hold its password.
            return {daoConnectFailed, mayHoldSecret(database) ? QStringLiteral("サーバーにその名前のデータベースがありません。")
                                                               : QStringLiteral("サーバーにデータベース「%1」がありません。").arg(database)};
        if (state == u"53300")
            return {daoConnectFailed, QStringLiteral("サーバーの同時接続数が上限に達しています。")};
        if (state == u"57P03")
            return {daoConnectFailed, QStringLiteral("サーバーが起動中または停止中です。")};
        if (!state.isEmpty() || reached == Reached::Server)
            return {daoConnectFailed, QStringLiteral("サーバーが接続を受け付けません。")};
        if (reached == Reached::Encryption)
            return {daoConnectFailed, QStringLiteral("暗号化（SSL/TLS）の接続を確立できません。サーバーの ssl の設定と証明書、"
                                                     "接続先の sslmode を確かめてください。")};
        return {daoConnectFailed,
                QStringLiteral("サーバーが停止しているか、ホスト名またはポート番号が違うか、ネットワークに接続できません。")};
    }();
    raise(number, (number == daoLoginFailed ? QStringLiteral("データベース %1 にログインできません。")
                                            : QStringLiteral("データベース %1 に接続できません。"))
                      .arg(label(shown)) +
                      cause);
}

// What the server says besides its answers (NOTICE, WARNING) is not the user's: it stays off the
// terminal and out of the log.
void ignoreNotice(void *, const char *) {}

// A new link to the server; a failure raises what it is: a server that cannot be reached, does

} // namespace

// not answer in time, fails the encryption or refuses the login (3151, 3029). `quiet` leaves the
// failure out of the log (a link tried again every second while the server is away).
PGconn *openLink(const Place &place, bool quiet)
{
    // The system's settings first: the location's own, given last, win over them. Keepalives
    // let a link to a host that went silent fail instead of waiting for ever.
    const char *const keywords[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                    "keepalives_count", "dbname", nullptr};
    const QByteArray timeout = QByteArray::number(connectSeconds);
    const char *const values[] = {timeout.constData(), "1", "10", "5", "3", place.conninfo.constData(), nullptr};
    PGconn *pg = PQconnectStartParams(keywords, values, 1);
    if (!pg)
        connectionFailed(nullptr, Reached::Nothing, false, 0, place.shown, quiet);
    PQsetNoticeProcessor(pg, ignoreNotice, nullptr);
    // Errors the server sends carry their SQLSTATE, which tells a refused login from the rest.
    PQsetErrorVerbosity(pg, PQERRORS_VERBOSE);
    int seconds = connectSeconds;
    if (PQconninfoOption *options = PQconninfo(pg)) {
        for (PQconninfoOption *o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val && std::atoi(o->val) > 0)
                seconds = std::max(2, std::atoi(o->val)); // the client's own minimum
        PQconninfoFree(options);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Reached reached = Reached::Nothing;
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    const auto connected = [pg] {
        PQsetErrorVerbosity(pg, PQERRORS_DEFAULT);
        return pg;
    };
    for (;;) {
        switch (PQstatus(pg)) {
        case CONNECTION_OK: return connected();
        case CONNECTION_BAD: connectionFailed(pg, reached, false, seconds, place.shown, quiet);
        case CONNECTION_STARTED:
        case CONNECTION_NEEDED: break;
        case CONNECTION_SSL_STARTUP:
        case CONNECTION_GSS_STARTUP: reached = Reached::Encryption; break;
        default: reached = Reached::Server; break;
        }
        if (polling == PGRES_POLLING_OK)
            return connected();
        if (polling == PGRES_POLLING_FAILED)
            connectionFailed(pg, reached, false, seconds, place.shown, quiet);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            connectionFailed(pg, reached, true, seconds, place.shown, quiet);
        pollfd wait{PQsocket(pg), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&wait, 1, int(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            connectionFailed(pg, reached, false, seconds, place.shown, quiet);
        if (ready > 0)
            polling = PQconnectPoll(pg);
    }
}

void ServerConnection::connect(bool anySchema)
{
    pg_ = openLink(place_);
    open_ = true;
    configureSession();
    if (!anySchema && !schemaExists(place_.schema)) {
        close();
        raise(daoFileNotFound, QStringLiteral("データベース %1 が見つかりません。").arg(label(name())));
    }
}

void ServerConnection::configureSession()
{
    PQsetClientEncoding(pg_, "UTF8");
    plain(QStringLiteral("SET standard_conforming_strings = on"));
    plain(QStringLiteral("SET search_path TO %1, public").arg(daoQuoted(place_.schema)));
    setBusyTimeout(busyTimeout_);
}

void ServerConnection::setBusyTimeout(int milliseconds)
{
    settle();
    busyTimeout_ = milliseconds;
    if (pg_ && PQstatus(pg_) == CONNECTION_OK && transactionDepth == 0)
        // No time-out at all would wait for ever; the shortest one fails at once, as the file does.
        plain(QStringLiteral("SET lock_timeout = %1").arg(std::max(1, milliseconds)));
}

void ServerConnection::control(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    // A transaction neither starts nor stands while the program's hold is not held.
    if (text == "BEGIN" || text == "COMMIT")
        awaitOwnHold(place_);
    const auto levelOf = [&text](const char *verb) {
        return text.startsWith(verb) ? text.mid(qsizetype(std::strlen(verb))) : QByteArray();
    };
    if (const QByteArray level = levelOf("SAVEPOINT "); !level.isEmpty()) {
        levels_.push_back({text, bulkWaiting()});
        return;
    }
    if (const QByteArray level = levelOf("RELEASE "); !level.isEmpty()) {
        if (level == unsentLevel_) {
            unsentLevel_.clear();
            return;
        }
        // A level that did nothing on the server needs neither its savepoint nor its release.
        if (!levels_.empty() && levels_.back().sql == "SAVEPOINT " + level)
            levels_.pop_back();
        else
            levels_.push_back({text, bulkWaiting()});
        return;
    }
    if (const QByteArray level = levelOf("ROLLBACK TO "); !level.isEmpty()) {
        // Whatever waits to be sent lies after the savepoint rolled back to, and goes with it.
        const auto unsent = std::find_if(levels_.begin(), levels_.end(),
                                          [&](const Level &l) { return l.sql == "SAVEPOINT " + level; });
        if (unsent != levels_.end()) {
            dropBulkRows(unsent->rowsBefore);
            levels_.erase(unsent, levels_.end());
            unsentLevel_ = level;
            return;
        }
        // The savepoint was sent with every row before it: the rows waiting came after it.
        dropBulkRows({});
        levels_.clear();
    } else if (text == "ROLLBACK") {
        dropBulkRows({});
        levels_.clear();
        unsentLevel_.clear();
    }
    plain(sql);
}

void ServerConnection::linkLost()
{
    raise(daoDiskError, QStringLiteral("データベース %1 への接続が切れました。ディスクまたはネットワークのエラーです。").arg(label(name())));
}

void ServerConnection::ensureLink()
{
    settle();
    if (!open_)
        daoRaiseInvalidObject();
    // Between transactions a link the server has closed (a restart) is made again before anything
    // is sent on it, so no statement is lost with it and no box is shown for it.
    if (pg_ && PQstatus(pg_) == CONNECTION_OK && transactionDepth == 0)
        linkClosedByServer(pg_);
    if (pg_ && PQstatus(pg_) == CONNECTION_OK)
        return;
    // The server undid the open transaction with the link: nothing more of it may run.
    if (transactionDepth > 0)
        linkLost();
    levels_.clear();
    unsentLevel_.clear();
    dropBulkRows({});
    if (pg_)
        PQfinish(pg_);
    // Without a link the next use tries again; why this one failed is told as at the open.
    pg_ = nullptr;
    pg_ = openLink(place_);
    configureSession();
}

void ServerConnection::fail(const PGresult *r)
{
    const QString state = QString::fromLatin1(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : "");
    QString message = QString::fromUtf8(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(pg_)).trimmed();
    if (PQstatus(pg_) != CONNECTION_OK || state.startsWith(u"08") || state.startsWith(u"57P")) {
        qWarning("database %s: %s", qPrintable(name()), qPrintable(message));
        linkLost();
    }
    if (state == u"23505")
        raise(daoDuplicateKey,
              QStringLiteral("主キーまたはインデックスで重複する値が生成されるため、テーブルを変更できませんでした。"));
    if (state == u"23502")
        raise(daoNullKey, QStringLiteral("インデックスまたは主キーには Null 値を使用できません。"));
    if (state == u"23514") {
        // The check is named after its field (see appendTableDef).
        const QString field = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME));
        raise(daoZeroLength,
              QStringLiteral("フィールド '%1' には長さ 0 の文字列を入力できません。").arg(daoQuoted(field) + QStringLiteral(" <> ''")));
    }
    if (state == u"40001" || state == u"40P01" || state == u"55P03" || state == u"55006" || state == u"57014")
        raise(daoLocked, QStringLiteral("更新できません。他のプログラムがロックしています。"));
    if (state == u"53100") // the box names the database whose server's disk is full
        throw PlatformError::onFile(daoDiskFull, name(), QStringLiteral("ディスクの空き容量が不足しています。"));
    if (state == u"25006")
        raise(daoReadOnly, QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    if (state == u"58030")
        raise(daoDiskError, QStringLiteral("ディスクまたはネットワークのエラーです。"));
    if (state == u"XX001" || state == u"XX002")
        raise(daoCorrupt, QStringLiteral("データベース %1 を開けません。ファイルが壊れている可能性があります。").arg(label(name())));
    if (state == u"53200")
        raise(7, QStringLiteral("メモリが不足しています。"));
    if (state == u"42P01")
        raise(daoTableNotFound, QStringLiteral("入力テーブル '%1' が見つかりません。").arg(quotedName(message)));
    if (state == u"42703")
        raise(daoTooFewParameters, QStringLiteral("フィールド名 %1 が見つかりません。").arg(quotedName(message)));
    if (state == u"42P07")
        raise(daoTableExists, QStringLiteral("テーブル %1 は既に存在します。").arg(daoQuoted(quotedName(message))));
    // The server's own words are for the log; a box shows the system's text only.
    qWarning("database %s: %s %s", qPrintable(name()), qPrintable(state), qPrintable(message));
    if (state == u"42601")
        raise(daoSyntaxError, QStringLiteral("クエリ式の構文エラーです。"));
    raise(daoInvalidArgument, QStringLiteral("引数が無効です。"));
}

Result ServerConnection::exec(const QByteArray &sql, const Bound *b)
{
    settle();
    if (!levels_.empty() || bulkBytes_ > 0) {
        Result refused(nullptr, &PQclear);
        if (!sendWaiting(refused))
            fail(refused.get());
    }
    const int n = b ? int(b->values.size()) : 0;
    Result r(PQexecParams(pg_, sql.constData(), n, b ? b->types.data() : nullptr, b ? b->pointers.data() : nullptr,
                          b ? b->lengths.data() : nullptr, b ? b->formats.data() : nullptr, 0),
             &PQclear);
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        fail(r.get());
    return r;
}

Result ServerConnection::plain(const QString &sql, const QVariantList &params)
{
    ensureLink();
    Statement s;
    s.sql = sql.toUtf8();
    s.params = int(params.size());
    const Bound b = bindValues(s, params);
    return exec(s.sql, &b);
}

const Statement &ServerConnection::translateCached(const QString &sql)
{
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        if (statements_.size() >= 256)
            statements_.clear();
        it = statements_.insert(sql, translate(sql));
    }
    return *it;
}

Result ServerConnection::run(const Statement &s, const QVariantList &params)
{
    ensureLink();
    if (s.trailing)
        raise(daoTrailingCharacters, QStringLiteral("SQL ステートメントの後に文字が見つかりました。"));
    // Texts in the "C" order of a UTF-8 database compare by code point (a database made as the
    // installation guide says); another encoding gets no ranges.
    const Bound b = bindValues(s, params, qstrcmp(PQparameterStatus(pg_, "server_encoding"), "UTF8") == 0);
    if (transactionDepth == 0)
        return exec(s.sql, &b);
    return execInSavepoint(s.sql, &b);
}

// A statement inside a transaction runs between a savepoint taken just before it and released
// just after it, so that its failure undoes it alone, as the embedded engine does. The three
// are sent together and answered together: one wait for the server instead of three, which is
// most of the time of a version-up into a server database.
Result ServerConnection::execInSavepoint(const QByteArray &sql, const Bound *b)
{
    settle();
    if (bulkBytes_ > 0) {
        Result refused(nullptr, &PQclear);
        if (!sendWaiting(refused))
            fail(refused.get());
    }
    const int n = b ? int(b->values.size()) : 0;
    const auto send = [&](const char *text, int count, const Bound *with) {
        return PQsendQueryParams(pg_, text, count, with ? with->types.data() : nullptr,
                                 with ? with->pointers.data() : nullptr, with ? with->lengths.data() : nullptr,
                                 with ? with->formats.data() : nullptr, 0) == 1;
    };
    // The levels waiting to be sent go first, in the same exchange.
    const std::vector<Level> levels = std::move(levels_);
    levels_.clear();
    std::vector<Result> results;
    for (size_t i = 0; i < levels.size() + 3; ++i)
        results.emplace_back(nullptr, &PQclear);
    Result *const own = results.data() + levels.size();
    if (PQenterPipelineMode(pg_) != 1) {
        // A link that cannot send them together sends them one by one.
        for (const Level &level : levels)
            exec(level.sql, nullptr);
        exec("SAVEPOINT statement", nullptr);
        try {
            own[1] = exec(sql, b);
        } catch (...) {
            if (PQstatus(pg_) == CONNECTION_OK) {
                exec("ROLLBACK TO SAVEPOINT statement", nullptr);
                exec("RELEASE SAVEPOINT statement", nullptr);
            }
            throw;
        }
        exec("RELEASE SAVEPOINT statement", nullptr);
        return std::move(own[1]);
    }
    bool answered = false;
    const bool levelsSent = std::all_of(levels.begin(), levels.end(), [&](const Level &level) {
        return send(level.sql.constData(), 0, nullptr);
    });
    if (levelsSent && send("SAVEPOINT statement", 0, nullptr) && send(sql.constData(), n, b) &&
        send("RELEASE SAVEPOINT statement", 0, nullptr) && PQpipelineSync(pg_) == 1) {
        // Each statement's result, then the end of its results; then the end of them all.
        answered = true;
        for (Result &r : results) {
            r = Result(PQgetResult(pg_), &PQclear);
            if (!r) {
                answered = false;
                break;
            }
            while (PGresult *more = PQgetResult(pg_))
                PQclear(more);
        }
        if (answered) {
            const Result sync(PQgetResult(pg_), &PQclear);
            answered = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
        }
    }
    if (PQexitPipelineMode(pg_) != 1) {
        // Answers left unread would stand before those of the next statement: the link is given
        // up, and with it the transaction, as when the server breaks it off.
        PQfinish(pg_);
        pg_ = nullptr;
        linkLost();
    }
    const auto done = [](const Result &r) {
        const ExecStatusType st = PQresultStatus(r.get());
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    };
    if (!answered) {
        // The link broke off: the server's own word where one came, the link's otherwise.
        for (const Result &r : results)
            if (r && !done(r) && PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED)
                fail(r.get());
        fail(nullptr);
    }
    // A level's savepoint or release that failed, or the statement's own savepoint.
    for (size_t i = 0; i <= levels.size(); ++i)
        if (!done(results[i]))
            fail(results[i].get());
    if (!done(own[1])) {
        // What failed is undone; the transaction goes on as it was before the statement.
        const Result failed = std::move(own[1]);
        if (PQstatus(pg_) == CONNECTION_OK) {
            try {
                exec("ROLLBACK TO SAVEPOINT statement", nullptr);
                exec("RELEASE SAVEPOINT statement", nullptr);
            } catch (...) {
                fail(failed.get());
            }
        }
        fail(failed.get());
    }
    if (!done(own[2]))
        fail(own[2].get());
    return std::move(own[1]);
}

std::unique_ptr<Cursor> ServerConnection::query(const QString &sql, const QVariantList &params)
{
    const Statement &s = translateCached(sql);
    if (!s.reads)
        raise(daoInvalidOperation, QStringLiteral("無効な操作です。"));
    return std::make_unique<ServerCursor>(*this, s, params);
}

long long ServerConnection::execute(const QString &sql, const QVariantList &params)
{
    const Statement &s = translateCached(sql);
    if (s.reads)
        raise(daoCannotExecuteSelect, QStringLiteral("選択クエリは実行できません。"));
    awaitOwnHold(place_);
    const Result r = run(s, params);
    return QByteArray(PQcmdTuples(r.get())).toLongLong();
}

const std::vector<bool> &ServerConnection::dateColumns(Oid table)
{
    auto it = dates_.find(table);
    if (it != dates_.end())
        return *it;
    std::vector<bool> dates;
    const Result r = plain(QStringLiteral("SELECT a.attnum, t.typname = 'datetext' FROM pg_attribute a JOIN pg_type t "
                                          "ON t.oid = a.atttypid WHERE a.attrelid = $1 AND a.attnum > 0"),
                           {qlonglong(table)});
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const int at = field(r.get(), i, 0).toInt();
        if (at >= int(dates.size()))
            dates.resize(size_t(at) + 1, false);
        dates[size_t(at)] = field(r.get(), i, 1) == u"t";
    }
    return *dates_.insert(table, dates);
}

Oid ServerConnection::schemaOid()
{
    const Result r = plain(QStringLiteral("SELECT oid FROM pg_namespace WHERE nspname = $1"), {place_.schema});
    if (PQntuples(r.get()) == 0)
        raise(daoFileNotFound, QStringLiteral("データベース %1 が見つかりません。").arg(label(name())));
    return Oid(field(r.get(), 0, 0).toUInt());
}

bool ServerConnection::schemaExists(const QString &schema)
{
    return PQntuples(plain(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = $1"), {schema}).get()) > 0;
}

void ServerConnection::ensureShared()
{
    const auto present = [this] {
        const Result r = plain(QStringLiteral(
            "SELECT (SELECT count(*) FROM pg_collation WHERE collname = 'japanese' AND collnamespace = 'public'::regnamespace)"
            " + (SELECT count(*) FROM pg_type WHERE typname = 'datetext' AND typnamespace = 'public'::regnamespace)"));
        return field(r.get(), 0, 0).toInt() == 2;
    };
    if (present())
        return;
    try {
        atomically([this] {
            plain(QStringLiteral("CREATE COLLATION IF NOT EXISTS public.japanese (provider = icu, locale = 'ja')"));
            plain(QStringLiteral("DO $$ BEGIN CREATE DOMAIN public.datetext AS varchar COLLATE \"C\"; "
                                 "EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
        });
    } catch (const PlatformError &) {
        // Another workstation made them at the same moment.
        if (!present())
            throw;
    }
}

void ServerConnection::atomically(const std::function<void()> &work)
{
    const bool own = transactionDepth == 0;
    awaitOwnHold(place_);
    plain(own ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT unit"));
    try {
        work();
    } catch (...) {
        if (PQstatus(pg_) == CONNECTION_OK) {
            exec(own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT unit", nullptr);
            if (!own)
                exec("RELEASE SAVEPOINT unit", nullptr);
        }
        throw;
    }
    if (own)
        awaitOwnHold(place_);
    plain(own ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT unit"));
}

QStringList ServerConnection::tableNames()
{
    const Result r = plain(QStringLiteral("SELECT c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c "
                                          "WHERE c.relnamespace = $1 AND c.relkind = 'r' ORDER BY c.oid"),
                           {qlonglong(schemaOid())});
    QStringList names;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        names << givenName(field(r.get(), i, 0), field(r.get(), i, 1));
    return names;
}

TableDef ServerConnection::tableDefinition(const QString &name)
{
    TableDef def;
    const Result t = plain(QStringLiteral("SELECT c.oid, c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c "
                                          "WHERE c.relnamespace = $1 AND c.relkind = 'r' AND c.relname = $2"),
                           {qlonglong(schemaOid()), folded(name)});
    if (PQntuples(t.get()) == 0)
        daoRaiseItemNotFound();
    const qlonglong table = field(t.get(), 0, 0).toLongLong();
    def.name = givenName(field(t.get(), 0, 1), field(t.get(), 0, 2));

    QHash<int, QString> byNumber;
    {
        const Result checks =
            plain(QStringLiteral("SELECT conname FROM pg_constraint WHERE conrelid = $1 AND contype = 'c'"), {table});
        QStringList zeroLengthChecks;
        for (int i = 0; i < PQntuples(checks.get()); ++i)
            zeroLengthChecks << field(checks.get(), i, 0);
        const Result cols = plain(QStringLiteral("SELECT a.attnum, a.attname, t.typname, a.atttypmod, "
                                                 "col_description(a.attrelid, a.attnum) FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                                                 "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                                  {table});
        for (int i = 0; i < PQntuples(cols.get()); ++i) {
            FieldDef f;
            f.name = givenName(field(cols.get(), i, 1), field(cols.get(), i, 4));
            const QString type = field(cols.get(), i, 2);
            if (type == u"int2" || type == u"int4" || type == u"int8") {
                f.type = FieldType::Integer;
            } else if (type == u"datetext") {
                f.type = FieldType::Date;
            } else {
                f.type = FieldType::Text;
                const int mod = field(cols.get(), i, 3).toInt();
                f.size = mod > 4 ? mod - 4 : 0;
                f.allowZeroLength = !zeroLengthChecks.contains(f.name);
            }
            byNumber.insert(field(cols.get(), i, 0).toInt(), f.name);
            def.fields.push_back(f);
        }
    }
    const auto numbers = [](const QString &list) {
        QList<int> out;
        for (const QString &n : QString(list).remove(u'{').remove(u'}').split(QRegularExpression(QStringLiteral("[ ,]")),
                                                                               Qt::SkipEmptyParts))
            out << n.toInt();
        return out;
    };
    {
        const Result pk = plain(QStringLiteral("SELECT coalesce(obj_description(oid, 'pg_constraint'), conname), conkey::text "
                                               "FROM pg_constraint WHERE conrelid = $1 AND contype = 'p'"),
                                {table});
        if (PQntuples(pk.get()) > 0) {
            def.primaryKey = field(pk.get(), 0, 0);
            for (int at : numbers(field(pk.get(), 0, 1)))
                def.primaryKeyFields << byNumber.value(at);
        }
    }
    const Result japanese = plain(QStringLiteral(
        "SELECT oid FROM pg_collation WHERE collname = 'japanese' AND collnamespace = 'public'::regnamespace"));
    const QString japaneseOid = PQntuples(japanese.get()) > 0 ? field(japanese.get(), 0, 0) : QString();
    const Result idx = plain(QStringLiteral("SELECT coalesce(obj_description(i.indexrelid, 'pg_class'), c.relname), "
                                            "i.indkey::text, i.indcollation::text FROM pg_index i JOIN pg_class c "
                                            "ON c.oid = i.indexrelid WHERE i.indrelid = $1 AND NOT i.indisprimary ORDER BY i.indexrelid"),
                             {table});
    for (int i = 0; i < PQntuples(idx.get()); ++i) {
        IndexDef index;
        index.name = field(idx.get(), i, 0);
        for (int at : numbers(field(idx.get(), i, 1)))
            index.fields << byNumber.value(at);
        index.japaneseOrder =
            !japaneseOid.isEmpty() && field(idx.get(), i, 2).split(u' ').contains(japaneseOid);
        def.indexes.push_back(index);
    }
    return def;
}

namespace {

QString serverType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Integer: return QStringLiteral("smallint");
    case FieldType::Date: return QStringLiteral("public.datetext");
    case FieldType::Text: break;
    }
    // A width of n CP932 bytes never holds more than n characters.
    return (f.size > 0 ? QStringLiteral("varchar(%1)").arg(f.size) : QStringLiteral("varchar")) + QStringLiteral(" COLLATE \"C\"");
}

} // namespace

void ServerConnection::appendTableDef(const TableDef &def)
{
    awaitOwnHold(place_);
    ensureShared();
    const QString table = ident(def.name);
    QStringList parts;
    QStringList comments;
    comments << QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(table, literal(def.name));
    for (const FieldDef &f : def.fields) {
        QString column = ident(f.name) + u' ' + serverType(f);
        if (def.primaryKeyFields.contains(f.name))
            column += QStringLiteral(" NOT NULL");
        // The check bears its field's name, so a refused empty text names the field.
        if (f.type == FieldType::Text && !f.allowZeroLength)
            column += QStringLiteral(" CONSTRAINT %1 CHECK (%2 <> '')").arg(daoQuoted(f.name), ident(f.name));
        parts << column;
        comments << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(table, ident(f.name), literal(f.name));
    }
    if (!def.primaryKeyFields.isEmpty()) {
        QStringList key;
        for (const QString &k : def.primaryKeyFields)
            key << ident(k);
        // Constraint and index names are the schema's, so they carry the table's name.
        const QString pk = ident(daoIndexName(def.name, def.primaryKey));
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(pk, key.join(u", "));
        comments << QStringLiteral("COMMENT ON CONSTRAINT %1 ON %2 IS %3").arg(pk, table, literal(def.primaryKey));
    }
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(table, parts.join(u", "));
    for (const IndexDef &idx : def.indexes) {
        QStringList cols;
        for (const QString &fieldName : idx.fields) {
            const FieldDef *f = def.field(fieldName);
            QString col = ident(fieldName);
            if (idx.japaneseOrder && f && f->type == FieldType::Text)
                col += QStringLiteral(" COLLATE public.japanese");
            cols << col;
        }
        const QString name = ident(daoIndexName(def.name, idx.name));
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(name, table, cols.join(u", "));
        comments << QStringLiteral("COMMENT ON INDEX %1 IS %2").arg(name, literal(idx.name));
    }
    atomically([&] {
        for (const QString &s : statements + comments)
            plain(s);
    });
    widths_.remove(folded(def.name));
}

void ServerConnection::deleteTableDef(const QString &name)
{
    awaitOwnHold(place_);
    if (!tableNames().contains(name, Qt::CaseInsensitive))
        daoRaiseItemNotFound();
    plain(QStringLiteral("DROP TABLE %1").arg(ident(name)));
    widths_.remove(folded(name));
}

int ServerConnection::textWidth(const QString &table, const QString &column)
{
    const QString key = folded(table);
    auto it = widths_.find(key);
    if (it == widths_.end()) {
        const Result r = plain(QStringLiteral("SELECT a.attname, a.atttypmod FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                              "WHERE c.relnamespace = $1 AND c.relname = $2 AND a.attnum > 0 "
                                              "AND a.atttypid = 'varchar'::regtype"),
                               {qlonglong(schemaOid()), key});
        if (PQntuples(r.get()) == 0)
            return 0; // the statement itself reports a missing table or column
        QHash<QString, int> widths;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            widths.insert(field(r.get(), i, 0), std::max(0, field(r.get(), i, 1).toInt() - 4));
        it = widths_.insert(key, widths);
    }
    return it->value(folded(column), 0);
}

void ServerConnection::holdName(const QString &name)
{
    // A lock of the server's own for the transaction, on the name within this schema; waiting for
    // it counts against the lock time-out as a row lock does.
    run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"), {place_.schema + u'\n' + name});
}

void ServerConnection::close()
{
    settle();
    if (!open_)
        return;
    releaseRecordsets();
    open_ = false;
    if (pg_)
        PQfinish(pg_); // an open transaction is rolled back with the close
    pg_ = nullptr;
    transactionDepth = 0;
    levels_.clear();
    unsentLevel_.clear();
    bulk_ = false;
    bulkTables_.clear();
    bulkTableOf_.clear();
    bulkBytes_ = 0;
}

ServerCursor::ServerCursor(ServerConnection &conn, Statement statement, QVariantList params)
    : conn_(conn), statement_(std::move(statement)), params_(std::move(params))
{
    run();
    for (int i = 0; i < PQnfields(result_.get()); ++i)
        names.push_back(QString::fromUtf8(PQfname(result_.get(), i)));
}

void ServerCursor::run()
{
    result_ = conn_.run(statement_, params_);
    const int n = PQnfields(result_.get());
    dates_.assign(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const Oid table = PQftable(result_.get(), i);
        const int at = PQftablecol(result_.get(), i);
        if (table != InvalidOid && at > 0) {
            const std::vector<bool> &dates = conn_.dateColumns(table);
            dates_[size_t(i)] = size_t(at) < dates.size() && dates[size_t(at)];
        }
    }
    row_ = 0;
    fresh_ = true;
}

void ServerCursor::restart()
{
    if (!fresh_)
        run();
    row_ = 0;
}

bool ServerCursor::fetch(std::vector<QVariant> &row)
{
    fresh_ = false;
    const PGresult *r = result_.get();
    if (!r || row_ >= PQntuples(r))
        return false;
    const int n = PQnfields(r);
    row.assign(size_t(n), QVariant());
    for (int i = 0; i < n; ++i) {
        if (PQgetisnull(r, row_, i))
            continue;
        const char *v = PQgetvalue(r, row_, i);
        switch (PQftype(r, i)) {
        case 20: // int8
        case 21: // int2
        case 23: { // int4
            const long long x = QByteArray(v).toLongLong();
            row[size_t(i)] = (x >= INT_MIN && x <= INT_MAX) ? QVariant(static_cast<int>(x)) : QVariant(x);
            break;
        }
        case 700:
        case 701:
        case 1700:
            row[size_t(i)] = QByteArray(v).toDouble();
            break;
        case byteaOid: {
            size_t length = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &length);
            row[size_t(i)] = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length));
            PQfreemem(bytes);
            break;
        }
        default: {
            const QString text = QString::fromUtf8(v, PQgetlength(r, row_, i));
            if (dates_[size_t(i)]) {
                const QDateTime d = daoDateValue(text);
                row[size_t(i)] = d.isValid() ? QVariant(d) : QVariant(text);
            } else {
                row[size_t(i)] = text;
            }
            break;
        }
        }
    }
    ++row_;
    return true;
}

} // namespace serverdb

using namespace serverdb;

namespace {

std::shared_ptr<ServerConnection> connectTo(const QString &location, int busyTimeout, bool anySchema)
{
    auto conn = std::make_shared<ServerConnection>(placeOf(location), busyTimeout);
    conn->connect(anySchema);
    return conn;
}

} // namespace

std::shared_ptr<Connection> serverOpen(const QString &location, int busyTimeout)
{
    auto conn = connectTo(location, busyTimeout, false);
    conn->ensureShared();
    return conn;
}

std::shared_ptr<Connection> serverCreate(const QString &location, int busyTimeout)
{
    auto conn = connectTo(location, busyTimeout, true);
    if (conn->schemaExists(conn->place().schema)) {
        conn->close();
        raise(daoDatabaseExists, QStringLiteral("データベース %1 は既に存在します。").arg(label(conn->name())));
    }
    conn->ensureShared();
    conn->plain(QStringLiteral("CREATE SCHEMA %1").arg(daoQuoted(conn->place().schema)));
    return conn;
}

namespace {

// A link for work on whole schemas of one server database.
std::shared_ptr<ServerConnection> manage(const QString &location)
{
    return connectTo(location, DBEngine::busyTimeout(), true);
}

QString otherSchema(const ServerConnection &c, const QString &to)
{
    const Place other = placeOf(to);
    // Both names must be schemas of one server database: a schema cannot move between databases.
    if (other.conninfo != c.place().conninfo)
        raise(daoInvalidPath, QStringLiteral("%1 は正しいパスではありません。").arg(label(other.shown)));
    return other.schema;
}

} // namespace

bool serverExists(const QString &location)
{
    auto c = manage(location);
    return c->schemaExists(c->place().schema);
}

void serverMoveAside(const QString &location, const QString &to)
{
    auto c = manage(location);
    const QString target = otherSchema(*c, to);
    c->atomically([&] {
        if (!c->schemaExists(c->place().schema))
            throw PlatformError(errFileNotFound);
        if (c->schemaExists(target))
            throw PlatformError(errFileExists);
        c->plain(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(daoQuoted(c->place().schema), daoQuoted(target)));
    });
}

void serverCopy(const QString &from, const QString &to)
{
    auto c = manage(from);
    const QString source = c->place().schema, target = otherSchema(*c, to);
    c->ensureShared();
    c->atomically([&] {
        if (!c->schemaExists(source))
            throw PlatformError(errFileNotFound);
        if (c->schemaExists(target))
            throw PlatformError(errFileExists);
        c->plain(QStringLiteral("CREATE SCHEMA %1").arg(daoQuoted(target)));
        const Result tables = c->plain(QStringLiteral("SELECT c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c "
                                                      "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                      "WHERE n.nspname = $1 AND c.relkind = 'r' ORDER BY c.oid"),
                                       {source});
        for (int i = 0; i < PQntuples(tables.get()); ++i) {
            const QString name = daoQuoted(field(tables.get(), i, 0));
            const QString from = daoQuoted(source) + u'.' + name, into = daoQuoted(target) + u'.' + name;
            c->plain(QStringLiteral("CREATE TABLE %1 (LIKE %2 INCLUDING ALL)").arg(into, from));
            if (!PQgetisnull(tables.get(), i, 1))
                c->plain(QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(into, literal(field(tables.get(), i, 1))));
            c->plain(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(into, from));
        }
    });
}

void serverReplace(const QString &from, const QString &to)
{
    auto c = manage(from);
    const QString target = otherSchema(*c, to);
    c->atomically([&] {
        if (!c->schemaExists(c->place().schema))
            throw PlatformError(errFileNotFound);
        c->plain(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(daoQuoted(target)));
        c->plain(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(daoQuoted(c->place().schema), daoQuoted(target)));
    });
}

QStringList serverNamesBeside(const QString &location, const QString &prefix)
{
    auto c = manage(location);
    const QString start = c->place().schema + prefix;
    const Result r = c->plain(QStringLiteral("SELECT nspname FROM pg_namespace WHERE starts_with(nspname::text, $1)"), {start});
    QStringList found;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        found << field(r.get(), i, 0).mid(start.size());
    return found;
}

void serverRemove(const QString &location)
{
    auto c = manage(location);
    c->atomically([&] {
        if (!c->schemaExists(c->place().schema))
            throw PlatformError(errFileNotFound);
        c->plain(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(daoQuoted(c->place().schema)));
    });
}

} // namespace platform
