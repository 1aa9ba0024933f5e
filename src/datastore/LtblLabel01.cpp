#include "datastore/LtblLabel01.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "platform/files/codepage.h"
#include "platform/system/runtime.h"

#include <algorithm>

namespace soltena {

using platform::daoQuoted;

LabelRecordType LabelRecord;
Label01RowType Label01Row;
int32_t Label01SelectCount = 0;
platform::Recordset LtblLabel01Recordset;

namespace {

// A fixed text field: padded with blanks, or cut, to its width in characters. Every label row
// read or written passes here, so the blanks are copied from one text of them, and empty fields
// (every cleared half row) share that text.
QString fixedText(const QString &text, int width)
{
    static const QString shikibetsu(LSShikibetsuWidth, u' '), comment(LSMergeCommentWidth, u' ');
    const QString &blanks = width == LSShikibetsuWidth ? shikibetsu : comment;
    if (text.size() >= width)
        return text.left(width);
    if (width != blanks.size())
        return text.leftJustified(width, u' ');
    if (text.isEmpty())
        return blanks;
    QString padded(width, Qt::Uninitialized);
    QChar *to = padded.data();
    std::copy_n(text.constData(), text.size(), to);
    std::copy_n(blanks.constData(), width - text.size(), to + text.size());
    return padded;
}

// First set of the half a row number stands for: row 1 holds sets 1 to 4, any other 5 to 8.
int firstSetOf(int16_t labelRecSeq) { return labelRecSeq == 1 ? 0 : 4; }

const QStringList &label01Columns()
{
    static const QStringList columns = TblLabel01_Definition(QString()).fieldNames();
    return columns;
}

// The row buffer's values in the column order of the table.
QVariantList rowValues(const Label01RowType &row)
{
    QVariantList values{row.KanjaNo, row.LabelRecSeq, row.LabelSetSu};
    values.reserve(3 + 6 * qsizetype(std::size(row.Groups)));
    for (const Label01Group &g : row.Groups)
        values << g.LSShikibetsu << g.LSMergeCommentA << g.LSMergeCommentB << g.LSGazouUmu << g.LSOutputSu
               << g.LSOutputUmu;
    return values;
}

// Comments joined with "^" after each, and split back: the text before the first "^" is the
// first comment, and so on; what stands after the fourth "^" (the blanks of the fixed field)
// is dropped.
QString joinComments(const LabelSetType &set, int first)
{
    QString joined;
    joined.reserve(LSMergeCommentWidth);
    for (int c = first; c < first + 4; ++c) {
        joined += set.*LabelSetComments[c];
        joined += u'^';
    }
    return joined;
}

void splitComments(const QString &merged, LabelSetType &set, int first)
{
    // One pass over the field: every label row of a version-up is split here.
    QStringView rest(merged);
    for (int c = first; c < first + 4; ++c) {
        const qsizetype at = rest.indexOf(u'^');
        set.*LabelSetComments[c] = (at < 0 ? rest : rest.left(at)).toString();
        rest = at < 0 ? QStringView() : rest.mid(at + 1);
    }
}

// One set as a group of a row holds it, and the set a group of a row read gives.
Label01Group groupOf(const LabelSetType &set)
{
    Label01Group g;
    g.LSShikibetsu = fixedText(set.Shikibetsu, LSShikibetsuWidth);
    g.LSMergeCommentA = fixedText(joinComments(set, 0), LSMergeCommentWidth);
    g.LSMergeCommentB = fixedText(joinComments(set, 4), LSMergeCommentWidth);
    g.LSGazouUmu = set.GazouUmu;
    g.LSOutputSu = set.OutputSu;
    g.LSOutputUmu = set.OutputUmu;
    return g;
}

LabelSetType setOf(const Label01Group &g)
{
    LabelSetType set;
    set.Shikibetsu = platform::Trim(g.LSShikibetsu);
    splitComments(g.LSMergeCommentA, set, 0);
    splitComments(g.LSMergeCommentB, set, 4);
    set.GazouUmu = g.LSGazouUmu;
    set.OutputSu = g.LSOutputSu;
    set.OutputUmu = g.LSOutputUmu;
    return set;
}

void clearHalf(const Label01Table &t, int16_t labelRecSeq)
{
    Label01RowType &row = *t.row;
    row = {};
    for (Label01Group &g : row.Groups) {
        g.LSShikibetsu = fixedText(QString(), LSShikibetsuWidth);
        g.LSMergeCommentA = fixedText(QString(), LSMergeCommentWidth);
        g.LSMergeCommentB = fixedText(QString(), LSMergeCommentWidth);
        g.LSOutputSu = OutputSuIniEffective;
    }
    LabelRecordType &record = *t.record;
    record.KanjaNo.clear();
    record.LabelSetSu = 0;
    const int first = firstSetOf(labelRecSeq);
    for (int s = first; s < first + 4; ++s) {
        record.Sets[s] = {};
        record.Sets[s].OutputSu = OutputSuIniEffective;
    }
}

void loadRow(const Label01Table &t, int16_t labelRecSeq)
{
    const platform::Recordset &rs = *t.recordset;
    const QStringList &columns = label01Columns();
    const ColumnValues read;
    Label01RowType row;
    row.KanjaNo = read.text(rs.Fields(columns[0]));
    row.LabelRecSeq = read.integer(rs.Fields(columns[1]));
    row.LabelSetSu = read.integer(rs.Fields(columns[2]));
    for (int i = 0; i < 4; ++i) {
        const int c = 3 + 6 * i;
        Label01Group &g = row.Groups[i];
        g.LSShikibetsu = fixedText(read.text(rs.Fields(columns[c])), LSShikibetsuWidth);
        g.LSMergeCommentA = fixedText(read.text(rs.Fields(columns[c + 1])), LSMergeCommentWidth);
        g.LSMergeCommentB = fixedText(read.text(rs.Fields(columns[c + 2])), LSMergeCommentWidth);
        g.LSGazouUmu = read.integer(rs.Fields(columns[c + 3]));
        g.LSOutputSu = read.integer(rs.Fields(columns[c + 4]));
        g.LSOutputUmu = read.integer(rs.Fields(columns[c + 5]));
    }
    *t.row = row;
    LabelRecordType &record = *t.record;
    record.KanjaNo = row.KanjaNo;
    record.LabelSetSu = row.LabelSetSu;
    const int first = firstSetOf(labelRecSeq == 0 ? row.LabelRecSeq : labelRecSeq);
    for (int i = 0; i < 4; ++i)
        record.Sets[first + i] = setOf(row.Groups[i]);
}

void storeRow(const Label01Table &t, int16_t labelRecSeq)
{
    Label01RowType &row = *t.row;
    const LabelRecordType &record = *t.record;
    row.KanjaNo = record.KanjaNo;
    row.LabelSetSu = record.LabelSetSu;
    row.LabelRecSeq = labelRecSeq;
    const int first = firstSetOf(labelRecSeq);
    for (int i = 0; i < 4; ++i)
        row.Groups[i] = groupOf(record.Sets[first + i]);
}

// A missing row 1 leaves none of the previous patient's sets; a missing row 2 clears only
// sets 5 to 8, so the sets of row 1, read just before, stay.
void clearMissingRow(const Label01Table &t, int16_t labelRecSeq)
{
    if (labelRecSeq == 1) {
        Label01Table_Record(t, RecordOpe_Clear, 1);
        Label01Table_Record(t, RecordOpe_Clear, 2);
        return;
    }
    const QString kanjaNo = t.record->KanjaNo;
    const int16_t setSu = t.record->LabelSetSu;
    Label01Table_Record(t, RecordOpe_Clear, labelRecSeq);
    t.record->KanjaNo = kanjaNo;
    t.record->LabelSetSu = setSu;
}

Label01Table currentTable()
{
    return {&LabelMdbDatabase, FileNoLabelMdb, TableNoLabel01, LabelMdbTableNames.tblLabel01, &Label01Row,
            &LabelRecord,      &LtblLabel01Recordset, &Label01SelectCount, false};
}

} // namespace

LabelSetType LabelSet_AsStored(const LabelSetType &set)
{
    // The group as the table cuts it: each text to its column's width (the columns of one group
    // are alike in every group).
    static const platform::TableDef definition = TblLabel01_Definition(QString());
    const auto fit = [](const QString &text, const char *column) {
        return platform::daoAsStored(*definition.field(QString::fromLatin1(column)), text).toString();
    };
    Label01Group g = groupOf(set);
    g.LSShikibetsu = fit(g.LSShikibetsu, "LSShikibetsu0");
    g.LSMergeCommentA = fit(g.LSMergeCommentA, "LSMergeCommentA0");
    g.LSMergeCommentB = fit(g.LSMergeCommentB, "LSMergeCommentB0");
    return setOf(g);
}

bool LabelSet_SameStored(const LabelSetType &a, const LabelSetType &b)
{
    const LabelSetType x = LabelSet_AsStored(a), y = LabelSet_AsStored(b);
    bool same = x.Shikibetsu == y.Shikibetsu && x.GazouUmu == y.GazouUmu && x.OutputSu == y.OutputSu &&
                x.OutputUmu == y.OutputUmu;
    for (QString LabelSetType::*com : LabelSetComments)
        same = same && x.*com == y.*com;
    return same;
}

void LtblLabel01_Init()
{
    LabelRecord = {};
    Label01Row = {};
    Label01SelectCount = 0;
    LtblLabel01Recordset = platform::Recordset();
}

void LtblLabel01_Record(int16_t RecordOpeCode, int16_t LabelRecSeq)
{
    Label01Table_Record(currentTable(), RecordOpeCode, LabelRecSeq);
}

int16_t LtblLabel01_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
                           int16_t NextFlag, int16_t ExistCheckOnly)
{
    return Label01Table_Access(currentTable(), DbAccessCode, SelectKind, KanjaNo, LabelRecSeq, NextFlag, ExistCheckOnly);
}

void Label01Table_Record(const Label01Table &t, int16_t RecordOpeCode, int16_t LabelRecSeq)
{
    switch (RecordOpeCode) {
    case RecordOpe_Clear:
        clearHalf(t, LabelRecSeq);
        break;
    case RecordOpe_Load:
        loadRow(t, LabelRecSeq);
        break;
    case RecordOpe_Store:
        storeRow(t, LabelRecSeq);
        break;
    default:
        break;
    }
}

int16_t Label01Table_Access(const Label01Table &t, int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo,
                            int16_t LabelRecSeq, int16_t NextFlag, int16_t ExistCheckOnly)
{
    const QString &table = t.table;
    const auto load = [&t, LabelRecSeq] { Label01Table_Record(t, RecordOpe_Load, LabelRecSeq); };
    const auto clearAll = [&t] {
        Label01Table_Record(t, RecordOpe_Clear, 1);
        Label01Table_Record(t, RecordOpe_Clear, 2);
    };
    // A row whose statement the engine cannot parse is reported with the patient's number and
    // skipped, so that a loop over many patients goes on. A select or delete names the number it
    // was given, an insert or update the number of its row.
    const auto skippedRow = [&t](const platform::PlatformError &e) { Table_SkipMessage(e, t.row->KanjaNo); };
    const auto skippedNumber = [&KanjaNo](const platform::PlatformError &e) { Table_SkipMessage(e, KanjaNo); };
    TableRoutine r{t.tableNo, *t.recordset, load, clearAll, platform::daoSyntaxError, skippedNumber};
    r.database = t.database;
    r.fileNo = t.fileNo;
    switch (DbAccessCode) {
    case DbAccess_TableExists:
        return Table_Exists(t.tableNo, table, *t.database, t.fileNo);
    case DbAccess_Select:
        if (SelectKind == 1) {
            const auto nothing = [] {};
            TableRoutine one = r;
            one.load = ExistCheckOnly ? std::function<void()>(nothing) : load;
            one.clear = ExistCheckOnly ? std::function<void()>(nothing) : [&t, LabelRecSeq] { clearMissingRow(t, LabelRecSeq); };
            const platform::DaoCondition number = LabelMdb_KanjaNoMatch(KanjaNo, t.olderVersion);
            QVariantList params = number.params;
            params << LabelRecSeq;
            return Table_SelectOne(
                one, QStringLiteral("SELECT * FROM %1 WHERE %2 AND LabelRecSeq = ?").arg(daoQuoted(table), number.sql), params,
                t.found);
        }
        if (NextFlag != 0)
            return Table_ListNext(r);
        if (SelectKind == 2) {
            const platform::DaoCondition prefix =
                platform::daoPrefix(QStringLiteral("KanjaNo"), platform::Trim(KanjaNo_Edit(KanjaNo, 0)));
            return Table_ListFirst(r,
                                   QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY KanjaNo, LabelRecSeq ASC")
                                       .arg(daoQuoted(table), prefix.sql),
                                   prefix.params, t.listCount);
        }
        return platform::True;
    case DbAccess_Insert:
        r.skipped = skippedRow;
        return Table_Change(r, [&] { t.database->Insert(table, label01Columns(), rowValues(*t.row)); });
    case DbAccess_Update:
        r.skipped = skippedRow;
        return Table_ChangeRows(r, [&] {
            return t.database->Update(table, label01Columns(), rowValues(*t.row),
                                      QStringLiteral("KanjaNo = ? AND LabelRecSeq = ?"),
                                      {platform::cp932Left(t.row->KanjaNo, 10), t.row->LabelRecSeq});
        });
    case DbAccess_Delete:
        return Table_DeletePatient(r, table, KanjaNo);
    default:
        return platform::True;
    }
}

} // namespace soltena
