#include "main_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <sys/stat.h>

#include "mainwindow/KanjaRead.h"
#include "platform/files/paths.h"
#include "platform/print/printers.h"
#include "support/desk.h"
#include "support/jet3_writer.h"

using namespace main_testing;
using platform::True;

namespace {

// A program folder set up as system management leaves it: the shipped parameter, format and
// master files under their own names and a database of the program's version.
class StartUpTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        mainProgramInit();
        setProgramStarter([this](const QString &name, const QStringList &args) {
            started << (QStringList{name} + args);
            return qint64(4321);
        });
        setMciCommandDevice([](const QString &) { return 0; });
        platform::setModalRunner([](platform::Form &) {});
    }

    void TearDown() override
    {
        LabelMdb_Open(6);
        LKanjaRock_Open(6);
        mainWindowsRelease();
        setProgramStarter({});
        setMciCommandDevice({});
        ParameterToScreen_Hook = nullptr;
        SoltenaTest::TearDown();
    }

    void installShippedFiles(const QStringList &extraParameters = {})
    {
        const QDir ship(QStringLiteral(SOLTENA_SHIP_DIR));
        for (const QString &name : ship.entryList(QDir::Files)) {
            // The copies lose their ".org" ending; the other shipped files (the chime) keep their names.
            QString target = name;
            if (target.endsWith(QStringLiteral(".org.2.1.5")))
                target.chop(QStringLiteral(".org.2.1.5").size());
            QFile::remove(path(target));
            QFile::copy(ship.filePath(name), path(target));
        }
        if (!extraParameters.isEmpty()) {
            QStringList lines = readText(QStringLiteral("Soltena.ini"));
            lines << extraParameters;
            writeText(QStringLiteral("Soltena.ini"), lines);
        }
    }

    // Gives both paper records of the installed common format a width of 1E+14 twips, a size the
    // drawing cannot take.
    void paperWidthsBeyondTheDrawing()
    {
        QList<QByteArray> lines = readBytes(QStringLiteral("SoltenaPrt.inp")).split('\n');
        int papers = 0;
        for (QByteArray &line : lines) {
            if (!line.startsWith("1^00^") && !line.startsWith("2^00^"))
                continue;
            QList<QByteArray> fields = line.split('^');
            fields[4] = "99999999999999"; // kind, code, left, top, width
            line = fields.join('^');
            ++papers;
        }
        ASSERT_EQ(papers, 2);
        writeBytes(QStringLiteral("SoltenaPrt.inp"), lines.join('\n'));
    }

    void createDatabase(const QString &dataVersion, bool versionRow = true)
    {
        LabelMdb_Init();
        platform::Database db =
            platform::DBEngine::Workspaces(0).CreateDatabase(QStringLiteral(".\\Label_db.mdb"));
        db.AppendTableDef(TblSystem_Definition(LabelMdbTableNames.tblSystem));
        db.AppendTableDef(TblKanja_Definition(LabelMdbTableNames.tblKanja));
        db.AppendTableDef(TblLabel01_Definition(LabelMdbTableNames.tblLabel01));
        db.AppendTableDef(TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt));
        if (versionRow)
            db.Execute(QStringLiteral("INSERT INTO tblSystem (ManageNo, DataVersion) VALUES (?, ?)"),
                       {SystemVersionManageNo, dataVersion});
        db.Close();
    }

    // A new patient opened through the number box, its names typed.
    void newPatientTyped(const QString &no, const QString &kana, const QString &name)
    {
        FrmMain &m = frmMain();
        m.txtKanjaNo.setText(no);
        int enter = platform::vbKeyReturn;
        m.txtKanjaNo_KeyDown(enter, 0);
        ASSERT_EQ(KanjaMode, KanjaMode_New);
        m.txtKanjaKanaName.setText(kana);
        m.txtKanjaName.setText(name);
    }

    // Runs start-up; the exit code when it ended the program, -1 when it completed.
    int startUp()
    {
        return expectEnd([] { frmMain().Form_Load(); });
    }

    // Record numbers of the lock file's slots that hold a task.
    QList<int> takenSlots()
    {
        QList<int> taken;
        LKanjaRock_Open(1);
        for (int n = KanjaRockSlotFirst; n <= KanjaRockSlotLast; ++n) {
            LKanjaRock_Get(n);
            if (platform::Val(KanjaRockSlot.TaskSeq) != 0)
                taken << n;
        }
        LKanjaRock_Open(6);
        return taken;
    }

    // Starts the main program itself in the test folder, as the clerk starts it; offscreen unless
    // the environment of a desk is given.
    void startProgram(QProcess &program, const QProcessEnvironment &desk = {})
    {
        if (!QFile::exists(path(QStringLiteral("Soltena")))) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(SOLTENA_PROGRAM), path(QStringLiteral("Soltena"))));
        }
        QProcessEnvironment env = desk.isEmpty() ? QProcessEnvironment::systemEnvironment() : desk;
        if (desk.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Killed in the middle of its run, the program keeps the desktop's caches: not a leak of its own.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QStringLiteral("/"));
        program.start(path(QStringLiteral("Soltena")), {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    QList<QStringList> started;
};

TEST_F(StartUpTest, FirstStartOffersTheHandOverToSystemManagement)
{
    CommandLineArguments = {QStringLiteral("/U=qj")};
    const QString question = QStringLiteral("インストール後の初めての起動を検出しました。\r\n"
                                            "初めての起動であれば、このまま処理を継続して下さい。\r\n"
                                            "ソルテナのシステム設定を継続しますか？");
    boxes.expect(question, platform::vbNo, MsgTitleNormal);
    EXPECT_EQ(startUp(), 0);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("LKanjaRock.dat")))); // nothing touched

    mainWindowsRelease();
    boxes.expect(question, platform::vbYes, MsgTitleNormal);
    EXPECT_EQ(startUp(), 0);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], (QStringList{QStringLiteral(".\\Admintra.exe"), QStringLiteral("/CA=label"),
                                       QStringLiteral("/I=") + platform::absolutePath(QStringLiteral(".\\Soltena.ini"))}));
}

// A database server that refuses, never answers, rejects the login or is named with a password is
// no missing database: its box names the cause, its number and the location without a password,
// within seconds; Cancel ends the start with nothing offered and nothing written.
TEST_F(StartUpTest, ADatabaseServerThatCannotBeUsedIsReportedAsWhatItIsAndNothingIsSetUp)
{
    const testing_support::SilentHost silent;
    for (const testing_support::UnusableDatabase &c : testing_support::unusableDatabases(silent)) {
        SCOPED_TRACE(c.what.toStdString());
        mainWindowsRelease();
        mainProgramInit();
        started.clear();
        installShippedFiles({QStringLiteral("FileLabelDB= ") + c.location});
        const testing_support::PasswordFile passwords(path(QStringLiteral("pgpass")), c.passwords);
        const QMap<QString, QByteArray> before = folderFiles();
        boxes.expectContaining(c.cause, platform::vbCancel, MsgTitleError);
        boxes.expect(QStringLiteral("（警告）ラベルＤＢのオープンに失敗しました。\r\n\r\n処理を中断します。"), platform::vbOK,
                     MsgTitleNormal);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(startUp(), 0);
        EXPECT_LT(clock.elapsed(), 15000);
        const QString box = boxes.log().at(boxes.log().size() - 2).text;
        EXPECT_TRUE(box.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ= %1)").arg(c.error))) << box.toStdString();
        EXPECT_TRUE(box.contains(platform::databaseShownName(c.location))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("s3cret"))) << box.toStdString();
        EXPECT_TRUE(started.isEmpty()); // no hand-over to the set-up
        EXPECT_EQ(folderFiles(), before);
    }
}

TEST_F(StartUpTest, RefusesFilesOfANewerVersionAndADatabaseWithoutItsVersionRow)
{
    // Versions compare as texts: 2.1.6 is newer, while 2.1.10 would count as older.
    installShippedFiles({QStringLiteral("fixParameterVersion= 2.1.6")});
    createDatabase(QStringLiteral("2.1.5"));
    boxes.expectContaining(QStringLiteral("（エラー）パラメータファイルのバージョンがプログラムのバージョンを上まわっています。"),
                           platform::vbOK, MsgTitleNormal);
    EXPECT_EQ(startUp(), 0);
    EXPECT_TRUE(started.isEmpty());

    mainWindowsRelease();
    mainProgramInit();
    installShippedFiles();
    QFile::remove(path(QStringLiteral("Label_db.mdb")));
    createDatabase(QStringLiteral("2.1.5"), false);
    boxes.expectContaining(QStringLiteral("「データバージョン情報レコード」が存在しません。"), platform::vbOK, MsgTitleNormal);
    EXPECT_EQ(startUp(), 0);
}

// The database file of an installation of the original programs, of this very version, is only
// read: the clerk is offered the data version-up, which carries it into a database of this
// system, and the file stays as it was.
TEST_F(StartUpTest, AnOriginalInstallationsDatabaseLeadsToTheDataVersionUp)
{
    installShippedFiles();
    testing_support::JetTable system = testing_support::jetTableOf(TblSystem_Definition(QStringLiteral("tblSystem")));
    system.rows = {{SystemVersionManageNo, QStringLiteral("2.1.5")}};
    testing_support::JetTable kanja = testing_support::jetTableOf(TblKanja_Definition(QStringLiteral("tblKanja")));
    const QByteArray original = testing_support::jet3Database({system, kanja});
    writeBytes(QStringLiteral("Label_db.mdb"), original);
    boxes.expect(QStringLiteral("データベースファイルのバージョンが低い状態です。\r\n"
                                "バージョンアップ後の初めてのデータバージョンアップであれば、このまま処理を継続して下さい。\r\n"
                                "データのバージョンアップ作業を継続しますか？"),
                 platform::vbYes, MsgTitleNormal);
    EXPECT_EQ(startUp(), 0);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].value(0), QStringLiteral(".\\Admintra.exe"));
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), original);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("LKanjaRock.dat"))));
}

TEST_F(StartUpTest, FullStartRegistersTheTaskFillsTheWindowsAndShutDownSignsOff)
{
    installShippedFiles({QStringLiteral("KanjaRockControl= 1")});
    createDatabase(QStringLiteral("2.1.5"));
    ASSERT_EQ(LabelMdb_Open(1), True);
    LtblKanja_Record(RecordOpe_Clear);
    KanjaRecord.KanjaNo = QStringLiteral("0000000001");
    KanjaRecord.KanjaKanaName = QStringLiteral("ｱｵｷ");
    KanjaRecord.KanjaName = QStringLiteral("青木");
    QString no = KanjaRecord.KanjaNo;
    ASSERT_EQ(LtblKanja_Access(DbAccess_Insert, 0, no, {}, {}, 0), True);
    LabelMdb_Open(6);
    ComputerName.clear();

    EXPECT_EQ(startUp(), -1);
    FrmMain &m = frmMain();
    EXPECT_TRUE(m.tmrTimer0.isEnabled());
    EXPECT_EQ(KanjaRockUseF, -1);
    ASSERT_NE(KanjaRockSlotNo, 0);
    EXPECT_TRUE(m.windowTitle().contains(QStringLiteral(" (1)   ﾊﾟﾗﾒｰﾀ= ")));
    EXPECT_EQ(frmFindAll().lstKanjaAll.listCount(), 1);
    EXPECT_GT(frmLabelInput().cboKanjaBloodGroup.listCount(), 0);
    EXPECT_GT(frmLabelInput().cboKanjaSex.listCount(), 0);
    EXPECT_EQ(KanjaMode, KanjaMode_None);
    EXPECT_FALSE(m.cmdWrite.isEnabled());
    EXPECT_TRUE(frmLCurrentView().isVisible());
    EXPECT_EQ(LN_TabKey[2], QStringLiteral("LN_String"));

    // Exit with changed parameters: one question; No saves nothing and the program ends signed off.
    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
    ParameterToScreen_Sub();
    const QByteArray before = readBytes(QStringLiteral("Soltena.ini"));
    boxes.expect(QStringLiteral("「パラメータ」が変更されています。\r\n新しい設定を上書き保存しますか？　　　  "),
                 platform::vbNo, MsgTitleNormal);
    const int slot = KanjaRockSlotNo;
    EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), 0);
    EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")), before);
    EXPECT_EQ(LabelMdbOpenF, platform::False);
    LKanjaRock_Open(1);
    LKanjaRock_Get(slot);
    EXPECT_EQ(platform::Val(KanjaRockSlot.TaskSeq), 0); // the slot is free again
}

// The side windows follow the main window in both layouts, the change notice can raise lamp 0,
// and the input window docked below keeps the empty caption it was given.
TEST_F(StartUpTest, SideWindowsDockBelowTheMovedMainWindow)
{
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        // A display window small enough for the docked windows to fit the screen below the moved main window.
        installShippedFiles({QStringLiteral("ExecutiveType= %1").arg(layout), QStringLiteral("frmLabelDisplay_Width= 9000"),
                             QStringLiteral("frmLabelDisplay_Height= 1500")});
        createDatabase(QStringLiteral("2.1.5"));
        ASSERT_EQ(startUp(), -1);
        FrmMain &m = frmMain();
        EXPECT_EQ(SubForms.picLBColorLamp0.data(), &frmLabelInput().picLBColorLamp(0));

        platform::Move(m, platform::Left(m) + 600, platform::Top(m) + 450);
        m.Form_MouseMove(0, 0, 0, 0);
        QWidget &docked = layout != 0 ? static_cast<QWidget &>(frmLabelInput()) : frmLCurrentView();
        const double pixel = platform::TwipsPerPixelY();
        const double overlap = layout != 0 ? 20 : 0;
        EXPECT_NEAR(platform::Top(docked), platform::Top(m) + platform::Height(m) - overlap, pixel);
        EXPECT_NEAR(platform::Left(docked), platform::Left(m), pixel);
        EXPECT_NEAR(platform::Top(frmLabelDisplay()), platform::Top(docked) + platform::Height(docked), pixel);
        EXPECT_NEAR(platform::Left(frmLabelDisplay()), platform::Left(m), pixel);
        // A main window moved to the foot of the screen: the docked windows stay on the screen.
        const QRect area = platform::availableArea(m);
        platform::Move(m, platform::Left(m), platform::toTwipsY(area.bottom() + 1) - platform::Height(m));
        m.Form_MouseMove(0, 0, 0, 0);
        for (QWidget *w : {&docked, static_cast<QWidget *>(&frmLabelDisplay())})
            EXPECT_TRUE(area.contains(w->frameGeometry())) << w->windowTitle().toStdString();
        if (layout != 0) {
            EXPECT_TRUE(frmLabelInput().windowTitle().isEmpty());
            ASSERT_NE(frmLabelInput().windowHandle(), nullptr);
            EXPECT_EQ(frmLabelInput().windowHandle()->title(), QStringLiteral(" ")); // not the program's name
        }
        LabelMdb_Open(6);
        LKanjaRock_Open(6);
        mainWindowsRelease();
        mainProgramInit();
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
    }
}

// The idle limit passed: the relay is started in wait mode and the program closes.
TEST_F(StartUpTest, IdleTimerRestartsThroughTheRelay)
{
    installShippedFiles({QStringLiteral("LabelEndTime= 5"), QStringLiteral("UpdateWord1= w1")});
    createDatabase(QStringLiteral("2.1.5"));
    CommandLineArguments = {QStringLiteral("/U=w1")};
    ASSERT_EQ(startUp(), -1);
    EXPECT_EQ(UpdateMode, 1);
    FrmMain &m = frmMain();
    const QDateTime now = QDateTime::currentDateTime();
    LastActionTime = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(-5 * 60);
    m.tmrTimer0_Timer(); // five minutes are not more than five
    EXPECT_TRUE(started.isEmpty());
    LastActionTime = LastActionTime.addSecs(-60);
    EXPECT_EQ(expectEnd([&] { m.tmrTimer0_Timer(); }), 0);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].first(), QStringLiteral(".\\Relaydex.exe"));
    EXPECT_TRUE(started[0].contains(QStringLiteral("/S=wait")));
    EXPECT_FALSE(started[0].join(u' ').contains(QStringLiteral("w1"))); // the word goes in the environment
    EXPECT_EQ(UpdateWord_Current(), QStringLiteral("w1"));
}

// An empty or binary parameter file is broken, not an older installation: the program says so,
// offers no version-up and leaves the file as it is.
TEST_F(StartUpTest, ABrokenParameterFileIsReportedAndKept)
{
    const QByteArray binary("\x00\x01\xff\xfe\x89PNG\r\n\x1a\n\x00\x00", 14);
    for (const QByteArray &content : {QByteArray(), binary}) {
        mainWindowsRelease();
        mainProgramInit();
        installShippedFiles();
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
        createDatabase(QStringLiteral("2.1.5"));
        writeBytes(QStringLiteral("Soltena.ini"), content);
        boxes.expectContaining(QStringLiteral("パラメータファイルが壊れています。"), platform::vbOK, MsgTitleNormal);
        EXPECT_EQ(startUp(), 0);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")), content);
    }
}

// A database a re-create left without one of its tables: the start says which and ends through
// its shut-down, with no window opened on it and no box of a failed read.
TEST_F(StartUpTest, ADatabaseWithoutATableItNeedsEndsTheStartNamingIt)
{
    const QString location = testing_support::testDatabaseLocation();
    if (location.isEmpty())
        GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
    for (const char *missing : {"tblKanja", "tblLabel01", "tblLabelPrt"}) {
        SCOPED_TRACE(missing);
        mainWindowsRelease();
        mainProgramInit();
        installShippedFiles({QStringLiteral("FileLabelDB= ") + location});
        if (platform::databaseExists(location))
            platform::removeDatabase(location);
        platform::Database db = platform::DBEngine::Workspaces(0).CreateDatabase(location);
        for (const platform::TableDef &def : {TblSystem_Definition(LabelMdbTableNames.tblSystem), TblKanja_Definition(LabelMdbTableNames.tblKanja),
                                    TblLabel01_Definition(LabelMdbTableNames.tblLabel01),
                                    TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt)})
            if (def.name != QLatin1String(missing))
                db.AppendTableDef(def);
        db.Execute(QStringLiteral("INSERT INTO tblSystem (ManageNo, DataVersion) VALUES (?, ?)"),
                   {SystemVersionManageNo, QStringLiteral("2.1.5")});
        db.Close();
        boxes.expect(QStringLiteral("（警告）ラベルＤＢにテーブル '%1' が存在しません。\r\n"
                                    "システム管理の「データ作成/初期化」などで、テーブルを作成して下さい。\r\n処理を中断します。")
                         .arg(QString::fromLatin1(missing)),
                     platform::vbOK, MsgTitleNormal);
        EXPECT_EQ(startUp(), 0);
        boxes.verifyAllShown();
        EXPECT_FALSE(frmMain().isVisible());
        EXPECT_TRUE(started.isEmpty());
    }
}

// A folder or FIFO under the name of the parameter file, the database or a master file is no
// absent file: no first-start question, no wait in open(); its box names it with 75 and Cancel ends
// the start with nothing handed over.
TEST_F(StartUpTest, ANameThatIsNoRegularFileIsRefusedNamedAndNeverTakenForAbsent)
{
    struct Case {
        const char *name;
        bool fifo;
        const char *context; // the box's numbers
        QStringList after;   // the boxes that follow Cancel
    };
    const QString dbFailed = QStringLiteral("（警告）ラベルＤＢのオープンに失敗しました。\r\n\r\n処理を中断します。");
    for (const Case &c : {Case{"Soltena.ini", false, "(ﾌｧｲﾙNo= 101", {}}, Case{"Soltena.ini", true, "(ﾌｧｲﾙNo= 101", {}},
                          Case{"Label_db.mdb", false, "(ﾌｧｲﾙNo= 1001", {dbFailed}},
                          Case{"Label_db.mdb", true, "(ﾌｧｲﾙNo= 1001", {dbFailed}},
                          Case{"LKa.txt", true, "(ﾌｧｲﾙNo= 151  ｴﾗｰｺｰﾄﾞ= 75)", {}}}) {
        SCOPED_TRACE(std::string(c.name) + (c.fifo ? " fifo" : " folder"));
        mainWindowsRelease();
        mainProgramInit();
        started.clear();
        installShippedFiles();
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
        createDatabase(QStringLiteral("2.1.5"));
        const QByteArray name = QFile::encodeName(path(QString::fromLatin1(c.name)));
        QFile::remove(path(QString::fromLatin1(c.name)));
        ASSERT_EQ(c.fifo ? ::mkfifo(name.constData(), 0600) : ::mkdir(name.constData(), 0700), 0);
        boxes.expectContaining(QStringLiteral("ファイル名＝ ") + path(QString::fromLatin1(c.name)), platform::vbCancel,
                               MsgTitleError);
        for (const QString &box : c.after)
            boxes.expect(box, platform::vbOK, MsgTitleNormal);
        const size_t shown = boxes.log().size();
        EXPECT_EQ(startUp(), 0);
        boxes.verifyAllShown();
        const QString box = boxes.log().size() > shown ? boxes.log()[shown].text : QString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.context)) && box.contains(u"75)")) << box.toStdString();
        EXPECT_TRUE(started.isEmpty());
        ::rmdir(name.constData());
        ::unlink(name.constData());
    }
}

// The real program with a FIFO named as the department file: it never waits in open(), shows its
// box, and a SIGTERM ends it through its shut-down.
TEST_F(StartUpTest, AFifoNamedAsAMasterFileNeverHoldsTheRealProgram)
{
    installShippedFiles();
    QFile::remove(path(QStringLiteral("Label_db.mdb")));
    createDatabase(QStringLiteral("2.1.5"));
    QFile::remove(path(QStringLiteral("LKa.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("LKa.txt"))).constData(), 0600), 0);
    QProcess program;
    startProgram(program);
    // The database is open before the master files are read: from then on the program is at them.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(program.processId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (fd.symLinkTarget().endsWith(QStringLiteral("Label_db.mdb")))
                    return true;
            return false;
        },
        60000));
    QTest::qWait(2000);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not end on SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
}

// Shutdown, logout and Ctrl+C end the program through its shut-down: its slot is free again.
TEST_F(StartUpTest, SignalsEndTheProgramWithItsTaskSignedOff)
{
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signo);
        QFile::remove(path(QStringLiteral("Soltena")));
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
        installShippedFiles({QStringLiteral("KanjaRockControl= 1")});
        createDatabase(QStringLiteral("2.1.5"));
        QProcess program;
        startProgram(program);
        ASSERT_TRUE(QTest::qWaitFor([&] { return takenSlots().size() == 1; }, 60000))
            << program.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(program.processId()), signo);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 128 + signo);
        EXPECT_EQ(takenSlots(), QList<int>());
    }
}

// A common format whose paper the drawing cannot take once ended every start with an abort in
// the current view's resize: the real program now shows its box and stays until it is told to end.
TEST_F(StartUpTest, AnErrorInAnEventShowsItsBoxInsteadOfEndingTheProgram)
{
    installShippedFiles({QStringLiteral("KanjaRockControl= 1")});
    createDatabase(QStringLiteral("2.1.5"));
    paperWidthsBeyondTheDrawing();
    QProcess program;
    startProgram(program);
    // The box waits for its answer; the program has not ended (an abort came within a second).
    EXPECT_FALSE(program.waitForFinished(15000)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM) << program.readAllStandardError().toStdString();
    EXPECT_EQ(takenSlots(), QList<int>());
}

} // namespace

TEST_F(StartUpTest, ALabelSizeTheDrawingCannotTakeIsRefusedByTheReaderAndTheStartGoesOn)
{
    // The common format of a set-up folder with its paper widths made 1E+14 twips.
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    paperWidthsBeyondTheDrawing();
    for (int paper = 0; paper < 2; ++paper)
        boxes.expectContaining(QStringLiteral("オーバーフローしました。"), platform::vbCancel, MsgTitleError);
    EXPECT_EQ(startUp(), -1);
    boxes.verifyAllShown();
    for (const char *key : {"100", "200"})
        EXPECT_LE(colLabelPrtPaper.Item(QString::fromLatin1(key))->Width, LabelPrtLengthMax) << key;
}

// Every control the windows shown at start-up show lies inside its window, in both layouts.
TEST_F(StartUpTest, StartUpWindowsShowEveryControlInside)
{
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        installShippedFiles({QStringLiteral("ExecutiveType= %1").arg(layout)});
        createDatabase(QStringLiteral("2.1.5"));
        ASSERT_EQ(startUp(), -1);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            for (QWidget *child : w->findChildren<QWidget *>()) {
                if (!child->isVisibleTo(w) || child->isWindow())
                    continue;
                const QRect inWindow(child->mapTo(w, QPoint(0, 0)), child->size());
                EXPECT_TRUE(w->rect().contains(inWindow))
                    << w->windowTitle().toStdString() << " " << child->metaObject()->className();
            }
        }
        LabelMdb_Open(6);
        LKanjaRock_Open(6);
        mainWindowsRelease();
        mainProgramInit();
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
    }
}

namespace {

// Ten minutes ago, twice the idle limit of the tests below.
void longIdle() { LastActionTime = QDateTime::currentDateTime().addSecs(-10 * 60); }

} // namespace

// Every key press and mouse click in any window is activity, and the idle restart never drops work:
// with typed patient edits, pending parameters or a modal window open it waits; once the work is
// saved it comes.
TEST_F(StartUpTest, TheIdleRestartWaitsForTheClerksWork)
{
    installShippedFiles({QStringLiteral("LabelEndTime= 5")});
    createDatabase(QStringLiteral("2.1.5"));
    ASSERT_EQ(startUp(), -1);
    FrmMain &m = frmMain();
    m.Show();
    const auto recent = [] { return LastActionTime.secsTo(QDateTime::currentDateTime()) < 60; };
    longIdle();
    QTest::keyClick(&frmLabelInput().txtBedNo, Qt::Key_1);
    EXPECT_TRUE(recent());
    longIdle();
    QTest::mouseClick(&frmLabelDisplay().txtLastModifiedDate, Qt::LeftButton);
    EXPECT_TRUE(recent());
    longIdle();
    QTest::keyClick(&m.txtKanjaNo, Qt::Key_2);
    EXPECT_TRUE(recent());

    // A new patient with a typed name.
    newPatientTyped(QStringLiteral("11"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"));
    longIdle();
    EXPECT_EQ(expectEnd([&] { m.tmrTimer0_Timer(); }), -1);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ﾔﾏﾀﾞ"));
    m.cmdWrite_Click();
    ASSERT_EQ(KanjaMode, KanjaMode_None);
    platform::Recordset saved = LabelMdbDatabase.OpenRecordset(
        QStringLiteral("SELECT KanjaKanaName FROM tblKanja WHERE KanjaNo = ?"), {QStringLiteral("0000000011")});
    ASSERT_FALSE(saved.Eof());
    EXPECT_EQ(saved.Fields(QStringLiteral("KanjaKanaName")).toString(), QStringLiteral("ﾔﾏﾀﾞ"));

    // Pending parameter changes.
    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
    ParameterToScreen_Sub();
    longIdle();
    EXPECT_EQ(expectEnd([&] { m.tmrTimer0_Timer(); }), -1);
    colLabeliniRenew.Clear();
    ParameterToScreen_Sub();

    // The parameter screen open in front of the clerk.
    bool waited = false;
    platform::setModalRunner([&](platform::Form &) {
        longIdle();
        waited = expectEnd([&] { m.tmrTimer0_Timer(); }) == -1;
    });
    m.mnuLPSet_KanjaNo_Click();
    platform::setModalRunner([](platform::Form &) {});
    EXPECT_TRUE(waited);
    EXPECT_TRUE(started.isEmpty());

    // Nothing left to lose: the restart comes.
    longIdle();
    EXPECT_EQ(expectEnd([&] { m.tmrTimer0_Timer(); }), 0);
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].contains(QStringLiteral("/S=wait")));
}

// A parameter file value that sizes or indexes something later is bounded where the file is read:
// refused with a box naming the key, the key keeps its value.
TEST_F(StartUpTest, ValuesThatSizeOrIndexAreBoundedWhereTheParameterFileIsRead)
{
    installShippedFiles({QStringLiteral("KanjaNoLen= 12"), QStringLiteral("LPreViewLZoom0= 30000"),
                         QStringLiteral("NPreViewNZoom_Default= 0")});
    createDatabase(QStringLiteral("2.1.5"));
    const int16_t len = iniKanjaNoLen, zoom = iniLPreViewLZoom[0], nZoom = iniNPreViewNZoom_Default;
    for (const char *line : {"パラメータ項目　KanjaNoLen　の変数は、1～10の範囲で設定して下さい。",
                             "パラメータ項目　LPreViewLZoom0　の変数は、0～1000の範囲で設定して下さい。",
                             "パラメータ項目　NPreViewNZoom_Default　の変数は、1～1000の範囲で設定して下さい。"})
        boxes.expectContaining(QString::fromUtf8(line), platform::vbOK, MsgTitleError);
    ASSERT_EQ(startUp(), -1);
    EXPECT_EQ(iniKanjaNoLen, len);
    EXPECT_EQ(iniLPreViewLZoom[0], zoom);
    EXPECT_EQ(iniNPreViewNZoom_Default, nZoom);
    EXPECT_EQ(NPreViewNZoom_Current, nZoom);
}

// Start positions at start-up follow the print runs' rule: an empty printer name is the default
// printer, so a kind named by the default printer's name shares its sheet with the other.
TEST_F(StartUpTest, StartPositionsFollowThePrintRunsPrinterRule)
{
    installShippedFiles({QStringLiteral("PrDI_DeviceName= ") + platform::defaultPrinterName(),
                         QStringLiteral("PrNP_DeviceName= "), QStringLiteral("PSNP_StartLine= 3"),
                         QStringLiteral("PSDI_StartLine= 3")});
    createDatabase(QStringLiteral("2.1.5"));
    ASSERT_EQ(startUp(), -1);
    ASSERT_TRUE(PrinterShared());
    EXPECT_EQ(PrintPositionState.Shared_NextRow, 2);
    EXPECT_EQ(PrintPositionState.Shared_NextCol, 0);

    // The first name plates print on row 3, not onto the used rows above it.
    FrmMain &m = frmMain();
    newPatientTyped(QStringLiteral("12"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木"));
    frmLabelInput().txtNP_OutputSuIn.setText(QStringLiteral("1"));
    const auto paper = colLabelPrtPaper.Item(QStringLiteral("100"));
    m.mnuFileNamePlatePrint_Click();
    platform::Printer().KillDoc();
    EXPECT_EQ(PrintPositionState.NP_OriginY, platform::CLng(float(paper->Height + paper->HeightGap) * 2 + paper->Top));
}

namespace {

// The windows a program shows at a desk, as a list for messages.
std::string listed(const QList<testing_support::Desk::Window> &shown)
{
    QString list;
    for (const auto &w : shown)
        list += QStringLiteral("%1: %2,%3 %4x%5\n")
                    .arg(w.title)
                    .arg(w.frame.x())
                    .arg(w.frame.y())
                    .arg(w.frame.width())
                    .arg(w.frame.height());
    return list.toStdString();
}

// Each window wholly on the screen, none over another but for the input window docked below the
// main window in layout 1, which may lie on the main window's frame but not on its area. The main
// window's area comes back.
void expectSideBySide(const QList<testing_support::Desk::Window> &shown, int layout, QRect &mainArea)
{
    const QRect screen(0, 0, 1366, 768);
    const auto main = std::find_if(shown.begin(), shown.end(),
                                   [](const auto &w) { return w.title.startsWith(QStringLiteral("ソルテナ //")); });
    ASSERT_NE(main, shown.end()) << listed(shown);
    mainArea = main->client;
    for (const auto &w : shown) {
        EXPECT_TRUE(screen.contains(w.frame)) << listed(shown);
        for (const auto &other : shown) {
            if (&other == &w || !w.frame.intersects(other.frame))
                continue;
            // The docked input window has no title of its own.
            const bool dock = layout == 1 && (&w == &*main || &other == &*main) &&
                              (w.title.trimmed().isEmpty() || other.title.trimmed().isEmpty());
            EXPECT_TRUE(dock) << w.title.toStdString() << " / " << other.title.toStdString() << "\n" << listed(shown);
            EXPECT_FALSE(w.frame.intersected(other.frame).intersects(main->client)) << listed(shown);
        }
    }
}

} // namespace

// At a desk of 1366 x 768 with a window manager, in both layouts, the windows shown at start-up
// stand by the frames the window manager draws: each wholly on the screen and none over another,
// but for the input window docked below the main window, which may lie on the main window's lower
// border but never on its area (the status bar shows the written PDF's path). So they stay once
// the pointer over the main window has docked the side windows again.
TEST_F(StartUpTest, AtASmallDeskTheWindowsStandBesideEachOtherByTheirFrames)
{
    if (!testing_support::Desk::toolsPresent())
        GTEST_SKIP() << "no virtual X server and window manager (scripts/install-deps installs them)";
    testing_support::Desk desk;
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        installShippedFiles({QStringLiteral("ExecutiveType= %1").arg(layout)});
        createDatabase(QStringLiteral("2.1.5"));
        QProcess program;
        startProgram(program, desk.environment());
        QList<testing_support::Desk::Window> shown = desk.settledWindows(program.processId(), 6);
        ASSERT_EQ(shown.size(), 6) << listed(shown) << program.readAllStandardError().toStdString();
        QRect mainArea;
        expectSideBySide(shown, layout, mainArea);
        ASSERT_FALSE(mainArea.isEmpty());

        desk.movePointer(mainArea.center());
        shown = desk.settledWindows(program.processId(), 6);
        SCOPED_TRACE("docked again");
        expectSideBySide(shown, layout, mainArea);

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(30000));
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
    }
}
