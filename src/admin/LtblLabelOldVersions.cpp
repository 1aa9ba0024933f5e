/*
 * Reads, changes and converts the one-row label table of the first versions, with four label sets
 * per patient. The arrays oldTexts and oldNumbers describe the columns of a set, and the column
 * list, loading and saving all run over them, so names and values keep the same order. One
 * OldLabel per version joins database, buffer and recordset. A select fills the buffer through
 * record, insert and update write the buffer to the table, and convert moves it into the first
 * four sets of LabelRecord.
 */
#include "admin/LtblLabelOldVersions.h"

#include "admin/LabelMdbOldVersions.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblLabel01.h"
#include "platform/files/codepage.h"
#include "platform/system/runtime.h"

namespace soltena {

OldLabelRecordType LabelRecord_1_0_0;
OldLabelRecordType LabelRecord_2_0_0;
platform::Recordset LtblLabelRecordset_1_0_0;
platform::Recordset LtblLabelRecordset_2_0_0;

namespace {

// The text fields of an old set with their column names, widths in the buffer and in the table,
// and the comment of the current set each one becomes.
struct OldText {
    const char *column;
    QString OldLabelSet::*member;
    // Counted in characters; fixedText pads or cuts to it when the buffer is cleared or loaded.
    int width;
    // Counted in cp932 bytes and applied when saving. Sixteen two-byte characters in LSShikibetsu
    // take 32 bytes, so 10 of them fit into its 20, while sixteen one-byte characters fit whole.
    int bytes;
    QString LabelSetType::*target;
};
const std::array<OldText, 5> oldTexts = {{
    {"LSShikibetsu", &OldLabelSet::LSShikibetsu, OldLSShikibetsuWidth, OldLSShikibetsuBytes, &LabelSetType::Shikibetsu},
    {"LSComA", &OldLabelSet::LSComA, OldLSComWidth, OldLSComBytes, &LabelSetType::ComA},
    {"LSComB", &OldLabelSet::LSComB, OldLSComWidth, OldLSComBytes, &LabelSetType::ComB},
    {"LSComC", &OldLabelSet::LSComC, OldLSComWidth, OldLSComBytes, &LabelSetType::ComC},
    {"LSComD", &OldLabelSet::LSComD, OldLSComWidth, OldLSComBytes, &LabelSetType::ComD},
}};
// Numbers have no target member: convert copies the count and the switch by name and leaves
// LSBunkatsu out.
struct OldNumber {
    const char *column;
    int16_t OldLabelSet::*member;
};
const std::array<OldNumber, 3> oldNumbers = {{
    {"LSBunkatsu", &OldLabelSet::LSBunkatsu},
    {"LSOutputSu", &OldLabelSet::LSOutputSu},
    {"LSOutputUmu", &OldLabelSet::LSOutputUmu},
}};

QString columnOf(const char *name, int set) { return QString::fromLatin1(name) + QString::number(set); }

const QStringList &oldColumns() { return LtblLabel_OldColumns(); }

} // namespace

const QStringList &LtblLabel_OldColumns()
{
    // Built once, on the first call, so the reference handed out stays valid. KanjaNo and
    // LabelSetSu plus 4 times 5 texts and 3 numbers make 34. Sets count from 0 in the names:
    // LSShikibetsu0 stands at index 2, LSShikibetsu1 at index 10.
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("KanjaNo"), QStringLiteral("LabelSetSu")};
        for (int s = 0; s < 4; ++s) {
            for (const OldText &t : oldTexts)
                c << columnOf(t.column, s);
            for (const OldNumber &n : oldNumbers)
                c << columnOf(n.column, s);
        }
        return c;
    }();
    return columns;
}

namespace {

// Gives exactly width characters: AB with width 4 gets two blanks, a longer text loses its end, an
// empty one becomes all blanks.
QString fixedText(const QString &text, int width) { return text.left(width).leftJustified(width, u' '); }

struct OldLabel {
    int32_t fileNo;
    platform::Database &database;
    OldLabelRecordType &record;
    platform::Recordset &recordset;
    int32_t tableNo() const { return OldTableNo(fileNo, 3); }
};

const OldLabel label100{FileNoLabelMdb_1_0_0, LabelMdbDatabase_1_0_0, LabelRecord_1_0_0, LtblLabelRecordset_1_0_0};
const OldLabel label200{FileNoLabelMdb_2_0_0, LabelMdbDatabase_2_0_0, LabelRecord_2_0_0, LtblLabelRecordset_2_0_0};

void record(const OldLabel &l, int16_t RecordOpeCode)
{
    if (RecordOpeCode == RecordOpe_Clear) {
        l.record = {};
        for (OldLabelSet &set : l.record.Sets) {
            for (const OldText &t : oldTexts)
                set.*t.member = fixedText(QString(), t.width);
            set.LSOutputSu = iniOutputSuIni;
        }
    } else if (RecordOpeCode == RecordOpe_Load) {
        const platform::Recordset &rs = l.recordset;
        const ColumnValues read;
        // The row goes into a local record first, so the buffer gets all of it or, should reading
        // a column throw, none of it.
        OldLabelRecordType loaded;
        loaded.KanjaNo = read.text(rs.Fields(QStringLiteral("KanjaNo")));
        loaded.LabelSetSu = read.integer(rs.Fields(QStringLiteral("LabelSetSu")));
        for (int s = 0; s < 4; ++s) {
            for (const OldText &t : oldTexts)
                loaded.Sets[s].*t.member = fixedText(read.text(rs.Fields(columnOf(t.column, s))), t.width);
            for (const OldNumber &n : oldNumbers)
                loaded.Sets[s].*n.member = read.integer(rs.Fields(columnOf(n.column, s)));
        }
        l.record = loaded;
    }
}

// The buffer's values in the order of the columns; texts keep their blanks and are cut to the
// bytes the table holds.
QVariantList recordValues(const OldLabelRecordType &r)
{
    // The order must follow LtblLabel_OldColumns position by position, since names and values are
    // paired by index alone.
    QVariantList values{platform::cp932Left(r.KanjaNo, 10), r.LabelSetSu};
    for (const OldLabelSet &set : r.Sets) {
        for (const OldText &t : oldTexts)
            values << platform::cp932Left(set.*t.member, t.bytes);
        for (const OldNumber &n : oldNumbers)
            values << set.*n.member;
    }
    return values;
}

int16_t access(const OldLabel &l, int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, RowFound *found = nullptr)
{
    ErrorFileNo = l.fileNo;
    ErrorTableNo = l.tableNo();
    // The old tables were written with the fixed name tblLabel.
    const QString table = QStringLiteral("tblLabel");
    // The two callbacks let the common table routines load or clear this version's buffer without
    // knowing its type.
    TableRoutine r{l.tableNo(), l.recordset, [&l] { record(l, RecordOpe_Load); }, [&l] { record(l, RecordOpe_Clear); }, 0, {}};
    r.database = &l.database;
    r.fileNo = l.fileNo;
    switch (DbAccessCode) {
    case DbAccess_Select: {
        if (SelectKind != 1)
            return platform::True;
        const platform::DaoCondition number = LabelMdb_KanjaNoMatch(KanjaNo, true);
        return Table_SelectOne(r, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(platform::daoQuoted(table), number.sql),
                               number.params, found);
    }
    case DbAccess_Insert:
        return Table_Change(r, [&] { l.database.Insert(table, oldColumns(), recordValues(l.record)); });
    case DbAccess_Update:
        return Table_Change(r, [&] {
            const QVariantList values = recordValues(l.record);
            // The number is the key, so mid(1) takes it off both lists alike, leaving 33 columns
            // with 33 values. The row is chosen by the buffer's number, not by the KanjaNo
            // argument.
            l.database.Update(table, oldColumns().mid(1), values.mid(1), QStringLiteral("KanjaNo = ?"),
                              {l.record.KanjaNo.left(10)});
        });
    // Unlike the update, this goes by the argument and does not look at the buffer.
    case DbAccess_Delete: {
        const platform::DaoCondition number = LabelMdb_KanjaNoMatch(KanjaNo, true);
        return Table_Change(r, [&] {
            l.database.Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(platform::daoQuoted(table), number.sql),
                               number.params);
        });
    }
    default:
        return platform::True;
    }
}

RowFound find(const OldLabel &l, const QString &number)
{
    // No stands until the select reports otherwise; the answer of access is dropped, as it cannot
    // tell a missing row from a read given up.
    RowFound found = RowFound::No;
    QString kanjaNo = number;
    access(l, DbAccess_Select, 1, kanjaNo, &found);
    return found;
}

void convert(const OldLabel &l)
{
    OldLabelRecordType &old = l.record;
    LabelRecord.KanjaNo = KanjaNo_Edit(old.KanjaNo, 0);
    LabelRecord.LabelSetSu = old.LabelSetSu;
    // Whatever LabelRecord held in the sets after the fourth stays there, so a caller converting
    // one patient after another has to see to them itself.
    for (int i = 0; i < 4; ++i) {
        const OldLabelSet &from = old.Sets[i];
        LabelSetType &to = LabelRecord.Sets[i];
        for (const OldText &t : oldTexts)
            to.*t.target = platform::Trim(from.*t.member);
        // The old table has no columns for these comments or a picture, so values from a patient
        // converted before must be wiped.
        to.ComE.clear();
        to.ComF.clear();
        to.ComG.clear();
        to.ComH.clear();
        to.GazouUmu = 0;
        to.OutputSu = from.LSOutputSu;
        to.OutputUmu = from.LSOutputUmu;
    }
}

} // namespace

void LtblLabelOldVersions_Init()
{
    // This leaves the texts empty and the counts 0, whereas the clear code of record fills in
    // blanks and iniOutputSuIni.
    for (const OldLabel *l : {&label100, &label200}) {
        l->record = {};
        l->recordset = platform::Recordset();
    }
}

int16_t LtblLabel_1_0_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t)
{
    return access(label100, DbAccessCode, SelectKind, KanjaNo);
}
int16_t LtblLabel_2_0_0_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t)
{
    return access(label200, DbAccessCode, SelectKind, KanjaNo);
}

RowFound LtblLabel_1_0_0_Find(const QString &number) { return find(label100, number); }
RowFound LtblLabel_2_0_0_Find(const QString &number) { return find(label200, number); }

void LtblLabel_1_0_0_Record(int16_t RecordOpeCode) { record(label100, RecordOpeCode); }
void LtblLabel_2_0_0_Record(int16_t RecordOpeCode) { record(label200, RecordOpeCode); }

void LtblLabel_1_0_0_Convert() { convert(label100); }
void LtblLabel_2_0_0_Convert() { convert(label200); }

} // namespace soltena
