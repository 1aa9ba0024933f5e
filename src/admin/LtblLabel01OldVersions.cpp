/*
 * Reads the label rows of versions 2.1.0 to 2.1.4, where a patient's sets are spread over two
 * rows, and converts them into the current LabelRecord. The shared functions work on one constant
 * OldLabel01 per version family, which hands its buffers to the common Label01Table routines. Each
 * row loaded fills its half of the old record, so both rows of a patient have to be read before
 * the conversion. Inserts, updates and deletes are not passed on to the old tables.
 */
#include "admin/LtblLabel01OldVersions.h"

#include "admin/LabelMdbOldVersions.h"
#include "common/LSub_Bas.h"
#include "datastore/LabelMdb.h"
#include "platform/system/runtime.h"

namespace soltena {

Label01RowType Label01Row_2_1_0;
Label01RowType Label01Row_2_1_3;
Label01RowType Label01Row_2_1_4;
LabelRecordType LabelRecord_2_1_0;
LabelRecordType LabelRecord_2_1_3;
LabelRecordType LabelRecord_2_1_4;
platform::Recordset LtblLabel01Recordset_2_1_0;
platform::Recordset LtblLabel01Recordset_2_1_3;
platform::Recordset LtblLabel01Recordset_2_1_4;

namespace {

struct OldLabel01 {
    int32_t fileNo;
    platform::Database &database;
    Label01RowType &row;
    LabelRecordType &record;
    platform::Recordset &recordset;

    // Built anew on each call, so the table name is the one LabelMdbTableNames holds at that
    // moment, and a caller may change its copy, as find does.
    Label01Table table() const
    {
        return {&database, fileNo, OldTableNo(fileNo, 3), LabelMdbTableNames.tblLabel01, &row, &record, &recordset,
                nullptr,   true};
    }
};

// The label rows of 2.1.0 to 2.1.2 stand in the database of the 2.0.0 layout but report a number
// of their own.
const OldLabel01 label210{FileNoLabelMdb_2_1_0, LabelMdbDatabase_2_0_0, Label01Row_2_1_0, LabelRecord_2_1_0,
                          LtblLabel01Recordset_2_1_0};
const OldLabel01 label213{FileNoLabelMdb_2_1_3, LabelMdbDatabase_2_1_3, Label01Row_2_1_3, LabelRecord_2_1_3,
                          LtblLabel01Recordset_2_1_3};
const OldLabel01 label214{FileNoLabelMdb_2_1_4, LabelMdbDatabase_2_1_4, Label01Row_2_1_4, LabelRecord_2_1_4,
                          LtblLabel01Recordset_2_1_4};

int16_t access(const OldLabel01 &l, int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
               int16_t NextFlag, int16_t NoLoadFlag)
{
    ErrorFileNo = l.fileNo;
    ErrorTableNo = OldTableNo(l.fileNo, 3);
    // True here says no more than that nothing failed: the table and the buffers are left alone,
    // though the error numbers above are already set.
    if (DbAccessCode != DbAccess_Select)
        return platform::True;
    return Label01Table_Access(l.table(), DbAccessCode, SelectKind, KanjaNo, LabelRecSeq, NextFlag, NoLoadFlag);
}

// Runs the select of kind 1 and drops its answer, because True or False could not tell a missing
// row from a read given up. That difference comes back through found, which starts as No and stays
// so unless the routine sets it.
RowFound find(const OldLabel01 &l, const QString &number, int16_t LabelRecSeq)
{
    ErrorFileNo = l.fileNo;
    ErrorTableNo = OldTableNo(l.fileNo, 3);
    RowFound found = RowFound::No;
    Label01Table t = l.table();
    t.found = &found;
    // A copy goes in, so the caller's number stays as it is whatever the routine does to its
    // argument.
    QString kanjaNo = number;
    Label01Table_Access(t, DbAccess_Select, 1, kanjaNo, LabelRecSeq, 0, 0);
    return found;
}

void record(const OldLabel01 &l, int16_t RecordOpeCode, int16_t LabelRecSeq)
{
    // Other codes are dropped here and leave the row buffer and the old record unchanged.
    if (RecordOpeCode == RecordOpe_Clear || RecordOpeCode == RecordOpe_Load)
        Label01Table_Record(l.table(), RecordOpeCode, LabelRecSeq);
}

// Copies every set without asking whether its row was found, so both halves of the old record must
// belong to the same patient, or be cleared, when this runs.
void convert(const OldLabel01 &l)
{
    LabelRecordType &old = l.record;
    LabelRecord.KanjaNo = KanjaNo_Edit(old.KanjaNo, 0);
    LabelRecord.LabelSetSu = old.LabelSetSu;
    for (size_t s = 0; s < old.Sets.size(); ++s) {
        const LabelSetType &from = old.Sets[s];
        LabelSetType &to = LabelRecord.Sets[s];
        to.Shikibetsu = platform::Trim(from.Shikibetsu);
        // The comments are reached through a list of member pointers; one missing from
        // LabelSetComments would keep its former text in LabelRecord.
        for (QString LabelSetType::*comment : LabelSetComments)
            to.*comment = platform::Trim(from.*comment);
        to.GazouUmu = from.GazouUmu;
        to.OutputSu = from.OutputSu;
        to.OutputUmu = from.OutputUmu;
    }
}

} // namespace

void LtblLabel01OldVersions_Init()
{
    // The assignments reach the global buffers through the references; the databases are not
    // touched.
    for (const OldLabel01 *l : {&label210, &label213, &label214}) {
        l->row = {};
        l->record = {};
        l->recordset = platform::Recordset();
    }
}

int16_t LtblLabel01_2_1_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
                                 int16_t NextFlag, int16_t NoLoadFlag)
{
    return access(label210, DbAccessCode, SelectKind, KanjaNo, LabelRecSeq, NextFlag, NoLoadFlag);
}
int16_t LtblLabel01_2_1_3_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
                                 int16_t NextFlag, int16_t NoLoadFlag)
{
    return access(label213, DbAccessCode, SelectKind, KanjaNo, LabelRecSeq, NextFlag, NoLoadFlag);
}
int16_t LtblLabel01_2_1_4_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
                                 int16_t NextFlag, int16_t NoLoadFlag)
{
    return access(label214, DbAccessCode, SelectKind, KanjaNo, LabelRecSeq, NextFlag, NoLoadFlag);
}

RowFound LtblLabel01_2_1_0_Find(const QString &number, int16_t LabelRecSeq) { return find(label210, number, LabelRecSeq); }
RowFound LtblLabel01_2_1_3_Find(const QString &number, int16_t LabelRecSeq) { return find(label213, number, LabelRecSeq); }
RowFound LtblLabel01_2_1_4_Find(const QString &number, int16_t LabelRecSeq) { return find(label214, number, LabelRecSeq); }

void LtblLabel01_2_1_0_Record(int16_t RecordOpeCode, int16_t LabelRecSeq) { record(label210, RecordOpeCode, LabelRecSeq); }
void LtblLabel01_2_1_3_Record(int16_t RecordOpeCode, int16_t LabelRecSeq) { record(label213, RecordOpeCode, LabelRecSeq); }
void LtblLabel01_2_1_4_Record(int16_t RecordOpeCode, int16_t LabelRecSeq) { record(label214, RecordOpeCode, LabelRecSeq); }

void LtblLabel01_2_1_0_Convert() { convert(label210); }
void LtblLabel01_2_1_3_Convert() { convert(label213); }
void LtblLabel01_2_1_4_Convert() { convert(label214); }

} // namespace soltena
