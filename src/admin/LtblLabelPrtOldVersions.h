#pragma once
// The individual formats of versions 2.1.3 (ParaField0 to ParaField12) and 2.1.4 (to
// ParaField13) in their tblLabelPrt, read during a version-up of the data into the loaded format
// items, from which the conversion writes them into the new database.
#include <QString>

#include <cstdint>

#include "formats/LtblLabelPrt.h"
#include "platform/db/dao.h"

namespace soltena {

extern LabelPrtRowType LabelPrtRow_2_1_3;
extern LabelPrtRowType LabelPrtRow_2_1_4;
extern platform::Recordset LtblLabelPrtRecordset_2_1_3;
extern platform::Recordset LtblLabelPrtRecordset_2_1_4;

// Empty row buffers, no recordsets.
void LtblLabelPrtOldVersions_Init();

// As LtblLabelPrt_Access on the old database, reading only: 0 whether the old database has the
// table, 11 the selects and next calls; every other code does nothing and answers True.
int16_t LtblLabelPrt_2_1_3_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelSetNo,
                                  int16_t NextFlag, int16_t NoLoadFlag);
int16_t LtblLabelPrt_2_1_4_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelSetNo,
                                  int16_t NextFlag, int16_t NoLoadFlag);
// 0 clears the row buffer, 1 loads the current row (the layout's ParaField columns).
void LtblLabelPrt_2_1_3_Record(int16_t RecordOpeCode);
void LtblLabelPrt_2_1_4_Record(int16_t RecordOpeCode);
// Reads the old format of the patient converted last (the number of the version's old patient
// record) into the loaded items, without any notice; mode 1 applies the rules of older versions (sheet sizes of 2.0.3,
// print orders before 2.1.4). True when read, 1 when the patient has no format, False (after the
// warning) when it could not be read.
int16_t LtblLabelPrt_2_1_3_Read(int16_t mode);
int16_t LtblLabelPrt_2_1_4_Read(int16_t mode);
// The same for the rows under `number`, exactly as the old table holds it.
int16_t LtblLabelPrt_2_1_3_ReadUnder(const QString &number, int16_t mode);
int16_t LtblLabelPrt_2_1_4_ReadUnder(const QString &number, int16_t mode);

} // namespace soltena
