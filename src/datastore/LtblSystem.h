#pragma once
// The system table tblSystem: one row per management number; the row "0000000000" holds the
// version of the data.
#include <QString>

#include <cstdint>

#include "platform/db/dao.h"

namespace soltena {

struct SystemRecordType {
    QString ManageNo;    // 10 bytes
    QString DataVersion; // 10 bytes, "2.1.5"
};
extern SystemRecordType SystemRecord;
// The routine's current recordset: the result of its last select.
extern platform::Recordset LtblSystemRecordset;

// Management number of the version row.
inline const QString SystemVersionManageNo = QStringLiteral("0000000000");

// Empty record, no recordset.
void LtblSystem_Init();

// 11 with kind 1: the row of ManageNo (trimmed) into SystemRecord, True; False and SystemRecord
// cleared when there is none. 13 inserts SystemRecord, 14 updates the DataVersion of its
// ManageNo, 15 deletes the row of ManageNo; True when the statement ran. Every other code,
// 0 included, does nothing and answers True. False after Cancel in the error box.
int16_t LtblSystem_Access(int16_t DbAccessCode, int16_t SelectKind, const QString &ManageNo);
// 0 empties SystemRecord, 1 loads it from the current row.
void LtblSystem_Record(int16_t RecordOpeCode);

} // namespace soltena
