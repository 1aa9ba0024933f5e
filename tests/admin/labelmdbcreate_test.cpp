/*
 * Checks the routines that create the label database, its four tables and their backup copies,
 * delete a table and pick names for files moved aside. The expected layouts are written out as
 * Schema values, and expectSchema compares them with the definition read back from the stored
 * database, so what a routine reports is checked against what it left behind. The routines take
 * their input from shared globals such as iniFileLabelDB, ProgramVersion and the backup names, and
 * leave results in SystemRecord and ErrorTableNo, so a test must set the globals before each call.
 * Message boxes are likewise announced to the fixture before the call that raises them.
 */
#include "support/fixture.h"
#include "engines.h"

#include "admin/Admintra.h"
#include "admin/LabelMdbCreate.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblSystem.h"
#include "platform/dao.h"
#include "platform/paths.h"
#include "platform/msgbox.h"

using namespace soltena;
using platform::FieldType;
using platform::False;
using platform::True;

namespace {

// One column as the schema fixes it: name, type, width in bytes, whether the empty text is accepted.
struct Column {
    const char *name;
    FieldType type;
    // Counts for text columns; integer and date columns carry 0 and are compared with that value
    // too.
    int size;
    // False for integer and date columns, where the question does not arise.
    bool empty;
};
constexpr FieldType T = FieldType::Text, I = FieldType::Integer, D = FieldType::Date;

// The order of both lists is part of the expectation: columns are compared by position and the key
// fields as an ordered list.
struct Schema {
    const char *key;
    QStringList keyFields;
    std::vector<Column> columns;
};

Schema systemSchema()
{
    // Neither column accepts the empty text. The test that clears ProgramVersion depends on this
    // to make the version row fail.
    return {"Manage_PKey", {"ManageNo"}, {{"ManageNo", T, 10, false}, {"DataVersion", T, 10, false}}};
}

Schema kanjaSchema()
{
    // Among the text columns only the number and the two names refuse the empty text. NyuinDate
    // and TaiinDate are text of width 10, unlike the last two columns, which are real dates.
    return {"Kanja_PKey",
            {"KanjaNo"},
            {{"KanjaNo", T, 10, false},      {"KanjaKanaName", T, 20, false}, {"KanjaName", T, 20, false},
             {"KanjaSex", T, 1, true},       {"KanjaBirthDate", T, 10, true}, {"KanjaABO", T, 2, true},
             {"KanjaRH", T, 1, true},        {"KaCode", T, 4, true},          {"BumonCode", T, 4, true},
             {"HeyaNo", T, 4, true},         {"BedNo", T, 4, true},           {"NyuinDate", T, 10, true},
             {"TaiinDate", T, 10, true},     {"UsePrintPara", I, 0, false},   {"LastModifiedDate", D, 0, false},
             {"LabelLastOutputDate", D, 0, false}}};
}

Schema label01Schema()
{
    // Three leading columns are followed by one group of six, repeated with the suffixes 0 to 3,
    // which gives 3 + 4 * 6 = 27 columns. A change to one group has to be made in all four.
    return {"Label_PKey",
            {"KanjaNo", "LabelRecSeq"},
            {{"KanjaNo", T, 10, false},          {"LabelRecSeq", I, 0, false},        {"LabelSetSu", I, 0, false},
             {"LSShikibetsu0", T, 40, true},     {"LSMergeCommentA0", T, 164, true},  {"LSMergeCommentB0", T, 164, true},
             {"LSGazouUmu0", I, 0, false},       {"LSOutputSu0", I, 0, false},        {"LSOutputUmu0", I, 0, false},
             {"LSShikibetsu1", T, 40, true},     {"LSMergeCommentA1", T, 164, true},  {"LSMergeCommentB1", T, 164, true},
             {"LSGazouUmu1", I, 0, false},       {"LSOutputSu1", I, 0, false},        {"LSOutputUmu1", I, 0, false},
             {"LSShikibetsu2", T, 40, true},     {"LSMergeCommentA2", T, 164, true},  {"LSMergeCommentB2", T, 164, true},
             {"LSGazouUmu2", I, 0, false},       {"LSOutputSu2", I, 0, false},        {"LSOutputUmu2", I, 0, false},
             {"LSShikibetsu3", T, 40, true},     {"LSMergeCommentA3", T, 164, true},  {"LSMergeCommentB3", T, 164, true},
             {"LSGazouUmu3", I, 0, false},       {"LSOutputSu3", I, 0, false},        {"LSOutputUmu3", I, 0, false}}};
}

Schema labelPrtSchema()
{
    // The four key columns come first, then ParaField0 to ParaField13, 18 columns in all. The
    // ParaField widths are 16 except for 1, 11, 12 and 13, and these fields accept the empty text
    // while the key's text columns refuse it.
    return {"LabelPrt_PKey",
            {"KanjaNo", "LabelSetNo", "PaperKubun", "ItemCode"},
            {{"KanjaNo", T, 10, false},     {"LabelSetNo", I, 0, false},    {"PaperKubun", T, 2, false},
             {"ItemCode", T, 2, false},     {"ParaField0", T, 16, true},    {"ParaField1", T, 64, true},
             {"ParaField2", T, 16, true},   {"ParaField3", T, 16, true},    {"ParaField4", T, 16, true},
             {"ParaField5", T, 16, true},   {"ParaField6", T, 16, true},    {"ParaField7", T, 16, true},
             {"ParaField8", T, 16, true},   {"ParaField9", T, 16, true},    {"ParaField10", T, 16, true},
             {"ParaField11", T, 255, true}, {"ParaField12", T, 255, true},  {"ParaField13", T, 3, true}}};
}

class CreateTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so that the values reset and assigned below are the
        // ones the test sees.
        SoltenaTest::SetUp();
        MessageTitle_Init();
        Parameter_Values_Reset();
        LabelMdb_Init();
        LtblSystem_Init();
        // Fixed here because the version row and the checks on SystemRecord.DataVersion expect
        // exactly this text.
        ProgramVersion = QStringLiteral("2.1.5");
    }
    // The table as it stands in the file, read through a connection of the test's own.
    platform::TableDef stored(const QString &table)
    {
        // A separate connection shows what was really stored and leaves LabelMdbDatabase and its
        // open flag, which the tests check, untouched.
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(iniFileLabelDB);
        platform::TableDef def = db.TableDefinition(table);
        db.Close();
        return def;
    }
    void expectSchema(const QString &table, const Schema &schema)
    {
        const platform::TableDef def = stored(table);
        EXPECT_EQ(def.name, table);
        // The loop below indexes def.fields by the schema's positions, so a differing count must
        // end the comparison here. The assertion leaves only this function; the calling test goes
        // on.
        ASSERT_EQ(def.fields.size(), schema.columns.size()) << table.toStdString();
        for (size_t i = 0; i < schema.columns.size(); ++i) {
            const Column &c = schema.columns[i];
            const platform::FieldDef &f = def.fields[i];
            EXPECT_EQ(f.name, QString::fromLatin1(c.name)) << table.toStdString() << " column " << i + 1;
            EXPECT_EQ(f.type, c.type) << c.name;
            EXPECT_EQ(f.size, c.size) << c.name;
            EXPECT_EQ(f.allowZeroLength, c.empty) << c.name;
        }
        EXPECT_EQ(def.primaryKey, QString::fromLatin1(schema.key));
        EXPECT_EQ(def.primaryKeyFields, schema.keyFields);
    }
};

// The same on each engine: FileLabelDB names the engine's database.
class CreateOnEngineTest : public CreateTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        // Must run before the path is assigned, so that the engine's database name is the last one
        // set.
        CreateTest::SetUp();
        iniFileLabelDB = EngineDatabase(GetParam());
        // An empty name means the engine is not available; skipping in SetUp keeps the test body
        // from running at all.
        if (iniFileLabelDB.isEmpty())
            GTEST_SKIP() << "no database server is installed";
    }
};

} // namespace

ON_BOTH_ENGINES(CreateOnEngineTest);

TEST_P(CreateOnEngineTest, NewDatabaseHasTheFourTablesWithTheirColumnsWidthsAndKeys)
{
    // The same call answers False before the file is created and True after it, yet leaves
    // LabelMdbOpenF False: this mode only looks for the database and does not keep it open.
    EXPECT_EQ(LabelMdb_Open(FileOpe_WaitExists), False);
    ASSERT_EQ(CreateLabelDB_Func(), True);
    EXPECT_EQ(LabelMdb_Open(FileOpe_WaitExists), True);
    EXPECT_EQ(LabelMdbOpenF, False);
    EXPECT_EQ(errorOf([] { LabelMdbDatabase.TableNames(); }), platform::daoObjectInvalid); // left closed
    EXPECT_EQ(CreateTblKanja_Func(TableNoKanja), True);
    EXPECT_EQ(CreateTblLabel01_Func(TableNoLabel01), True);
    EXPECT_EQ(CreateTblLabelPrt_Func(TableNoLabelPrt), True);
    EXPECT_EQ(CreateTblSystem_Func(), True);

    expectSchema(QStringLiteral("tblSystem"), systemSchema());
    expectSchema(QStringLiteral("tblKanja"), kanjaSchema());
    expectSchema(QStringLiteral("tblLabel01"), label01Schema());
    expectSchema(QStringLiteral("tblLabelPrt"), labelPrtSchema());

    // The version row is written and left in the record; the shared database is closed.
    EXPECT_EQ(SystemRecord.ManageNo, "0000000000");
    EXPECT_EQ(SystemRecord.DataVersion, "2.1.5");
    EXPECT_EQ(LabelMdbOpenF, False);
    ASSERT_EQ(LabelMdb_Open(1), True);
    // Emptied so that the version checked below can only come from the select, not from what
    // CreateTblSystem_Func left in the record.
    SystemRecord = {};
    EXPECT_EQ(LtblSystem_Access(DbAccess_Select, 1, SystemVersionManageNo), True);
    EXPECT_EQ(SystemRecord.DataVersion, "2.1.5");

    // The fields refuse or accept the empty text as the schema says.
    struct Case {
        const char *table;
        QStringList columns;
        QVariantList values;
        // 0 stands for an insert that goes through. The rows use keys not yet taken, such as
        // 0000000001 beside the version row's 0000000000, so a duplicate key cannot be mistaken
        // for a refused empty text.
        int error;
    } cases[] = {
        {"tblKanja", {"KanjaNo", "KanjaKanaName", "KanjaName", "KanjaSex"}, {"1", "ｱ", "阿", ""}, 0},
        {"tblKanja", {"KanjaNo", "KanjaKanaName", "KanjaName"}, {"2", "", "阿"}, platform::daoZeroLength},
        {"tblKanja", {"KanjaNo", "KanjaKanaName", "KanjaName"}, {"", "ｱ", "阿"}, platform::daoZeroLength},
        {"tblLabelPrt", {"KanjaNo", "LabelSetNo", "PaperKubun", "ItemCode", "ParaField0"}, {"1", 0, "1", "", ""}, platform::daoZeroLength},
        {"tblLabelPrt", {"KanjaNo", "LabelSetNo", "PaperKubun", "ItemCode", "ParaField0"}, {"1", 0, "1", "50", ""}, 0},
        {"tblLabel01", {"KanjaNo", "LabelRecSeq", "LSShikibetsu0"}, {"1", 1, ""}, 0},
        {"tblSystem", {"ManageNo", "DataVersion"}, {"0000000001", ""}, platform::daoZeroLength},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf([&] { LabelMdbDatabase.Insert(QString::fromLatin1(c.table), c.columns, c.values); }), c.error)
            << c.table << " " << c.values.first().toString().toStdString();
}

TEST_P(CreateOnEngineTest, BackupCopiesKeepTheDefinitionAndATakenNameAnswers3010)
{
    ASSERT_EQ(CreateLabelDB_Func(), True);
    ASSERT_EQ(CreateTblKanja_Func(TableNoKanja), True);
    ASSERT_EQ(CreateTblLabelPrt_Func(TableNoLabelPrt), True);
    // A taken name comes back as the plain error number, so the result has three kinds of value
    // and a caller must compare with True rather than test for nonzero.
    EXPECT_EQ(CreateTblKanja_Func(TableNoKanja), 3010); // no box
    EXPECT_EQ(ErrorTableNo, TableNoKanja);

    // The backup names have to be set before the calls, because the number passed only tells the
    // routine that it is not to create the current table.
    TblKanjaBakName = QStringLiteral("tblKanja_bak_001");
    TblLabelPrtBakName = QStringLiteral("tblLabelPrt_bak_001");
    EXPECT_EQ(CreateTblKanja_Func(200102), True);
    EXPECT_EQ(CreateTblLabelPrt_Func(7), True); // any number but the table's own
    // The routine sets the number of the backup table itself; the 7 passed in is not carried over.
    EXPECT_EQ(ErrorTableNo, 200111);
    expectSchema(QStringLiteral("tblKanja_bak_001"), kanjaSchema());
    expectSchema(QStringLiteral("tblLabelPrt_bak_001"), labelPrtSchema());
    // The schemas list only columns and primary key, so the indexes are compared with those of the
    // original table.
    EXPECT_EQ(stored(QStringLiteral("tblKanja_bak_001")).indexes, stored(QStringLiteral("tblKanja")).indexes);
    EXPECT_EQ(CreateTblLabelPrt_Func(200111), 3010);

    // The shared database may stay open beside the routine's own.
    ASSERT_EQ(LabelMdb_Open(1), True);
    TblLabel01BakName = QStringLiteral("tblLabel01_bak_001");
    EXPECT_EQ(CreateTblLabel01_Func(200104), True);
    EXPECT_TRUE(LabelMdbDatabase.TableNames().contains(QStringLiteral("tblLabel01_bak_001")));
}

TEST_F(CreateTest, AnExistingFileOrSystemTableEndsInTheErrorBox)
{
    ASSERT_EQ(CreateLabelDB_Func(), True);
    // The file itself is reported with table number 0 and error 3204; the system table below has
    // its own number and error 3010. Unlike the other create routines, these two show the box
    // themselves and answer False.
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 3204)"), platform::vbCancel, MsgTitleError);
    EXPECT_EQ(CreateLabelDB_Func(), False);

    ASSERT_EQ(CreateTblSystem_Func(), True);
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100101  ｴﾗｰｺｰﾄﾞ= 3010)"), platform::vbCancel,
                           MsgTitleError);
    EXPECT_EQ(CreateTblSystem_Func(), False);
}

TEST_P(CreateOnEngineTest, AVersionRowThatCannotBeWrittenIsReportedAndTheDatabaseClosed)
{
    ASSERT_EQ(CreateLabelDB_Func(), True);
    ProgramVersion.clear(); // a version the column refuses
    // Two boxes are expected for the one failure: first the error with its number, then the notice
    // that the version could not be written.
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100101  ｴﾗｰｺｰﾄﾞ= 3315)"), platform::vbCancel, MsgTitleError)
        .expect(QStringLiteral("システム管理テーブルのバージョン情報書き込みに失敗しました。処理を停止します。"), platform::vbOK,
                MsgTitleNormal, platform::vbInformation);
    EXPECT_EQ(CreateTblSystem_Func(), False);
    EXPECT_EQ(LabelMdbOpenF, False);
    // The record keeps the management number although the row was refused.
    EXPECT_EQ(SystemRecord.ManageNo, "0000000000");
    expectSchema(QStringLiteral("tblSystem"), systemSchema()); // the table stays
}

TEST_F(CreateTest, MovedAsideNamesTakeTheFirstGapAndDeletesTakeOnlyTheCurrentTable)
{
    OrgFile_Default_Set(); // the backup extension
    // The version in this record, not ProgramVersion, becomes part of the moved-aside name.
    SystemRecord.DataVersion = QStringLiteral("2.1.4");
    // With 001 and 003 taken the answer is 002, so the search stops at the first free number
    // instead of continuing after the highest.
    for (const char *taken : {"Label_db.mdb.old.2.1.4.001", "Label_db.mdb.old.2.1.4.003"})
        writeBytes(QString::fromLatin1(taken), "x");
    EXPECT_EQ(GetLabelDBOldPath_Func(), QStringLiteral(".\\Label_db.mdb.old.2.1.4.002"));
    EXPECT_EQ(LabelMdbOld_Exists(1, QStringLiteral("missing")), True); // only code 0 looks
    // Without a version its part of the name is dropped together with its dot, giving .bak.001.
    SystemRecord.DataVersion.clear();
    EXPECT_EQ(GetLabelDBBakPath_Func(), QStringLiteral(".\\Label_db.mdb.bak.001"));
    // A single blank is treated like an empty extension: the warning appears and the path returned
    // is empty.
    iniFileLabelDBOldExtend = QStringLiteral(" ");
    boxes.expect(QStringLiteral("（警告）旧ラベルＤＢのパスの拡張子指定(iniFileLabelDBOldExtend)が、長さ０の文字列です。処理を中断します。"),
                 platform::vbOK, MsgTitleNormal);
    EXPECT_EQ(GetLabelDBOldPath_Func(), QString());

    ASSERT_EQ(CreateLabelDB_Func(), True);
    ASSERT_EQ(CreateTblKanja_Func(TableNoKanja), True);
    TblKanjaBakName = QStringLiteral("tblKanja_bak_001");
    // The backup copy stands beside the table, so the list read after the delete shows that only
    // tblKanja went.
    ASSERT_EQ(CreateTblKanja_Func(200102), True);
    EXPECT_EQ(DeleteTblKanja_Func(), True);
    platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(iniFileLabelDB);
    EXPECT_EQ(db.TableNames(), QStringList{QStringLiteral("tblKanja_bak_001")});
    db.Close();
    // The text stops before the error code, so the box is matched by its file and table numbers
    // alone.
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100102"), platform::vbCancel, MsgTitleError);
    EXPECT_EQ(DeleteTblKanja_Func(), False); // no table left to delete
}
