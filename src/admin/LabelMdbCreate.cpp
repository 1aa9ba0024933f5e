/*
 * Creates the label database and its tables, drops tables, and finds free names for copies of the
 * database file. Table creation and deletion each open a database object of their own and run
 * every engine call through LabelMdb_Step, whose cancelled outcome becomes False. Only the version
 * row goes through the shared database, which is opened for the insert and closed again. The copy
 * names depend on SystemRecord.DataVersion, and writing the version row overwrites that field, so
 * a name for the old version has to be fetched first.
 */
#include "admin/LabelMdbCreate.h"

#include "admin/Admintra.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblSystem.h"
#include "platform/db/dao.h"
#include "platform/system/runtime.h"

#include <functional>

namespace soltena {

using platform::False;
using platform::True;

namespace {

// This value is neither True nor False, so callers must compare results with True and not merely
// test for non-zero.
constexpr int32_t TableExistsResult = platform::daoTableExists;

// Creates one table through a database object of the routine's own, beside the shared one.
// An existing name answers 3010 without a box when `existsIsResult`, else it is an error.
int32_t createTable(const QString &location, int32_t errorTableNo, const platform::TableDef &def, bool existsIsResult)
{
    platform::Database own;
    if (LabelMdb_Step(errorTableNo, [&] { own = Database_Open(location); }).cancelled)
        return False;
    // Named lists are needed because a braced list cannot be an operand of the conditional
    // operator, and because their elements stay alive as long as the names do.
    std::initializer_list<int> none{}, exists{platform::daoTableExists};
    const StepOutcome made = LabelMdb_Step(errorTableNo, [&] { own.AppendTableDef(def); }, existsIsResult ? exists : none);
    if (made.cancelled)
        return False;
    // Reached only when existsIsResult let the error pass; the existing table is left untouched.
    if (made.passedError == platform::daoTableExists) {
        Database_Close(own);
        return TableExistsResult;
    }
    // A Cancel while closing also answers False, although the table has been made by then.
    if (LabelMdb_Step(errorTableNo, [&] { Database_Close(own); }).cancelled)
        return False;
    return True;
}

// The current table under its own number and name; any other number makes the backup copy.
int32_t createCurrentOrBackup(const QString &location, int32_t tableNo, int32_t currentNo, const QString &currentName,
                              const QString &backupName, platform::TableDef (*definition)(const QString &))
{
    const bool current = tableNo == currentNo;
    // Errors on a backup copy are recorded under the table's number plus 100000, which tells them
    // apart from errors on the current table.
    const int32_t errorTableNo = current ? currentNo : currentNo + 100000;
    return createTable(location, errorTableNo, definition(current ? currentName : backupName), true);
}

// Drops a current table through a database object of the routine's own.
int16_t deleteTable(const QString &location, int32_t tableNo, const QString &table)
{
    platform::Database own;
    if (LabelMdb_Step(tableNo, [&] { own = Database_Open(location); }).cancelled)
        return False;
    // The database is closed here even when the drop was cancelled, so that it does not stay open
    // behind the False result.
    if (LabelMdb_Step(tableNo, [&] { own.DeleteTableDef(table); }).cancelled) {
        Database_Close(own);
        return False;
    }
    return LabelMdb_Step(tableNo, [&] { Database_Close(own); }).cancelled ? False : True;
}

// Looked up as a file is waited for: a file, or the schema of a server database.
int16_t waitExists(int32_t fileNo, int16_t fileOpeCode, const QString &location)
{
    // The error context is set before the look-up and for every operation code, including those
    // that test nothing.
    ErrorFileNo = fileNo;
    ErrorTableNo = 0;
    return fileOpeCode == FileOpe_WaitExists ? Database_WaitExists(location, fileNo) : True;
}

QString databaseCopyName(const QString &path, const QString &extension, const QString &extensionName,
                         const QString &allTaken, int16_t (*exists)(int16_t, const QString &))
{
    // Unlike the master files' names, an empty extension has a warning of its own here. The last
    // function builds each candidate through databaseBeside, because the location may be a server
    // database and not a file.
    return KeptCopyName_Get(
        {path, platform::Trim(path).isEmpty(),
         QStringLiteral("（警告）ラベルＤＢのパス(iniFileLabelDB)が、長さ０の文字列です。処理を中断します。"), extension,
         QStringLiteral("（警告）旧ラベルＤＢのパスの拡張子指定(") + extensionName +
             QStringLiteral(")が、長さ０の文字列です。処理を中断します。"),
         SystemRecord.DataVersion, 999, [exists](const QString &n) { return exists(FileOpe_WaitExists, n) == True; },
         allTaken, [&path](const QString &suffix) { return platform::databaseBeside(path, suffix); }});
}

} // namespace

int16_t CreateLabelDB_Func(const QString &location)
{
    // Creating and closing form one step, recorded under table number 0 because no table is
    // involved yet.
    const StepOutcome o = LabelMdb_Step(0, [&] {
        LabelMdbDatabase = platform::DBEngine::Workspaces(0).CreateDatabase(location);
        LabelMdbDatabase.Close();
    });
    return o.cancelled ? False : True;
}

int16_t CreateTblSystem_Func(const QString &location)
{
    // An existing tblSystem is treated as an error here, not as a result, so the version row is
    // never added to a table that was already there.
    if (createTable(location, TableNoSystem, TblSystem_Definition(LabelMdbTableNames.tblSystem), false) != True)
        return False;
    int16_t result = True;
    LabelMdb_Open(FileOpe_Open, location); // a failed open shows as a failed insert
    // From here on SystemRecord holds the program's version instead of the one read from the old
    // data.
    SystemRecord.ManageNo = SystemVersionManageNo;
    SystemRecord.DataVersion = ProgramVersion;
    if (LtblSystem_Access(DbAccess_Insert, 1, SystemVersionManageNo) == False) {
        NoticeBox(QStringLiteral("システム管理テーブルのバージョン情報書き込みに失敗しました。処理を停止します。"));
        // No early return, so the shared database is closed after a failed insert too.
        result = False;
    }
    LabelMdb_Open(FileOpe_Close);
    return result;
}

int32_t CreateTblKanja_Func(int32_t tableNo, const QString &location)
{
    // Only TableNoKanja itself selects the current table; every other number, even a mistaken one,
    // creates the backup copy.
    return createCurrentOrBackup(location, tableNo, TableNoKanja, LabelMdbTableNames.tblKanja, TblKanjaBakName,
                                 TblKanja_Definition);
}

int32_t CreateTblLabel01_Func(int32_t tableNo, const QString &location)
{
    return createCurrentOrBackup(location, tableNo, TableNoLabel01, LabelMdbTableNames.tblLabel01, TblLabel01BakName,
                                 TblLabel01_Definition);
}

int32_t CreateTblLabelPrt_Func(int32_t tableNo, const QString &location)
{
    return createCurrentOrBackup(location, tableNo, TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt, TblLabelPrtBakName,
                                 TblLabelPrt_Definition);
}

int16_t DeleteTblKanja_Func(const QString &location) { return deleteTable(location, TableNoKanja, LabelMdbTableNames.tblKanja); }

int16_t DeleteTblLabel01_Func(const QString &location)
{
    return deleteTable(location, TableNoLabel01, LabelMdbTableNames.tblLabel01);
}

int16_t DeleteTblLabelPrt_Func(const QString &location)
{
    return deleteTable(location, TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt);
}

QString GetLabelDBOldPath_Func()
{
    // The old-version copy is named after the database the old version is read from.
    return databaseCopyName(LabelDBInUse(), iniFileLabelDBOldExtend, QStringLiteral("iniFileLabelDBOldExtend"),
                            QStringLiteral("（警告）旧ラベルＤＢ（旧バージョン）のパスの拡張子指定が、９９９件に達しました。処理を中断します。"),
                            LabelMdbOld_Exists);
}

QString GetLabelDBBakPath_Func()
{
    // Always starts from the configured path, whereas the old-version name follows LabelDBInUse().
    return databaseCopyName(iniFileLabelDB, iniFileLabelDBBakExtend, QStringLiteral("iniFileLabelDBBakExtend"),
                            QStringLiteral("（警告）旧ラベルＤＢ（同バージョン）のパスの拡張子指定が、９９９件に達しました。処理を中断します。"),
                            LabelMdbBak_Exists);
}

int16_t LabelMdbOld_Exists(int16_t FileOpeCode, const QString &path)
{
    const QString &version = SystemRecord.DataVersion;
    // The number only labels the look-up for error reporting; the path tested is the same for
    // every version.
    const int32_t fileNo = version == QStringLiteral("1.0.0") ? 3001 : version == QStringLiteral("2.0.0") ? 4001 : 1001;
    return waitExists(fileNo, FileOpeCode, path);
}

int16_t LabelMdbBak_Exists(int16_t FileOpeCode, const QString &path) { return waitExists(2001, FileOpeCode, path); }

} // namespace soltena
