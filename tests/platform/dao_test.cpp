#include "support/database_server.h"
#include "support/file_size_limit.h"
#include "support/fixture.h"
#include "support/jet3_writer.h"

#include "platform/files/codepage.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

using namespace platform;

namespace {

// A table like the patient table: a text key, texts with and without the empty text, an
// integer, a date, and two search indexes.
TableDef people(const QString &name = QStringLiteral("tblPeople"))
{
    TableDef def;
    def.name = name;
    def.fields = {
        {QStringLiteral("No"), FieldType::Text, 10, false},
        {QStringLiteral("Kana"), FieldType::Text, 20, false},
        {QStringLiteral("Room"), FieldType::Text, 4, true},
        {QStringLiteral("Kind"), FieldType::Integer, 0, false},
        {QStringLiteral("Stamp"), FieldType::Date, 0, false},
    };
    def.primaryKey = QStringLiteral("People_PKey");
    def.primaryKeyFields = {QStringLiteral("No")};
    def.indexes = {{QStringLiteral("Kana"), {QStringLiteral("Kana")}, false},
                   {QStringLiteral("KanaOrder"), {QStringLiteral("Kana")}, true}};
    return def;
}

const QStringList peopleColumns = {QStringLiteral("No"), QStringLiteral("Kana"), QStringLiteral("Room"),
                                   QStringLiteral("Kind"), QStringLiteral("Stamp")};

class DaoTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        location = testing_support::testDatabaseLocation();
        if (location.isEmpty())
            GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
        db = DBEngine::Workspaces(0).CreateDatabase(location);
        db.AppendTableDef(people());
    }
    void add(const QString &no, const QVariant &kana, const QVariant &room = QString(), int kind = 0,
             const QDateTime &stamp = QDateTime(QDate(2024, 1, 2), QTime(9, 0)))
    {
        db.Insert(QStringLiteral("tblPeople"), peopleColumns, {no, kana, room, kind, stamp});
    }
    // Values of one column of a select, in the recordset's order.
    QStringList column(const QString &sql, const QVariantList &params, const QString &name)
    {
        QStringList out;
        Recordset rs = db.OpenRecordset(sql, params);
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.Fields(name).toString();
        return out;
    }
    QStringList prefixed(const QString &prefix)
    {
        const DaoCondition c = daoPrefix(QStringLiteral("Kana"), prefix);
        return column(QStringLiteral("SELECT * FROM tblPeople WHERE ") + c.sql + QStringLiteral(" ORDER BY No"), c.params,
                      QStringLiteral("No"));
    }
    Database db;
    QString location;
};

} // namespace

TEST_F(DaoTest, CreatedTableReadsBackWithItsFieldsKeyAndIndexes)
{
    TableDef back = db.TableDefinition(QStringLiteral("tblPeople"));
    TableDef expected = people();
    EXPECT_EQ(back.name, expected.name);
    EXPECT_EQ(back.fields, expected.fields);
    EXPECT_EQ(back.primaryKey, expected.primaryKey);
    EXPECT_EQ(back.primaryKeyFields, expected.primaryKeyFields);
    EXPECT_EQ(back.indexes, expected.indexes);

    // A copy under another name keeps the key's name; a taken name is 3010 and changes nothing.
    db.AppendTableDef(people(QStringLiteral("tblPeople_bak_001")));
    EXPECT_EQ(db.TableDefinition(QStringLiteral("tblPeople_bak_001")).primaryKey, QStringLiteral("People_PKey"));
    EXPECT_EQ(db.TableDefinition(QStringLiteral("tblPeople_bak_001")).indexes, expected.indexes);
    EXPECT_EQ(errorOf([&] { db.AppendTableDef(people()); }), daoTableExists);
    EXPECT_EQ(db.TableNames(), (QStringList{QStringLiteral("tblPeople"), QStringLiteral("tblPeople_bak_001")}));

    add(QStringLiteral("1"), QStringLiteral("ｱ"));
    db.DeleteTableDef(QStringLiteral("tblPeople"));
    EXPECT_EQ(db.TableNames(), QStringList{QStringLiteral("tblPeople_bak_001")});
    EXPECT_EQ(errorOf([&] { db.DeleteTableDef(QStringLiteral("tblPeople")); }), daoItemNotFound);
    EXPECT_EQ(errorOf([&] { db.TableDefinition(QStringLiteral("tblPeople")); }), daoItemNotFound);
    EXPECT_EQ(errorOf([&] { db.OpenRecordset(QStringLiteral("SELECT * FROM tblPeople")); }), daoTableNotFound);
}

TEST_F(DaoTest, FieldRulesRefuseEmptyTextsAndKeysAsTheDefinitionSays)
{
    struct Case {
        const char *what;
        QVariantList values;
        int error;
    } cases[] = {
        {"empty text where refused", {QStringLiteral("1"), QString(), QString(), 0, QVariant()}, daoZeroLength},
        {"empty text where allowed, Nulls elsewhere", {QStringLiteral("2"), QStringLiteral("ｱ"), QString(), QVariant(), QVariant()}, 0},
        {"Null key", {QVariant(), QStringLiteral("ｱ"), QString(), 0, QVariant()}, daoNullKey},
        {"empty key", {QString(), QStringLiteral("ｱ"), QString(), 0, QVariant()}, daoZeroLength},
        {"duplicate key", {QStringLiteral("2"), QStringLiteral("ｲ"), QString(), 0, QVariant()}, daoDuplicateKey},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf([&] { db.Insert(QStringLiteral("tblPeople"), peopleColumns, c.values); }), c.error) << c.what;
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople"), {}, QStringLiteral("Kana")), QStringList{QStringLiteral("ｱ")});
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tblPeople"));
    EXPECT_FALSE(rs.Fields(QStringLiteral("Kind")).isValid()); // Null is a value the caller sees
    EXPECT_EQ(rs.Fields(QStringLiteral("Room")), QVariant(QString()));
    EXPECT_EQ(errorOf([&] { daoInteger(rs.Fields(QStringLiteral("kind"))); }), errInvalidUseOfNull);
}

TEST_F(DaoTest, TextsAreCutToTheirFieldsWidthInCp932Bytes)
{
    struct Case {
        QString given;
        QString stored;
    } cases[] = {
        {QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ"), QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ")}, // 20 single bytes fit
        {QStringLiteral("山田太郎山田太郎山田太郎"), QStringLiteral("山田太郎山田太郎山田")},     // 12 double bytes keep 10
        {QStringLiteral("ｱ山田太郎山田太郎山田太"), QStringLiteral("ｱ山田太郎山田太郎山")},       // a cut inside a character drops it
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("abcdefghijklmnopqrst")},
    };
    int no = 0;
    for (const Case &c : cases)
        add(QString::number(++no), c.given);
    db.Update(QStringLiteral("tblPeople"), {QStringLiteral("Room")}, {QStringLiteral("病棟北側")}, QStringLiteral("No = ?"),
              {QStringLiteral("1")});
    QStringList stored = column(QStringLiteral("SELECT * FROM tblPeople ORDER BY No"), {}, QStringLiteral("Kana"));
    ASSERT_EQ(stored.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stored[i], cases[i].stored);
        EXPECT_LE(cp932Length(stored[i]), 20);
    }
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople WHERE No = ?"), {QStringLiteral("1")}, QStringLiteral("Room")),
              QStringList{QStringLiteral("病棟")});
}

TEST_F(DaoTest, RecordsetWalksRowsInOrderAndCountsOnlyRowsReached)
{
    Recordset empty = db.OpenRecordset(QStringLiteral("SELECT * FROM tblPeople"));
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(errorOf([&] { empty.MoveFirst(); }), daoNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty.Fields(QStringLiteral("No")); }), daoNoCurrentRecord);

    add(QStringLiteral("3"), QStringLiteral("ｳ"));
    add(QStringLiteral("1"), QStringLiteral("ｱ"));
    add(QStringLiteral("2"), QStringLiteral("ｲ"));
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tblPeople ORDER BY No DESC"));
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields(QStringLiteral("no")).toString(), "3");
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(QStringLiteral("Kana")).toString(), "ｲ");
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), daoNoCurrentRecord);
    rs.MoveFirst();
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(QStringLiteral("No")).toString(), "3");
    EXPECT_EQ(errorOf([&] { rs.Fields(QStringLiteral("Missing")); }), daoItemNotFound);
}

TEST_F(DaoTest, ClosedDatabaseAndItsRecordsetsAreNoLongerValid)
{
    add(QStringLiteral("1"), QStringLiteral("ｱ"));
    add(QStringLiteral("2"), QStringLiteral("ｲ"));
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tblPeople ORDER BY No"));
    Database copy = db;
    db.Close();
    db.Close(); // closing twice is harmless
    const std::function<void()> uses[] = {
        [&] { rs.Eof(); },
        [&] { rs.MoveNext(); },
        [&] { rs.Fields(QStringLiteral("No")); },
        [&] { copy.TableNames(); },
        [&] { copy.Execute(QStringLiteral("DELETE FROM tblPeople")); },
        [&] { Database().TableNames(); },
        [&] { Recordset().Eof(); },
    };
    for (const auto &use : uses)
        EXPECT_EQ(errorOf(use), daoObjectInvalid);
    Database again = DBEngine::Workspaces(0).OpenDatabase(location);
    Recordset back = again.OpenRecordset(QStringLiteral("SELECT count(*) AS n FROM tblPeople"));
    EXPECT_EQ(back.Fields(QStringLiteral("n")).toInt(), 2);
}

TEST_F(DaoTest, ValuesAreBoundSoQuotesAndWildcardsAreStoredAndFoundExactly)
{
    const QString names[] = {QStringLiteral("O'Neil"), QStringLiteral("100%"), QStringLiteral("a*b"), QStringLiteral("a?c"),
                             QStringLiteral("[x]"), QStringLiteral("abc"), QStringLiteral("a_b"), QStringLiteral("';DROP TABLE x")};
    int no = 0;
    for (const QString &n : names)
        add(QString::number(++no), n);
    for (const QString &n : names)
        EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople WHERE Kana = ?"), {n}, QStringLiteral("Kana")),
                  QStringList{n});
    add(QStringLiteral("9"), QVariant()); // Null begins with nothing

    struct Case {
        QString prefix;
        QStringList numbers;
    } cases[] = {
        {QStringLiteral("O'"), {QStringLiteral("1")}},
        {QStringLiteral("100%"), {QStringLiteral("2")}},
        {QStringLiteral("10"), {QStringLiteral("2")}},
        {QStringLiteral("a*"), {QStringLiteral("3")}},
        {QStringLiteral("a?"), {QStringLiteral("4")}},
        {QStringLiteral("[x"), {QStringLiteral("5")}},
        {QStringLiteral("a_"), {QStringLiteral("7")}},
        {QStringLiteral("a"), {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("7")}},
        {QStringLiteral("A"), {}},
        {QString(), {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prefixed(c.prefix), c.numbers) << c.prefix.toStdString();
    EXPECT_TRUE(db.TableNames().contains(QStringLiteral("tblPeople")));
}

TEST_F(DaoTest, JapaneseCollationSortsKanaOfEveryFormInSyllabaryOrder)
{
    add(QStringLiteral("1"), QStringLiteral("いとう"));
    add(QStringLiteral("2"), QStringLiteral("ｱｵｷ"));
    add(QStringLiteral("3"), QStringLiteral("ウエダ"));
    add(QStringLiteral("4"), QStringLiteral("ｶﾄｳ"));
    add(QStringLiteral("5"), QStringLiteral("ｱｵｷ ")); // equal to ICU but for the blank: still a row of its own
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople ORDER BY Kana COLLATE JAPANESE, No"), {}, QStringLiteral("No")),
              (QStringList{"2", "5", "1", "3", "4"}));
    // Plain order would put the half-width kana last.
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople ORDER BY Kana"), {}, QStringLiteral("No")).last(), "4");
}

TEST_F(DaoTest, DatesAreStoredInOneFormThatComparesAsDates)
{
    add(QStringLiteral("1"), QStringLiteral("ｱ"), QString(), 0, QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59)));
    add(QStringLiteral("2"), QStringLiteral("ｲ"), QString(), 0, QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    add(QStringLiteral("3"), QStringLiteral("ｳ"), QString(), 0, QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    add(QStringLiteral("4"), QStringLiteral("ｴ"), QString(), 0, QDateTime(QDate(2023, 12, 31), QTime(12, 0)));
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople WHERE Stamp >= ? ORDER BY Stamp"), {QDate(2024, 3, 10)},
                     QStringLiteral("No")),
              (QStringList{"2", "3"}));
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople ORDER BY Stamp"), {}, QStringLiteral("No")),
              (QStringList{"4", "1", "2", "3"}));
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Stamp, CAST(Stamp AS TEXT) AS raw FROM tblPeople WHERE No = '1'"));
    EXPECT_EQ(rs.Fields(QStringLiteral("Stamp")).toDateTime(), QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59)));
    EXPECT_EQ(rs.Fields(QStringLiteral("raw")).toString(), "2024-03-09 23:59:59");
}

TEST_F(DaoTest, FailedStatementChangesNothingAndStatementErrorsCarryTheirNumbers)
{
    add(QStringLiteral("1"), QStringLiteral("ｱ"));
    add(QStringLiteral("2"), QStringLiteral("ｲ"));
    add(QStringLiteral("3"), QStringLiteral("ｳ"));
    // Renumbering all rows onto one key fails on the second row; the first stays as it was.
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("UPDATE tblPeople SET No = '9'")); }), daoDuplicateKey);
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople ORDER BY No"), {}, QStringLiteral("No")),
              (QStringList{"1", "2", "3"}));
    EXPECT_EQ(db.Execute(QStringLiteral("UPDATE tblPeople SET Kind = ? WHERE No >= ?"), {5, QStringLiteral("2")}), 2);
    EXPECT_EQ(db.Execute(QStringLiteral("DELETE FROM tblPeople WHERE No = ?"), {QStringLiteral("none")}), 0);

    struct Case {
        QString sql;
        QVariantList params;
        int error;
    } cases[] = {
        {QStringLiteral("SELECT * FROM tblPeople"), {}, daoCannotExecuteSelect},
        {QStringLiteral("DELETE FROM tblPeople WHERE No = ?; DELETE FROM tblPeople"), {QStringLiteral("1")}, daoTrailingCharacters},
        {QStringLiteral("DELETE FROM tblPeople WHERE No = = ?"), {QStringLiteral("1")}, daoSyntaxError},
        {QStringLiteral("DELETE FROM tblMissing"), {}, daoTableNotFound},
        {QStringLiteral("DELETE FROM tblPeople WHERE No = ?"), {}, daoTooFewParameters},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf([&] { db.Execute(c.sql, c.params); }), c.error) << c.sql.toStdString();
    EXPECT_EQ(errorOf([&] { db.OpenRecordset(QStringLiteral("DELETE FROM tblPeople")); }), daoInvalidOperation);
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople"), {}, QStringLiteral("No")).size(), 3);
}

// Rows of a database being built may go in bulk (the server copies them): they are stored as the
// same rows inserted one by one are, in their order among the statements and transaction levels,
// and a row the engine refuses, in the last copy or in one sent on the way, keeps nothing.
TEST_F(DaoTest, RowsInBulkAreStoredAsInsertedRowsAndARefusedOneKeepsNothing)
{
    const QDateTime noon(QDate(2024, 1, 2), QTime(12, 0));
    const std::vector<QVariantList> rows = {
        {"1", "ｱ\tｲ\\", "", 1, QDateTime(QDate(100, 1, 1), QTime(0, 0))},
        {"2", "\\N", QVariant(), -32768, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))},
        {"3", "ｱ\r\nｲ\n", "部屋\t1", QVariant(), QVariant()},
        {"4", "髙﨑①Ⅱ㈱ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ", "\\\\", 32767, noon},
        {"5", "ﾃﾞｰﾀ|\"'", "", 0, noon},
    };
    Workspace ws = DBEngine::Workspaces(0);
    db.AppendTableDef(people(QStringLiteral("tblOneByOne")));
    for (const QVariantList &row : rows)
        db.Insert(QStringLiteral("tblOneByOne"), peopleColumns, row);
    const auto insert = [&](const QVariantList &row) { db.Insert(QStringLiteral("tblPeople"), peopleColumns, row); };
    const auto numbers = [&] { return column(QStringLiteral("SELECT * FROM tblPeople ORDER BY No"), {}, QStringLiteral("No")); };

    ws.BeginTrans();
    const bool bulk = db.BeginBulk();
    EXPECT_EQ(bulk, isServerDatabase(location));
    insert(rows[0]);
    insert(rows[1]);
    ws.BeginTrans();
    insert(rows[2]);
    ws.Rollback(); // a level that never reached the engine, with its row
    ws.BeginTrans();
    insert(rows[2]);
    ws.CommitTrans();
    EXPECT_EQ(numbers(), (QStringList{"1", "2", "3"})); // a statement finds every row before it
    ws.BeginTrans();
    insert(rows[3]);
    EXPECT_EQ(db.Execute(QStringLiteral("UPDATE tblPeople SET Kind = 7 WHERE No = '4'")), 1);
    insert(rows[4]);
    ws.Rollback(); // a level sent with its statement: the rows after it go with it
    insert(rows[3]);
    insert(rows[4]);
    EXPECT_TRUE(db.EndBulk());
    ws.CommitTrans();
    const QString all = QStringLiteral("SELECT No, Kana, Room, Kind, Stamp, CAST(Stamp AS TEXT) AS raw FROM %1 ORDER BY No");
    for (const char *field : {"No", "Kana", "Room", "Kind", "Stamp", "raw"}) {
        const QString name = QString::fromLatin1(field);
        QStringList stored, oneByOne;
        for (auto [table, values] : {std::pair{"tblPeople", &stored}, std::pair{"tblOneByOne", &oneByOne}}) {
            Recordset rs = db.OpenRecordset(all.arg(QString::fromLatin1(table)));
            for (; !rs.Eof(); rs.MoveNext()) {
                const QVariant v = rs.Fields(name);
                *values << (v.isValid() ? v.toString() : QStringLiteral("(null)"));
            }
        }
        EXPECT_EQ(stored, oneByOne) << field;
    }
    EXPECT_EQ(column(all.arg(QStringLiteral("tblPeople")), {}, QStringLiteral("Kana")).value(2), QStringLiteral("ｱ\r\nｲ\n"));

    // A megabyte of rows in a level goes to the engine before the level ends: kept with a level
    // kept, undone with a level rolled back.
    const auto many = [&](char first) {
        for (int n = 0; n < 20000; ++n)
            insert({QStringLiteral("%1%2").arg(first).arg(n, 5, 10, QLatin1Char('0')), "ｱｲｳｴｵｶｷｸｹｺ", "", n % 100, noon});
    };
    ws.BeginTrans();
    db.BeginBulk();
    ws.BeginTrans();
    many('7');
    ws.CommitTrans();
    ws.BeginTrans();
    many('8');
    ws.Rollback();
    EXPECT_TRUE(db.EndBulk());
    ws.CommitTrans();
    const QString count = QStringLiteral("SELECT COUNT(*) AS n FROM tblPeople WHERE No >= ? AND No < ?");
    EXPECT_EQ(column(count, {"7", "8"}, QStringLiteral("n")), QStringList{"20000"});
    EXPECT_EQ(column(count, {"8", "9"}, QStringLiteral("n")), QStringList{"0"});
    db.Execute(QStringLiteral("DELETE FROM tblPeople WHERE No >= '7'"));

    // A taken key, refused when the rows arrive: alone, and followed by a megabyte of rows, which
    // go to the engine before the end of the bulk.
    for (const int more : {0, 20000}) {
        SCOPED_TRACE(more);
        ws.BeginTrans();
        db.BeginBulk();
        insert({"6", "ｶ", "", 0, noon});
        if (bulk) {
            insert(rows[0]);
            for (int n = 0; n < more; ++n)
                insert({QStringLiteral("9%1").arg(n, 5, 10, QLatin1Char('0')), "ｱｲｳｴｵｶｷｸｹｺ", "", n % 100, noon});
            ws.BeginTrans();
            insert({"7", "ｷ", "", 0, noon});
            ws.CommitTrans();
            EXPECT_FALSE(db.EndBulk());
        } else {
            EXPECT_EQ(errorOf([&] { insert(rows[0]); }), daoDuplicateKey);
            EXPECT_TRUE(db.EndBulk());
        }
        ws.Rollback();
        EXPECT_EQ(numbers(), (QStringList{"1", "2", "3", "4", "5"}));
    }
}

TEST_F(DaoTest, TransactionsCommitOrRollBackEveryStatementTogether)
{
    Workspace ws = DBEngine::Workspaces(0);
    EXPECT_EQ(errorOf([&] { ws.CommitTrans(); }), daoNoTransaction);

    ws.BeginTrans();
    add(QStringLiteral("1"), QStringLiteral("ｱ"));
    ws.BeginTrans();
    add(QStringLiteral("2"), QStringLiteral("ｲ"));
    ws.Rollback(); // the inner level only
    add(QStringLiteral("3"), QStringLiteral("ｳ"));
    ws.CommitTrans();
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople ORDER BY No"), {}, QStringLiteral("No")),
              (QStringList{"1", "3"}));

    ws.BeginTrans();
    db.Execute(QStringLiteral("DELETE FROM tblPeople"));
    add(QStringLiteral("4"), QStringLiteral("ｴ"));
    ws.Rollback();
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople ORDER BY No"), {}, QStringLiteral("No")),
              (QStringList{"1", "3"}));

    // Levels that end before any statement runs in them, and levels inside levels: each keeps or
    // undoes exactly its own statements (the server sends a level's savepoint with the next
    // statement, so these are the cases where it has not been sent).
    const auto numbers = [&] { return column(QStringLiteral("SELECT * FROM tblPeople ORDER BY No"), {}, QStringLiteral("No")); };
    ws.BeginTrans();
    ws.BeginTrans();
    ws.Rollback(); // nothing in it
    add(QStringLiteral("5"), QStringLiteral("ｵ"));
    ws.BeginTrans();
    ws.CommitTrans(); // nothing in it
    ws.BeginTrans();
    add(QStringLiteral("6"), QStringLiteral("ｶ"));
    ws.BeginTrans();
    ws.BeginTrans();
    add(QStringLiteral("7"), QStringLiteral("ｷ"));
    ws.CommitTrans();
    ws.Rollback(); // 7 goes with the level it was released into
    ws.CommitTrans();
    ws.BeginTrans();
    add(QStringLiteral("8"), QStringLiteral("ｸ"));
    ws.Rollback(); // a level whose savepoint went to the server with its statement
    ws.BeginTrans();
    ws.Rollback();
    ws.CommitTrans();
    EXPECT_EQ(numbers(), (QStringList{"1", "3", "5", "6"}));
    ws.BeginTrans();
    ws.BeginTrans();
    add(QStringLiteral("9"), QStringLiteral("ｹ"));
    ws.CommitTrans();
    ws.Rollback(); // the whole transaction
    EXPECT_EQ(numbers(), (QStringList{"1", "3", "5", "6"}));

    // Closing with a transaction open rolls it back.
    ws.BeginTrans();
    db.Execute(QStringLiteral("DELETE FROM tblPeople"));
    db.Close();
    db = ws.OpenDatabase(location);
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople"), {}, QStringLiteral("No")).size(), 4);
}

TEST_F(DaoTest, TwoConnectionsShareTheFileAndALockedWriteFailsAfterTheTimeOut)
{
    DBEngine::setBusyTimeout(50);
    Workspace other = DBEngine::CreateWorkspace(QStringLiteral("Other"));
    DBEngine::AppendWorkspace(other);
    EXPECT_EQ(DBEngine::Workspaces(QStringLiteral("other")).Name(), "Other");
    Database second = other.OpenDatabase(QStringLiteral(".\\Label_db.mdb"));

    add(QStringLiteral("1"), QStringLiteral("ｱ"));
    add(QStringLiteral("2"), QStringLiteral("ｲ"));
    // A select whose walk has ended holds nothing: the other connection can write.
    Recordset one = db.OpenRecordset(QStringLiteral("SELECT * FROM tblPeople WHERE No = ?"), {QStringLiteral("1")});
    EXPECT_EQ(second.Execute(QStringLiteral("UPDATE tblPeople SET Kind = 1 WHERE No = '2'")), 1);
    EXPECT_EQ(one.Fields(QStringLiteral("Kana")).toString(), "ｱ");

    other.BeginTrans();
    second.Insert(QStringLiteral("tblPeople"), peopleColumns, {QStringLiteral("3"), QStringLiteral("ｳ"), QString(), 0, QVariant()});
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople"), {}, QStringLiteral("No")).size(), 2); // not yet committed
    // The engine's error carries the database file, so every box that shows it names the file.
    try {
        add(QStringLiteral("4"), QStringLiteral("ｴ"));
        ADD_FAILURE() << "the write was not refused";
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), daoLocked);
        EXPECT_EQ(e.file(), path("Label_db.mdb"));
    }
    EXPECT_TRUE(QFile::exists(path("Label_db.mdb-journal"))); // a rollback journal, deleted at the commit
    other.CommitTrans();
    EXPECT_FALSE(QFile::exists(path("Label_db.mdb-journal")));
    EXPECT_FALSE(QFile::exists(path("Label_db.mdb-wal")));
    add(QStringLiteral("4"), QStringLiteral("ｴ"));
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM tblPeople ORDER BY No"), {}, QStringLiteral("No")),
              (QStringList{"1", "2", "3", "4"}));
}

TEST_F(DaoTest, FilesThatAreNotDatabasesOfThisEngineAreRefused)
{
    Workspace ws = DBEngine::Workspaces(0);
    EXPECT_EQ(errorOf([&] { ws.CreateDatabase(QStringLiteral(".\\Label_db.mdb")); }), daoDatabaseExists);
    EXPECT_EQ(errorOf([&] { ws.CreateDatabase(QStringLiteral(".\\nofolder\\new.mdb")); }), daoInvalidPath);
    EXPECT_EQ(errorOf([&] { ws.OpenDatabase(QStringLiteral(".\\missing.mdb")); }), daoFileNotFound);
    EXPECT_EQ(fileKind(QStringLiteral(".\\missing.mdb")), FileKind::Absent);

    const QByteArray earlier = testing_support::laterEngineHeader();
    writeBytes("old.mdb", earlier);
    EXPECT_EQ(errorOf([&] { ws.OpenDatabase(QStringLiteral(".\\old.mdb")); }), daoUnrecognizedFormat);
    EXPECT_TRUE(errorDescriptionOf([&] { ws.OpenDatabase(QStringLiteral(".\\old.mdb")); }).contains(u"以前のデータベースエンジンの新しい形式"));
    EXPECT_EQ(readBytes("old.mdb"), earlier);

    writeBytes("text.mdb", QByteArray("this is not a database, only some text that is long enough to fill a header"));
    EXPECT_EQ(errorOf([&] { ws.OpenDatabase(QStringLiteral(".\\text.mdb")); }), daoUnrecognizedFormat);

    // A new database is a real file at once, and opens again.
    Database made = ws.CreateDatabase(QStringLiteral(".\\made.mdb"));
    made.Close();
    EXPECT_GT(QFile(path("made.mdb")).size(), 0);
    EXPECT_TRUE(ws.OpenDatabase(QStringLiteral(".\\made.mdb")).TableNames().isEmpty());
}

// The database, its journal and its copies hold patients: owner and group only whatever the umask,
// a copy never wider than its source, and a file an earlier version left open to all is closed.
TEST_F(DaoTest, FilesThatHoldPatientsAreForOwnerAndGroupOnly)
{
    const auto mode = [this](const char *name) {
        struct stat st {};
        return ::stat(QFile::encodeName(path(name)).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
    };
    const mode_t before = ::umask(0);
    Workspace ws = DBEngine::Workspaces(0);
    Database made = ws.CreateDatabase(QStringLiteral(".\\made.mdb"));
    made.AppendTableDef(people());
    EXPECT_EQ(mode("made.mdb"), 0660u);
    ws.BeginTrans();
    made.Insert(QStringLiteral("tblPeople"), peopleColumns, {QStringLiteral("1"), QStringLiteral("ｱ"), QString(), 0, QDateTime()});
    EXPECT_EQ(mode("made.mdb-journal"), 0660u);
    ws.Rollback();
    made.Close();
    copyDatabase(QStringLiteral(".\\made.mdb"), QStringLiteral(".\\made.mdb.bak.2.1.5.001"));
    EXPECT_EQ(mode("made.mdb.bak.2.1.5.001"), 0660u);
    ::chmod(QFile::encodeName(path("made.mdb")).constData(), 0600);
    copyDatabase(QStringLiteral(".\\made.mdb"), QStringLiteral(".\\made.mdb.bak.2.1.5.002"));
    EXPECT_EQ(mode("made.mdb.bak.2.1.5.002"), 0600u);
    ::chmod(QFile::encodeName(path("made.mdb")).constData(), 0666);
    copyDatabase(QStringLiteral(".\\made.mdb"), QStringLiteral(".\\made.mdb.bak.2.1.5.003"));
    EXPECT_EQ(mode("made.mdb.bak.2.1.5.003"), 0660u);
    ws.OpenDatabase(QStringLiteral(".\\made.mdb")).Close();
    EXPECT_EQ(mode("made.mdb"), 0660u);
    ::umask(before);
}

// The engine ends a transaction by itself after a failed write (a full disk): the layer follows
// it, so its depth stays right, no box shows the engine's own words, nothing of the transaction
// is kept on its own, and the next save starts a transaction of its own.
TEST_F(DaoTest, TransactionsSurviveTheEnginesOwnRollback)
{
    Workspace ws = DBEngine::Workspaces(0);
    auto rows = [&] { return column(QStringLiteral("SELECT * FROM tblPeople ORDER BY No"), {}, QStringLiteral("No")); };
    auto inEnglish = [](const QString &text) {
        return text.contains(QStringLiteral("transaction")) || text.contains(QStringLiteral("savepoint")) ||
               text.contains(QStringLiteral("disk"));
    };
    // Writes until the file system refuses, as a full disk does; the engine then rolls back by itself.
    auto writeUntilTheDiskIsFull = [&] {
        testing_support::FileSizeLimit limit(static_cast<rlim_t>(QFileInfo(path("Label_db.mdb")).size()));
        QString failure;
        for (int i = 0; i < 5000 && failure.isEmpty(); ++i)
            failure = errorDescriptionOf([&] { add(QString::number(1000 + i), QString(60, QChar(u'ｱ'))); });
        return failure;
    };

    for (int levels : {1, 2}) {
        SCOPED_TRACE(levels);
        for (int i = 0; i < levels; ++i)
            ws.BeginTrans();
        const QString failure = writeUntilTheDiskIsFull();
        ASSERT_FALSE(failure.isEmpty());
        EXPECT_FALSE(inEnglish(failure)) << failure.toStdString();
        for (int i = 0; i < levels; ++i)
            EXPECT_EQ(errorOf([&] { ws.Rollback(); }), 0);
        EXPECT_EQ(errorOf([&] { ws.Rollback(); }), daoNoTransaction);

        // The next save is a transaction of its own: its rollback undoes it, its commit keeps it.
        ws.BeginTrans();
        add(QStringLiteral("2"), QStringLiteral("ｲ"));
        ws.Rollback();
        EXPECT_EQ(rows(), QStringList());
        ws.BeginTrans();
        add(QStringLiteral("3"), QStringLiteral("ｳ"));
        ws.CommitTrans();
        EXPECT_EQ(rows(), QStringList{"3"});
        db.Execute(QStringLiteral("DELETE FROM tblPeople"));
    }

    // Once the engine threw the work away, nothing more of the transaction runs, not even on its
    // own: every statement, inner begin and commit fails with the cause until the rollback ends it.
    ws.BeginTrans();
    add(QStringLiteral("4"), QStringLiteral("ｴ"));
    ASSERT_FALSE(writeUntilTheDiskIsFull().isEmpty());
    const int cause = errorOf([&] { add(QStringLiteral("6"), QStringLiteral("ｶ")); });
    EXPECT_EQ(cause, daoDiskFull);
    const QString commitText = errorDescriptionOf([&] { ws.CommitTrans(); });
    EXPECT_FALSE(commitText.isEmpty());
    EXPECT_FALSE(inEnglish(commitText)) << commitText.toStdString();
    EXPECT_EQ(errorOf([&] { ws.BeginTrans(); }), cause);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("DELETE FROM tblPeople")); }), cause);
    EXPECT_EQ(ws.TransactionLevel(), 1);
    ws.Rollback();
    EXPECT_EQ(ws.TransactionLevel(), 0);
    EXPECT_EQ(rows(), QStringList());
    ws.BeginTrans();
    add(QStringLiteral("5"), QStringLiteral("ｵ"));
    ws.CommitTrans();
    EXPECT_EQ(rows(), QStringList{"5"});
}

// The engine's own files beside a database (its journal, a write-ahead log and the log's index) are
// looked at as the database is: a FIFO or a folder under one of their names is refused with 75
// naming it, at the open, at the creation, and at any statement that meets one put there while the
// database is open; none is ever waited on, and nothing is written past it.
TEST_F(SoltenaTest, TheEnginesFilesBesideTheDatabaseAreNeverWaitedOn)
{
    Workspace ws = DBEngine::Workspaces(0);
    {
        Database made = ws.CreateDatabase(QStringLiteral(".\\side.mdb"));
        made.AppendTableDef(people());
        made.Insert(QStringLiteral("tblPeople"), peopleColumns,
                    {QStringLiteral("1"), QStringLiteral("ア"), QString(), 0, QDateTime(QDate(2024, 1, 2), QTime(9, 0))});
        made.Close();
    }
    const auto refused = [](const std::function<void()> &use, const QString &name) {
        try {
            use();
        } catch (const PlatformError &e) {
            EXPECT_EQ(e.number(), errPathFileAccess) << e.what();
            EXPECT_EQ(e.file(), name);
            return true;
        }
        return false;
    };
    const auto rows = [](Database &db) {
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT No FROM tblPeople"));
        int n = 0;
        for (; !rs.Eof(); rs.MoveNext())
            ++n;
        return n;
    };
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(suffix) + (fifo ? " FIFO" : " folder"));
            const auto make = [&](const QString &name) {
                const QByteArray local = QFile::encodeName(name);
                ASSERT_EQ(fifo ? ::mkfifo(local.constData(), 0600) : ::mkdir(local.constData(), 0700), 0);
            };
            const auto remove = [](const QString &name) {
                ::rmdir(QFile::encodeName(name).constData());
                ::unlink(QFile::encodeName(name).constData());
            };
            const QString side = path(QStringLiteral("side.mdb") + QLatin1String(suffix));
            const QString other = path(QStringLiteral("new.mdb") + QLatin1String(suffix));
            QElapsedTimer clock;
            clock.start();

            make(side);
            EXPECT_TRUE(refused([&] { ws.OpenDatabase(QStringLiteral(".\\side.mdb")); }, side));
            make(other);
            EXPECT_TRUE(refused([&] { ws.CreateDatabase(QStringLiteral(".\\new.mdb")); }, other));
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new.mdb"))));
            remove(other);
            remove(side);

            // Put there while the database is open: a statement that meets it is refused, one that
            // does not works, and once it is gone the database works again.
            Database db = ws.OpenDatabase(QStringLiteral(".\\side.mdb"));
            make(side);
            int count = -1;
            const bool readRefused = refused([&] { count = rows(db); }, side);
            EXPECT_TRUE(readRefused || count == 1);
            const bool writeRefused = refused(
                [&] {
                    db.Insert(QStringLiteral("tblPeople"), peopleColumns,
                              {QStringLiteral("2"), QStringLiteral("イ"), QString(), 0, QDateTime(QDate(2024, 1, 2), QTime(9, 0))});
                },
                side);
            // The journal is met by every write, the log by any statement, the index by none here.
            EXPECT_EQ(writeRefused, std::string(suffix) != "-shm");
            EXPECT_EQ(readRefused, std::string(suffix) == "-journal" || std::string(suffix) == "-wal");
            remove(side);
            EXPECT_EQ(rows(db), writeRefused ? 1 : 2);
            if (!writeRefused)
                db.Execute(QStringLiteral("DELETE FROM tblPeople WHERE No = ?"), {QStringLiteral("2")});
            db.Close();
            EXPECT_LT(clock.elapsed(), 10000);
        }
    }
}

// A name means the file it names. A database reached through a link is opened, checked and written
// where the link leads, its engine's files beside that file: a FIFO there is refused naming it, as
// it is beside the database itself. A link under one of the engine's own names is refused with 75
// naming it, whatever it leads to (nowhere, a FIFO, a regular file, a folder), as is a database
// name that leads nowhere or to a FIFO; nothing is made or changed at the target of a link that
// is no database.
TEST_F(SoltenaTest, ADatabaseThroughALinkIsTheFileItNames)
{
    Workspace ws = DBEngine::Workspaces(0);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    const QString real = path(QStringLiteral("elsewhere/real.mdb"));
    const auto insert = [](Database &db, const char *no) {
        db.Insert(QStringLiteral("tblPeople"), peopleColumns,
                  {QString::fromLatin1(no), QStringLiteral("ア"), QString(), 0, QDateTime(QDate(2024, 1, 2), QTime(9, 0))});
    };
    {
        Database made = ws.CreateDatabase(real);
        made.AppendTableDef(people());
        insert(made, "1");
        made.Close();
    }
    const auto link = [this](const QString &target, const QString &name) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(name)).constData()), 0);
    };
    const auto refusedNaming = [&](const QString &stored, const QString &named) {
        try {
            ws.OpenDatabase(stored).Close();
        } catch (const PlatformError &e) {
            EXPECT_EQ(e.number(), errPathFileAccess) << e.what();
            EXPECT_EQ(e.file(), named);
            return;
        }
        ADD_FAILURE() << "opened " << stored.toStdString();
    };
    link(real, QStringLiteral("Label_db.mdb"));
    {
        Database db = ws.OpenDatabase(QStringLiteral(".\\Label_db.mdb"));
        insert(db, "2");
        db.Close();
    }
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Label_db.mdb"))).isSymLink());
    {
        Database db = ws.OpenDatabase(real);
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT count(*) AS n FROM tblPeople"));
        EXPECT_EQ(rs.Fields(QStringLiteral("n")).toInt(), 2);
        db.Close();
    }

    // The engine's files are those beside the file the link leads to.
    const QString journal = real + QStringLiteral("-journal");
    ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    refusedNaming(QStringLiteral(".\\Label_db.mdb"), journal);
    ::unlink(QFile::encodeName(journal).constData());

    writeBytes("elsewhere/plain", "x");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("elsewhere/fifo"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere/folder"))));
    for (const char *suffix : {"-journal", "-wal"}) {
        for (const char *target : {"nowhere", "fifo", "plain", "folder"}) {
            SCOPED_TRACE(std::string(suffix) + " to " + target);
            const QString side = QStringLiteral("elsewhere/real.mdb") + QLatin1String(suffix);
            link(path(QStringLiteral("elsewhere/") + QLatin1String(target)), side);
            refusedNaming(QStringLiteral(".\\Label_db.mdb"), path(side));
            refusedNaming(real, path(side));
            ::unlink(QFile::encodeName(path(side)).constData());
        }
    }
    EXPECT_EQ(readBytes("elsewhere/plain"), "x");

    // The database's own name: a link that leads nowhere or to a FIFO is refused naming the name.
    link(path(QStringLiteral("elsewhere/nowhere.mdb")), QStringLiteral("dangling.mdb"));
    refusedNaming(QStringLiteral(".\\dangling.mdb"), path(QStringLiteral("dangling.mdb")));
    EXPECT_EQ(errorOf([&] { ws.CreateDatabase(QStringLiteral(".\\dangling.mdb")); }), errPathFileAccess);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("elsewhere/nowhere.mdb"))));
    link(path(QStringLiteral("elsewhere/fifo")), QStringLiteral("fifo.mdb"));
    refusedNaming(QStringLiteral(".\\fifo.mdb"), path(QStringLiteral("fifo.mdb")));

    // A link to a file that is no database: refused as such, and the file left as it was.
    const QByteArray text("this is not a database, only some text that is long enough to fill a header");
    writeBytes("elsewhere/text", text);
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("elsewhere/text"))).constData(), 0644), 0);
    link(path(QStringLiteral("elsewhere/text")), QStringLiteral("text.mdb"));
    EXPECT_EQ(errorOf([&] { ws.OpenDatabase(QStringLiteral(".\\text.mdb")); }), daoUnrecognizedFormat);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("elsewhere/text"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(readBytes("elsewhere/text"), text);
}
