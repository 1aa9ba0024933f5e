/*
 * Reads the patient tables of older versions and turns an old patient into the current
 * KanjaRecord. One constant OldKanja per version ties a column layout to a database, a record
 * buffer, a recordset and a count, and the public routines pass theirs to the shared access,
 * record and convert. A row is first loaded into the version's buffer and then converted from
 * there. The buffers are globals, so each load replaces the patient before, and the reader of the
 * old formats takes its number from the buffers of 2.1.3 and 2.1.4.
 */
#include "admin/LtblKanjaOldVersions.h"

#include "admin/LabelMdbOldVersions.h"
#include "common/LSub_Bas.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblSystem.h"
#include "platform/system/runtime.h"

namespace soltena {

KanjaRecordType KanjaRecord_1_0_0;
KanjaRecordType KanjaRecord_2_0_0;
KanjaRecordType KanjaRecord_2_1_3;
KanjaRecordType KanjaRecord_2_1_4;
int32_t KanjaCount_1_0_0 = 0;
int32_t KanjaCount_2_0_0 = 0;
int32_t KanjaCount_2_1_3 = 0;
int32_t KanjaCount_2_1_4 = 0;
platform::Recordset LtblKanjaRecordset_1_0_0;
platform::Recordset LtblKanjaRecordset_2_0_0;
platform::Recordset LtblKanjaRecordset_2_1_3;
platform::Recordset LtblKanjaRecordset_2_1_4;

namespace {

enum class Layout { V100, V200, V213 };

// Derives an old layout by taking the later columns out of today's list, which keeps the table's
// order: 16 columns, 15 without UsePrintPara, 10 when the five patient fields go too. A column
// added to TblKanja_Columns shows up in every old layout until it is removed here as well.
QStringList columnsOf(Layout layout)
{
    QStringList columns = TblKanja_Columns();
    if (layout != Layout::V213)
        columns.removeOne(QStringLiteral("UsePrintPara"));
    if (layout == Layout::V100)
        for (const char *added : {"KanjaSex", "KanjaBirthDate", "KanjaABO", "KanjaRH", "KaCode"})
            columns.removeOne(QString::fromLatin1(added));
    return columns;
}

Layout layoutOf(const QString &dataVersion)
{
    if (dataVersion == u"1.0.0")
        return Layout::V100;
    // The comparison is by text, which orders versions rightly while each part has one digit:
    // 2.0.3 and 2.1.2 sort before 2.1.3 and get V200, 2.1.3 and 2.1.4 get V213.
    return dataVersion < u"2.1.3" ? Layout::V200 : Layout::V213;
}

// A const OldKanja still gives write access: const fixes which objects the references name, not
// what those objects hold.
struct OldKanja {
    Layout layout;
    int32_t fileNo;
    platform::Database &database;
    KanjaRecordType &record;
    platform::Recordset &recordset;
    int32_t &count;

    // The old tables were written with the fixed name tblKanja.
    KanjaTable table() const
    {
        return {&database, fileNo,     OldTableNo(fileNo, 2), QStringLiteral("tblKanja"), columnsOf(layout),
                &record,   &recordset, &count,                true,                        nullptr};
    }
};

const OldKanja kanja100{Layout::V100, FileNoLabelMdb_1_0_0, LabelMdbDatabase_1_0_0, KanjaRecord_1_0_0,
                        LtblKanjaRecordset_1_0_0, KanjaCount_1_0_0};
const OldKanja kanja200{Layout::V200, FileNoLabelMdb_2_0_0, LabelMdbDatabase_2_0_0, KanjaRecord_2_0_0,
                        LtblKanjaRecordset_2_0_0, KanjaCount_2_0_0};
const OldKanja kanja213{Layout::V213, FileNoLabelMdb_2_1_3, LabelMdbDatabase_2_1_3, KanjaRecord_2_1_3,
                        LtblKanjaRecordset_2_1_3, KanjaCount_2_1_3};
// 2.1.4 has the columns of 2.1.3, so it shares the layout and differs in database, file number and
// buffers.
const OldKanja kanja214{Layout::V213, FileNoLabelMdb_2_1_4, LabelMdbDatabase_2_1_4, KanjaRecord_2_1_4,
                        LtblKanjaRecordset_2_1_4, KanjaCount_2_1_4};

int16_t access(const OldKanja &k, int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1,
               const QString &SearchText2, const QDateTime &SearchDate, int16_t NextFlag)
{
    // Set before the code is looked at, so both numbers change even for a code that does nothing.
    ErrorFileNo = k.fileNo;
    ErrorTableNo = OldTableNo(k.fileNo, 2);
    switch (DbAccessCode) {
    case DbAccess_Select:
    case DbAccess_Insert:
    case DbAccess_Update:
    case DbAccess_Delete:
        return KanjaTable_Access(k.table(), DbAccessCode, SelectKind, SearchText1, SearchText2, SearchDate, NextFlag);
    default:
        return platform::True;
    }
}

void record(const OldKanja &k, int16_t RecordOpeCode) { KanjaTable_Record(k.table(), RecordOpeCode); }

void convert(const OldKanja &k)
{
    KanjaRecordType &old = k.record;
    // Takes all fields at once; the lines below correct those whose form or presence depends on
    // the version.
    KanjaRecord = old;
    // The old buffer keeps the number as the old table holds it: the patient's old label and
    // format rows are found under that form, which trimming would lose.
    QString number = old.KanjaNo;
    KanjaRecord.KanjaNo = KanjaNo_Edit(number, 0);
    // The 1.0.0 table has no columns for these five, so they are emptied whatever the buffer
    // holds.
    if (k.layout == Layout::V100) {
        KanjaRecord.KanjaSex.clear();
        KanjaRecord.KanjaBirthDate.clear();
        KanjaRecord.KanjaABO.clear();
        KanjaRecord.KanjaRH.clear();
        KanjaRecord.KaCode.clear();
    }
    // Versions compare as text: the individual format came with 2.1.3.
    const bool formatKnown = k.layout == Layout::V213 && SystemRecord.DataVersion > QStringLiteral("2.1.2");
    // SystemRecord must hold the version of the old data by now: with 2.1.3 the flag is copied,
    // with 2.1.2 it becomes 0, and from the two older layouts it is 0 in any case.
    KanjaRecord.UsePrintPara = formatKnown ? old.UsePrintPara : 0;
}

} // namespace

void LtblKanjaOldVersions_Init()
{
    for (const OldKanja *k : {&kanja100, &kanja200, &kanja213, &kanja214}) {
        k->record = {};
        k->recordset = platform::Recordset();
        k->count = 0;
    }
}

int16_t LtblKanja_1_0_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                               const QDateTime &SearchDate, int16_t NextFlag)
{
    return access(kanja100, DbAccessCode, SelectKind, SearchText1, SearchText2, SearchDate, NextFlag);
}
int16_t LtblKanja_2_0_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                               const QDateTime &SearchDate, int16_t NextFlag)
{
    return access(kanja200, DbAccessCode, SelectKind, SearchText1, SearchText2, SearchDate, NextFlag);
}
int16_t LtblKanja_2_1_3_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                               const QDateTime &SearchDate, int16_t NextFlag)
{
    return access(kanja213, DbAccessCode, SelectKind, SearchText1, SearchText2, SearchDate, NextFlag);
}
int16_t LtblKanja_2_1_4_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                               const QDateTime &SearchDate, int16_t NextFlag)
{
    return access(kanja214, DbAccessCode, SelectKind, SearchText1, SearchText2, SearchDate, NextFlag);
}

void LtblKanja_1_0_0_Record(int16_t RecordOpeCode) { record(kanja100, RecordOpeCode); }
void LtblKanja_2_0_0_Record(int16_t RecordOpeCode) { record(kanja200, RecordOpeCode); }
void LtblKanja_2_1_3_Record(int16_t RecordOpeCode) { record(kanja213, RecordOpeCode); }
void LtblKanja_2_1_4_Record(int16_t RecordOpeCode) { record(kanja214, RecordOpeCode); }

void LtblKanja_1_0_0_Convert() { convert(kanja100); }
void LtblKanja_2_0_0_Convert() { convert(kanja200); }
void LtblKanja_2_1_3_Convert() { convert(kanja213); }
void LtblKanja_2_1_4_Convert() { convert(kanja214); }

// For example, 2.1.0 goes through V200 and gives 15 columns.
QStringList LtblKanja_OldColumns(const QString &dataVersion) { return columnsOf(layoutOf(dataVersion)); }

} // namespace soltena
