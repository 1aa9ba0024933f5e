#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"

#include "platform/files/codepage.h"
#include "platform/db/collation.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <set>

namespace platform {

void daoRaise(int number, const QString &description) { throw PlatformError(number, description); }
void daoRaiseInvalidObject() { daoRaise(daoObjectInvalid, QStringLiteral("オブジェクトが無効か、設定されていません。")); }
void daoRaiseItemNotFound() { daoRaise(daoItemNotFound, QStringLiteral("コレクションにアイテムが見つかりません。")); }
void daoRaiseNoTransaction()
{
    daoRaise(daoNoTransaction, QStringLiteral("トランザクションを開始しないで、コミットまたはロールバックしようとしました。"));
}

namespace {

constexpr const char *dateFormat = "yyyy-MM-dd HH:mm:ss";
// Marks the files this engine creates (the letters "Solt").
constexpr int applicationId = 0x536F6C74;
constexpr int statementCacheLimit = 64;

[[noreturn]] void raise(int number, const QString &description = {}) { daoRaise(number, description); }

QString fileLabel(const QString &path) { return QStringLiteral("'%1'").arg(path); }

[[noreturn]] void invalidObject() { daoRaiseInvalidObject(); }
[[noreturn]] void noCurrentRecord() { raise(daoNoCurrentRecord, QStringLiteral("カレント レコードがありません。")); }
[[noreturn]] void itemNotFound() { daoRaiseItemNotFound(); }
[[noreturn]] void noTransaction() { daoRaiseNoTransaction(); }

enum class ColumnKind { Other, Text, Integer, Date };

ColumnKind kindOfDeclared(const char *declared)
{
    if (!declared)
        return ColumnKind::Other;
    const QString t = QString::fromUtf8(declared).toUpper();
    if (t.contains(u"DATE") || t.contains(u"TIME"))
        return ColumnKind::Date;
    if (t.contains(u"INT"))
        return ColumnKind::Integer;
    if (t.contains(u"TEXT") || t.contains(u"CHAR"))
        return ColumnKind::Text;
    return ColumnKind::Other;
}

// The n of the first "(n)" (blanks allowed inside) in a declared type; 0 when there is none.
// Read by hand: every text stored is fitted to its width, and an expression costs more than the insert.
int widthOfDeclared(const QString &declared)
{
    const qsizetype n = declared.size();
    auto blanks = [&](qsizetype i) {
        while (i < n && declared[i].isSpace())
            ++i;
        return i;
    };
    for (qsizetype open = declared.indexOf(u'('); open >= 0; open = declared.indexOf(u'(', open + 1)) {
        const qsizetype first = blanks(open + 1);
        qsizetype i = first;
        while (i < n && declared[i].isDigit())
            ++i;
        if (i > first && blanks(i) < n && declared[blanks(i)] == u')')
            return declared.mid(first, i - first).toInt();
    }
    return 0;
}

} // namespace

// ---- One connection to a database file ----

// The index of each column name as given and in capitals: the last column of a name wins, and a
// name as given wins over another column's name in capitals.
std::shared_ptr<const QHash<QString, int>> columnIndex(const std::vector<QString> &names,
                                                       const std::vector<QString> &upperNames)
{
    auto index = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < int(upperNames.size()); ++i)
        index->insert(upperNames[size_t(i)], i);
    for (int i = 0; i < int(names.size()); ++i)
        index->insert(names[size_t(i)], i);
    return index;
}

// A select's statement with the names of its columns (as given and in capitals) and their kinds,
// which are the same each time the statement runs.
struct Reading {
    sqlite3_stmt *stmt = nullptr;
    std::vector<QString> names, upperNames;
    std::vector<ColumnKind> kinds;
    std::shared_ptr<const QHash<QString, int>> columns;
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection(QString name, sqlite3 *db) : Connection(std::move(name)), db_(db) {}
    ~SqliteConnection() override { close(); }

    bool isOpen() const override { return db_ != nullptr; }
    sqlite3 *db() const { return db_; }

    // The engine's error for the connection's last failure.
    [[noreturn]] void fail(int rc) const;

    // A prepared statement of one SQL statement; 3142 when more follows it.
    sqlite3_stmt *prepare(const QString &sql, bool persistent) const;
    // A prepared statement kept for reuse, reset and unbound.
    sqlite3_stmt *cached(const QString &sql);
    // A select's statement with what its columns are: the one a finished recordset of the same
    // text left, or a new one; and that of a finished recordset, kept for the next (or finalized).
    Reading reading(const QString &sql);
    void finished(const QString &sql, Reading reading);
    // Binds the values; their texts are copied by the engine, or with `kept` given, kept there
    // for as long as the statement runs (its bindings cleared before `kept` goes).
    void bind(sqlite3_stmt *stmt, const QVariantList &params, std::vector<QByteArray> *kept = nullptr) const;
    // Runs a statement without rows to completion (pragmas, transaction control, DDL).
    void run(const QString &sql);
    long long runChanges(sqlite3_stmt *stmt, const QVariantList &params);
    void dropCache();

    std::unique_ptr<Cursor> query(const QString &sql, const QVariantList &params) override;
    long long execute(const QString &sql, const QVariantList &params) override;
    QStringList tableNames() override;
    TableDef tableDefinition(const QString &name) override;
    void appendTableDef(const TableDef &def) override;
    void deleteTableDef(const QString &name) override;
    int textWidth(const QString &table, const QString &column) override;

    void setBusyTimeout(int milliseconds) override { sqlite3_busy_timeout(db_, milliseconds); }
    void holdName(const QString &) override {} // the write transaction holds the file
    void close() override;

    // Runs before each of the callers' statements: a private database fills the tables it names.
    std::function<void(const QString &sql)> beforeStatement;
    // A database that is only read keeps one read transaction of its own and has none for the
    // callers: there is nothing to commit or undo.
    bool onlyRead = false;

private:
    // BEGIN IMMEDIATE takes the write lock at once, so a save never fails half way for want of it.
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    // Savepoints are taken and released once per patient at a version-up: kept prepared.
    void control(const QString &sql) override
    {
        if (!onlyRead)
            runChanges(cached(sql), {});
    }
    bool transactionLost() const override { return !onlyRead && sqlite3_get_autocommit(db_) != 0; }

    sqlite3 *db_;
    QHash<QString, sqlite3_stmt *> cache_;
    QHash<QString, Reading> idle_;
    // Widths of text columns by table and column, read from the schema once.
    QHash<QString, int> widths_;
};

class SqliteCursor final : public Cursor {
public:
    SqliteCursor(SqliteConnection &conn, const QString &sql, const Reading &reading)
        : conn_(conn), sql_(sql), stmt_(reading.stmt), kinds_(reading.kinds)
    {
        names = reading.names;
        upperNames = reading.upperNames;
        columns = reading.columns;
    }
    ~SqliteCursor() override { release(); }
    void restart() override { sqlite3_reset(stmt_); }
    // At the end the statement is reset, which gives up its hold on the file.
    bool fetch(std::vector<QVariant> &row) override
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            readRow(row);
            return true;
        }
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE)
            conn_.fail(rc);
        return false;
    }
    void release() override
    {
        if (stmt_)
            conn_.finished(sql_, {stmt_, names, upperNames, kinds_, columns});
        stmt_ = nullptr;
        bound.clear(); // the statement's bindings were cleared
    }
    // The texts bound to the statement, while it runs.
    std::vector<QByteArray> bound;

private:
    void readRow(std::vector<QVariant> &row) const;
    SqliteConnection &conn_;
    QString sql_;
    sqlite3_stmt *stmt_;
    std::vector<ColumnKind> kinds_;
};

struct RecordsetState {
    std::shared_ptr<Connection> conn;
    std::unique_ptr<Cursor> cursor;
    // Column names as the statement gives them and in capitals, by index, and the index of each
    // name (a row of the label tables is read field by field by name: scans of dozens of names).
    std::vector<QString> names, upperNames;
    std::shared_ptr<const QHash<QString, int>> columns;
    // The last column of that name, or failing that of that name in capitals; -1 for none.
    int column(const QString &name) const
    {
        if (const auto at = columns->constFind(name); at != columns->cend())
            return *at;
        const auto upper = columns->constFind(name.toUpper());
        return upper != columns->cend() ? *upper : -1;
    }
    std::vector<QVariant> current;
    std::vector<QVariant> next;
    bool eof = true;
    bool hasNext = false;
    long reached = 0;
    bool atFirst = false; // on the first row, as read when the statement ran

    ~RecordsetState() { release(); }
    void release()
    {
        if (cursor)
            cursor->release();
        cursor.reset();
        if (conn)
            conn->unregisterRecordset(this);
    }
    Connection &live() const
    {
        if (!conn || !conn->isOpen() || !cursor)
            invalidObject();
        return *conn;
    }
    void step(std::vector<QVariant> &row, bool &got)
    {
        try {
            got = cursor->fetch(row);
        } catch (const PlatformError &e) {
            conn->noteFailure(e);
            throw;
        }
    }
    void start();
};

void Connection::releaseRecordsets()
{
    for (RecordsetState *rs : std::set<RecordsetState *>(recordsets_)) {
        if (rs->cursor)
            rs->cursor->release();
        rs->cursor.reset();
    }
    recordsets_.clear();
}

void SqliteConnection::fail(int rc) const
{
    const int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
    const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (ext & 0xFF) {
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
            raise(daoDuplicateKey, QStringLiteral("主キーまたはインデックスで重複する値が生成されるため、"
                                                  "テーブルを変更できませんでした。"));
        if (ext == SQLITE_CONSTRAINT_NOTNULL)
            raise(daoNullKey, QStringLiteral("インデックスまたは主キーには Null 値を使用できません。"));
        if (ext == SQLITE_CONSTRAINT_CHECK) {
            QString field = msg.section(u':', 1).trimmed();
            raise(daoZeroLength, QStringLiteral("フィールド '%1' には長さ 0 の文字列を入力できません。").arg(field));
        }
        qWarning("database %s: %s", qPrintable(name()), qPrintable(msg));
        raise(daoInvalidArgument, QStringLiteral("引数が無効です。"));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        raise(daoLocked, QStringLiteral("更新できません。他のプログラムがロックしています。"));
    case SQLITE_FULL:
        raise(daoDiskFull, QStringLiteral("ディスクの空き容量が不足しています。"));
    case SQLITE_READONLY:
        raise(daoReadOnly, QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    case SQLITE_IOERR:
        // A quota or a file size limit refuses the write as a full disk does; the engine calls
        // only a full file system full.
        if (const int sys = db_ ? sqlite3_system_errno(db_) : 0; sys == EDQUOT || sys == EFBIG || sys == ENOSPC)
            raise(daoDiskFull, QStringLiteral("ディスクの空き容量が不足しています。"));
        raise(daoDiskError, QStringLiteral("ディスクまたはネットワークのエラーです。"));
    case SQLITE_CORRUPT:
        raise(daoCorrupt, QStringLiteral("データベース %1 を開けません。ファイルが壊れている可能性があります。").arg(fileLabel(name())));
    case SQLITE_NOTADB:
        raise(daoUnrecognizedFormat, QStringLiteral("データベースの形式 %1 を認識できません。").arg(fileLabel(name())));
    case SQLITE_CANTOPEN:
        raise(daoCannotOpen, QStringLiteral("ファイル %1 を開けません。").arg(fileLabel(name())));
    case SQLITE_NOMEM:
        raise(7, QStringLiteral("メモリが不足しています。"));
    default:
        break;
    }
    if (msg.startsWith(u"no such table"))
        raise(daoTableNotFound,
              QStringLiteral("入力テーブル '%1' が見つかりません。").arg(msg.section(u':', 1).trimmed()));
    if (msg.startsWith(u"no such column") || msg.contains(u"has no column named"))
        raise(daoTooFewParameters, QStringLiteral("フィールド名 %1 が見つかりません。").arg(msg.section(u':', 1).trimmed()));
    if (msg.contains(u"already exists"))
        raise(daoTableExists, QStringLiteral("テーブル %1 は既に存在します。").arg(msg.section(u' ', 1, 1)));
    // The engine's own words are for the log; a box shows the system's text only.
    qWarning("database %s: %s", qPrintable(name()), qPrintable(msg));
    if (msg.contains(u"syntax error") || msg.startsWith(u"unrecognized token") || msg.startsWith(u"incomplete input"))
        raise(daoSyntaxError, QStringLiteral("クエリ式の構文エラーです。"));
    raise(daoInvalidArgument, QStringLiteral("引数が無効です。"));
}

sqlite3_stmt *SqliteConnection::prepare(const QString &sql, bool persistent) const
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()) + 1,
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!stmt)
        raise(daoInvalidOperation, QStringLiteral("無効な操作です。"));
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt);
        raise(daoTrailingCharacters, QStringLiteral("SQL ステートメントの後に文字が見つかりました。"));
    }
    return stmt;
}

sqlite3_stmt *SqliteConnection::cached(const QString &sql)
{
    if (sqlite3_stmt *stmt = cache_.value(sql))
        return stmt;
    if (cache_.size() >= statementCacheLimit)
        dropCache();
    sqlite3_stmt *stmt = prepare(sql, true);
    cache_.insert(sql, stmt);
    return stmt;
}

void SqliteConnection::dropCache()
{
    for (sqlite3_stmt *stmt : std::as_const(cache_))
        sqlite3_finalize(stmt);
    cache_.clear();
    for (const Reading &r : std::as_const(idle_))
        sqlite3_finalize(r.stmt);
    idle_.clear();
    widths_.clear();
}

Reading SqliteConnection::reading(const QString &sql)
{
    if (const auto kept = idle_.find(sql); kept != idle_.end()) {
        Reading r = std::move(*kept);
        idle_.erase(kept);
        return r;
    }
    Reading r;
    r.stmt = prepare(sql, true);
    const int n = sqlite3_column_count(r.stmt);
    for (int i = 0; i < n; ++i) {
        r.names.push_back(QString::fromUtf8(sqlite3_column_name(r.stmt, i)));
        r.upperNames.push_back(r.names.back().toUpper());
        r.kinds.push_back(kindOfDeclared(sqlite3_column_decltype(r.stmt, i)));
    }
    r.columns = columnIndex(r.names, r.upperNames);
    return r;
}

void SqliteConnection::finished(const QString &sql, Reading reading)
{
    sqlite3_reset(reading.stmt);
    sqlite3_clear_bindings(reading.stmt);
    if (!db_ || idle_.contains(sql) || idle_.size() >= statementCacheLimit) {
        sqlite3_finalize(reading.stmt);
        return;
    }
    idle_.insert(sql, std::move(reading));
}

void SqliteConnection::bind(sqlite3_stmt *stmt, const QVariantList &params, std::vector<QByteArray> *kept) const
{
    const auto text = [&](int at, QByteArray &&u) {
        if (!kept)
            return sqlite3_bind_text(stmt, at, u.isEmpty() ? "" : u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        kept->push_back(std::move(u));
        const QByteArray &k = kept->back();
        return sqlite3_bind_text(stmt, at, k.isEmpty() ? "" : k.constData(), static_cast<int>(k.size()), SQLITE_STATIC);
    };
    if (kept)
        kept->reserve(kept->size() + size_t(params.size()));
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size())
        raise(daoTooFewParameters, QStringLiteral("パラメータの数が合いません。%1 個必要です。").arg(expected));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid()) {
            rc = sqlite3_bind_null(stmt, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::QString:
                rc = text(at, v.toString().toUtf8());
                break;
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, at, v.toBool() ? -1 : 0);
                break;
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            case QMetaType::QDateTime: {
                const QDateTime d = v.toDateTime();
                if (!d.isValid()) {
                    rc = sqlite3_bind_null(stmt, at);
                } else {
                    rc = text(at, daoDateText(d).toUtf8());
                }
                break;
            }
            case QMetaType::QDate: {
                const QByteArray u = daoDayStart(v.toDate()).toUtf8();
                rc = u.isEmpty() ? sqlite3_bind_null(stmt, at)
                                 : sqlite3_bind_text(stmt, at, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt, at, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                rc = text(at, v.toString().toUtf8());
                break;
            }
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }
}

void SqliteConnection::run(const QString &sql)
{
    sqlite3_stmt *stmt = prepare(sql, false);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        sqlite3_finalize(stmt);
        fail(rc);
    }
    sqlite3_finalize(stmt);
}

long long SqliteConnection::runChanges(sqlite3_stmt *stmt, const QVariantList &params)
{
    // Every parameter is bound afresh; the texts stay here while the statement runs.
    std::vector<QByteArray> kept;
    sqlite3_reset(stmt);
    const auto done = [&] {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    };
    try {
        bind(stmt, params, &kept);
    } catch (...) {
        done();
        throw;
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        done();
        fail(rc);
    }
    const long long changes = sqlite3_changes64(db_);
    done();
    return changes;
}

void Connection::statementAllowed() const
{
    if (transactionDepth == 0)
        return;
    if (undone_)
        throw *undone_;
    if (transactionLost())
        raise(daoNoTransaction, QStringLiteral("トランザクションは既に取り消されています。"));
}

void Connection::noteFailure(const PlatformError &e)
{
    if (transactionDepth > 0 && !undone_ && transactionLost())
        undone_ = e;
}

void Connection::begin()
{
    // A level inside a transaction the engine already ended would begin a transaction of its own,
    // whose work would then be kept apart from the rest.
    statementAllowed();
    if (transactionDepth == 0)
        undone_.reset(); // left by a close inside a transaction
    try {
        control(transactionDepth == 0 ? beginStatement() : QStringLiteral("SAVEPOINT level%1").arg(transactionDepth));
    } catch (const PlatformError &e) {
        noteFailure(e);
        throw;
    }
    ++transactionDepth;
}

void Connection::commit()
{
    if (transactionDepth == 0)
        noTransaction();
    // The engine rolled the work back already: nothing of it can be kept. The transaction stays
    // open until the caller rolls it back, so its levels end in their order.
    statementAllowed();
    // A failed COMMIT (locked) leaves the transaction open, so it can be tried again.
    try {
        control(transactionDepth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE level%1").arg(transactionDepth - 1));
    } catch (const PlatformError &e) {
        noteFailure(e);
        throw;
    }
    --transactionDepth;
}

void Connection::rollback()
{
    if (transactionDepth == 0)
        noTransaction();
    // The level ends whatever the statements answer, so the depth never outlives the transaction.
    const int level = transactionDepth--;
    if (transactionDepth == 0)
        undone_.reset();
    // The engine rolled everything back by itself: this level has nothing left to undo.
    if (transactionLost())
        return;
    if (level == 1) {
        control(QStringLiteral("ROLLBACK"));
    } else {
        control(QStringLiteral("ROLLBACK TO level%1").arg(level - 1));
        control(QStringLiteral("RELEASE level%1").arg(level - 1));
    }
}

void SqliteConnection::close()
{
    if (!db_)
        return;
    releaseRecordsets();
    dropCache();
    // An open transaction is rolled back with the close.
    sqlite3_close(db_);
    db_ = nullptr;
    transactionDepth = 0;
}

// ---- Recordset ----

void SqliteCursor::readRow(std::vector<QVariant> &row) const
{
    sqlite3_stmt *const stmt = stmt_;
    const int n = sqlite3_column_count(stmt_);
    row.assign(n, QVariant());
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER: {
            const long long v = sqlite3_column_int64(stmt, i);
            row[i] = (v >= INT_MIN && v <= INT_MAX) ? QVariant(static_cast<int>(v)) : QVariant(v);
            break;
        }
        case SQLITE_FLOAT:
            row[i] = sqlite3_column_double(stmt, i);
            break;
        case SQLITE_BLOB:
            row[i] = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
            break;
        default: {
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                                   sqlite3_column_bytes(stmt, i));
            if (kinds_[i] == ColumnKind::Date) {
                const QDateTime d = daoDateValue(text);
                row[i] = d.isValid() ? QVariant(d) : QVariant(text);
            } else {
                row[i] = text;
            }
            break;
        }
        }
    }
}

void RecordsetState::start()
{
    cursor->restart();
    bool got = false;
    hasNext = false;
    step(current, got);
    eof = !got;
    atFirst = got;
    if (got) {
        reached = std::max(reached, 1L);
        step(next, hasNext);
    }
}

bool Recordset::Eof() const
{
    if (!state_)
        invalidObject();
    state_->live();
    return state_->eof;
}

long Recordset::RecordCount() const
{
    if (!state_)
        invalidObject();
    state_->live();
    return state_->reached;
}

void Recordset::MoveFirst()
{
    if (!state_)
        invalidObject();
    state_->live();
    if (state_->eof && state_->reached == 0)
        noCurrentRecord();
    // Already there: reading the rows again could find others than those counted (another program
    // may have changed them since), and a list walk counts before it moves to the first row.
    if (state_->atFirst)
        return;
    state_->start();
}

void Recordset::MoveNext()
{
    if (!state_)
        invalidObject();
    RecordsetState &s = *state_;
    s.live();
    if (s.eof)
        noCurrentRecord();
    s.atFirst = false;
    if (!s.hasNext) {
        s.eof = true;
        return;
    }
    std::swap(s.current, s.next);
    ++s.reached;
    s.step(s.next, s.hasNext);
}

QVariant Recordset::Fields(const QString &name) const
{
    if (!state_)
        invalidObject();
    const RecordsetState &s = *state_;
    s.live();
    const int i = s.column(name);
    if (i < 0)
        itemNotFound();
    if (s.eof)
        noCurrentRecord();
    return s.current[size_t(i)];
}

void Recordset::Close()
{
    if (state_)
        state_->release();
}

// ---- Database ----

namespace {

Connection &liveConnection(const std::shared_ptr<Connection> &conn)
{
    if (!conn || !conn->isOpen())
        invalidObject();
    return *conn;
}

// Runs one statement on the database's connection: none runs in a transaction the engine ended by
// itself, and a failure that ends the transaction is noted.
template <class F>
auto onStatement(const std::shared_ptr<Connection> &conn, F &&work)
{
    Connection &c = liveConnection(conn);
    c.statementAllowed();
    try {
        return work(c);
    } catch (const PlatformError &e) {
        c.noteFailure(e);
        throw;
    }
}

QString declaredType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Integer: return QStringLiteral("SMALLINT");
    case FieldType::Date: return QStringLiteral("DATETEXT"); // stored as text: compared as text, never as a number
    case FieldType::Text: break;
    }
    return QStringLiteral("TEXT(%1)").arg(f.size);
}

QString zeroLengthCheck(const QString &field) { return daoZeroLengthCheck(field); }

QString indexName(const QString &table, const QString &index) { return daoIndexName(table, index); }

} // namespace

const FieldDef *TableDef::field(const QString &fieldName) const
{
    for (const FieldDef &f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList TableDef::fieldNames() const
{
    QStringList names;
    for (const FieldDef &f : fields)
        names << f.name;
    return names;
}

QString daoZeroLengthCheck(const QString &field) { return QStringLiteral("CHECK (%1 <> '')").arg(daoQuoted(field)); }

QString daoIndexName(const QString &table, const QString &index) { return table + u'_' + index; }

QStringList SqliteConnection::tableNames()
{
    SqliteConnection &c = *this;
    sqlite3_stmt *stmt = c.cached(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        c.fail(rc);
    return names;
}

TableDef SqliteConnection::tableDefinition(const QString &name)
{
    SqliteConnection &c = *this;
    TableDef def;
    QString sql;
    {
        sqlite3_stmt *stmt = c.cached(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        c.bind(stmt, {name});
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            def.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            c.fail(rc);
        if (rc == SQLITE_DONE)
            itemNotFound();
    }
    std::vector<std::pair<int, QString>> key;
    {
        sqlite3_stmt *stmt = c.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(daoQuoted(def.name)), false);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            FieldDef f;
            f.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
            const char *declared = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2));
            switch (kindOfDeclared(declared)) {
            case ColumnKind::Integer: f.type = FieldType::Integer; break;
            case ColumnKind::Date: f.type = FieldType::Date; break;
            default:
                f.type = FieldType::Text;
                f.size = widthOfDeclared(QString::fromUtf8(declared));
                f.allowZeroLength = !sql.contains(zeroLengthCheck(f.name));
                break;
            }
            if (const int pk = sqlite3_column_int(stmt, 5); pk > 0)
                key.emplace_back(pk, f.name);
            def.fields.push_back(f);
        }
        sqlite3_finalize(stmt);
    }
    std::sort(key.begin(), key.end());
    for (const auto &k : key)
        def.primaryKeyFields << k.second;
    static const QRegularExpression pkName(QStringLiteral("CONSTRAINT\\s+\"((?:[^\"]|\"\")*)\"\\s+PRIMARY\\s+KEY"));
    if (const auto m = pkName.match(sql); m.hasMatch())
        def.primaryKey = m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));

    QStringList indexes;
    {
        sqlite3_stmt *stmt = c.cached(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL ORDER BY rowid"));
        c.bind(stmt, {def.name});
        while (sqlite3_step(stmt) == SQLITE_ROW)
            indexes << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    for (const QString &index : indexes) {
        IndexDef idx;
        const QString prefix = def.name + u'_';
        idx.name = index.startsWith(prefix) ? index.mid(prefix.size()) : index;
        sqlite3_stmt *stmt = c.prepare(QStringLiteral("PRAGMA index_xinfo(%1)").arg(daoQuoted(index)), false);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (sqlite3_column_int(stmt, 5) == 0)
                continue; // the row reference, not a key column
            idx.fields << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
            if (QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 4))) ==
                QLatin1String(japaneseCollation))
                idx.japaneseOrder = true;
        }
        sqlite3_finalize(stmt);
        def.indexes.push_back(idx);
    }
    return def;
}

void SqliteConnection::appendTableDef(const TableDef &def)
{
    SqliteConnection &c = *this;
    QStringList parts;
    for (const FieldDef &f : def.fields) {
        QString column = daoQuoted(f.name) + u' ' + declaredType(f);
        if (def.primaryKeyFields.contains(f.name))
            column += QStringLiteral(" NOT NULL");
        if (f.type == FieldType::Text && !f.allowZeroLength)
            column += u' ' + zeroLengthCheck(f.name);
        parts << column;
    }
    if (!def.primaryKeyFields.isEmpty()) {
        QStringList key;
        for (const QString &k : def.primaryKeyFields)
            key << daoQuoted(k);
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(daoQuoted(def.primaryKey), key.join(u", "));
    }
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(daoQuoted(def.name), parts.join(u", "));
    for (const IndexDef &idx : def.indexes) {
        QStringList cols;
        for (const QString &fieldName : idx.fields) {
            const FieldDef *f = def.field(fieldName);
            QString col = daoQuoted(fieldName);
            if (idx.japaneseOrder && f && f->type == FieldType::Text)
                col += QStringLiteral(" COLLATE ") + QLatin1String(japaneseCollation);
            cols << col;
        }
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(daoQuoted(indexName(def.name, idx.name)), daoQuoted(def.name), cols.join(u", "));
    }
    // The table and its indexes come into being together or not at all.
    c.run(QStringLiteral("SAVEPOINT tabledef"));
    try {
        for (const QString &s : statements)
            c.run(s);
        c.run(QStringLiteral("RELEASE tabledef"));
    } catch (...) {
        c.run(QStringLiteral("ROLLBACK TO tabledef"));
        c.run(QStringLiteral("RELEASE tabledef"));
        throw;
    }
}

void SqliteConnection::deleteTableDef(const QString &name)
{
    SqliteConnection &c = *this;
    if (!tableNames().contains(name, Qt::CaseInsensitive))
        itemNotFound();
    c.dropCache();
    c.run(QStringLiteral("DROP TABLE %1").arg(daoQuoted(name)));
}

std::unique_ptr<Cursor> SqliteConnection::query(const QString &sql, const QVariantList &params)
{
    if (beforeStatement)
        beforeStatement(sql);
    Reading r = reading(sql);
    if (!sqlite3_stmt_readonly(r.stmt)) {
        sqlite3_finalize(r.stmt);
        raise(daoInvalidOperation, QStringLiteral("無効な操作です。"));
    }
    sqlite3_stmt *stmt = r.stmt;
    auto cursor = std::make_unique<SqliteCursor>(*this, sql, r);
    bind(stmt, params, &cursor->bound);
    return cursor;
}

long long SqliteConnection::execute(const QString &sql, const QVariantList &params)
{
    if (beforeStatement)
        beforeStatement(sql);
    sqlite3_stmt *stmt = cached(sql);
    if (sqlite3_stmt_readonly(stmt))
        raise(daoCannotExecuteSelect, QStringLiteral("選択クエリは実行できません。"));
    return runChanges(stmt, params);
}

int SqliteConnection::textWidth(const QString &table, const QString &column)
{
    const QString key = table + QChar(0) + column;
    if (const auto known = widths_.constFind(key); known != widths_.cend())
        return *known;
    const char *declared = nullptr;
    const int rc = sqlite3_table_column_metadata(db_, nullptr, table.toUtf8().constData(), column.toUtf8().constData(),
                                                 &declared, nullptr, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !declared)
        return 0; // the statement itself reports a missing table or column
    const int width = widthOfDeclared(QString::fromUtf8(declared));
    widths_.insert(key, width);
    return width;
}

QString Database::Name() const { return liveConnection(conn_).name(); }
QStringList Database::TableNames() const
{
    return onStatement(conn_, [](Connection &c) { return c.tableNames(); });
}
TableDef Database::TableDefinition(const QString &name) const
{
    return onStatement(conn_, [&](Connection &c) { return c.tableDefinition(name); });
}
void Database::AppendTableDef(const TableDef &def)
{
    if (def.name.isEmpty() || def.fields.empty())
        raise(daoInvalidArgument, QStringLiteral("テーブルには名前と 1 つ以上のフィールドが必要です。"));
    onStatement(conn_, [&](Connection &c) {
        c.insertTexts.remove(def.name); // the widths of a table of that name before
        c.appendTableDef(def);
    });
}
void Database::DeleteTableDef(const QString &name)
{
    onStatement(conn_, [&](Connection &c) {
        c.insertTexts.remove(name);
        c.deleteTableDef(name);
    });
}
void Database::HoldName(const QString &name)
{
    onStatement(conn_, [&](Connection &c) { c.holdName(name); });
}

Recordset Database::OpenRecordset(const QString &sql, const QVariantList &params, int /*type*/)
{
    const std::shared_ptr<Connection> &conn = conn_;
    Connection &c = liveConnection(conn);
    auto state = std::make_shared<RecordsetState>();
    state->cursor = onStatement(conn, [&](Connection &live) { return live.query(sql, params); });
    state->conn = conn;
    c.registerRecordset(state.get());
    state->names = state->cursor->names;
    state->upperNames = state->cursor->upperNames;
    if (state->upperNames.size() != state->names.size()) {
        state->upperNames.clear();
        for (const QString &column : state->names)
            state->upperNames.push_back(column.toUpper());
    }
    state->columns = state->cursor->columns ? state->cursor->columns : columnIndex(state->names, state->upperNames);
    state->start();
    Recordset rs;
    rs.state_ = std::move(state);
    return rs;
}

long long Database::Execute(const QString &sql, const QVariantList &params, int /*options*/)
{
    return onStatement(conn_, [&](Connection &c) { return c.execute(sql, params); });
}

namespace {

// Texts cut to the CP932 width their fields are declared with.
std::vector<int> textWidths(Connection &c, const QString &table, const QStringList &columns)
{
    std::vector<int> widths;
    for (const QString &column : columns)
        widths.push_back(c.textWidth(table, column));
    return widths;
}

QVariantList fittedValues(const std::vector<int> &widths, const QVariantList &values)
{
    QVariantList fitted = values;
    for (int i = 0; i < int(widths.size()) && i < fitted.size(); ++i) {
        if (widths[size_t(i)] > 0 && fitted[i].typeId() == QMetaType::QString)
            fitted[i] = cp932Left(fitted[i].toString(), widths[size_t(i)]);
    }
    return fitted;
}

QString quotedList(const QStringList &names, const QString &suffix = {})
{
    QStringList q;
    for (const QString &n : names)
        q << daoQuoted(n) + suffix;
    return q.join(u", ");
}

} // namespace

long long Database::Insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    return onStatement(conn_, [&](Connection &c) {
        // A row of dozens of columns: quoting their names again for every row costs more than storing it.
        Connection::InsertText &text = c.insertTexts[table];
        if (text.sql.isEmpty() || text.columns != columns) {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            text = {columns,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(daoQuoted(table), quotedList(columns), marks.join(u", ")),
                    textWidths(c, table, columns)};
        }
        return c.execute(text.sql, fittedValues(text.widths, values));
    });
}

long long Database::Update(const QString &table, const QStringList &columns, const QVariantList &values,
                           const QString &where, const QVariantList &whereParams)
{
    return onStatement(conn_, [&](Connection &c) {
        return c.execute(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(daoQuoted(table), quotedList(columns, QStringLiteral(" = ?")), where),
            fittedValues(textWidths(c, table, columns), values) + whereParams);
    });
}

void Database::Close()
{
    if (conn_)
        conn_->close();
}

// ---- Workspaces and the engine ----

struct WorkspaceState {
    QString name;
    std::vector<std::weak_ptr<Connection>> databases;

    std::vector<std::shared_ptr<Connection>> open()
    {
        std::vector<std::shared_ptr<Connection>> live;
        std::vector<std::weak_ptr<Connection>> kept;
        for (const auto &w : databases) {
            if (auto c = w.lock(); c && c->isOpen()) {
                live.push_back(c);
                kept.push_back(w);
            }
        }
        databases = std::move(kept);
        return live;
    }
};

namespace {

struct Engine {
    std::vector<Workspace> workspaces;
    int busyTimeout = 5000;
};

Engine &engine()
{
    static Engine e;
    return e;
}

// Makes a fresh connection ready: extended errors, the busy time-out, the Japanese collation and
// the rollback journal. The first read of the file happens here, so a file that is not a
// database fails here.
void configure(SqliteConnection &c)
{
    sqlite3 *db = c.db();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, engine().busyTimeout);
    void *collator = japaneseCollatorOpen();
    if (!collator)
        raise(daoInvalidArgument, QStringLiteral("日本語の照合順序を使用できません。"));
    const int rc = sqlite3_create_collation_v2(db, japaneseCollation, SQLITE_UTF8, collator, japaneseCompare,
                                               japaneseCollatorClose);
    if (rc != SQLITE_OK) {
        japaneseCollatorClose(collator);
        c.fail(rc);
    }
    c.run(QStringLiteral("PRAGMA journal_mode = DELETE"));
    // A database under construction is made durable once, when complete (dao_store.h); the
    // journals of its savepoints (one per patient at a version-up) stay in memory.
    if (databaseBeingBuilt(c.name())) {
        c.run(QStringLiteral("PRAGMA synchronous = OFF"));
        c.run(QStringLiteral("PRAGMA temp_store = MEMORY"));
    }
    // Room for the patient table and its indexes, so searches read pages from memory.
    c.run(QStringLiteral("PRAGMA cache_size = -65536"));
}

std::shared_ptr<SqliteConnection> connect(const QString &stored, const QString &local)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(local.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto conn = std::make_shared<SqliteConnection>(stored, db);
    if (rc != SQLITE_OK)
        conn->fail(rc);
    configure(*conn);
    return conn;
}

} // namespace

namespace {

// The statement names the table: its name stands in the text as a word of its own.
bool names(const QString &sql, const QString &table)
{
    const auto word = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype at = sql.indexOf(table, 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(table, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + table.size();
        if ((at == 0 || !word(sql[at - 1])) && (end >= sql.size() || !word(sql[end])))
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<Connection> privateDatabase(const QString &name, const std::function<QStringList(Connection &)> &make,
                                            const std::function<void(Connection &, const QString &)> &fill)
{
    // The database lives in memory, for this connection alone.
    std::shared_ptr<SqliteConnection> conn = connect(name, QStringLiteral(":memory:"));
    try {
        conn->run(QStringLiteral("BEGIN"));
        const QStringList tables = make(*conn);
        conn->run(QStringLiteral("COMMIT"));
        conn->dropCache();
        conn->run(QStringLiteral("PRAGMA query_only = 1"));
        // One read transaction for every select: none begins and ends one of its own.
        conn->onlyRead = true;
        conn->run(QStringLiteral("BEGIN"));
        struct Pending {
            QStringList tables;
            bool filling = false;
        };
        auto pending = std::make_shared<Pending>(Pending{tables});
        SqliteConnection *self = conn.get(); // the hook lives in the connection: no reference of its own
        conn->beforeStatement = [self, pending, fill](const QString &sql) {
            if (pending->filling)
                return;
            for (qsizetype i = 0; i < pending->tables.size();) {
                const QString table = pending->tables[i];
                if (!names(sql, table)) {
                    ++i;
                    continue;
                }
                pending->filling = true;
                const auto reading = [&](const char *end) {
                    self->run(QString::fromLatin1(end));
                    self->dropCache();
                    self->run(QStringLiteral("PRAGMA query_only = 1"));
                    self->run(QStringLiteral("BEGIN"));
                    pending->filling = false;
                };
                self->run(QStringLiteral("COMMIT"));
                self->run(QStringLiteral("PRAGMA query_only = 0"));
                self->run(QStringLiteral("BEGIN"));
                try {
                    fill(*self, table);
                } catch (...) {
                    // Nothing of the table stays: the next statement that names it reads it again.
                    reading("ROLLBACK");
                    throw;
                }
                reading("COMMIT");
                pending->tables.removeAt(i);
            }
        };
    } catch (...) {
        conn->close();
        throw;
    }
    return conn;
}

QString Workspace::Name() const { return state_ ? state_->name : QString(); }

Database Workspace::OpenDatabase(const QString &path)
{
    if (!state_)
        invalidObject();
    if (serverLocation(path)) {
        Database db;
        db.conn_ = serverOpen(path, engine().busyTimeout);
        state_->databases.push_back(db.conn_);
        return db;
    }
    const QString local = localPath(path);
    const QFileInfo info(local);
    if (!info.exists() || info.isDir())
        raise(daoFileNotFound, QStringLiteral("ファイル %1 が見つかりません。").arg(fileLabel(path)));
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly))
        raise(daoCannotOpen, QStringLiteral("ファイル %1 を開けません。").arg(fileLabel(path)));
    const EarlierFormat earlier = earlierEngineFormat(file.read(32));
    file.close();
    if (earlier == EarlierFormat::Later)
        raise(daoUnrecognizedFormat,
              QStringLiteral("データベースの形式 %1 を認識できません。このファイルは以前のデータベースエンジンの新しい形式の"
                             "データベースで、このプログラムでは開けません。ファイルは変更していません。")
                  .arg(fileLabel(path)));
    Database db;
    // A file of the earlier engine is read whole into a database of this process and never written.
    db.conn_ = earlier == EarlierFormat::Jet3 ? jetOpen(path, local) : std::shared_ptr<Connection>(connect(path, local));
    state_->databases.push_back(db.conn_);
    return db;
}

Database Workspace::CreateDatabase(const QString &path)
{
    if (!state_)
        invalidObject();
    if (serverLocation(path)) {
        Database db;
        db.conn_ = serverCreate(path, engine().busyTimeout);
        state_->databases.push_back(db.conn_);
        return db;
    }
    const QString local = localPath(path);
    const QFileInfo info(local);
    if (info.exists())
        raise(daoDatabaseExists, QStringLiteral("データベース %1 は既に存在します。").arg(fileLabel(path)));
    if (!info.dir().exists())
        raise(daoInvalidPath, QStringLiteral("%1 は正しいパスではありません。").arg(fileLabel(path)));
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(local))
            raise(daoDatabaseExists, QStringLiteral("データベース %1 は既に存在します。").arg(fileLabel(path)));
        raise(daoCannotOpen, QStringLiteral("ファイル %1 を開けません。").arg(fileLabel(path)));
    }
    file.close();
    Database db;
    try {
        auto conn = connect(path, local);
        db.conn_ = conn;
        conn->run(QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    } catch (...) {
        if (db.conn_)
            db.conn_->close();
        QFile::remove(local);
        throw;
    }
    state_->databases.push_back(db.conn_);
    return db;
}

void Workspace::BeginTrans()
{
    if (!state_)
        invalidObject();
    std::vector<std::shared_ptr<Connection>> begun;
    try {
        for (const auto &c : state_->open()) {
            c->begin();
            begun.push_back(c);
        }
    } catch (...) {
        for (const auto &c : begun)
            c->rollback();
        throw;
    }
}

void Workspace::CommitTrans() { endTransaction(true); }

int Workspace::TransactionLevel() const
{
    if (!state_)
        invalidObject();
    int level = 0;
    for (const auto &c : state_->open())
        level = std::max(level, c->transactionDepth);
    return level;
}
void Workspace::Rollback() { endTransaction(false); }

void Workspace::endTransaction(bool commit)
{
    if (!state_)
        invalidObject();
    bool any = false;
    for (const auto &c : state_->open()) {
        if (c->transactionDepth > 0) {
            commit ? c->commit() : c->rollback();
            any = true;
        }
    }
    if (!any)
        noTransaction();
}

void Workspace::Close()
{
    if (!state_)
        return;
    for (const auto &c : state_->open())
        c->close();
    state_->databases.clear();
}

Workspace DBEngine::Workspaces(int index)
{
    Engine &e = engine();
    if (e.workspaces.empty()) {
        Workspace ws;
        ws.state_ = std::make_shared<WorkspaceState>();
        ws.state_->name = QStringLiteral("#Default Workspace#");
        e.workspaces.push_back(ws);
    }
    if (index < 0 || index >= static_cast<int>(e.workspaces.size()))
        itemNotFound();
    return e.workspaces[index];
}

Workspace DBEngine::Workspaces(const QString &name)
{
    Workspaces(0);
    for (const Workspace &ws : engine().workspaces)
        if (ws.Name().compare(name, Qt::CaseInsensitive) == 0)
            return ws;
    itemNotFound();
}

int DBEngine::WorkspaceCount()
{
    Workspaces(0);
    return static_cast<int>(engine().workspaces.size());
}

Workspace DBEngine::CreateWorkspace(const QString &name)
{
    Workspace ws;
    ws.state_ = std::make_shared<WorkspaceState>();
    ws.state_->name = name;
    return ws;
}

void DBEngine::AppendWorkspace(const Workspace &workspace)
{
    Workspaces(0);
    for (const Workspace &ws : engine().workspaces)
        if (ws.Name().compare(workspace.Name(), Qt::CaseInsensitive) == 0)
            raise(daoInvalidArgument, QStringLiteral("オブジェクト '%1' は既に存在します。").arg(workspace.Name()));
    engine().workspaces.push_back(workspace);
}

void DBEngine::setBusyTimeout(int milliseconds)
{
    engine().busyTimeout = milliseconds;
    for (const Workspace &ws : engine().workspaces)
        for (const auto &c : ws.state_->open())
            c->setBusyTimeout(milliseconds);
}
int DBEngine::busyTimeout() { return engine().busyTimeout; }

void DBEngine::reset()
{
    for (Workspace &ws : engine().workspaces)
        ws.Close();
    engine() = Engine{};
}

// ---- Values and statement pieces ----

QString daoDateText(const QDateTime &value)
{
    return value.isValid() ? value.toString(QLatin1String(dateFormat)) : QString();
}

QString daoDayStart(const QDate &day) { return day.isValid() ? daoDateText(QDateTime(day, QTime(0, 0))) : QString(); }

QDateTime daoDateValue(const QString &text)
{
    const QString t = text.trimmed();
    // The stored form, read by position: rows are read by the thousand.
    if (t.size() == 19 && t[4] == u'-' && t[7] == u'-' && t[10] == u' ' && t[13] == u':' && t[16] == u':') {
        auto number = [&t](int from, int length) {
            int v = 0;
            for (int i = from; i < from + length; ++i) {
                if (!t[i].isDigit())
                    return -1;
                v = v * 10 + t[i].digitValue();
            }
            return v;
        };
        // Placing a local time has the C library look at the time-zone file again; rows read
        // together mostly carry the same few times (a run stores its rows in the same seconds),
        // so the last few texts are remembered with their values.
        struct Known {
            QString text;
            QDateTime value;
        };
        thread_local std::array<Known, 4> known;
        thread_local size_t nextKnown = 0;
        for (const Known &k : known)
            if (k.text == t)
                return k.value;
        const QDate day(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        if (day.isValid() && time.isValid()) {
            const QDateTime value(day, time);
            known[nextKnown] = {t, value};
            nextKnown = (nextKnown + 1) % known.size();
            return value;
        }
    }
    static const char *forms[] = {"yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd"};
    for (const char *form : forms) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(form));
        if (d.isValid())
            return d;
    }
    return {};
}

QString daoQuoted(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

namespace {
bool isLatinLetter(QChar ch)
{
    const char16_t c = ch.toUpper().unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'Ａ' && c <= u'Ｚ');
}
} // namespace

DaoCondition daoPrefix(const QString &column, const QString &text, bool latinAnyCase)
{
    return daoPrefixOf(daoQuoted(column), text, latinAnyCase);
}

DaoCondition daoPrefixOf(const QString &expression, const QString &text, bool latinAnyCase)
{
    if (text.isEmpty())
        return {expression + QStringLiteral(" IS NOT NULL"), {}};
    QString pattern;
    pattern.reserve(text.size() + 4);
    for (QChar ch : text) {
        if (ch == u'*' || ch == u'?' || ch == u'[')
            pattern += u'[' + QString(ch) + u']';
        else if (latinAnyCase && isLatinLetter(ch))
            pattern += u'[' + QString(ch.toUpper()) + QString(ch.toLower()) + u']';
        else
            pattern += ch;
    }
    return {expression + QStringLiteral(" GLOB ?"), {pattern + u'*'}};
}

QString daoText(const QVariant &value)
{
    if (!value.isValid())
        raise(errInvalidUseOfNull);
    if (value.typeId() == QMetaType::QDateTime)
        return daoDateText(value.toDateTime());
    return value.toString();
}

int16_t daoInteger(const QVariant &value)
{
    if (!value.isValid())
        raise(errInvalidUseOfNull);
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        raise(errTypeMismatch);
    return CInt(v);
}

QDateTime daoDate(const QVariant &value)
{
    if (!value.isValid())
        raise(errInvalidUseOfNull);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QDateTime d = daoDateValue(value.toString());
    if (!d.isValid())
        raise(errTypeMismatch);
    return d;
}

} // namespace platform

namespace platform {

// ---- Whole databases ----

bool isServerDatabase(const QString &location) { return serverLocation(location); }

QString databaseShownName(const QString &location)
{
    return serverLocation(location) ? serverShownName(location) : location;
}

QString databaseBeside(const QString &location, const QString &suffix)
{
    return serverLocation(location) ? serverBeside(location, suffix) : location + suffix;
}

bool databaseExists(const QString &location)
{
    // A file counts as a directory look-up with plain attributes finds it: hidden files do not.
    return serverLocation(location) ? serverExists(location)
                                    : fileExists(location) && !QFileInfo(localPath(location)).isHidden();
}

void moveDatabaseAside(const QString &location, const QString &to)
{
    serverLocation(location) ? serverMoveAside(location, to) : renameFile(location, to);
}

void copyDatabase(const QString &from, const QString &to)
{
    if (!serverLocation(from)) {
        if (fileExists(to))
            throw PlatformError(errFileExists);
        copyFile(from, to);
        return;
    }
    serverCopy(from, to);
}

void replaceDatabase(const QString &from, const QString &to)
{
    serverLocation(from) ? serverReplace(from, to) : replaceFile(from, to);
}

void removeDatabase(const QString &location)
{
    serverLocation(location) ? serverRemove(location) : deleteFile(location);
}

} // namespace platform
