/*
 * Reads the individual formats of versions 2.1.3 and 2.1.4 by handing each version's database, row
 * buffer and recordset to the common LabelPrtTable routines. The format is looked up either under
 * the number in the old patient buffer or under a number the caller gives. For the first way, the
 * old patient must already be loaded by the patient module of the same version.
 */
#include "admin/LtblLabelPrtOldVersions.h"

#include "admin/LabelMdbOldVersions.h"
#include "admin/LtblKanjaOldVersions.h"
#include "datastore/LabelMdb.h"
#include "platform/system/runtime.h"

namespace soltena {

LabelPrtRowType LabelPrtRow_2_1_3;
LabelPrtRowType LabelPrtRow_2_1_4;
platform::Recordset LtblLabelPrtRecordset_2_1_3;
platform::Recordset LtblLabelPrtRecordset_2_1_4;

namespace {

struct OldLabelPrt {
    int32_t fileNo;
    platform::Database &database;
    LabelPrtRowType &row;
    platform::Recordset &recordset;
    int paraFields; // 2.1.3 has no print-order column
    // Being a reference, it shows the number the buffer holds at the time of the read.
    const KanjaRecordType &patient; // the old patient converted last

    LabelPrtTable table() const
    {
        return {&database, fileNo, OldTableNo(fileNo, 11), LabelMdbTableNames.tblLabelPrt, &row, &recordset,
                paraFields, true};
    }
};

const OldLabelPrt prt213{FileNoLabelMdb_2_1_3, LabelMdbDatabase_2_1_3, LabelPrtRow_2_1_3, LtblLabelPrtRecordset_2_1_3, 13,
                         KanjaRecord_2_1_3};
const OldLabelPrt prt214{FileNoLabelMdb_2_1_4, LabelMdbDatabase_2_1_4, LabelPrtRow_2_1_4, LtblLabelPrtRecordset_2_1_4, 14,
                         KanjaRecord_2_1_4};

// The answer has three values: a caller must compare with platform::True, since the 1 for a
// patient without a format also passes a plain truth test. The number is copied, so the old
// patient's buffer keeps its own unchanged.
int16_t read(const OldLabelPrt &p, const QString &number, int16_t mode)
{
    QString kanjaNo = number;
    return LabelPrtTable_Read(p.table(), kanjaNo, mode, true);
}

} // namespace

void LtblLabelPrtOldVersions_Init()
{
    for (const OldLabelPrt *p : {&prt213, &prt214}) {
        p->row = {};
        p->recordset = platform::Recordset();
    }
}

int16_t LtblLabelPrt_2_1_3_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelSetNo,
                                  int16_t NextFlag, int16_t NoLoadFlag)
{
    // All codes are passed on, so which of them do nothing is decided in LabelPrtTable_Access and
    // not here.
    return LabelPrtTable_Access(prt213.table(), DbAccessCode, SelectKind, KanjaNo, LabelSetNo, NextFlag, NoLoadFlag);
}
int16_t LtblLabelPrt_2_1_4_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelSetNo,
                                  int16_t NextFlag, int16_t NoLoadFlag)
{
    return LabelPrtTable_Access(prt214.table(), DbAccessCode, SelectKind, KanjaNo, LabelSetNo, NextFlag, NoLoadFlag);
}

void LtblLabelPrt_2_1_3_Record(int16_t RecordOpeCode) { LabelPrtTable_Record(prt213.table(), RecordOpeCode); }
void LtblLabelPrt_2_1_4_Record(int16_t RecordOpeCode) { LabelPrtTable_Record(prt214.table(), RecordOpeCode); }

int16_t LtblLabelPrt_2_1_3_Read(int16_t mode) { return read(prt213, prt213.patient.KanjaNo, mode); }
int16_t LtblLabelPrt_2_1_4_Read(int16_t mode) { return read(prt214, prt214.patient.KanjaNo, mode); }
int16_t LtblLabelPrt_2_1_3_ReadUnder(const QString &number, int16_t mode) { return read(prt213, number, mode); }
int16_t LtblLabelPrt_2_1_4_ReadUnder(const QString &number, int16_t mode) { return read(prt214, number, mode); }

} // namespace soltena
