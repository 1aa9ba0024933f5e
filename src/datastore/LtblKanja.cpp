#include "datastore/LtblKanja.h"

#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "platform/db/dao.h"
#include "platform/system/runtime.h"

#include <algorithm>
#include <array>
#include <functional>
#include <variant>

namespace soltena {

using platform::daoQuoted;
using platform::DaoCondition;

KanjaRecordType KanjaRecord;
int32_t KanjaSelectCount = 0;
int16_t IndividualFormatExists = 0;
platform::Recordset LtblKanjaRecordset;

namespace {

// The local time now, kept to the second as dates are. Turning a clock reading into local time
// has the C library look at the time-zone file again, so a run that clears many records in one
// second (storing or printing a long list) makes that second's value once.
QDateTime currentSecond()
{
    thread_local qint64 second = -1;
    thread_local QDateTime value;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (now != second) {
        value = QDateTime::fromMSecsSinceEpoch(now * 1000);
        second = now;
    }
    return value;
}

// The fields of a patient record in the column order of the table.
using KanjaMember = std::variant<QString KanjaRecordType::*, int16_t KanjaRecordType::*, QDateTime KanjaRecordType::*>;
const std::array<KanjaMember, 16> kanjaMembers = {
    &KanjaRecordType::KanjaNo,          &KanjaRecordType::KanjaKanaName, &KanjaRecordType::KanjaName,
    &KanjaRecordType::KanjaSex,         &KanjaRecordType::KanjaBirthDate, &KanjaRecordType::KanjaABO,
    &KanjaRecordType::KanjaRH,          &KanjaRecordType::KaCode,       &KanjaRecordType::BumonCode,
    &KanjaRecordType::HeyaNo,           &KanjaRecordType::BedNo,        &KanjaRecordType::NyuinDate,
    &KanjaRecordType::TaiinDate,        &KanjaRecordType::UsePrintPara, &KanjaRecordType::LastModifiedDate,
    &KanjaRecordType::LabelLastOutputDate,
};

const KanjaMember &memberOf(const QString &column)
{
    return kanjaMembers[static_cast<size_t>(TblKanja_Columns().indexOf(column))];
}

QVariant valueOf(const KanjaRecordType &record, const QString &column)
{
    return std::visit([&](auto m) { return QVariant::fromValue(record.*m); }, memberOf(column));
}

void loadField(KanjaRecordType &record, const QString &column, const QVariant &value, const ColumnValues &read)
{
    std::visit(
        [&](auto m) {
            using T = std::remove_reference_t<decltype(record.*m)>;
            if constexpr (std::is_same_v<T, QString>)
                record.*m = read.text(value);
            else if constexpr (std::is_same_v<T, int16_t>)
                record.*m = read.integer(value);
            else
                record.*m = read.date(value);
        },
        memberOf(column));
}

QString selectFrom(const KanjaTable &t, const QString &where, const QString &order = {})
{
    QString columns = QStringLiteral("*");
    if (t.selectsColumns) {
        QStringList quoted;
        for (const QString &column : t.columns)
            quoted << daoQuoted(column);
        columns = quoted.join(QStringLiteral(", "));
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, daoQuoted(t.table), where);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    return sql;
}

// The statement of a list select: its conditions joined by AND, their values in order.
struct ListStatement {
    QString where;
    QVariantList params;
};

ListStatement listStatement(std::initializer_list<DaoCondition> conditions)
{
    QStringList where;
    QVariantList params;
    for (const DaoCondition &c : conditions) {
        where << c.sql;
        params += c.params;
    }
    return {where.join(QStringLiteral(" AND ")), params};
}

DaoCondition outputOnOrAfter(const QDateTime &date, bool counted = false)
{
    // The time of day is dropped: every output from the start of that day on matches.
    // A list in an order walks the index of that order, which finds its first rows at once
    // however many patients there are; only a count looks the dates up in their own index
    // (comparing a joined copy of the date keeps a select from taking it, on either engine).
    return {counted ? QStringLiteral("LabelLastOutputDate >= ?") : QStringLiteral("LabelLastOutputDate || '' >= ?"),
            {platform::daoDayStart(date.date())}};
}

QVariantList recordValues(const KanjaTable &t, const QStringList &columns)
{
    QVariantList values;
    values.reserve(columns.size());
    for (const QString &column : columns)
        values << valueOf(*t.record, column);
    return values;
}

// The list by number: in an older table the count covers the whole list, so that a walk over it
// can show how far it has gone.
int16_t listByNumber(const KanjaTable &t, const TableRoutine &r, const QString &prefix)
{
    const ListStatement s = listStatement({platform::daoPrefix(QStringLiteral("KanjaNo"), prefix)});
    const int16_t result = Table_ListFirst(r, selectFrom(t, s.where, QStringLiteral("KanjaNo ASC")), s.params, t.listCount);
    if (!t.olderVersion || (result != List_More && result != List_Last))
        return result;
    const StepOutcome o = Database_Step(t.fileNo, t.tableNo, [&] {
        platform::Recordset count = t.database->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) AS RowCount FROM %1 WHERE %2").arg(daoQuoted(t.table), s.where), s.params);
        *t.listCount = static_cast<int32_t>(count.Fields(QStringLiteral("RowCount")).toLongLong());
    });
    return o.cancelled ? platform::False : result;
}

KanjaTable currentTable()
{
    return {&LabelMdbDatabase, FileNoLabelMdb,      TableNoKanja,      LabelMdbTableNames.tblKanja, TblKanja_Columns(),
            &KanjaRecord,      &LtblKanjaRecordset, &KanjaSelectCount, false,                       &IndividualFormatExists};
}

TableRoutine routineOf(const KanjaTable &t)
{
    TableRoutine r{t.tableNo, *t.recordset, [&t] { KanjaTable_Record(t, RecordOpe_Load); },
                   [&t] { KanjaTable_Record(t, RecordOpe_Clear); }, 0, {}};
    r.database = t.database;
    r.fileNo = t.fileNo;
    return r;
}

// Each step of a list's reading under the table's error trap; false after Cancel.
bool listStep(const KanjaTable &t, const std::function<void()> &step)
{
    return !Database_Step(t.fileNo, t.tableNo, step).cancelled;
}

// Walks the rows of a select into the table's record, calling `row` for each; false after Cancel.
bool walkRows(const KanjaTable &t, const QString &sql, const QVariantList &params,
              const std::function<void(const KanjaRecordType &)> &row)
{
    const TableRoutine r = routineOf(t);
    int16_t result = Table_ListFirst(r, sql, params);
    while (result == List_More || result == List_Last) {
        row(*t.record);
        if (result == List_Last)
            break;
        result = Table_ListNext(r);
    }
    return result != platform::False;
}

QString limitClause(const KanjaList &list)
{
    return list.limit >= 0 ? QStringLiteral(" LIMIT %1").arg(list.limit) : QString();
}

// Kana names are searched by their search form: a stored name keeps what the clerk typed (small
// kana, the long-sound mark), the search text comes in the search form, and Latin letters match in
// either case, as the original engine compared text. The names that can begin as the text does are
// found through the names' index; the search form of each then decides.
//
// On the server the stored beginnings that can fold to the whole text are spelled out as prefixes
// of the index: each character of the text as itself or as any character that folds to it, with the
// characters the folding drops between them. Where that grows past a few, a prefix is left shorter:
// it still holds every name of its branch, so the lists stay the same, only less narrowed. The
// embedded engine serves one prefix from its index but reads the table for many joined by OR
// (ten times slower, measured): there the first character alone narrows, as it always did.
DaoCondition kanaNamePrefix(const QString &searchForm)
{
    const QString column = QStringLiteral("KanjaKanaName");
    const int16_t mode = iniKanjaKanaNameAutoMake;
    // No search text lists every patient, one whose kana name is Null (a hand edit of the
    // database) too; with no condition on the name the server counts the list from its smallest
    // index instead of from every row of the table.
    if (searchForm.isEmpty())
        return {QStringLiteral("1 = 1"), {}};
    if (mode == 0)
        return platform::daoPrefix(column, searchForm, true);
    const std::vector<KanaFold> folds = KanaName_Folds(mode);
    QString compared = QStringLiteral("UPPER(%1)").arg(column);
    for (const KanaFold &f : folds)
        compared = QStringLiteral("REPLACE(%1, '%2', '%3')").arg(compared, QString(f.from), f.to.isNull() ? QString() : QString(f.to));

    struct Branch {
        QString prefix;
        qsizetype matched; // characters of the text the prefix spells
    };
    const auto branchesOf = [&](const Branch &b) {
        std::vector<Branch> next;
        const QChar c = searchForm[b.matched];
        next.push_back({b.prefix + c, b.matched + 1});
        for (const KanaFold &f : folds) {
            if (f.to == c)
                next.push_back({b.prefix + f.from, b.matched + 1});
            else if (f.to.isNull() && b.matched > 0) // a dropped character, only after the first
                next.push_back({b.prefix + f.from, b.matched});
        }
        return next;
    };
    const size_t mostPrefixes = platform::isServerDatabase(iniFileLabelDB) ? 16 : 1;
    std::vector<Branch> done, open = {{QString(), 0}};
    while (!open.empty()) {
        const Branch b = open.front();
        open.erase(open.begin());
        const std::vector<Branch> next = b.matched < searchForm.size() ? branchesOf(b) : std::vector<Branch>{};
        if (next.empty() || (!b.prefix.isEmpty() && done.size() + open.size() + next.size() > mostPrefixes)) {
            done.push_back(b);
            continue;
        }
        open.insert(open.end(), next.begin(), next.end());
    }
    QStringList starts;
    QVariantList params;
    for (const Branch &b : done) {
        const DaoCondition d = platform::daoPrefix(column, b.prefix, true);
        starts << d.sql;
        params += d.params;
    }
    const DaoCondition whole = platform::daoPrefixOf(compared, searchForm, true);
    return {QStringLiteral("(") + starts.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ") + whole.sql,
            params + whole.params};
}

} // namespace

KanjaList KanjaList_Of(int16_t SelectKind, const QString &SearchText1, const QString &SearchText2,
                       const QDateTime &SearchDate)
{
    const QString first = platform::Trim(SearchText1), second = platform::Trim(SearchText2);
    // Patients of equal names come by number: the order is whole on either engine, so a list
    // read in parts reads it alike. A Null name comes last on both (the file's own order puts it
    // first); either engine still walks the index of the order.
    const QString kanaOrder = QStringLiteral("KanjaKanaName COLLATE JAPANESE ASC NULLS LAST, KanjaNo");
    const auto statement = [&](bool counted) {
        switch (SelectKind) {
        case 2:
            return listStatement({kanaNamePrefix(first)});
        case 3:
            return listStatement({kanaNamePrefix(first), outputOnOrAfter(SearchDate, counted)});
        default:
            return listStatement({platform::daoPrefix(QStringLiteral("BumonCode"), first),
                                  platform::daoPrefix(QStringLiteral("HeyaNo"), second),
                                  outputOnOrAfter(SearchDate, counted)});
        }
    };
    const ListStatement rows = statement(false);
    const QString order = SelectKind == 2 || SelectKind == 3
                              ? kanaOrder
                              : QStringLiteral("BumonCode COLLATE JAPANESE, HeyaNo COLLATE JAPANESE ASC, KanjaNo");
    return {rows.where, statement(true).where, rows.params, order};
}

KanjaList KanjaList_WithRoom(KanjaList list)
{
    list.where += QStringLiteral(" AND HeyaNo <> ''");
    list.countWhere += QStringLiteral(" AND HeyaNo <> ''");
    return list;
}

long long KanjaList_Count(const KanjaTable &t, const KanjaList &list)
{
    long long count = 0;
    const bool done = listStep(t, [&] {
        // Counted over the list's own rows, so a limit on the list limits its count too.
        const QString rows =
            QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(daoQuoted(t.table), list.countWhere) + limitClause(list);
        platform::Recordset rs =
            t.database->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS RowCount FROM (%1) AS Listed").arg(rows), list.params);
        count = rs.Fields(QStringLiteral("RowCount")).toLongLong();
    });
    return done ? count : -1;
}

bool KanjaList_Rows(const KanjaTable &t, const KanjaList &list, long long offset, int rows,
                    const std::function<void(const KanjaRecordType &)> &row)
{
    if (list.limit >= 0)
        rows = static_cast<int>(std::max<long long>(0, std::min<long long>(rows, list.limit - offset)));
    if (rows <= 0)
        return true;
    QVariantList params = list.params;
    params << rows << offset;
    return walkRows(t, selectFrom(t, list.where, list.order) + QStringLiteral(" LIMIT ? OFFSET ?"), params, row);
}

std::optional<QStringList> KanjaList_Numbers(const KanjaTable &t, const KanjaList &list)
{
    QStringList numbers;
    const bool done = listStep(t, [&] {
        numbers.clear();
        platform::Recordset rs = t.database->OpenRecordset(
            QStringLiteral("SELECT KanjaNo FROM %1 WHERE %2 ORDER BY %3").arg(daoQuoted(t.table), list.where, list.order) +
                limitClause(list),
            list.params);
        for (; !rs.Eof(); rs.MoveNext())
            numbers << rs.Fields(QStringLiteral("KanjaNo")).toString();
    });
    if (!done)
        return std::nullopt;
    return numbers;
}

bool KanjaList_RowsOf(const KanjaTable &t, const QStringList &numbers,
                      const std::function<void(const KanjaRecordType &)> &row)
{
    if (numbers.isEmpty())
        return true;
    QVariantList params;
    for (const QString &n : numbers)
        params << n;
    const QString marks = QStringList(numbers.size(), QStringLiteral("?")).join(u',');
    return walkRows(t, selectFrom(t, QStringLiteral("KanjaNo IN (%1)").arg(marks)), params, row);
}

KanjaTable LtblKanja_Table(KanjaRecordType &record, platform::Recordset &recordset)
{
    return {&LabelMdbDatabase, FileNoLabelMdb, TableNoKanja, LabelMdbTableNames.tblKanja, TblKanja_Columns(),
            &record,           &recordset,     nullptr,      false,                       nullptr};
}

KanjaLookup LtblKanja_Lookup(QString &number)
{
    const KanjaTable t = currentTable();
    const DaoCondition match = LabelMdb_KanjaNoMatch(number, false);
    RowFound found = RowFound::No;
    if (Table_SelectOne(routineOf(t), selectFrom(t, match.sql), match.params, &found) == platform::True)
        return KanjaLookup::Found;
    return found == RowFound::No ? KanjaLookup::Missing : KanjaLookup::Failed;
}

KanjaTable LtblKanja_ListTable(KanjaRecordType &record, platform::Recordset &recordset)
{
    static const QStringList lineColumns = {QStringLiteral("KanjaNo"), QStringLiteral("KanjaKanaName"),
                                            QStringLiteral("KanjaName"), QStringLiteral("BumonCode"),
                                            QStringLiteral("HeyaNo")};
    KanjaTable t = LtblKanja_Table(record, recordset);
    t.columns = lineColumns;
    t.selectsColumns = true;
    return t;
}

const QStringList &TblKanja_Columns()
{
    static const QStringList columns = TblKanja_Definition(QString()).fieldNames();
    return columns;
}

KanjaRecordType KanjaRecord_AsStored(const KanjaRecordType &record)
{
    static const platform::TableDef definition = TblKanja_Definition(QString());
    KanjaRecordType stored = record;
    for (const platform::FieldDef &field : definition.fields)
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(stored.*m)>;
                stored.*m = platform::daoAsStored(field, QVariant::fromValue(record.*m)).template value<T>();
            },
            memberOf(field.name));
    return stored;
}

QStringList KanjaRecord_ChangedColumns(const KanjaRecordType &now, const KanjaRecordType &stored)
{
    const KanjaRecordType a = KanjaRecord_AsStored(now), b = KanjaRecord_AsStored(stored);
    QStringList changed;
    for (const QString &column : TblKanja_Columns())
        if (valueOf(a, column) != valueOf(b, column))
            changed << column;
    return changed;
}

void LtblKanja_Init()
{
    KanjaRecord = {};
    KanjaSelectCount = 0;
    IndividualFormatExists = 0;
    LtblKanjaRecordset = platform::Recordset();
}

void LtblKanja_Record(int16_t RecordOpeCode) { KanjaTable_Record(currentTable(), RecordOpeCode); }

int16_t LtblKanja_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                         const QDateTime &SearchDate, int16_t NextFlag)
{
    return KanjaTable_Access(currentTable(), DbAccessCode, SelectKind, SearchText1, SearchText2, SearchDate, NextFlag);
}

void KanjaTable_Record(const KanjaTable &t, int16_t RecordOpeCode)
{
    switch (RecordOpeCode) {
    case RecordOpe_Clear: {
        const QDateTime now = currentSecond();
        *t.record = {};
        t.record->UsePrintPara = iniUsePrintPara;
        t.record->LastModifiedDate = now;
        t.record->LabelLastOutputDate = now;
        if (t.formatExists)
            *t.formatExists = 0;
        break;
    }
    case RecordOpe_Load:
        for (const QString &column : t.columns)
            loadField(*t.record, column, t.recordset->Fields(column), {});
        break;
    default:
        break;
    }
}

int16_t KanjaTable_Access(const KanjaTable &t, int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1,
                          const QString &SearchText2, const QDateTime &SearchDate, int16_t NextFlag)
{
    const TableRoutine r = routineOf(t);
    switch (DbAccessCode) {
    case DbAccess_TableExists:
        return Table_Exists(t.tableNo, t.table, *t.database, t.fileNo);
    case DbAccess_Select: {
        if (SelectKind == 1) {
            const DaoCondition number = LabelMdb_KanjaNoMatch(SearchText1, t.olderVersion);
            return Table_SelectOne(r, selectFrom(t, number.sql), number.params);
        }
        if (SelectKind < 2 || SelectKind > 5)
            return platform::True;
        if (NextFlag != 0)
            return Table_ListNext(r);
        if (SelectKind == 5)
            return listByNumber(t, r, platform::Trim(SearchText1));
        const KanjaList list = KanjaList_Of(SelectKind, SearchText1, SearchText2, SearchDate);
        return Table_ListFirst(r, selectFrom(t, list.where, list.order), list.params);
    }
    case DbAccess_Insert:
        return Table_Change(r, [&] { t.database->Insert(t.table, t.columns, recordValues(t, t.columns)); });
    case DbAccess_Update:
        return Table_ChangeRows(r, [&] {
            const QStringList columns = t.columns.mid(1);
            return t.database->Update(t.table, columns, recordValues(t, columns), QStringLiteral("KanjaNo = ?"),
                                      {t.record->KanjaNo.left(10)});
        });
    case DbAccess_Delete:
        return Table_DeletePatient(r, t.table, SearchText1);
    default:
        return platform::True;
    }
}

} // namespace soltena
