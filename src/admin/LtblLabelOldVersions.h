#pragma once
// The one-row label table tblLabel of versions 1.0.0 to 2.0.3, read during a version-up of the
// data: four label sets of the older shape per patient (identification comment, comments A to
// D, a split value, count and output switch). One module per layout family (1.0.0; 2.0.0 to
// 2.0.3), each with its buffer and recordset on its old database and a converter into the label
// sets 1 to 4 of the current record.
#include <QString>

#include <array>
#include <cstdint>

#include "datastore/LabelMdb.h"
#include "platform/db/dao.h"

namespace soltena {

// Widths of the old texts: in the buffer, in characters; in the table, in Shift-JIS bytes.
constexpr int OldLSShikibetsuWidth = 16;
constexpr int OldLSComWidth = 20;
constexpr int OldLSShikibetsuBytes = 20;
constexpr int OldLSComBytes = 20;

struct OldLabelSet {
    QString LSShikibetsu;                    // fixed, 16 characters
    QString LSComA, LSComB, LSComC, LSComD;  // fixed, 20 characters each
    int16_t LSBunkatsu = 0;                  // split value; nothing takes it over
    int16_t LSOutputSu = 0;
    int16_t LSOutputUmu = 0;
};
struct OldLabelRecordType {
    QString KanjaNo;
    int16_t LabelSetSu = 0;
    std::array<OldLabelSet, 4> Sets;
};

extern OldLabelRecordType LabelRecord_1_0_0;
extern OldLabelRecordType LabelRecord_2_0_0;
extern platform::Recordset LtblLabelRecordset_1_0_0;
extern platform::Recordset LtblLabelRecordset_2_0_0;

// Empty buffers, no recordsets.
void LtblLabelOldVersions_Init();
// The 34 columns of the one-row label table, in the table's order.
const QStringList &LtblLabel_OldColumns();

// 11 with kind 1: the row of the patient into the buffer, True; False with the buffer cleared
// when there is none (the number is looked for exactly as given). 13 inserts and
// 14 updates the buffer's row, 15 deletes the patient's rows. Every other code does nothing and
// answers True. The fourth argument is not looked at. False after Cancel in the error box.
int16_t LtblLabel_1_0_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t unused);
int16_t LtblLabel_2_0_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t unused);
// For the conversion: the row under the old number exactly as given, loaded as kind 1 loads it; a
// missing row and a read given up in the error box are told apart.
RowFound LtblLabel_1_0_0_Find(const QString &number);
RowFound LtblLabel_2_0_0_Find(const QString &number);
// 0 clears the buffer (texts all blanks, counts the stored OutputSuIni), 1 loads the current row.
void LtblLabel_1_0_0_Record(int16_t RecordOpeCode);
void LtblLabel_2_0_0_Record(int16_t RecordOpeCode);
// The buffer into LabelRecord: the number in its stored form, the LabelSetSu, and sets 1 to 4
// with trimmed texts, comments E to H empty, no picture; sets 5 to 8 are left as they are.
void LtblLabel_1_0_0_Convert();
void LtblLabel_2_0_0_Convert();

} // namespace soltena
