/*
 * Copies the patient, label and individual format tables row by row into numbered backup tables of
 * the same database. The name search comes first: it leaves the chosen name in a global that the
 * row writers read at each insert. A copy then walks the live table with its list routine, which
 * loads one row into the shared record buffer, and the writer inserts that buffer before the next
 * row replaces it. One common loop drives the three copies and returns True only if reading and
 * writing both reached the end.
 */
#include "admin/LtblBak.h"

#include "admin/Admintra.h"
#include "common/LSubMsg.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LtblLabelPrt.h"
#include "platform/system/runtime.h"

#include <functional>

namespace soltena {

using platform::False;
using platform::True;

platform::Recordset LtblKanjaBakRecordset;
platform::Recordset LtblLabelBakRecordset;
int32_t LabelPrtCount = 0;

namespace {

constexpr int32_t FileNoBak = 2001;
// Built like the other table numbers, as file number times 100 plus a table part: 2001 * 100 + 2 =
// 200102.
constexpr int32_t TableNoKanjaBak = 200102;
constexpr int32_t TableNoLabel01Bak = 200104;
constexpr int32_t TableNoLabelPrtBak = 200111;

int32_t bakListCount = 0; // the backup tables are only written; no list of them is read

// The name search of one backup table.
QString bakName(const QString &base, const QString &extension, QString &variable, const QString &extensionName,
                const QString &what, const std::function<int16_t(const QString &)> &exists)
{
    // The warnings share this beginning; the caller supplies the table's Japanese name and the
    // setting's name, so the user can see which setting to correct.
    const QString head = QStringLiteral("（警告）旧") + what + QStringLiteral("（同バージョン）の名前の拡張子指定");
    // An extension of blanks alone counts as empty. This exit comes before the search, so the
    // caller's global keeps its earlier name and only the returned empty string tells of the
    // failure.
    if (platform::Trim(extension).isEmpty()) {
        NoticeBox(head + u'(' + extensionName + QStringLiteral(")が、長さ０の文字列です。処理を中断します。"));
        return {};
    }
    // Every candidate is stored in the caller's global before it is tested, so a successful search
    // leaves the free name there. Any answer other than False counts as taken, which keeps a
    // doubtful name from being reused.
    const QString name = NumberedName_FirstFree(base + u'_' + extension + u'_', 999, [&](const QString &candidate) {
        variable = candidate;
        return exists(candidate) != False;
    });
    if (name.isEmpty())
        NoticeBox(head + QStringLiteral("が、９９９件に達しました。処理を中断します。"));
    return name;
}

// The copy of every row: the list of all rows, each written as it is loaded. A row that cannot
// be read or written ends the copy with False, so the table is never emptied after a partial copy.
int16_t copyRows(const QString &status, const std::function<int16_t()> &first, const std::function<int16_t()> &next,
                 const int32_t &count, const std::function<int16_t()> &write, bool counterFromZero)
{
    // `count` is a reference because the first list call may set it after the arguments are bound;
    // a copy by value would give the progress bar the old count.
    AdmintraStatus_Set(status);
    int16_t result = True;
    // An empty table gives List_NoRow here, skips the loop and counts as a complete copy.
    int16_t listed = first();
    if (listed == List_More && counterFromZero)
        DataProgressCount = 0;
    bool firstRow = true;
    while (result == True && listed != List_NoRow) {
        if (listed != List_More && listed != List_Last) {
            result = False; // the user gave up reading the table
            break;
        }
        // A failed write does not leave the loop at once, but it prevents the next read, and the
        // loop condition then ends the copy.
        if (write() != True)
            result = False;
        // The last row is written before this test, so it is copied as well. Asking for another
        // row after it is never needed.
        if (listed == List_Last)
            break;
        // The first and the last row do not move the bar.
        if (!firstRow) {
            // With five rows the bar moves for rows 2, 3 and 4: row 1 is held back by firstRow and
            // row 5 has already left the loop.
            DataProgress_SetMax(count);
            DataProgress_Step(10, true);
        }
        firstRow = false;
        if (result == True)
            listed = next();
    }
    // Reached on success and failure alike, because the loop ends by break or by its condition; a
    // return inside it would leave the status text standing.
    AdmintraStatus_Set({});
    return result;
}

KanjaTable kanjaBakTable(const QString &table)
{
    // The descriptor pairs the backup table's name with KanjaRecord, the live table's record
    // buffer, so a listed row can be inserted without copying it field by field. The recordset and
    // list count are separate, which keeps the live list's position undisturbed.
    return {&LabelMdbDatabase,      FileNoBak, TableNoKanjaBak, table, TblKanja_Columns(), &KanjaRecord,
            &LtblKanjaBakRecordset, &bakListCount};
}

Label01Table label01BakTable(const QString &table)
{
    // Same pairing for labels: the live row and record buffers with a recordset and count of their
    // own.
    return {&LabelMdbDatabase, FileNoBak, TableNoLabel01Bak, table, &Label01Row, &LabelRecord, &LtblLabelBakRecordset,
            &bakListCount};
}

TableRoutine labelPrtList()
{
    // Reads the live table, so it carries the live table's number; the insert sets the backup
    // number for itself.
    TableRoutine r{TableNoLabelPrt, LtblLabelPrtRecordset, [] { LtblLabelPrt_Record(RecordOpe_Load); },
                   [] { LtblLabelPrt_Record(RecordOpe_Clear); }, 0, {}};
    return r;
}

} // namespace

QString GetTblKanjaBakName_Func()
{
    return bakName(QStringLiteral("tblKanja"), iniTblKanjaBakExtend, TblKanjaBakName, QStringLiteral("iniTblKanjaBakExtend"),
                   QStringLiteral("患者テーブル"), [](const QString &n) { return LtblKanjaBak_Access(DbAccess_TableExists, n); });
}

QString GetTblLabel01BakName_Func()
{
    return bakName(QStringLiteral("tblLabel01"), iniTblLabelBakExtend, TblLabel01BakName,
                   QStringLiteral("iniTblLabelBakExtend"), QStringLiteral("ラベルテーブル"),
                   [](const QString &n) { return LtblLabelBak_Access(DbAccess_TableExists, n, QString(), 0); });
}

QString GetTblLabelPrtBakName_Func()
{
    return bakName(QStringLiteral("tblLabelPrt"), iniTblLabelPrtBakExtend, TblLabelPrtBakName,
                   QStringLiteral("iniTblLabelPrtBakExtend"), QStringLiteral("個別フォーマットテーブル"),
                   [](const QString &n) { return LtblLabelPrtBak_Access(DbAccess_TableExists, n); });
}

int16_t BackupTblKanja_Func()
{
    QString all;
    // Only the final argument differs between the two calls: 0 starts the list, 1 moves to the
    // following row. The progress count is not reset, so this copy continues from the value it
    // finds.
    return copyRows(
        QStringLiteral("患者テーブルのバックアップ作成中......"),
        [&] { return LtblKanja_Access(DbAccess_Select, 5, all, {}, {}, 0); },
        [&] { return LtblKanja_Access(DbAccess_Select, 5, all, {}, {}, 1); }, KanjaSelectCount, BackupKanjaRecord_Func,
        false);
}

int16_t BackupTblLabel01_Func()
{
    QString all;
    // Here the fifth argument separates starting (0) from advancing (1).
    return copyRows(
        QStringLiteral("ラベルテーブルのバックアップ作成中......"),
        [&] { return LtblLabel01_Access(DbAccess_Select, 2, all, 0, 0, 0); },
        [&] { return LtblLabel01_Access(DbAccess_Select, 2, all, 0, 1, 0); }, Label01SelectCount, BackupLabelRecord_Func,
        true);
}

int16_t BackupTblLabelPrt_Func()
{
    const TableRoutine list = labelPrtList();
    return copyRows(
        QStringLiteral("個別フォーマットテーブルのバックアップ作成中......"),
        [&] {
            // Ordering by the four columns gives the rows a fixed sequence. The call also fills
            // LabelPrtCount, which the loop then uses as the bar's maximum.
            return Table_ListFirst(list,
                                   QStringLiteral("SELECT * FROM %1 ORDER BY KanjaNo, LabelSetNo, PaperKubun, ItemCode")
                                       .arg(platform::daoQuoted(LabelMdbTableNames.tblLabelPrt)),
                                   {}, &LabelPrtCount);
        },
        [&] { return Table_ListNext(list); }, LabelPrtCount, BackupLabelPrtRecord_Func, true);
}

// Any result but True becomes False, the form the copy loop tests. TblKanjaBakName must already
// hold the chosen name.
int16_t BackupKanjaRecord_Func() { return LtblKanjaBak_Access(DbAccess_Insert, TblKanjaBakName) == True ? True : False; }

int16_t BackupLabelRecord_Func()
{
    // The store step must precede the insert and uses the listed row's own LabelRecSeq, so the
    // record belongs to the row being copied.
    LtblLabel01_Record(RecordOpe_Store, Label01Row.LabelRecSeq);
    return LtblLabelBak_Access(DbAccess_Insert, TblLabel01BakName, QStringLiteral("0"), Label01Row.LabelRecSeq) == True
               ? True
               : False;
}

int16_t BackupLabelPrtRecord_Func()
{
    return LtblLabelPrtBak_Access(DbAccess_Insert, TblLabelPrtBakName) == True ? True : False;
}

int16_t LtblKanjaBak_Access(int16_t DbAccessCode, const QString &table)
{
    // Only the existence test and the insert reach the shared table routine, which also handles
    // codes such as selection; other codes return True without touching the database.
    if (DbAccessCode != DbAccess_TableExists && DbAccessCode != DbAccess_Insert)
        return True;
    QString none;
    return KanjaTable_Access(kanjaBakTable(table), DbAccessCode, 0, none, {}, {}, 0);
}

int16_t LtblLabelBak_Access(int16_t DbAccessCode, const QString &table, const QString &KanjaNo, int16_t LabelRecSeq)
{
    if (DbAccessCode != DbAccess_TableExists && DbAccessCode != DbAccess_Insert)
        return True;
    QString number = KanjaNo; // plays no part in the insert
    return Label01Table_Access(label01BakTable(table), DbAccessCode, 0, number, LabelRecSeq, 0, 0);
}

int16_t LtblLabelPrtBak_Access(int16_t DbAccessCode, const QString &table)
{
    // Set before the code is examined, so an unsupported code changes the error numbers too,
    // although it does nothing else.
    ErrorFileNo = FileNoLabelMdb;
    ErrorTableNo = TableNoLabelPrtBak;
    switch (DbAccessCode) {
    case DbAccess_TableExists:
        return Table_Exists(TableNoLabelPrtBak, table);
    case DbAccess_Insert: {
        // Values are matched to columns by position: the four leading columns first, then the
        // ParaField texts in array order. A change to the order or number of fields in the table
        // definition must be repeated here.
        QVariantList values{LabelPrtRow.KanjaNo, LabelPrtRow.LabelSetNo, LabelPrtRow.PaperKubun, LabelPrtRow.ItemCode};
        for (const QString &field : LabelPrtRow.ParaField)
            values << field;
        const QStringList columns = TblLabelPrt_Definition(table).fieldNames();
        // Only a cancelled step gives False, and that False ends the copy.
        return LabelMdb_Step(TableNoLabelPrtBak, [&] { LabelMdbDatabase.Insert(table, columns, values); }).cancelled ? False
                                                                                                                       : True;
    }
    default:
        return True;
    }
}

} // namespace soltena
