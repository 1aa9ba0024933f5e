#pragma once
// The two-row label table tblLabel01 of versions 2.1.0 to 2.1.4, read during a version-up of the
// data: one module per family of versions (2.1.0 to 2.1.2 on the 2.0.0 database, 2.1.3, 2.1.4),
// each with its row buffer, old label record and recordset, and a converter into LabelRecord.
#include <QString>

#include <cstdint>

#include "datastore/LtblLabel01.h"
#include "platform/db/dao.h"

namespace soltena {

extern Label01RowType Label01Row_2_1_0;
extern Label01RowType Label01Row_2_1_3;
extern Label01RowType Label01Row_2_1_4;
extern LabelRecordType LabelRecord_2_1_0;
extern LabelRecordType LabelRecord_2_1_3;
extern LabelRecordType LabelRecord_2_1_4;
extern platform::Recordset LtblLabel01Recordset_2_1_0;
extern platform::Recordset LtblLabel01Recordset_2_1_3;
extern platform::Recordset LtblLabel01Recordset_2_1_4;

// Empty buffers, no recordsets.
void LtblLabel01OldVersions_Init();

// Only code 11 reads, as LtblLabel01_Access does on the old database: kind 1 the row LabelRecSeq
// of the patient (looked for exactly as given), kind 2 the list by number prefix,
// NextFlag the next row of the list, NoLoadFlag only whether the row exists. Every other code
// does nothing and answers True.
int16_t LtblLabel01_2_1_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
                                 int16_t NextFlag, int16_t NoLoadFlag);
int16_t LtblLabel01_2_1_3_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
                                 int16_t NextFlag, int16_t NoLoadFlag);
int16_t LtblLabel01_2_1_4_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
                                 int16_t NextFlag, int16_t NoLoadFlag);
// For the conversion: the row LabelRecSeq under the old number exactly as given, loaded as kind 1
// loads it; a missing row and a read given up in the error box are told apart.
RowFound LtblLabel01_2_1_0_Find(const QString &number, int16_t LabelRecSeq);
RowFound LtblLabel01_2_1_3_Find(const QString &number, int16_t LabelRecSeq);
RowFound LtblLabel01_2_1_4_Find(const QString &number, int16_t LabelRecSeq);
// 0 clears the row buffer and the half of the old record of LabelRecSeq, 1 loads the current row.
void LtblLabel01_2_1_0_Record(int16_t RecordOpeCode, int16_t LabelRecSeq);
void LtblLabel01_2_1_3_Record(int16_t RecordOpeCode, int16_t LabelRecSeq);
void LtblLabel01_2_1_4_Record(int16_t RecordOpeCode, int16_t LabelRecSeq);
// The old record into LabelRecord: the number in its stored form, the LabelSetSu of the last row
// loaded, and all eight sets with their texts trimmed.
void LtblLabel01_2_1_0_Convert();
void LtblLabel01_2_1_3_Convert();
void LtblLabel01_2_1_4_Convert();

} // namespace soltena
