#pragma once
// The shared database of the program: its open and close, the table names, transactions, and
// the pattern every table routine follows (steps under the error box, table exists, one-row
// select, list walk, changes).
#include <QString>
#include <QVariantList>

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>

#include "common/LSubMsg.h"
#include "platform/db/dao.h"
#include "platform/system/runtime.h"

namespace soltena {

// Names of the tables; every statement takes its table name from here. tblLabel is the label
// table of databases older than 2.1.0.
struct LabelMdbTableNameSet {
    QString tblSystem;
    QString tblKanja;
    QString tblLabel;
    QString tblLabel01;
    QString tblLabelPrt;
};
extern LabelMdbTableNameSet LabelMdbTableNames;
// Infixes and names of the backup copies of tblKanja, tblLabel01 and tblLabelPrt
// (tblKanja_bak_001); system management sets the names.
extern QString iniTblKanjaBakExtend;
extern QString iniTblLabelBakExtend;
extern QString iniTblLabelPrtBakExtend;
extern QString TblKanjaBakName;
extern QString TblLabel01BakName;
extern QString TblLabelPrtBakName;

// The one open database of the program, whether it is open, and where it lies.
extern platform::Database LabelMdbDatabase;
extern int16_t LabelMdbOpenF;
extern QString LabelMdbLocation;

// Context numbers of the database's error boxes.
constexpr int32_t FileNoLabelMdb = 1001;
constexpr int32_t TableNoSystem = 100101;
constexpr int32_t TableNoKanja = 100102;
constexpr int32_t TableNoLabel01 = 100104;
constexpr int32_t TableNoLabelPrt = 100111;

// DbAccessCode of the table access routines.
enum DbAccessCode : int16_t {
    DbAccess_TableExists = 0,
    DbAccess_Select = 11,
    DbAccess_Insert = 13,
    DbAccess_Update = 14,
    DbAccess_Delete = 15,
};
// RecordOpeCode of the record routines.
enum RecordOpeCode : int16_t {
    RecordOpe_Clear = 0,
    RecordOpe_Load = 1,
    RecordOpe_Store = 2,
};
// List results of a list select; they stand beside the truth values -1 and 0.
enum ListStatus : int16_t {
    List_NoRow = 1,
    List_More = 2,
    List_Last = 3,
};

// Sets the table names and backup infixes, empties the backup names and forgets the database.
void LabelMdb_Init();

// File access routine of the database (file number 1001, path FileLabelDB): 0 waits until the
// file exists (10 look-ups), 1 opens it into LabelMdbDatabase, 6 closes it when open. True
// unless operation 0 found nothing or the user chose Cancel in the error box. The open is of a
// database this program holds (LKanjaRock_HoldFor): where the hold cannot be had, its box was
// shown and the answer is False with nothing opened; a hold kept for a database named before is
// given up after its close.
int16_t LabelMdb_Open(int16_t FileOpeCode);
// The same for the database at `location` (one being built beside the one FileLabelDB names).
int16_t LabelMdb_Open(int16_t FileOpeCode, const QString &location);
// Every database handle of the programs is made here: of a database this program holds
// (LKanjaRock_Holds), else nothing is opened and error 70 names it. `workspace` empty: the default one.
platform::Database Database_Open(const QString &location, const QString &workspace = {});
// Closes `database` (when open) and gives up the further holds nothing is open on any more.
void Database_Close(platform::Database &database);
// What the look-ups of a database found.
enum class DatabaseLookUp { Found, Missing, Failed };
// Up to 10 look-ups of a database (a file, or a server database's schema), pending window events
// run before each. A database that could not be looked up (a server that refuses, does not answer
// or rejects the login) is not missing: the error box with `fileNo` tells why, Retry looks again
// and Cancel gives Failed.
DatabaseLookUp Database_LookUp(const QString &location, int32_t fileNo = FileNoLabelMdb);
// The database FileLabelDB names, looked up so.
DatabaseLookUp LabelMdb_LookUp();
// Database_LookUp as a truth value: True when found.
int16_t Database_WaitExists(const QString &location, int32_t fileNo = FileNoLabelMdb);

// Transactions on the shared database, so several statements are kept or dropped together.
// True when done; False after Cancel in the error box.
int16_t LabelMdb_BeginTrans();
int16_t LabelMdb_CommitTrans();
int16_t LabelMdb_Rollback();

// One step of a database routine under the error box, with file number 1001 and the table
// number recorded before it runs (and again before every retry). Inside a unit of work
// (LabelMdb_Unit) the step shows no box: its error ends the unit.
StepOutcome LabelMdb_Step(int32_t tableNo, const std::function<void()> &step, std::initializer_list<int> passOver = {});
// The same with the file number of another database (an old database being converted).
StepOutcome Database_Step(int32_t fileNo, int32_t tableNo, const std::function<void()> &step,
                          std::initializer_list<int> passOver = {});

// A patient number in the form every statement compares: KanjaNo_Edit with width 10 (which
// trims the caller's text) limited to 10 characters.
QString LabelMdb_KanjaNoKey(QString &kanjaNo);
// The condition on KanjaNo that finds a patient's rows. The current tables hold the stored form
// only; in tables written by older versions the number is looked for exactly as given (the
// conversion gives the form the old rows hold). Where numbers may hold letters, their case is not
// looked at.
platform::DaoCondition LabelMdb_KanjaNoMatch(QString &kanjaNo, bool olderVersion);
// The values of a row's columns as a record takes them. A Null is no value of any column, in the
// tables of older versions too (their programs wrote every column of every row): it is the
// platform's error 94, never read as nothing entered.
struct ColumnValues {
    QString text(const QVariant &value) const;
    int16_t integer(const QVariant &value) const;
    QDateTime date(const QVariant &value) const;
};

// ---- Units of work: a patient's rows written together ----

// True while a unit of work runs on the shared database.
extern bool LabelMdbUnitOpen;

// How a unit of work ended.
struct LabelMdbUnitOutcome {
    bool done = false;                              // its work was kept
    std::optional<platform::PlatformError> failure; // the database error the user gave up on
};
// Runs `work` as one transaction of the shared database, all or nothing. `work` answers true to
// keep what it did, false to give it up (having said why, or leaving that to the caller). A
// database error anywhere in it first undoes the whole transaction (the engine may have ended it
// already) and then shows the error box: Retry runs `work` again from its start in a new
// transaction, Cancel gives up with that error. Nothing is kept unless all of it is.
LabelMdbUnitOutcome LabelMdb_Unit(const std::function<bool()> &work);

// What a patient's rows are at one moment: a digest of every row its number has in tblKanja,
// tblLabel01 and tblLabelPrt (the digest of no rows for a number not stored). A save or delete
// compares it, inside its unit of work, with the digest taken when the patient was opened, so that
// a patient another task or workstation changed or deleted meanwhile is never overwritten, however
// close together the changes came. No column is added: the tables stay as every version has them.
// nullopt after Cancel in the error box.
std::optional<QByteArray> LabelMdb_PatientStamp(const QString &kanjaNo);
// Holds the patient's number for the open transaction, so that saves and deletes of one patient
// by several workstations come one after another; False after Cancel in the error box.
int16_t LabelMdb_PatientHold(const QString &kanjaNo);

// The number of rows a table of the shared database holds for a patient number (compared in its
// stored form, as the delete of a patient's rows compares it); -1 after Cancel in the error box.
long long LabelMdb_PatientRows(int32_t tableNo, const QString &table, const QString &kanjaNo);

// ---- The pattern of the table access routines ----

// The select and walk of one table routine: its table number, its current recordset, its
// record routine's load and clear, an error that skips the record with a message of its own
// instead of the Retry/Cancel box (0: none), and the database it works on with that database's
// file number (the shared database unless an old one is being converted).
// What a one-row select found, for callers that must tell a missing row from a read given up.
enum class RowFound { Yes, No, Skipped, GivenUp };

struct TableRoutine {
    int32_t tableNo;
    platform::Recordset &recordset;
    std::function<void()> load;
    std::function<void()> clear;
    int skipError = 0;
    std::function<void(const platform::PlatformError &)> skipped;
    platform::Database *database = &LabelMdbDatabase;
    int32_t fileNo = FileNoLabelMdb;
};

// DbAccessCode 0: whether the database holds a table of exactly that name; a database no longer
// valid (closed) answers False without a box.
int16_t Table_Exists(int32_t tableNo, const QString &tableName, const platform::Database &database = LabelMdbDatabase,
                     int32_t fileNo = FileNoLabelMdb);
// A one-row select: True with the row loaded, False with the buffer cleared (or after Cancel).
// `found`, when given, tells a missing row from a read given up (Cancel) or skipped with its message.
int16_t Table_SelectOne(const TableRoutine &t, const QString &sql, const QVariantList &params, RowFound *found = nullptr);
// First call of a list select: List_NoRow (cleared), List_More or List_Last with the first row
// loaded; False after Cancel. `count` receives the record count right after the open.
int16_t Table_ListFirst(const TableRoutine &t, const QString &sql, const QVariantList &params, int32_t *count = nullptr);
// Next call: loads the current row and moves on: List_More or List_Last; False after Cancel.
int16_t Table_ListNext(const TableRoutine &t);
// An insert, update or delete: True when it ran (rows affected are not looked at).
int16_t Table_Change(const TableRoutine &t, const std::function<void()> &statement);
// An update or delete of rows that must be there: True only when it ran and reached a row.
int16_t Table_ChangeRows(const TableRoutine &t, const std::function<long long()> &statement);
// The message of a row whose statement the engine cannot take (the error form of the error box,
// the patient's number and that the row is skipped), with OK alone.
void Table_SkipMessage(const platform::PlatformError &e, const QString &kanjaNo);
// The delete of every row of a patient number (compared in its stored form, trimmed in the
// caller's variable): True when it ran and deleted a row.
int16_t Table_DeletePatient(const TableRoutine &t, const QString &table, QString &kanjaNo);

} // namespace soltena
