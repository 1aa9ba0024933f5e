#include "admin/LabelMdbOldVersions.h"

#include "admin/Admintra.h"
#include "admin/LtblKanjaOldVersions.h"
#include "admin/LtblLabelOldVersions.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblSystem.h"
#include "formats/LabelPrtBounds.h"
#include "formats/LabelPrtTexts.h"
#include "formats/LclsLabelPrtini.h"
#include "formats/LSubPrt.h"
#include "formats/LtblLabelPrt.h"
#include "common/LFileAccess.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "common/LSubMsg.h"
#include "datastore/LabelMdb.h"
#include "platform/files/codepage.h"
#include "platform/system/datetime.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace soltena {

using platform::False;
using platform::True;

platform::Workspace LabelMdbWorkspace_1_0_0;
platform::Workspace LabelMdbWorkspace_2_0_0;
platform::Workspace LabelMdbWorkspace_2_1_3;
platform::Workspace LabelMdbWorkspace_2_1_4;
platform::Database LabelMdbDatabase_1_0_0;
platform::Database LabelMdbDatabase_2_0_0;
platform::Database LabelMdbDatabase_2_1_3;
platform::Database LabelMdbDatabase_2_1_4;
int16_t LabelMdbOpenF_1_0_0 = False;
int16_t LabelMdbOpenF_2_0_0 = False;
int16_t LabelMdbOpenF_2_1_3 = False;
int16_t LabelMdbOpenF_2_1_4 = False;

namespace {

struct OldDatabase {
    const char *workspaceName;
    int32_t fileNo;
    platform::Workspace &workspace;
    platform::Database &database;
    int16_t &openF;
};

const OldDatabase mdb100{"LabelMdb_1_0_0", FileNoLabelMdb_1_0_0, LabelMdbWorkspace_1_0_0, LabelMdbDatabase_1_0_0,
                         LabelMdbOpenF_1_0_0};
const OldDatabase mdb200{"LabelMdb_2_0_0", FileNoLabelMdb_2_0_0, LabelMdbWorkspace_2_0_0, LabelMdbDatabase_2_0_0,
                         LabelMdbOpenF_2_0_0};
const OldDatabase mdb213{"LabelMdb_2_1_3", FileNoLabelMdb_2_1_3, LabelMdbWorkspace_2_1_3, LabelMdbDatabase_2_1_3,
                         LabelMdbOpenF_2_1_3};
const OldDatabase mdb214{"LabelMdb_214", FileNoLabelMdb_2_1_4, LabelMdbWorkspace_2_1_4, LabelMdbDatabase_2_1_4,
                         LabelMdbOpenF_2_1_4};

int16_t stepResult(const StepOutcome &o) { return o.cancelled ? False : True; }

// A database without the system's version and patient tables is of another system: nothing of
// it can be carried over, and it is left as it is.
void refuseOtherSystems(platform::Database &db, const QString &location)
{
    const QStringList tables = db.TableNames();
    if (tables.contains(QStringLiteral("tblSystem"), Qt::CaseInsensitive) &&
        tables.contains(QStringLiteral("tblKanja"), Qt::CaseInsensitive))
        return;
    db.Close();
    db = platform::Database();
    throw platform::PlatformError(
        platform::daoUnrecognizedFormat,
        QStringLiteral("データベース '%1' はこのシステムのデータベースではありません（tblSystem と tblKanja がありません）。"
                       "ファイルは変更していません。")
            .arg(platform::databaseShownName(location)));
}

// The tables of this system's database in the layout of a data version, with their columns.
std::vector<std::pair<QString, QStringList>> oldLayout(const QString &version)
{
    std::vector<std::pair<QString, QStringList>> tables{
        {QStringLiteral("tblSystem"), TblSystem_Definition(QStringLiteral("tblSystem")).fieldNames()},
        {QStringLiteral("tblKanja"), LtblKanja_OldColumns(version)},
    };
    if (version < u"2.1.0")
        tables.emplace_back(QStringLiteral("tblLabel"), LtblLabel_OldColumns());
    else
        tables.emplace_back(LabelMdbTableNames.tblLabel01, TblLabel01_Definition(LabelMdbTableNames.tblLabel01).fieldNames());
    if (version >= u"2.1.3") {
        QStringList format = TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt).fieldNames();
        if (version == u"2.1.3")
            format.removeLast(); // the print order came with 2.1.4
        tables.emplace_back(LabelMdbTableNames.tblLabelPrt, format);
    }
    return tables;
}

[[noreturn]] void refuseDamaged(const QString &location, const QString &what)
{
    throw platform::PlatformError(platform::daoCorrupt,
                                  QStringLiteral("データベース '%1' の%2ファイルが壊れている可能性があります。ファイルは変更していません。")
                                      .arg(platform::databaseShownName(location), what));
}

// The tables the old rows are checked against, by the names they have in every layout.
std::vector<platform::TableDef> checkedDefinitions()
{
    return {TblKanja_Definition(QStringLiteral("tblKanja")), TblLabel01_Definition(LabelMdbTableNames.tblLabel01),
            TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt),
            platform::TableDef{QStringLiteral("tblLabel"), {{QStringLiteral("KanjaNo"), platform::FieldType::Text, 10, false}},
                               {}, {QStringLiteral("KanjaNo")}, {}}};
}

// The row of the recordset named by its key, as a refusal names it.
QString rowNamed(const platform::Recordset &rs, const platform::TableDef &def, const QString &what)
{
    QStringList key;
    for (const QString &column : def.primaryKeyFields) {
        const QVariant v = rs.Fields(column);
        const platform::FieldDef *f = def.field(column);
        key << column + u' ' +
                   (!v.isValid() ? QStringLiteral("Null")
                    : f && f->type == platform::FieldType::Text ? u'\'' + v.toString() + u'\''
                                                                 : v.toString());
    }
    return QStringLiteral("テーブル %1 の行（%2）%3").arg(def.name, key.join(QStringLiteral("、")), what);
}

// A patient number as the original programs wrote it: the characters and width the input window
// takes a number in, under either setting of KanjaNoAttri (the setting may have changed since),
// within the stored width. Zeros stand in front of a number of digits only as the edit fills it to
// the stored width: such a number shorter than that lost a character to its neighbour. And where
// the ward's input window takes digits alone, a number in that filled form (zeros in front, the
// whole width, no blank) is one it wrote: another character in it is a digit changed by damage (a
// top bit flipped makes a digit a kana). Where it takes letters too, such a number is typed as it
// stands (`000000172A`).
bool numberAsWritten(const QString &number)
{
    constexpr int StoredWidth = 10;
    const QString trimmed = platform::Trim(number);
    if (trimmed.isEmpty() || number.length() > StoredWidth)
        return false;
    if (!KanjaNo_Fits(trimmed, StoredWidth, 0) && !KanjaNo_Fits(trimmed, StoredWidth, 1))
        return false;
    if (iniKanjaNoAttri == 0 && number.startsWith(u'0') && number.length() == StoredWidth && !number.contains(u' ') &&
        !CharType_Check(3, number))
        return false;
    if (number.startsWith(u'0') && CharType_Check(3, number)) {
        QString filled = number;
        return KanjaNo_Edit(filled, 0, 0) == number;
    }
    return true;
}

// A kana name as the input window stores it: trimmed, at most 20 bytes, of the characters it
// takes under some setting of KanjaKanaNameAutoMake (the setting may have changed since).
bool kanaNameAsWritten(const QString &name)
{
    if (name != platform::Trim(name) || platform::cp932Length(name) > 20)
        return false;
    for (const int16_t mode : {int16_t{0}, int16_t{1}, int16_t{2}})
        if (KanaName_Fits(name, mode))
            return true;
    return false;
}

// The patient's own fields judged by the rules they were written under, row by row: a boundary
// between two texts moved by damage breaks them, whether or not the patient has other rows. (Its
// dates are bounded by the years the engine stores, as every date of an old file is.) And a
// number is one patient's: the programs insert a patient only after looking its number up and
// finding none, and the engine's comparison takes no account of letter case; so a number held
// twice is one changed by damage onto another patient's, whether or not the table's key would
// have shown it, and is never carried as two patients nor as one.
void patientFieldsCheck(platform::Database &db, const QString &location, const QString &quoted, const platform::TableDef &def,
                        const platform::TableDef &old)
{
    const bool birthDate = old.field(QStringLiteral("KanjaBirthDate")) != nullptr;
    QSet<QString> numbers;
    platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(quoted));
    for (; !rs.Eof(); rs.MoveNext()) {
        QString broken;
        const QString number = rs.Fields(QStringLiteral("KanjaNo")).toString();
        const QString birth = birthDate ? rs.Fields(QStringLiteral("KanjaBirthDate")).toString() : QString();
        const qsizetype held = numbers.size();
        numbers.insert(number.toCaseFolded());
        if (numbers.size() == held)
            refuseDamaged(location, rowNamed(rs, def, QStringLiteral("の列 KanjaNo の値が、先に読んだ行の値と同じです（患者番号は患者ごとに一つです）。")));
        if (!numberAsWritten(number))
            broken = QStringLiteral("KanjaNo");
        else if (!kanaNameAsWritten(rs.Fields(QStringLiteral("KanjaKanaName")).toString()))
            broken = QStringLiteral("KanjaKanaName");
        else if (!birth.isEmpty() && !platform::IsDate(birth))
            broken = QStringLiteral("KanjaBirthDate");
        if (!broken.isEmpty())
            refuseDamaged(location, rowNamed(rs, def, QStringLiteral("の列 %1 の値が、入力画面の受け付ける値ではありません。").arg(broken)));
    }
}

// The patient numbers of a table of a patient's rows, judged as the patient table's are, row by
// row: a number changed by damage would carry the row under no patient, or be asked about as
// another's, and its partner row refused in its place. The box names the damaged row.
void numbersCheck(platform::Database &db, const QString &location, const QString &quoted, const platform::TableDef &def)
{
    platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(quoted));
    for (; !rs.Eof(); rs.MoveNext())
        if (!numberAsWritten(rs.Fields(QStringLiteral("KanjaNo")).toString()))
            refuseDamaged(location, rowNamed(rs, def, QStringLiteral("の列 KanjaNo の値が、入力画面の受け付ける値ではありません。")));
}

} // namespace

// A file of the earlier engine, as the original programs wrote it, holds every table of its
// version's layout with every column. One without is damaged where no invariant of the file can
// show it (a name in the catalog or a definition changed): it is refused as damaged, naming the
// table, before the conversion would stop at it with an error that names neither. A table of a
// database of this system's engine is held to its columns alike (the conversion would stop at each
// read of one it lacks, box after box); a table it lacks is left to the conversion, which says so.
void OldLayout_Check(platform::Database &db, const QString &location)
{
    const bool earlierEngine = platform::isEarlierEngineDatabase(location);
    const QStringList tables = db.TableNames();
    // Without the version or the patient table it is another system's database, refused as such.
    if (!tables.contains(QStringLiteral("tblSystem"), Qt::CaseInsensitive) ||
        !tables.contains(QStringLiteral("tblKanja"), Qt::CaseInsensitive))
        return;
    for (const auto &[table, columns] : oldLayout(SystemRecord.DataVersion)) {
        QString missing;
        if (!tables.contains(table, Qt::CaseInsensitive)) {
            if (!earlierEngine)
                continue;
            missing = QStringLiteral("テーブル %1 がありません。").arg(table);
        } else {
            // Every column it lacks, in one box.
            const platform::TableDef def = db.TableDefinition(table);
            QStringList lacked;
            for (const QString &column : columns)
                if (!def.field(column))
                    lacked << column;
            if (!lacked.isEmpty())
                missing = QStringLiteral("テーブル %1 に列 %2 がありません。").arg(table, lacked.join(QStringLiteral("、")));
        }
        if (missing.isEmpty())
            continue;
        db.Close();
        db = platform::Database();
        refuseDamaged(location, missing);
    }
}

void OldRows_Check(platform::Database &db, const QString &location, const QString &table)
{
    const std::vector<platform::TableDef> definitions = checkedDefinitions();
    const auto def = std::find_if(definitions.begin(), definitions.end(),
                                  [&](const platform::TableDef &d) { return d.name.compare(table, Qt::CaseInsensitive) == 0; });
    // A table the database does not have by that name is left to the walk, which says so.
    if (def == definitions.end() || !db.TableNames().contains(table, Qt::CaseInsensitive))
        return;
    const QString quoted = platform::daoQuoted(table);
    const platform::TableDef old = db.TableDefinition(table);
    // A first row the condition finds is refused as `what` says.
    const auto refuseFirst = [&](const QString &condition, const QString &what) {
        platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quoted, condition));
        if (!rs.Eof())
            refuseDamaged(location, rowNamed(rs, *def, what));
    };
    // The original programs write every column of every row they insert (the texts nothing was
    // entered in as empty texts): a Null is no value they wrote, and is refused before any value is
    // read, so none is ever carried as nothing entered.
    for (const platform::FieldDef &f : old.fields)
        refuseFirst(platform::daoQuoted(f.name) + QStringLiteral(" IS NULL"),
                    QStringLiteral("の列 %1 が Null です（この列には必ず値が書かれます）。").arg(f.name));
    if (def->name == u"tblKanja")
        patientFieldsCheck(db, location, quoted, *def, old);
    else if (old.field(QStringLiteral("KanjaNo")))
        numbersCheck(db, location, quoted, *def);
    for (const platform::FieldDef &f : def->fields)
        if (f.type == platform::FieldType::Text && !f.allowZeroLength && old.field(f.name))
            refuseFirst(platform::daoQuoted(f.name) + QStringLiteral(" = ''"),
                        QStringLiteral("の列 %1 が空の文字列です（この列は空の文字列を持ちません）。").arg(f.name));
    if (def->name == LabelMdbTableNames.tblLabel01) {
        refuseFirst(QStringLiteral("LabelRecSeq NOT IN (1, 2)"), QStringLiteral("の LabelRecSeq が 1 でも 2 でもありません。"));
        // Every save writes both rows of a patient's label sets (and a patient without sets has
        // neither): a patient's row alone lost its pair to damage, or was carried onto this patient
        // from another, and carrying it would give the patient half its sets or another's. (A row
        // of no patient is left to the question that names such rows.)
        refuseFirst(QStringLiteral("KanjaNo IN (SELECT KanjaNo FROM %1) AND KanjaNo IN (SELECT KanjaNo FROM %2 GROUP BY KanjaNo "
                                   "HAVING COUNT(*) = 1)")
                        .arg(platform::daoQuoted(QStringLiteral("tblKanja")), quoted),
                    QStringLiteral("は、この患者のラベルの二つの行の片方だけです（ラベルの行は患者ごとに二つ書かれます）。"));
    }
    // The values a patient's and its label sets' numbers take, as the system reads them: switches
    // on or off, counts never below -1. A count is not bounded by today's OutputSuMax: the parameter
    // may have been lowered since the count was stored, and the count stays genuine; and an earlier
    // version-up cleared the sets a row lacked with the stored initial count, whose -1 it kept.
    struct ValueBound {
        QString table;
        const char *column;
        int low;
        int high;
    };
    const ValueBound bounds[] = {
        {QStringLiteral("tblKanja"), "UsePrintPara", 0, 1},
        {LabelMdbTableNames.tblLabel01, "LSOutputSu%1", -1, 32767},
        {LabelMdbTableNames.tblLabel01, "LSOutputUmu%1", 0, 1},
        {LabelMdbTableNames.tblLabel01, "LSGazouUmu%1", 0, 1},
    };
    for (const ValueBound &b : bounds) {
        if (def->name != b.table)
            continue;
        // A column of each of the row's four sets, or the one column.
        const QString name = QString::fromLatin1(b.column);
        const bool perSet = name.contains(u'%');
        for (int set = 0; set < (perSet ? 4 : 1); ++set) {
            const QString column = perSet ? name.arg(set) : name;
            if (old.field(column))
                refuseFirst(QStringLiteral("%1 < %2 OR %1 > %3").arg(platform::daoQuoted(column)).arg(b.low).arg(b.high),
                            QStringLiteral("の列 %1 が %2～%3 の範囲を超えています。").arg(column).arg(b.low).arg(b.high));
        }
    }
    if (def->name != LabelMdbTableNames.tblLabelPrt)
        return;
    refuseFirst(QStringLiteral("LabelSetNo <> 0"), QStringLiteral("の LabelSetNo が 0 ではありません。"));
    const ColumnValues read;
    const int paraFields = int(old.fields.size()) - 4;
    const auto rowOf = [&](const platform::Recordset &rs) {
        LabelPrtRowType row;
        row.KanjaNo = read.text(rs.Fields(QStringLiteral("KanjaNo")));
        row.PaperKubun = read.text(rs.Fields(QStringLiteral("PaperKubun")));
        row.ItemCode = read.text(rs.Fields(QStringLiteral("ItemCode")));
        for (int n = 0; n < paraFields && n < int(row.ParaField.size()); ++n)
            row.ParaField[n] = read.text(rs.Fields(QStringLiteral("ParaField%1").arg(n)));
        return row;
    };
    // Each patient's own papers, which bound the widths of its lines; a kind without one of its own
    // takes the loaded format's paper, as the patient's rows are carried onto the loaded format.
    std::map<std::pair<QString, QString>, std::shared_ptr<LclsLabelPrtini_Paper>> papers;
    platform::Recordset paperRows = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE ItemCode = '00'").arg(quoted));
    for (; !paperRows.Eof(); paperRows.MoveNext()) {
        const LabelPrtRowType row = rowOf(paperRows);
        papers[{row.KanjaNo, row.PaperKubun}] = std::dynamic_pointer_cast<LclsLabelPrtini_Paper>(LabelPrtRow_Item(row));
    }
    platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(quoted));
    for (; !rs.Eof(); rs.MoveNext()) {
        const LabelPrtRowType row = rowOf(rs);
        // The header row, or an item of the name plate or the label.
        const LabelPrtFamily family = LabelPrtFamily_Of(row.ItemCode);
        const bool header = row.PaperKubun == u"0" && family == LabelPrtFamily::Version;
        const bool item = (row.PaperKubun == u"1" || row.PaperKubun == u"2") && family != LabelPrtFamily::Version &&
                          family != LabelPrtFamily::None && row.ItemCode.size() == 2 && row.ItemCode[0].isDigit() &&
                          row.ItemCode[1].isDigit();
        if (!header && !item)
            refuseDamaged(location, rowNamed(rs, *def, QStringLiteral("の PaperKubun と ItemCode が、フォーマットの項目を指していません。")));
        const QString field = LabelPrtRow_UnconvertedField(row);
        if (!field.isEmpty())
            refuseDamaged(location, rowNamed(rs, *def, QStringLiteral("の値が、項目の %1 の値になりません。").arg(field)));
        // A value beyond what the format holds would stop the carrying at the format's own check;
        // judged as the row holds it, before the record's widths cut it.
        const auto beyondBounds = [&](const QString &field) {
            refuseDamaged(location, rowNamed(rs, *def, QStringLiteral("の値が、項目の %1 の扱える範囲を超えています。").arg(field)));
        };
        if (const QString whole = LabelPrtRow_RefusedField(row); !whole.isEmpty())
            beyondBounds(whole);
        const std::shared_ptr<LclsLabelPrtini_Item> taken = LabelPrtRow_Item(row);
        if (!taken)
            continue;
        const auto own = papers.find({row.KanjaNo, row.PaperKubun});
        const std::shared_ptr<LclsLabelPrtini_Paper> paper =
            own != papers.end() && own->second ? own->second : colLabelPrtPaper.find(row.PaperKubun + QStringLiteral("00"));
        if (const char *beyond = LabelPrtItem_OutOfBounds(*taken, family, paper.get()))
            beyondBounds(QLatin1String(beyond));
        // A text the new rows cannot hold whole would stop the carrying at the writer, or be cut.
        if (const LabelPrtTextRefused text = LabelPrtItem_TextRefused(*taken, family, LabelPrtStore::Rows); text.field)
            refuseDamaged(location, rowNamed(rs, *def, QStringLiteral("の値が、項目の %1 に保存できません（%2）。")
                                                           .arg(QLatin1String(text.field), text.reason)));
    }
}

namespace {

int16_t openOld(const OldDatabase &d)
{
    const int16_t opened = OwnDatabase_Open(d.fileNo, LabelDBOldPath, d.database, true, [&](const QString &location) {
        platform::Database db = Database_Open(location, QString::fromLatin1(d.workspaceName));
        OldLayout_Check(db, location);
        return db;
    });
    if (opened == True)
        d.openF = True;
    return opened;
}

int16_t oldOpen(const OldDatabase &d, int16_t FileOpeCode, const QString &path)
{
    ErrorFileNo = d.fileNo;
    ErrorTableNo = 0;
    switch (FileOpeCode) {
    case -1:
        return stepResult(Database_Step(d.fileNo, 0, [&] {
            d.workspace = platform::DBEngine::CreateWorkspace(QString::fromLatin1(d.workspaceName));
            platform::DBEngine::AppendWorkspace(d.workspace);
        }));
    case FileOpe_WaitExists: {
        QString noLines;
        return static_cast<int16_t>(
            TextFile_Sub({d.fileNo, path, noLines, FileOperations({FileOpe_WaitExists})}, FileOpe_WaitExists, 0));
    }
    case FileOpe_Open:
        return openOld(d);
    case FileOpe_Close:
        if (d.openF == False)
            return True;
        return stepResult(Database_Step(d.fileNo, 0, [&] {
            d.database.Close();
            d.openF = False;
        }));
    default:
        return True;
    }
}

} // namespace

int16_t OwnDatabase_Open(int32_t fileNo, const QString &location, platform::Database &database, bool otherSystems,
                         const std::function<platform::Database(const QString &)> &open)
{
    // A file of a format this system does not read, or of another system, gets OK alone from the
    // step's box: the kind of the error says Retry cannot mend it.
    return stepResult(Database_Step(fileNo, 0, [&] {
        database = open(location);
        if (otherSystems)
            refuseOtherSystems(database, location);
    }));
}

void LabelMdbOldVersions_Init()
{
    for (const OldDatabase *d : {&mdb100, &mdb200, &mdb213, &mdb214}) {
        d->workspace = platform::Workspace();
        d->database = platform::Database();
        d->openF = False;
    }
}

int16_t LabelMdb_1_0_0_Open(int16_t FileOpeCode, const QString &path) { return oldOpen(mdb100, FileOpeCode, path); }
int16_t LabelMdb_2_0_0_Open(int16_t FileOpeCode, const QString &path) { return oldOpen(mdb200, FileOpeCode, path); }
int16_t LabelMdb_2_1_3_Open(int16_t FileOpeCode, const QString &path) { return oldOpen(mdb213, FileOpeCode, path); }
int16_t LabelMdb_2_1_4_Open(int16_t FileOpeCode, const QString &path) { return oldOpen(mdb214, FileOpeCode, path); }

} // namespace soltena
