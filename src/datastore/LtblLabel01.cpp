#include "datastore/LtblLabel01.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "platform/codepage.h"
#include "platform/runtime.h"

namespace soltena {

using platform::daoQuoted;

LabelRecordType LabelRecord;
Label01RowType Label01Row;
int32_t Label01SelectCount = 0;
platform::Recordset LtblLabel01Recordset;

namespace {

const QString caret = QStringLiteral("^");

// A fixed text field: padded with blanks, or cut, to its width in characters.
QString fixedText(const QString &text, int width) { return text.left(width).leftJustified(width, u' '); }

// First set of the half a row number stands for: row 1 holds sets 1 to 4, any other 5 to 8.
int firstSetOf(int16_t labelRecSeq) { return labelRecSeq == 1 ? 0 : 4; }

const QStringList &label01Columns()
{
    static const QStringList columns = TblLabel01_Definition(QString()).fieldNames();
    return columns;
}

// The row buffer's values in the column order of the table.
QVariantList rowValues()
{
    QVariantList values{Label01Row.KanjaNo, Label01Row.LabelRecSeq, Label01Row.LabelSetSu};
    for (const Label01Group &g : Label01Row.Groups)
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
    for (int c = first; c < first + 4; ++c)
        joined += set.*LabelSetComments[c] + caret;
    return joined;
}

void splitComments(const QString &merged, LabelSetType &set, int first)
{
    QString rest = merged;
    for (int c = first; c < first + 4; ++c) {
        set.*LabelSetComments[c] = String_SplitRaw(rest, caret, 1);
        rest = String_SplitRaw(rest, caret, 2);
    }
}

void clearHalf(int16_t labelRecSeq)
{
    Label01Row = {};
    for (Label01Group &g : Label01Row.Groups) {
        g.LSShikibetsu = fixedText(QString(), LSShikibetsuWidth);
        g.LSMergeCommentA = fixedText(QString(), LSMergeCommentWidth);
        g.LSMergeCommentB = fixedText(QString(), LSMergeCommentWidth);
        g.LSOutputSu = OutputSuIniEffective;
    }
    LabelRecord.KanjaNo.clear();
    LabelRecord.LabelSetSu = 0;
    const int first = firstSetOf(labelRecSeq);
    for (int s = first; s < first + 4; ++s) {
        LabelRecord.Sets[s] = {};
        LabelRecord.Sets[s].OutputSu = OutputSuIniEffective;
    }
}

void loadRow(int16_t labelRecSeq)
{
    const platform::Recordset &rs = LtblLabel01Recordset;
    const QStringList &columns = label01Columns();
    Label01RowType row;
    row.KanjaNo = platform::daoText(rs.Fields(columns[0]));
    row.LabelRecSeq = platform::daoInteger(rs.Fields(columns[1]));
    row.LabelSetSu = platform::daoInteger(rs.Fields(columns[2]));
    for (int i = 0; i < 4; ++i) {
        const int c = 3 + 6 * i;
        Label01Group &g = row.Groups[i];
        g.LSShikibetsu = fixedText(platform::daoText(rs.Fields(columns[c])), LSShikibetsuWidth);
        g.LSMergeCommentA = fixedText(platform::daoText(rs.Fields(columns[c + 1])), LSMergeCommentWidth);
        g.LSMergeCommentB = fixedText(platform::daoText(rs.Fields(columns[c + 2])), LSMergeCommentWidth);
        g.LSGazouUmu = platform::daoInteger(rs.Fields(columns[c + 3]));
        g.LSOutputSu = platform::daoInteger(rs.Fields(columns[c + 4]));
        g.LSOutputUmu = platform::daoInteger(rs.Fields(columns[c + 5]));
    }
    Label01Row = row;
    LabelRecord.KanjaNo = Label01Row.KanjaNo;
    LabelRecord.LabelSetSu = Label01Row.LabelSetSu;
    const int first = firstSetOf(labelRecSeq == 0 ? Label01Row.LabelRecSeq : labelRecSeq);
    for (int i = 0; i < 4; ++i) {
        const Label01Group &g = Label01Row.Groups[i];
        LabelSetType &set = LabelRecord.Sets[first + i];
        set.Shikibetsu = platform::Trim(g.LSShikibetsu);
        splitComments(g.LSMergeCommentA, set, 0);
        splitComments(g.LSMergeCommentB, set, 4);
        set.GazouUmu = g.LSGazouUmu;
        set.OutputSu = g.LSOutputSu;
        set.OutputUmu = g.LSOutputUmu;
    }
}

void storeRow(int16_t labelRecSeq)
{
    Label01Row.KanjaNo = LabelRecord.KanjaNo;
    Label01Row.LabelSetSu = LabelRecord.LabelSetSu;
    Label01Row.LabelRecSeq = labelRecSeq;
    const int first = firstSetOf(labelRecSeq);
    for (int i = 0; i < 4; ++i) {
        const LabelSetType &set = LabelRecord.Sets[first + i];
        Label01Group &g = Label01Row.Groups[i];
        g.LSShikibetsu = fixedText(set.Shikibetsu, LSShikibetsuWidth);
        g.LSMergeCommentA = fixedText(joinComments(set, 0), LSMergeCommentWidth);
        g.LSMergeCommentB = fixedText(joinComments(set, 4), LSMergeCommentWidth);
        g.LSGazouUmu = set.GazouUmu;
        g.LSOutputSu = set.OutputSu;
        g.LSOutputUmu = set.OutputUmu;
    }
}

// A row whose statement the engine cannot parse is reported with the patient's number and
// skipped, so that a loop over many patients goes on.
void showSkipMessage(const platform::PlatformError &e) { Table_SkipMessage(e, LabelRecord.KanjaNo); }

// A missing row 1 leaves none of the previous patient's sets; a missing row 2 clears only
// sets 5 to 8, so the sets of row 1, read just before, stay.
void clearMissingRow(int16_t labelRecSeq)
{
    if (labelRecSeq == 1) {
        LtblLabel01_Record(RecordOpe_Clear, 1);
        LtblLabel01_Record(RecordOpe_Clear, 2);
        return;
    }
    const QString kanjaNo = LabelRecord.KanjaNo;
    const int16_t setSu = LabelRecord.LabelSetSu;
    LtblLabel01_Record(RecordOpe_Clear, labelRecSeq);
    LabelRecord.KanjaNo = kanjaNo;
    LabelRecord.LabelSetSu = setSu;
}

} // namespace

void LtblLabel01_Init()
{
    LabelRecord = {};
    Label01Row = {};
    Label01SelectCount = 0;
    LtblLabel01Recordset = platform::Recordset();
}

void LtblLabel01_Record(int16_t RecordOpeCode, int16_t LabelRecSeq)
{
    switch (RecordOpeCode) {
    case RecordOpe_Clear:
        clearHalf(LabelRecSeq);
        break;
    case RecordOpe_Load:
        loadRow(LabelRecSeq);
        break;
    case RecordOpe_Store:
        storeRow(LabelRecSeq);
        break;
    default:
        break;
    }
}

int16_t LtblLabel01_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
                           int16_t NextFlag, int16_t ExistCheckOnly)
{
    const QString &table = LabelMdbTableNames.tblLabel01;
    const auto load = [LabelRecSeq] { LtblLabel01_Record(RecordOpe_Load, LabelRecSeq); };
    const auto clearAll = [] {
        LtblLabel01_Record(RecordOpe_Clear, 1);
        LtblLabel01_Record(RecordOpe_Clear, 2);
    };
    const TableRoutine t{TableNoLabel01, LtblLabel01Recordset, load, clearAll, platform::daoSyntaxError, showSkipMessage};
    switch (DbAccessCode) {
    case DbAccess_TableExists:
        return Table_Exists(TableNoLabel01, table);
    case DbAccess_Select:
        if (SelectKind == 1) {
            const auto nothing = [] {};
            const TableRoutine one{TableNoLabel01,
                                   LtblLabel01Recordset,
                                   ExistCheckOnly ? std::function<void()>(nothing) : load,
                                   ExistCheckOnly ? std::function<void()>(nothing) : [LabelRecSeq] { clearMissingRow(LabelRecSeq); },
                                   platform::daoSyntaxError,
                                   showSkipMessage};
            return Table_SelectOne(
                one, QStringLiteral("SELECT * FROM %1 WHERE KanjaNo = ? AND LabelRecSeq = ?").arg(daoQuoted(table)),
                {LabelMdb_KanjaNoKey(KanjaNo), LabelRecSeq});
        }
        if (NextFlag != 0)
            return Table_ListNext(t);
        if (SelectKind == 2) {
            const platform::DaoCondition prefix =
                platform::daoPrefix(QStringLiteral("KanjaNo"), platform::Trim(KanjaNo_Edit(KanjaNo, 0)));
            return Table_ListFirst(t,
                                   QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY KanjaNo, LabelRecSeq ASC")
                                       .arg(daoQuoted(table), prefix.sql),
                                   prefix.params, &Label01SelectCount);
        }
        return platform::True;
    case DbAccess_Insert:
        return Table_Change(t, [&] { LabelMdbDatabase.Insert(table, label01Columns(), rowValues()); });
    case DbAccess_Update:
        return Table_Change(t, [&] {
            LabelMdbDatabase.Update(table, label01Columns(), rowValues(), QStringLiteral("KanjaNo = ? AND LabelRecSeq = ?"),
                                    {platform::cp932Left(Label01Row.KanjaNo, 10), Label01Row.LabelRecSeq});
        });
    case DbAccess_Delete:
        return Table_DeletePatient(t, table, KanjaNo);
    default:
        return platform::True;
    }
}

} // namespace soltena
