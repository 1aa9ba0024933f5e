// The version-up of the data: databases in the table layouts of older versions, made here with
// the database layer, converted into a new database of the current layout.
#include "admin_fixture.h"
#include "support/database_server.h"
#include "support/jet3_damage.h"
#include "support/jet3_writer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <random>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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
#include "platform/db/dao.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

using namespace soltena;
using platform::FieldType;
using platform::False;
using platform::True;

namespace {

// The database in use as this system's boxes name it, quoted as the reader's texts quote it.
QString inUseNamed() { return u'\'' + platform::databaseShownName(QStringLiteral(".\\Label_db.mdb")) + u'\''; }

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

// The engine of an old database: this system's own, or the earlier engine's file, as the original
// programs left it.
enum class OldFile { Embedded, Jet };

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

    // A database file of `version` at `file`, with its version row and the tables of its layout,
    // written when the test has given its rows (writeOld).
    void makeOldDatabase(const QString &file, const QString &version, bool withLabelTable = true)
    {
        this->version = version;
        oldFile = file;
        oldTables = {TblSystem_Definition(QStringLiteral("tblSystem")), oldKanjaTable(version)};
        oldRows.clear();
        if (withLabelTable)
            oldTables.push_back(version < u"2.1.0" ? oldLabelTable() : TblLabel01_Definition(QStringLiteral("tblLabel01")));
        if (version >= u"2.1.3")
            oldTables.push_back(oldLabelPrtTable(version));
        oldInsert(QStringLiteral("tblSystem"), {"ManageNo", "DataVersion"}, {SystemVersionManageNo, version});
        SystemRecord = {SystemVersionManageNo, version};
    }

    // A row of an old table, its values given for the columns named.
    void oldInsert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        for (const platform::TableDef &def : oldTables) {
            if (def.name != table)
                continue;
            QVariantList row;
            for (const platform::FieldDef &f : def.fields) {
                const qsizetype at = columns.indexOf(f.name);
                row << (at >= 0 ? values.value(at) : QVariant());
            }
            oldRows[table].push_back(row);
            return;
        }
        FAIL() << "no old table " << table.toStdString();
    }

    // The old database as a file: of this system's engine, or of the earlier engine, which the
    // command-line tools of mdbtools read first and must find whole.
    void writeOld()
    {
        if (platform::fileKind(oldFile) == platform::FileKind::Regular)
            platform::deleteFile(oldFile);
        if (oldKind == OldFile::Embedded) {
            platform::Database db = platform::DBEngine::Workspaces(0).CreateDatabase(oldFile);
            for (const platform::TableDef &def : oldTables) {
                db.AppendTableDef(def);
                for (const QVariantList &row : oldRows[def.name])
                    db.Insert(def.name, def.fieldNames(), row);
            }
            db.Close();
            return;
        }
        QStringList names;
        for (const platform::TableDef &def : oldTables)
            names << def.name;
        writeBytes(platform::localPath(oldFile).section(u'/', -1), oldJetFile());
        const QString file = platform::localPath(oldFile);
        ASSERT_EQ(testing_support::toolTables(file), names);
        for (const platform::TableDef &def : oldTables) {
            QStringList expected;
            for (const QVariantList &row : oldRows[def.name]) {
                QStringList values;
                // The tools write an empty text as they write a Null.
                for (const QVariant &v : row)
                    values << (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()) ? QStringLiteral("(null)")
                               : v.typeId() == QMetaType::QDateTime ? platform::daoDateText(v.toDateTime())
                                                                    : v.toString());
                expected << values.join(u'|');
            }
            EXPECT_EQ(testing_support::toolRows(file, def.name), expected) << def.name.toStdString();
        }
    }

    // The old tables with their rows as a file of the earlier engine.
    QByteArray oldJetFile()
    {
        std::vector<testing_support::JetTable> tables;
        for (const platform::TableDef &def : oldTables) {
            tables.push_back(testing_support::jetTableOf(def));
            tables.back().rows = oldRows[def.name];
            tables.back().indexEntriesPerPage = indexEntriesPerPage;
        }
        return testing_support::jet3Database(tables);
    }

    // The data operation's version-up of 2.1.4 over `bytes` as the database in use, alone in the
    // folder, every table to be made; whether it went through. A refusal of the old file is
    // expected as `code` (3049, damage) with OK alone, and the run's stop.
    bool versionUpOver(const QByteArray &bytes, bool refused, int code = 3049)
    {
        created.Close();
        created = platform::Database();
        platform::DBEngine::reset(); // each run creates the old version's workspace afresh
        LabelMdbOldVersions_Init();
        emptyFolder();
        writeBytes(QStringLiteral("Label_db.mdb"), bytes);
        SystemRecord = {SystemVersionManageNo, QStringLiteral("2.1.4")};
        DataMenuOp = ManageOp_VersionUp;
        FrmLDataInit &w = frmLDataInit();
        for (platform::CheckBox *box : {&w.chkLabelDB_Create, &w.chktblKanja_Create, &w.chktblLabel_Create,
                                        &w.chktblLabelPrt_Create, &w.chktblSystem_Create})
            box->setValue(1);
        if (refused)
            boxes.expectContaining(QStringLiteral("ｴﾗｰｺｰﾄﾞ= %1)").arg(code), platform::vbOK, MsgTitleError)
                .expectContaining(QStringLiteral("処理を中断します。"), platform::vbOK, MsgTitleNormal);
        return DataOperation_Func();
    }

    // After a refused version-up over `bytes`: the file in use and its old-version copy are those
    // bytes, and nothing else: the record of who runs, which the run made as it took its hold,
    // goes with the run.
    void nothingCarried(const QByteArray &bytes)
    {
        EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), bytes);
        EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb.old.2.1.4.001")), bytes);
        EXPECT_EQ(QDir(path({})).entryList(QDir::Files), (QStringList{"Label_db.mdb", "Label_db.mdb.old.2.1.4.001"}));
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
        oldInsert(QStringLiteral("tblKanja"), columns, row);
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
        oldInsert(QStringLiteral("tblLabel"), columns, values);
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
        oldInsert(QStringLiteral("tblLabel01"), columns, values);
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
        oldInsert(QStringLiteral("tblLabelPrt"), columns, values);
    }

    // Admintra started again on the installation, its parameter and format groups with nothing to
    // do, and 処理開始: the version-up of the data completes, or stops at a patient whose number
    // is taken (Cancel in its box). `started` checks what the start-up found. Its confirmation
    // names the database it makes (`made`, by default the test's).
    void runVersionUp(bool stops, const std::function<void()> &started = {}, const QString &made = {})
    {
        ASSERT_TRUE(restart());
        ASSERT_EQ(ParameterMenuOp + PrtParameterMenuOp, 0);
        ASSERT_EQ(DataMenuOp, ManageOp_VersionUp);
        if (started)
            started();
        for (const char *group : {"パラメータ", "共通フォーマット"})
            boxes.expect(QStringLiteral("「") + QString::fromUtf8(group) + QStringLiteral("操作」は何も実行しません。"), platform::vbOK);
        boxes.expect(dataConfirmation(QStringLiteral("バージョンアップ"), databaseNamed(made)), platform::vbOK);
        if (stops) {
            boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100102  ｴﾗｰｺｰﾄﾞ= 3022)"), platform::vbCancel, MsgTitleError)
                .expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK)
                .expect(QStringLiteral("「データ」のバージョンアップを中断しました。\r\n\r\n"), platform::vbOK);
            EXPECT_NE(expectEnd([&] { window->cmdStart_Click(); }), -1);
        } else {
            boxes.expect(QStringLiteral("「データ」のバージョンアップは完了しました。\r\n\r\n"), platform::vbOK);
            window->cmdStart_Click();
        }
    }

    // The version-up, with the old file written as the data operation finds it.
    int16_t convert()
    {
        writeOld();
        return DataVersionUp_Func({iniFileLabelDB, false});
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
    OldFile oldKind = OldFile::Embedded;
    int indexEntriesPerPage = 0; // of the earlier engine's file: see JetTable
    QString oldFile;
    std::vector<platform::TableDef> oldTables;
    std::map<QString, std::vector<QVariantList>> oldRows;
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

// Test names of an engine, the old file's engine and a version text: Server_Jet_2_1_4.
std::string engineFileAnd(Engine engine, OldFile kind, const std::string &version)
{
    return engineAnd(engine, std::string(kind == OldFile::Jet ? "Jet" : "Embedded") + (version.empty() ? "" : "_" + version));
}

class LayoutTest : public ConvOnEngineTest<std::pair<OldFile, std::string>> {};

} // namespace

// Patients and label sets of every old layout arrive in the current tables: numbers in their
// stored form, the fields the layout had, comments trimmed and joined with "^" again.
TEST_P(LayoutTest, PatientsAndLabelSetsArriveInTheCurrentTables)
{
    oldKind = oldCase().first;
    makeDatabases(QString::fromStdString(oldCase().second));
    const bool oneRow = version < u"2.1.0";
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱﾍﾞ ﾀﾛｳ"));
    addPatient(QStringLiteral("0000000002"), QStringLiteral("ｲﾄｳ"));
    addPatient(QStringLiteral("0000000003"), QStringLiteral("ｴﾝﾄﾞｳ"));
    addPatient(QStringLiteral("12"), QStringLiteral("ｳｴﾀﾞ")); // kept as typed by the old version
    if (oneRow) {
        addOneRowLabels(QStringLiteral("0000000001"), 3, {"  識別  ", " A ", "", "", "D"}, 5, 3, 1,
                        QStringLiteral("ABCDEFGHIJKLMNOPQR"));
        addOneRowLabels(QStringLiteral("0000000003"), 2, {"前", "", "", "", ""}, 0, 1, 1);
        addOneRowLabels(QStringLiteral("12"), 1, {"x", "", "", "", ""}, 0, 0, 0);
    } else {
        addTwoRowLabels(QStringLiteral("0000000001"), 1, 3,
                        {{0, "  識別  ", "A ^^C^ D^", "E^F^G^H^", 1, 2, 1}, {1, "", "A^^C", "", 0, -1, 0}});
        addTwoRowLabels(QStringLiteral("0000000001"), 2, 5, {{3, "八", "^^^x^", "^^^^", 0, 4, 0}});
        // The patient just before 12 has a second row whose first set would show in 12's.
        addTwoRowLabels(QStringLiteral("0000000003"), 1, 2, {{0, "前", "^^^^", "^^^^", 0, 1, 1}});
        addTwoRowLabels(QStringLiteral("0000000003"), 2, 2, {{0, "前の後", "^^^^", "^^^^", 0, 1, 1}});
        addTwoRowLabels(QStringLiteral("12"), 1, 1, {{0, "x", "^^^^", "^^^^", 0, 0, 0}});
        addTwoRowLabels(QStringLiteral("12"), 2, 1, {});
    }

    ASSERT_EQ(convert(), True);

    EXPECT_EQ(stored("tblKanja", "KanjaNo"), (QStringList{"0000000001", "0000000002", "0000000003", "0000000012"}));
    EXPECT_EQ(stored("tblKanja", "KanjaKanaName"), (QStringList{"ｱﾍﾞ ﾀﾛｳ", "ｲﾄｳ", "ｴﾝﾄﾞｳ", "ｳｴﾀﾞ"}));
    const QString sex = version == u"1.0.0" ? QString() : QStringLiteral("1");
    const QString department = version == u"1.0.0" ? QString() : QStringLiteral("07");
    EXPECT_EQ(stored("tblKanja", "KanjaSex"), QStringList(4, sex));
    EXPECT_EQ(stored("tblKanja", "KaCode"), QStringList(4, department));
    EXPECT_EQ(stored("tblKanja", "HeyaNo"), QStringList(4, "301"));
    EXPECT_EQ(stored("tblKanja", "UsePrintPara"), QStringList(4, version >= u"2.1.3" ? "1" : "0"));
    EXPECT_EQ(stored("tblKanja", "LastModifiedDate"), QStringList(4, platform::daoDateText(modified)));
    EXPECT_EQ(stored("tblKanja", "LabelLastOutputDate"), QStringList(4, platform::daoDateText(printed)));

    // Patient 2 had no label rows and gets none.
    EXPECT_EQ(labels("LabelRecSeq", "0000000002"), QStringList());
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
        // A patient whose second row holds no set keeps the four sets of its first.
        EXPECT_EQ(labels("LSShikibetsu0", "0000000012"), (QStringList{"x", ""}));
    }
    // Both databases are closed, the old file stays under its old-version name.
    EXPECT_EQ(LabelMdbOpenF, False);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Label_db.mdb.old.") + version + QStringLiteral(".001"))));
}

std::vector<std::pair<OldFile, std::string>> layoutCases()
{
    std::vector<std::pair<OldFile, std::string>> cases;
    for (OldFile kind : {OldFile::Embedded, OldFile::Jet})
        for (const char *version : {"1.0.0", "2.0.3", "2.1.2", "2.1.3", "2.1.4"})
            cases.push_back({kind, version});
    return cases;
}
INSTANTIATE_TEST_SUITE_P(OldVersions, LayoutTest,
                         ::testing::Combine(::testing::Values(Engine::File, Engine::Server), ::testing::ValuesIn(layoutCases())),
                         [](const auto &info) {
                             const auto &c = std::get<1>(info.param);
                             return engineFileAnd(std::get<0>(info.param), c.first, c.second);
                         });

// Numbers the old version stored blank-padded are found as stored, whatever KanjaNoAttri says now,
// and a number typed short finds rows under its stored form: the label rows and the individual
// format arrive with the patient, under its new number.
class PaddedTest : public ConvTest, public ::testing::WithParamInterface<int> {};

QString edited(const QString &number)
{
    QString n = number;
    return KanjaNo_Edit(n, 0);
}

TEST_P(PaddedTest, OldRowsAreFoundUnderTheNumberAsItWasStored)
{
    iniKanjaNoAttri = int16_t(GetParam());
    oldKind = OldFile::Jet;
    makeDatabases(QStringLiteral("2.1.4"));
    addPatient(QStringLiteral("AB12      "), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("34        "), QStringLiteral("ｲ"));
    addPatient(QStringLiteral("56"), QStringLiteral("ｳ"));
    addTwoRowLabels(QStringLiteral("AB12      "), 1, 2, {{0, "a1", "^^^^", "^^^^", 0, 1, 1}});
    addTwoRowLabels(QStringLiteral("AB12      "), 2, 2, {{0, "a2", "^^^^", "^^^^", 0, 1, 1}});
    addTwoRowLabels(QStringLiteral("34        "), 1, 1, {{0, "b", "^^^^", "^^^^", 0, 1, 1}});
    addTwoRowLabels(QStringLiteral("34        "), 2, 1, {});
    addTwoRowLabels(QStringLiteral("0000000056"), 1, 1, {{0, "c", "^^^^", "^^^^", 0, 1, 1}});
    addTwoRowLabels(QStringLiteral("0000000056"), 2, 1, {});
    addFormatRow(QStringLiteral("AB12      "), QStringLiteral("0-1"), {{0, "2.1.4"}});
    addFormatRow(QStringLiteral("AB12      "), QStringLiteral("101"), {{11, "様"}, {13, "7"}});

    ASSERT_EQ(convert(), True);

    const QString ab12 = edited(QStringLiteral("AB12")), n34 = edited(QStringLiteral("34")), n56 = edited(QStringLiteral("56"));
    EXPECT_EQ(labels("LSShikibetsu0", ab12), (QStringList{"a1", "a2"}));
    EXPECT_EQ(labels("LSShikibetsu0", n34), (QStringList{"b", ""}));
    EXPECT_EQ(labels("LSShikibetsu0", n56), (QStringList{"c", ""}));
    EXPECT_EQ(formatRow(ab12, "1", "01").value(11), "様");
}

INSTANTIATE_TEST_SUITE_P(KanjaNoAttri, PaddedTest, ::testing::Values(0, 1),
                         [](const auto &info) { return "Attri" + std::to_string(info.param); });

// Rows under two forms of a patient's number, neither of them another patient's own, cannot be told
// to be the patient's: the version-up stops naming the patient instead of carrying it without them.
TEST_F(ConvTest, RowsThatCannotBeMatchedToTheirPatientStopTheVersionUp)
{
    oldKind = OldFile::Jet;
    makeDatabases(QStringLiteral("2.1.4"));
    addPatient(QStringLiteral("7"), QStringLiteral("ｱ"));
    addTwoRowLabels(QStringLiteral("0000000007"), 1, 1, {{0, "x", "^^^^", "^^^^", 0, 1, 1}});
    addTwoRowLabels(QStringLiteral("7         "), 1, 1, {{0, "y", "^^^^", "^^^^", 0, 1, 1}});
    boxes.expect(QStringLiteral("（警告）旧ラベルＤＢの患者番号 '7' のラベル行を、この患者のものと特定できません。処理を中断します。"),
                 platform::vbOK, MsgTitleNormal, platform::vbInformation)
        .expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK,
                MsgTitleNormal, platform::vbInformation);
    EXPECT_EQ(convert(), False);
}

// Rows under the stored form of two old patients' numbers ("7" as typed and "7         " as the
// alphanumeric setting stored it, both "0000000007" under the numeric one) are neither's to take:
// the version-up stops instead of giving both the same sets.
TEST_F(ConvTest, RowsUnderAFormOfTwoPatientsNumbersStopTheVersionUp)
{
    oldKind = OldFile::Jet;
    makeDatabases(QStringLiteral("2.1.4"));
    addPatient(QStringLiteral("7"), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("7         "), QStringLiteral("ｲ"));
    addTwoRowLabels(QStringLiteral("0000000007"), 1, 1, {{0, "x", "^^^^", "^^^^", 0, 1, 1}});
    for (const char *number : {"7", "7         "})
        boxes.expect(QStringLiteral("（警告）旧ラベルＤＢの患者番号 '%1' のラベル行を、この患者のものと特定できません。処理を中断します。")
                         .arg(QLatin1String(number)),
                     platform::vbOK, MsgTitleNormal, platform::vbInformation);
    boxes.expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK,
                 MsgTitleNormal, platform::vbInformation);
    EXPECT_EQ(convert(), False);
}

namespace {

// The question about rows no patient takes, naming them as `named` lines.
QString strayQuestion(const QString &named)
{
    return QStringLiteral("（確認）旧ラベルＤＢの次の行は、どの患者のものでもありません。\r\n") + named +
           QStringLiteral("\r\n\r\n「はい」：これらの行を移さずに、ほかの患者と行を移します（これらの行は旧ラベルＤＢのファイルにだけ残ります）。"
                          "\r\n「いいえ」：何も移さずに、バージョンアップを中止します。\r\n\r\nこれらの行を移さずに、バージョンアップを続けますか？");
}

// That question answered as `answer`; after No, the copy's refusal that ends the run.
void expectStrayAnswered(testing_support::ScriptedBoxes &boxes, const QString &named, int answer)
{
    boxes.expect(strayQuestion(named), answer, MsgTitleNormal,
                 platform::vbYesNo | platform::vbInformation | platform::vbDefaultButton2);
    if (answer == platform::vbNo)
        boxes.expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK,
                     MsgTitleNormal, platform::vbInformation);
}

} // namespace

// Label and format rows that no old patient takes (a patient the original deleted in steps, the
// last of which went through alone; or a number changed in a damaged file) are named in one box
// before anything is carried, which says what each answer does and whose default carries nothing:
// No stops the version-up with nothing stored, Yes carries every patient with its own rows and
// leaves those behind. Each layout of the label table.
TEST_F(ConvTest, RowsOfNoPatientAreNamedAndLeftBehindOnlyOnTheAdministratorsWord)
{
    for (const char *v : {"2.0.0", "2.1.4"}) {
        SCOPED_TRACE(v);
        const QString old = QString::fromLatin1(v);
        const bool twoRows = old >= u"2.1.0";
        for (const int answer : {platform::vbNo, platform::vbYes}) {
            created.Close();
            created = platform::Database();
            platform::DBEngine::reset(); // each run creates the old version's workspace afresh
            LabelMdbOldVersions_Init();
            emptyFolder();
            oldKind = OldFile::Jet;
            makeDatabases(old);
            const auto labels = [&](const QString &number) {
                if (twoRows) {
                    addTwoRowLabels(number, 1, 1, {{0, "x", "^^^^", "^^^^", 0, 1, 1}});
                    addTwoRowLabels(number, 2, 1, {});
                } else {
                    addOneRowLabels(number, 1, {"x", "", "", "", ""}, 0, 1, 1);
                }
            };
            for (const char *number : {"0000000001", "0000000003"}) {
                addPatient(QString::fromLatin1(number), QStringLiteral("ｱ"));
                labels(QString::fromLatin1(number));
            }
            labels(QStringLiteral("0000000002"));
            QString named = QStringLiteral("　テーブル %1 の患者番号 '0000000002' の行（%2 行）")
                                .arg(twoRows ? QStringLiteral("tblLabel01") : QStringLiteral("tblLabel"))
                                .arg(twoRows ? 2 : 1);
            if (twoRows) {
                addFormatRow(QStringLiteral("0000000004"), QStringLiteral("0-1"), {{0, QStringLiteral("2.1.4")}});
                addFormatRow(QStringLiteral("0000000004"), QStringLiteral("101"), {{11, QStringLiteral("名")}});
                named += QStringLiteral("\r\n　テーブル tblLabelPrt の患者番号 '0000000004' の行（2 行）");
                // Both patients choose their own format, have none, and are one digit from 0000000004.
                for (const char *number : {"0000000001", "0000000003"})
                    named += QStringLiteral("\r\n　　自分のフォーマットを使うのにその行のない患者 '%1'（ｱ）の番号が、この番号から変わった可能性があります。")
                                 .arg(QLatin1String(number));
            }
            expectStrayAnswered(boxes, named, answer);
            EXPECT_EQ(convert(), answer == platform::vbYes ? True : False);
            const bool yes = answer == platform::vbYes;
            EXPECT_EQ(stored("tblKanja", "KanjaNo"), yes ? (QStringList{"0000000001", "0000000003"}) : QStringList());
            EXPECT_EQ(stored("tblLabel01", "KanjaNo"),
                      yes ? (QStringList{"0000000001", "0000000001", "0000000003", "0000000003"}) : QStringList());
            EXPECT_EQ(stored("tblLabelPrt", "KanjaNo"), QStringList{});
        }
    }
}

// A number whose boundary with the kana name moved where the number's own rules cannot show it
// (ten digits with none filled): the question names the rows left under the number, and the
// patient without rows whose number and kana name, read together, begin with it; Return (its
// default, No) carries nothing.
TEST_F(ConvTest, TheLeftRowsQuestionNamesThePatientThatAppearedWithoutThem)
{
    oldKind = OldFile::Jet;
    makeDatabases(QStringLiteral("2.1.4"));
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    addTwoRowLabels(QStringLiteral("0000000001"), 1, 1, {{0, "x", "^^^^", "^^^^", 0, 1, 1}});
    addTwoRowLabels(QStringLiteral("0000000001"), 2, 1, {});
    addPatient(QStringLiteral("123456789"), QStringLiteral("0ｽｽﾞｷ ﾊﾅｺ1")); // was 1234567890 「ｽｽﾞｷ ﾊﾅｺ1」
    addTwoRowLabels(QStringLiteral("1234567890"), 1, 1, {{0, "y", "^^^^", "^^^^", 0, 1, 1}});
    addTwoRowLabels(QStringLiteral("1234567890"), 2, 1, {{0, "z", "^^^^", "^^^^", 0, 1, 1}});
    expectStrayAnswered(boxes, QStringLiteral("　テーブル tblLabel01 の患者番号 '1234567890' の行（2 行）\r\n"
                                              "　　この行のない患者 '123456789'（0ｽｽﾞｷ ﾊﾅｺ1）の番号が、この番号から変わった可能性があります。"),
                        platform::vbNo);
    EXPECT_EQ(convert(), False);
    EXPECT_EQ(stored("tblKanja", "KanjaNo"), QStringList{});
}

// Format rows under a number no patient holds, and a patient that chooses its own format without
// any (`K25` read as `K35`, where its number and kana name read together tell nothing): the
// question names that patient too.
TEST_F(ConvTest, TheLeftRowsQuestionNamesAPatientOfItsOwnFormatWithoutIt)
{
    oldKind = OldFile::Jet;
    makeDatabases(QStringLiteral("2.1.4"));
    addPatient(QStringLiteral("K35"), QStringLiteral("ｶ")); // was K25
    addFormatRow(QStringLiteral("K25"), QStringLiteral("0-1"), {{0, QStringLiteral("2.1.4")}});
    addFormatRow(QStringLiteral("K25"), QStringLiteral("101"), {{11, QStringLiteral("名")}});
    expectStrayAnswered(boxes, QStringLiteral("　テーブル tblLabelPrt の患者番号 'K25' の行（2 行）\r\n"
                                              "　　自分のフォーマットを使うのにその行のない患者 'K35'（ｶ）の番号が、この番号から変わった可能性があります。"),
                        platform::vbNo);
    EXPECT_EQ(convert(), False);
    EXPECT_EQ(stored("tblKanja", "KanjaNo"), QStringList{});
}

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
    OldFile kind = OldFile::Embedded;
};
void PrintTo(const FormatCase &c, std::ostream *out) { *out << "data " << c.data << ", format " << c.header; }
class FormatTest : public ConvOnEngineTest<FormatCase> {};

TEST_P(FormatTest, IndividualFormatsArriveWithTheirUpgrades)
{
    const QString header = QString::fromLatin1(oldCase().header);
    oldKind = oldCase().kind;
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
                                                              FormatCase{"2.1.4", "2.0.3"},
                                                              FormatCase{"2.1.3", "2.1.3", OldFile::Jet},
                                                              FormatCase{"2.1.4", "2.0.3", OldFile::Jet})),
                         [](const auto &info) {
                             const FormatCase &c = std::get<1>(info.param);
                             return engineFileAnd(std::get<0>(info.param), c.kind, std::string(c.data) + "_" + c.header);
                         });

// A row the engine cannot read is reported with the patient's number and skipped; the patients
// are written all the same.
TEST_F(ConvTest, ARowTheEngineCannotReadIsSkippedWithItsBox)
{
    makeDatabases(QStringLiteral("2.1.3"));
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("7"), QStringLiteral("ｲ"));
    addTwoRowLabels(QStringLiteral("0000000001"), 1, 1, {{0, "a", "^^^^", "^^^^", 0, 1, 1}});
    addTwoRowLabels(QStringLiteral("0000000001"), 2, 1, {});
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
    for (const char *number : {"0000000001", "0000000005", "1"}) {
        addTwoRowLabels(QString::fromLatin1(number), 1, 1, {{0, number, "^^^^", "^^^^", 0, 1, 1}});
        addTwoRowLabels(QString::fromLatin1(number), 2, 1, {});
    }
    // The old database is the one in use, as the data operation finds it.
    writeOld();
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
    // Beside them only the file of the running marks, which the run held while it worked.
    EXPECT_EQ(QDir(path({})).entryList(QDir::Files),
              (QStringList{"Label_db.mdb", "Label_db.mdb.old.2.1.1.001", "Label_db.mdb.running"}));
}

// The version-up builds the new database beside the one in use and hands it to the conversion as
// a value: while the patients are carried, FileLabelDB names the database in use (by which the
// running marks and every other program go) and the patient-number setting stays as it is set.
TEST_F(ConvTest, TheDatabaseInUseKeepsItsNameWhileTheNewOneIsBuilt)
{
    FrmAdmintra window;
    makeDatabases(QStringLiteral("2.1.4"));
    for (int n = 1; n <= 30; ++n)
        addPatient(QString::number(n), QStringLiteral("ｱ"));
    writeOld();
    platform::deleteFile(iniFileLabelDB);
    platform::renameFile(LabelDBOldPath, iniFileLabelDB);
    DataMenuOp = ManageOp_VersionUp;
    FrmLDataInit &w = frmLDataInit();
    for (platform::CheckBox *box : {&w.chkLabelDB_Create, &w.chktblKanja_Create, &w.chktblLabel_Create,
                                    &w.chktblLabelPrt_Create, &w.chktblSystem_Create})
        box->setValue(1);
    iniKanjaNoAttri = 1;
    QStringList seen;
    std::vector<int16_t> settings;
    // The data bar moves while the patients are carried.
    QObject::connect(&window.pgbData_Make, &QProgressBar::valueChanged, [&] {
        seen << iniFileLabelDB;
        settings.push_back(iniKanjaNoAttri);
    });
    DataProgressCount = 0;
    EXPECT_TRUE(DataOperation_Func());
    ASSERT_FALSE(seen.isEmpty());
    seen.removeDuplicates();
    EXPECT_EQ(seen, QStringList{".\\Label_db.mdb"});
    EXPECT_EQ(std::count(settings.begin(), settings.end(), int16_t{1}), qsizetype(settings.size()));
    EXPECT_EQ(iniFileLabelDB, QStringLiteral(".\\Label_db.mdb"));
    EXPECT_EQ(stored("tblKanja", "KanjaNo").size(), 30);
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

// A label row that cannot be read at all (its table missing: OK alone in the error box) is a
// failure, not a patient without label sets.
TEST_F(ConvTest, AGivenUpLabelReadIsAFailure)
{
    makeDatabases(QStringLiteral("2.1.3"), false);
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 6001  ﾃｰﾌﾞﾙNo= 600103  ｴﾗｰｺｰﾄﾞ= 3078)"), platform::vbOK, MsgTitleError)
        .expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK,
                MsgTitleNormal, platform::vbInformation);
    EXPECT_EQ(convert(), False);
    EXPECT_EQ(stored("tblKanja", "KanjaNo"), QStringList());
}

// An old database that cannot be carried over is refused with a box that says why, the
// version-up stops with its warning and the file stays as it was: a damaged file of the earlier
// engine, a file of that engine's later formats, and a database of another system, each with OK
// alone: Retry would only read the same kept copy again.
TEST_F(ConvTest, AnOldFileThatCannotBeCarriedIsRefusedAndKept)
{
    const testing_support::JetTable system = oldSystemTable(QStringLiteral("2.1.4")), customers = anotherSystemsTable();
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *says;
        int answer;
    };
    const Case cases[] = {
        {"damaged", testing_support::jet3Database({system, customers}).left(3000),
         "壊れている可能性があります。ファイルは変更していません。\r\n\r\n(ﾌｧｲﾙNo= 7001  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 3049)",
         platform::vbOK},
        {"later format", testing_support::laterEngineHeader(),
         "新しい形式のデータベースで、このプログラムでは開けません。ファイルは変更していません。\r\n\r\n"
         "(ﾌｧｲﾙNo= 7001  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 3343)",
         platform::vbOK},
        {"another system", testing_support::jet3Database({system, customers}),
         "はこのシステムのデータベースではありません（tblSystem と tblKanja がありません）。ファイルは変更していません。",
         platform::vbOK},
    };
    ASSERT_EQ(CreateLabelDB_Func(), True);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::DBEngine::reset(); // each case creates the old version's workspace afresh
        LabelMdbOldVersions_Init();
        writeBytes(QStringLiteral("Label_db.mdb.old.2.1.4.001"), c.bytes);
        LabelDBOldPath = QStringLiteral(".\\Label_db.mdb.old.2.1.4.001");
        SystemRecord.DataVersion = QStringLiteral("2.1.4");
        boxes.expectContaining(QString::fromUtf8(c.says), c.answer, MsgTitleError)
            .expect(QStringLiteral("（警告）旧ラベルＤＢのオープンに失敗しました。処理を中断します。"), platform::vbOK, MsgTitleNormal,
                    platform::vbInformation);
        EXPECT_EQ(DataVersionUp_Func({iniFileLabelDB, false}), False);
        EXPECT_EQ(boxes.log()[boxes.log().size() - 2].buttons,
                  platform::vbExclamation | (c.answer == platform::vbOK ? platform::vbOKOnly : platform::vbRetryCancel));
        EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb.old.2.1.4.001")), c.bytes);
        EXPECT_EQ(LabelMdbOpenF_2_1_4, False);
    }
}

namespace {

const QStringList InstalledFiles = {"LBloodGroup.txt", "LKa.txt",   "LByoshitsu.txt", "LShikibetsu.txt", "LComA.txt",
                                    "LComB.txt",       "LComC.txt", "LComD.txt",      "LComE.txt",       "LComF.txt",
                                    "LComG.txt",       "LComH.txt", "Soltena.ini",    "SoltenaPrt.inp"};

} // namespace

// An older installation's data in the database file of the built-in name are carried by the
// version-up into the database the parameter file names: the same file (the file is replaced by
// one of this system), or another one, a server database for instance, that is not there yet.
// The file of the original programs' engine, of 2.1.5 too, is carried like a file of an older
// version; its texts keep the vendor characters of CP932. A stopped run leaves the database in use as it was and nothing
// half-built where the parameters point, so the next start offers the version-up again; the old
// file itself is never changed and is kept under its old-version name.
struct CarryCase {
    OldFile kind;
    const char *version;
    bool sameFile; // FileLabelDB names the file of the built-in name itself
};
void PrintTo(const CarryCase &c, std::ostream *out) { *out << c.version << (c.sameFile ? " in place" : " elsewhere"); }
class CarryTest : public ConvOnEngineTest<CarryCase> {};
std::vector<std::tuple<Engine, CarryCase>> carryCases()
{
    std::vector<std::tuple<Engine, CarryCase>> cases;
    for (Engine engine : {Engine::File, Engine::Server}) {
        cases.push_back({engine, {OldFile::Embedded, "2.1.4", false}});
        cases.push_back({engine, {OldFile::Jet, "2.1.4", false}});
        cases.push_back({engine, {OldFile::Jet, "2.1.5", false}});
    }
    cases.push_back({Engine::File, {OldFile::Jet, "2.1.4", true}});
    cases.push_back({Engine::File, {OldFile::Jet, "2.1.5", true}});
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Engines, CarryTest, ::testing::ValuesIn(carryCases()), [](const auto &info) {
    const CarryCase &c = std::get<1>(info.param);
    return engineFileAnd(std::get<0>(info.param), c.kind, std::string(c.version) + (c.sameFile ? "_InPlace" : ""));
});

TEST_P(CarryTest, AnOlderInstallationIsCarriedIntoTheDatabaseTheParameterFileNames)
{
    const CarryCase &c = oldCase();
    const QString builtIn = QStringLiteral(".\\Label_db.mdb");
    const QString target = engine() == Engine::Server ? database : c.sameFile ? builtIn : QStringLiteral(".\\Label_new.mdb");
    const QString oldVersion = QString::fromLatin1(c.version);
    oldKind = c.kind;
    copyShippedFiles();
    for (const QString &f : InstalledFiles)
        ASSERT_TRUE(QFile::copy(path(f + QStringLiteral(".org.2.1.5")), path(f)));
    QStringList parameters = readText(QStringLiteral("Soltena.ini"));
    parameters.replaceInStrings(QStringLiteral("FileLabelDB= .\\Label_db.mdb"), QStringLiteral("FileLabelDB= ") + target);
    writeText(QStringLiteral("Soltena.ini"), parameters);

    makeOldDatabase(builtIn, oldVersion);
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("0000000002"), QStringLiteral("ｲ"));
    addPatient(QStringLiteral("2"), QStringLiteral("ｲ")); // patient 2 again, as typed: the version-up stops there
    addTwoRowLabels(QStringLiteral("0000000001"), 1, 5, {{0, "点滴①", "A^^^^", "^^^^", 0, 2, 1}, {1, "㈱髙～", "", "", 0, 1, 1}});
    addTwoRowLabels(QStringLiteral("0000000001"), 2, 5, {{3, "八", "^^^x^", "^^^^", 0, 4, 0}});
    addFormatRow(QStringLiteral("0000000001"), QStringLiteral("0-1"), {{0, oldVersion}});
    addFormatRow(QStringLiteral("0000000001"), QStringLiteral("101"), {{11, "患者の名①"}, {13, "7"}});
    writeOld();
    const QByteArray installed = readBytes(QStringLiteral("Label_db.mdb"));

    const auto run = [&](bool stops) {
        // The database the parameter file names is the one made, not the one in use.
        runVersionUp(
            stops,
            [&] {
                EXPECT_EQ(LabelDBInUsePath, builtIn);
                EXPECT_EQ(SystemRecord.DataVersion, oldVersion);
            },
            target);
    };

    run(true);
    EXPECT_EQ(iniFileLabelDB, target);
    if (!c.sameFile) {
        EXPECT_EQ(LabelMdb_Open(FileOpe_WaitExists), False); // nothing half-built where the parameters point
    }
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), installed);

    // The clerk removes the second entry of patient 2 from the old file; the version-up runs again.
    std::erase_if(oldRows["tblKanja"], [](const QVariantList &row) { return row.value(0) == QStringLiteral("2"); });
    writeOld();
    const QByteArray corrected = readBytes(QStringLiteral("Label_db.mdb"));
    run(false);

    const QString kept = QStringLiteral("Label_db.mdb.old.") + oldVersion + QStringLiteral(".002");
    EXPECT_EQ(LabelDBOldPath, QStringLiteral(".\\") + kept);
    EXPECT_EQ(readBytes(kept), corrected);
    if (c.sameFile) {
        EXPECT_FALSE(platform::isEarlierEngineDatabase(builtIn)); // a database of this system now
    } else {
        EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), corrected);
    }
    EXPECT_EQ(stored("tblSystem", "DataVersion", "ManageNo"), QStringList{"2.1.5"});
    EXPECT_EQ(stored("tblKanja", "KanjaNo"), (QStringList{"0000000001", "0000000002"}));
    EXPECT_EQ(stored("tblKanja", "KanjaSex"), (QStringList{"1", "1"}));
    EXPECT_EQ(stored("tblKanja", "TaiinDate"), (QStringList{"", ""}));
    EXPECT_EQ(stored("tblKanja", "UsePrintPara"), (QStringList{"1", "1"}));
    EXPECT_EQ(stored("tblKanja", "LabelLastOutputDate"),
              (QStringList{platform::daoDateText(printed), platform::daoDateText(printed)}));
    EXPECT_EQ(labels("LSShikibetsu0", "0000000001"), (QStringList{"点滴①", ""}));
    EXPECT_EQ(labels("LSShikibetsu1", "0000000001"), (QStringList{"㈱髙～", ""}));
    EXPECT_EQ(labels("LSMergeCommentA0", "0000000001"), (QStringList{"A^^^^", "^^^^"}));
    EXPECT_EQ(labels("LSOutputSu0", "0000000001"), (QStringList{"2", "0"}));
    EXPECT_EQ(labels("LSShikibetsu3", "0000000001"), (QStringList{"", "八"}));
    EXPECT_EQ(formatRow("0000000001", "0", "-1").value(0), "2.1.5");
    EXPECT_EQ(formatRow("0000000001", "1", "01").value(11), "患者の名①");
    EXPECT_EQ(formatRow("0000000001", "1", "01").value(13), "7");

    // The next start finds the carried data current.
    ASSERT_TRUE(restart());
    EXPECT_EQ(DataMenuOp, ManageOp_Nothing);
}

// A version-up of 1.0.0 data that stopped in its database step, run again once the cause is
// removed, ends as one run that never stopped: the ward file, which the stopped run had already
// converted, is not converted a second time, and the copy of the file as it was stays the only one.
TEST_F(ConvTest, AStoppedVersionUpRunAgainConvertsTheWardFileOnce)
{
    oldKind = OldFile::Jet;
    copyShippedFiles();
    for (const QString &f : InstalledFiles)
        ASSERT_TRUE(QFile::copy(path(f + QStringLiteral(".org.2.1.5")), path(f)));
    const QStringList ward = {QStringLiteral(";fixVersion = 1.0.0"), QStringLiteral("0101/201/4/x"), QStringLiteral("0102/301/2")};
    writeText(QStringLiteral("LByoshitsu.txt"), ward);
    makeOldDatabase(QStringLiteral(".\\Label_db.mdb"), QStringLiteral("1.0.0"));
    addPatient(QStringLiteral("0000000001"), QStringLiteral("ｱ"));
    addPatient(QStringLiteral("1"), QStringLiteral("ｱ")); // patient 1 again, as typed: the version-up stops there
    writeOld();

    const auto run = [&](bool stops) { runVersionUp(stops); };
    const QStringList shippedComments = [&] {
        QStringList lines;
        for (const QString &line : readText(QStringLiteral("LByoshitsu.txt.org.2.1.5")))
            if (line.trimmed().isEmpty() || line.trimmed().startsWith(u';'))
                lines << line;
        return lines;
    }();
    const QStringList converted = shippedComments + QStringList{QStringLiteral("0101//201/4/1"), QStringLiteral("0102//301/2/1")};

    run(true);
    EXPECT_EQ(readText(QStringLiteral("LByoshitsu.txt")), converted);
    EXPECT_EQ(readText(QStringLiteral("LByoshitsu.txt.old.1.0.0.001")), ward);

    std::erase_if(oldRows["tblKanja"], [](const QVariantList &row) { return row.value(0) == QStringLiteral("1"); });
    writeOld();
    run(false);

    EXPECT_EQ(readText(QStringLiteral("LByoshitsu.txt")), converted);
    EXPECT_EQ(readText(QStringLiteral("LByoshitsu.txt.old.1.0.0.001")), ward);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("LByoshitsu.txt.old.1.0.0.002"))));
    EXPECT_EQ(stored("tblKanja", "KanjaNo"), QStringList{"0000000001"});
    EXPECT_EQ(stored("tblSystem", "DataVersion", "ManageNo"), QStringList{"2.1.5"});
}

// A version-up killed in the middle of its run leaves its half-built database, full of patients,
// beside the database in use; the next start of Admintra removes it (a database another running
// process builds stays), the database in use is as it was, and the run made again keeps no second
// copy of the unchanged old database.
TEST_F(ConvTest, AKilledVersionUpLeavesNoDatabaseBehindAfterTheNextStart)
{
    oldKind = OldFile::Jet;
    copyShippedFiles();
    for (const QString &f : InstalledFiles)
        ASSERT_TRUE(QFile::copy(path(f + QStringLiteral(".org.2.1.5")), path(f)));
    makeOldDatabase(QStringLiteral(".\\Label_db.mdb"), QStringLiteral("2.1.4"));
    for (int n = 1; n <= 3000; ++n) {
        const QString number = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        addPatient(number, QStringLiteral("ｱ"));
        addTwoRowLabels(number, 1, 1, {{0, "x", "^^^^", "^^^^", 0, 1, 1}});
        addTwoRowLabels(number, 2, 1, {});
    }
    writeOld();
    const QByteArray installed = readBytes(QStringLiteral("Label_db.mdb"));
    const QString host = platform::computerName();
    // A database a process that still runs is building.
    const QString running = QStringLiteral("Label_db.mdb.%1.%2.1.tmp").arg(host).arg(::getppid());
    writeBytes(running, QByteArrayLiteral("building"));

    ASSERT_TRUE(restart());
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const char *group : {"パラメータ", "共通フォーマット"})
            boxes.expect(QStringLiteral("「") + QString::fromUtf8(group) + QStringLiteral("操作」は何も実行しません。"), platform::vbOK);
        boxes.expect(dataConfirmation(QStringLiteral("バージョンアップ"), databaseNamed()), platform::vbOK);
        // The kill comes from inside the walk, at the progress bar's update after the first
        // patients were committed to the database being built: never before it, never after its end.
        QTimer walk;
        QObject::connect(&walk, &QTimer::timeout, [&] {
            if (window->pgbData_Make.Max() == 3000 && DataProgressCount >= 2500)
                ::kill(::getpid(), SIGKILL);
        });
        walk.start(0);
        // The copy of the process has none of its parent's drawing threads: it draws nothing.
        window->setUpdatesEnabled(false);
        window->cmdStart_Click();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the version-up ended before it was killed";
    // The child's temporary names are numbered on from those the tests before it made.
    const QStringList built = QDir(path({})).entryList({QStringLiteral("Label_db.mdb.%1.%2.*.tmp").arg(host).arg(child)});
    ASSERT_EQ(built.size(), 1) << built.join(u' ').toStdString();
    const QString building = built.front();

    ASSERT_TRUE(restart());
    EXPECT_FALSE(QFile::exists(path(building)));
    EXPECT_FALSE(QFile::exists(path(building + QStringLiteral("-journal"))));
    EXPECT_TRUE(QFile::exists(path(running)));
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), installed);
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb.old.2.1.4.001")), installed);

    platform::deleteFile(QStringLiteral(".\\") + running);
    runVersionUp(false);
    EXPECT_EQ(LabelDBOldPath, QStringLiteral(".\\Label_db.mdb.old.2.1.4.001"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Label_db.mdb.old.2.1.4.002"))));
    EXPECT_EQ(stored("tblKanja", "KanjaNo").size(), 3000);
    const QStringList left = QDir(path({})).entryList({QStringLiteral("*.tmp*")}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// An old file of the earlier engine with a page of its patient or label table zeroed, or written
// over by the page before it (rows read twice, as many lost), is refused as damaged (3049, the old
// file and the table named) when the version-up reads that table: nothing is carried, the database
// in use and the old file stay as they were, and no half-built database is left.
TEST_F(ConvTest, ADamagedPageOfTheOldFileCarriesNothing)
{
    oldKind = OldFile::Jet;
    for (const auto &[table, copied] : {std::pair{"tblKanja", false}, std::pair{"tblLabel01", false},
                                        std::pair{"tblKanja", true}, std::pair{"tblLabel01", true}}) {
        SCOPED_TRACE(std::string(table) + (copied ? ": page copied over the next" : ": page zeroed"));
        platform::DBEngine::reset(); // each case creates the old version's workspace afresh
        LabelMdbOldVersions_Init();
        const QStringList files = QDir(path({})).entryList(QDir::Files);
        for (const QString &f : files)
            QFile::remove(path(f));
        makeDatabases(QStringLiteral("2.1.4"));
        for (int n = 1; n <= 400; ++n) {
            const QString number = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
            addPatient(number, QStringLiteral("ｱ"));
            addTwoRowLabels(number, 1, 1, {{0, "x", "^^^^", "^^^^", 0, 1, 1}});
            addTwoRowLabels(number, 2, 1, {{0, "y", "^^^^", "^^^^", 0, 1, 1}});
        }
        writeOld();
        // The file in use, with one data page of the table zeroed, as the data operation finds it.
        QByteArray bytes = readBytes(QStringLiteral("Label_db.mdb.old.2.1.4.001"));
        const int tables = int(oldTables.size());
        int definition = 0, page = 0;
        for (int p = 3, seen = 0; (p + 1) * 2048 <= bytes.size() && !page; ++p) {
            const auto *at = reinterpret_cast<const uchar *>(bytes.constData()) + p * 2048;
            if (at[0] == 0x02 && seen++ == (QLatin1String(table) == u"tblKanja" ? 1 : 2))
                definition = p;
            if (definition && at[0] == 0x01 && (at[4] | at[5] << 8) == definition)
                page = p + 1 < bytes.size() / 2048 ? p + 1 : p; // a page after the first
        }
        ASSERT_GT(page, 0) << tables;
        bytes.replace(page * 2048, 2048, copied ? bytes.mid((page - 1) * 2048, 2048) : QByteArray(2048, '\0'));
        EXPECT_FALSE(versionUpOver(bytes, true));
        const QString says = boxes.log().at(boxes.log().size() - 2).text;
        EXPECT_TRUE(says.contains(inUseNamed() + QStringLiteral(" のテーブル ") + QLatin1String(table)))
            << says.toStdString();
        EXPECT_EQ(boxes.log().back().text, QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"));
        nothingCarried(bytes);
    }
}

// A value none of the old tables' columns can hold stops the version-up as damaged (3049), naming
// the old file, the table, the row and the column, before anything is carried: a text that is no
// text of code page 932, a date outside the years 100 to 9999, a format field the format model
// cannot take as its value or holds beyond its bounds, a Null in any column, a patient's number,
// kana name or birth date the input window would not take. The database in use and its old-version
// copy keep their bytes and nothing else is left. A date on the first day of year 100, at any hour,
// is carried as it stands, and so are the kana names and birth dates the input window takes.
TEST_F(ConvTest, AValueNoColumnCanHoldStopsTheVersionUpBeforeAnythingIsCarried)
{
    oldKind = OldFile::Jet;
    makeDatabases(QStringLiteral("2.1.4"));
    for (int n = 1; n <= 3; ++n) {
        const QString number = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        addPatient(number, QStringLiteral("ｱ%1").arg(n));
        addTwoRowLabels(number, 1, 1, {{0, "点滴", "^^^^", "^^^^", 0, 1, 1}});
        addTwoRowLabels(number, 2, 1, {});
    }
    addFormatRow(QStringLiteral("0000000002"), QStringLiteral("0-1"), {{0, QStringLiteral("2.1.4")}});
    addFormatRow(QStringLiteral("0000000002"), QStringLiteral("101"), {{11, QStringLiteral("名")}});
    const auto whole = oldRows;
    const auto at = [](int year, int month, int day, QTime time = QTime(0, 0)) { return QDateTime(QDate(year, month, day), time); };
    const QString notText = QStringLiteral(" の値が、コードページ 932 の文字になっていません。");
    const QString notDate = QStringLiteral(" の日付が、データベースの扱う 100 年から 9999 年の外です。");
    const auto notTaken = [](const char *column) {
        return QStringLiteral("の列 %1 の値が、入力画面の受け付ける値ではありません。").arg(QLatin1String(column));
    };
    struct Case {
        const char *what;
        const char *table;
        int row; // of the table's rows as added
        const char *column;
        QVariant value;
        QString says; // what the refusal says after the table and the row; empty: carried
        bool keyless = false;           // the table written without its key
        const char *firstNumber = {}; // the number of the first patient, where the case changes it too
    };
    const Case cases[] = {
        {"a patient's name that is no text", "tblKanja", 1, "KanjaName", QByteArray("\x88\xa2\x82"), QStringLiteral("の列 KanjaName") + notText},
        {"a label comment that is no text", "tblLabel01", 2, "LSMergeCommentA0", QByteArray("^^\x81\x7f^^"),
         QStringLiteral("の列 LSMergeCommentA0") + notText},
        {"a format text that is no text", "tblLabelPrt", 1, "ParaField11", QByteArray("\x82" "A"), QStringLiteral("の列 ParaField11") + notText},
        {"a change date before year 100", "tblKanja", 2, "LastModifiedDate", at(99, 12, 31, QTime(23, 59, 59)),
         QStringLiteral("の列 LastModifiedDate") + notDate},
        {"a print date after 9999", "tblKanja", 0, "LabelLastOutputDate", at(10000, 1, 1), QStringLiteral("の列 LabelLastOutputDate") + notDate},
        {"a print date of no number", "tblKanja", 0, "LabelLastOutputDate", std::numeric_limits<double>::quiet_NaN(),
         QStringLiteral("の列 LabelLastOutputDate") + notDate},
        {"a format position beyond any number it takes", "tblLabelPrt", 1, "ParaField8", QStringLiteral("1e39"),
         QStringLiteral("の値が、項目の Left の値になりません。")},
        {"a format position with letters after it", "tblLabelPrt", 1, "ParaField8", QStringLiteral("12abc"),
         QStringLiteral("の値が、項目の Left の値になりません。")},
        {"a format truth value that is none", "tblLabelPrt", 1, "ParaField3", QStringLiteral("Yes"),
         QStringLiteral("の値が、項目の FontBold の値になりません。")},
        {"a format position beyond the longest sheet", "tblLabelPrt", 1, "ParaField8", QStringLiteral("100000"),
         QStringLiteral("の値が、項目の Left の扱える範囲を超えています。")},
        {"a format colour that is none", "tblLabelPrt", 1, "ParaField7", QString(), QStringLiteral("の値が、項目の ForeColor の扱える範囲を超えています。")},
        {"a format spacing of -1, which the record's one character would cut to -", "tblLabelPrt", 1, "ParaField10",
         QStringLiteral("-1"), QStringLiteral("の値が、項目の Pack の扱える範囲を超えています。")},
        // Each value has a column of its own: a "^" in a text is carried as it is.
        {"a format text holding a caret", "tblLabelPrt", 1, "ParaField11", QStringLiteral("名^1"), {}},
        {"a label count below -1", "tblLabel01", 0, "LSOutputSu0", -32768,
         QStringLiteral("の列 LSOutputSu0 が -1～32767 の範囲を超えています。")},
        // An earlier version-up cleared the sets a row lacked with the stored initial count, -1.
        {"a label count of -1", "tblLabel01", 0, "LSOutputSu0", -1, {}},
        {"an output switch of -3", "tblLabel01", 1, "LSOutputUmu0", -3, QStringLiteral("の列 LSOutputUmu0 が 0～1 の範囲を超えています。")},
        {"a picture switch of 7", "tblLabel01", 2, "LSGazouUmu0", 7, QStringLiteral("の列 LSGazouUmu0 が 0～1 の範囲を超えています。")},
        {"a format choice of 5", "tblKanja", 1, "UsePrintPara", 5, QStringLiteral("の列 UsePrintPara が 0～1 の範囲を超えています。")},
        // OutputSuMax may have been lowered since the count was stored: the count is genuine.
        {"a label count above today's OutputSuMax", "tblLabel01", 0, "LSOutputSu0", 500, {}},
        {"a change date on the first day of year 100 after noon", "tblKanja", 1, "LastModifiedDate",
         at(100, 1, 1, QTime(13, 5, 7)), {}},
        {"a print date on the first day of year 100 at its last second", "tblKanja", 2, "LabelLastOutputDate",
         at(100, 1, 1, QTime(23, 59, 59)), {}},
        // The patient's own fields hold what the input window takes: a boundary moved between two
        // texts by damage breaks them, whether or not the patient has other rows.
        {"a zero-filled number a character short", "tblKanja", 2, "KanjaNo", QStringLiteral("000000000"), notTaken("KanjaNo")},
        {"a number holding a character no number takes", "tblKanja", 2, "KanjaNo", QStringLiteral("00000003ｱ-"),
         notTaken("KanjaNo")},
        {"a number of blanks", "tblKanja", 2, "KanjaNo", QStringLiteral("          "), notTaken("KanjaNo")},
        {"a kana name with a blank in front", "tblKanja", 2, "KanjaKanaName", QStringLiteral(" ｱ3"), notTaken("KanjaKanaName")},
        {"a kana name with a kanji", "tblKanja", 2, "KanjaKanaName", QStringLiteral("ｱ山"), notTaken("KanjaKanaName")},
        {"a kana name in full-width", "tblKanja", 2, "KanjaKanaName", QStringLiteral("アイ"), notTaken("KanjaKanaName")},
        {"a birth date that is no date", "tblKanja", 2, "KanjaBirthDate", QStringLiteral("950/01/021"), notTaken("KanjaBirthDate")},
        {"a kana name with its marks and a blank", "tblKanja", 2, "KanjaKanaName", QStringLiteral("ｽｽﾞｷ ｰﾊﾅｺ･1"), {}},
        // A number flipped onto another patient's is one number held twice: refused whether or not the
        // table's key shows it, letter case aside as the engine compares numbers.
        {"a number flipped onto another patient's", "tblKanja", 2, "KanjaNo", QStringLiteral("0000000002"),
         QStringLiteral("の列 KanjaNo の値が、先に読んだ行の値と同じです")},
        {"a number flipped onto another patient's, the table without its key", "tblKanja", 2, "KanjaNo",
         QStringLiteral("0000000001"), QStringLiteral("の列 KanjaNo の値が、先に読んだ行の値と同じです（患者番号は患者ごとに一つです）。"), true},
        {"a number whose letter flipped its case onto another patient's", "tblKanja", 2, "KanjaNo", QStringLiteral("ab12      "),
         QStringLiteral("の列 KanjaNo の値が、先に読んだ行の値と同じです（患者番号は患者ごとに一つです）。"), true, "AB12      "},
        {"a birth date in an era's form", "tblKanja", 2, "KanjaBirthDate", QStringLiteral("H01/02/03"), {}},
        // The numbers of the patient's other rows are judged as its own: the box names the damaged
        // row, not the partner it leaves alone.
        {"a label row's number holding a mark", "tblLabel01", 2, "KanjaNo", QStringLiteral("0000000/02"),
         QStringLiteral("KanjaNo '0000000/02'、LabelRecSeq 1）") + notTaken("KanjaNo")},
        {"a label row's number holding a kana", "tblLabel01", 3, "KanjaNo", QStringLiteral("000000002ﾟ"),
         QStringLiteral("KanjaNo '000000002ﾟ'、LabelRecSeq 2）") + notTaken("KanjaNo")},
        {"a label row's number holding a letter", "tblLabel01", 5, "KanjaNo", QStringLiteral("00000000a3"),
         QStringLiteral("KanjaNo '00000000a3'、LabelRecSeq 2）") + notTaken("KanjaNo")},
        {"a label row's number holding a control character", "tblLabel01", 4, "KanjaNo", QStringLiteral("00000000\x01" "3"),
         QStringLiteral("KanjaNo '00000000\x01" "3'、LabelRecSeq 1）") + notTaken("KanjaNo")},
        {"a format row's number holding a letter", "tblLabelPrt", 1, "KanjaNo", QStringLiteral("00000000b2"),
         QStringLiteral("KanjaNo '00000000b2'、LabelSetNo 0、PaperKubun '1'、ItemCode '01'）") + notTaken("KanjaNo")},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The original programs write every column of every row they insert: a Null is damage, never a
    // value carried as nothing entered. A column of each kind of each table (every column of every
    // table is refused alike by the patient table's flipped null masks and the corpus of flips).
    const char *const nulled[][2] = {{"tblKanja", "KanjaName"},        {"tblKanja", "KanjaSex"},
                                     {"tblKanja", "UsePrintPara"},     {"tblKanja", "LabelLastOutputDate"},
                                     {"tblLabel01", "LSMergeCommentA0"}, {"tblLabel01", "LSOutputSu0"},
                                     {"tblLabelPrt", "ParaField11"}};
    for (const auto &[table, column] : nulled)
        all.push_back({"a Null", table, 1, column, QVariant(),
                       QStringLiteral("の列 %1 が Null です（この列には必ず値が書かれます）。").arg(QLatin1String(column))});
    for (const Case &c : all) {
        SCOPED_TRACE(std::string(c.what) + " " + c.column);
        const QString table = QString::fromLatin1(c.table);
        oldRows = whole;
        const auto def = std::find_if(oldTables.begin(), oldTables.end(), [&](const platform::TableDef &d) { return d.name == table; });
        ASSERT_NE(def, oldTables.end());
        const qsizetype column = def->fieldNames().indexOf(QLatin1String(c.column));
        ASSERT_GE(column, 0);
        oldRows[table].at(size_t(c.row))[column] = c.value;
        if (c.firstNumber)
            oldRows[table].at(0)[column] = QString::fromLatin1(c.firstNumber);
        const QStringList key = def->primaryKeyFields;
        if (c.keyless)
            def->primaryKeyFields.clear();
        const QByteArray bytes = oldJetFile();
        def->primaryKeyFields = key;
        const bool refused = !c.says.isEmpty();
        EXPECT_EQ(versionUpOver(bytes, refused), !refused);
        if (refused) {
            const QString says = boxes.log().at(boxes.log().size() - 2).text;
            EXPECT_TRUE(says.contains(inUseNamed() + QStringLiteral(" のテーブル ") + table + QStringLiteral(" の行（")) &&
                        says.contains(c.says))
                << says.toStdString();
            nothingCarried(bytes);
            continue;
        }
        if (c.value.typeId() != QMetaType::QDateTime) {
            EXPECT_TRUE(stored(table, QLatin1String(c.column)).contains(c.value.toString()));
            continue;
        }
        const QString number = QStringLiteral("%1").arg(c.row + 1, 10, 10, QLatin1Char('0'));
        EXPECT_EQ(stored(table, QLatin1String(c.column), QStringLiteral("KanjaNo"), QStringLiteral("KanjaNo = ?"), {number}),
                  QStringList{platform::daoDateText(c.value.toDateTime())});
        EXPECT_EQ(stored(QStringLiteral("tblKanja"), QStringLiteral("KanjaNo")).size(), 3);
        EXPECT_EQ(stored(QStringLiteral("tblLabel01"), QStringLiteral("KanjaNo")).size(), 6); // both rows of each
    }
}

// A ward whose input window takes letters in a number (KanjaNoAttri 1) may have typed one that
// begins with zeros and fills the width: the patient is carried whole with its rows. Where the
// window takes digits alone, such a number is a digit changed by damage, refused naming its row.
TEST_F(ConvTest, ANumberIsJudgedByTheSettingTheWardsInputWindowUses)
{
    oldKind = OldFile::Jet;
    makeDatabases(QStringLiteral("2.1.4"));
    const QString number = QStringLiteral("000000172A");
    addPatient(number, QStringLiteral("ｱ"));
    addTwoRowLabels(number, 1, 1, {{0, "点滴", "^^^^", "^^^^", 0, 1, 1}});
    addTwoRowLabels(number, 2, 1, {});
    const QByteArray bytes = oldJetFile();
    for (const int16_t attri : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(attri);
        iniKanjaNoAttri = attri;
        const bool refused = attri == 0;
        EXPECT_EQ(versionUpOver(bytes, refused), !refused);
        if (refused) {
            const QString says = boxes.log().at(boxes.log().size() - 2).text;
            EXPECT_TRUE(says.contains(QStringLiteral("テーブル tblKanja の行（KanjaNo '000000172A'）の列 KanjaNo の値が、"
                                                     "入力画面の受け付ける値ではありません。")))
                << says.toStdString();
            nothingCarried(bytes);
        } else {
            EXPECT_EQ(stored(QStringLiteral("tblKanja"), QStringLiteral("KanjaNo")), QStringList{number});
            EXPECT_EQ(stored(QStringLiteral("tblLabel01"), QStringLiteral("KanjaNo")), (QStringList{number, number}));
        }
    }
}

namespace {

// The version-up into the database FileLabelDB names on each engine: the embedded file, or a
// database on a server, which takes the rows in bulk.
class ConvEnginesTest : public ConvTest {
protected:
    // An installation of 2.1.4 whose built-in database holds the old rows, FileLabelDB naming the
    // engine's database; false when no server is installed.
    bool installOld(Engine engine)
    {
        emptyFolder();
        platform::DBEngine::reset();
        if (!useEngine(engine))
            return false;
        oldKind = OldFile::Embedded;
        copyShippedFiles();
        for (const QString &f : InstalledFiles)
            if (!QFile::copy(path(f + QStringLiteral(".org.2.1.5")), path(f)))
                return false;
        nameDatabaseIn(QStringLiteral("Soltena.ini"));
        makeOldDatabase(QStringLiteral(".\\Label_db.mdb"), QStringLiteral("2.1.4"));
        return true;
    }
    // The schemas of the server's database beside the system's (a probe's own schema, made to ask).
    QStringList serverSchemas()
    {
        platform::Database probe =
            platform::DBEngine::Workspaces(0).CreateDatabase(platform::databaseBeside(database, QStringLiteral(".probe")));
        platform::Recordset rs = probe.OpenRecordset(
            QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg%' AND nspname <> "
                           "'information_schema' AND nspname <> 'public' ORDER BY nspname"));
        QStringList names;
        for (; !rs.Eof(); rs.MoveNext())
            names << rs.Fields(QStringLiteral("nspname")).toString();
        probe.Close();
        return names;
    }
};

class ConvEngineTest : public ConvEnginesTest, public ::testing::WithParamInterface<Engine> {};

} // namespace

ON_BOTH_ENGINES(ConvEngineTest);

// Texts with tabs, backslashes, line ends and the copy's own marks, characters of every Japanese
// set and dates of every year arrive on the server as in the file, row for row.
TEST_F(ConvEnginesTest, TheServerHoldsTheRowsOfTheVersionUpAsTheFileDoes)
{
    if (!testing_support::serverUnavailable().isEmpty())
        GTEST_SKIP() << "no database server is installed";
    const QStringList texts = {"ｱ\tｲ", "ｱ\\ｲ\\", "ｱ\r\nｲ", "\\N", "髙﨑①Ⅱ㈱", "|\"'"};
    const QStringList tables = {"tblKanja", "tblLabel01", "tblLabelPrt", "tblSystem"};
    std::map<Engine, std::map<QString, QStringList>> rows;
    decltype(oldRows) made; // once: a format row is made from the format loaded at the time
    for (const Engine engine : {Engine::File, Engine::Server}) {
        SCOPED_TRACE(engine == Engine::File ? "file" : "server");
        ASSERT_TRUE(installOld(engine));
        for (int n = 0; n < texts.size() && made.empty(); ++n) {
            const QString number = QStringLiteral("%1").arg(n + 1, 10, 10, QLatin1Char('0'));
            addPatient(number, QStringLiteral("ｱ")); // a kana name holds the characters the input window takes
            QVariantList &patient = oldRows["tblKanja"].back();
            const QStringList columns = oldKanjaTable(version).fieldNames();
            patient[columns.indexOf(u"KanjaName")] = texts[n];
            patient[columns.indexOf(u"LastModifiedDate")] = QDateTime(QDate(100 + 1000 * n, 1 + n, 1 + n), QTime(n, n, n));
            const QByteArray set = texts[n].toUtf8();
            addTwoRowLabels(number, 1, 1, {{0, set.constData(), "朝\t^昼\\^夕\n^^", "^^^^", 0, 1, 1}});
            addTwoRowLabels(number, 2, 1, {{0, "x", "^^^^", "^^^^", 0, 1, 1}});
            if (n % 3 == 0) {
                addFormatRow(number, QStringLiteral("0-1"), {{0, QStringLiteral("2.1.4")}});
                addFormatRow(number, QStringLiteral("101"), {{11, texts[n]}, {13, QStringLiteral("3")}});
            }
        }
        if (made.empty())
            made = oldRows;
        oldRows = made;
        writeOld();
        runVersionUp(false);
        for (const QString &table : tables)
            rows[engine][table] = rowsOf(database, table);
    }
    for (const QString &table : tables)
        EXPECT_EQ(rows[Engine::Server][table].join(u'\n').toStdString(), rows[Engine::File][table].join(u'\n').toStdString())
            << table.toStdString();
    for (const QString &text : texts)
        EXPECT_EQ(rows[Engine::Server]["tblKanja"].filter(text).size(), 1) << text.toStdString();
    EXPECT_EQ(rows[Engine::Server]["tblLabel01"].size(), 2 * texts.size());
    EXPECT_EQ(rows[Engine::Server]["tblLabelPrt"].filter(u"|1|01|").size(), 2);
}

// A patient whose number another took stops the version-up on its first row, with the box and
// the answers of every run, and nothing is carried: the server, which checks the rows only when
// they arrive together, refuses the patient's row in the midst of the others.
TEST_P(ConvEngineTest, ATakenNumberInTheMidstStopsTheVersionUpWithNothingCarried)
{
    if (!installOld(GetParam()))
        GTEST_SKIP() << "no database server is installed";
    addPatient(QStringLiteral("0000000150"), QStringLiteral("ｱ"));
    for (int n = 100; n <= 200; ++n) {
        addPatient(QString::number(n), QStringLiteral("ｲ")); // 150 is the first patient's number, as typed
        addTwoRowLabels(QString::number(n), 1, 1, {{0, "x", "^^^^", "^^^^", 0, 1, 1}});
        addTwoRowLabels(QString::number(n), 2, 1, {});
    }
    writeOld();
    const QByteArray inUse = readBytes(QStringLiteral("Label_db.mdb"));

    runVersionUp(true);
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), inUse);
    if (GetParam() == Engine::Server) {
        EXPECT_FALSE(platform::databaseExists(database));
        EXPECT_EQ(serverSchemas(), QStringList{QStringLiteral("label_db.probe")});
    }
    const QStringList left = QDir(path({})).entryList({QStringLiteral("*.tmp*")}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();

    for (const char *table : {"tblKanja", "tblLabel01"})
        std::erase_if(oldRows[table], [](const QVariantList &row) { return row.value(0) == QStringLiteral("150"); });
    writeOld();
    runVersionUp(false);
    EXPECT_EQ(stored("tblKanja", "KanjaNo").size(), 101);
    EXPECT_EQ(stored("tblLabel01", "KanjaNo").size(), 200);
}

namespace {

// What reading an old file as the version-up reads it gave: every row of its tables, or a refusal
// (the error, its text, and whether it came at the open, where every definition is read).
struct OldReading {
    std::map<QString, QStringList> rows;
    int error = 0;
    QString says;
    bool atOpen = false;
    QString table; // the table being read when it was refused
};

} // namespace

namespace {

// How one row read differs from the row before: the boundary between two texts stored side by side
// moved (the two texts together are the same), one value changed into another, or more.
enum class RowChange { BoundaryMoved, OneValue, More };
RowChange rowChange(const QString &before, const QString &after)
{
    const QStringList a = before.split(u'|'), b = after.split(u'|');
    if (a.size() != b.size())
        return RowChange::More;
    qsizetype first = -1, last = -1;
    for (qsizetype k = 0; k < a.size(); ++k)
        if (a[k] != b[k]) {
            first = first < 0 ? k : first;
            last = k;
        }
    if (first >= 0 && first == last)
        return RowChange::OneValue;
    // Two texts stored side by side (the columns between them, if any, are of fixed length).
    qsizetype differ = 0;
    for (qsizetype k = first; first >= 0 && k <= last; ++k)
        differ += a[k] != b[k];
    if (differ == 2 && a[first] + a[last] == b[first] + b[last])
        return RowChange::BoundaryMoved;
    return RowChange::More;
}

} // namespace

// A file of the earlier engine holding this system's tables as 2.1.4 left them, 40 patients with
// their label rows and four with their own format; read as the version-up reads it, and carried by
// the data operation's version-up.
class CorpusTest : public ConvTest {
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        oldKind = OldFile::Jet;
        makeDatabases(QStringLiteral("2.1.4"));
        for (int n = 1; n <= 40; ++n) {
            const QString number = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
            addPatient(number, QStringLiteral("ｱ%1").arg(n));
            addTwoRowLabels(number, 1, 2, {{0, "点滴", "^^^^", "^^^^", 0, 1, 1}, {1, "採血", "A^^^^", "^^^^", 0, n % 3, 1}});
            addTwoRowLabels(number, 2, 2, {{2, "y", "^^^^", "^^^^", 0, 1, 0}});
            if (n % 10 == 0) {
                addFormatRow(number, QStringLiteral("0-1"), {{0, QStringLiteral("2.1.4")}});
                addFormatRow(number, QStringLiteral("101"), {{11, QStringLiteral("名%1").arg(n)}});
            }
        }
        writeOld();
        original = readBytes(platform::localPath(LabelDBOldPath).section(u'/', -1));
        for (const platform::TableDef &def : oldTables)
            tables << def.name;
        whole = read(original);
        ASSERT_EQ(whole.error, 0) << whole.says.toStdString();
        ASSERT_EQ(whole.rows.at(QStringLiteral("tblKanja")).size(), 40);
    }

    // The file read as the version-up reads it: its definitions, then the rows of each table named
    // (every table when none is) with the version-up's checks of them.
    OldReading read(const QByteArray &bytes, const QStringList &only = {})
    {
        writeBytes(oldName, bytes);
        const QString location = QStringLiteral(".\\") + oldName;
        OldReading r;
        try {
            r.atOpen = true;
            platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(location);
            OldLayout_Check(db, location);
            r.atOpen = false;
            for (const QString &table : only.isEmpty() ? tables : only) {
                r.table = table;
                r.rows[table] = rowsOf(db, table);
                OldRows_Check(db, location, table);
            }
            db.Close();
        } catch (const platform::PlatformError &e) {
            r.error = e.number();
            r.says = e.description();
        }
        return r;
    }

    // The version-up of the data over the file, as the data operation runs it on the file in use:
    // whether it went through, and then the rows carried.
    std::pair<bool, std::map<QString, QStringList>> versionUp(const QByteArray &bytes, bool refused)
    {
        const bool done = versionUpOver(bytes, refused);
        std::map<QString, QStringList> carried;
        if (done)
            for (const QString &table : tables)
                carried[table] = rowsOf(QStringLiteral(".\\Label_db.mdb"), table);
        return {done, carried};
    }

    // A refusal of the copy: damaged (3049), naming the file and one of the tables.
    void refusedNamingFileAndTable(const OldReading &r, const QStringList &among)
    {
        EXPECT_EQ(r.error, platform::daoCorrupt) << r.says.toStdString();
        const bool namesTable = std::any_of(among.begin(), among.end(), [&](const QString &t) {
            return r.says.contains(QStringLiteral(" ") + t + u' ');
        });
        EXPECT_TRUE(r.says.contains(oldName + u'\'') && namesTable) << r.says.toStdString();
    }

    const QString oldName = QStringLiteral("old.mdb");
    QByteArray original;
    QStringList tables;
    OldReading whole;
};

// A seeded corpus of damaged copies of a file of the earlier engine holding this system's tables
// (pages zeroed, pages copied over others of their table and of another table, flipped bits in
// page headers, row offsets, row headers and table definitions, files cut at and inside pages,
// a character of a patient's number in any table's row made a mark, a letter, a kana or a control
// character). Each copy reads as the original, or is refused as damaged (3049) naming the file and
// a table, and a damaged number naming its own row;
// the version-up over it carries every row exactly as from the original, or stops with that
// refusal, leaving the file in use byte for byte as it was, its old-version copy the same bytes,
// and nothing else behind. The corpus is drawn whole by each kind's part, which takes its kind's
// copies, so the parts run side by side on the copies one draw gives.
class CorpusDamageTest : public CorpusTest, public ::testing::WithParamInterface<testing_support::JetDamage> {};
INSTANTIATE_TEST_SUITE_P(Kinds, CorpusDamageTest, ::testing::ValuesIn(testing_support::jetDamageKinds()),
                         [](const ::testing::TestParamInfo<testing_support::JetDamage> &kind) {
                             // "page copied over another of its table" → PageCopiedOverAnotherOfItsTable
                             std::string name;
                             bool up = true;
                             for (const char *c = testing_support::jetDamageName(kind.param); *c; ++c) {
                                 if (*c == ' ') {
                                     up = true;
                                     continue;
                                 }
                                 name += up ? char(std::toupper(uchar(*c))) : *c;
                                 up = false;
                             }
                             return name;
                         });
TEST_P(CorpusDamageTest, EveryDamagedCopyOfAnOldFileIsReadWholeOrRefused)
{
    const auto [carriedWhole, expected] = versionUp(original, false);
    ASSERT_TRUE(carriedWhole);
    ASSERT_EQ(expected.at(QStringLiteral("tblLabel01")).size(), 80);

    std::map<testing_support::JetDamage, std::pair<int, int>> outcomes; // read whole, refused
    for (const testing_support::DamagedCopy &copy : testing_support::jet3DamagedCopies(original, 20261215, 2)) {
        if (copy.kind != GetParam())
            continue;
        const std::string what = std::string(testing_support::jetDamageName(copy.kind)) + ": " + copy.where.toStdString();
        SCOPED_TRACE(what);
        const OldReading r = read(copy.bytes);
        // A damage the kind can name is refused naming it: the row damaged, not a partner of it.
        if (!copy.named.isEmpty())
            EXPECT_TRUE(r.error != 0 && std::any_of(copy.named.begin(), copy.named.end(),
                                                    [&](const QString &n) { return r.says.contains(n); }))
                << r.says.toStdString();
        if (r.error == 0) {
            EXPECT_EQ(r.rows, whole.rows) << "read differently without a word";
            ++outcomes[copy.kind].first;
        } else {
            // A file cut inside a page is short as a whole, not in one table.
            if (copy.kind != testing_support::JetDamage::CutInPage || !r.says.contains(u"途中で切れています"))
                refusedNamingFileAndTable(r, tables + QStringList{QStringLiteral("MSysObjects")});
            ++outcomes[copy.kind].second;
        }
        // The version-up reads every definition and the rows of every table but the version row's,
        // which the start-up read.
        const bool stops = r.error != 0 && (r.atOpen || r.table != u"tblSystem");
        const auto [done, carried] = versionUp(copy.bytes, stops);
        EXPECT_EQ(done, !stops);
        if (done) {
            EXPECT_EQ(carried, expected);
        } else {
            nothingCarried(copy.bytes);
        }
        EXPECT_EQ(iniFileLabelDB, QStringLiteral(".\\Label_db.mdb"));
    }
    const auto [readWhole, refused] = outcomes[GetParam()];
    std::printf("%-40s read whole %2d, refused %2d\n", testing_support::jetDamageName(GetParam()), readWhole, refused);
    EXPECT_GT(readWhole + refused, 0) << testing_support::jetDamageName(GetParam());
}

// One bit of a patient's row flipped as damage flips it is refused as damaged, naming the table,
// the patient's row and the column, and the version-up over such a copy carries nothing: every bit
// of the offset where the kana name of a patient without label rows begins (its boundary with the
// number moved, or beyond the row), the null-mask bit of each of its columns, and a bit of its
// number that makes it another patient's. Of a ten-digit number with no zero in front, the moves
// that lengthen it; one that shortens it leaves a number and a kana name the input window takes
// (「123456789」 and 「0ｱ8」), and is refused by the key's index, which holds the number the row was
// written under; so is a digit flipped onto a number no patient holds.
TEST_F(CorpusTest, AFlippedBitOfAPatientsRowIsRefusedWhetherOrNotItHasRows)
{
    std::erase_if(oldRows["tblLabel01"], [](const QVariantList &row) {
        return row.value(0).toString() == u"0000000006" || row.value(0).toString() == u"0000000008";
    });
    oldRows["tblKanja"].at(7)[0] = QStringLiteral("1234567890");
    writeOld();
    const QByteArray file = readBytes(platform::localPath(LabelDBOldPath).section(u'/', -1));
    const uint32_t patients = [&] {
        // The patient table's data pages are the first whose rows hold the patients' numbers.
        for (const testing_support::JetLayoutByte &b : testing_support::jet3RowLayoutBytes(file))
            if (b.part == testing_support::JetLayoutPart::ColumnCount && uchar(file[b.at]) == 16)
                return uint32_t(uchar(file[b.at / 2048 * 2048 + 4]) | uchar(file[b.at / 2048 * 2048 + 5]) << 8);
        return 0u;
    }();
    ASSERT_NE(patients, 0u);
    const std::vector<testing_support::JetLayoutByte> layout = testing_support::jet3RowLayoutBytes(file, patients);
    // The bytes laying out a row of the first page: where it starts, its variable-column offsets
    // and its null mask.
    struct RowLayout {
        qsizetype start = -1;
        std::vector<qsizetype> offsets, mask;
    };
    const auto rowLayout = [&](int row) {
        RowLayout l;
        for (const testing_support::JetLayoutByte &b : layout)
            if (b.row == row && b.at / 2048 == layout.front().at / 2048) {
                if (b.part == testing_support::JetLayoutPart::ColumnCount)
                    l.start = b.at;
                else if (b.part == testing_support::JetLayoutPart::VariableOffsets)
                    l.offsets.push_back(b.at);
                else if (b.part == testing_support::JetLayoutPart::NullMask)
                    l.mask.push_back(b.at);
            }
        return l;
    };
    const RowLayout six = rowLayout(6), ten = rowLayout(8);
    ASSERT_GE(six.offsets.size(), 2u);
    ASSERT_GE(ten.offsets.size(), 2u);
    ASSERT_EQ(six.mask.size(), 2u);
    // The offsets stand in reverse: the last is the number's start, the one before it the kana name's.
    const qsizetype kanaStart = six.offsets[six.offsets.size() - 2], tenKanaStart = ten.offsets[ten.offsets.size() - 2];
    const qsizetype sixLastDigit = six.start + uchar(file[kanaStart]) - 1;
    ASSERT_EQ(file[sixLastDigit], '6');
    ASSERT_EQ(file.mid(ten.start + uchar(file[tenKanaStart]) - 10, 10), "1234567890");
    const QStringList columns = oldKanjaTable(QStringLiteral("2.1.4")).fieldNames();
    const QString wide = QStringLiteral("の列 KanjaNo の値が、列の幅より長くなっています。");
    const QString twice = QStringLiteral("の列 KanjaNo の値が、先に読んだ行の値と同じです");
    struct Flip {
        qsizetype at;
        int bit;
        QString says;
        bool versionUp = false; // the version-up over the copy is run too
        int moveBy = 0;         // the byte moved by so much instead of a bit flipped
    };
    std::vector<Flip> flips;
    for (int bit = 0; bit < 8; ++bit)
        flips.push_back({kanaStart, bit, bit == 0 ? QStringLiteral("の列 KanjaNo の値が") : QString(), bit == 0}); // by one: short or long
    for (int bit = 1; bit < 8; ++bit)
        if (!(uchar(file[tenKanaStart]) & (1 << bit)))
            flips.push_back({tenKanaStart, bit, {}}); // lengthened by 2 to 128: longer than a number, or beyond the row
    flips.push_back({tenKanaStart, 0, wide, true, 1}); // 「1234567890ｱ」, whether or not one bit makes it
    const QString indexed = QStringLiteral("の列 KanjaNo の値が、キーのインデックスがその行に記録している値と違います。");
    flips.push_back({tenKanaStart, 0, indexed, true, -1}); // 「123456789」 and 「0ｱ8…」
    for (int column = 0; column < columns.size(); ++column)
        flips.push_back({six.mask[size_t(column / 8)], column % 8, QStringLiteral("の列 %1 が Null です").arg(columns[column]),
                         columns[column] == u"UsePrintPara"});
    // The number's last digit flipped onto patient 0000000007's (bit 0) and 0000000004's (bit 1).
    flips.push_back({sixLastDigit, 0, twice, true});
    flips.push_back({sixLastDigit, 1, twice});
    // Its ninth digit flipped from 0 to 8: 0000000086, which no patient holds.
    ASSERT_EQ(file[sixLastDigit - 1], '0');
    ASSERT_TRUE(std::none_of(oldRows["tblKanja"].begin(), oldRows["tblKanja"].end(),
                             [](const QVariantList &row) { return row.value(0).toString() == u"0000000086"; }));
    flips.push_back({sixLastDigit - 1, 3, indexed, true});
    for (const Flip &f : flips) {
        SCOPED_TRACE(QStringLiteral("byte %1 bit %2").arg(f.at % 2048).arg(f.bit).toStdString());
        QByteArray copy = file;
        copy[f.at] = char(f.moveBy != 0 ? uint8_t(copy[f.at]) + f.moveBy : uint8_t(copy[f.at]) ^ (1 << f.bit));
        const OldReading r = read(copy, {QStringLiteral("tblKanja")});
        refusedNamingFileAndTable(r, {QStringLiteral("tblKanja")});
        // The column named, or the row, where the reader finds its layout cannot hold a Null there.
        if (!f.says.isEmpty())
            EXPECT_TRUE(r.says.contains(f.says) || (f.says.contains(u"Null") && r.says.contains(u"）を読めません。")))
                << r.says.toStdString();
        if (r.error != 0 && f.versionUp) {
            EXPECT_FALSE(versionUp(copy, true).first);
            nothingCarried(copy);
        }
    }
}

// Files laid out as the engine writes them (the key's index of every table, the pages above its
// leaves marked as the engine marks them), sound and damaged, through the version-up of the data:
// a sound file is carried whole; a row that disagrees with its index (a patient's number changed,
// a label or format row moved onto another patient) or a patient left with one of its two label
// rows refuses the file, naming it and the table, and every file is byte for byte as it was.
class EngineLayoutTest : public ConvTest {
protected:
    // The file of `patients` patients (numbered as `number` gives them), each with its two label
    // rows unless `withoutRows` says otherwise, every tenth with its own format.
    QByteArray file(int patients, const std::function<QString(int)> &number, const std::function<bool(int)> &withoutRows,
                    const std::function<void()> &more = {})
    {
        oldKind = OldFile::Jet;
        makeOldDatabase(QStringLiteral(".\\Label_db.mdb.old.2.1.4.001"), QStringLiteral("2.1.4"));
        for (int n = 1; n <= patients; ++n) {
            addPatient(number(n), QStringLiteral("ｱ%1").arg(n));
            if (withoutRows(n))
                continue;
            const QByteArray set = QStringLiteral("点滴①髙%1").arg(n).toUtf8();
            addTwoRowLabels(number(n), 1, 8, {{0, "採血", "A^^^^", "^^^^", 0, 1, 1}});
            addTwoRowLabels(number(n), 2, 8, {{0, set.constData(), "^^^^", "^^^^", 0, 2, 1}});
            if (n % 10 == 0) {
                addFormatRow(number(n), QStringLiteral("0-1"), {{0, QStringLiteral("2.1.4")}});
                addFormatRow(number(n), QStringLiteral("101"), {{11, QStringLiteral("名%1").arg(n)}});
            }
        }
        if (more)
            more();
        writeOld();
        return readBytes(platform::localPath(oldFile).section(u'/', -1));
    }

    // Each file of the folder and the sha256 of its bytes.
    std::map<QString, QByteArray> folderHashes()
    {
        std::map<QString, QByteArray> hashes;
        for (const QString &name : QDir(path({})).entryList(QDir::Files))
            hashes[name] = QCryptographicHash::hash(readBytes(name), QCryptographicHash::Sha256).toHex();
        return hashes;
    }

    struct Case {
        const char *what;
        QByteArray bytes;
        QString table; // empty and nothing said: carried whole
        QString says;
        int code = 3049;
    };

    // The version-up over the case's file: carried whole (30 patients), or refused in one box that
    // names the database in use, the table and what is wrong, with every file as it was.
    void versionUpCase(const Case &c)
    {
        SCOPED_TRACE(c.what);
        const bool refused = !c.says.isEmpty();
        const QByteArray before = QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha256).toHex();
        const size_t shownBefore = boxes.log().size();
        EXPECT_EQ(versionUpOver(c.bytes, refused, c.code), !refused);
        const std::map<QString, QByteArray> after = folderHashes();
        QStringList said;
        for (size_t b = shownBefore; b < boxes.log().size(); ++b)
            if (boxes.log()[b].text.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ= ")))
                said << boxes.log()[b].text;
        if (refused) {
            nothingCarried(c.bytes);
            EXPECT_EQ(after.at(QStringLiteral("Label_db.mdb")), before);
            EXPECT_EQ(after.at(QStringLiteral("Label_db.mdb.old.2.1.4.001")), before);
            ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
            const QString box = said.front();
            EXPECT_TRUE(box.contains(c.says) && (c.table.isEmpty() || box.contains(QStringLiteral(" ") + c.table + u' ')))
                << box.toStdString();
            EXPECT_EQ(box.count(inUseNamed()), 1) << box.toStdString();
            EXPECT_FALSE(box.contains(QStringLiteral(".old."))) << box.toStdString();
        } else {
            EXPECT_EQ(after.at(QStringLiteral("Label_db.mdb.old.2.1.4.001")), before);
            EXPECT_EQ(rowsOf(QStringLiteral(".\\Label_db.mdb"), QStringLiteral("tblKanja")).size(), 30);
            EXPECT_EQ(rowsOf(QStringLiteral(".\\Label_db.mdb"), QStringLiteral("tblLabel01")).size(), 2 * 27);
        }
    }
};

// The bytes with the one place that holds `from` (of those `which` takes) made `to`.
static QByteArray renumbered(QByteArray bytes, const QByteArray &from, const QByteArray &to, const std::function<bool(qsizetype)> &which = {})
{
    qsizetype found = -1;
    for (qsizetype at = bytes.indexOf(from); at >= 0; at = bytes.indexOf(from, at + 1))
        if (!which || which(at)) {
            EXPECT_EQ(found, -1) << "more than one place holds " << from.toStdString();
            found = at;
        }
    EXPECT_GE(found, 0) << from.toStdString();
    return found < 0 ? bytes : bytes.replace(found, to.size(), to);
}

TEST_F(EngineLayoutTest, ASoundFileIsCarriedAndADamagedOneRefusedWithEveryFileAsItWas)
{
    const auto padded = [](int n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); };
    const auto lettered = [&](int n) { return n == 25 || n == 27 ? QStringLiteral("K%1").arg(n) : padded(n); };
    const auto none = [](int) { return false; };
    // 30 patients: 27 and 28 without label rows; K25 chooses its own format and has none. Four
    // entries a page: the index has leaves, pages above them and one above those.
    indexEntriesPerPage = 4;
    const QByteArray thirty = file(30, lettered, [](int n) { return n == 25 || n == 27 || n == 28; });
    indexEntriesPerPage = 0;
    // Patient 5 with its first label row alone.
    const QByteArray lone = file(30, padded, none, [&] {
        std::erase_if(oldRows["tblLabel01"], [](const QVariantList &row) {
            return row.value(0).toString() == u"0000000005" && row.value(1).toInt() == 2;
        });
    });
    // 2,000 patients, those from 1701 on without label rows, 1729 among no one's numbers (2001 in
    // its place): the key's index has pages above its leaves.
    const QByteArray many = file(2000, [&](int n) { return padded(n == 1729 ? 2001 : n); }, [](int n) { return n > 1700; });
    bool above = false;
    for (qsizetype p = 0; p + 2048 <= many.size(); p += 2048)
        above = above || (many[p] == 0x03 && many[p + 0x15] == 0x01);
    ASSERT_TRUE(above);
    // A label row's number: its table has 27 columns, and its fixed columns stand before the
    // number, the row's LabelRecSeq first.
    const auto labelRow = [](const QByteArray &bytes, int seq) {
        return [&bytes, seq](qsizetype at) { return uchar(bytes[at - 29]) == 27 && uchar(bytes[at - 28]) == seq; };
    };
    // tblKanja without two of the columns its version's layout has, in a file of either engine.
    const auto fewerColumns = [&](OldFile kind) {
        return file(30, padded, none, [&] {
            oldKind = kind;
            for (platform::TableDef &def : oldTables) {
                if (def.name != u"tblKanja")
                    continue;
                for (const char *column : {"KanjaABO", "KanjaRH"}) {
                    const auto at = std::find_if(def.fields.begin(), def.fields.end(),
                                                 [&](const platform::FieldDef &f) { return f.name == QLatin1String(column); });
                    ASSERT_NE(at, def.fields.end());
                    for (QVariantList &row : oldRows["tblKanja"])
                        row.removeAt(at - def.fields.begin());
                    def.fields.erase(at);
                }
            }
        });
    };
    const QString indexed = QStringLiteral("の値が、キーのインデックスがその行に記録している値と違います。");
    const Case cases[] = {
        {"sound, numbers with letters among them, an index of three levels", thirty, {}, {}},
        {"a digit of a patient without label rows changed", renumbered(many, "0000001721", "0000001729"), "tblKanja",
         QStringLiteral("の列 KanjaNo ") + indexed},
        {"a digit of a patient without label rows with its top bit flipped (a kana)",
         renumbered(many, "0000001721", "0000001\xB7" "21"), "tblKanja", QStringLiteral("の列 KanjaNo ") + indexed},
        {"patient 23's second label row moved onto 27",
         renumbered(thirty, "0000000023", "0000000027", labelRow(thirty, 2)), "tblLabel01", QStringLiteral("の列 KanjaNo ") + indexed},
        {"a row of patient 10's own format moved onto 11", renumbered(thirty, "0000000010101", "0000000011101"), "tblLabelPrt",
         QStringLiteral("の列 KanjaNo ") + indexed},
        {"a number with a letter changed", renumbered(thirty, "K27", "K37"), "tblKanja", QStringLiteral("の列 KanjaNo ") + indexed},
        {"a number with a letter of a patient of its own format changed", renumbered(thirty, "K25", "K35"), "tblKanja",
         QStringLiteral("の列 KanjaNo ") + indexed},
        {"one label row of a pair", lone, "tblLabel01",
         QStringLiteral("テーブル tblLabel01 の行（KanjaNo '0000000005'、LabelRecSeq 1）は、この患者のラベルの二つの行の片方だけです")},
        {"tblKanja without two of its columns", fewerColumns(OldFile::Jet), "tblKanja",
         QStringLiteral("列 KanjaABO、KanjaRH がありません。")},
        {"tblKanja without two of its columns, in a file of this system's engine", fewerColumns(OldFile::Embedded), "tblKanja",
         QStringLiteral("列 KanjaABO、KanjaRH がありません。")},
        {"another program's database", testing_support::jet3Database({anotherSystemsTable()}), {},
         QStringLiteral("はこのシステムのデータベースではありません"), 3343},
        {"a file of the engine's later format", testing_support::laterEngineHeader(), {},
         QStringLiteral("新しい形式のデータベースで、このプログラムでは開けません。"), 3343},
    };
    for (const Case &c : cases)
        versionUpCase(c);
}

// Every bit of every digit of the number of a patient without label rows flipped: whatever the
// digit becomes (another digit, a letter, a mark, a control character, a kana), the reader refuses
// the file naming the table and the key, and leaves it byte for byte as it was; the version-up
// over it refuses it with every file as it was, for each kind of character one digit becomes.
TEST_F(EngineLayoutTest, EachBitOfEachDigitOfANumberFlippedIsRefused)
{
    indexEntriesPerPage = 4;
    const QByteArray sound = file(
        30, [](int n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); }, [](int n) { return n == 28; });
    indexEntriesPerPage = 0;
    const qsizetype at = sound.indexOf("0000000028");
    ASSERT_GE(at, 0);
    ASSERT_EQ(sound.indexOf("0000000028", at + 1), -1);
    const QString name = QStringLiteral("flipped.mdb");
    for (qsizetype digit = 0; digit < 10; ++digit)
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray damaged = sound;
            damaged[at + digit] = char(uchar(damaged[at + digit]) ^ (1 << bit));
            const std::string what = "digit " + std::to_string(digit + 1) + " bit " + std::to_string(bit) + ": " +
                                     damaged.mid(at, 10).toHex(' ').toStdString();
            SCOPED_TRACE(what);
            writeBytes(name, damaged);
            const QByteArray before = QCryptographicHash::hash(damaged, QCryptographicHash::Sha256);
            try {
                platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\") + name);
                rowsOf(db, QStringLiteral("tblKanja"));
                ADD_FAILURE() << "read whole";
            } catch (const platform::PlatformError &e) {
                EXPECT_EQ(e.number(), platform::daoCorrupt);
                EXPECT_TRUE(e.description().contains(QStringLiteral(" tblKanja ")) && e.description().contains(u"の列 KanjaNo "))
                    << e.description().toStdString();
            }
            EXPECT_EQ(QCryptographicHash::hash(readBytes(name), QCryptographicHash::Sha256), before);
            if (digit == 8)
                versionUpCase({what.c_str(), damaged, QStringLiteral("tblKanja"), QStringLiteral("の列 KanjaNo ")});
        }
}

// The fields in parts side by side: each part every BoundaryParts-th field.
constexpr int BoundaryParts = 3;
class CorpusBoundaryTest : public CorpusTest, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Parts, CorpusBoundaryTest, ::testing::Range(0, BoundaryParts));
TEST_P(CorpusBoundaryTest, ABoundaryMovedIntoEachFieldOfAStringRowIsRefusedOrCarriedAsRead)
{
    // A boundary moved by one character into each field of a string row in turn (the character
    // its neighbour lost, as "ＭＳ　Ｐゴシック" loses its "Ｍ"): a number or truth value grown so is no
    // value of its field and the row is refused, 3049 naming the table; a text is carried whole
    // as read. Never cut back to the value it started with.
    std::vector<QVariantList> &formatRows = oldRows["tblLabelPrt"];
    const auto stringRow = std::find_if(formatRows.begin(), formatRows.end(), [](const QVariantList &row) {
        return row.value(0).toString() == u"0000000010" && row.value(2).toString() == u"1" && row.value(3).toString() == u"01";
    });
    ASSERT_NE(stringRow, formatRows.end());
    const QVariantList asWritten = *stringRow;
    for (int field = GetParam(); field + 4 < int(asWritten.size()); field += BoundaryParts) {
        SCOPED_TRACE(field);
        const QString grown = asWritten.value(4 + field).toString().trimmed() + QStringLiteral("Ｍ");
        (*stringRow)[4 + field] = grown;
        writeOld();
        const QByteArray bytes = readBytes(platform::localPath(LabelDBOldPath).section(u'/', -1));
        (*stringRow)[4 + field] = asWritten.value(4 + field);
        const OldReading r = read(bytes);
        const auto [done, carried] = versionUp(bytes, r.error != 0);
        EXPECT_EQ(done, r.error == 0);
        if (r.error != 0) {
            EXPECT_EQ(r.error, platform::daoCorrupt);
            EXPECT_TRUE(r.says.contains(u" tblLabelPrt の")) << r.says.toStdString();
            continue;
        }
        EXPECT_EQ(formatRow(QStringLiteral("0000000010"), QStringLiteral("1"), QStringLiteral("01")).value(field), grown);
    }
}


// Bits flipped in the bytes that lay out rows (a page's row count and row offsets; a row's column
// count, fixed-length area, variable-column offsets and count, null mask): every bit of those of the
// format table's first item row and page, of every row offset of the patient table and of its first
// row's variable-column offsets, and a seeded draw over the rest of these tables and over each other
// table the version-up carries. The reader with the version-up's checks of the table's rows refuses
// each copy as damaged (3049) naming the file and the table; or reads it as the original; or reads
// what the README says a Jet 3 file cannot show: one value changed into another its column holds,
// or the boundary between two texts of a row moved while both stay whole. A flip that turns a
// value into Null (a bit of a row's null mask) is refused naming the column, and so is a patient
// whose number moved: neither is ever carried. Any other copy is carried with no box, and what it
// carries is compared with what the original carries, row by row: only the row read differently
// differs, still its patient's (never a type error, nor any other box, from the format model). A
// label or format row whose number changed would be left behind: the version-up names it in its
// box and, on No, carries nothing. Each outcome is reported by its kind.
// The flips, drawn alike by each, are run in parts side by side: each part every FlipParts-th.
constexpr size_t FlipParts = 12;
class CorpusFlipTest : public CorpusTest, public ::testing::WithParamInterface<size_t> {};
INSTANTIATE_TEST_SUITE_P(Parts, CorpusFlipTest, ::testing::Range(size_t(0), FlipParts));
TEST_P(CorpusFlipTest, EveryFlippedBitOfTheRowsLayoutIsRefusedOrReadAsTheFormatAllows)
{
    // The tables' definition pages in the order they were written, the engine's own first.
    std::vector<uint32_t> owners;
    for (qsizetype p = 1; (p + 1) * 2048 <= original.size(); ++p)
        if (original[p * 2048] == 0x01) {
            const uint32_t owner = uchar(original[p * 2048 + 4]) | uchar(original[p * 2048 + 5]) << 8;
            if (std::find(owners.begin(), owners.end(), owner) == owners.end())
                owners.push_back(owner);
        }
    std::sort(owners.begin(), owners.end());
    ASSERT_GT(owners.size(), size_t(tables.size()));
    owners.erase(owners.begin(), owners.end() - tables.size());
    // The format table: every bit of its first page's row count and of every byte laying out the
    // first item row (a patient's string, whose texts the format model reads as numbers, truth
    // values and colours), and flips drawn from the bytes laying out all its other rows. Each other
    // table: flips drawn from the bytes laying out its rows.
    // (Each copy costs the reader two processes: the draw keeps the test within a minute.)
    std::mt19937 random(20261216);
    struct Outcome {
        int refused = 0, nulled = 0, same = 0, moved = 0, changed = 0, renumbered = 0;
    };
    std::map<QString, Outcome> outcomes;
    size_t flipped = 0;
    const auto [carriedWhole, expected] = versionUp(original, false);
    ASSERT_TRUE(carriedWhole);
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const QString &table = tables[t];
        std::vector<testing_support::JetLayoutByte> bytes = testing_support::jet3RowLayoutBytes(original, owners[size_t(t)]);
        ASSERT_FALSE(bytes.empty()) << table.toStdString();
        std::vector<std::pair<size_t, int>> flips; // a byte of the list, a bit
        const auto everyBit = [&](size_t b) {
            const bool firstPage = bytes[b].at / 2048 == bytes.front().at / 2048;
            if (table == u"tblKanja")
                return bytes[b].part == testing_support::JetLayoutPart::PageRows ||
                       (firstPage && bytes[b].row == 1 && bytes[b].part == testing_support::JetLayoutPart::VariableOffsets);
            return table == LabelMdbTableNames.tblLabelPrt && firstPage && (bytes[b].row == 0 || bytes[b].row == 2);
        };
        std::vector<size_t> others;
        for (size_t b = 0; b < bytes.size(); ++b)
            if (everyBit(b))
                for (int bit = 0; bit < 8; ++bit)
                    flips.emplace_back(b, bit);
            else
                others.push_back(b);
        const int drawn = table == LabelMdbTableNames.tblLabelPrt ? 30 : 15;
        for (int n = 0; n < drawn && !others.empty(); ++n)
            flips.emplace_back(others[std::uniform_int_distribution<size_t>(0, others.size() - 1)(random)],
                               std::uniform_int_distribution<int>(0, 7)(random));
        const QStringList before = whole.rows.at(table);
        const QStringList columns =
            std::find_if(oldTables.begin(), oldTables.end(), [&](const platform::TableDef &d) { return d.name == table; })->fieldNames();
        // The column a bit of a row's null mask stands for (none for the bits beyond the last column);
        // every column of a row the original wrote holds a value, and none is a truth value.
        const auto nulledColumn = [&](size_t b, int bit) -> QString {
            if (bytes[b].part != testing_support::JetLayoutPart::NullMask)
                return {};
            int at = 0;
            for (size_t o = b; o-- > 0 && bytes[o].part == testing_support::JetLayoutPart::NullMask &&
                               bytes[o].row == bytes[b].row && bytes[o].at / 2048 == bytes[b].at / 2048;)
                ++at;
            return columns.value(at * 8 + bit);
        };
        Outcome &o = outcomes[table];
        for (const auto &[b, bit] : flips) {
            if (flipped++ % FlipParts != GetParam())
                continue;
            const testing_support::JetLayoutByte &byte = bytes[b];
            SCOPED_TRACE(QStringLiteral("%1: %2, byte %3 bit %4").arg(table, byte.what).arg(byte.at % 2048).arg(bit).toStdString());
            QByteArray copy = original;
            copy[byte.at] = char(uint8_t(copy[byte.at]) ^ (1 << bit));
            const OldReading r = read(copy, {table});
            if (const QString nulled = nulledColumn(b, bit); !nulled.isEmpty() && table != u"tblSystem") {
                refusedNamingFileAndTable(r, {table});
                EXPECT_TRUE(r.says.contains(QStringLiteral("の列 %1 が Null です").arg(nulled)) || r.says.contains(u"）を読めません。"))
                    << r.says.toStdString();
                ++o.nulled;
                if (r.error != 0) {
                    EXPECT_FALSE(versionUp(copy, true).first);
                }
                continue;
            }
            if (r.error != 0) {
                refusedNamingFileAndTable(r, {table});
                ++o.refused;
                continue;
            }
            // The rows read differently, whatever order their keys now give them.
            QStringList lost = before, found = r.rows.at(table);
            for (const QString &row : before)
                if (found.removeOne(row))
                    lost.removeOne(row);
            if (lost.isEmpty() && found.isEmpty()) {
                ++o.same;
                continue;
            }
            const RowChange change = lost.size() == 1 && found.size() == 1 ? rowChange(lost[0], found[0]) : RowChange::More;
            EXPECT_NE(change, RowChange::More) << "read differently without a word:\n"
                                               << lost.join(u'\n').toStdString() << "\n  →\n"
                                               << found.join(u'\n').toStdString();
            if (change == RowChange::More)
                continue;
            // A patient whose number moved is refused by the patient's own rules; a label or format
            // row whose number changed stands under a number no patient holds: one box names it,
            // and No carries nothing.
            const QString number = lost[0].section(u'|', 0, 0), now = found[0].section(u'|', 0, 0);
            EXPECT_FALSE(table == u"tblKanja" && now != number) << "a patient carried under another number:\n"
                                                                << lost[0].toStdString() << "\n  →\n"
                                                                << found[0].toStdString();
            if (table == u"tblKanja" && now != number)
                continue;
            if (table != u"tblSystem" && now != number) {
                ++o.renumbered;
                const QString named = QStringLiteral("テーブル %1 の患者番号 '%2' の行（1 行）").arg(table, now);
                boxes.expectContaining(named, platform::vbNo, MsgTitleNormal)
                    .expectContaining(QStringLiteral("処理を中断します。"), platform::vbOK, MsgTitleNormal);
                EXPECT_FALSE(versionUp(copy, false).first);
                nothingCarried(copy);
                continue;
            }
            o.moved += change == RowChange::BoundaryMoved;
            o.changed += change == RowChange::OneValue;
            // Carried as read, with no box, row by row: every other row as from the original, the
            // row read differently still its patient's. The format model takes every format row.
            const auto [done, carried] = versionUp(copy, false);
            EXPECT_TRUE(done);
            if (!done)
                continue;
            for (const QString &t : tables) {
                if (t == table && t != u"tblSystem")
                    continue;
                EXPECT_EQ(carried.at(t), expected.at(t)) << t.toStdString();
            }
            if (table == u"tblSystem")
                continue;
            QStringList left = expected.at(table), taken = carried.at(table);
            for (const QString &row : expected.at(table))
                if (taken.removeOne(row))
                    left.removeOne(row);
            EXPECT_EQ(left.size(), taken.size()) << "rows left behind:\n" << left.join(u'\n').toStdString();
            EXPECT_LE(left.size(), 1) << left.join(u'\n').toStdString() << "\n  →\n" << taken.join(u'\n').toStdString();
            if (left.size() == 1 && taken.size() == 1) {
                EXPECT_EQ(taken[0].section(u'|', 0, 0), left[0].section(u'|', 0, 0)) << "a row carried under another patient";
            }
        }
    }
    for (const auto &[table, o] : outcomes)
        std::printf("%-12s refused %4d, a value made Null and refused %3d, read as the original %4d, boundary moved %3d, "
                    "one value changed %3d, a label or format row renumbered %3d\n",
                    table.toUtf8().constData(), o.refused, o.nulled, o.same, o.moved, o.changed, o.renumbered);
    EXPECT_GT(outcomes[LabelMdbTableNames.tblLabelPrt].refused, 0);
}
