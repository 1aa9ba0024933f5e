#pragma once
// Inside the database layer: what each engine (the embedded file, the database server) gives the
// object model of dao.h. Only dao*.cpp include this header.
#include "platform/db/dao.h"
#include "platform/system/runtime.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

[[noreturn]] void daoRaise(int number, const QString &description = {});
[[noreturn]] void daoRaiseInvalidObject();
[[noreturn]] void daoRaiseItemNotFound();
[[noreturn]] void daoRaiseNoTransaction();

// The index of each column name of a select (see columnIndex). A row of the label tables is read
// field by field by name, dozens of look-ups a row: the names are hashed plainly (TextKeyHash).
using ColumnIndex = std::unordered_map<QString, int, TextKeyHash>;

// The rows of one SELECT, read one at a time.
class Cursor {
public:
    virtual ~Cursor() = default;
    // Column names as the engine gives them, and in capitals, and the index of each (empty when
    // the engine leaves them to the recordset).
    std::vector<QString> names, upperNames;
    std::shared_ptr<const ColumnIndex> columns;
    // Runs the statement again from its first row.
    virtual void restart() = 0;
    // The next row into `row`; false at the end.
    virtual bool fetch(std::vector<QVariant> &row) = 0;
    // Gives up the statement; fetch is not called again.
    virtual void release() = 0;
};

struct RecordsetState;

// One open database of either engine.
class Connection {
public:
    explicit Connection(QString name) : name_(std::move(name)) {}
    virtual ~Connection() = default;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The name the database was opened by, as boxes and logs show it.
    const QString &name() const { return name_; }
    virtual bool isOpen() const = 0;

    // A read statement's rows; 3219 for a statement that changes data.
    virtual std::unique_ptr<Cursor> query(const QString &sql, const QVariantList &params) = 0;
    // Runs one statement that changes data; 3065 for a read statement. Rows affected.
    virtual long long execute(const QString &sql, const QVariantList &params) = 0;

    virtual QStringList tableNames() = 0;
    virtual TableDef tableDefinition(const QString &name) = 0;
    virtual void appendTableDef(const TableDef &def) = 0;
    virtual void deleteTableDef(const QString &name) = 0;
    // Declared CP932 width of a text column; 0 when it is unknown or not text.
    virtual int textWidth(const QString &table, const QString &column) = 0;

    // The last insert into each table: the columns it names, its text and the CP932 widths of
    // its text columns (0 for the others).
    struct InsertText {
        QStringList columns;
        QString sql;
        std::vector<int> widths;
    };
    std::unordered_map<QString, InsertText, TextKeyHash> insertTexts;
    // One row of Database::Insert, its values fitted to their widths: the insert statement, or a
    // row that waits to be sent in bulk (see Database::BeginBulk).
    virtual long long insert(const QString &table, const InsertText &text, const QVariantList &values)
    {
        Q_UNUSED(table);
        return execute(text.sql, values);
    }
    // Bulk rows: false from an engine that sends every row at once; endBulk is false when the
    // engine refused a row that waited.
    virtual bool beginBulk() { return false; }
    virtual bool endBulk() { return true; }

    // Transactions nest as savepoints inside the outermost one.
    int transactionDepth = 0;
    void begin();
    void commit();
    void rollback();

    // Before each statement: once the engine ended the open transaction by itself (a full disk, an
    // I/O error, a lost link), every statement of it fails with that cause until a rollback ends
    // it; run alone, the statements would each be kept on their own.
    void statementAllowed() const;
    // After a failed statement: notes whether the engine ended the open transaction with it.
    void noteFailure(const PlatformError &e);
    // Holds `name` until the open transaction ends (see Database::HoldName).
    virtual void holdName(const QString &name) = 0;

    virtual void setBusyTimeout(int milliseconds) = 0;
    // Closes the database; an open transaction is rolled back, every recordset becomes invalid.
    virtual void close() = 0;

    void registerRecordset(RecordsetState *rs) { recordsets_.insert(rs); }
    void unregisterRecordset(RecordsetState *rs) { recordsets_.erase(rs); }

protected:
    // Releases every recordset's statement, before the engine's own close.
    void releaseRecordsets();
    // The statement that starts the outermost transaction.
    virtual QString beginStatement() const = 0;
    // Runs a statement of transaction control.
    virtual void control(const QString &sql) = 0;
    // The engine ended the open transaction by itself: its work is undone.
    virtual bool transactionLost() const = 0;

private:
    // The error with which the engine ended the open transaction by itself.
    std::optional<PlatformError> undone_;
    QString name_;
    std::set<RecordsetState *> recordsets_;
};

// The index of each column name as given and in capitals (dao.cpp), for an engine's cursor.
std::shared_ptr<const ColumnIndex> columnIndex(const std::vector<QString> &names,
                                                       const std::vector<QString> &upperNames);

// Shared pieces of table definitions.
QString daoZeroLengthCheck(const QString &field);
QString daoIndexName(const QString &table, const QString &index);

// The embedded engine (dao_sqlite.cpp): a database file on this machine, opened (a file of the
// earlier engine is read through jetOpen) or made new, marked as this system's and empty.
std::shared_ptr<Connection> fileOpen(const QString &path);
std::shared_ptr<Connection> fileCreate(const QString &path);

// A database of this process alone, in memory, which its callers only read; `name` is what boxes
// and logs show (dao_sqlite.cpp). `make` makes its tables, empty, and gives their names; the rows
// of a table are made by `fill` when a statement first names the table (again after a fill that
// failed).
std::shared_ptr<Connection> privateDatabase(const QString &name, const std::function<QStringList(Connection &)> &make,
                                            const std::function<void(Connection &, const QString &table)> &fill);

// A database file being built (dao_store.cpp): its commits need not wait for the disk.
bool databaseBeingBuilt(const QString &location);

// Files of the earlier database engine (dao_jet.cpp), known by their first page: the format
// this system reads, and the later formats it does not.
enum class EarlierFormat { None, Jet3, Later };
EarlierFormat earlierEngineFormat(const QByteArray &head);
// The tables of a file of the format this system reads, in a database of this process alone;
// the file is only read. 3049 when its catalog or table definitions cannot be read, and when the
// rows of a table cannot be read by the first statement that names the table.
std::shared_ptr<Connection> jetOpen(const QString &name, const QString &local);
// Loads the library that reads them (jet_reader.cpp), before a reader is started or an index read
// here: 3049 naming the library or function when it is not there.
void jetLoadReader();

// The database server (dao_server.cpp).
DatabaseForm serverForm(const QString &location);
// Every location but a file name goes the server's way, where an unreadable one is refused.
inline bool serverLocation(const QString &location) { return serverForm(location) != DatabaseForm::File; }
std::shared_ptr<Connection> serverOpen(const QString &location, int busyTimeout);
std::shared_ptr<Connection> serverCreate(const QString &location, int busyTimeout);
QString serverShownName(const QString &location);
bool serverPasswordWritten(const QString &location);
QString serverBeside(const QString &location, const QString &suffix);
bool serverExists(const QString &location);
void serverMoveAside(const QString &location, const QString &to);
void serverCopy(const QString &from, const QString &to);
void serverReplace(const QString &from, const QString &to);
void serverRemove(const QString &location);
// What follows `prefix` in the names of the schemas beside `location` whose names begin with its
// own and `prefix`.
QStringList serverNamesBeside(const QString &location, const QString &prefix);

} // namespace platform
