#pragma once
// What the files of the database server engine share: the place a location names, the server's
// form of a statement, a link to the server and the connection the table routines use. Each file
// owns one concern:
// - dao_server.cpp: connecting, and the connection the table routines use (statements,
//   transactions, table definitions, schemas made, moved aside, copied and removed);
// - dao_server_place.cpp: reading a location and what is shown of it;
// - dao_server_sql.cpp: the server's form of the embedded engine's statements and their values;
// - dao_server_copy.cpp: the rows of a database being built, sent in bulk;
// - dao_server_hold.cpp: the holds on a database and their take-over;
// - dao_server_running.cpp: the record of the programs that hold a database.
// Only these files include it.
#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"
#include "platform/files/shown_name.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace platform::serverdb {

constexpr const char *defaultSchema = "label_db";
constexpr Oid byteaOid = 17;

[[noreturn]] inline void raise(int number, const QString &description = {}) { daoRaise(number, description); }

inline QString label(const QString &name) { return QStringLiteral("'%1'").arg(knownAs(name)); }

// Names held by the server: ASCII letters in small form, as the server folds names it is not
// given in quotes, so a quoted and an unquoted name meet.
inline QString folded(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

inline QString literal(const QString &text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

inline QString ident(const QString &name) { return daoQuoted(folded(name)); }

// The name an object was made with, kept in its comment while it still names the object (a
// table renamed by a statement is known by its new name).
inline QString givenName(const QString &held, const QString &comment)
{
    return !comment.isEmpty() && folded(comment) == held ? comment : held;
}

// ---- Where a server database lies (dao_server_place.cpp) ----

struct Place {
    QByteArray conninfo; // the connection as written, without the schema
    QString schema;
    QString shown;       // the connection as the client reads it, without any password
};

// One reading of a location, by the client library's own parser: what it parses is a server
// connection; the rest is a file name, or neither.
struct Reading {
    DatabaseForm form = DatabaseForm::File;
    Place place;
    bool password = false; // a password is written in it (the place shows none)
};

// A value that may hold a secret beside what it names (a URI, or a user and password before a
// host): never shown.
bool mayHoldSecret(const QString &value);
// A user and a password before a host, as a URI writes them ("user:secret@host").
bool userAndPassword(const QString &value);
// One reading of a location; never raises.
Reading readingOf(const QString &location);
// The place a location names; raises where it names none or holds a password.
Place placeOf(const QString &location);

// ---- Statements in the server's form (dao_server_sql.cpp) ----

// What the server's form of a statement binds as one of its values: a parameter as it was given,
// or one made from a prefix search's GLOB pattern.
enum class Sent { Value, Pattern, Low, High };
struct SentValue {
    int source; // the parameter it comes from
    Sent kind;
};

struct Statement {
    QByteArray sql;
    int params = 0;              // parameters the statement as given takes
    std::vector<SentValue> sent; // the values of $1, $2, ...; empty: the parameters as given
    bool reads = false;
    bool trailing = false;
};

Statement translate(const QString &sql);
// Parameter values in text form (binary for byte strings).
struct Bound {
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
};
// The text form of one parameter; false for Null.
bool valueText(const QVariant &v, QByteArray &text, bool &bytes);
// `codeOrder`: the server compares the column's texts in code point order (UTF-8 in the "C"
// order); otherwise a prefix search sends no range and the pattern alone decides.
Bound bindValues(const Statement &s, const QVariantList &params, bool codeOrder = true);
// One row in the copy's text form (dao_server_copy.cpp).
void appendCopyRow(QByteArray &out, const QVariantList &values);

// ---- Links (dao_server.cpp) ----

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

inline QString field(const PGresult *r, int row, int col)
{
    return PQgetisnull(r, row, col) ? QString() : QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col));
}

// Whether the server has closed an idle link.
bool linkClosedByServer(PGconn *pg);
// A new link to the server; a failure raises what it is (3151, 3029). `quiet` leaves the failure
// out of the log.
PGconn *openLink(const Place &place, bool quiet = false);

// ---- Holds (dao_server_hold.cpp) ----

// Waits while this process's hold on the place is being taken again, and refuses a write it may not
// make (see server_hold.h); returns at once where the process holds nothing there.
void awaitOwnHold(const Place &place);
// A statement of a hold's link with text values; a failure raises (the link went).
Result ask(PGconn *pg, const QByteArray &sql, const std::vector<QByteArray> &values = {});

// ---- The record of the programs that hold a database (dao_server_running.cpp) ----

// This process as its row records it, so that a look from the same computer tells it is gone.
QByteArray thisProcess();
// Keeps, where nothing does yet, when the server took connections again after its last recovery.
void noteServerUp(PGconn *pg);
void ensureRecords(PGconn *pg, const Place &place);
void forgetEnded(PGconn *pg, const QByteArray &key, const QByteArray &number);
std::vector<QString> unsettledNames(PGconn *pg, const Place &place, const QByteArray &key, const QByteArray &number,
                                    const QByteArray &own);
void refuseUnsettled(PGconn *pg, const Place &place, const QByteArray &key, const QByteArray &number, const QByteArray &own);
void removeLeftBuilds(PGconn *pg, const Place &place);
void takeOverRecorded(PGconn *pg, const QByteArray &key, const QByteArray &number, const QByteArray &own, const QByteArray &name);

// ---- The connection (dao_server.cpp; its bulk rows in dao_server_copy.cpp) ----

class ServerConnection;

class ServerCursor final : public Cursor {
public:
    ServerCursor(ServerConnection &conn, Statement statement, QVariantList params);
    void restart() override;
    bool fetch(std::vector<QVariant> &row) override;
    void release() override { result_.reset(); }

private:
    void run();
    ServerConnection &conn_;
    Statement statement_;
    QVariantList params_;
    Result result_{nullptr, &PQclear};
    std::vector<bool> dates_;
    int row_ = 0;
    bool fresh_ = false;
};

class ServerConnection final : public Connection {
public:
    ServerConnection(const Place &place, int busyTimeout)
        : Connection(place.shown), place_(place), busyTimeout_(busyTimeout)
    {
    }
    ~ServerConnection() override { close(); }

    bool isOpen() const override { return open_; }

    // Connects; the schema must exist unless `anySchema`.
    void connect(bool anySchema);
    const Place &place() const { return place_; }

    // Runs one statement of the server's form (a savepoint of its own inside a transaction).
    Result run(const Statement &s, const QVariantList &params);
    Result run(const QString &sql, const QVariantList &params = {}) { return run(translateCached(sql), params); }
    // Runs a statement exactly as given (transaction control and the layer's own statements).
    Result plain(const QString &sql, const QVariantList &params = {});
    const Statement &translateCached(const QString &sql);

    std::unique_ptr<Cursor> query(const QString &sql, const QVariantList &params) override;
    long long execute(const QString &sql, const QVariantList &params) override;
    long long insert(const QString &table, const InsertText &text, const QVariantList &values) override;
    bool beginBulk() override;
    bool endBulk() override;
    QStringList tableNames() override;
    TableDef tableDefinition(const QString &name) override;
    void appendTableDef(const TableDef &def) override;
    void deleteTableDef(const QString &name) override;
    int textWidth(const QString &table, const QString &column) override;

    void setBusyTimeout(int milliseconds) override;
    void close() override;
    void holdName(const QString &name) override;

    // Which columns of a table hold dates, by column number.
    const std::vector<bool> &dateColumns(Oid table);
    // Runs `work` as one unit: in the open transaction under a savepoint, or in a transaction.
    void atomically(const std::function<void()> &work);
    // Makes the Japanese collation and the date type in "public" when they are absent.
    void ensureShared();
    bool schemaExists(const QString &schema);
    Oid schemaOid();

protected:
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }
    void control(const QString &sql) override;
    // The link went, or a failed COMMIT ended the transaction on the server.
    bool transactionLost() const override
    {
        // Asked before every statement: copies still under way are not waited for (the link is
        // theirs), and what they meet is told when they are settled.
        if (sending_.valid() && sending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        settle();
        return !pg_ || PQstatus(pg_) != CONNECTION_OK || PQtransactionStatus(pg_) == PQTRANS_IDLE;
    }

private:
    [[noreturn]] void fail(const PGresult *r);
    [[noreturn]] void linkLost();
    void ensureLink();
    void configureSession();
    Result exec(const QByteArray &sql, const Bound *b);
    Result execInSavepoint(const QByteArray &sql, const Bound *b);
    // The levels and bulk rows that wait, in their order: a copy of rows, or a level's statement
    // (no rows); taken, they wait no more.
    struct Waiting {
        QByteArray sql;
        QByteArray rows;
    };
    std::vector<Waiting> takeWaiting();
    // Sends them with the link alone, so a thread of its own may: false when a level failed or
    // the server refused a copy (`copyRefused`), `failed` says why. After a refused copy (or
    // `refused` one before) the rows are dropped and the levels sent without heed.
    bool sendSteps(const std::vector<Waiting> &steps, bool refused, bool &copyRefused, Result &failed);
    // Sends what waits now; false as sendSteps.
    bool sendWaiting(Result &failed);
    bool copyRows(const QByteArray &copy, const QByteArray &rows, Result &refused);
    // Waits for the copies under way; one the server refused marks the bulk refused.
    void settle() const;
    // Bulk rows of each table that wait, in bytes.
    std::vector<qsizetype> bulkWaiting() const;
    void dropBulkRows(const std::vector<qsizetype> &to);

    Place place_;
    PGconn *pg_ = nullptr;
    bool open_ = false;
    int busyTimeout_;
    QHash<QString, Statement> statements_;
    QHash<QString, QHash<QString, int>> widths_;
    QHash<Oid, std::vector<bool>> dates_;
    // The savepoints of transaction levels and their releases, not yet sent: they go to the
    // server with the next statement, in the same exchange (one level per patient at a
    // version-up would otherwise cost two more waits for the server per patient). Each keeps the
    // bulk rows that waited before it, which go to the server before it.
    struct Level {
        QByteArray sql;
        std::vector<qsizetype> rowsBefore;
    };
    std::vector<Level> levels_;
    // Rows of a database being built that wait to be copied, one copy a table and column list
    // (see Database::BeginBulk); a refused copy leaves the transaction able only to roll back,
    // and nothing more of the bulk is sent.
    struct BulkTable {
        QByteArray copy;
        QByteArray rows;
    };
    bool bulk_ = false;
    mutable bool bulkRefused_ = false;
    // Copies sent on the way, by a thread of their own while the rows that follow are made: the
    // link is the thread's until settle.
    mutable std::future<bool> sending_;
    std::vector<BulkTable> bulkTables_;
    QHash<QString, size_t> bulkTableOf_;
    qsizetype bulkBytes_ = 0;
    // A level that ended before its savepoint was sent: its release is not sent either.
    QByteArray unsentLevel_;
};

} // namespace platform::serverdb
