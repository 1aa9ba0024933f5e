#pragma once
// The patient table tblKanja and the record buffer of the open patient.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/db/dao.h"

namespace soltena {

// The 16 fields of a patient, in the column order of tblKanja.
struct KanjaRecordType {
    QString KanjaNo;        // 10, the stored form (KanjaNo_Edit)
    QString KanjaKanaName;  // 20
    QString KanjaName;      // 20
    QString KanjaSex;       // 1
    QString KanjaBirthDate; // 10, "yyyy/mm/dd"
    QString KanjaABO;       // 2
    QString KanjaRH;        // 1
    QString KaCode;         // 4
    QString BumonCode;      // 4
    QString HeyaNo;         // 4
    QString BedNo;          // 4
    QString NyuinDate;      // 10
    QString TaiinDate;      // 10
    int16_t UsePrintPara = 0; // 1 individual format, 0 common format
    QDateTime LastModifiedDate;
    QDateTime LabelLastOutputDate;
};
extern KanjaRecordType KanjaRecord;
// Record count of the last list by number (kind 5), right after it was opened.
extern int32_t KanjaSelectCount;
// Whether the open patient has an individual format; every clear of KanjaRecord sets it to 0,
// the main window's patient read sets it.
extern int16_t IndividualFormatExists;
// The routine's current recordset: the result of its last select, which carries a list walk.
extern platform::Recordset LtblKanjaRecordset;

// Cleared record (without looking at the parameters), no recordset, count 0.
void LtblKanja_Init();

// DbAccessCode 0: True when tblKanja exists (False for a closed database, without a box).
// 11 with SelectKind: 1 one patient by number (SearchText1, trimmed in place); 2 list by kana
// name prefix; 3 the same with the last label output on or after the day of SearchDate; 4 list
// by section-code prefix (SearchText1) and room prefix (SearchText2) and the date; 5 list by
// number prefix. With NextFlag non-zero kinds 2 to 5 load the next row of the current list.
// 13 inserts KanjaRecord, 14 updates the row of KanjaRecord.KanjaNo, 15 deletes the row of
// SearchText1 (trimmed in place). Results as every table routine: True/False, or List_NoRow,
// List_More, List_Last; False after Cancel in the error box.
int16_t LtblKanja_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                         const QDateTime &SearchDate, int16_t NextFlag);
// 0 clears KanjaRecord (UsePrintPara from the parameter, both dates now), 1 loads it from the
// current row.
void LtblKanja_Record(int16_t RecordOpeCode);

// A patient table as an access routine works on it: the current tblKanja of the shared database,
// or the patient table of an older version in a database of its own, whose layout has some of
// tblKanja's columns (in tblKanja's order). In an older table a number is looked for as typed
// and as stored, and a list by number counts all its rows.
struct KanjaTable {
    platform::Database *database;
    int32_t fileNo;
    int32_t tableNo;
    QString table;
    QStringList columns;
    KanjaRecordType *record;
    platform::Recordset *recordset;
    int32_t *listCount; // record count of the last list by number (kind 5)
    bool olderVersion = false;
    int16_t *formatExists = nullptr; // cleared with the record
    bool selectsColumns = false;     // selects `columns` alone, not every column of the table
};
// tblKanja of the shared database with its rows loaded into a record and recordset of the
// caller's own: a list walk or a search leaves the open patient's KanjaRecord alone.
KanjaTable LtblKanja_Table(KanjaRecordType &record, platform::Recordset &recordset);
// The same for the lines of a search list: only the number, the names, the section and the room
// are read (a list's first screen reads no more than it shows).
KanjaTable LtblKanja_ListTable(KanjaRecordType &record, platform::Recordset &recordset);
// A patient looked up by number (select kind 1 into KanjaRecord): found, missing (the record
// cleared), or the read failed (Cancel in the error box).
enum class KanjaLookup { Found, Missing, Failed };
KanjaLookup LtblKanja_Lookup(QString &number);
// The columns of tblKanja, in order.
const QStringList &TblKanja_Columns();
// The record as tblKanja gives it back once written (texts cut to their columns, dates to the
// second), and the columns whose values so written differ between two records: what a save of
// `now` over `stored` would change. Every judgement of a change of the patient rests on these.
KanjaRecordType KanjaRecord_AsStored(const KanjaRecordType &record);
QStringList KanjaRecord_ChangedColumns(const KanjaRecordType &now, const KanjaRecordType &stored);
// A list of patients as the list selects make it, for a list that reads its rows in blocks as
// they are shown: the statement's conditions with their values (written for the select of its
// rows and for its count, which look for them through different indexes), its order, and at
// most `limit` rows (-1: every row).
struct KanjaList {
    QString where;
    QString countWhere;
    QVariantList params;
    QString order;
    int32_t limit = -1;
};
// The list of select kind 2, 3 or 4 with the same search values (kind 4 for any other kind).
KanjaList KanjaList_Of(int16_t SelectKind, const QString &SearchText1, const QString &SearchText2,
                       const QDateTime &SearchDate);
// Only the patients of the list who have a room.
KanjaList KanjaList_WithRoom(KanjaList list);
// Rows of the list (within its limit); -1 after Cancel in the error box.
long long KanjaList_Count(const KanjaTable &t, const KanjaList &list);
// At most `rows` rows of the list from `offset` on, in its order, each loaded into the table's
// record for `row`; false after Cancel in the error box.
bool KanjaList_Rows(const KanjaTable &t, const KanjaList &list, long long offset, int rows,
                    const std::function<void(const KanjaRecordType &)> &row);
// The stored numbers of the list's rows in its order; nothing after Cancel in the error box.
std::optional<QStringList> KanjaList_Numbers(const KanjaTable &t, const KanjaList &list);
// The rows of these stored numbers (those still stored, in no order), each loaded into the
// table's record for `row`; false after Cancel in the error box.
bool KanjaList_RowsOf(const KanjaTable &t, const QStringList &numbers,
                      const std::function<void(const KanjaRecordType &)> &row);
// LtblKanja_Access and LtblKanja_Record on any patient table.
int16_t KanjaTable_Access(const KanjaTable &t, int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1,
                          const QString &SearchText2, const QDateTime &SearchDate, int16_t NextFlag);
void KanjaTable_Record(const KanjaTable &t, int16_t RecordOpeCode);

} // namespace soltena
