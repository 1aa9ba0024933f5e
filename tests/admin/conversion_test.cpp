// The version-up of the data: databases in the table layouts of older versions, made here with
// the database layer, converted into a new database of the current layout.
#include "admin_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <string>
#include <tuple>

#include "admin/ConvData.h"
#include "admin/DataOperation.h"
#include "admin/DataVersionUp.h"
#include "admin/FrmLDataInit.h"
#include "admin/FrmAdmintra.h"
#include "admin/LabelMdbCreate.h"
#include "admin/LabelMdbOldVersions.h"
#include "admin/LtblKanjaOldVersions.h"
#include "admin/LtblLabel01OldVersions.h"
#include "admin/LtblLabelOldVersions.h"
#include "admin/LtblLabelPrtOldVersions.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblSystem.h"
#include "formats/LSubPrt.h"
#include "formats/LtblLabelPrt.h"
#include "platform/dao.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/runtime.h"

using namespace soltena;
using platform::FieldType;
using platform::False;
using platform::True;

namespace {

const QDateTime modified(QDate(2019, 3, 4), QTime(10, 20, 30));
const QDateTime printed(QDate(2019, 5, 6), QTime(7, 8, 9));

// The patient table of an older layout: 1.0.0 had neither sex, birth date, blood group nor
// department, and only 2.1.3 brought the choice of format.
platform::TableDef oldKanjaTable(const QString &version)
{
    platform::TableDef def = TblKanja_Definition(QStringLiteral("tblKanja"));
    def.indexes.clear();
    std::erase_if(def.fields, [&](const platform::FieldDef &f) {
        if (f.name == u"UsePrintPara")
            return version < u"2.1.3";
        static const QStringList added{"KanjaSex", "KanjaBirthDate", "KanjaABO", "KanjaRH", "KaCode"};
        return version == u"1.0.0" && added.contains(f.name);
    });
    return def;
}

// The one-row label table of 1.0.0 to 2.0.3.
platform::TableDef oldLabelTable()
{
    platform::TableDef def{QStringLiteral("tblLabel"),
                           {{QStringLiteral("KanjaNo"), FieldType::Text, 10, false},
                            {QStringLiteral("LabelSetSu"), FieldType::Integer, 0, false}},
                           QStringLiteral("Label_PKey"),
                           {QStringLiteral("KanjaNo")},
                           {}};
    for (int s = 0; s < 4; ++s) {
        for (const char *text : {"LSShikibetsu", "LSComA", "LSComB", "LSComC", "LSComD"})
            def.fields.push_back({QString::fromLatin1(text) + QString::number(s), FieldType::Text, 20, true});
        for (const char *number : {"LSBunkatsu", "LSOutputSu", "LSOutputUmu"})
            def.fields.push_back({QString::fromLatin1(number) + QString::number(s), FieldType::Integer, 0, false});
    }
    return def;
}

// The format table of 2.1.3 had no print-order column.
platform::TableDef oldLabelPrtTable(const QString &version)
{
    platform::TableDef def = TblLabelPrt_Definition(QStringLiteral("tblLabelPrt"));
    if (version == u"2.1.3")
        def.fields.pop_back();
    return def;
}

// One label set of the two-row layout: identification comment, the merged comments, picture,
// count and output.
struct Set01 {
    int set;
    const char *shikibetsu;
    const char *commentsA;
    const char *commentsB;
    int gazou, su, umu;
};

class ConvTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        LabelMdbOldVersions_Init();
        LtblKanjaOldVersions_Init();
        LtblLabelOldVersions_Init();
        LtblLabel01OldVersions_Init();
        LtblLabelPrtOldVersions_Init();
        LtblLabelPrt_Init();
        LSubPrt_Default_Set();
        LabelPrtini_PrintOrder_Make();
    }
    void TearDown() override
    {
        if (!old.isNull())
            old.Close();
        if (!created.isNull())
            created.Close();
        AdminTest::TearDown();
    }

    // The old database of `version`, moved aside as the data operation moves it, with its
    // version row and the tables of its layout; and the new, empty database of today's layout.
    void makeDatabases(const QString &version, bool withLabelTable = true)
    {
        LabelDBOldPath = QStringLiteral(".\\Label_db.mdb.old.") + version + QStringLiteral(".001");
        makeOldDatabase(LabelDBOldPath, version, withLabelTable);

        ASSERT_EQ(CreateLabelDB_Func(), True);
        ASSERT_EQ(CreateTblKanja_Func(TableNoKanja), True);
        ASSERT_EQ(CreateTblLabel01_Func(TableNoLabel01), True);
        ASSERT_EQ(CreateTblLabelPrt_Func(TableNoLabelPrt), True);
    }

    // A database file of `version` at `file`, with its version row and the tables of its layout.
    void makeOldDatabase(const QString &file, const QString &version, bool withLabelTable = true)
    {
        this->version = version;
        old = platform::DBEngine::Workspaces(0).CreateDatabase(file);
        old.AppendTableDef(TblSystem_Definition(QStringLiteral("tblSystem")));
        old.Insert(QStringLiteral("tblSystem"), {"ManageNo", "DataVersion"}, {SystemVersionManageNo, version});
        old.AppendTableDef(oldKanjaTable(version));
        if (withLabelTable)
            old.AppendTableDef(version < u"2.1.0" ? oldLabelTable() : TblLabel01_Definition(QStringLiteral("tblLabel01")));
        if (version >= u"2.1.3")
            old.AppendTableDef(oldLabelPrtTable(version));
        SystemRecord = {SystemVersionManageNo, version};
    }

    // A patient as the old version stored it, in the columns of its layout.
    void addPatient(const QString &number, const QString &kana)
    {
        const QVariantMap values{{"KanjaNo", number},         {"KanjaKanaName", kana},      {"KanjaName", "阿部　太郎"},
                                 {"KanjaSex", "1"},           {"KanjaBirthDate", "1950/01/02"}, {"KanjaABO", "AB"},
                                 {"KanjaRH", "-"},            {"KaCode", "07"},             {"BumonCode", "B2"},
                                 {"HeyaNo", "301"},           {"BedNo", "4"},               {"NyuinDate", "2019/02/03"},
                                 {"TaiinDate", ""},           {"UsePrintPara", 1},          {"LastModifiedDate", modified},
                                 {"LabelLastOutputDate", printed}};
        const QStringList columns = oldKanjaTable(version).fieldNames();
        QVariantList row;
        for (const QString &c : columns)
            row << values.value(c);
        old.Insert(QStringLiteral("tblKanja"), columns, row);
    }

    // A row of the one-row label table: set 0 as given, set 1's identification comment, the
    // other texts empty and the counts of sets 1 to 3 negative.
    void addOneRowLabels(const QString &number, int setSu, const QStringList &set0, int bunkatsu, int su, int umu,
                         const QString &shikibetsu1 = {})
    {
        const QStringList columns = oldLabelTable().fieldNames();
        QVariantList values{number, setSu};
        values += QVariantList(set0.begin(), set0.end());
        values << bunkatsu << su << umu << shikibetsu1;
        for (int s = 1; s < 4; ++s) {
            if (s > 1)
                values << QString();
            values << QString() << QString() << QString() << QString() << -s << -s << -s;
        }
        old.Insert(QStringLiteral("tblLabel"), columns, values);
    }

    // A row of the two-row label table: the sets given, the others empty.
    void addTwoRowLabels(const QString &number, int seq, int setSu, std::initializer_list<Set01> sets)
    {
        const QStringList columns = TblLabel01_Definition(QString()).fieldNames();
        QVariantList values{number, seq, setSu};
        for (int s = 0; s < 4; ++s)
            values << QString() << QString() << QString() << 0 << 0 << 0;
        for (const Set01 &s : sets) {
            const int at = 3 + 6 * s.set;
            values[at] = QString::fromUtf8(s.shikibetsu);
            values[at + 1] = QString::fromUtf8(s.commentsA);
            values[at + 2] = QString::fromUtf8(s.commentsB);
            values[at + 3] = s.gazou;
            values[at + 4] = s.su;
            values[at + 5] = s.umu;
        }
        old.Insert(QStringLiteral("tblLabel01"), columns, values);
    }

    // A format row of the old table, from the loaded item under the key with the changes given
    // (field number and text).
    void addFormatRow(const QString &number, const QString &key, std::initializer_list<std::pair<int, QString>> changes)
    {
        if (key == u"0-1") {
            LabelPrtRow = {};
            LabelPrtRow.PaperKubun = QStringLiteral("0");
            LabelPrtRow.ItemCode = QStringLiteral("-1");
        } else {
            ASSERT_TRUE(LabelPrtItem_Find(key)) << key.toStdString();
            // The rows used here are papers and strings.
            const auto renew = key.endsWith(u"00") ? LtblLabelPrt_Paper_Renew : LtblLabelPrt_String_Renew;
            ASSERT_EQ(renew(2, key), True);
        }
        for (const auto &[field, text] : changes)
            LabelPrtRow.ParaField[field] = text;
        const QStringList columns = oldLabelPrtTable(version).fieldNames();
        QVariantList values{number, 0, LabelPrtRow.PaperKubun, LabelPrtRow.ItemCode};
        for (int n = 0; n + 4 < columns.size(); ++n)
            values << LabelPrtRow.ParaField[n];
        old.Insert(QStringLiteral("tblLabelPrt"), columns, values);
    }

    // The version-up, with the old file closed as nothing else holds it then.
    int16_t convert()
    {
        if (!old.isNull())
            old.Close();
        return DataVersionUp_Func();
    }

    // Values of one column of the new database's rows, in the order given.
    QStringList stored(const QString &table, const QString &column, const QString &order = QStringLiteral("KanjaNo"),
                       const QString &where = QStringLiteral("1 = 1"), const QVariantList &params = {})
    {
        if (created.isNull())
            created = platform::DBEngine::Workspaces(0).OpenDatabase(iniFileLabelDB);
        platform::Recordset rs = created.OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3").arg(table, where, order), params);
        QStringList values;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant v = rs.Fields(column);
            if (v.isNull())
                values << QStringLiteral("(null)");
            else if (v.typeId() == QMetaType::QDateTime)
                values << platform::daoDateText(v.toDateTime());
            else
                values << platform::Trim(v.toString());
        }
        return values;
    }
    QStringList labels(const QString &column, const QString &number)
    {
        return stored(QStringLiteral("tblLabel01"), column, QStringLiteral("LabelRecSeq"), QStringLiteral("KanjaNo = ?"),
                      {number});
    }
    QStringList formatRow(const QString &number, const QString &kind, const QString &code)
    {
        QStringList fields;
        for (int n = 0; n < 14; ++n)
            fields += stored(QStringLiteral("tblLabelPrt"), QStringLiteral("ParaField%1").arg(n), QStringLiteral("KanjaNo"),
                             QStringLiteral("KanjaNo = ? AND PaperKubun = ? AND ItemCode = ?"), {number, kind, code});
        return fields;
    }

    QString version;
    platform::Database old;
    platform::Database created;
};

// Old databases are files; the new one is on each engine.
template <typename Case>
class ConvOnEngineTest : public ConvTest, public ::testing::WithParamInterface<std::tuple<Engine, Case>> {
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        if (!useEngine(engine()))
            GTEST_SKIP() << "no database server is installed";
    }
    Engine engine() const { return std::get<0>(this->GetParam()); }
    const Case &oldCase() const { return std::get<1>(this->GetParam()); }
};

// Test names of an engine and a version text: Server_2_1_4.
std::string engineAnd(Engine engine, std::string version)
{
    std::replace(version.begin(), version.end(), '.', '_');
    return (engine == Engine::File ? "File" : "Server") + (version.empty() ? std::string() : "_" + version);
}

class LayoutTest : public ConvOnEngineTest<std::string> {};

} // namespace

// Patients and label sets of every old layout arrive in the current tables: numbers in their
// stored form, the fields the layout had, comments trimmed and joined with "^" again.
TEST_P(LayoutTest, PatientsAndLabelSetsArriveInTheCurrentTables)
{
    makeDatabases(QString::fromStdString(oldCase()));
    const bool oneRow = version < u"2.1.0";
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱﾍﾞ ﾀﾛｳ"));
    addPatient(QStringLiteral("0000000003"), QStringLiteral("ｲﾄｳ"));
    addPatient(QStringLiteral("12"), QStringLiteral("ｳｴﾀﾞ")); // kept as typed by the old version
    if (oneRow) {
        addOneRowLabels(QStringLiteral("0000000001"), 3, {"  識別  ", " A ", "", "", "D"}, 5, 3, 1,
                        QStringLiteral("ABCDEFGHIJKLMNOPQR"));
        addOneRowLabels(QStringLiteral("12"), 1, {"x", "", "", "", ""}, 0, 0, 0);
    } else {
        addTwoRowLabels(QStringLiteral("0000000001"), 1, 3,
                        {{0, "  識別  ", "A ^^C^ D^", "E^F^G^H^", 1, 2, 1}, {1, "", "A^^C", "", 0, -1, 0}});
        addTwoRowLabels(QStringLiteral("0000000001"), 2, 5, {{3, "八", "^^^x^", "^^^^", 0, 4, 0}});
        addTwoRowLabels(QStringLiteral("12"), 1, 1, {{0, "x", "^^^^", "^^^^", 0, 0, 0}}); // its second row is missing
    }

    ASSERT_EQ(convert(), True);

    EXPECT_EQ(stored("tblKanja", "KanjaNo"), (QStringList{"0000000001", "0000000003", "0000000012"}));
    EXPECT_EQ(stored("tblKanja", "KanjaKanaName"), (QStringList{"ｱﾍﾞ ﾀﾛｳ", "ｲﾄｳ", "ｳｴﾀﾞ"}));
    const QString sex = version == u"1.0.0" ? QString() : QStringLiteral("1");
    const QString department = version == u"1.0.0" ? QString() : QStringLiteral("07");
    EXPECT_EQ(stored("tblKanja", "KanjaSex"), QStringList(3, sex));
    EXPECT_EQ(stored("tblKanja", "KaCode"), QStringList(3, department));
    EXPECT_EQ(stored("tblKanja", "HeyaNo"), QStringList(3, "301"));
    EXPECT_EQ(stored("tblKanja", "UsePrintPara"), QStringList(3, version >= u"2.1.3" ? "1" : "0"));
    EXPECT_EQ(stored("tblKanja", "LastModifiedDate"), QStringList(3, platform::daoDateText(modified)));
    EXPECT_EQ(stored("tblKanja", "LabelLastOutputDate"), QStringList(3, platform::daoDateText(printed)));

    // Patient 3 had no label rows and gets none.
    EXPECT_EQ(labels("LabelRecSeq", "0000000003"), QStringList());
    EXPECT_EQ(labels("LabelRecSeq", "0000000001"), (QStringList{"1", "2"}));
    EXPECT_EQ(labels("LSShikibetsu0", "0000000001"), (QStringList{"識別", ""}));
    if (oneRow) {
        // Four old sets become sets 1 to 4; the split value goes nowhere, sets 5 to 8 are empty.
        EXPECT_EQ(labels("LabelSetSu", "0000000001"), (QStringList{"3", "3"}));
        EXPECT_EQ(labels("LSMergeCommentA0", "0000000001"), (QStringList{"A^^^D^", "^^^^"}));
        EXPECT_EQ(labels("LSMergeCommentB0", "0000000001"), (QStringList{"^^^^", "^^^^"}));
        EXPECT_EQ(labels("LSShikibetsu1", "0000000001"), (QStringList{"ABCDEFGHIJKLMNOP", ""}));
        EXPECT_EQ(labels("LSGazouUmu0", "0000000001"), (QStringList{"0", "0"}));
        EXPECT_EQ(labels("LSOutputSu0", "0000000001"), (QStringList{"3", "0"}));
        EXPECT_EQ(labels("LSOutputUmu0", "0000000001"), (QStringList{"1", "0"}));
        EXPECT_EQ(labels("LSOutputSu3", "0000000001"), (QStringList{"-3", "0"}));
        EXPECT_EQ(labels("LSShikibetsu0", "0000000012"), (QStringList{"x", ""}));
    } else {
        // Both rows keep their sets; the count of row 2 goes to both.
        EXPECT_EQ(labels("LabelSetSu", "0000000001"), (QStringList{"5", "5"}));
        EXPECT_EQ(labels("LSMergeCommentA0", "0000000001"), (QStringList{"A^^C^D^", "^^^^"}));
        EXPECT_EQ(labels("LSMergeCommentB0", "0000000001"), (QStringList{"E^F^G^H^", "^^^^"}));
        EXPECT_EQ(labels("LSMergeCommentA1", "0000000001"), (QStringList{"A^^C^^", "^^^^"}));
        EXPECT_EQ(labels("LSGazouUmu0", "0000000001"), (QStringList{"1", "0"}));
        EXPECT_EQ(labels("LSOutputSu1", "0000000001"), (QStringList{"-1", "0"}));
        EXPECT_EQ(labels("LSShikibetsu3", "0000000001"), (QStringList{"", "八"}));
        EXPECT_EQ(labels("LSMergeCommentA3", "0000000001"), (QStringList{"^^^^", "^^^x^"}));
        EXPECT_EQ(labels("LSOutputSu3", "0000000001"), (QStringList{"0", "4"}));
        // A patient whose second row is missing keeps the four sets of its first.
        EXPECT_EQ(labels("LSShikibetsu0", "0000000012"), (QStringList{"x", ""}));
    }
    // Both databases are closed, the old file stays under its old-version name.
    EXPECT_EQ(LabelMdbOpenF, False);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Label_db.mdb.old.") + version + QStringLiteral(".001"))));
}

INSTANTIATE_TEST_SUITE_P(OldVersions, LayoutTest,
                         ::testing::Combine(::testing::Values(Engine::File, Engine::Server),
                                            ::testing::Values(std::string("1.0.0"), std::string("2.0.3"), std::string("2.1.2"),
                                                              std::string("2.1.3"), std::string("2.1.4"))),
                         [](const auto &info) { return engineAnd(std::get<0>(info.param), std::get<1>(info.param)); });

TEST_F(ConvTest, EachVersionHasItsOwnWorkspaceAndUnknownVersionsStop)
{
    makeDatabases(QStringLiteral("2.1.4"));
    ASSERT_EQ(convert(), True);
    EXPECT_EQ(platform::DBEngine::Workspaces(QStringLiteral("LabelMdb_214")).Name(), "LabelMdb_214");
    EXPECT_EQ(LabelMdbOpenF_2_1_4, False);

    for (const char *unknown : {"2.0.4", "2.1.5", ""}) {
        SystemRecord.DataVersion = QString::fromLatin1(unknown);
        boxes.expect(QStringLiteral("（警告）旧データバージョンに対応するモジュールが存在しません。処理を中断します。"),
                     platform::vbOK, MsgTitleNormal, platform::vbInformation);
        EXPECT_EQ(convert(), False) << unknown;
    }
}

// Individual formats of 2.1.3 and 2.1.4 are written as formats of the current version: print
// orders numbered for 2.1.3, kept for 2.1.4, sheet sizes of 2.0.3 converted; a patient's rows
// never take another patient's items.
struct FormatCase {
    const char *data;
    const char *header;
};
void PrintTo(const FormatCase &c, std::ostream *out) { *out << "data " << c.data << ", format " << c.header; }
class FormatTest : public ConvOnEngineTest<FormatCase> {};

TEST_P(FormatTest, IndividualFormatsArriveWithTheirUpgrades)
{
    const QString header = QString::fromLatin1(oldCase().header);
    makeDatabases(QString::fromLatin1(oldCase().data));
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("0000000002"), QStringLiteral("ｲ"));
    addPatient(QStringLiteral("0000000003"), QStringLiteral("ｳ"));
    // Patient 1: its own text and print order for name-plate string 01, its own sheet.
    addFormatRow(QStringLiteral("0000000001"), QStringLiteral("0-1"), {{0, header}});
    addFormatRow(QStringLiteral("0000000001"), QStringLiteral("100"), {{2, "3000"}, {3, "1000"}, {4, "2000"}, {5, "1000"}});
    addFormatRow(QStringLiteral("0000000001"), QStringLiteral("101"), {{11, "患者の名"}, {13, "7"}});
    // Patient 3: the header row alone.
    addFormatRow(QStringLiteral("0000000003"), QStringLiteral("0-1"), {{0, header}});
    const QString defaultText = LabelPrtItem_Find(QStringLiteral("101"))->get(QStringLiteral("String1")).toString();

    ASSERT_EQ(convert(), True);

    // Patient 2 had no format and gets none.
    EXPECT_EQ(stored("tblLabelPrt", "ItemCode", "ItemCode", "KanjaNo = '0000000002'"), QStringList());
    // A header of the current version and one row per item.
    EXPECT_EQ(formatRow("0000000001", "0", "-1").value(0), "2.1.5");
    const int items = colLabelPrtPaper.Count() + colLabelPrtString.Count() + colLabelPrtLine.Count() +
                      colLabelPrtCircle.Count() + colLabelPrtPicture.Count();
    EXPECT_EQ(stored("tblLabelPrt", "ItemCode", "ItemCode", "KanjaNo = '0000000001'").size(), 1 + items);
    EXPECT_EQ(stored("tblLabelPrt", "ItemCode", "ItemCode", "KanjaNo = '0000000003'").size(), 1 + items);
    const QStringList string01 = formatRow("0000000001", "1", "01");
    EXPECT_EQ(string01.value(11), "患者の名");
    const QStringList paper = formatRow("0000000001", "1", "00");
    if (header == u"2.0.3")
        EXPECT_EQ(paper.mid(2, 4), (QStringList{"2000", "1000", "1000", "0"}));
    else
        EXPECT_EQ(paper.mid(2, 4), (QStringList{"3000", "1000", "2000", "1000"}));
    // 2.1.4 rows carry their print order; older formats are numbered afresh.
    if (header == u"2.1.4")
        EXPECT_EQ(string01.value(13), "7");
    else
        EXPECT_TRUE(string01.value(13) != "7" && !string01.value(13).isEmpty()) << string01.value(13).toStdString();
    // Patient 3's items are those loaded at start, not patient 1's.
    EXPECT_EQ(formatRow("0000000003", "1", "01").value(11), defaultText);
    EXPECT_EQ(formatRow("0000000003", "1", "00").mid(2, 2), (QStringList{"5040", "2400"}));
    // The loaded format is back as it was.
    EXPECT_EQ(LabelPrtItem_Find(QStringLiteral("101"))->get(QStringLiteral("String1")).toString(), defaultText);
}

INSTANTIATE_TEST_SUITE_P(OldFormats, FormatTest,
                         ::testing::Combine(::testing::Values(Engine::File, Engine::Server),
                                            ::testing::Values(FormatCase{"2.1.3", "2.1.3"}, FormatCase{"2.1.4", "2.1.4"},
                                                              FormatCase{"2.1.4", "2.0.3"})),
                         [](const auto &info) {
                             const FormatCase &c = std::get<1>(info.param);
                             return engineAnd(std::get<0>(info.param), std::string(c.data) + "_" + c.header);
                         });

// A row the engine cannot read is reported with the patient's number and skipped; the patients
// are written all the same.
TEST_F(ConvTest, ARowTheEngineCannotReadIsSkippedWithItsBox)
{
    makeDatabases(QStringLiteral("2.1.3"));
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("7"), QStringLiteral("ｲ"));
    addTwoRowLabels(QStringLiteral("0000000001"), 1, 1, {{0, "a", "^^^^", "^^^^", 0, 1, 1}});
    LabelMdbTableNames.tblLabel01 = QStringLiteral("tblLabel01") + QChar(0) + QStringLiteral("x");
    for (const char *number : {"0000000001", "7"})
        for (int row = 0; row < 2; ++row)
            boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 6001  ﾃｰﾌﾞﾙNo= 600103  ｴﾗｰｺｰﾄﾞ= 3075)\r\n\r\n患者番号 = ") +
                                       QString::fromLatin1(number) + QStringLiteral("\r\n\r\n本レコードの処理をスキップします。"),
                                   platform::vbOK, MsgTitleError);
    EXPECT_EQ(convert(), True);
    EXPECT_EQ(boxes.log().back().buttons, platform::vbExclamation | platform::vbOKOnly);
    LabelMdbTableNames.tblLabel01 = QStringLiteral("tblLabel01");
    EXPECT_EQ(stored("tblKanja", "KanjaNo"), (QStringList{"0000000001", "0000000007"}));
    EXPECT_EQ(stored("tblLabel01", "KanjaNo"), QStringList());
}

// The walk moves the data bar every tenth patient delivered after the first, while the bar's
// maximum, the number of old patients, is above the count.
TEST_F(ConvTest, TheDataBarFollowsTheWalk)
{
    FrmAdmintra window;
    makeDatabases(QStringLiteral("2.0.1"));
    for (int n = 1; n <= 25; ++n)
        addPatient(QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')), QStringLiteral("ｱ"));
    std::vector<int> shown;
    QObject::connect(&window.pgbData_Make, &QProgressBar::valueChanged, [&](int v) { shown.push_back(v); });
    DataProgressCount = 0;

    ASSERT_EQ(convert(), True);
    EXPECT_EQ(stored("tblKanja", "KanjaNo").size(), 25);
    EXPECT_EQ(window.pgbData_Make.Max(), 25);
    EXPECT_EQ(DataProgressCount, 23); // the first and the last patient take no step
    EXPECT_EQ(shown, (std::vector<int>{10, 20}));
}

// A patient that cannot be written stops the version-up of the data: the database in use stays
// as it was, with its version row and every patient, so the next start offers the version-up
// again; the old-version copy is there and no half-built database is left behind.
TEST_F(ConvTest, AStoppedConversionSaysSoAndLeavesTheDatabaseInUse)
{
    makeDatabases(QStringLiteral("2.1.1"));
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("0000000005"), QStringLiteral("ｲ"));
    addPatient(QStringLiteral("1"), QStringLiteral("ｳ")); // the same number as the first, typed
    addPatient(QStringLiteral("2"), QStringLiteral("ｴ"));
    for (const char *number : {"0000000001", "0000000005", "1"})
        addTwoRowLabels(QString::fromLatin1(number), 1, 1, {{0, number, "^^^^", "^^^^", 0, 1, 1}});
    // The old database is the one in use, as the data operation finds it.
    old.Close();
    platform::deleteFile(iniFileLabelDB);
    platform::renameFile(LabelDBOldPath, iniFileLabelDB);
    const QStringList before = stored("tblKanja", "KanjaKanaName");
    created.Close();
    created = platform::Database();
    DataMenuOp = ManageOp_VersionUp;
    FrmLDataInit &w = frmLDataInit();
    for (platform::CheckBox *box : {&w.chkLabelDB_Create, &w.chktblKanja_Create, &w.chktblLabel_Create,
                                    &w.chktblLabelPrt_Create, &w.chktblSystem_Create})
        box->setValue(1);

    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100102  ｴﾗｰｺｰﾄﾞ= 3022)"), platform::vbCancel, MsgTitleError)
        .expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK,
                MsgTitleNormal, platform::vbInformation);
    EXPECT_FALSE(DataOperation_Func());
    EXPECT_EQ(LabelMdbOpenF, False);

    EXPECT_EQ(iniFileLabelDB, QStringLiteral(".\\Label_db.mdb"));
    EXPECT_EQ(before, (QStringList{"ｱ", "ｲ", "ｳ", "ｴ"}));
    EXPECT_EQ(stored("tblKanja", "KanjaKanaName"), before);
    EXPECT_EQ(stored("tblSystem", "DataVersion", "ManageNo"), QStringList{"2.1.1"});
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb.old.2.1.1.001")), readBytes(QStringLiteral("Label_db.mdb")));
    EXPECT_EQ(QDir(path({})).entryList(QDir::Files), (QStringList{"Label_db.mdb", "Label_db.mdb.old.2.1.1.001"}));
}

// A patient whose label rows cannot be written leaves no row of its own behind either.
TEST_F(ConvTest, APatientIsWrittenWholeOrNotAtAll)
{
    makeDatabases(QStringLiteral("2.0.2"));
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("0000000002"), QStringLiteral("ｲ"));
    addOneRowLabels(QStringLiteral("0000000002"), 1, {"x", "", "", "", ""}, 0, 1, 1);
    // The new label table under a name the engine cannot take: the insert of patient 2's rows fails.
    LabelMdbTableNames.tblLabel01 = QStringLiteral("tblLabel01") + QChar(0);
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100104  ｴﾗｰｺｰﾄﾞ= 3075)\r\n\r\n患者番号 = 0000000002"),
                           platform::vbOK, MsgTitleError)
        .expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK,
                MsgTitleNormal, platform::vbInformation);
    EXPECT_EQ(convert(), False);
    LabelMdbTableNames.tblLabel01 = QStringLiteral("tblLabel01");
    EXPECT_EQ(stored("tblKanja", "KanjaNo"), QStringList{"0000000001"});
}

// A label row that cannot be read at all (Cancel in the error box) is a failure, not a patient
// without label sets.
TEST_F(ConvTest, AGivenUpLabelReadIsAFailure)
{
    makeDatabases(QStringLiteral("2.1.3"), false);
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 6001  ﾃｰﾌﾞﾙNo= 600103  ｴﾗｰｺｰﾄﾞ= 3078)"), platform::vbCancel, MsgTitleError)
        .expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK,
                MsgTitleNormal, platform::vbInformation);
    EXPECT_EQ(convert(), False);
    EXPECT_EQ(stored("tblKanja", "KanjaNo"), QStringList());
}

// A database file of the earlier engine cannot be read here: its own error box says so, the
// version-up stops with its warning and the file stays as it was.
TEST_F(ConvTest, AFileOfTheEarlierEngineIsRefusedAndKept)
{
    ASSERT_EQ(CreateLabelDB_Func(), True);
    QByteArray jet(2048, '\0');
    jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    writeBytes(QStringLiteral("Label_db.mdb.old.2.1.4.001"), jet);
    LabelDBOldPath = QStringLiteral(".\\Label_db.mdb.old.2.1.4.001");
    SystemRecord.DataVersion = QStringLiteral("2.1.4");

    boxes.expectContaining(QStringLiteral("以前のデータベースエンジンの形式"), platform::vbOK, MsgTitleError)
        .expect(QStringLiteral("（警告）旧ラベルＤＢのオープンに失敗しました。処理を中断します。"), platform::vbOK, MsgTitleNormal,
                platform::vbInformation);
    EXPECT_EQ(convert(), False);
    const platform::BoxCall &refusal = boxes.log().front();
    EXPECT_TRUE(refusal.text.endsWith(QStringLiteral("(ﾌｧｲﾙNo= 7001  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 3343)"))) << refusal.text.toStdString();
    EXPECT_EQ(refusal.buttons, platform::vbExclamation | platform::vbOKOnly);
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb.old.2.1.4.001")), jet);
}

namespace {

const QStringList InstalledFiles = {"LBloodGroup.txt", "LKa.txt",   "LByoshitsu.txt", "LShikibetsu.txt", "LComA.txt",
                                    "LComB.txt",       "LComC.txt", "LComD.txt",      "LComE.txt",       "LComF.txt",
                                    "LComG.txt",       "LComH.txt", "Soltena.ini",    "SoltenaPrt.inp"};

} // namespace

// An installation of 2.1.4 whose parameter file now names another database, not there yet: its
// data, still in the file of the built-in name, are carried into that database by the version-up,
// the version row last. A stopped run leaves that database absent, so the next start offers the
// version-up again; the file of the built-in name is never changed.
class CarryTest : public ConvOnEngineTest<int> {};
INSTANTIATE_TEST_SUITE_P(Engines, CarryTest,
                         ::testing::Combine(::testing::Values(Engine::File, Engine::Server), ::testing::Values(0)),
                         [](const auto &info) { return engineAnd(std::get<0>(info.param), {}); });

TEST_P(CarryTest, AnOlderInstallationIsCarriedIntoTheDatabaseTheParameterFileNames)
{
    const QString target = engine() == Engine::Server ? database : QStringLiteral(".\\Label_new.mdb");
    copyShippedFiles();
    for (const QString &f : InstalledFiles)
        ASSERT_TRUE(QFile::copy(path(f + QStringLiteral(".org.2.1.5")), path(f)));
    QStringList parameters = readText(QStringLiteral("Soltena.ini"));
    parameters.replaceInStrings(QStringLiteral("FileLabelDB= .\\Label_db.mdb"), QStringLiteral("FileLabelDB= ") + target);
    writeText(QStringLiteral("Soltena.ini"), parameters);

    makeOldDatabase(QStringLiteral(".\\Label_db.mdb"), QStringLiteral("2.1.4"));
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("0000000002"), QStringLiteral("ｲ"));
    addPatient(QStringLiteral("2"), QStringLiteral("ｲ")); // patient 2 again, as typed: the version-up stops there
    addTwoRowLabels(QStringLiteral("0000000001"), 1, 5, {{0, "点滴", "A^^^^", "^^^^", 0, 2, 1}});
    addTwoRowLabels(QStringLiteral("0000000001"), 2, 5, {{3, "八", "^^^x^", "^^^^", 0, 4, 0}});
    addFormatRow(QStringLiteral("0000000001"), QStringLiteral("0-1"), {{0, "2.1.4"}});
    addFormatRow(QStringLiteral("0000000001"), QStringLiteral("101"), {{11, "患者の名"}, {13, "7"}});
    old.Close();
    const QByteArray installed = readBytes(QStringLiteral("Label_db.mdb"));

    const auto run = [&](bool stops) {
        ASSERT_TRUE(restart());
        ASSERT_EQ(ParameterMenuOp + PrtParameterMenuOp, 0);
        ASSERT_EQ(DataMenuOp, ManageOp_VersionUp);
        EXPECT_EQ(LabelDBInUsePath, QStringLiteral(".\\Label_db.mdb"));
        EXPECT_EQ(SystemRecord.DataVersion, QStringLiteral("2.1.4"));
        for (const char *group : {"パラメータ", "共通フォーマット"})
            boxes.expect(QStringLiteral("「") + QString::fromUtf8(group) + QStringLiteral("操作」は何も実行しません。"), platform::vbOK);
        boxes.expect(QStringLiteral("「データ」のバージョンアップを行います。"), platform::vbOK);
        if (stops) {
            boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100102  ｴﾗｰｺｰﾄﾞ= 3022)"), platform::vbCancel, MsgTitleError)
                .expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK)
                .expect(QStringLiteral("「データ」のバージョンアップを中断しました。\r\n\r\n"), platform::vbOK);
            EXPECT_NE(expectEnd([&] { window->cmdStart_Click(); }), -1);
        } else {
            boxes.expect(QStringLiteral("「データ」のバージョンアップは完了しました。\r\n\r\n"), platform::vbOK);
            window->cmdStart_Click();
        }
    };

    run(true);
    EXPECT_EQ(iniFileLabelDB, target);
    EXPECT_EQ(LabelMdb_Open(FileOpe_WaitExists), False); // nothing half-built where the parameters point
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), installed);

    // The clerk removes the second entry of patient 2 from the old file; the version-up runs again.
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\Label_db.mdb"));
        db.Execute(QStringLiteral("DELETE FROM tblKanja WHERE KanjaNo = ?"), {QStringLiteral("2")});
        db.Close();
    }
    const QByteArray corrected = readBytes(QStringLiteral("Label_db.mdb"));
    run(false);

    EXPECT_EQ(LabelDBOldPath, QStringLiteral(".\\Label_db.mdb.old.2.1.4.002"));
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb.old.2.1.4.002")), corrected);
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), corrected);
    EXPECT_EQ(stored("tblSystem", "DataVersion", "ManageNo"), QStringList{"2.1.5"});
    EXPECT_EQ(stored("tblKanja", "KanjaNo"), (QStringList{"0000000001", "0000000002"}));
    EXPECT_EQ(labels("LSShikibetsu0", "0000000001"), (QStringList{"点滴", ""}));
    EXPECT_EQ(labels("LSShikibetsu3", "0000000001"), (QStringList{"", "八"}));
    EXPECT_EQ(formatRow("0000000001", "0", "-1").value(0), "2.1.5");
    EXPECT_EQ(formatRow("0000000001", "1", "01").value(11), "患者の名");
    EXPECT_EQ(formatRow("0000000001", "1", "01").value(13), "7");

    // The next start finds the carried data current.
    ASSERT_TRUE(restart());
    EXPECT_EQ(DataMenuOp, ManageOp_Nothing);
}
