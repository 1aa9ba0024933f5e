// The embedded engine: the object model of dao.h over a database file on this machine, through
// the SQLite C API. It stands apart from the object model (dao.cpp) as the server engine does
// (dao_server.cpp): the model sees it only through dao_engine.h, as a Connection and a Cursor.
//
// What lives here: the connection to a file and its statements (prepared once and kept, texts
// bound as parameters, the engine's failures turned into the platform's error numbers), the rows
// of a select read with their declared kinds (dates come back as dates), table definitions read
// from and written to the schema, the set-up of every fresh connection (the Japanese collation,
// the rollback journal, the busy time-out), a database file opened or made on disk (a file of the
// earlier engine is handed to dao_jet.cpp), and the in-memory databases of this process alone.
#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"

#include "platform/db/collation.h"
#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/system/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <climits>
#include <sys/stat.h>

namespace platform {

namespace {

// Marks the files this engine creates (the letters "Solt").
constexpr int applicationId = 0x536F6C74;
constexpr int statementCacheLimit = 64;

[[noreturn]] void raise(int number, const QString &description = {}) { daoRaise(number, description); }

QString fileLabel(const QString &path) { return QStringLiteral("'%1'").arg(shownFileName(path)); }

[[noreturn]] void itemNotFound() { daoRaiseItemNotFound(); }

// The engine's own files under a database's name: its rollback journal, a write-ahead log and
// that log's index.
constexpr std::array<const char *, 3> sideFileSuffixes = {"-journal", "-wal", "-shm"};

// The engine's files beside a database are looked at as the database is: a FIFO, folder or device
// under one of their names would hold the engine in open() or read() for good (its check for an
// unfinished journal opens and reads one); 75 naming it.
// They are looked at beside the file the database's name leads to, where the engine makes them; a
// link under one of their names is refused too: the engine would write through it, wherever it leads.
void sideFilesCheck(const QString &local)
{
    for (const char *suffix : sideFileSuffixes) {
        const QString side = local + QLatin1String(suffix);
        struct stat st;
        if (::lstat(QFile::encodeName(side).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            throw notRegularFile(side);
        if (fileKind(side) == FileKind::Other)
            throw notRegularFile(side);
    }
}

// Whether a name that exists is something else than a regular file.
bool namesNoRegularFile(const char *name)
{
    struct stat st;
    return name && ::stat(name, &st) == 0 && !S_ISREG(st.st_mode);
}

// The file layer the engine opens its files through: the machine's own, except that nothing but a
// regular file is ever opened, so a FIFO or device put under a journal's name while a program
// runs fails the statement that meets it (75 naming it, see fail) rather than holding the program.
// The log's index is opened by the log itself: it is looked at when the log is opened.
sqlite3_vfs *guardedFiles()
{
    static sqlite3_vfs guarded;
    static const bool registered = [] {
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        if (!base)
            return false;
        guarded = *base;
        guarded.zName = "soltena-files";
        guarded.pAppData = base;
        guarded.pNext = nullptr;
        guarded.xOpen = [](sqlite3_vfs *self, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags) {
            auto *machine = static_cast<sqlite3_vfs *>(self->pAppData);
            if (namesNoRegularFile(name))
                return SQLITE_CANTOPEN;
            if ((flags & SQLITE_OPEN_WAL) && name &&
                namesNoRegularFile((QByteArray(sqlite3_filename_database(name)) + "-shm").constData()))
                return SQLITE_CANTOPEN;
            return machine->xOpen(machine, name, file, flags, outFlags);
        };
        return sqlite3_vfs_register(&guarded, 0) == SQLITE_OK;
    }();
    return registered ? &guarded : nullptr;
}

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

// A select's statement with the names of its columns (as given and in capitals) and their kinds,
// which are the same each time the statement runs.
struct Reading {
    sqlite3_stmt *stmt = nullptr;
    std::vector<QString> names, upperNames;
    std::vector<ColumnKind> kinds;
    std::shared_ptr<const ColumnIndex> columns;
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection(QString name, sqlite3 *db) : Connection(std::move(name)), db_(db) {}
    ~SqliteConnection() override { close(); }

    bool isOpen() const override { return db_ != nullptr; }
    sqlite3 *db() const { return db_; }

    // The engine's error for the connection's last failure.
    [[noreturn]] void fail(int rc) const;
    [[noreturn]] void failAs(int rc) const;
    [[noreturn]] void diskFull() const;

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
    void bind(sqlite3_stmt *stmt, const QVariantList &params, QByteArray *kept = nullptr) const;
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
    // Statements by their text, hashed plainly as the column names are (dao_engine.h).
    std::unordered_map<QString, sqlite3_stmt *, TextKeyHash> cache_;
    std::unordered_map<QString, Reading, TextKeyHash> idle_;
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
    QByteArray bound;

private:
    void readRow(std::vector<QVariant> &row) const;
    SqliteConnection &conn_;
    QString sql_;
    sqlite3_stmt *stmt_;
    std::vector<ColumnKind> kinds_;
};

void SqliteConnection::diskFull() const
{
    throw PlatformError::onFile(daoDiskFull, shownFileName(name()), QStringLiteral("ディスクの空き容量が不足しています。"));
}

void SqliteConnection::fail(int rc) const
{
    // The error carries the database it is on from here, so each box names the file by its whole
    // path (a locked row, a table that is gone), whatever routine ran the statement.
    try {
        failAs(rc);
    } catch (const PlatformError &e) {
        if (!e.file().isEmpty() || name().isEmpty() || name().startsWith(u':'))
            throw;
        throw PlatformError::onFile(e.number(), shownFileName(name()), e.description());
    }
}

void SqliteConnection::failAs(int rc) const
{
    const int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
    const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    // A journal the engine could not open (or whose recovery it could not lock) may be a FIFO or a
    // folder put there while the database was open: that is said, naming it.
    if (const int primary = ext & 0xFF; (primary == SQLITE_CANTOPEN || primary == SQLITE_BUSY ||
                                         primary == SQLITE_IOERR) && !name().isEmpty() && !name().startsWith(u':'))
        sideFilesCheck(localPath(name()));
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
        diskFull();
    case SQLITE_READONLY:
        raise(daoReadOnly, QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    case SQLITE_IOERR:
        // A quota or a file size limit refuses the write as a full disk does; the engine calls
        // only a full file system full.
        if (const int sys = db_ ? sqlite3_system_errno(db_) : 0; sys == EDQUOT || sys == EFBIG || sys == ENOSPC)
            diskFull();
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
    if (const auto kept = cache_.find(sql); kept != cache_.end())
        return kept->second;
    if (cache_.size() >= statementCacheLimit)
        dropCache();
    sqlite3_stmt *stmt = prepare(sql, true);
    cache_.emplace(sql, stmt);
    return stmt;
}

void SqliteConnection::dropCache()
{
    for (const auto &[sql, stmt] : cache_)
        sqlite3_finalize(stmt);
    cache_.clear();
    for (const auto &[sql, r] : idle_)
        sqlite3_finalize(r.stmt);
    idle_.clear();
    widths_.clear();
}

Reading SqliteConnection::reading(const QString &sql)
{
    if (const auto kept = idle_.find(sql); kept != idle_.end()) {
        Reading r = std::move(kept->second);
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
    if (!db_ || idle_.count(sql) || idle_.size() >= statementCacheLimit) {
        sqlite3_finalize(reading.stmt);
        return;
    }
    idle_.emplace(sql, std::move(reading));
}

void SqliteConnection::bind(sqlite3_stmt *stmt, const QVariantList &params, QByteArray *kept) const
{
    // The texts are converted into one buffer made large enough for all of them at once, so they
    // stay where they are while the statement runs: a version-up binds millions of texts, and a
    // copy of its own for each costs more than storing the row.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    qsizetype used = 0;
    if (kept) {
        qsizetype room = 0;
        for (const QVariant &v : params) {
            if (v.typeId() == QMetaType::QString)
                room += utf8.requiredSpace(static_cast<const QString *>(v.constData())->size());
            else if (v.typeId() == QMetaType::QDateTime)
                room += utf8.requiredSpace(32);
        }
        kept->resize(room);
    }
    const auto text = [&](int at, const QString &t) {
        if (!kept || used + utf8.requiredSpace(t.size()) > kept->size()) {
            const QByteArray u = t.toUtf8();
            return sqlite3_bind_text(stmt, at, u.isEmpty() ? "" : u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        }
        char *const start = kept->data() + used;
        char *const end = utf8.appendToBuffer(start, t);
        used = end - kept->data();
        return sqlite3_bind_text(stmt, at, start, static_cast<int>(end - start), SQLITE_STATIC);
    };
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
                rc = text(at, *static_cast<const QString *>(v.constData()));
                break;
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, at, v.toBool() ? -1 : 0);
                break;
            case QMetaType::Int: // most numbers: taken as they are held, without a conversion
                rc = sqlite3_bind_int(stmt, at, *static_cast<const int *>(v.constData()));
                break;
            case QMetaType::Short:
            case QMetaType::UShort:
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
                    rc = text(at, daoDateText(d));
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
                rc = text(at, v.toString());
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
    QByteArray kept;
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
    // What fills a database of this process alone (the reader of an earlier engine's file) ends
    // with it, not with the last copy of its handle.
    beforeStatement = nullptr;
}

// ---- The rows of a select ----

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

// ---- Table definitions and statements ----

namespace {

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

// ---- Connections ----

namespace {

// Makes a fresh connection ready: extended errors, the busy time-out, the Japanese collation and
// the rollback journal. The first read of the file happens here, so a file that is not a
// database fails here.
void configure(SqliteConnection &c)
{
    sqlite3 *db = c.db();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, DBEngine::busyTimeout());
    if (!japaneseCollatorAvailable())
        raise(daoInvalidArgument, QStringLiteral("日本語の照合順序を使用できません。"));
    void *collator = japaneseCollatorOpen();
    const int rc = sqlite3_create_collation_v2(db, japaneseCollation, SQLITE_UTF8, collator, japaneseCompare,
                                               japaneseCollatorClose);
    if (rc != SQLITE_OK) {
        japaneseCollatorClose(collator);
        c.fail(rc);
    }
    // A database under construction is made durable once, when complete (dao_store.h), and is
    // thrown away whole when it is not completed: its journals (of its transactions and of its
    // savepoints, one per patient at a version-up) only serve rollbacks, and stay in memory.
    if (databaseBeingBuilt(c.name())) {
        c.run(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        c.run(QStringLiteral("PRAGMA synchronous = OFF"));
        c.run(QStringLiteral("PRAGMA temp_store = MEMORY"));
    } else {
        c.run(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    // Room for the patient table and its indexes, so searches read pages from memory.
    c.run(QStringLiteral("PRAGMA cache_size = -65536"));
}

std::shared_ptr<SqliteConnection> connect(const QString &stored, const QString &local)
{
    // No statistics of the library's memory are ever asked for, and keeping them takes a lock on
    // every allocation. Only possible before the library's first use; later it is refused, harmlessly.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)configured;
    sqlite3 *db = nullptr;
    sqlite3_vfs *files = guardedFiles();
    const int rc = sqlite3_open_v2(local.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   files ? files->zName : nullptr);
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
            QSet<QString> namesNone;
            bool filling = false;
        };
        auto pending = std::make_shared<Pending>(Pending{tables, {}, false});
        SqliteConnection *self = conn.get(); // the hook lives in the connection: no reference of its own
        conn->beforeStatement = [self, pending, fill](const QString &sql) {
            if (pending->filling || pending->tables.isEmpty() || pending->namesNone.contains(sql))
                return;
            bool named = false;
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
                named = true;
            }
            // The same statements come again and again (one per patient at a version-up), and a
            // statement that names none of the tables still to read never will.
            if (!named) {
                if (pending->namesNone.size() >= 256)
                    pending->namesNone.clear();
                pending->namesNone.insert(sql);
            }
        };
    } catch (...) {
        conn->close();
        throw;
    }
    return conn;
}

std::shared_ptr<Connection> fileOpen(const QString &path)
{
    // The name is resolved once: a link is looked at, opened and checked where it leads, and the
    // engine's files are those beside that file (a link that leads nowhere is refused, naming it).
    const FileKind kind = fileKind(path);
    if (kind == FileKind::Absent)
        raise(daoFileNotFound, QStringLiteral("ファイル %1 が見つかりません。").arg(fileLabel(path)));
    if (kind == FileKind::Other)
        throw notRegularFile(localPath(path));
    const QString local = resolvedPath(path);
    QFile file;
    try {
        file.open(openRegularFile(local, O_RDONLY), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    } catch (const PlatformError &e) {
        if (e.number() == errPathFileAccess) // a folder or FIFO of that name: no database, and none to wait on
            throw;
        raise(daoCannotOpen, QStringLiteral("ファイル %1 を開けません。").arg(fileLabel(path)));
    }
    const EarlierFormat earlier = earlierEngineFormat(file.read(32));
    file.close();
    if (earlier == EarlierFormat::Later)
        raise(daoUnrecognizedFormat,
              QStringLiteral("データベースの形式 %1 を認識できません。このファイルは以前のデータベースエンジンの新しい形式の"
                             "データベースで、このプログラムでは開けません。ファイルは変更していません。")
                  .arg(fileLabel(path)));
    // A file of the earlier engine is read whole into a database of this process and never written.
    if (earlier == EarlierFormat::Jet3)
        return jetOpen(path, local);
    sideFilesCheck(local);
    std::shared_ptr<SqliteConnection> conn = connect(path, local);
    // Only a file the engine took for a database is changed: a database an earlier version left
    // readable by every user.
    closeToOthers(local);
    return conn;
}

std::shared_ptr<Connection> fileCreate(const QString &path)
{
    const QString local = localPath(path);
    const QFileInfo info(local);
    // A link that leads nowhere is refused (75 naming it), not made at wherever it leads.
    if (fileKind(path) != FileKind::Absent)
        raise(daoDatabaseExists, QStringLiteral("データベース %1 は既に存在します。").arg(fileLabel(path)));
    if (!info.dir().exists())
        raise(daoInvalidPath, QStringLiteral("%1 は正しいパスではありません。").arg(fileLabel(path)));
    sideFilesCheck(local);
    // For owner and group only from its first moment; the engine's journals take the file's mode.
    try {
        createPatientFile(path);
    } catch (const PlatformError &) {
        if (QFileInfo::exists(local))
            raise(daoDatabaseExists, QStringLiteral("データベース %1 は既に存在します。").arg(fileLabel(path)));
        raise(daoCannotOpen, QStringLiteral("ファイル %1 を開けません。").arg(fileLabel(path)));
    }
    std::shared_ptr<Connection> made;
    try {
        auto conn = connect(path, local);
        made = conn;
        conn->run(QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    } catch (...) {
        if (made)
            made->close();
        QFile::remove(local);
        throw;
    }
    return made;
}

} // namespace platform
