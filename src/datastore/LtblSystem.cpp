/*
 * Moves one row of the system table between the label database and the global SystemRecord. A
 * select leaves its result in LtblSystemRecordset, from which LtblSystem_Record copies the fields.
 * Insert and update take their values from SystemRecord, so the caller fills it beforehand.
 */
#include "datastore/LtblSystem.h"

#include "datastore/LabelMdb.h"
#include "platform/system/runtime.h"

namespace soltena {

using platform::daoQuoted;

SystemRecordType SystemRecord;
platform::Recordset LtblSystemRecordset;

void LtblSystem_Init()
{
    SystemRecord = {};
    LtblSystemRecordset = platform::Recordset();
}

void LtblSystem_Record(int16_t RecordOpeCode)
{
    switch (RecordOpeCode) {
    case RecordOpe_Clear:
        SystemRecord = {};
        break;
    case RecordOpe_Load:
        SystemRecord.ManageNo = platform::daoText(LtblSystemRecordset.Fields(QStringLiteral("ManageNo")));
        SystemRecord.DataVersion = platform::daoText(LtblSystemRecordset.Fields(QStringLiteral("DataVersion")));
        break;
    default:
        break;
    }
}

int16_t LtblSystem_Access(int16_t DbAccessCode, int16_t SelectKind, const QString &ManageNo)
{
    // The two callbacks let the shared table helpers fill or clear SystemRecord without knowing
    // its fields.
    const TableRoutine t{TableNoSystem, LtblSystemRecordset, [] { LtblSystem_Record(RecordOpe_Load); },
                         [] { LtblSystem_Record(RecordOpe_Clear); }, 0, {}};
    const QString table = LabelMdbTableNames.tblSystem;
    switch (DbAccessCode) {
    case DbAccess_Select:
        // Other kinds leave SystemRecord as it was, so True here does not mean a row was loaded.
        if (SelectKind != 1)
            return platform::True;
        // Trimming comes before the cut: two blanks and ten zeros give the ten zeros, not two
        // blanks and eight zeros.
        return Table_SelectOne(t, QStringLiteral("SELECT * FROM %1 WHERE ManageNo = ?").arg(daoQuoted(table)),
                               {platform::Trim(ManageNo).left(10)});
    case DbAccess_Insert:
        return Table_Change(t, [&] {
            LabelMdbDatabase.Insert(table, {QStringLiteral("ManageNo"), QStringLiteral("DataVersion")},
                                    {SystemRecord.ManageNo, SystemRecord.DataVersion});
        });
    case DbAccess_Update:
        // The ManageNo argument is not read here; the key is SystemRecord.ManageNo, so changing
        // that selects another row instead of renumbering this one.
        return Table_Change(t, [&] {
            LabelMdbDatabase.Update(table, {QStringLiteral("DataVersion")}, {SystemRecord.DataVersion},
                                    QStringLiteral("ManageNo = ?"), {SystemRecord.ManageNo.left(20)});
        });
    case DbAccess_Delete:
        return Table_Change(t, [&] {
            LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM %1 WHERE ManageNo = ?").arg(daoQuoted(table)),
                                     {ManageNo.left(20)}, platform::dbFailOnError);
        });
    default:
        return platform::True;
    }
}

} // namespace soltena
