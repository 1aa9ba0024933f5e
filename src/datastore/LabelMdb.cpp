#include "datastore/LabelMdb.h"

#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LKanjaRockStore.h"
#include "datastore/LabelMdbSchema.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"
#include "platform/system/lasting.h"
#include "platform/files/shown_name.h"

#include <QCryptographicHash>

#include <optional>

namespace soltena {

using platform::False;
using platform::True;

LabelMdbTableNameSet LabelMdbTableNames;
QString iniTblKanjaBakExtend;
QString iniTblLabelBakExtend;
QString iniTblLabelPrtBakExtend;
QString TblKanjaBakName;
QString TblLabel01BakName;
QString TblLabelPrtBakName;
platform::Database LabelMdbDatabase;
int16_t LabelMdbOpenF = False;
QString LabelMdbLocation;
bool LabelMdbUnitOpen = false;

void LabelMdb_Init()
{
    LabelMdbTableNames = {QStringLiteral("tblSystem"), QStringLiteral("tblKanja"), QStringLiteral("tblLabel"),
                          QStringLiteral("tblLabel01"), QStringLiteral("tblLabelPrt")};
    iniTblKanjaBakExtend = QStringLiteral("bak");
    iniTblLabelBakExtend = QStringLiteral("bak");
    iniTblLabelPrtBakExtend = QStringLiteral("bak");
    TblKanjaBakName.clear();
    TblLabel01BakName.clear();
    TblLabelPrtBakName.clear();
    LabelMdbDatabase = platform::Database();
    LabelMdbOpenF = False;
    LabelMdbLocation.clear();
}

namespace {

int16_t transactionStep(const std::function<void(platform::Workspace &)> &action)
{
    const StepOutcome o = LabelMdb_Step(0, [&] {
        platform::Workspace ws = platform::DBEngine::Workspaces(0);
        action(ws);
    });
    return o.cancelled ? False : True;
}

enum class StepEnd { Done, Cancelled, Skipped };

StepEnd tableStep(const TableRoutine &t, const std::function<void()> &step)
{
    std::optional<platform::PlatformError> skippedError;
    const std::initializer_list<int> none{}, skip{t.skipError};
    const StepOutcome o = Database_Step(
        t.fileNo, t.tableNo,
        [&] {
            try {
                step();
            } catch (const platform::PlatformError &e) {
                if (e.number() == t.skipError)
                    skippedError = e;
                throw;
            }
        },
        t.skipError ? skip : none);
    if (o.cancelled)
        return StepEnd::Cancelled;
    if (skippedError) {
        if (t.skipped)
            t.skipped(*skippedError);
        return StepEnd::Skipped;
    }
    return StepEnd::Done;
}

// Opens the statement as the routine's current recordset. A skipped statement read nothing:
// the buffer is cleared as for no row.
StepEnd openRecordset(const TableRoutine &t, const QString &sql, const QVariantList &params)
{
    const StepEnd e = tableStep(t, [&] { t.recordset = t.database->OpenRecordset(sql, params, platform::dbOpenDynaset); });
    if (e == StepEnd::Skipped)
        t.clear();
    return e;
}

// Loads the current row and moves to the next: List_More, List_Last, or False after Cancel.
int16_t loadAndMoveOn(const TableRoutine &t)
{
    bool atEnd = false;
    if (tableStep(t, t.load) != StepEnd::Done || tableStep(t, [&] { t.recordset.MoveNext(); }) != StepEnd::Done ||
        tableStep(t, [&] { atEnd = t.recordset.Eof(); }) != StepEnd::Done)
        return False;
    return atEnd ? List_Last : List_More;
}

} // namespace

int16_t LabelMdb_Open(int16_t FileOpeCode) { return LabelMdb_Open(FileOpeCode, iniFileLabelDB); }

int16_t LabelMdb_Open(int16_t FileOpeCode, const QString &location)
{
    ErrorFileNo = FileNoLabelMdb;
    ErrorTableNo = 0;
    switch (FileOpeCode) {
    case FileOpe_WaitExists:
        return Database_LookUp(location) == DatabaseLookUp::Found ? True : False;
    case FileOpe_Open:
        if (!LKanjaRock_HoldFor(location))
            return False;
        // Counted open from here, so the close of the database open before keeps its hold.
        LKanjaRock_OpenedOn(location);
        if (LabelMdbOpenF != False && LabelMdb_Open(FileOpe_Close) != True) {
            LKanjaRock_ClosedOn(location);
            return False;
        }
        ErrorFileNo = FileNoLabelMdb;
        ErrorTableNo = 0;
        if (LabelMdb_Step(0, [&] {
                LabelMdbDatabase = Database_Open(location);
                LabelMdbOpenF = True;
                LabelMdbLocation = location;
            }).cancelled) {
            LKanjaRock_ClosedOn(location);
            return False;
        }
        return True;
    case FileOpe_Close: {
        if (LabelMdbOpenF == False)
            return True;
        const QString closed = LabelMdbLocation;
        if (LabelMdb_Step(0, [] {
                LabelMdbDatabase.Close();
                LabelMdbOpenF = False;
                LabelMdbLocation.clear();
            }).cancelled)
            return False;
        LKanjaRock_ClosedOn(closed);
        return True;
    }
    default:
        return True;
    }
}

platform::Database Database_Open(const QString &location, const QString &workspace)
{
    // Every route takes its hold before it gets here; where one did not, the hold is taken here
    // (its box says why where it cannot be), and nothing is opened without it.
    const int32_t fileNo = ErrorFileNo, tableNo = ErrorTableNo; // the open's own context, for its box
    const bool held = LKanjaRock_HoldFor(location);
    ErrorFileNo = fileNo;
    ErrorTableNo = tableNo;
    if (!held)
        throw platform::PlatformError::onFile(platform::errPermissionDenied, platform::databaseShownName(location),
                                              QStringLiteral("データベースを使用中であることを示す排他を取得できませんでした。"));
    try {
        platform::Database opened =
            (workspace.isEmpty() ? platform::DBEngine::Workspaces(0) : platform::DBEngine::Workspaces(workspace)).OpenDatabase(location);
        LKanjaRock_DatabaseFound(location, true);
        return opened;
    } catch (const platform::PlatformError &) {
        // A record made for a file that is then refused goes with the hold (kept while another
        // program's record or hold is there, and made again by an open that succeeds later).
        LKanjaRock_DatabaseFound(location, false);
        throw;
    }
}

void Database_Close(platform::Database &database)
{
    database.Close();
    database = platform::Database();
    LKanjaRock_HoldsTrim();
}

DatabaseLookUp Database_LookUp(const QString &location, int32_t fileNo)
{
    // A server that cannot be reached is no missing database: taking it for one would lead to
    // the first set-up over the files of a working installation.
    DatabaseLookUp found = DatabaseLookUp::Missing;
    // A server answers for its database at once; each look-up of one would cost a connection.
    const int lookUps = platform::isServerDatabase(location) ? 1 : FileWaitLookUps;
    for (int look = 0; look < lookUps && found == DatabaseLookUp::Missing; ++look) {
        platform::DoEvents();
        if (Database_Step(fileNo, 0, [&] {
                if (platform::databaseExists(location))
                    found = DatabaseLookUp::Found;
            }).cancelled)
            found = DatabaseLookUp::Failed;
    }
    return found;
}

DatabaseLookUp LabelMdb_LookUp()
{
    ErrorFileNo = FileNoLabelMdb;
    ErrorTableNo = 0;
    return Database_LookUp(iniFileLabelDB);
}

int16_t Database_WaitExists(const QString &location, int32_t fileNo)
{
    return Database_LookUp(location, fileNo) == DatabaseLookUp::Found ? True : False;
}

int16_t LabelMdb_BeginTrans()
{
    return transactionStep([](platform::Workspace &ws) { ws.BeginTrans(); });
}

int16_t LabelMdb_CommitTrans()
{
    return transactionStep([](platform::Workspace &ws) { ws.CommitTrans(); });
}

int16_t LabelMdb_Rollback()
{
    return transactionStep([](platform::Workspace &ws) { ws.Rollback(); });
}

StepOutcome LabelMdb_Step(int32_t tableNo, const std::function<void()> &step, std::initializer_list<int> passOver)
{
    return Database_Step(FileNoLabelMdb, tableNo, step, passOver);
}

StepOutcome Database_Step(int32_t fileNo, int32_t tableNo, const std::function<void()> &step,
                          std::initializer_list<int> passOver)
{
    // The context is recorded again at each try: the event loop may have run another routine meanwhile.
    ErrorFileNo = fileNo;
    ErrorTableNo = tableNo;
    // An error of the database's rows (a value of the wrong type in a column) carries the database
    // file, as the engine's own errors do: every box then names it.
    const auto onDatabase = [&] {
        try {
            step();
        } catch (const platform::PlatformError &e) {
            if (!e.file().isEmpty() || fileNo != FileNoLabelMdb || LabelMdbLocation.isEmpty() ||
                platform::isServerDatabase(LabelMdbLocation))
                throw;
            const platform::PlatformError named = platform::PlatformError::onFile(
                e.number(), platform::shownFileName(LabelMdbLocation), e.description());
            if (platform::isLasting(e))
                throw platform::LastingError(named);
            throw named;
        }
    };
    // Retrying one statement of a unit could keep it apart from the rest (the engine may have
    // ended the transaction): the error goes to the unit, which undoes it all before its box.
    if (LabelMdbUnitOpen)
        return RunStepRaising(onDatabase, passOver);
    return RunStep(
        [&] {
            ErrorFileNo = fileNo;
            ErrorTableNo = tableNo;
            onDatabase();
        },
        passOver, [](const platform::PlatformError &e) {
            // A hold a management run took over is never taken again: Retry could not pass, and the
            // one box that says so came from the loss itself (the shut-down still ends its sheets).
            if (LKanjaRock_HoldLost()) {
                qWarning("a database step refused without a box, the hold being lost: %d %s", e.number(), qPrintable(e.description()));
                return false;
            }
            return RetryCancelErrorBox(e, ErrorBoxForm::Full);
        });
}

namespace {

// Ends the levels of transaction begun above `level`, each undoing its work; nothing of a unit
// that failed may stay open, whatever its rollbacks answer.
void rollbackTo(platform::Workspace &ws, int level)
{
    while (ws.TransactionLevel() > level) {
        try {
            ws.Rollback();
        } catch (const platform::PlatformError &e) {
            qWarning("rollback: %d %s", e.number(), qPrintable(e.description()));
        }
    }
}

} // namespace

LabelMdbUnitOutcome LabelMdb_Unit(const std::function<bool()> &work)
{
    LabelMdbUnitOutcome outcome;
    if (LabelMdbUnitOpen) {
        // A part of the unit that runs: it stands or falls with it.
        outcome.done = work();
        return outcome;
    }
    const StepOutcome o = LabelMdb_Step(0, [&] {
        outcome = {};
        platform::Workspace ws = platform::DBEngine::Workspaces(0);
        const int level = ws.TransactionLevel();
        try {
            ws.BeginTrans();
            struct Open {
                Open() { LabelMdbUnitOpen = true; }
                ~Open() { LabelMdbUnitOpen = false; }
            } open;
            outcome.done = work();
            if (outcome.done) {
                ErrorFileNo = FileNoLabelMdb;
                ErrorTableNo = 0;
                ws.CommitTrans();
            }
        } catch (const platform::PlatformError &e) {
            outcome = {false, e};
            rollbackTo(ws, level);
            throw;
        } catch (...) {
            rollbackTo(ws, level);
            throw;
        }
        if (!outcome.done)
            rollbackTo(ws, level);
    });
    if (!o.cancelled)
        outcome.failure.reset();
    return outcome;
}

std::optional<QByteArray> LabelMdb_PatientStamp(const QString &kanjaNo)
{
    struct Table {
        int32_t tableNo;
        const QString &name;
        QStringList columns;
    };
    static const QStringList kanja = TblKanja_Definition(QString()).fieldNames();
    static const QStringList label01 = TblLabel01_Definition(QString()).fieldNames();
    static const QStringList labelPrt = TblLabelPrt_Definition(QString()).fieldNames();
    const Table tables[] = {{TableNoKanja, LabelMdbTableNames.tblKanja, kanja},
                            {TableNoLabel01, LabelMdbTableNames.tblLabel01, label01},
                            {TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt, labelPrt}};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const Table &t : tables) {
        QString number = kanjaNo;
        const platform::DaoCondition match = LabelMdb_KanjaNoMatch(number, false);
        QStringList rows;
        const StepOutcome o = LabelMdb_Step(t.tableNo, [&] {
            rows.clear();
            platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
                QStringLiteral("SELECT * FROM %1 WHERE %2").arg(platform::daoQuoted(t.name), match.sql), match.params);
            for (; !rs.Eof(); rs.MoveNext()) {
                QString row;
                for (const QString &column : t.columns) {
                    const QVariant value = rs.Fields(column);
                    row += value.isValid() ? u'=' + value.toString() : QStringLiteral("#");
                    row += u'\x1f';
                }
                rows << row;
            }
        });
        if (o.cancelled)
            return std::nullopt;
        // The rows in an order of their own, whatever order the engine gives them in.
        rows.sort();
        digest.addData((t.name + u'\x1e' + rows.join(u'\x1d') + u'\x1c').toUtf8());
    }
    return digest.result();
}

int16_t LabelMdb_PatientHold(const QString &kanjaNo)
{
    QString number = kanjaNo;
    // Every case form of a number is one patient where numbers hold letters.
    const QString key = LabelMdb_KanjaNoKey(number).toUpper();
    return LabelMdb_Step(TableNoKanja, [&] { LabelMdbDatabase.HoldName(QStringLiteral("patient ") + key); }).cancelled
               ? False
               : True;
}

QString LabelMdb_KanjaNoKey(QString &kanjaNo) { return KanjaNo_Edit(kanjaNo, 0).left(10); }

platform::DaoCondition LabelMdb_KanjaNoMatch(QString &kanjaNo, bool olderVersion)
{
    // An old table is searched for the number exactly as it holds it: its rows may stand under a
    // form (blank-padded, say) that neither trimming nor today's edit gives back.
    if (olderVersion)
        return {QStringLiteral("KanjaNo = ?"), {kanjaNo}};
    const QString stored = LabelMdb_KanjaNoKey(kanjaNo);
    if (iniKanjaNoAttri == 0)
        return {QStringLiteral("KanjaNo = ?"), {stored}};
    // The original engine compared text without regard to case, so "ab12" is patient "AB12". Every
    // case form of a number lies between its upper-case and its lower-case form, so the key's
    // index still narrows the search.
    // Numbers hold ASCII letters only, which UPPER turns alike on every engine.
    return {QStringLiteral("KanjaNo BETWEEN ? AND ? AND UPPER(KanjaNo) = ?"),
            {stored.toUpper(), stored.toLower(), stored.toUpper()}};
}

QString ColumnValues::text(const QVariant &value) const { return platform::daoText(value); }

int16_t ColumnValues::integer(const QVariant &value) const { return platform::daoInteger(value); }

QDateTime ColumnValues::date(const QVariant &value) const { return platform::daoDate(value); }

long long LabelMdb_PatientRows(int32_t tableNo, const QString &table, const QString &kanjaNo)
{
    QString number = kanjaNo;
    const QString key = LabelMdb_KanjaNoKey(number);
    long long rows = -1;
    const StepOutcome o = LabelMdb_Step(tableNo, [&] {
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) AS RowCount FROM %1 WHERE KanjaNo = ?").arg(platform::daoQuoted(table)), {key});
        rows = rs.Fields(QStringLiteral("RowCount")).toLongLong();
    });
    return o.cancelled ? -1 : rows;
}

int16_t Table_Exists(int32_t tableNo, const QString &tableName, const platform::Database &database, int32_t fileNo)
{
    int16_t found = False;
    const StepOutcome o = Database_Step(
        fileNo, tableNo, [&] { found = platform::truth(database.TableNames().contains(tableName, Qt::CaseSensitive)); },
        {platform::daoObjectInvalid});
    return o.ok() && o.passedError == 0 ? found : False;
}

int16_t Table_SelectOne(const TableRoutine &t, const QString &sql, const QVariantList &params, RowFound *found)
{
    const auto tell = [found](RowFound f) {
        if (found)
            *found = f;
    };
    const auto fail = [&](StepEnd e) {
        tell(e == StepEnd::Skipped ? RowFound::Skipped : RowFound::GivenUp);
        return False;
    };
    tell(RowFound::No);
    if (const StepEnd e = openRecordset(t, sql, params); e != StepEnd::Done)
        return fail(e);
    bool atEnd = false;
    if (const StepEnd e = tableStep(t, [&] { atEnd = t.recordset.Eof(); }); e != StepEnd::Done)
        return fail(e);
    if (atEnd) {
        t.clear();
        return False;
    }
    if (const StepEnd e = tableStep(t, t.load); e != StepEnd::Done)
        return fail(e);
    tell(RowFound::Yes);
    return True;
}

int16_t Table_ListFirst(const TableRoutine &t, const QString &sql, const QVariantList &params, int32_t *count)
{
    switch (openRecordset(t, sql, params)) {
    case StepEnd::Cancelled:
        return False;
    case StepEnd::Skipped:
        return List_NoRow;
    case StepEnd::Done:
        break;
    }
    long reached = 0;
    if (tableStep(t, [&] { reached = t.recordset.RecordCount(); }) != StepEnd::Done)
        return False;
    if (count)
        *count = static_cast<int32_t>(reached);
    if (reached == 0) {
        t.clear();
        return List_NoRow;
    }
    if (tableStep(t, [&] { t.recordset.MoveFirst(); }) != StepEnd::Done)
        return False;
    return loadAndMoveOn(t);
}

int16_t Table_ListNext(const TableRoutine &t) { return loadAndMoveOn(t); }

int16_t Table_Change(const TableRoutine &t, const std::function<void()> &statement)
{
    // A skipped statement changed nothing and is reported as not done.
    return tableStep(t, statement) == StepEnd::Done ? True : False;
}

int16_t Table_ChangeRows(const TableRoutine &t, const std::function<long long()> &statement)
{
    // A change that reached no row was aimed at a row that is not there: nothing was stored.
    long long rows = 0;
    return Table_Change(t, [&] { rows = statement(); }) == True && rows > 0 ? True : False;
}

void Table_SkipMessage(const platform::PlatformError &e, const QString &kanjaNo)
{
    MsgText = CrLf + ErrorDescription_Get(e) + CrLf + CrLf + ErrorContext_Line(ErrorBoxForm::Full, e.number(), ErrorFileNo) +
              CrLf + CrLf + QStringLiteral("患者番号 = ") + kanjaNo + CrLf + CrLf +
              QStringLiteral("本レコードの処理をスキップします。");
    platform::MsgBox(MsgText, platform::vbExclamation | platform::vbOKOnly, MsgTitleError);
}

int16_t Table_DeletePatient(const TableRoutine &t, const QString &table, QString &kanjaNo)
{
    const QString key = LabelMdb_KanjaNoKey(kanjaNo);
    return Table_ChangeRows(t, [&] {
        return t.database->Execute(QStringLiteral("DELETE FROM %1 WHERE KanjaNo = ?").arg(platform::daoQuoted(table)),
                                   {key}, platform::dbFailOnError);
    });
}

} // namespace soltena
