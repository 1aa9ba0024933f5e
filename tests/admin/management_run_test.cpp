// Whole management runs driven through the window: the initial setup of an empty folder from the
// shipped files, a re-create that keeps numbered backups of everything it replaces, and a full
// version-up that first copies the program folder.
#include "admin_fixture.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

#include "admin/DataOperation.h"
#include "admin/FrmLDataInit.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LComX.h"
#include "datastore/LKa.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LtblLabelPrt.h"
#include "admin/LabelMdbCreate.h"
#include "admin/LtblBak.h"
#include "datastore/LtblSystem.h"
#include "platform/db/dao.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

using namespace soltena;

namespace {

const QString SettingTitle = QStringLiteral("ソルテナシステム設定");
const QStringList MasterFiles = {"LBloodGroup.txt", "LKa.txt", "LByoshitsu.txt", "LShikibetsu.txt", "LComA.txt", "LComB.txt",
                                 "LComC.txt",       "LComD.txt", "LComE.txt",     "LComF.txt",       "LComG.txt", "LComH.txt"};

class ManagementRunTest : public AdminEngineTest {
protected:
    // The confirmation of a group's operation answered OK, and its completion box.
    // The data group's confirmation names the database it makes anew (`named`, as boxes show it).
    void expectGroup(const QString &group, const QString &what, const QString &named = {})
    {
        const QString q = QStringLiteral("「") + group + QStringLiteral("」の") + what;
        boxes.expect(group == QStringLiteral("データ") ? dataConfirmation(what, named) : q + QStringLiteral("を行います。"),
                     platform::vbOK, MsgTitleNormal, platform::vbInformation | platform::vbOKCancel);
        pending_ = q + QStringLiteral("は完了しました。\r\n\r\n");
    }
    void expectDone() { boxes.expect(pending_, platform::vbOK, SettingTitle, platform::vbOKOnly); }
    void expectNothing(const QString &group)
    {
        boxes.expect(QStringLiteral("「") + group + QStringLiteral("操作」は何も実行しません。"), platform::vbOK, MsgTitleNormal,
                     platform::vbInformation | platform::vbOKOnly);
    }
    // The boxes of an initial setup run of all groups; on a server the parameter file that names
    // it is there first, and the parameter group has nothing to do.
    void expectInitialSetup(const QString &dataQuestion = {})
    {
        if (onServer()) {
            expectNothing(QStringLiteral("パラメータ"));
        } else {
            expectGroup(QStringLiteral("パラメータ"), QStringLiteral("初期設定"));
            boxes.expectContaining(QStringLiteral("このまま処理を継続しますか？"), platform::vbYes);
            expectDone();
        }
        expectGroup(QStringLiteral("共通フォーマット"), QStringLiteral("初期設定"));
        expectDone();
        expectGroup(QStringLiteral("データ"), QStringLiteral("初期設定"), databaseNamed());
        if (!dataQuestion.isEmpty())
            boxes.expectContaining(dataQuestion, platform::vbYes);
        expectDone();
        if (!onServer())
            boxes.expect(QStringLiteral("「初セットアップ」が正常に終了しました。\r\n\r\n"
                                        "    「終了」ボタンをクリックして、本業務を終了した後、\r\n"
                                        "    あらためて「ソルテナ」を起動しなおして下さい。\r\n"
                                        "    「ソルテナ」のメイン業務が起動されます。\r\n\r\n"),
                         platform::vbOK, SettingTitle);
    }
    QStringList tables()
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        const QStringList names = db.TableNames();
        db.Close();
        return names;
    }
    // The installation's files in place as the shipped copies, the parameter file naming the test's database.
    void installShippedFiles(const QStringList &files)
    {
        for (const QString &f : files)
            ASSERT_TRUE(QFile::copy(path(f + QStringLiteral(".org.2.1.5")), path(f)));
        if (files.contains(QStringLiteral("Soltena.ini")))
            nameDatabaseIn(QStringLiteral("Soltena.ini"));
    }
    // Schemas of the server database under a temporary name (a new database being built).
    int buildingSchemas()
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        platform::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) AS n FROM pg_namespace WHERE nspname LIKE ?"), {QStringLiteral("%.tmp")});
        const int n = rs.Fields(QStringLiteral("n")).toInt();
        db.Close();
        return n;
    }
    QString pending_;
};

} // namespace

ON_BOTH_ENGINES(ManagementRunTest);

// On a server the parameter file that names it is there first: the parameter group has nothing to do.
TEST_P(ManagementRunTest, InitialSetupPutsEveryFileOfAnEmptyFolderInPlace)
{
    copyShippedFiles();
    if (onServer())
        installShippedFiles({QStringLiteral("Soltena.ini")});
    const QByteArray parameters = readBytes(onServer() ? QStringLiteral("Soltena.ini") : QStringLiteral("Soltena.ini.org.2.1.5"));
    ASSERT_TRUE(startUp());
    expectInitialSetup();
    window->cmdStart_Click();

    EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")), parameters);
    EXPECT_EQ(readBytes(QStringLiteral("SoltenaPrt.inp")), readBytes(QStringLiteral("SoltenaPrt.inp.org.2.1.5")));
    for (const QString &m : MasterFiles)
        EXPECT_EQ(readBytes(m), readBytes(m + QStringLiteral(".org.2.1.5"))) << m.toStdString();
    // On a server the lock records live in its table, made when the first task needs it.
    if (onServer())
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("LKanjaRock.dat"))));
    else
        EXPECT_EQ(readBytes(QStringLiteral("LKanjaRock.dat")).size(), 51 * 72);
    EXPECT_EQ(tables(), (QStringList{"tblKanja", "tblLabel01", "tblLabelPrt", "tblSystem"}));
    ASSERT_EQ(LabelMdb_Open(1), platform::True);
    ASSERT_EQ(LtblSystem_Access(DbAccess_Select, 1, SystemVersionManageNo), platform::True);
    EXPECT_EQ(SystemRecord.DataVersion, QStringLiteral("2.1.5"));
    EXPECT_EQ(window->pgbData_Make.Value(), window->pgbData_Make.Max());

    // The main program's readers take the master files as they are.
    LBloodGroup_Init();
    LKa_Init();
    LByoshitsu_Init();
    EXPECT_EQ(LBloodGroup_Read(), platform::True);
    EXPECT_EQ(LKa_Read(), platform::True);
    EXPECT_EQ(LByoshitsu_Read(), platform::True);
    for (int16_t x = 0; x <= 8; ++x) {
        LComX_Init(); // the main window empties the list after each file
        EXPECT_EQ(LComX_Read(x), platform::True) << x;
    }

    // Ready again: nothing chosen, everything may be started anew.
    EXPECT_EQ(ParameterMenuOp + PrtParameterMenuOp + DataMenuOp, 0);
    EXPECT_TRUE(window->optDataMenu(0).value());
    EXPECT_TRUE(window->cmdStart.isEnabled());
    EXPECT_FALSE(frmLDataInit().isVisible());
    EXPECT_EQ(window->lblSignal.text(), QString());
}

// A first set-up in a folder that already holds the ward's files (a set-up started over a working
// installation) keeps each file it would change under its numbered backup name before it writes
// the shipped copy, and leaves a file equal to the shipped copy as it is.
TEST_P(ManagementRunTest, InitialSetupKeepsTheFilesItFindsUnderBackupNames)
{
    copyShippedFiles();
    installShippedFiles(MasterFiles);
    if (onServer())
        installShippedFiles({QStringLiteral("Soltena.ini")});
    writeText(QStringLiteral("LKa.txt"), {QStringLiteral(";fixVersion = 2.1.5"), QStringLiteral("01/内科/1"),
                                          QStringLiteral("99/病棟で足した科/1")});
    writeText(QStringLiteral("LByoshitsu.txt"), {QStringLiteral(";fixVersion = 2.1.5"), QStringLiteral("0101/東病棟/201/4/1")});
    // A lock file with the time of the ward's last save and a task left behind, which the
    // operation lists and the administrator confirms away.
    QByteArray lock = (QByteArray(70, '\0') + "\r\n").repeated(51);
    lock.replace(20, 19, "2024/05/07 10:11:12");
    lock.replace(72, 20, "WARD-PC         0001");
    writeBytes(QStringLiteral("LKanjaRock.dat"), lock);
    const QByteArray ownKa = readBytes(QStringLiteral("LKa.txt")), ownRooms = readBytes(QStringLiteral("LByoshitsu.txt"));
    ASSERT_TRUE(startUp());
    ASSERT_EQ(DataMenuOp, ManageOp_Setup);
    expectInitialSetup(onServer() ? QString() : QStringLiteral("各コンピュータで業務が終了していることを確認しましたか？"));
    window->cmdStart_Click();

    // No data version was read: the backups' names leave the version part out.
    EXPECT_EQ(readBytes(QStringLiteral("LKa.txt.bak.001")), ownKa);
    EXPECT_EQ(readBytes(QStringLiteral("LByoshitsu.txt.bak.001")), ownRooms);
    // On a server the lock records live in its table: the folder's lock file is not touched.
    EXPECT_EQ(readBytes(QStringLiteral("LKanjaRock.dat.bak.001")), onServer() ? QByteArray() : lock);
    for (const QString &m : MasterFiles) {
        EXPECT_EQ(readBytes(m), readBytes(m + QStringLiteral(".org.2.1.5"))) << m.toStdString();
        if (m != QStringLiteral("LKa.txt") && m != QStringLiteral("LByoshitsu.txt")) {
            EXPECT_EQ(platform::fileKind(m + QStringLiteral(".bak.001")), platform::FileKind::Absent) << m.toStdString();
        }
    }
    EXPECT_EQ(readBytes(QStringLiteral("LKanjaRock.dat")), onServer() ? lock : (QByteArray(70, '\0') + "\r\n").repeated(51));

    // A second set-up finds the files as the first one left them: it keeps nothing more.
    QMap<QString, QByteArray> before = folderFiles();
    DataMenuOp = ManageOp_Setup;
    FrmLDataInit &w = frmLDataInit();
    for (platform::CheckBox *box : w.DataInitChoice())
        box->setValue(box == &w.chkKanjaRock_Create || box == &w.chkKa_Create || box == &w.chkByoshitsu_Create ? 1 : 0);
    EXPECT_TRUE(DataOperation_Func());
    // Beside them only the record of who holds the database now there.
    QMap<QString, QByteArray> after = folderFiles();
    after.remove(QStringLiteral("Label_db.mdb.running"));
    before.remove(QStringLiteral("Label_db.mdb.running"));
    EXPECT_EQ(after, before);
}

namespace {

// An installation with one patient, its label sets and (as a row the backups copy) a format row.
void addPatient(bool formatRow = true)
{
    ASSERT_EQ(LabelMdb_Open(1), platform::True);
    KanjaRecord = {};
    KanjaRecord.KanjaNo = QStringLiteral("0000000123");
    KanjaRecord.KanjaKanaName = QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ");
    KanjaRecord.KanjaName = QStringLiteral("山田　花子");
    KanjaRecord.UsePrintPara = 1;
    KanjaRecord.LastModifiedDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    KanjaRecord.LabelLastOutputDate = QDateTime(QDate(2024, 5, 7), QTime(10, 11, 12));
    ASSERT_EQ(LtblKanja_Access(DbAccess_Insert, 0, KanjaRecord.KanjaNo, {}, {}, 0), platform::True);
    LabelRecord = {};
    LabelRecord.KanjaNo = KanjaRecord.KanjaNo;
    LabelRecord.LabelSetSu = 1;
    LabelRecord.Sets[0].Shikibetsu = QStringLiteral("点滴");
    LabelRecord.Sets[0].ComA = QStringLiteral("O'Brien's 維持液"); // a quote is stored as it is
    LabelRecord.Sets[0].OutputSu = 2;
    for (int16_t seq : {1, 2}) {
        LtblLabel01_Record(RecordOpe_Store, seq);
        QString no = LabelRecord.KanjaNo;
        ASSERT_EQ(LtblLabel01_Access(DbAccess_Insert, 0, no, seq, 0, 0), platform::True);
    }
    if (!formatRow) {
        LabelMdb_Open(6);
        return;
    }
    LabelPrtRow = {};
    LabelPrtRow.KanjaNo = KanjaRecord.KanjaNo;
    LabelPrtRow.PaperKubun = QStringLiteral("1");
    LabelPrtRow.ItemCode = QStringLiteral("01");
    LabelPrtRow.ParaField[13] = QStringLiteral("1");
    QString no = LabelPrtRow.KanjaNo;
    ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Insert, 0, no, 0, 0, 0), platform::True);
    LabelMdb_Open(6);
}

} // namespace

TEST_P(ManagementRunTest, RecreateKeepsANumberedBackupOfEveryFileItReplaces)
{
    copyShippedFiles();
    installShippedFiles(MasterFiles + QStringList{"Soltena.ini", "SoltenaPrt.inp"});
    const QByteArray parameters = readBytes(QStringLiteral("Soltena.ini"));
    writeDatabase(QStringLiteral("2.1.5"));
    addPatient();
    writeText(QStringLiteral("LKa.txt"), {QStringLiteral(";fixVersion = 2.1.5"), QStringLiteral("99/自分の科/1")});
    const QByteArray ownKa = readBytes(QStringLiteral("LKa.txt"));
    ASSERT_TRUE(startUp());
    ASSERT_EQ(ParameterMenuOp + PrtParameterMenuOp + DataMenuOp, 0);

    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("Soltena.ini")), QStringLiteral("対象とするパラメータ"));
    window->optParameterMenu(3).setValue(true);
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("SoltenaPrt.inp")));
    window->optPrtParameterMenu(3).setValue(true);
    window->optDataMenu(3).setValue(true);
    ASSERT_EQ(ParameterMenuOp, 3);
    ASSERT_EQ(PrtParameterMenuOp, 3);
    EXPECT_TRUE(frmLDataInit().isVisible());
    EXPECT_TRUE(frmLDataInit().chkLabelDB_Create.isEnabled());

    expectGroup(QStringLiteral("パラメータ"), QStringLiteral("再作成"));
    expectDone();
    expectGroup(QStringLiteral("共通フォーマット"), QStringLiteral("再作成"));
    expectDone();
    expectGroup(QStringLiteral("データ"), QStringLiteral("作成/初期化"), databaseNamed());
    // Beside the file, or a schema beside the server database's.
    const QString kept = platform::databaseBeside(database, QStringLiteral(".bak.2.1.5.001"));
    boxes.expect(QStringLiteral("ラベルＤＢを初期化します。\r\n旧ラベルＤＢは") + platform::databaseShownName(kept) +
                     QStringLiteral("の名称で残します\r\n"
                                "ラベルＤＢを作成／初期化しますか？"),
                 platform::vbYes, MsgTitleNormal, platform::vbYesNo | platform::vbInformation);
    expectDone();
    window->cmdStart_Click();

    EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini.bak.2.1.5.001")), parameters);
    EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")), parameters);
    EXPECT_EQ(readBytes(QStringLiteral("SoltenaPrt.inp.bak.2.1.5.001")), readBytes(QStringLiteral("SoltenaPrt.inp.org.2.1.5")));
    EXPECT_EQ(readBytes(QStringLiteral("LKa.txt.bak.2.1.5.001")), ownKa);
    EXPECT_EQ(readBytes(QStringLiteral("LKa.txt")), readBytes(QStringLiteral("LKa.txt.org.2.1.5")));
    for (const QString &m : MasterFiles)
        EXPECT_EQ(platform::fileKind(m + QStringLiteral(".bak.2.1.5.001")), platform::FileKind::Regular) << m.toStdString();
    // The old database keeps the patient with its label rows and format row; the new one is
    // empty with its version row.
    EXPECT_EQ(LabelDBBakPath, kept);
    EXPECT_EQ(rowsOf(kept, QStringLiteral("tblKanja")).size(), 1);
    EXPECT_EQ(rowsOf(kept, QStringLiteral("tblLabel01")).size(), 2);
    EXPECT_EQ(rowsOf(kept, QStringLiteral("tblLabelPrt")).size(), 1);
    EXPECT_EQ(rowsOf(kept, QStringLiteral("tblSystem")), QStringList{"0000000000|2.1.5"});
    EXPECT_TRUE(rowsOf(database, QStringLiteral("tblKanja")).isEmpty());
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")), QStringList{"0000000000|2.1.5"});
}

TEST_P(ManagementRunTest, RecreateKeepingTheDatabaseCopiesEachTableIntoABackupTable)
{
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
    writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.1.5"));
    writeDatabase(QStringLiteral("2.1.5"));
    addPatient();
    const QStringList kanja = rowsOf(database, QStringLiteral("tblKanja"));
    const QStringList label = rowsOf(database, QStringLiteral("tblLabel01"));
    const QStringList prt = rowsOf(database, QStringLiteral("tblLabelPrt"));
    ASSERT_TRUE(startUp());
    window->optDataMenu(3).setValue(true);
    const auto boxesOf = frmLDataInit().DataInitChoice();
    for (int i = 0; i < 13; ++i) // the lock file and the master files are left alone
        boxesOf[i]->setValue(0);

    expectNothing(QStringLiteral("パラメータ"));
    expectNothing(QStringLiteral("共通フォーマット"));
    expectGroup(QStringLiteral("データ"), QStringLiteral("作成/初期化"), databaseNamed());
    boxes.expectContaining(QStringLiteral("ラベルＤＢを作成／初期化しますか？"), platform::vbNo);
    // The kept database keeps its version row, and the run finishes.
    expectDone();
    window->cmdStart_Click();

    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja_bak_001")), kanja);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblLabel01_bak_001")), label);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblLabelPrt_bak_001")), prt);
    EXPECT_TRUE(label.join(u'\n').contains(QStringLiteral("O'Brien's 維持液")));
    EXPECT_TRUE(kanja.first().contains(QStringLiteral("07:08:09")) && kanja.first().contains(QStringLiteral("|1|")));
    EXPECT_TRUE(rowsOf(database, QStringLiteral("tblKanja")).isEmpty());
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")), QStringList{"0000000000|2.1.5"});
    EXPECT_EQ(window->pgbData_Make.Value(), window->pgbData_Make.Max());

    // The installation still starts: nothing is left to do.
    ASSERT_TRUE(restart());
    EXPECT_EQ(ParameterMenuOp + PrtParameterMenuOp + DataMenuOp, 0);
}

// A re-create makes the database anew: a table left unticked would be missing from it, and the
// programs cannot work without it. The choice is refused before anything is done, naming the table.
TEST_P(ManagementRunTest, ARecreateThatWouldLeaveATableOutIsRefusedBeforeItStarts)
{
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
    writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.1.5"));
    writeDatabase(QStringLiteral("2.1.5"));
    addPatient();
    const QStringList kanja = rowsOf(database, QStringLiteral("tblKanja"));
    const QStringList before = tables();
    ASSERT_TRUE(startUp());
    for (const auto &[box, what] : {std::pair{&FrmLDataInit::chktblKanja_Create, "患者テーブル"},
                                    std::pair{&FrmLDataInit::chktblLabel_Create, "ラベルテーブル"},
                                    std::pair{&FrmLDataInit::chktblLabelPrt_Create, "個別フォーマットテーブル"}}) {
        SCOPED_TRACE(what);
        window->optDataMenu(3).setValue(true);
        (frmLDataInit().*box).setValue(0);
        expectNothing(QStringLiteral("パラメータ"));
        expectNothing(QStringLiteral("共通フォーマット"));
        expectGroup(QStringLiteral("データ"), QStringLiteral("作成/初期化"), databaseNamed());
        boxes.expect(QStringLiteral("（警告）新しく作成するラベルＤＢには、すべてのテーブルが必要です。\r\n"
                                    "　　選択されていないテーブル＝ ") +
                         QString::fromUtf8(what) + QStringLiteral("\r\n処理を中断します。"),
                     platform::vbOK, MsgTitleNormal);
        boxes.expect(QStringLiteral("「データ」の作成/初期化を中断しました。\r\n\r\n"), platform::vbOK, SettingTitle);
        EXPECT_NE(expectEnd([&] { window->cmdStart_Click(); }), -1);
        boxes.verifyAllShown();
        EXPECT_EQ(tables(), before);
        EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), kanja);
        EXPECT_FALSE(platform::databaseExists(platform::databaseBeside(database, QStringLiteral(".bak.2.1.5.001"))));
        ASSERT_TRUE(restart());
    }
}

// A data set-up makes a database only after its confirmation has named it whole. The shipped
// parameter file cut 21 bytes into its database's line, read on at the question about the cut,
// names `.\Label_` beside the ward's own database: the confirmation shows that file's whole path.
// A server's database not made yet is named by server and database, never with a password. Cancel
// makes nothing and leaves every file as it was.
TEST_P(ManagementRunTest, ADataSetUpNamesTheDatabaseItWouldMakeAndCancelMakesNothing)
{
    copyShippedFiles();
    installShippedFiles(MasterFiles + QStringList{"Soltena.ini", "SoltenaPrt.inp"});
    QString named = database; // what FileLabelDB reads
    if (!onServer()) {
        writeDatabase(QStringLiteral("2.1.5"));
        addPatient();
        const QByteArray whole = readBytes(QStringLiteral("Soltena.ini"));
        writeBytes(QStringLiteral("Soltena.ini"), whole.left(whole.indexOf("\nFileLabelDB=") + 1 + 21));
        boxes.expectContaining(QStringLiteral("項目= FileLabelDB    値= 「.\\Label_」"), platform::vbYes, MsgTitleNormal);
        named = QStringLiteral(".\\Label_");
    }
    const QMap<QString, QByteArray> before = folderFiles();
    ASSERT_TRUE(startUp());
    boxes.verifyAllShown();
    ASSERT_EQ(iniFileLabelDB, named);
    ASSERT_EQ(DataMenuOp, ManageOp_Setup);

    expectNothing(QStringLiteral("パラメータ"));
    expectNothing(QStringLiteral("共通フォーマット"));
    const QString shown = databaseNamed(named);
    boxes.expect(dataConfirmation(QStringLiteral("初期設定"), shown), platform::vbCancel, MsgTitleNormal,
                 platform::vbInformation | platform::vbOKCancel);
    window->cmdStart_Click();
    boxes.verifyAllShown();
    if (onServer()) {
        // postgresql:///<database>?host=<folder>&user=<user>: the server's folder and the database.
        const QString name = named.section(u'?', 0, 0).section(u'/', -1), host = named.section(QStringLiteral("host="), 1).section(u'&', 0, 0);
        EXPECT_TRUE(shown.contains(name) && shown.contains(host)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("password"))) << shown.toStdString();
    } else {
        EXPECT_EQ(shown, path(QStringLiteral("Label_")));
    }
    EXPECT_FALSE(platform::databaseExists(named));
    EXPECT_EQ(folderFiles(), before); // the ward's own database among them, byte for byte
}

// A data operation looks for main programs first: one that runs is listed and nothing is done;
// the slot of one that stopped without signing off is confirmed gone and the run goes on.
TEST_P(ManagementRunTest, ADataOperationNeverRunsOverARunningTaskAndASlotLeftBehindIsConfirmedAway)
{
    writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
    writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.1.5"));
    writeDatabase(QStringLiteral("2.1.5"));
    addPatient();
    const QStringList kanja = rowsOf(database, QStringLiteral("tblKanja"));
    ASSERT_TRUE(startUp());
    // A main program of another workstation holds a patient (lock records of its own, as a process's).
    iniKanjaRockControl = 1;
    ComputerName = QStringLiteral("PC07");
    LKanjaRock_Open(1);
    QString no = QStringLiteral("2001");
    ASSERT_EQ(LKanjaRock_Control(1, QDateTime::currentDateTime(), no, {}), platform::True);
    ASSERT_EQ(LKanjaRock_Control(3, QDateTime::currentDateTime(), no, QStringLiteral("山田")), platform::True);

    window->optDataMenu(3).setValue(true);
    expectNothing(QStringLiteral("パラメータ"));
    expectNothing(QStringLiteral("共通フォーマット"));
    expectGroup(QStringLiteral("データ"), QStringLiteral("作成/初期化"), databaseNamed());
    boxes.expect(QStringLiteral("次の業務が動作中です。\r\n　PC07 (1)　患者番号 0000002001　山田\r\n"
                                "業務を終了してから、もう一度実行して下さい。"),
                 platform::vbOK, MsgTitleNormal)
        .expect(QStringLiteral("「データ」の作成/初期化を中断しました。\r\n\r\n"), platform::vbOK, SettingTitle);
    EXPECT_NE(expectEnd([&] { window->cmdStart_Click(); }), -1);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), kanja);
    EXPECT_FALSE(platform::databaseExists(platform::databaseBeside(database, QStringLiteral(".bak.2.1.5.001"))));

    // It registers again (the end of the run above signed this process's task off) and then stops
    // without signing off: its slot stays, its running mark goes.
    ASSERT_EQ(LKanjaRock_Control(1, QDateTime::currentDateTime(), no, {}), platform::True);
    ASSERT_EQ(LKanjaRock_Control(3, QDateTime::currentDateTime(), no, QStringLiteral("山田")), platform::True);
    KanjaRockSlotNo = 0;
    LKanjaRock_Open(6);
    ASSERT_TRUE(restart());
    window->optDataMenu(3).setValue(true);
    const auto choice = frmLDataInit().DataInitChoice();
    for (size_t i = 1; i < choice.size(); ++i) // the lock file alone
        choice[i]->setValue(0);
    expectNothing(QStringLiteral("パラメータ"));
    expectNothing(QStringLiteral("共通フォーマット"));
    expectGroup(QStringLiteral("データ"), QStringLiteral("作成/初期化"));
    boxes.expect(QStringLiteral("次の業務は動作していません。\r\n　PC07 (1)　患者番号 0000002001　山田\r\n"
                                "各コンピュータで業務が終了していることを確認しましたか？\r\n"
                                "（動作中の業務の排他を解除すると、同じ患者を二つの業務で編集するおそれがあります）"),
                 platform::vbYes, MsgTitleNormal);
    expectDone(); // confirmed once: the lock reset that follows asks no more
    window->cmdStart_Click();
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), kanja);
    if (onServer())
        EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanjaRock")).value(1), QStringLiteral("2||||||"));
    else
        EXPECT_EQ(readBytes(QStringLiteral("LKanjaRock.dat")), (QByteArray(70, '\0') + "\r\n").repeated(51));
}

// The main program itself runs on the installation as shipped (the claims off): a re-create of the
// data, and a lock reset, name it and change nothing; once it has ended the re-create runs.
TEST_P(ManagementRunTest, ARunningMainProgramIsNamedAndNothingIsMadeAnewUnderIt)
{
    copyShippedFiles();
    installShippedFiles(MasterFiles + QStringList{"Soltena.ini", "SoltenaPrt.inp"});
    writeDatabase(QStringLiteral("2.1.5"));
    addPatient();
    LabelMdb_Open(6);
    const QStringList kanja = rowsOf(database, QStringLiteral("tblKanja"));
    QProcess soltena;
    startMainProgram(soltena, {});
    ASSERT_TRUE(mainProgramRunning(soltena, onServer() ? database : path(QStringLiteral("Label_db.mdb"))));

    ASSERT_TRUE(startUp());
    window->optDataMenu(3).setValue(true);
    expectNothing(QStringLiteral("パラメータ"));
    expectNothing(QStringLiteral("共通フォーマット"));
    expectGroup(QStringLiteral("データ"), QStringLiteral("作成/初期化"), databaseNamed());
    boxes.expectContaining(QStringLiteral("次の業務が動作中です。\r\n　") + ComputerName + QStringLiteral("　Soltena　"),
                           platform::vbOK, MsgTitleNormal)
        .expect(QStringLiteral("「データ」の作成/初期化を中断しました。\r\n\r\n"), platform::vbOK, SettingTitle);
    EXPECT_NE(expectEnd([&] { window->cmdStart_Click(); }), -1);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), kanja);
    EXPECT_FALSE(platform::databaseExists(platform::databaseBeside(database, QStringLiteral(".bak.2.1.5.001"))));
    boxes.expectContaining(QStringLiteral("　Soltena　"), platform::vbOK, MsgTitleNormal);
    EXPECT_EQ(LKanjaRock_Reset(), platform::False);
    EXPECT_EQ(readBytes(QStringLiteral("LKanjaRock.dat")), QByteArray()); // made empty by the program, never written

    ::kill(static_cast<pid_t>(soltena.processId()), SIGTERM);
    ASSERT_TRUE(testing_support::awaitFinished(soltena, "Soltena after SIGTERM"));
    ASSERT_TRUE(restart());
    window->optDataMenu(3).setValue(true);
    expectNothing(QStringLiteral("パラメータ"));
    expectNothing(QStringLiteral("共通フォーマット"));
    expectGroup(QStringLiteral("データ"), QStringLiteral("作成/初期化"), databaseNamed());
    boxes.expectContaining(QStringLiteral("ラベルＤＢを作成／初期化しますか？"), platform::vbYes, MsgTitleNormal);
    expectDone();
    window->cmdStart_Click();
    EXPECT_TRUE(platform::databaseExists(platform::databaseBeside(database, QStringLiteral(".bak.2.1.5.001"))));
    EXPECT_TRUE(rowsOf(database, QStringLiteral("tblKanja")).isEmpty());
}

// An installation of today's program whose data are of 2.1.4 and hold one patient twice, once
// under its number typed short: the version-up of the data stops at the second. The database in
// use stays as it was, so the management program starts again and, once the duplicate is gone,
// completes the version-up.
TEST_P(ManagementRunTest, AStoppedDataVersionUpLeavesAWorkingInstallationAndRunsAgain)
{
    copyShippedFiles();
    installShippedFiles(MasterFiles + QStringList{"Soltena.ini", "SoltenaPrt.inp"});
    writeDatabase(QStringLiteral("2.1.4"));
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        const QStringList columns = db.TableDefinition(QStringLiteral("tblKanja")).fieldNames();
        for (const char *number : {"0000000001", "1"}) {
            const QVariantMap values{{"KanjaNo", number},      {"KanjaKanaName", "ﾔﾏﾀﾞ ﾊﾅｺ"}, {"KanjaName", "山田　花子"},
                                     {"UsePrintPara", 0},      {"LastModifiedDate", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))},
                                     {"LabelLastOutputDate", QDateTime(QDate(2024, 5, 7), QTime(10, 11, 12))}};
            QVariantList row;
            for (const QString &c : columns)
                row << values.value(c, QString());
            db.Insert(QStringLiteral("tblKanja"), columns, row);
        }
        db.Close();
    }
    const QStringList patients = rowsOf(database, QStringLiteral("tblKanja"));
    const QByteArray file = onServer() ? QByteArray() : readBytes(QStringLiteral("Label_db.mdb"));

    ASSERT_TRUE(startUp());
    ASSERT_EQ(DataMenuOp, ManageOp_VersionUp);
    expectNothing(QStringLiteral("パラメータ"));
    expectNothing(QStringLiteral("共通フォーマット"));
    expectGroup(QStringLiteral("データ"), QStringLiteral("バージョンアップ"), databaseNamed());
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100102  ｴﾗｰｺｰﾄﾞ= 3022)"), platform::vbCancel, MsgTitleError)
        .expect(QStringLiteral("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。"), platform::vbOK)
        .expect(QStringLiteral("「データ」のバージョンアップを中断しました。\r\n\r\n"), platform::vbOK, SettingTitle);
    EXPECT_NE(expectEnd([&] { window->cmdStart_Click(); }), -1);

    // The database in use as it was, its old-version copy beside it, and nothing half-built.
    const QString copy = platform::databaseBeside(database, QStringLiteral(".old.2.1.4.001"));
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), patients);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")), QStringList{"0000000000|2.1.4"});
    EXPECT_EQ(rowsOf(copy, QStringLiteral("tblKanja")), patients);
    if (onServer()) {
        EXPECT_EQ(buildingSchemas(), 0);
    } else {
        EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), file);
        EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb.old.2.1.4.001")), file);
        EXPECT_TRUE(QDir(path({})).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
    }

    // The clerk removes the patient's second entry; the next start offers the version-up again.
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        db.Execute(QStringLiteral("DELETE FROM tblKanja WHERE KanjaNo = ?"), {QStringLiteral("1")});
        db.Close();
    }
    ASSERT_TRUE(restart());
    ASSERT_EQ(DataMenuOp, ManageOp_VersionUp);
    expectNothing(QStringLiteral("パラメータ"));
    expectNothing(QStringLiteral("共通フォーマット"));
    expectGroup(QStringLiteral("データ"), QStringLiteral("バージョンアップ"), databaseNamed());
    expectDone();
    window->cmdStart_Click();

    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")), QStringList{"0000000000|2.1.5"});
    const QStringList carried = rowsOf(database, QStringLiteral("tblKanja"));
    ASSERT_EQ(carried.size(), 1);
    EXPECT_TRUE(carried.first().startsWith(QStringLiteral("0000000001|"))) << carried.first().toStdString();
    EXPECT_EQ(rowsOf(platform::databaseBeside(database, QStringLiteral(".old.2.1.4.002")), QStringLiteral("tblSystem")),
              QStringList{"0000000000|2.1.4"});
}

TEST_P(ManagementRunTest, BackupTablesTakeTheFirstFreeNumber)
{
    writeDatabase(QStringLiteral("2.1.5"));
    ASSERT_EQ(LabelMdb_Open(1), platform::True);
    for (const char *name : {"tblKanja_bak_001", "tblKanja_bak_003"}) {
        TblKanjaBakName = QString::fromLatin1(name);
        ASSERT_EQ(CreateTblKanja_Func(200102), platform::True);
    }
    EXPECT_EQ(GetTblKanjaBakName_Func(), QStringLiteral("tblKanja_bak_002"));
    ASSERT_EQ(CreateTblKanja_Func(200102), platform::True);
    EXPECT_EQ(GetTblKanjaBakName_Func(), QStringLiteral("tblKanja_bak_004"));
    EXPECT_EQ(TblKanjaBakName, QStringLiteral("tblKanja_bak_004"));
    EXPECT_EQ(GetTblLabelPrtBakName_Func(), QStringLiteral("tblLabelPrt_bak_001"));

    iniTblLabelBakExtend.clear();
    boxes.expect(QStringLiteral("（警告）旧ラベルテーブル（同バージョン）の名前の拡張子指定(iniTblLabelBakExtend)が、長さ０の文字列です。処理を中断します。"),
                 platform::vbOK, MsgTitleNormal);
    EXPECT_EQ(GetTblLabel01BakName_Func(), QString());
}

TEST_P(ManagementRunTest, AFullVersionUpCopiesTheFolderFirstAndCarriesEverythingOver)
{
    useProgramFolder(QStringLiteral("prog"));
    copyShippedFiles(QStringLiteral("prog"));
    QStringList parameters = readText(QStringLiteral("prog/Soltena.ini.org.2.1.5"));
    parameters.replaceInStrings(QStringLiteral("fixParameterVersion= 2.1.5"), QStringLiteral("fixParameterVersion= 2.1.4"));
    parameters.replaceInStrings(QStringLiteral("KensakuKikan= 31"), QStringLiteral("KensakuKikan= 62"));
    parameters.replaceInStrings(QStringLiteral("FileLabelDB= .\\Label_db.mdb"), QStringLiteral("FileLabelDB= ") + database);
    writeText(QStringLiteral("prog/Soltena.ini"), parameters);
    writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.1.4"));
    for (const QString &m : MasterFiles)
        writeText(QStringLiteral("prog/") + m, {QStringLiteral(";fixVersion = 2.1.4"), QStringLiteral("01/自分の/1")});
    writeDatabase(QStringLiteral("2.1.4"));
    addPatient(false);

    ASSERT_TRUE(startUp());
    ASSERT_EQ(ParameterMenuOp + PrtParameterMenuOp + DataMenuOp, 6);
    EXPECT_EQ(window->lblSignal.text(), QStringLiteral("バージョンアップを行います"));
    expectGroup(QStringLiteral("パラメータ"), QStringLiteral("バージョンアップ"));
    expectDone();
    expectGroup(QStringLiteral("共通フォーマット"), QStringLiteral("バージョンアップ"));
    expectDone();
    expectGroup(QStringLiteral("データ"), QStringLiteral("バージョンアップ"), databaseNamed());
    expectDone();
    window->cmdStart_Click();

    // The folder as it was before the run.
    EXPECT_EQ(readText(QStringLiteral("prog.old.2.1.4.001/Soltena.ini")), parameters);
    // A database file lies in the folder; a server database keeps its old-version copy on the server.
    EXPECT_EQ(platform::fileKind(QStringLiteral("..\\prog.old.2.1.4.001\\Label_db.mdb")) == platform::FileKind::Regular, !onServer());

    const QStringList now = readText(QStringLiteral("prog/Soltena.ini"));
    EXPECT_TRUE(now.contains(QStringLiteral("fixParameterVersion= 2.1.5")));
    EXPECT_TRUE(now.contains(QStringLiteral("KensakuKikan= 62")));
    EXPECT_EQ(readText(QStringLiteral("prog/Soltena.ini.old.2.1.4.001")), parameters);
    EXPECT_EQ(readText(QStringLiteral("prog/SoltenaPrt.inp")).value(0), QStringLiteral("0^-1^2.1.5^"));
    EXPECT_EQ(platform::fileKind(QStringLiteral("SoltenaPrt.inp.old.2.1.4.001")), platform::FileKind::Regular);
    EXPECT_EQ(readText(QStringLiteral("prog/LKa.txt")).last(), QStringLiteral("01/自分の/1"));
    EXPECT_TRUE(readText(QStringLiteral("prog/LKa.txt")).contains(QStringLiteral(";fixVersion = 2.1.5")));

    // The patient moved into the new database, which carries the new version.
    const QString copy = platform::databaseBeside(database, QStringLiteral(".old.2.1.4.001"));
    EXPECT_EQ(rowsOf(copy, QStringLiteral("tblSystem")), QStringList{"0000000000|2.1.4"});
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")), QStringList{"0000000000|2.1.5"});
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")).size(), 1);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), rowsOf(copy, QStringLiteral("tblKanja")));
}
