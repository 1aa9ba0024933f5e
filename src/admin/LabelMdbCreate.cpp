#include "admin/LabelMdbCreate.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblSystem.h"
#include "platform/dao.h"
#include "platform/runtime.h"

#include <functional>

namespace soltena {

using platform::False;
using platform::True;

namespace {

constexpr int32_t TableExistsResult = platform::daoTableExists;

// Creates one table through a database object of the routine's own, beside the shared one.
// An existing name answers 3010 without a box when `existsIsResult`, else it is an error.
int32_t createTable(int32_t errorTableNo, const platform::TableDef &def, bool existsIsResult)
{
    platform::Database own;
    if (LabelMdb_Step(errorTableNo, [&] { own = platform::DBEngine::Workspaces(0).OpenDatabase(iniFileLabelDB); }).cancelled)
        return False;
    std::initializer_list<int> none{}, exists{platform::daoTableExists};
    const StepOutcome made = LabelMdb_Step(errorTableNo, [&] { own.AppendTableDef(def); }, existsIsResult ? exists : none);
    if (made.cancelled)
        return False;
    if (made.passedError == platform::daoTableExists) {
        own.Close();
        return TableExistsResult;
    }
    if (LabelMdb_Step(errorTableNo, [&] { own.Close(); }).cancelled)
        return False;
    return True;
}

// The current table under its own number and name; any other number makes the backup copy.
int32_t createCurrentOrBackup(int32_t tableNo, int32_t currentNo, const QString &currentName, const QString &backupName,
                              platform::TableDef (*definition)(const QString &))
{
    const bool current = tableNo == currentNo;
    const int32_t errorTableNo = current ? currentNo : currentNo + 100000;
    return createTable(errorTableNo, definition(current ? currentName : backupName), true);
}

} // namespace

int16_t CreateLabelDB_Func()
{
    const StepOutcome o = LabelMdb_Step(0, [] {
        LabelMdbDatabase = platform::DBEngine::Workspaces(0).CreateDatabase(iniFileLabelDB);
        LabelMdbDatabase.Close();
    });
    return o.cancelled ? False : True;
}

int16_t CreateTblSystem_Func()
{
    if (createTable(TableNoSystem, TblSystem_Definition(LabelMdbTableNames.tblSystem), false) != True)
        return False;
    int16_t result = True;
    LabelMdb_Open(1); // a failed open shows as a failed insert
    SystemRecord.ManageNo = SystemVersionManageNo;
    SystemRecord.DataVersion = ProgramVersion;
    if (LtblSystem_Access(DbAccess_Insert, 1, SystemVersionManageNo) == False) {
        NoticeBox(QStringLiteral("システム管理テーブルのバージョン情報書き込みに失敗しました。処理を停止します。"));
        result = False;
    }
    LabelMdb_Open(6);
    return result;
}

int32_t CreateTblKanja_Func(int32_t tableNo)
{
    return createCurrentOrBackup(tableNo, TableNoKanja, LabelMdbTableNames.tblKanja, TblKanjaBakName, TblKanja_Definition);
}

int32_t CreateTblLabel01_Func(int32_t tableNo)
{
    return createCurrentOrBackup(tableNo, TableNoLabel01, LabelMdbTableNames.tblLabel01, TblLabel01BakName,
                                 TblLabel01_Definition);
}

int32_t CreateTblLabelPrt_Func(int32_t tableNo)
{
    return createCurrentOrBackup(tableNo, TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt, TblLabelPrtBakName,
                                 TblLabelPrt_Definition);
}

} // namespace soltena
