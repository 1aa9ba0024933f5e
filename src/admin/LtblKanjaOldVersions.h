#pragma once
// The patient tables of older versions, read during a version-up of the data: one module per
// layout (1.0.0: 10 columns; 2.0.0 to 2.1.2: 15; 2.1.3 and 2.1.4: the 16 of today), each with
// its record buffer, recordset and patient count on its old database, and a converter into the
// current patient record.
#include <QDateTime>
#include <QString>

#include <cstdint>

#include "datastore/LtblKanja.h"
#include "platform/db/dao.h"

namespace soltena {

// The columns of the old patient table of a data version, in the table's order.
QStringList LtblKanja_OldColumns(const QString &dataVersion);

// The old record buffers: the fields of their layout's columns (the others stay empty).
extern KanjaRecordType KanjaRecord_1_0_0;
extern KanjaRecordType KanjaRecord_2_0_0;
extern KanjaRecordType KanjaRecord_2_1_3;
extern KanjaRecordType KanjaRecord_2_1_4;
// Number of old patients, set by the list by number (kind 5).
extern int32_t KanjaCount_1_0_0;
extern int32_t KanjaCount_2_0_0;
extern int32_t KanjaCount_2_1_3;
extern int32_t KanjaCount_2_1_4;
extern platform::Recordset LtblKanjaRecordset_1_0_0;
extern platform::Recordset LtblKanjaRecordset_2_0_0;
extern platform::Recordset LtblKanjaRecordset_2_1_3;
extern platform::Recordset LtblKanjaRecordset_2_1_4;

// Empty buffers, no recordsets, counts 0.
void LtblKanjaOldVersions_Init();

// The access routines of the old tables, as LtblKanja_Access on the old database of the version
// (selects 1 to 5 with the next calls, 13 insert, 14 update, 15 delete), with the old
// database's file and table numbers; a number is looked for as typed and in its stored form.
// There is no code 0: every code but 11, 13, 14 and 15 does nothing and answers True.
int16_t LtblKanja_1_0_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                               const QDateTime &SearchDate, int16_t NextFlag);
int16_t LtblKanja_2_0_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                               const QDateTime &SearchDate, int16_t NextFlag);
int16_t LtblKanja_2_1_3_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                               const QDateTime &SearchDate, int16_t NextFlag);
int16_t LtblKanja_2_1_4_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                               const QDateTime &SearchDate, int16_t NextFlag);
// 0 clears the buffer, 1 loads the layout's columns from the current row.
void LtblKanja_1_0_0_Record(int16_t RecordOpeCode);
void LtblKanja_2_0_0_Record(int16_t RecordOpeCode);
void LtblKanja_2_1_3_Record(int16_t RecordOpeCode);
void LtblKanja_2_1_4_Record(int16_t RecordOpeCode);
// The old patient into KanjaRecord: the number in its stored form (the buffer's number is left
// trimmed), the fields the layout has, empty texts for the others, UsePrintPara only from data
// newer than 2.1.2 (else 0).
void LtblKanja_1_0_0_Convert();
void LtblKanja_2_0_0_Convert();
void LtblKanja_2_1_3_Convert();
void LtblKanja_2_1_4_Convert();

} // namespace soltena
