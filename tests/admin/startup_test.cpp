// Start-up of the management program: the operation each group is offered from the versions of
// the parameter file, the common format file and the data, and the refusals that end it.
#include "admin_fixture.h"
#include "support/database_server.h"
#include "support/jet3_writer.h"

#include "admin/FrmLDataInit.h"
#include "admin/ParameterOperation.h"
#include "common/LSubMsg.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblSystem.h"
#include "platform/db/dao.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

using namespace soltena;

namespace {

const QString versionDown = QStringLiteral("（警告）バージョンダウンセットアップを検出しました。\r\nバージョンダウンはできません。\r\n処理を中断します。");

class StartUpTest : public AdminTest {};

} // namespace

TEST_F(StartUpTest, AnEmptyFolderIsAnInitialSetupOfAllThreeGroups)
{
    ASSERT_TRUE(startUp());
    EXPECT_EQ(ParameterMenuOp, 1);
    EXPECT_EQ(PrtParameterMenuOp, 1);
    EXPECT_EQ(DataMenuOp, 1);
    EXPECT_EQ(window->lblSignal.text(), QStringLiteral("初期セットアップを行います"));
    EXPECT_EQ(window->lblAttention.text(), QStringLiteral("設定及びデータを初期化します"));
    // The chosen operations are shown and cannot be changed.
    EXPECT_TRUE(window->optParameterMenu(1).value());
    EXPECT_TRUE(window->optDataMenu(1).value());
    for (int i = 0; i <= 3; ++i)
        EXPECT_FALSE(window->optParameterMenu(i).isEnabled()) << i;
    // The data window opens with every item ticked and locked.
    ASSERT_TRUE(FrmLDataInit_Loaded());
    EXPECT_TRUE(frmLDataInit().isVisible());
    for (platform::CheckBox *box : frmLDataInit().DataInitChoice()) {
        EXPECT_EQ(box->value(), 1) << box->text().toStdString();
        EXPECT_FALSE(box->isEnabled()) << box->text().toStdString();
    }
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ソルテナ　システム管理"));
    EXPECT_EQ(window->txtSoltenaini.text(), CurrentFileLabelIni);
    EXPECT_TRUE(FormatNoteSilent);
    EXPECT_TRUE(ParameterMenuReady && PrtParameterMenuReady);
    // Start-up changes no file.
    EXPECT_TRUE(QDir(path({})).entryList(QDir::Files).isEmpty());
}

TEST_F(StartUpTest, EachGroupIsComparedWithTheProgramVersionAsText)
{
    struct Case {
        QString parameter, format, data; // "" for a missing file
        int16_t ops[3];
    } cases[] = {
        {"2.1.5", "2.1.4", "2.1.5", {0, 2, 0}},
        {"2.1.10", "2.1.5", "", {2, 0, 1}}, // "2.1.10" sorts before "2.1.5"
        {"2.0.2", "", "2.0.0", {2, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parameter.toStdString() + " " + c.format.toStdString() + " " + c.data.toStdString());
        FrmLDataInit_Release();
        platform::DBEngine::reset();
        LabelMdb_Init();
        emptyFolder();
        if (!c.parameter.isEmpty())
            writeParameterFile(QStringLiteral("Soltena.ini"), c.parameter);
        if (!c.format.isEmpty())
            writeFormatFile(QStringLiteral("SoltenaPrt.inp"), c.format);
        if (!c.data.isEmpty())
            writeDatabase(c.data);
        ASSERT_TRUE(startUp());
        EXPECT_EQ(ParameterMenuOp, c.ops[0]);
        EXPECT_EQ(PrtParameterMenuOp, c.ops[1]);
        EXPECT_EQ(DataMenuOp, c.ops[2]);
        // A group that is current offers nothing, version-up or re-create (data: nothing or re-create).
        EXPECT_EQ(window->optPrtParameterMenu(2).isEnabled(), c.ops[1] == 0);
        EXPECT_EQ(LabelMdbOpenF, c.data.isEmpty() ? platform::False : platform::True); // stays open
    }
}

TEST_F(StartUpTest, OnlyTheFileOfVersionsBefore203IsReadInstead)
{
    writeParameterFile(QStringLiteral("Label.ini"), QStringLiteral("2.0.2"), {QStringLiteral("KensakuKikan= 45")});
    ASSERT_TRUE(startUp());
    EXPECT_EQ(ParameterMenuOp, 2);
    EXPECT_EQ(PrtParameterMenuOp, 1);
    EXPECT_EQ(DataMenuOp, 1);
    EXPECT_EQ(LabeliniReadMode, 1);
    EXPECT_EQ(iniKensakuKikan, 45);
    EXPECT_EQ(window->lblSignal.text(), QString());
}

TEST_F(StartUpTest, ANewerVersionIsRefusedAndEndsTheProgramWithoutChangingAFile)
{
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.6"));
    boxes.expect(versionDown, platform::vbOK, MsgTitleNormal, platform::vbInformation);
    EXPECT_FALSE(startUp());

    // The data is examined last: the other groups were decided before.
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
    writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.1.5"));
    writeDatabase(QStringLiteral("2.2.0"));
    const QByteArray before = readBytes(QStringLiteral("Label_db.mdb"));
    boxes.expect(versionDown, platform::vbOK, MsgTitleNormal);
    EXPECT_FALSE(startUp());
    EXPECT_EQ(ParameterMenuOp, 0);
    EXPECT_EQ(PrtParameterMenuOp, 0);
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), before);
}

TEST_F(StartUpTest, ADatabaseWithoutItsVersionRowEndsTheProgram)
{
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
    platform::DBEngine::Workspaces(0).CreateDatabase(QStringLiteral(".\\Label_db.mdb")).Close();
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100101"), platform::vbCancel, MsgTitleError)
        .expect(QStringLiteral("（警告）ラベルＤＢのシステム管理テーブルが存在しないか、\r\n"
                               "もしくは、ラベルＤＢのシステム管理テーブルに「データバージョン情報レコード」が存在しません。\r\n"
                               "処理を中断します。"),
                platform::vbOK, MsgTitleNormal);
    EXPECT_FALSE(startUp());
}

// A database server that refuses, never answers, rejects the login or is named with a password is
// no missing database: its one box names why, Cancel ends the program, and no set-up is offered
// over the ward's files, which stay as they are.
TEST_F(StartUpTest, ADatabaseServerThatCannotBeUsedEndsTheStartWithNothingWritten)
{
    const testing_support::SilentHost silent;
    copyShippedFiles();
    writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.1.5"));
    writeText(QStringLiteral("LKa.txt"), {QStringLiteral(";fixVersion = 2.1.5"), QStringLiteral("99/自分の科/1")});
    for (const testing_support::UnusableDatabase &c : testing_support::unusableDatabases(silent)) {
        SCOPED_TRACE(c.what.toStdString());
        writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"), {QStringLiteral("FileLabelDB= ") + c.location});
        const testing_support::PasswordFile passwords(path(QStringLiteral("pgpass")), c.passwords);
        const QMap<QString, QByteArray> before = folderFiles();
        boxes.expectContaining(c.cause, platform::vbCancel, MsgTitleError);
        EXPECT_FALSE(restart());
        const platform::BoxCall &box = boxes.log().back();
        EXPECT_TRUE(box.text.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ= %1)").arg(c.error))) << box.text.toStdString();
        EXPECT_EQ(box.buttons & 7, c.okOnly ? platform::vbOKOnly : platform::vbRetryCancel);
        EXPECT_EQ(folderFiles(), before);
    }
}

TEST_F(StartUpTest, TheParameterFileSwitchChoosesTheFileExamined)
{
    writeParameterFile(QStringLiteral("other.ini"), QStringLiteral("2.1.4"));
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
    ASSERT_TRUE(startUp({QStringLiteral("/I=other.ini")}));
    EXPECT_EQ(ParameterMenuOp, 2);
    EXPECT_EQ(CurrentFileLabelIni, platform::absolutePath(QStringLiteral("other.ini")));
    EXPECT_EQ(window->txtSoltenaini.text(), CurrentFileLabelIni);
}

namespace {

class StartUpEngineTest : public AdminEngineTest {};

} // namespace

ON_BOTH_ENGINES(StartUpEngineTest);

// The data group reads the version row of the database the parameter file names, which stays open;
// a newer one is refused and left as it was, one without its version row ends the program.
TEST_P(StartUpEngineTest, TheDataGroupReadsTheVersionOfTheNamedDatabase)
{
    struct Case {
        QString data; // "" for no database
        int16_t op;   // -1: refused
    } cases[] = {{"", 1}, {"2.1.5", 0}, {"2.0.0", 2}, {"2.2.0", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        FrmLDataInit_Release();
        platform::DBEngine::reset();
        LabelMdb_Init();
        emptyFolder();
        ASSERT_TRUE(useEngine(GetParam())); // a new database each time
        writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
        writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.1.5"));
        if (!c.data.isEmpty())
            writeDatabase(c.data);
        if (c.op < 0) {
            boxes.expect(versionDown, platform::vbOK, MsgTitleNormal);
            EXPECT_FALSE(startUp());
            EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")), QStringList{"0000000000|2.2.0"});
            continue;
        }
        ASSERT_TRUE(startUp());
        EXPECT_EQ(iniFileLabelDB, database);
        EXPECT_EQ(DataMenuOp, c.op);
        EXPECT_EQ(LabelMdbOpenF, c.data.isEmpty() ? platform::False : platform::True);
    }

    emptyFolder();
    ASSERT_TRUE(useEngine(GetParam()));
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
    platform::DBEngine::Workspaces(0).CreateDatabase(database).Close();
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100101"), platform::vbCancel, MsgTitleError)
        .expectContaining(QStringLiteral("（警告）ラベルＤＢのシステム管理テーブルが存在しないか、"), platform::vbOK, MsgTitleNormal);
    EXPECT_FALSE(restart());
}

// Only an older installation under the built-in name is carried into the named database that is
// not there yet: one of the current version has nothing to convert and is left alone.
TEST_P(StartUpEngineTest, ACurrentDatabaseUnderTheBuiltInNameIsNotCarried)
{
    if (!onServer())
        database = QStringLiteral(".\\Label_new.mdb");
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
    iniFileLabelDB = QStringLiteral(".\\Label_db.mdb");
    writeDatabase(QStringLiteral("2.1.5"));
    LabelMdb_Open(6);
    const QByteArray installed = readBytes(QStringLiteral("Label_db.mdb"));
    ASSERT_TRUE(startUp());
    EXPECT_EQ(iniFileLabelDB, database);
    EXPECT_EQ(DataMenuOp, ManageOp_Setup);
    EXPECT_EQ(LabelDBInUsePath, database);
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), installed);
}

// A database file Admintra cannot take is refused at start-up with its reason, with OK alone (Retry
// would read the same bytes again): one of the earlier engine's later format, or of another system,
// named as such; a damaged or cut file as damaged (3049), in the one box of the failure. The program
// ends and the file stays as it was.
TEST_F(StartUpTest, ADatabaseFileThatCannotBeTakenIsRefusedWithItsReason)
{
    const testing_support::JetTable system = oldSystemTable(QStringLiteral("2.1.4"));
    testing_support::JetTable kanja = testing_support::jetTableOf(TblKanja_Definition(QStringLiteral("tblKanja")));
    const QByteArray own = testing_support::jet3Database({system, kanja});
    // The page that holds the version row, zeroed: the file opens, and the row cannot be read.
    QByteArray versionPageZeroed = own;
    for (qsizetype p = 1; (p + 1) * 2048 <= own.size(); ++p)
        if (own[p * 2048] == 0x01 && own.mid(p * 2048, 2048).contains("2.1.4"))
            versionPageZeroed.replace(p * 2048, 2048, QByteArray(2048, '\0'));
    ASSERT_NE(versionPageZeroed, own);
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *says;
        int buttons;
    };
    const Case cases[] = {
        {"later format", testing_support::laterEngineHeader(), "新しい形式", platform::vbOKOnly},
        {"another system", testing_support::jet3Database({anotherSystemsTable()}), "このシステムのデータベースではありません",
         platform::vbOKOnly},
        {"cut", own.left(own.size() - 2048), "ｴﾗｰｺｰﾄﾞ= 3049)", platform::vbOKOnly},
        // One box: the table is there, the file is damaged.
        {"version row's page zeroed", versionPageZeroed, "テーブル tblSystem", platform::vbOKOnly},
    };
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(QStringLiteral("Label_db.mdb"), c.bytes);
        boxes.expectContaining(QString::fromUtf8(c.says), c.buttons == platform::vbOKOnly ? platform::vbOK : platform::vbCancel,
                               MsgTitleError);
        EXPECT_FALSE(restart());
        EXPECT_EQ(boxes.log().back().buttons, platform::vbExclamation | c.buttons);
        EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), c.bytes);
    }
}

// A parameter file cut at a line end is asked about when system management starts too, naming what
// it lost; going on, the parameter re-create makes it whole again from the shipped copy, keeping
// every value the file held, and it is then read without a question.
TEST_F(StartUpTest, AParameterFileCutAtALineEndIsAskedAboutAndTheRecreateMakesItWhole)
{
    copyShippedFiles();
    writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.1.5"));
    writeDatabase(QStringLiteral("2.1.5"));
    QStringList lines = readText(QStringLiteral("Soltena.ini.org.2.1.5"));
    for (QString &line : lines)
        if (line.startsWith(QStringLiteral("KensakuKikan=")))
            line = QStringLiteral("KensakuKikan= 45");
    writeText(QStringLiteral("Soltena.ini"), lines.mid(0, 400));
    boxes.expectContaining(QStringLiteral("「パラメータファイル」に、次のパラメータ項目がありません。\r\n　　FileLabelDB、"), platform::vbYes,
                           MsgTitleNormal);
    ASSERT_TRUE(startUp());
    boxes.verifyAllShown();
    EXPECT_EQ(fixParameterVersion, QStringLiteral("2.1.5"));

    ParameterMenuOp = ManageOp_Recreate;
    ASSERT_TRUE(ParameterOperation_Func());
    const QStringList made = readText(QStringLiteral("Soltena.ini"));
    EXPECT_TRUE(made.contains(QStringLiteral("KensakuKikan= 45")));
    EXPECT_TRUE(made.contains(QStringLiteral("FileLabelDB= .\\Label_db.mdb")));
    iniKensakuKikan = 0;
    EXPECT_TRUE(Labelini_Read()); // whole: no question
    EXPECT_EQ(iniKensakuKikan, 45);
}
