#pragma once
// platform/db: every database the programs touch. dao.h is the object model the table routines
// use (dao.cpp, the same over every engine); dao_engine.h the small interface of an engine, with
// the embedded SQLite file in dao_sqlite.cpp and the shared server in dao_server.cpp; dao_jet.cpp
// reads the earlier engine's files (in a child); dao_store builds a database under a temporary
// name and puts it in place whole; collation holds the Japanese order both engines and the
// sqlite3 shell extension (extension/) share.
//
// The database object model the table routines rely on: the engine with its workspaces,
// databases, table definitions, recordsets and statements, over SQLite or a PostgreSQL server.
//
// Where a database lies (its "location"): a file path, or a server's connection URI
// "postgresql://host[:port]/dbname[?...][#schema]" ("postgres://" too), or the client's keyword
// form "host=... port=... dbname=...[#schema]" (a location that begins with a word and "=" is
// always this form, never a file name). On a server the system's
// tables of one database live in one schema ("label_db" when the URI names none). A URI never
// holds a password (the client takes it from its password file, service file or environment):
// one that does is refused, and boxes and logs show a location without it. Both engines give the
// same results and the same error numbers; the callers never ask which engine they use.
//
// - Every value goes in as a bound parameter ("?" in the statement text); no value is ever
//   written into a statement.
// - Text is stored as written in the table definitions: a text field of n bytes holds at most
//   n bytes of its Shift-JIS (CP932) form. Insert and Update cut every text to its field's
//   width on a character boundary before it is stored.
// - Dates are stored in one text form, "yyyy-MM-dd HH:mm:ss", that sorts and compares as dates.
// - Every connection has the Japanese collation "JAPANESE" (ICU) for ORDER BY clauses, journal
//   mode DELETE and a busy time-out, so several programs and workstations share one file.
// - A file of the earlier database engine (Jet 3.x, code page 932) opens for reading only: its
//   tables are read whole when it is opened and the file is never written. One that cannot be
//   read whole, or one of that engine's later formats, is refused with a clear message.
// Failures raise PlatformError with the engine's error numbers below; a lost link to a server
// raises 3043 and the next use after the transaction was rolled back connects again. A server
// that cannot be reached, does not answer within its connection time-out (10 seconds unless the
// location says) or fails the encryption raises 3151, one that refuses the login 3029; the text
// names the cause and the location. Only a server that answers and holds no schema of that name
// has no database (3024).
#include "platform/db/collation.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace platform {

// Error numbers of the database engine.
enum DaoErrorNumber : int {
    daoInvalidArgument = 3001,
    daoTableExists = 3010,
    daoNoCurrentRecord = 3021,
    daoDuplicateKey = 3022,
    daoFileNotFound = 3024,
    daoDiskFull = 3026,
    daoReadOnly = 3027,
    daoNoTransaction = 3034,
    daoLoginFailed = 3029,
    daoDiskError = 3043,
    daoInvalidPath = 3044,
    daoCorrupt = 3049,
    daoCannotOpen = 3051,
    daoNullKey = 3058,
    daoTooFewParameters = 3061,
    daoCannotExecuteSelect = 3065,
    daoSyntaxError = 3075,
    daoTableNotFound = 3078,
    daoTrailingCharacters = 3142,
    daoConnectFailed = 3151,
    daoDatabaseExists = 3204,
    daoLocked = 3218,
    daoInvalidOperation = 3219,
    daoItemNotFound = 3265,
    daoZeroLength = 3315,
    daoUnrecognizedFormat = 3343,
    daoObjectInvalid = 3420,
};

// Constants the callers pass, with the platform's values.
constexpr int dbOpenDynaset = 2;
constexpr int dbFailOnError = 128;


// Field types with the platform's type constants.
enum class FieldType : int {
    Integer = 3, // 16-bit signed integer
    Date = 8,    // date and time
    Text = 10,   // text of at most `size` CP932 bytes
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // text: width in CP932 bytes
    bool allowZeroLength = false; // text: the empty string is accepted (Null always is, but in a key)
    bool operator==(const FieldDef &) const = default;
};

// A search index beside the primary key. Its name is local to the table, so a copy of the
// table can carry the same indexes; `japaneseOrder` sorts its text fields by the collation.
struct IndexDef {
    QString name;
    QStringList fields;
    bool japaneseOrder = false;
    bool operator==(const IndexDef &) const = default;
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;   // in column order
    QString primaryKey;             // name of the primary key
    QStringList primaryKeyFields;   // in key order
    std::vector<IndexDef> indexes;  // search indexes
    const FieldDef *field(const QString &fieldName) const;
    QStringList fieldNames() const;
};

// The date form stored in every date field, and the text of the start of a day (for "on or after").
QString daoDateText(const QDateTime &value);
// The same text from the parts of a date and a time of day.
QString daoDateText(const QDate &day, int hour, int minute, int second);
QString daoDayStart(const QDate &day);
// A stored date text read back; an invalid QDateTime when it is not one.
QDateTime daoDateValue(const QString &text);
// A value as a field of this definition gives it back once written: a text cut to the field's
// width (as Insert and Update cut it), a date to the second, anything else as it is. Whether a
// typed value changes what is stored is judged on these forms.
QVariant daoAsStored(const FieldDef &field, const QVariant &value);

// Identifier quoted for a statement ("tbl""x" for tbl"x).
QString daoQuoted(const QString &name);
// A condition of a statement with the values it binds, in order.
struct DaoCondition {
    QString sql;
    QVariantList params;
};
// A prefix search: the column's value begins with the text, character for character; wildcard
// characters in the text stand for themselves. An empty text matches every value that is not Null.
// With `latinAnyCase` a Latin letter (half- or full-width) matches in either case.
DaoCondition daoPrefix(const QString &column, const QString &text, bool latinAnyCase = false);
// The same for the value of an expression of the statement's own making (never outside text).
DaoCondition daoPrefixOf(const QString &expression, const QString &text, bool latinAnyCase = false);

// Values read from a recordset field: Null raises error 94 (invalid use of Null), but for a text,
// where it reads as the empty text.
QString daoText(const QVariant &value);
int16_t daoInteger(const QVariant &value);
QDateTime daoDate(const QVariant &value);

class Connection;
struct RecordsetState;

// The rows of a SELECT in its ORDER BY order, positioned on the first row. Rows are read as the
// walk reaches them (one row ahead of the current one), and a row's values are those it had
// then; a walk that reaches its end leaves the file unlocked. Copies share one position.
// A recordset of a closed database raises 3420.
class Recordset {
public:
    Recordset() = default;
    bool isNull() const { return !state_; }
    bool Eof() const;
    // Rows reached so far: 0 exactly when there is none; 1 right after opening a non-empty set.
    long RecordCount() const;
    void MoveFirst();
    void MoveNext();
    // Value of the named column in the current row (Null is an invalid QVariant);
    // 3021 at the end, 3265 for an unknown name.
    QVariant Fields(const QString &name) const;
    void Close();

private:
    friend class Database;
    std::shared_ptr<RecordsetState> state_;
};

// One open database file (a connection of its own). Copies share the connection; Close
// invalidates every copy and every recordset opened on it.
class Database {
public:
    Database() = default;
    bool isNull() const { return !conn_; }
    QString Name() const;

    // Names of the tables, in the order they were created.
    QStringList TableNames() const;
    // Definition of a table as it stands in the file; 3265 when there is none of that name.
    TableDef TableDefinition(const QString &name) const;
    // Creates the table with its fields, primary key and search indexes, all or nothing;
    // 3010 when a table of that name exists.
    void AppendTableDef(const TableDef &def);
    // Drops the table with its rows; 3265 when there is none.
    void DeleteTableDef(const QString &name);

    Recordset OpenRecordset(const QString &sql, const QVariantList &params = {}, int type = dbOpenDynaset);
    // Runs one INSERT, UPDATE or DELETE; a statement that fails changes nothing and raises.
    // Returns the number of rows affected.
    long long Execute(const QString &sql, const QVariantList &params = {}, int options = dbFailOnError);
    // INSERT and UPDATE built from column names; texts are cut to their fields' widths.
    long long Insert(const QString &table, const QStringList &columns, const QVariantList &values);
    long long Update(const QString &table, const QStringList &columns, const QVariantList &values,
                     const QString &where, const QVariantList &whereParams);
    // Rows of a database being built, sent in bulk: from BeginBulk on, the rows of Insert may wait
    // and reach the engine together (a server's by one copy of many rows, not one exchange each),
    // in their order among the other statements, which send what waits first. Insert then answers
    // 1 before the engine has checked the row, and a row the engine refuses is only known at
    // EndBulk. False when the engine sends every row at once (the file: nothing waits for it).
    bool BeginBulk();
    // Sends what waits and ends the bulk. False when the engine refused a row: nothing of the
    // open transaction can then be kept, and the caller rolls it back.
    bool EndBulk();
    // Holds `name` until the open transaction ends: a transaction of another connection that asks
    // for the same name waits for that (at most the busy time-out, then 3218), so changes that
    // must not interleave (the rows of one patient) ask for one name first. A transaction on the
    // file holds the whole file for writing already.
    void HoldName(const QString &name);

    void Close();

private:
    friend class Workspace;
    std::shared_ptr<Connection> conn_;
};

struct WorkspaceState;

// A group of open databases with one transaction over them.
class Workspace {
public:
    Workspace() = default;
    bool isNull() const { return !state_; }
    QString Name() const;
    // Opens an existing file shared, read and write: 3024 when missing, 3343 when it is not a
    // database of this engine, 3218 when locked.
    Database OpenDatabase(const QString &path);
    // Creates a new, empty database file and opens it; 3204 when the file exists.
    Database CreateDatabase(const QString &path);
    // Transactions over every open database of the workspace; they may nest. Once the engine ended
    // a transaction by itself (a full disk, an I/O error, a lost link), every statement, commit and
    // inner begin of it raises that cause until Rollback has ended each of its levels.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    // Levels of transaction open (the deepest over the workspace's databases); 0 for none.
    int TransactionLevel() const;
    void Close();

private:
    friend class DBEngine;
    void endTransaction(bool commit);
    std::shared_ptr<WorkspaceState> state_;
};

// Whole databases, as a file or a server's schema. The errors are the file errors of the runtime:
// 53 when the database is missing, 58 when the target exists; a server that cannot be reached
// raises 3051.
// How a location reads, by the client library's own parser: a server connection (the URI or the
// keyword form, with the schema after '#'), a file name, or neither: a value in double quotes, or
// one that holds '=' or "://" and does not parse. Neither is refused wherever it is used (3044,
// unreadableLocationText, nothing of the value shown), and nothing is made under its name.
enum class DatabaseForm { File, Server, Unreadable };
DatabaseForm databaseForm(const QString &location);
QString unreadableLocationText();
// A password is written in the location: it is refused wherever it is used, for the reason
// passwordRefusedText gives, and shown nowhere.
bool databasePasswordWritten(const QString &location);
QString passwordRefusedText();
// The location is no file name: the database lies on a server, or the location is refused.
bool isServerDatabase(const QString &location);
// The location as boxes and logs show it (never with a password).
QString databaseShownName(const QString &location);
// A location beside this one whose name ends with `suffix`: the file name or the schema name
// with `suffix` added.
QString databaseBeside(const QString &location, const QString &suffix);
// A file that a directory look-up finds (not hidden), or the server's schema. A server that
// cannot be reached or refuses the login raises why: that is no missing database.
bool databaseExists(const QString &location);
// A file of the earlier database engine, which opens for reading only.
bool isEarlierEngineDatabase(const QString &location);
// Renames the database (a file, or a schema of the same server database); nothing is dropped.
void moveDatabaseAside(const QString &location, const QString &to);
// Copies the database with its tables, indexes and rows to a new name; 58 when it exists.
void copyDatabase(const QString &from, const QString &to);
// `from` takes the place of `to` in one step; the previous `to` is gone.
void replaceDatabase(const QString &from, const QString &to);
void removeDatabase(const QString &location);

// The engine object of the process, created on first use.
class DBEngine {
public:
    // Workspace 0 is the default workspace.
    static Workspace Workspaces(int index);
    static Workspace Workspaces(const QString &name);
    static int WorkspaceCount();
    static Workspace CreateWorkspace(const QString &name);
    static void AppendWorkspace(const Workspace &workspace);
    // How long a statement waits for another program's lock before it fails (milliseconds).
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();
    // Closes every workspace and database; the engine is made again, with its defaults, on next use.
    static void reset();
};

} // namespace platform
