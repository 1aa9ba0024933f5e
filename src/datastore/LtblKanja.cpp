#include "datastore/LtblKanja.h"

#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "platform/runtime.h"

#include <array>
#include <variant>

namespace soltena {

using platform::daoQuoted;
using platform::DaoCondition;

KanjaRecordType KanjaRecord;
int32_t KanjaSelectCount = 0;
int16_t IndividualFormatExists = 0;
platform::Recordset LtblKanjaRecordset;

namespace {

// The fields of KanjaRecord in the column order of the table.
using KanjaMember = std::variant<QString KanjaRecordType::*, int16_t KanjaRecordType::*, QDateTime KanjaRecordType::*>;
const std::array<KanjaMember, 16> kanjaMembers = {
    &KanjaRecordType::KanjaNo,          &KanjaRecordType::KanjaKanaName, &KanjaRecordType::KanjaName,
    &KanjaRecordType::KanjaSex,         &KanjaRecordType::KanjaBirthDate, &KanjaRecordType::KanjaABO,
    &KanjaRecordType::KanjaRH,          &KanjaRecordType::KaCode,       &KanjaRecordType::BumonCode,
    &KanjaRecordType::HeyaNo,           &KanjaRecordType::BedNo,        &KanjaRecordType::NyuinDate,
    &KanjaRecordType::TaiinDate,        &KanjaRecordType::UsePrintPara, &KanjaRecordType::LastModifiedDate,
    &KanjaRecordType::LabelLastOutputDate,
};

const QStringList &kanjaColumns()
{
    static const QStringList columns = TblKanja_Definition(QString()).fieldNames();
    return columns;
}

QVariant valueOf(const KanjaMember &member)
{
    return std::visit([](auto m) { return QVariant::fromValue(KanjaRecord.*m); }, member);
}

void loadField(const KanjaMember &member, const QVariant &value)
{
    std::visit(
        [&](auto m) {
            using T = std::remove_reference_t<decltype(KanjaRecord.*m)>;
            if constexpr (std::is_same_v<T, QString>)
                KanjaRecord.*m = platform::daoText(value);
            else if constexpr (std::is_same_v<T, int16_t>)
                KanjaRecord.*m = platform::daoInteger(value);
            else
                KanjaRecord.*m = platform::daoDate(value);
        },
        member);
}

QString selectFrom(const QString &where, const QString &order = {})
{
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(daoQuoted(LabelMdbTableNames.tblKanja), where);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    return sql;
}

// The statement of a list select: its conditions joined by AND, their values in order.
struct ListStatement {
    QString sql;
    QVariantList params;
};

ListStatement listStatement(std::initializer_list<DaoCondition> conditions, const QString &order)
{
    QStringList where;
    QVariantList params;
    for (const DaoCondition &c : conditions) {
        where << c.sql;
        params += c.params;
    }
    return {selectFrom(where.join(QStringLiteral(" AND ")), order), params};
}

DaoCondition outputOnOrAfter(const QDateTime &date)
{
    // The time of day is dropped: every output from the start of that day on matches.
    return {QStringLiteral("LabelLastOutputDate >= ?"), {platform::daoDayStart(date.date())}};
}

} // namespace

void LtblKanja_Init()
{
    KanjaRecord = {};
    KanjaSelectCount = 0;
    IndividualFormatExists = 0;
    LtblKanjaRecordset = platform::Recordset();
}

void LtblKanja_Record(int16_t RecordOpeCode)
{
    switch (RecordOpeCode) {
    case RecordOpe_Clear: {
        QDateTime now = QDateTime::currentDateTime();
        now = now.addMSecs(-now.time().msec()); // dates are kept to the second
        KanjaRecord = {};
        KanjaRecord.UsePrintPara = iniUsePrintPara;
        KanjaRecord.LastModifiedDate = now;
        KanjaRecord.LabelLastOutputDate = now;
        IndividualFormatExists = 0;
        break;
    }
    case RecordOpe_Load: {
        const QStringList &columns = kanjaColumns();
        for (size_t i = 0; i < kanjaMembers.size(); ++i)
            loadField(kanjaMembers[i], LtblKanjaRecordset.Fields(columns[static_cast<int>(i)]));
        break;
    }
    default:
        break;
    }
}

int16_t LtblKanja_Access(int16_t DbAccessCode, int16_t SelectKind, QString &SearchText1, const QString &SearchText2,
                         const QDateTime &SearchDate, int16_t NextFlag)
{
    const TableRoutine t{TableNoKanja, LtblKanjaRecordset, [] { LtblKanja_Record(RecordOpe_Load); },
                         [] { LtblKanja_Record(RecordOpe_Clear); }, 0, {}};
    const QString &table = LabelMdbTableNames.tblKanja;
    switch (DbAccessCode) {
    case DbAccess_TableExists:
        return Table_Exists(TableNoKanja, table);
    case DbAccess_Select: {
        if (SelectKind == 1)
            return Table_SelectOne(t, selectFrom(QStringLiteral("KanjaNo = ?")), {LabelMdb_KanjaNoKey(SearchText1)});
        if (SelectKind < 2 || SelectKind > 5)
            return platform::True;
        if (NextFlag != 0)
            return Table_ListNext(t);
        const QString first = platform::Trim(SearchText1), second = platform::Trim(SearchText2);
        const QString kanaOrder = QStringLiteral("KanjaKanaName COLLATE JAPANESE ASC");
        ListStatement s;
        switch (SelectKind) {
        case 2:
            s = listStatement({platform::daoPrefix(QStringLiteral("KanjaKanaName"), first)}, kanaOrder);
            break;
        case 3:
            s = listStatement({platform::daoPrefix(QStringLiteral("KanjaKanaName"), first), outputOnOrAfter(SearchDate)},
                              kanaOrder);
            break;
        case 4:
            s = listStatement({platform::daoPrefix(QStringLiteral("BumonCode"), first),
                               platform::daoPrefix(QStringLiteral("HeyaNo"), second), outputOnOrAfter(SearchDate)},
                              QStringLiteral("BumonCode COLLATE JAPANESE, HeyaNo COLLATE JAPANESE ASC"));
            break;
        default:
            s = listStatement({platform::daoPrefix(QStringLiteral("KanjaNo"), first)}, QStringLiteral("KanjaNo ASC"));
            return Table_ListFirst(t, s.sql, s.params, &KanjaSelectCount);
        }
        return Table_ListFirst(t, s.sql, s.params);
    }
    case DbAccess_Insert:
        return Table_Change(t, [&] {
            QVariantList values;
            for (const KanjaMember &m : kanjaMembers)
                values << valueOf(m);
            LabelMdbDatabase.Insert(table, kanjaColumns(), values);
        });
    case DbAccess_Update:
        return Table_Change(t, [&] {
            QVariantList values;
            for (size_t i = 1; i < kanjaMembers.size(); ++i)
                values << valueOf(kanjaMembers[i]);
            LabelMdbDatabase.Update(table, kanjaColumns().mid(1), values, QStringLiteral("KanjaNo = ?"),
                                    {KanjaRecord.KanjaNo.left(10)});
        });
    case DbAccess_Delete:
        return Table_DeletePatient(t, table, SearchText1);
    default:
        return platform::True;
    }
}

} // namespace soltena
