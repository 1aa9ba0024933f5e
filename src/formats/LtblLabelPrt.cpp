#include "formats/LtblLabelPrt.h"

#include "formats/LabelPrtBounds.h"
#include "formats/LabelPrtTexts.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "platform/files/codepage.h"
#include "platform/system/runtime.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace soltena {

using platform::False;
using platform::True;

LabelPrtRowType LabelPrtRow;
platform::Recordset LtblLabelPrtRecordset;
int16_t IndividualFormatVersionDiffers = False;
int16_t IndividualFormatSizeGapConvert = False;
int16_t IndividualFormatPrintOrderUpgrade = False;
int16_t KanjaNotFound = False;

namespace {

const platform::TableDef &labelPrtDefinition()
{
    static const platform::TableDef def = TblLabelPrt_Definition(QString());
    return def;
}

const QStringList &labelPrtColumns()
{
    static const QStringList columns = labelPrtDefinition().fieldNames();
    return columns;
}

// A key value as the table holds it: cut to its column's width.
QString fitted(const QString &text, const char *column)
{
    return platform::cp932Left(text, labelPrtDefinition().field(QString::fromLatin1(column))->size);
}

QVariantList rowValues()
{
    QVariantList values{LabelPrtRow.KanjaNo, LabelPrtRow.LabelSetNo, LabelPrtRow.PaperKubun, LabelPrtRow.ItemCode};
    values.reserve(4 + qsizetype(std::size(LabelPrtRow.ParaField)));
    for (const QString &field : LabelPrtRow.ParaField)
        values << field;
    return values;
}

// The columns a layout has: the key columns and its ParaField columns.
void loadRow(const LabelPrtTable &t)
{
    const platform::Recordset &rs = *t.recordset;
    const QStringList &columns = labelPrtColumns();
    const ColumnValues read;
    LabelPrtRowType row;
    row.KanjaNo = read.text(rs.Fields(columns[0]));
    row.LabelSetNo = read.integer(rs.Fields(columns[1]));
    row.PaperKubun = read.text(rs.Fields(columns[2]));
    row.ItemCode = read.text(rs.Fields(columns[3]));
    for (int n = 0; n < t.paraFields; ++n)
        row.ParaField[n] = read.text(rs.Fields(columns[4 + n]));
    *t.row = row;
}

LabelPrtTable currentTable()
{
    return {&LabelMdbDatabase, FileNoLabelMdb, TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt, &LabelPrtRow,
            &LtblLabelPrtRecordset, 14, false};
}

enum class Inserted { Yes, KeyTaken, Failed };

Inserted insertRow()
{
    std::optional<platform::PlatformError> skipped;
    const StepOutcome o = LabelMdb_Step(
        TableNoLabelPrt,
        [&] {
            try {
                LabelMdbDatabase.Insert(LabelMdbTableNames.tblLabelPrt, labelPrtColumns(), rowValues());
            } catch (const platform::PlatformError &e) {
                if (e.number() == platform::daoSyntaxError)
                    skipped = e;
                throw;
            }
        },
        {platform::daoDuplicateKey, platform::daoSyntaxError});
    if (o.cancelled)
        return Inserted::Failed;
    if (skipped) {
        // A row the engine cannot take is reported with the patient's number; the caller learns
        // of it by the False answer.
        Table_SkipMessage(*skipped, LabelPrtRow.KanjaNo);
        return Inserted::Failed;
    }
    return o.passedError == platform::daoDuplicateKey ? Inserted::KeyTaken : Inserted::Yes;
}

} // namespace

void LtblLabelPrt_Init()
{
    LabelPrtRow = {};
    LtblLabelPrtRecordset = platform::Recordset();
    IndividualFormatVersionDiffers = False;
    IndividualFormatSizeGapConvert = False;
    IndividualFormatPrintOrderUpgrade = False;
    KanjaNotFound = False;
}

void LtblLabelPrt_Record(int16_t RecordOpeCode) { LabelPrtTable_Record(currentTable(), RecordOpeCode); }

int16_t LtblLabelPrt_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelSetNo,
                            int16_t NextFlag, int16_t TestOnly)
{
    return LabelPrtTable_Access(currentTable(), DbAccessCode, SelectKind, KanjaNo, LabelSetNo, NextFlag, TestOnly);
}

void LabelPrtTable_Record(const LabelPrtTable &t, int16_t RecordOpeCode)
{
    if (RecordOpeCode == RecordOpe_Clear)
        *t.row = {};
    else if (RecordOpeCode == RecordOpe_Load)
        loadRow(t);
}

int16_t LabelPrtTable_Access(const LabelPrtTable &t, int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo,
                             int16_t LabelSetNo, int16_t NextFlag, int16_t TestOnly)
{
    ErrorFileNo = t.fileNo;
    ErrorTableNo = t.tableNo;
    const QString table = platform::daoQuoted(t.table);
    const auto load = [&t] { LabelPrtTable_Record(t, RecordOpe_Load); };
    const auto clear = [&t] { LabelPrtTable_Record(t, RecordOpe_Clear); };
    // A select names the number it looked for, an update the number of its row.
    const auto skippedNumber = [&KanjaNo](const platform::PlatformError &e) { Table_SkipMessage(e, KanjaNo); };
    const auto skippedRow = [&t](const platform::PlatformError &e) { Table_SkipMessage(e, t.row->KanjaNo); };
    TableRoutine r{t.tableNo, *t.recordset, load, clear, platform::daoSyntaxError, skippedNumber};
    r.database = t.database;
    r.fileNo = t.fileNo;
    if (t.olderVersion && DbAccessCode != DbAccess_TableExists && DbAccessCode != DbAccess_Select)
        return True;
    switch (DbAccessCode) {
    case DbAccess_TableExists:
        return Table_Exists(t.tableNo, t.table, *t.database, t.fileNo);
    case DbAccess_Select:
        if (SelectKind == 1) {
            const auto nothing = [] {};
            TableRoutine one = r;
            one.load = TestOnly ? std::function<void()>(nothing) : load;
            one.clear = TestOnly ? std::function<void()>(nothing) : clear;
            const platform::DaoCondition number = LabelMdb_KanjaNoMatch(KanjaNo, t.olderVersion);
            QVariantList params = number.params;
            params << LabelSetNo;
            return Table_SelectOne(one,
                                   QStringLiteral("SELECT * FROM %1 WHERE %2 AND LabelSetNo = ? "
                                                  "ORDER BY PaperKubun ASC, ItemCode ASC")
                                       .arg(table, number.sql),
                                   params);
        }
        if (NextFlag != 0)
            return Table_ListNext(r);
        if (SelectKind == 2) {
            // The whole number is the key, not a prefix: an empty number lists nothing.
            const platform::DaoCondition number = LabelMdb_KanjaNoMatch(KanjaNo, t.olderVersion);
            return Table_ListFirst(
                r, QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY PaperKubun ASC, ItemCode ASC").arg(table, number.sql),
                number.params);
        }
        return True;
    case DbAccess_Insert:
        // A key that is there already answers False without a box.
        return insertRow() == Inserted::Yes ? True : False;
    case DbAccess_Update:
        r.skipped = skippedRow;
        return Table_ChangeRows(r, [] {
            return LabelMdbDatabase.Update(LabelMdbTableNames.tblLabelPrt, labelPrtColumns(), rowValues(),
                                    QStringLiteral("KanjaNo = ? AND LabelSetNo = ? AND PaperKubun = ? AND ItemCode = ?"),
                                    {fitted(LabelPrtRow.KanjaNo, "KanjaNo"), LabelPrtRow.LabelSetNo,
                                     fitted(LabelPrtRow.PaperKubun, "PaperKubun"), fitted(LabelPrtRow.ItemCode, "ItemCode")});
        });
    case DbAccess_Delete:
        return Table_DeletePatient(r, LabelMdbTableNames.tblLabelPrt, KanjaNo);
    default:
        return True;
    }
}

// ---- Converters from the loaded items to rows ----

namespace {

// The item of the converter's own family under the key, into LabelPrtRow through its text record.
int16_t itemToRow(LabelPrtFamily family, int16_t renewOpeCode, const QString &key, const char *procedureText)
{
    if (renewOpeCode != 2)
        return True;
    if (LabelPrtFamily_Of(QStringView(key).mid(1, 2)) != family || !LabelPrtItem_Find(key) ||
        !LabelPrtini_ItemToRecord(key, procedureText))
        return False;
    // The row carries the item's text record field for field.
    const LabelPrtRecord &record = *LabelPrtFamily_Record(family).buffer;
    LabelPrtRow.PaperKubun = record.PaperKubun();
    LabelPrtRow.ItemCode = record.ItemCode();
    for (int n = 0; n < 14; ++n)
        LabelPrtRow.ParaField[n] = record.P(n);
    return True;
}

} // namespace

int16_t LtblLabelPrt_Paper_Renew(int16_t RenewOpeCode, const QString &key)
{
    return itemToRow(LabelPrtFamily::Paper, RenewOpeCode, key,
                     "  ( ここは 「個別フォーマットテーブル／用紙設定クラスオブジェクトの更新関数」内です。) ");
}
int16_t LtblLabelPrt_String_Renew(int16_t RenewOpeCode, const QString &key)
{
    return itemToRow(LabelPrtFamily::String, RenewOpeCode, key,
                     "  ( ここは 「個別フォーマットテーブル／文字列設定クラスオブジェクトの更新関数」内です。) ");
}
int16_t LtblLabelPrt_Line_Renew(int16_t RenewOpeCode, const QString &key)
{
    return itemToRow(LabelPrtFamily::Line, RenewOpeCode, key,
                     "  ( ここは 「個別フォーマットテーブル／線・長方形設定クラスオブジェクトの更新関数」内です。) ");
}
int16_t LtblLabelPrt_Circle_Renew(int16_t RenewOpeCode, const QString &key)
{
    return itemToRow(LabelPrtFamily::Circle, RenewOpeCode, key,
                     "  ( ここは 「個別フォーマットテーブル／円設定クラスオブジェクトの更新関数」内です。) ");
}
int16_t LtblLabelPrt_Picture_Renew(int16_t RenewOpeCode, const QString &key)
{
    return itemToRow(LabelPrtFamily::Picture, RenewOpeCode, key,
                     "  ( ここは 「個別フォーマットテーブル／画像設定クラスオブジェクトの更新関数」内です。) ");
}

// ---- Writer and reader ----

namespace {

// The converter of an item code's family; null for codes of no family.
using Converter = int16_t (*)(int16_t, const QString &);
Converter converterOf(LabelPrtFamily family)
{
    switch (family) {
    case LabelPrtFamily::Paper: return LtblLabelPrt_Paper_Renew;
    case LabelPrtFamily::String: return LtblLabelPrt_String_Renew;
    case LabelPrtFamily::Line: return LtblLabelPrt_Line_Renew;
    case LabelPrtFamily::Circle: return LtblLabelPrt_Circle_Renew;
    case LabelPrtFamily::Picture: return LtblLabelPrt_Picture_Renew;
    default: return nullptr;
    }
}

// Inserts LabelPrtRow, or updates it when its key is there already. An insert that failed for
// any other reason is a failure: an update would find no row and still answer True.
bool storeRow()
{
    ErrorFileNo = FileNoLabelMdb;
    ErrorTableNo = TableNoLabelPrt;
    switch (insertRow()) {
    case Inserted::Yes:
        return true;
    case Inserted::KeyTaken: {
        QString unused;
        return LtblLabelPrt_Access(DbAccess_Update, 0, unused, 0, 0, 0) == True;
    }
    default:
        return false;
    }
}

bool writeRows(bool newPatient)
{
    // A delete that finds no row answers False, so the rows are only deleted when there are some.
    const long long stored =
        newPatient ? 0 : LabelMdb_PatientRows(TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt, KanjaRecord.KanjaNo);
    if (stored < 0 || (stored > 0 && LtblLabelPrt_Access(DbAccess_Delete, 0, KanjaRecord.KanjaNo, 0, 0, 0) != True))
        return false;
    LtblLabelPrt_Record(RecordOpe_Clear);
    // The rows carry the number in the form every statement looks for (blank-padded numbers
    // keep their blanks), so the selects and the delete find them.
    LabelPrtRow.KanjaNo = LabelMdb_KanjaNoKey(KanjaRecord.KanjaNo);
    LabelPrtRow.LabelSetNo = 0;
    LabelPrtRow.PaperKubun = QStringLiteral("0");
    LabelPrtRow.ItemCode = QStringLiteral("-1");
    LabelPrtRow.ParaField[0] = ProgramVersion;
    if (!storeRow())
        return false;
    // Name plate before label, each in code order; KanjaNo and LabelSetNo stay the header's.
    // The keys of every code with a family, made once: a version-up writes many formats.
    struct Coded {
        QString key;
        Converter convert;
    };
    static const std::vector<Coded> codes = [] {
        std::vector<Coded> all;
        for (int kind = 1; kind <= 2; ++kind)
            for (int code = 0; code <= 93; ++code) {
                const QString itemCode = platform::Digits2(code);
                if (const Converter convert = converterOf(LabelPrtFamily_Of(itemCode)))
                    all.push_back({QString::number(kind) + itemCode, convert});
            }
        return all;
    }();
    for (const Coded &c : codes) {
        if (!LabelPrtItem_Find(c.key))
            continue;
        // An item that exists but cannot be converted would leave the format incomplete.
        if (c.convert(2, c.key) != True || !storeRow())
            return false;
    }
    return true;
}

bool isHeader(const LabelPrtRowType &row) { return row.PaperKubun == u"0" && row.ItemCode == u"-1"; }

// The version rules of a header row, and the marks of the individual format they set.
void takeHeader(const LabelPrtRowType &row, int16_t mode, bool notice)
{
    LabelPrtRecVersion.setPaperKubun(row.PaperKubun);
    LabelPrtRecVersion.setItemCode(row.ItemCode);
    LabelPrtRecVersion.setP(0, row.ParaField[0]);
    const QString version = row.ParaField[0];
    IndividualFormatVersionDiffers = False;
    IndividualFormatSizeGapConvert = False;
    IndividualFormatPrintOrderUpgrade = False;
    if (version != ProgramVersion && mode == 1) {
        IndividualFormatVersionDiffers = True;
        if (notice)
            NoticeBox(QStringLiteral("個別フォーマットのバージョンが異なります。") + CrLf + CrLf +
                      QStringLiteral("    個別フォーマットバージョン= ") + version + CrLf +
                      QStringLiteral("    通常このままで、正常動作が可能です。") + CrLf + CrLf + CrLf +
                      QStringLiteral("このまま、本データを「保存」すれば、個別フォーマットをバージョンアップできます。"));
        if (version == u"2.0.3" && ProgramVersion >= u"2.1.0")
            IndividualFormatSizeGapConvert = True;
        if (ProgramVersion >= u"2.1.4" && version <= u"2.1.3")
            IndividualFormatPrintOrderUpgrade = True;
    }
    // Whether the common format stays loaded is the items' matter: a header alone brings none.
}

// The family of an item row; Version or None for rows of no item.
LabelPrtFamily itemFamily(const LabelPrtRowType &row) { return LabelPrtFamily_Of(row.ItemCode); }

void rowToRecord(const LabelPrtRowType &row, LabelPrtRecord &record)
{
    record.setPaperKubun(row.PaperKubun);
    record.setItemCode(row.ItemCode);
    for (int n = 0; n < 14; ++n)
        record.setP(n, row.ParaField[n]);
}

// How an item row was taken.
enum class RowTaken { Taken, Failed, OutOfBounds };

// An item row into its family's record, then into its loaded item. Failed after Cancel in the
// update function's box; OutOfBounds for a row holding a number its field cannot hold.
RowTaken takeItem(const LabelPrtRowType &row)
{
    const LabelPrtFamily family = itemFamily(row);
    if (family == LabelPrtFamily::Version || family == LabelPrtFamily::None)
        return RowTaken::Taken;
    // Each value is judged whole, as the row holds it, before the buffer's widths cut it.
    LabelPrtRecord whole;
    rowToRecord(row, whole);
    // A row of an item the format does not have is passed over, whatever it holds.
    if (!LabelPrtItem_Find(row.PaperKubun.trimmed() + row.ItemCode.trimmed()))
        return RowTaken::Taken;
    if (!LabelPrtRecord_RefusedField(family, whole).isEmpty())
        return RowTaken::OutOfBounds;
    const LabelPrtFamilyRecord target = LabelPrtFamily_Record(family);
    LabelPrtRecord &record = *target.buffer;
    rowToRecord(row, record);
    if (family == LabelPrtFamily::Paper && IndividualFormatSizeGapConvert == True)
        LabelPrtRecPaper_SizeGap_Convert();
    // A row holding a number its field cannot hold is refused with the bounds' box, never met as
    // a type error of the update function.
    if (int error = 0; !LabelPrtFamily_RecordConverts(family, &error))
        return error == platform::errOverflow ? RowTaken::OutOfBounds : RowTaken::Failed;
    return target.renew(1, QString()) ? RowTaken::Taken : RowTaken::Failed;
}

void readFailed()
{
    NoticeBox(QStringLiteral("（警告）個別フォーマットテーブルの読み込みに失敗しました。処理を中断します。"));
}

// A patient without format rows uses the common format, not the format another patient left.
bool commonFormatInUse()
{
    if (CommonFormatLoaded == 1)
        return true;
    if (!CommonFileLabelPrtIni.isEmpty())
        CurrentFileLabelPrtIni = CommonFileLabelPrtIni;
    return LabelPrtini_Read(1);
}

} // namespace

int16_t LtblLabelPrt_Write(bool newPatient)
{
    // What the reader would refuse is never stored: the patient's rows stay as they are.
    const QString source = QStringLiteral("個別フォーマットテーブル");
    const QString owner = QStringLiteral("患者番号= ") + platform::Trim(KanjaRecord.KanjaNo);
    // Nor a text longer than its column: the database would keep only its head.
    if (!LabelPrtStore_Accepted(LabelPrtStore::Rows, source, owner))
        return False;
    bool written = LabelMdb_BeginTrans() == True;
    if (written) {
        written = writeRows(newPatient);
        if (written)
            written = LabelMdb_CommitTrans() == True;
        // A database that is not open began no transaction to roll back.
        if (!written && LabelMdbOpenF == True)
            LabelMdb_Rollback();
    }
    if (written)
        return True;
    NoticeBox(QStringLiteral("（警告）個別フォーマットテーブルの書き込みに失敗しました。処理を中断します。"));
    return False;
}

namespace {

// The record of an item row, in its family's field widths; none for the header or a row of no item.
std::optional<LabelPrtRecord> itemRecord(const LabelPrtRowType &row)
{
    const LabelPrtFamily family = itemFamily(row);
    if (family == LabelPrtFamily::Version || family == LabelPrtFamily::None)
        return std::nullopt;
    LabelPrtRecord record = *LabelPrtFamily_Record(family).buffer;
    rowToRecord(row, record);
    return record;
}

} // namespace

QString LabelPrtRow_UnconvertedField(const LabelPrtRowType &row)
{
    const LabelPrtFamily family = itemFamily(row);
    if (family == LabelPrtFamily::Version || family == LabelPrtFamily::None)
        return {};
    // Judged whole, as the row holds it: the buffer's widths would cut a number or truth value grown
    // by a column boundary moved in the file ("1" read as "1Ｍ"), or "-1" to "-".
    LabelPrtRecord whole;
    rowToRecord(row, whole);
    return LabelPrtRecord_UnconvertedField(family, whole, true);
}

QString LabelPrtRow_RefusedField(const LabelPrtRowType &row)
{
    const LabelPrtFamily family = itemFamily(row);
    if (family == LabelPrtFamily::Version || family == LabelPrtFamily::None)
        return {};
    LabelPrtRecord whole;
    rowToRecord(row, whole);
    return LabelPrtRecord_RefusedField(family, whole);
}

std::shared_ptr<LclsLabelPrtini_Item> LabelPrtRow_Item(const LabelPrtRowType &row)
{
    const std::optional<LabelPrtRecord> record = itemRecord(row);
    return record ? LabelPrtRecord_Item(itemFamily(row), *record) : nullptr;
}

int16_t LtblLabelPrt_Read(int16_t mode, bool *refused)
{
    return LabelPrtTable_Read(currentTable(), KanjaRecord.KanjaNo, mode, false, refused);
}

int16_t LabelPrtTable_Read(const LabelPrtTable &t, QString &KanjaNo, int16_t mode, bool conversion, bool *refused)
{
    if (refused)
        *refused = false;
    LabelPrtTable_Record(t, RecordOpe_Clear);
    int16_t fetched = LabelPrtTable_Access(t, DbAccess_Select, 2, KanjaNo, 0, 0, 0);
    if (fetched == List_NoRow && conversion)
        return List_NoRow;
    if (fetched == List_NoRow) {
        if (KanjaNotFound == False)
            NoticeBox(QStringLiteral("個別フォーマットは存在しません。") + CrLf +
                      QStringLiteral("共通フォーマットを個別フォーマットにコピーして使用します。"));
        return commonFormatInUse() ? static_cast<int16_t>(List_NoRow) : False;
    }

    // Every row is fetched before any is loaded, so a failed fetch leaves the format untouched.
    std::vector<LabelPrtRowType> rows;
    while (fetched == List_More || fetched == List_Last) {
        rows.push_back(*t.row);
        if (fetched == List_Last)
            break;
        fetched = LabelPrtTable_Access(t, DbAccess_Select, 0, KanjaNo, 0, -1, 0);
    }
    if (fetched != List_Last) {
        readFailed();
        return False;
    }

    const bool anyItem = std::any_of(rows.begin(), rows.end(), [](const LabelPrtRowType &row) { return !isHeader(row); });
    if (!anyItem && !conversion && !commonFormatInUse())
        return False;

    // What the reader sets beside the items is put back with them when a load fails.
    LabelPrtItemsSnapshot before;
    before.keep(IndividualFormatVersionDiffers).keep(IndividualFormatSizeGapConvert);
    before.keep(IndividualFormatPrintOrderUpgrade).keep(CommonFormatLoaded).keep(LabelPrtRecVersion);
    // Marks left by another patient's rows never apply to these.
    IndividualFormatVersionDiffers = False;
    IndividualFormatSizeGapConvert = False;
    IndividualFormatPrintOrderUpgrade = False;
    if (anyItem)
        CommonFormatLoaded = False;
    // Rows beyond what a format holds are refused whole, with their one box: the format in use stays.
    const QString source = QStringLiteral("個別フォーマットテーブル");
    const auto place = [&](const QString &key3) {
        return QStringLiteral("患者番号= ") + KanjaNo + QStringLiteral("    項目= ") + key3;
    };
    for (const LabelPrtRowType &row : rows) {
        if (isHeader(row)) {
            takeHeader(row, mode, !conversion);
            continue;
        }
        const RowTaken taken = takeItem(row);
        if (taken == RowTaken::Taken)
            continue;
        before.restore();
        if (taken == RowTaken::OutOfBounds) {
            LabelPrtLoad_Refuse(source, place(row.PaperKubun.trimmed() + row.ItemCode.trimmed()));
            if (refused)
                *refused = true;
        } else {
            readFailed();
        }
        return False;
    }
    if (!LabelPrtLoad_Accepted(LabelPrtStore::Rows, source, place)) {
        before.restore();
        if (refused)
            *refused = true;
        return False;
    }
    if (IndividualFormatPrintOrderUpgrade == True)
        LabelPrtini_PrintOrder_Upgrade();
    LabelPrtini_PrintOrder_Make();
    return True;
}

} // namespace soltena
