#pragma once
// The individual formats of patients in the table tblLabelPrt: one header row with the version
// that wrote the rows and one row per format item and paper kind. The table routine, the
// converters from the loaded items to rows, and the writer and reader of the open patient's
// format.
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/db/dao.h"

namespace soltena {

struct LclsLabelPrtini_Item;

// One row of tblLabelPrt. ParaField0 to ParaField13 carry P0 to P13 of the item's text record.
struct LabelPrtRowType {
    QString KanjaNo;
    int16_t LabelSetNo = 0;
    QString PaperKubun = QStringLiteral("00");
    QString ItemCode = QStringLiteral("00");
    std::array<QString, 14> ParaField;
};
extern LabelPrtRowType LabelPrtRow;
// The routine's current recordset: the result of its last select, which carries a list walk.
extern platform::Recordset LtblLabelPrtRecordset;

// Marks of the individual format read last (-1 set, 0 clear), the counterparts of the common
// format's marks: its version differs from the program's (the notice was shown); its sheet sizes
// and gaps were converted (version 2.0.3); its print order was renumbered (2.1.3 or earlier).
extern int16_t IndividualFormatVersionDiffers;
extern int16_t IndividualFormatSizeGapConvert;
extern int16_t IndividualFormatPrintOrderUpgrade;
// True (-1) while the open number has no tblKanja row; the patient read sets it. A new patient
// gets the common format without the notice that its individual format is missing.
extern int16_t KanjaNotFound;

// Cleared row, no recordset, marks clear.
void LtblLabelPrt_Init();

// DbAccessCode 0: True when tblLabelPrt exists (False for a closed database, without a box).
// 11 kind 1: rows of the patient KanjaNo and LabelSetNo: True with the first loaded, False with
// the row cleared (neither loaded nor cleared when TestOnly is non-zero). 11 kind 2: all rows of
// the patient in PaperKubun and ItemCode order: List_NoRow (cleared), List_More or List_Last
// with the first loaded; NextFlag non-zero (kinds other than 1) loads the next row. 13 inserts
// LabelPrtRow (False without a box when its key is there), 14 updates the row of its key,
// 15 deletes every row of KanjaNo. KanjaNo is trimmed in place. False after Cancel in the error
// box; a row the engine cannot take is reported with the patient's number and answered False.
int16_t LtblLabelPrt_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelSetNo,
                            int16_t NextFlag, int16_t TestOnly);
// 0 clears LabelPrtRow; 1 loads it from the current row of the current recordset.
void LtblLabelPrt_Record(int16_t RecordOpeCode);

// Converters, RenewOpeCode 2: the loaded item under the LP_Key3 into LabelPrtRow as its row
// (KanjaNo and LabelSetNo are left alone). False without touching the row when there is no such
// item, or after Cancel in the error box. Other operation codes do nothing and answer True.
int16_t LtblLabelPrt_Paper_Renew(int16_t RenewOpeCode, const QString &key);
int16_t LtblLabelPrt_String_Renew(int16_t RenewOpeCode, const QString &key);
int16_t LtblLabelPrt_Line_Renew(int16_t RenewOpeCode, const QString &key);
int16_t LtblLabelPrt_Circle_Renew(int16_t RenewOpeCode, const QString &key);
int16_t LtblLabelPrt_Picture_Renew(int16_t RenewOpeCode, const QString &key);

// Writes the loaded format, both paper kinds, as the rows of the open patient (KanjaRecord's
// number, trimmed in place): the old rows go, then the header and one row per item. All of it is
// one transaction; run inside the patient's save transaction (LabelMdb_BeginTrans) it goes or
// stays with the rest of the save. True when every row was written; otherwise nothing of it
// stays, a warning is shown and the answer is False. A `newPatient` has no old rows to look for
// (one just written into a database being built).
int16_t LtblLabelPrt_Write(bool newPatient = false);

// Loads the open patient's rows into the loaded format. Mode 1 shows the version notice and
// applies the rules of older versions (sheet sizes of 2.0.3, print orders before 2.1.4).
// True when the rows were loaded and the print order rebuilt; 1 when the patient has no rows:
// the common format is then in use (read again when an individual format was loaded); False
// when the rows could not be read, with the loaded format as it was before the call.
int16_t LtblLabelPrt_Read(int16_t mode);
// The name of the first field of the item of a format row that the row's text does not convert
// into, as a read of the row takes it (a number or truth value that is none), or whose number or
// truth value is not the text whole, as every store writes it ("144" followed by anything else);
// "" when every field converts, or the row is the header or of no item.
QString LabelPrtRow_UnconvertedField(const LabelPrtRowType &row);
// The name of the first value field of a format row whose text, whole as the row holds it, is no
// value its field takes (LabelPrtRecord_RefusedField: bounds that depend on the paper at their
// widest); "" when every one is, or the row is the header or of no item.
QString LabelPrtRow_RefusedField(const LabelPrtRowType &row);
// The item of a format row, its fields taken as a read of the row takes them; null for the header,
// a row of no item, or a row whose fields do not convert.
std::shared_ptr<LclsLabelPrtini_Item> LabelPrtRow_Item(const LabelPrtRowType &row);

// A format table as an access routine works on it: the current tblLabelPrt of the shared
// database, or that of an older version in a database of its own, with its own row buffer and
// as many ParaField columns as its layout has. An older table is only read (codes 0 and 11;
// other codes do nothing and answer True), and a number is looked for there as typed and as stored.
struct LabelPrtTable {
    platform::Database *database;
    int32_t fileNo;
    int32_t tableNo;
    QString table;
    LabelPrtRowType *row;
    platform::Recordset *recordset;
    int paraFields = 14;
    bool olderVersion = false;
};
// LtblLabelPrt_Access and LtblLabelPrt_Record on any format table.
int16_t LabelPrtTable_Access(const LabelPrtTable &t, int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo,
                             int16_t LabelSetNo, int16_t NextFlag, int16_t TestOnly);
void LabelPrtTable_Record(const LabelPrtTable &t, int16_t RecordOpeCode);

// LtblLabelPrt_Read on any format table, for the patient number given (trimmed in place). In a
// conversion the rules of older versions (mode 1) go without the notice, and a patient without
// rows, or with the header row alone, keeps the loaded format as it stands.
int16_t LabelPrtTable_Read(const LabelPrtTable &t, QString &KanjaNo, int16_t mode, bool conversion);

} // namespace soltena
