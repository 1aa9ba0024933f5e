#include "support/database_server.h"
#include "support/fixture.h"
#include "platform/files/shown_name.h"
#include "support/jet3_writer.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "datastore/LtblSystem.h"
#include "platform/files/codepage.h"
#include "platform/db/dao.h"
#include "platform/ui/msgbox.h"

#include <QRegularExpression>

using namespace soltena;
using platform::False;
using platform::True;

namespace {

const QDateTime Noon(QDate(2024, 5, 7), QTime(12, 0));

QString errorBox(int number, int32_t tableNo, const QString &description)
{
    return QStringLiteral("\r\n%1\r\n\r\n(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= %2  ｴﾗｰｺｰﾄﾞ= %3)").arg(description).arg(tableNo).arg(number);
}

// A database with the system's tables, opened as the shared database.
class TablesTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        MessageTitle_Init();
        Parameter_Values_Reset();
        LabelMdb_Init();
        LtblSystem_Init();
        LtblKanja_Init();
        LtblLabel01_Init();
        iniFileLabelDB = testing_support::testDatabaseLocation();
        if (iniFileLabelDB.isEmpty())
            GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
        platform::Database db = platform::DBEngine::Workspaces(0).CreateDatabase(iniFileLabelDB);
        db.AppendTableDef(TblSystem_Definition(LabelMdbTableNames.tblSystem));
        db.AppendTableDef(TblKanja_Definition(LabelMdbTableNames.tblKanja));
        db.AppendTableDef(TblLabel01_Definition(LabelMdbTableNames.tblLabel01));
        db.Close();
        ASSERT_EQ(LabelMdb_Open(1), True);
    }

    // Saves a patient as the main window does: the number in its stored form.
    void savePatient(const QString &no, const QString &kana, const QString &section = {}, const QString &room = {},
                     const QDateTime &output = Noon)
    {
        LtblKanja_Record(RecordOpe_Clear);
        QString n = no;
        KanjaRecord.KanjaNo = KanjaNo_Edit(n, 0);
        KanjaRecord.KanjaKanaName = kana;
        KanjaRecord.KanjaName = QStringLiteral("患者") + no;
        KanjaRecord.BumonCode = section;
        KanjaRecord.HeyaNo = room;
        KanjaRecord.LabelLastOutputDate = output;
        ASSERT_EQ(LtblKanja_Access(DbAccess_Insert, 0, n, {}, {}, 0), True);
    }

    // Walks a list select and gives the results and one field of every loaded row.
    struct Walk {
        QList<int> results;
        QStringList values;
    };
    Walk walkKanja(int16_t kind, const QString &first, const QString &second = {}, const QDateTime &date = {},
                   QString KanjaRecordType::*field = &KanjaRecordType::KanjaNo)
    {
        Walk w;
        QString text = first;
        int16_t r = LtblKanja_Access(DbAccess_Select, kind, text, second, date, 0);
        for (;;) {
            w.results << r;
            if (r != List_More && r != List_Last)
                break;
            w.values << KanjaRecord.*field;
            if (r == List_Last)
                break;
            r = LtblKanja_Access(DbAccess_Select, kind, text, second, date, 1);
        }
        return w;
    }
    QStringList kanjaNos(int16_t kind, const QString &first, const QString &second = {}, const QDateTime &date = {})
    {
        QStringList out;
        for (const QString &no : walkKanja(kind, first, second, date).values)
            out << platform::Trim(no);
        return out;
    }

    // Label sets of one patient written as the main window's save writes them.
    void saveSets(const QString &no, bool secondRow = true)
    {
        LabelRecord.KanjaNo = no;
        LabelRecord.LabelSetSu = 8;
        for (int16_t seq = 1; seq <= (secondRow ? 2 : 1); ++seq) {
            LtblLabel01_Record(RecordOpe_Store, seq);
            QString n = no;
            ASSERT_EQ(LtblLabel01_Access(DbAccess_Insert, 1, n, seq, 0, 0), True);
        }
    }
    static void fillSets()
    {
        for (int s = 0; s < 8; ++s) {
            LabelSetType &set = LabelRecord.Sets[s];
            set = {};
            set.Shikibetsu = QStringLiteral("識別%1").arg(s + 1);
            set.ComA = QStringLiteral("A%1").arg(s + 1);
            set.ComH = QStringLiteral("H%1").arg(s + 1);
            set.GazouUmu = 1;
            set.OutputSu = static_cast<int16_t>(s + 1);
            set.OutputUmu = 1;
        }
    }
    // The stored text of one column of a tblLabel01 row, as the file holds it.
    QString storedLabelText(const QString &no, int seq, const QString &column)
    {
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT * FROM tblLabel01 WHERE KanjaNo = ? AND LabelRecSeq = ?"), {no, seq});
        return rs.Fields(column).toString();
    }
};

} // namespace

TEST_F(TablesTest, OpenWaitsForTheFileClosesOnlyWhatIsOpenAndRefusesOtherFormats)
{
    const QString location = iniFileLabelDB;
    iniFileLabelDB = QStringLiteral(".\\missing.mdb");
    EXPECT_EQ(LabelMdb_Open(0), False); // no box
    iniFileLabelDB = location;
    EXPECT_EQ(LabelMdb_Open(0), True);
    EXPECT_EQ(LabelMdb_Open(6), True);
    EXPECT_EQ(LabelMdbOpenF, False);
    EXPECT_EQ(LabelMdb_Open(6), True); // not open: nothing happens
    EXPECT_EQ(LabelMdb_Open(9), True);

    const QByteArray earlier = testing_support::laterEngineHeader();
    writeBytes("old.mdb", earlier);
    iniFileLabelDB = QStringLiteral(".\\old.mdb");
    boxes.expectContaining(QStringLiteral("以前のデータベースエンジンの新しい形式"), platform::vbCancel, MsgTitleError);
    EXPECT_EQ(LabelMdb_Open(1), False);
    EXPECT_TRUE(MsgText.endsWith(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 3343)")));
    EXPECT_EQ(LabelMdbOpenF, False);
    EXPECT_EQ(readBytes("old.mdb"), earlier);

    // Retry opens the file once it is there.
    iniFileLabelDB = QStringLiteral(".\\later.mdb");
    boxes.expectContaining(QStringLiteral("ｴﾗｰｺｰﾄﾞ= 3024)"), platform::vbRetry, MsgTitleError);
    platform::setBoxResponder([this](const platform::BoxCall &c) {
        platform::DBEngine::Workspaces(0).CreateDatabase(QStringLiteral(".\\later.mdb")).Close();
        return boxes.respond(c);
    });
    EXPECT_EQ(LabelMdb_Open(1), True);
    EXPECT_EQ(LabelMdbOpenF, True);
    EXPECT_EQ(LabelMdbDatabase.Name(), ".\\later.mdb");
}

TEST_F(TablesTest, TableExistsAnswersFalseWithoutABoxOnceTheDatabaseIsClosed)
{
    QString none;
    EXPECT_EQ(LtblKanja_Access(DbAccess_TableExists, 0, none, {}, {}, 0), True);
    EXPECT_EQ(LtblLabel01_Access(DbAccess_TableExists, 0, none, 0, 0, 0), True);
    LabelMdbTableNames.tblKanja = QStringLiteral("TBLKANJA"); // names compare exactly
    EXPECT_EQ(LtblKanja_Access(DbAccess_TableExists, 0, none, {}, {}, 0), False);
    LabelMdbTableNames.tblKanja = QStringLiteral("tblKanja");
    LabelMdb_Open(6);
    EXPECT_EQ(LtblKanja_Access(DbAccess_TableExists, 0, none, {}, {}, 0), False);
    EXPECT_EQ(LtblLabel01_Access(DbAccess_TableExists, 0, none, 0, 0, 0), False);
    LabelMdb_Init(); // never opened at all
    EXPECT_EQ(LtblKanja_Access(DbAccess_TableExists, 0, none, {}, {}, 0), False);
    EXPECT_EQ(ErrorTableNo, TableNoKanja);
}

TEST_F(TablesTest, ListWalkGivesNoRowOneRowOrMoreThenLast)
{
    savePatient(QStringLiteral("1"), QStringLiteral("ｱｵｷ"));
    savePatient(QStringLiteral("2"), QStringLiteral("ｲﾄｳ"));
    savePatient(QStringLiteral("3"), QStringLiteral("ｲﾉｳｴ"));
    KanjaRecord.KanjaName = QStringLiteral("前の患者");
    struct Case {
        QString prefix;
        QList<int> results;
        QStringList numbers;
    } cases[] = {
        {QStringLiteral("ｳ"), {List_NoRow}, {}},
        {QStringLiteral("ｱ"), {List_Last}, {"0000000001"}},
        {QStringLiteral("ｲ"), {List_More, List_Last}, {"0000000002", "0000000003"}},
        {QString(), {List_More, List_More, List_Last}, {"0000000001", "0000000002", "0000000003"}},
        {QStringLiteral("  ｲﾉ  "), {List_Last}, {"0000000003"}}, // the prefix is trimmed
    };
    for (const Case &c : cases) {
        const Walk w = walkKanja(2, c.prefix);
        EXPECT_EQ(w.results, c.results) << c.prefix.toStdString();
        EXPECT_EQ(w.values, c.numbers) << c.prefix.toStdString();
    }
    walkKanja(2, QStringLiteral("ﾝ"));
    EXPECT_EQ(KanjaRecord.KanjaName, QString()); // no row: the buffer is cleared

    // A next call after the last row has no current row: the error box.
    QString empty;
    walkKanja(2, QStringLiteral("ｱ"));
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100102  ｴﾗｰｺｰﾄﾞ= 3021)"), platform::vbCancel, MsgTitleError);
    EXPECT_EQ(LtblKanja_Access(DbAccess_Select, 2, empty, {}, {}, 1), False);
}

TEST_F(TablesTest, ListsComeInJapaneseOrderAndByNumber)
{
    savePatient(QStringLiteral("30"), QStringLiteral("いとう"));
    savePatient(QStringLiteral("10"), QStringLiteral("ｳｴﾀﾞ"));
    savePatient(QStringLiteral("20"), QStringLiteral("ｱｵｷ"));
    savePatient(QStringLiteral("40"), QStringLiteral("カトウ"));
    EXPECT_EQ(kanjaNos(2, QString()), (QStringList{"0000000020", "0000000030", "0000000010", "0000000040"}));
    QString all;
    EXPECT_EQ(LtblKanja_Access(DbAccess_Select, 5, all, {}, {}, 0), List_More);
    EXPECT_EQ(KanjaSelectCount, 1); // only the rows reached so far
    EXPECT_EQ(KanjaRecord.KanjaNo, "0000000010");
    EXPECT_EQ(kanjaNos(5, QString()), (QStringList{"0000000010", "0000000020", "0000000030", "0000000040"}));
    EXPECT_EQ(kanjaNos(5, QStringLiteral("00000000")), (QStringList{"0000000010", "0000000020", "0000000030", "0000000040"}));
}

// The lists without a search name hold every patient, one whose kana name is Null (a hand edit of
// the database) last, alike on either engine. They are counted with no condition on the names, so
// the server counts them from an index rather than from every row of the table, and a block of
// their rows is read through the index of the kana order, never sorted whole.
TEST_F(TablesTest, ListsWithoutANameHoldEveryPatientAndAreReadThroughTheKanaOrder)
{
    const bool server = platform::isServerDatabase(iniFileLabelDB);
    const QStringList kana = {QStringLiteral("ｱ"), QStringLiteral("ｲ"), QStringLiteral("ｶﾞ"), QStringLiteral("ﾔ"),
                              QStringLiteral("ﾝ"), QStringLiteral("A"), QStringLiteral("b")};
    constexpr int Patients = 3000;
    ASSERT_EQ(LabelMdb_BeginTrans(), True);
    LabelMdbDatabase.BeginBulk();
    for (int i = 1; i <= Patients; ++i)
        savePatient(QString::number(i), kana[i % kana.size()] + kana[(i / 7) % kana.size()]);
    ASSERT_TRUE(LabelMdbDatabase.EndBulk());
    ASSERT_EQ(LabelMdb_CommitTrans(), True);
    const QStringList nulls = {QStringLiteral("0000000003"), QStringLiteral("0000000007")};
    LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET KanjaKanaName = NULL WHERE KanjaNo IN (?, ?)"),
                             {nulls[0], nulls[1]});
    LabelMdbDatabase.Execute(QStringLiteral("ANALYZE tblKanja"));

    const auto plan = [&](const QString &sql, const QVariantList &params) {
        QStringList lines;
        const QString explain = server ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
        for (platform::Recordset rs = LabelMdbDatabase.OpenRecordset(explain + sql, params); !rs.Eof(); rs.MoveNext())
            lines << rs.Fields(server ? QStringLiteral("QUERY PLAN") : QStringLiteral("detail")).toString();
        return lines.join(u'\n');
    };
    KanjaRecordType patient;
    platform::Recordset rows;
    const KanjaTable table = LtblKanja_Table(patient, rows);
    for (int16_t kind : {int16_t(2), int16_t(3)}) {
        SCOPED_TRACE(kind);
        const QStringList listed = kanjaNos(kind, QString(), {}, Noon.addDays(-1));
        ASSERT_EQ(listed.size(), Patients);
        EXPECT_EQ(listed.mid(Patients - 2), nulls);
        const KanjaList list = KanjaList_Of(kind, QString(), {}, Noon.addDays(-1));
        EXPECT_EQ(KanjaList_Count(table, list), Patients);

        const QString count =
            QStringLiteral("SELECT COUNT(*) AS RowCount FROM (SELECT 1 FROM tblKanja WHERE %1) AS Listed").arg(list.countWhere);
        EXPECT_FALSE(plan(count, list.params).contains(QStringLiteral("kanjakananame"), Qt::CaseInsensitive));
        const QString block =
            QStringLiteral("SELECT * FROM tblKanja WHERE %1 ORDER BY %2 LIMIT 64 OFFSET 0").arg(list.where, list.order);
        const QString p = plan(block, list.params);
        if (server) {
            EXPECT_TRUE(p.contains(QStringLiteral("tblkanja_kanaorder"))) << p.toStdString();
            EXPECT_FALSE(p.contains(QRegularExpression(QStringLiteral("(?<!Incremental )Sort  \\(")))) << p.toStdString();
        } else {
            EXPECT_TRUE(p.contains(QStringLiteral("KanaOrder"))) << p.toStdString();
            EXPECT_FALSE(p.contains(QStringLiteral("B-TREE FOR ORDER BY"))) << p.toStdString();
        }
    }
}

TEST_F(TablesTest, NamesWithQuotesAndWildcardsAreStoredAndFoundExactly)
{
    savePatient(QStringLiteral("1"), QStringLiteral("ｵ'ﾆｰﾙ"));
    savePatient(QStringLiteral("2"), QStringLiteral("100%ｶ"));
    savePatient(QStringLiteral("3"), QStringLiteral("100ｶ"));
    savePatient(QStringLiteral("4"), QStringLiteral("ｵﾆ*"));
    struct Case {
        QString prefix;
        QStringList numbers;
    } cases[] = {
        {QStringLiteral("ｵ'"), {"0000000001"}},
        {QStringLiteral("100%"), {"0000000002"}},
        {QStringLiteral("ｵﾆ*"), {"0000000004"}},
        {QStringLiteral("ｵ"), {"0000000001", "0000000004"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kanjaNos(2, c.prefix), c.numbers) << c.prefix.toStdString();
    QString no = QStringLiteral("1");
    EXPECT_EQ(LtblKanja_Access(DbAccess_Select, 1, no, {}, {}, 0), True);
    EXPECT_EQ(KanjaRecord.KanjaKanaName, "ｵ'ﾆｰﾙ");
}

TEST_F(TablesTest, PatientNumbersAreComparedInTheirStoredForm)
{
    struct Case {
        int16_t attri;
        QString typed;
        QString stored;
    } cases[] = {
        {0, QStringLiteral(" 123 "), QStringLiteral("0000000123")},
        {1, QStringLiteral("123"), QStringLiteral("123       ")},
        {1, QStringLiteral(" AB12 "), QStringLiteral("AB12      ")},
    };
    for (const Case &c : cases) {
        iniKanjaNoAttri = c.attri;
        savePatient(c.typed, QStringLiteral("ｶﾅ"));
        QString typed = c.typed;
        EXPECT_EQ(LtblKanja_Access(DbAccess_Select, 1, typed, {}, {}, 0), True) << c.typed.toStdString();
        EXPECT_EQ(typed, platform::Trim(c.typed)); // trimmed in the caller's variable
        EXPECT_EQ(KanjaRecord.KanjaNo, c.stored);
        // The label rows of a padded number are found the same way.
        fillSets();
        saveSets(KanjaRecord.KanjaNo);
        typed = c.typed;
        EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 1, typed, 1, 0, 1), True) << c.typed.toStdString();
        typed = c.typed;
        EXPECT_EQ(LtblKanja_Access(DbAccess_Delete, 1, typed, {}, {}, 0), True);
        typed = c.typed;
        EXPECT_EQ(LtblLabel01_Access(DbAccess_Delete, 1, typed, 0, 0, 0), True);
        typed = c.typed;
        EXPECT_EQ(LtblKanja_Access(DbAccess_Select, 1, typed, {}, {}, 0), False);
        EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 1, typed, 1, 0, 1), False);
    }
}

TEST_F(TablesTest, PatientNotFoundLeavesAClearedRecordAndUpdatesChangeOnlyTheirRow)
{
    iniUsePrintPara = 1;
    savePatient(QStringLiteral("5"), QStringLiteral("ｻﾄｳ"));
    IndividualFormatExists = 1;
    QString no = QStringLiteral("6");
    EXPECT_EQ(LtblKanja_Access(DbAccess_Select, 1, no, {}, {}, 0), False);
    EXPECT_EQ(KanjaRecord.KanjaNo, QString());
    EXPECT_EQ(KanjaRecord.KanjaName, QString());
    EXPECT_EQ(KanjaRecord.UsePrintPara, 1);
    EXPECT_EQ(KanjaRecord.LastModifiedDate, KanjaRecord.LabelLastOutputDate);
    EXPECT_LE(qAbs(KanjaRecord.LastModifiedDate.secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_EQ(IndividualFormatExists, 0);

    // An update of a number without a row changes nothing and fails.
    KanjaRecord.KanjaNo = QStringLiteral("0000000006");
    KanjaRecord.KanjaKanaName = QStringLiteral("ﾀﾅｶ");
    EXPECT_EQ(LtblKanja_Access(DbAccess_Update, 1, no, {}, {}, 0), False);
    EXPECT_EQ(kanjaNos(2, QString()), QStringList{"0000000005"});

    // A full update keeps the key and writes every other field; texts are cut to their widths.
    no = QStringLiteral("5");
    ASSERT_EQ(LtblKanja_Access(DbAccess_Select, 1, no, {}, {}, 0), True);
    KanjaRecord.KanjaKanaName = QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅ");
    KanjaRecord.KanjaName = QStringLiteral("山田太郎山田太郎山田太郎");
    KanjaRecord.HeyaNo = QStringLiteral("501号");
    KanjaRecord.UsePrintPara = 0;
    KanjaRecord.LastModifiedDate = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
    EXPECT_EQ(LtblKanja_Access(DbAccess_Update, 1, no, {}, {}, 0), True);
    ASSERT_EQ(LtblKanja_Access(DbAccess_Select, 1, no, {}, {}, 0), True);
    EXPECT_EQ(KanjaRecord.KanjaKanaName, "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ");
    EXPECT_EQ(KanjaRecord.KanjaName, "山田太郎山田太郎山田");
    EXPECT_EQ(platform::cp932Length(KanjaRecord.KanjaName), 20);
    EXPECT_EQ(KanjaRecord.HeyaNo, "501");
    EXPECT_EQ(KanjaRecord.UsePrintPara, 0);
    EXPECT_EQ(KanjaRecord.LastModifiedDate, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(KanjaRecord.LabelLastOutputDate, Noon);
}

TEST_F(TablesTest, OutputDateAndRoomListsCountFromTheStartOfTheDay)
{
    const QDate today = QDate::currentDate();
    savePatient(QStringLiteral("1"), QStringLiteral("ｱ"), QStringLiteral("NS2"), QStringLiteral("101"),
                QDateTime(today, QTime(9, 0)));
    savePatient(QStringLiteral("2"), QStringLiteral("ｲ"), QStringLiteral("NS1"), QStringLiteral("102"),
                QDateTime(today.addDays(-1), QTime(23, 59, 59)));
    savePatient(QStringLiteral("3"), QStringLiteral("ｳ"), QStringLiteral("NS1"), QStringLiteral("110"),
                QDateTime(today, QTime(0, 0)));
    savePatient(QStringLiteral("4"), QStringLiteral("ｴ"), QStringLiteral("NS1"), QStringLiteral("201"),
                QDateTime(today, QTime(18, 0)));
    savePatient(QStringLiteral("5"), QStringLiteral("ｵ"), QString(), QString(), QDateTime(today, QTime(18, 0)));
    const QDateTime at15(today, QTime(15, 0));
    EXPECT_EQ(kanjaNos(3, QString(), {}, at15), (QStringList{"0000000001", "0000000003", "0000000004", "0000000005"}));
    EXPECT_EQ(kanjaNos(3, QStringLiteral("ｳ"), {}, at15), QStringList{"0000000003"});
    // Empty section, room prefix 1: every section, by section then room.
    EXPECT_EQ(kanjaNos(4, QString(), QStringLiteral("1"), at15), (QStringList{"0000000003", "0000000001"}));
    EXPECT_EQ(kanjaNos(4, QString(), QString(), at15),
              (QStringList{"0000000005", "0000000003", "0000000004", "0000000001"}));
    EXPECT_EQ(kanjaNos(4, QStringLiteral("NS1"), QString(), at15.addDays(-1)),
              (QStringList{"0000000002", "0000000003", "0000000004"}));
}

TEST_F(TablesTest, ARowThatCannotBeLoadedShowsTheBoxUntilCancel)
{
    savePatient(QStringLiteral("1"), QStringLiteral("ｱ"));
    LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LastModifiedDate = NULL"));
    QString no = QStringLiteral("1");
    // The error carries the database file it was met in, and the box names it by its whole path.
    const bool file = !platform::isServerDatabase(LabelMdbLocation);
    const QString named = file ? QStringLiteral("\r\nファイル名＝ ") + platform::shownFileName(LabelMdbLocation) : QString();
    const QString box = errorBox(platform::errInvalidUseOfNull, TableNoKanja, QStringLiteral("Null の使い方が不正です。") + named);
    boxes.expect(box, platform::vbRetry, MsgTitleError).expect(box, platform::vbCancel, MsgTitleError);
    EXPECT_EQ(LtblKanja_Access(DbAccess_Select, 1, no, {}, {}, 0), False);
    LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LastModifiedDate = ?"), {Noon});
    // A text where a number belongs (a hand edit of the file's engine takes one) likewise.
    if (file) {
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET UsePrintPara = 'x'"));
        boxes.expect(errorBox(platform::errTypeMismatch, TableNoKanja, QStringLiteral("型が一致しません。") + named),
                     platform::vbCancel, MsgTitleError);
        EXPECT_EQ(LtblKanja_Access(DbAccess_Select, 1, no, {}, {}, 0), False);
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET UsePrintPara = 0"));
    }

    // A duplicate insert changes nothing.
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100102  ｴﾗｰｺｰﾄﾞ= 3022)"), platform::vbCancel, MsgTitleError);
    KanjaRecord.KanjaKanaName = QStringLiteral("ｶﾞ");
    EXPECT_EQ(LtblKanja_Access(DbAccess_Insert, 1, no, {}, {}, 0), False);
    EXPECT_EQ(walkKanja(2, QString(), {}, {}, &KanjaRecordType::KanjaKanaName).values, QStringList{"ｱ"});
}

// A text column holding Null (the schema allows it, a hand edit makes one) reads as an empty text,
// on every text column of the patient and label-set tables but their keys, without a box.
TEST_F(TablesTest, ATextColumnHoldingNullReadsAsAnEmptyText)
{
    savePatient(QStringLiteral("1"), QStringLiteral("ｱ"), QStringLiteral("NS1"), QStringLiteral("101"));
    LabelRecord = {};
    LabelRecord.Sets[0].Shikibetsu = QStringLiteral("点滴");
    LabelRecord.Sets[0].ComA = QStringLiteral("朝");
    saveSets(QStringLiteral("0000000001"));
    for (const platform::TableDef &table : {TblKanja_Definition(LabelMdbTableNames.tblKanja),
                                            TblLabel01_Definition(LabelMdbTableNames.tblLabel01)})
        for (const platform::FieldDef &field : table.fields)
            if (field.type == platform::FieldType::Text && !table.primaryKeyFields.contains(field.name))
                LabelMdbDatabase.Execute(QStringLiteral("UPDATE %1 SET %2 = NULL")
                                             .arg(platform::daoQuoted(table.name), platform::daoQuoted(field.name)));
    QString no = QStringLiteral("1");
    ASSERT_EQ(LtblKanja_Access(DbAccess_Select, 1, no, {}, {}, 0), True);
    EXPECT_EQ(KanjaRecord.KanjaNo, QStringLiteral("0000000001"));
    for (const QString &text : {KanjaRecord.KanjaKanaName, KanjaRecord.KanjaName, KanjaRecord.BumonCode,
                                KanjaRecord.HeyaNo, KanjaRecord.KanjaSex, KanjaRecord.NyuinDate})
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    ASSERT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 1, 0, 0), True);
    EXPECT_EQ(LabelRecord.Sets[0].Shikibetsu, QString());
    EXPECT_EQ(platform::Trim(LabelRecord.Sets[0].ComA), QString()); // an empty column loads as blanks
    EXPECT_EQ(boxes.shownCount(), 0);
}

TEST_F(TablesTest, LabelSetsAreJoinedAtCaretsAndSplitBack)
{
    LabelRecord = {};
    LabelSetType &set = LabelRecord.Sets[0];
    set.Shikibetsu = QStringLiteral("  点滴");
    set.ComA = QStringLiteral("x");
    set.ComC = QStringLiteral(" y");
    set.ComE = QStringLiteral("朝");
    set.ComH = QStringLiteral("夜");
    set.OutputSu = 3;
    saveSets(QStringLiteral("0000000001"));

    EXPECT_EQ(Label01Row.Groups[0].LSMergeCommentA.size(), LSMergeCommentWidth);
    const QString storedA = storedLabelText(QStringLiteral("0000000001"), 1, QStringLiteral("LSMergeCommentA0"));
    EXPECT_EQ(storedA, QStringLiteral("x^^ y^^").leftJustified(164, u' '));
    EXPECT_EQ(storedLabelText(QStringLiteral("0000000001"), 1, QStringLiteral("LSMergeCommentA1")),
              QStringLiteral("^^^^").leftJustified(164, u' '));
    // A full-width text fills its 164 bytes: the fixed field of 164 characters is cut in bytes.
    EXPECT_EQ(platform::cp932Length(storedLabelText(QStringLiteral("0000000001"), 1, QStringLiteral("LSMergeCommentB0"))), 164);
    EXPECT_EQ(platform::cp932Length(storedLabelText(QStringLiteral("0000000001"), 1, QStringLiteral("LSShikibetsu0"))), 40);

    LabelRecord = {};
    QString no = QStringLiteral("1");
    ASSERT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 1, 0, 0), True);
    const LabelSetType &back = LabelRecord.Sets[0];
    EXPECT_EQ(back.Shikibetsu, "点滴"); // trimmed on load
    EXPECT_EQ((QStringList{back.ComA, back.ComB, back.ComC, back.ComD}), (QStringList{"x", "", " y", ""}));
    EXPECT_EQ((QStringList{back.ComE, back.ComF, back.ComG, back.ComH}), (QStringList{"朝", "", "", "夜"}));
    EXPECT_EQ(back.OutputSu, 3);
    EXPECT_EQ((QStringList{LabelRecord.Sets[1].ComA, LabelRecord.Sets[1].ComD}), (QStringList{"", ""}));

    // A comment column without a caret loads whole into comment A, with its blanks.
    LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblLabel01 SET LSMergeCommentA2 = ? WHERE LabelRecSeq = 1"),
                             {QStringLiteral("whole  ")});
    ASSERT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 1, 0, 0), True);
    EXPECT_EQ(LabelRecord.Sets[2].ComA, QStringLiteral("whole").leftJustified(164, u' '));
    EXPECT_EQ(LabelRecord.Sets[2].ComB, QString());
}

TEST_F(TablesTest, MissingSecondRowKeepsTheFirstRowsSetsAndExistCheckChangesNothing)
{
    OutputSuIniEffective = 3;
    fillSets();
    saveSets(QStringLiteral("0000000007"), false);
    LabelRecord = {};
    QString no = QStringLiteral("7");
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 1, 0, 0), True);
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 2, 0, 0), False);
    EXPECT_EQ(LabelRecord.Sets[0].Shikibetsu, "識別1");
    EXPECT_EQ(LabelRecord.Sets[3].ComH, "H4");
    EXPECT_EQ(LabelRecord.KanjaNo, "0000000007");
    EXPECT_EQ(LabelRecord.LabelSetSu, 8);
    for (int s = 4; s < 8; ++s) {
        EXPECT_EQ(LabelRecord.Sets[s].Shikibetsu, QString());
        EXPECT_EQ(LabelRecord.Sets[s].OutputSu, 3); // a cleared set has the initial count
        EXPECT_EQ(LabelRecord.Sets[s].GazouUmu, 0);
    }

    // A missing first row leaves nothing of the previous patient.
    fillSets();
    no = QStringLiteral("8");
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 1, 0, 0), False);
    for (const LabelSetType &s : LabelRecord.Sets)
        EXPECT_EQ(s.Shikibetsu, QString());

    // The check-only form touches neither buffer.
    fillSets();
    LabelRecord.KanjaNo = QStringLiteral("keep");
    Label01Row.KanjaNo = QStringLiteral("row");
    no = QStringLiteral("7");
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 1, 0, -1), True);
    no = QStringLiteral("7");
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 2, 0, -1), False);
    EXPECT_EQ(LabelRecord.KanjaNo, "keep");
    EXPECT_EQ(Label01Row.KanjaNo, "row");
    EXPECT_EQ(LabelRecord.Sets[5].Shikibetsu, "識別6");
}

TEST_F(TablesTest, RecordRoutineWorksOnTheHalfOfItsRowNumber)
{
    OutputSuIniEffective = 2;
    fillSets();
    LabelRecord.KanjaNo = QStringLiteral("0000000001");
    LtblLabel01_Record(RecordOpe_Store, 3); // any number but 1 takes sets 5 to 8
    EXPECT_EQ(Label01Row.LabelRecSeq, 3);
    EXPECT_EQ(platform::Trim(Label01Row.Groups[0].LSShikibetsu), "識別5");
    EXPECT_EQ(Label01Row.Groups[3].LSMergeCommentB.left(8), "^^^H8^  ");
    LtblLabel01_Record(RecordOpe_Clear, 1);
    EXPECT_EQ(LabelRecord.Sets[0].Shikibetsu, QString());
    EXPECT_EQ(LabelRecord.Sets[0].OutputSu, 2);
    EXPECT_EQ(LabelRecord.Sets[4].Shikibetsu, "識別5"); // the other half stays
    EXPECT_EQ(Label01Row.Groups[2].LSShikibetsu, QString(40, u' '));
    EXPECT_EQ(Label01Row.Groups[2].LSOutputSu, 2);
}

TEST_F(TablesTest, LabelListWalksAllRowsInNumberOrderEachIntoItsOwnHalf)
{
    fillSets();
    saveSets(QStringLiteral("0000000002"));
    saveSets(QStringLiteral("0000000001"), false);
    QString none;
    LabelRecord = {};
    int16_t r = LtblLabel01_Access(DbAccess_Select, 2, none, 0, 0, 0);
    EXPECT_EQ(Label01SelectCount, 1);
    QStringList rows;
    for (;;) {
        ASSERT_TRUE(r == List_More || r == List_Last);
        rows << platform::Trim(Label01Row.KanjaNo) + u'/' + QString::number(Label01Row.LabelRecSeq);
        if (r == List_Last)
            break;
        r = LtblLabel01_Access(DbAccess_Select, 2, none, 0, 1, 0);
    }
    EXPECT_EQ(rows, (QStringList{"0000000001/1", "0000000002/1", "0000000002/2"}));
    EXPECT_EQ(LabelRecord.Sets[7].ComH, "H8");
    QString other = QStringLiteral("9");
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 2, other, 0, 0, 0), List_NoRow);
}

TEST_F(TablesTest, FailedLabelWritesAreReportedAsFailures)
{
    fillSets();
    saveSets(QStringLiteral("0000000001"));
    QString no = QStringLiteral("1");
    LtblLabel01_Record(RecordOpe_Store, 1);
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100104  ｴﾗｰｺｰﾄﾞ= 3022)"), platform::vbCancel, MsgTitleError);
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Insert, 1, no, 1, 0, 0), False);

    // A statement the engine cannot parse: the skip message with the patient's number, and False.
    LabelRecord.Sets[0].ComA = QStringLiteral("changed");
    LtblLabel01_Record(RecordOpe_Store, 1);
    LabelMdbTableNames.tblLabel01 = QStringLiteral("tblLabel01") + QChar(0) + QStringLiteral("x");
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100104  ｴﾗｰｺｰﾄﾞ= 3075)\r\n\r\n患者番号 = 0000000001\r\n\r\n"
                                          "本レコードの処理をスキップします。"),
                           platform::vbOK, MsgTitleError);
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Update, 1, no, 1, 0, 0), False);
    LabelMdbTableNames.tblLabel01 = QStringLiteral("tblLabel01");
    EXPECT_EQ(storedLabelText(QStringLiteral("0000000001"), 1, QStringLiteral("LSMergeCommentA0")).left(4), "A1^^");
    EXPECT_EQ(boxes.log().back().buttons, platform::vbExclamation | platform::vbOKOnly);
}

TEST_F(TablesTest, VersionRowIsReadByItsTrimmedNumber)
{
    QString none;
    EXPECT_EQ(LtblSystem_Access(DbAccess_Select, 1, SystemVersionManageNo), False);
    EXPECT_EQ(SystemRecord.ManageNo, QString());
    EXPECT_EQ(SystemRecord.DataVersion, QString());

    SystemRecord = {SystemVersionManageNo, QStringLiteral("2.1.5")};
    EXPECT_EQ(LtblSystem_Access(DbAccess_Insert, 1, SystemVersionManageNo), True);
    SystemRecord = {};
    EXPECT_EQ(LtblSystem_Access(DbAccess_Select, 1, QStringLiteral("  0000000000  ")), True);
    EXPECT_EQ(SystemRecord.DataVersion, "2.1.5");

    SystemRecord.DataVersion = QStringLiteral("2.1.6");
    EXPECT_EQ(LtblSystem_Access(DbAccess_Update, 1, {}), True);
    SystemRecord = {QStringLiteral("0000000009"), QStringLiteral("9.9.9")};
    EXPECT_EQ(LtblSystem_Access(DbAccess_Update, 1, {}), True); // no such row: nothing changes
    EXPECT_EQ(LtblSystem_Access(DbAccess_Select, 1, SystemVersionManageNo), True);
    EXPECT_EQ(SystemRecord.DataVersion, "2.1.6");
    EXPECT_EQ(LtblSystem_Access(DbAccess_Select, 2, SystemVersionManageNo), True);

    LabelMdb_Open(6);
    EXPECT_EQ(LtblSystem_Access(DbAccess_TableExists, 1, none), True); // no table-exists operation
    EXPECT_EQ(LtblSystem_Access(12, 1, none), True);
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100101  ｴﾗｰｺｰﾄﾞ= 3420)"), platform::vbCancel, MsgTitleError);
    EXPECT_EQ(LtblSystem_Access(DbAccess_Select, 1, SystemVersionManageNo), False);
}

TEST_F(TablesTest, TransactionKeepsAPatientsRowsTogether)
{
    ASSERT_EQ(LabelMdb_BeginTrans(), True);
    savePatient(QStringLiteral("1"), QStringLiteral("ｱ"));
    fillSets();
    saveSets(QStringLiteral("0000000001"));
    ASSERT_EQ(LabelMdb_Rollback(), True);
    EXPECT_TRUE(kanjaNos(2, QString()).isEmpty());
    QString no = QStringLiteral("1");
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 1, 0, -1), False);

    ASSERT_EQ(LabelMdb_BeginTrans(), True);
    savePatient(QStringLiteral("1"), QStringLiteral("ｱ"));
    saveSets(QStringLiteral("0000000001"));
    ASSERT_EQ(LabelMdb_CommitTrans(), True);
    EXPECT_EQ(kanjaNos(2, QString()), QStringList{"0000000001"});
    no = QStringLiteral("1");
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Select, 1, no, 2, 0, -1), True);

    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 3034)"), platform::vbCancel, MsgTitleError);
    EXPECT_EQ(LabelMdb_CommitTrans(), False);
}

// A kana prefix finds the names whose search form begins with it, whatever the fold leaves out or
// turns (small kana, long-sound and middle marks, voicing marks where the mode drops them), on
// both engines alike, however many marks a name holds.
TEST_F(TablesTest, KanaPrefixesFindEveryNameWhoseSearchFormBeginsWithThem)
{
    const QStringList names = {QStringLiteral("ｻﾄｲ"),   QStringLiteral("ｻﾄｨ"),    QStringLiteral("ｻｰﾄｲ"),     QStringLiteral("ｻﾄｰｲ"),
                               QStringLiteral("ｻﾄ･ｲﾁ"), QStringLiteral("ｻﾞﾄｲ"),   QStringLiteral("ｻﾄﾞｲ"),     QStringLiteral("ｻﾄｳ"),
                               QStringLiteral("ｻﾄ"),    QStringLiteral("ｻｯﾄｲ"),   QStringLiteral("ｻﾂﾄｲ"),     QStringLiteral("ｻｰｰｰｰﾄｰｰｰｲ"),
                               QStringLiteral("ｻﾞｰﾞﾄﾟｰｲ"), QStringLiteral("ｧﾄｲ"), QStringLiteral("ｰｻﾄｲ"),     QStringLiteral("abｸ"),
                               QStringLiteral("ABｸﾞ")};
    ASSERT_EQ(LabelMdb_BeginTrans(), True);
    for (int i = 0; i < names.size(); ++i)
        savePatient(QString::number(i + 1), names[i]);
    ASSERT_EQ(LabelMdb_CommitTrans(), True);
    for (const int16_t mode : {int16_t(1), int16_t(2)}) {
        iniKanjaKanaNameAutoMake = mode;
        const std::vector<KanaFold> folds = KanaName_Folds(mode);
        // The search form of a stored name as the condition compares it, and where it may begin.
        const auto folded = [&](const QString &name) {
            QString out = name.toUpper();
            for (const KanaFold &f : folds)
                out.replace(f.from, f.to.isNull() ? QString() : QString(f.to));
            return out;
        };
        const auto beginsAs = [&](QChar stored, QChar head) {
            return stored.toUpper() == head || std::any_of(folds.begin(), folds.end(), [&](const KanaFold &f) {
                       return f.from == stored && f.to == head;
                   });
        };
        for (const QString &prefix : {QStringLiteral("ｻﾄｲ"), QStringLiteral("ｻﾂ"), QStringLiteral("ｻ"), QStringLiteral("ｻﾄ"),
                                      QStringLiteral("ｱﾄ"), QStringLiteral("ABｸ"), QStringLiteral("ｻﾞﾄ")}) {
            SCOPED_TRACE(QStringLiteral("mode %1, %2").arg(mode).arg(prefix).toStdString());
            QString searchForm = prefix;
            searchForm = KanaName_Normalize(searchForm, mode);
            QStringList expected;
            for (int i = 0; i < names.size(); ++i)
                if (beginsAs(names[i][0], searchForm[0]) && folded(names[i]).startsWith(searchForm))
                    expected << QStringLiteral("%1").arg(i + 1, 10, 10, QChar(u'0'));
            QStringList found = kanjaNos(2, searchForm);
            found.sort();
            expected.sort();
            EXPECT_EQ(found, expected);
        }
    }
}

namespace {

// The tables on the database server alone.
class ServerTest : public TablesTest {
protected:
    void SetUp() override
    {
        if (!testing_support::serverEngine())
            GTEST_SKIP() << "runs with SOLTENA_TEST_ENGINE=server";
        TablesTest::SetUp();
    }
};

} // namespace

// A kana prefix is looked up in the kana index, as on the embedded file, not by reading every
// patient; the lists hold what the embedded file's give.
TEST_F(ServerTest, KanaPrefixSearchesAreServedFromTheKanaIndex)
{
    const QStringList kana = {QStringLiteral("ｱ"), QStringLiteral("ｲ"), QStringLiteral("ｶﾞ"), QStringLiteral("ﾔ"),
                              QStringLiteral("ﾝ"), QStringLiteral("A"), QStringLiteral("b")};
    ASSERT_EQ(LabelMdb_BeginTrans(), True);
    for (int i = 0; i < 3000; ++i)
        savePatient(QString::number(i), kana[i % kana.size()] + kana[(i / 7) % kana.size()] + kana[(i / 49) % kana.size()]);
    ASSERT_EQ(LabelMdb_CommitTrans(), True);
    LabelMdbDatabase.Execute(QStringLiteral("ANALYZE tblKanja"));

    const auto plan = [](const QString &sql, const QVariantList &params) {
        QStringList lines;
        for (platform::Recordset rs = LabelMdbDatabase.OpenRecordset(QStringLiteral("EXPLAIN ") + sql, params); !rs.Eof();
             rs.MoveNext())
            lines << rs.Fields(QStringLiteral("QUERY PLAN")).toString();
        return lines.join(u'\n');
    };
    for (int16_t kind : {int16_t(2), int16_t(3)}) {
        for (const QString &prefix : {QStringLiteral("ｶﾞｲ"), QStringLiteral("ﾝ")}) {
            SCOPED_TRACE(QStringLiteral("kind %1, %2").arg(kind).arg(prefix).toStdString());
            const KanjaList list = KanjaList_Of(kind, prefix, {}, Noon.addDays(-1));
            const QString rows = QStringLiteral("SELECT KanjaNo FROM tblKanja WHERE %1 ORDER BY %2").arg(list.where, list.order);
            const QString count =
                QStringLiteral("SELECT COUNT(*) AS RowCount FROM (SELECT 1 FROM tblKanja WHERE %1) AS Listed").arg(list.countWhere);
            for (const QString &sql : {rows, count}) {
                const QString p = plan(sql, list.params);
                // The index is narrowed by the whole prefix, not by its first character alone.
                EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("Index Cond: .*\\(kanjakananame\\)::text >= '") + prefix)))
                    << p.toStdString();
                EXPECT_FALSE(p.contains(QStringLiteral("Seq Scan"))) << p.toStdString();
            }
        }
    }
    // The same patients as a prefix gives character for character, Latin letters in either case.
    const auto startingWith = [&](const QString &two) {
        QStringList numbers;
        for (int i = 0; i < 3000; ++i)
            if ((kana[i % kana.size()] + kana[(i / 7) % kana.size()]).compare(two, Qt::CaseInsensitive) == 0)
                numbers << QStringLiteral("%1").arg(i, 10, 10, QChar(u'0'));
        return numbers;
    };
    for (const QString &prefix : {QStringLiteral("ｶﾞｲ"), QStringLiteral("aB"), QStringLiteral("ｱA")}) {
        QStringList found = kanjaNos(2, prefix);
        found.sort();
        EXPECT_EQ(found, startingWith(prefix)) << prefix.toStdString();
    }
}
