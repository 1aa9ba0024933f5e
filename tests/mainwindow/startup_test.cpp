#include "shipped_folder.h"

#include <QApplication>
#include <QScrollArea>
#include <QDeadlineTimer>
#include <QDir>
#include <QUrl>
#include <QScopeGuard>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QWindow>

#include <csignal>
#include <functional>
#include <optional>

#include <sys/stat.h>

#include "mainwindow/KanjaRead.h"
#include "platform/files/paths.h"
#include "platform/print/printers.h"
#include "support/database_server.h"
#include "support/desk.h"
#include "support/file_size_limit.h"
#include "support/jet3_writer.h"
#include "support/way_out.h"
#include "support/waits.h"

using namespace main_testing;
using platform::True;
using testing_support::listed;

namespace {

// A program folder set up as system management leaves it: the shipped parameter, format and
// master files under their own names and a database of the program's version.
class StartUpTest : public ShippedFolderTest {
protected:
    // A new start of the main program in a folder as system management leaves it.
    void freshInstallation()
    {
        mainWindowsRelease();
        mainProgramInit();
        started.clear();
        installShippedFiles();
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
        createDatabase(QStringLiteral("2.1.5"));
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

    // Patient 0000000001 (ｱｵｷ, 青木) in the database.
    void storePatient()
    {
        ASSERT_EQ(LabelMdb_Open(1), True);
        LtblKanja_Record(RecordOpe_Clear);
        KanjaRecord.KanjaNo = QStringLiteral("0000000001");
        KanjaRecord.KanjaKanaName = QStringLiteral("ｱｵｷ");
        KanjaRecord.KanjaName = QStringLiteral("青木");
        QString no = KanjaRecord.KanjaNo;
        ASSERT_EQ(LtblKanja_Access(DbAccess_Insert, 0, no, {}, {}, 0), True);
        LabelMdb_Open(6);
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

// A hand-over whose program is missing is told as what it is: the box names the missing file and
// carries no word about the format's pictures, a hint that belongs to the pictures' step alone.
TEST_F(StartUpTest, AHandOverThatCannotStartIsToldWithoutTheHintOfThePictures)
{
    CommandLineArguments = {QStringLiteral("/U=qj")};
    const QString missing = path(QStringLiteral("Admintra"));
    setProgramStarter([&](const QString &, const QStringList &) -> qint64 {
        throw platform::PlatformError::onFile(platform::errFileNotFound, missing);
    });
    boxes.expectContaining(QStringLiteral("ソルテナのシステム設定を継続しますか？"), platform::vbYes, MsgTitleNormal);
    boxes.expectContaining(QStringLiteral("ここは Form の Load 関数です。"), platform::vbOK, MsgTitleError);
    EXPECT_EQ(startUp(), 0);
    const QString box = boxes.log().back().text;
    EXPECT_TRUE(box.contains(missing)) << box.toStdString();
    EXPECT_TRUE(box.endsWith(QStringLiteral("ここは Form の Load 関数です。"))) << box.toStdString();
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
        // The program's hold on the database is the first thing that reaches the server: one box,
        // OK only, names the server and why, and the start ends.
        boxes.expectContaining(QStringLiteral("（警告）ラベルＤＢを使用中であることを示す排他を取得できませんでした。"),
                               platform::vbOK, MsgTitleError);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(startUp(), 0);
        // Within the link's wait for a server that never answers (10 seconds), with the margin a
        // busy machine needs for the start-up around it.
        EXPECT_LT(clock.elapsed(), 20000);
        const QString box = boxes.log().back().text;
        EXPECT_TRUE(box.contains(c.cause)) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ= %1)").arg(c.error))) << box.toStdString();
        EXPECT_TRUE(box.contains(platform::databaseShownName(c.location))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("s3cret"))) << box.toStdString();
        // Retrying cannot help a start that holds nothing: the one box offers OK only, whatever the cause.
        EXPECT_EQ(boxes.log().back().buttons & 7, platform::vbOKOnly);
        EXPECT_TRUE(started.isEmpty()); // no hand-over to the set-up
        EXPECT_EQ(folderFiles(), before);
    }
}

// Whatever FileLabelDB holds, the start reads it once, by the client's grammar: a server is
// served (here one that refuses: its box names it as the client read it), a file name is a file,
// and anything else is refused with a box naming the file and the key. The password ("Qz9") is in
// no box, log or file name, and the folder after the start is the one before: no database was
// opened, and no record of who runs stays, at a link's target neither.
TEST_F(StartUpTest, FileLabelDBIsReadByTheClientsGrammarAndNothingIsMadeOrShownOfWhatIsRefused)
{
    const QString refusing = testing_support::refusingLocation();
    ASSERT_FALSE(refusing.isEmpty());
    const QString port = QString::number(QUrl(refusing).port());
    const QString server = QStringLiteral("（警告）ラベルＤＢを使用中であることを示す排他を取得できませんでした。");
    const QString password = QStringLiteral("接続先にパスワードを書くことはできません");
    const QString unreadable = QStringLiteral("パラメータファイル　");
    const QString missing = QStringLiteral("データベースファイルが存在しません。");
    struct Row {
        QString value;
        QString box;   // what the one box of the start holds
        QString shown; // what it shows of the value too, where it shows any
        QString secret = QStringLiteral("Qz9"); // shown nowhere, nor any part of it between '/'
    };
    const std::vector<Row> rows = {
        {QStringLiteral("postgresql://127.0.0.1:%1/soltena?user=soltena&application_name=a@b").arg(port), server,
         QStringLiteral("postgresql://soltena@127.0.0.1:%1/soltena?application_name=a%40b").arg(port)},
        {QStringLiteral("postgresql://127.0.0.1:%1/soltena?user=soltena&sslrootcert=/home/nurse@ward/ca.crt").arg(port), server,
         QStringLiteral("/home/nurse%40ward/ca.crt")},
        {QStringLiteral("host=127.0.0.1 port=%1 dbname=soltena user=soltena application_name='ward 3'").arg(port), server,
         QStringLiteral("host=127.0.0.1 port=%1 dbname=soltena user=soltena application_name='ward 3'").arg(port)},
        {QStringLiteral("password=Qz9 host=127.0.0.1 port=%1 dbname=soltena").arg(port), password,
         QStringLiteral("host=127.0.0.1 port=%1 dbname=soltena").arg(port)},
        {QStringLiteral("host=127.0.0.1 port=%1 dbname=soltena password='Qz9 x'").arg(port), password,
         QStringLiteral("host=127.0.0.1 port=%1 dbname=soltena").arg(port)},
        // A password alone names no connection: the file and the key are named instead.
        {QStringLiteral("password=Qz9"), unreadable, password},
        {QStringLiteral("postgresql://soltena:Qz9@127.0.0.1:%1/soltena").arg(port), password,
         QStringLiteral("postgresql://soltena@127.0.0.1:%1/soltena").arg(port)},
        {QStringLiteral("host=127.0.0.1 port 5432 dbname=soltena user=soltena password=Qz9"), unreadable, {}},
        {QStringLiteral("\"host=127.0.0.1 port=5432 dbname=soltena user=soltena password=Qz9\""), unreadable, {}},
        {QStringLiteral("host=127.0.0.1 prot=5432 password=Qz9"), unreadable, {}},
        {QStringLiteral("postgresql://soltena:8642/9753@127.0.0.1:%1/soltena").arg(port), unreadable, {}, QStringLiteral("8642/9753")},
        {QStringLiteral(".\\ward=3\\Label_db.mdb"), unreadable, {}},
        // A colon beyond the drive's: the box says which characters a file name cannot hold.
        {QStringLiteral("D:\\ward:3\\Label_db.mdb"), unreadable, QStringLiteral("ドライブ名以外の「:」")},
        {QStringLiteral("postgresql://127.0.0.1:") + port + QStringLiteral("/soltena?user=soltena&password%00=Qz9"), unreadable, {}},
        {QStringLiteral("postgresql://127.0.0.1:") + port + QStringLiteral("/soltena?user=soltena#label%00db"), unreadable, {}},
        {QStringLiteral(".\\ward@3\\Label_db.mdb"), missing, {}},
        // The database's name is a link that leads nowhere: refused naming the link.
        {QStringLiteral(".\\Label_db.mdb"), server, path(QStringLiteral("Label_db.mdb"))},
    };
    QStringList logged;
    static QStringList *log = nullptr;
    log = &logged;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        log->push_back(text);
    });
    const auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });
    const auto listing = [this] {
        QStringList names;
        QDirIterator it(path({}), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next();
        names.sort();
        return names;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value.toStdString());
        mainWindowsRelease();
        mainProgramInit();
        started.clear();
        installShippedFiles({QStringLiteral("FileLabelDB= ") + row.value});
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
        ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("ward@3")));
        ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("other")));
        if (row.value == u".\\Label_db.mdb")
            ASSERT_TRUE(QFile::link(path(QStringLiteral("other/gone")), path(QStringLiteral("Label_db.mdb"))));
        const QStringList before = listing();
        const size_t boxesBefore = boxes.log().size();
        boxes.expectContaining(row.box, row.box == missing ? platform::vbNo : platform::vbOK);
        EXPECT_EQ(startUp(), 0);
        ASSERT_EQ(boxes.log().size(), boxesBefore + 1);
        const QString box = boxes.log().back().text;
        if (!row.shown.isEmpty())
            EXPECT_TRUE(box.contains(row.shown)) << box.toStdString();
        if (row.box == unreadable)
            EXPECT_TRUE(box.contains(QStringLiteral("FileLabelDB　の設定を読み取れません。"))) << box.toStdString();
        const QStringList secrets = row.secret.split(u'/');
        const auto showsSecret = [&](const QString &text) {
            return std::any_of(secrets.begin(), secrets.end(), [&](const QString &part) { return text.contains(part); });
        };
        EXPECT_FALSE(showsSecret(box)) << box.toStdString();
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(listing(), before);
        for (const QString &name : listing())
            EXPECT_FALSE(showsSecret(name)) << name.toStdString();
        for (const QString &line : logged)
            EXPECT_FALSE(showsSecret(line)) << line.toStdString();
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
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

// Every box of the start that names a file names it by its whole path, once, beside what the user
// knows it as, and says its error once: a database the start cannot read or use, a master, format
// or parameter file it refuses or cannot open. A file that can only be refused is refused in one
// box, never asked about first; a file that may still be used is asked about in one question.
TEST_F(StartUpTest, EveryBoxOfTheStartNamesItsFileByItsWholePathOnce)
{
    testing_support::JetTable system = testing_support::jetTableOf(TblSystem_Definition(QStringLiteral("tblSystem")));
    system.rows = {{SystemVersionManageNo, QStringLiteral("2.1.5")}};
    const QByteArray original = testing_support::jet3Database({system});
    const auto database = [this](const QString &sql) {
        return [this, sql] {
            platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\Label_db.mdb"));
            db.Execute(sql);
            db.Close();
        };
    };
    struct Case {
        const char *what;
        const char *file;
        std::function<void()> make;
        QString says; // once in the first box
        int answer = platform::vbCancel;
        bool asks = false; // the box is a question
    };
    const auto bytes = [this](const char *name, const QByteArray &content) {
        return [this, name, content] { writeBytes(QString::fromLatin1(name), content); };
    };
    const auto notAFile = [this](const char *name, bool fifo) {
        return [this, name, fifo] {
            const QByteArray local = QFile::encodeName(path(QString::fromLatin1(name)));
            QFile::remove(path(QString::fromLatin1(name)));
            ASSERT_EQ(fifo ? ::mkfifo(local.constData(), 0600) : ::mkdir(local.constData(), 0700), 0);
        };
    };
    const std::vector<Case> cases = {
        {"a database of the earlier engine cut short", "Label_db.mdb", bytes("Label_db.mdb", original.chopped(100)),
         QStringLiteral("途中で切れています")},
        {"a file that is no database", "Label_db.mdb", bytes("Label_db.mdb", QByteArray(4096, 'x')), QStringLiteral("を認識できません")},
        {"a database of this engine whose first page is damaged", "Label_db.mdb",
         [this] {
             QByteArray damaged = readBytes(QStringLiteral("Label_db.mdb"));
             damaged.replace(100, 8, QByteArray(8, '\xFF')); // the header of the first page of tables
             writeBytes(QStringLiteral("Label_db.mdb"), damaged);
         },
         QStringLiteral("ファイルが壊れている")},
        {"an empty database", "Label_db.mdb", bytes("Label_db.mdb", {}), QStringLiteral("システム管理テーブルが存在しないか"),
         platform::vbOK},
        {"a database whose patient table was dropped", "Label_db.mdb", database(QStringLiteral("DROP TABLE tblKanja")),
         QStringLiteral("テーブル 'tblKanja' が存在しません。"), platform::vbOK},
        {"a department file in UTF-8", "LKa.txt", bytes("LKa.txt", QStringLiteral(";fixVersion=2.1.5\r\n10/内科/1\r\n").toUtf8()),
         QStringLiteral("「診療科ファイル」は、シフトJIS（CP932）ではなく、UTF-8で書かれています。\r\n"
                        "したがって、このファイルは読み込めません。"),
         platform::vbOK},
        {"a comment file without its version line", "LComA.txt", bytes("LComA.txt", "a\r\n"),
         QStringLiteral("（警告）バージョン情報が存在しません。\r\n　　ファイル名＝ コメントＡファイル（"), platform::vbOK},
        {"a department file missing", "LKa.txt", [this] { QFile::remove(path(QStringLiteral("LKa.txt"))); },
         QStringLiteral("ファイルが見つかりません。")},
        {"a department file whose last line lost its flag", "LKa.txt",
         bytes("LKa.txt", ";fixVersion=2.1.5\r\n01/\x93\xe0\x89\xc8/1\r\n16/\x96\x83\x90\x8c"),
         QStringLiteral("「診療科ファイル」の最後の行に、項目が足りません。"), platform::vbOK},
        {"a folder named as the parameter file", "Soltena.ini", notAFile("Soltena.ini", false),
         platform::errorDescription(platform::errPathFileAccess)},
        {"a FIFO named as the parameter file", "Soltena.ini", notAFile("Soltena.ini", true),
         platform::errorDescription(platform::errPathFileAccess)},
        {"a parameter file in UTF-8", "Soltena.ini",
         bytes("Soltena.ini", QStringLiteral("fixParameterVersion= 2.1.5\r\nlblKanjaNoCaption= 番号\r\n").toUtf8()),
         QStringLiteral("「パラメータファイル」は、シフトJIS（CP932）ではなく、UTF-8で書かれています。"), platform::vbOK},
        {"a parameter file cut after a number key's '= '", "Soltena.ini",
         [this] {
             const QByteArray whole = readBytes(QStringLiteral("Soltena.ini"));
             const qsizetype at = whole.indexOf("\nControlFormTop=");
             ASSERT_GT(at, 0);
             writeBytes(QStringLiteral("Soltena.ini"), whole.left(at + qsizetype(sizeof "\nControlFormTop= ") - 1));
         },
         QStringLiteral("（最後の行に行末がありません。途中で切れているおそれがあります。）"), platform::vbNo, true},
        {"an empty common format file", "SoltenaPrt.inp", bytes("SoltenaPrt.inp", {}),
         QStringLiteral("「共通フォーマットファイル」のバージョン共通フォーマットは存在しません。"), platform::vbNo, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshInstallation();
        const QString name = QString::fromLatin1(c.file);
        c.make();
        const size_t shown = boxes.log().size();
        boxes.expectContaining(c.says, c.answer);
        EXPECT_EQ(startUp(), 0);
        boxes.verifyAllShown();
        ASSERT_EQ(boxes.log().size(), shown + 1);
        const QString box = boxes.log()[shown].text;
        EXPECT_EQ(box.count(path(name)), 1) << box.toStdString();
        EXPECT_EQ(box.count(c.says), 1) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral(".\\") + name)) << box.toStdString();
        EXPECT_EQ(box.contains(QStringLiteral("継続しますか")), c.asks) << box.toStdString();
        EXPECT_TRUE(started.isEmpty());
        ::rmdir(QFile::encodeName(path(name)).constData());
        ::unlink(QFile::encodeName(path(name)).constData());
    }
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
    storePatient();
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
        // A main window moved to the foot of the screen: the stack moves up as one, each window on
        // the screen and below the one above it, none over the main window.
        const QRect area = platform::availableArea(m);
        platform::Move(m, platform::Left(m), platform::toTwipsY(area.bottom() + 1) - platform::Height(m));
        m.Form_MouseMove(0, 0, 0, 0);
        for (QWidget *w : {static_cast<QWidget *>(&m), &docked, static_cast<QWidget *>(&frmLabelDisplay())})
            EXPECT_TRUE(area.contains(w->frameGeometry())) << w->windowTitle().toStdString();
        EXPECT_NEAR(platform::Top(docked), platform::Top(m) + platform::Height(m) - overlap, pixel);
        EXPECT_NEAR(platform::Top(frmLabelDisplay()), platform::Top(docked) + platform::Height(docked), pixel);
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

// The ward's parameter file names its shared database and a stale local one lies beside the program
// (left by the first set-up); the file ends at the line end before its database's line. The question
// names the database going on would use, by its whole path, and offers No first: No (what Enter
// gives) starts nothing and leaves both databases as they were.
TEST_F(StartUpTest, AParameterFileThatLostItsDatabaseNamesTheStaleOneGoingOnWouldUse)
{
    freshInstallation();
    ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("shared")));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("Label_db.mdb")), path(QStringLiteral("shared/Label_db.mdb"))));
    const QByteArray stale = readBytes(QStringLiteral("Label_db.mdb"));
    QByteArray bytes = readBytes(QStringLiteral("Soltena.ini"));
    bytes.replace("FileLabelDB= .\\Label_db.mdb", "FileLabelDB= .\\shared\\Label_db.mdb");
    writeBytes(QStringLiteral("Soltena.ini"), bytes.left(bytes.indexOf("\nFileLabelDB=") + 1));
    boxes.expectContaining(QStringLiteral("継続すると、次のデータベースとファイルが使われます。\r\n　　FileLabelDB= ") +
                               path(QStringLiteral("Label_db.mdb")) + QStringLiteral("\r\n"),
                           platform::vbNo, MsgTitleNormal);
    EXPECT_EQ(startUp(), 0);
    boxes.verifyAllShown();
    EXPECT_EQ(boxes.log().back().buttons, platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2);
    EXPECT_TRUE(boxes.log().back().text.startsWith(QStringLiteral("「パラメータファイル」に、次のパラメータ項目がありません。\r\n　　FileLabelDB、")));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(readBytes(QStringLiteral("Label_db.mdb")), stale);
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
        // A file without keys is asked about first, as any file cut short is; bytes that are no text of
        // the code page are refused where they are read, naming the line.
        if (content.isEmpty()) {
            boxes.expectContaining(QStringLiteral("「パラメータファイル」に、次のパラメータ項目がありません。\r\n　　fixParameterVersion、FileLabelDB、"),
                                   platform::vbYes, MsgTitleNormal);
            boxes.expectContaining(QStringLiteral("パラメータファイルが壊れています。"), platform::vbOK, MsgTitleNormal);
        } else {
            boxes.expectContaining(QStringLiteral("シフトJIS（CP932）の文字として読めないバイトがあります。\r\n    1行目のバイト= FF"),
                                   platform::vbCancel, MsgTitleError);
        }
        EXPECT_EQ(startUp(), 0);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")), content);
    }
}

// A parameter file that lost its tail at a line end, here before the line naming the ward's shared
// database, is asked about before anything is used, the database's key named first: No ends the
// start with nothing handed over and no database made; Yes goes on knowingly, and the local
// database the built-in name gives is only offered, never made unasked.
TEST_F(StartUpTest, AParameterFileCutAtALineEndNamesTheDatabaseItLostBeforeAnythingIsUsed)
{
    for (const int answer : {platform::vbNo, platform::vbYes}) {
        SCOPED_TRACE(answer);
        freshInstallation();
        ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("shared")));
        ASSERT_TRUE(QFile::rename(path(QStringLiteral("Label_db.mdb")), path(QStringLiteral("shared/Label_db.mdb"))));
        QStringList lines = readText(QStringLiteral("Soltena.ini"));
        for (QString &line : lines)
            if (line.startsWith(QStringLiteral("FileLabelDB=")))
                line = QStringLiteral("FileLabelDB= .\\shared\\Label_db.mdb");
        writeText(QStringLiteral("Soltena.ini"), lines.mid(0, 400)); // head -n 400
        boxes.expectContaining(QStringLiteral("「パラメータファイル」に、次のパラメータ項目がありません。\r\n　　FileLabelDB、"), answer,
                               MsgTitleNormal);
        if (answer == platform::vbYes)
            boxes.expectContaining(QStringLiteral("データベースファイルが存在しません。\r\n    データベース= ") +
                                       path(QStringLiteral("Label_db.mdb")),
                                   platform::vbNo, MsgTitleNormal);
        EXPECT_EQ(startUp(), 0);
        boxes.verifyAllShown();
        EXPECT_TRUE(started.isEmpty());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("Label_db.mdb"))));
        QDir(path(QStringLiteral("shared"))).removeRecursively();
    }
    // Cut inside the database's line, 21 bytes after its start: the question names the line, the key
    // and the name cut short, offering No first; going on, the set-up offered names the database it
    // would make, whole, so `.\Label_` is seen before anything is made under it.
    freshInstallation();
    const QByteArray whole = readBytes(QStringLiteral("Soltena.ini"));
    const QByteArray cut = whole.left(whole.indexOf("\nFileLabelDB=") + 1 + 21);
    writeBytes(QStringLiteral("Soltena.ini"), cut);
    boxes.expectContaining(QStringLiteral("行目    項目= FileLabelDB    値= 「.\\Label_」\r\n"
                                          "    （最後の行に行末がありません。途中で切れているおそれがあります。）"),
                           platform::vbYes, MsgTitleNormal);
    boxes.expectContaining(QStringLiteral("データベースファイルが存在しません。\r\n    データベース= ") + path(QStringLiteral("Label_")),
                           platform::vbNo, MsgTitleNormal);
    EXPECT_EQ(startUp(), 0);
    boxes.verifyAllShown();
    EXPECT_EQ(boxes.log().at(boxes.log().size() - 2).buttons,
              platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Label_"))));
    EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")), cut);
}

// A database a re-create left without one of its tables, or with none at all: the start says which
// in one box and ends through its shut-down, with no window opened on it and no box of a failed
// read before it (a missing system table is told by its warning alone).
TEST_F(StartUpTest, ADatabaseWithoutATableItNeedsEndsTheStartNamingIt)
{
    const QString location = testing_support::testDatabaseLocation();
    if (location.isEmpty())
        GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
    const QString named = QStringLiteral("    データベース= ") + platform::databaseShownName(location) + QStringLiteral("\r\n");
    const QString systemWarning = QStringLiteral("（警告）ラベルＤＢのシステム管理テーブルが存在しないか、\r\n"
                                                 "もしくは、ラベルＤＢのシステム管理テーブルに「データバージョン情報レコード」が存在しません。\r\n") +
                                  named + QStringLiteral("処理を中断します。");
    const QStringList all{QStringLiteral("tblSystem"), QStringLiteral("tblKanja"), QStringLiteral("tblLabel01"),
                          QStringLiteral("tblLabelPrt")};
    for (const QStringList &missing : {QStringList{QStringLiteral("tblKanja")}, QStringList{QStringLiteral("tblLabel01")},
                                       QStringList{QStringLiteral("tblLabelPrt")}, QStringList{QStringLiteral("tblSystem")}, all}) {
        SCOPED_TRACE(missing.join(u' ').toStdString());
        mainWindowsRelease();
        mainProgramInit();
        installShippedFiles({QStringLiteral("FileLabelDB= ") + location});
        if (platform::databaseExists(location))
            platform::removeDatabase(location);
        platform::Database db = platform::DBEngine::Workspaces(0).CreateDatabase(location);
        for (const platform::TableDef &def : {TblSystem_Definition(LabelMdbTableNames.tblSystem), TblKanja_Definition(LabelMdbTableNames.tblKanja),
                                    TblLabel01_Definition(LabelMdbTableNames.tblLabel01),
                                    TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt)})
            if (!missing.contains(def.name))
                db.AppendTableDef(def);
        if (!missing.contains(QStringLiteral("tblSystem")))
            db.Execute(QStringLiteral("INSERT INTO tblSystem (ManageNo, DataVersion) VALUES (?, ?)"),
                       {SystemVersionManageNo, QStringLiteral("2.1.5")});
        db.Close();
        boxes.expect(missing.contains(QStringLiteral("tblSystem"))
                         ? systemWarning
                         : QStringLiteral("（警告）ラベルＤＢにテーブル '%1' が存在しません。\r\n").arg(missing.first()) + named +
                               QStringLiteral("システム管理の「データ作成/初期化」などで、テーブルを作成して下さい。\r\n処理を中断します。"),
                     platform::vbOK, MsgTitleNormal);
        EXPECT_EQ(startUp(), 0);
        boxes.verifyAllShown();
        EXPECT_FALSE(frmMain().isVisible());
        EXPECT_TRUE(started.isEmpty());
    }
}

// A folder or FIFO under the name of the parameter file, the database (or the engine's files beside
// it) or a master file is no absent file: no first-start question, no wait in open(); its one box
// names it with 75 and Cancel ends the start with nothing handed over.
TEST_F(StartUpTest, ANameThatIsNoRegularFileIsRefusedNamedAndNeverTakenForAbsent)
{
    struct Case {
        const char *name;
        bool fifo;
        const char *context; // the box's numbers
    };
    for (const Case &c : {Case{"Soltena.ini", false, "(ﾌｧｲﾙNo= 101"}, Case{"Soltena.ini", true, "(ﾌｧｲﾙNo= 101"},
                          // The database's own name is judged before the hold writes anything beside it.
                          Case{"Label_db.mdb", false, "(ｴﾗｰｺｰﾄﾞ= 75)"}, Case{"Label_db.mdb", true, "(ｴﾗｰｺｰﾄﾞ= 75)"},
                          // The engine's own files beside the database are looked at as the database is.
                          Case{"Label_db.mdb-journal", false, "(ﾌｧｲﾙNo= 1001"}, Case{"Label_db.mdb-journal", true, "(ﾌｧｲﾙNo= 1001"},
                          Case{"Label_db.mdb-wal", false, "(ﾌｧｲﾙNo= 1001"}, Case{"Label_db.mdb-wal", true, "(ﾌｧｲﾙNo= 1001"},
                          Case{"Label_db.mdb-shm", false, "(ﾌｧｲﾙNo= 1001"}, Case{"Label_db.mdb-shm", true, "(ﾌｧｲﾙNo= 1001"},
                          Case{"LKa.txt", true, "(ﾌｧｲﾙNo= 151  ｴﾗｰｺｰﾄﾞ= 75)"}}) {
        SCOPED_TRACE(std::string(c.name) + (c.fifo ? " fifo" : " folder"));
        freshInstallation();
        const QByteArray name = QFile::encodeName(path(QString::fromLatin1(c.name)));
        QFile::remove(path(QString::fromLatin1(c.name)));
        ASSERT_EQ(c.fifo ? ::mkfifo(name.constData(), 0600) : ::mkdir(name.constData(), 0700), 0);
        const bool atHold = std::string(c.name) == "Label_db.mdb";
        boxes.expectContaining((atHold ? QStringLiteral("　場所＝ ") : QStringLiteral("ファイル名＝ ")) + path(QString::fromLatin1(c.name)),
                               atHold ? platform::vbOK : platform::vbCancel, MsgTitleError);
        const size_t shown = boxes.log().size();
        EXPECT_EQ(startUp(), 0);
        boxes.verifyAllShown();
        const QString box = boxes.log().size() > shown ? boxes.log()[shown].text : QString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.context)) && box.contains(u"75)")) << box.toStdString();
        EXPECT_TRUE(started.isEmpty());
        if (atHold) {
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Label_db.mdb.running"))));
        }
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
    ASSERT_TRUE(program.waitForFinished(testing_support::awaited())) << "the program did not end on SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// Shutdown, logout and Ctrl+C end the program through its shut-down, with status 0: its slot is
// free again.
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return takenSlots().size() == 1; }, testing_support::awaited()))
            << program.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(program.processId()), signo);
        ASSERT_TRUE(program.waitForFinished(testing_support::awaited()));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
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
    ASSERT_TRUE(program.waitForFinished(testing_support::awaited()));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(takenSlots(), QList<int>());
}

} // namespace

// A common format holding a value no drawing takes (a paper width of 1E+14 twips that no length
// field converts to, or the name plate's line 60 ten million twips wide) is refused as the file is
// read: one box naming the file and its line, and the start ends as for a file it cannot read,
// instead of an error box at the start and at every drawing.
TEST_F(StartUpTest, AFormatValueNoDrawingTakesIsRefusedByTheReaderWithOneBoxAndTheStartEnds)
{
    const auto lineOf = [this](const QByteArray &start) {
        const QList<QByteArray> lines = readBytes(QStringLiteral("SoltenaPrt.inp")).split('\n');
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(start))
                return i + 1;
        return 0;
    };
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        mainWindowsRelease();
        mainProgramInit();
        installShippedFiles();
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
        createDatabase(QStringLiteral("2.1.5"));
        int line = 0;
        if (kind == 0) {
            paperWidthsBeyondTheDrawing();
            line = lineOf("1^00^");
        } else {
            QByteArray bytes = readBytes(QStringLiteral("SoltenaPrt.inp"));
            line = lineOf("1^60^1^1^20^");
            bytes.replace("1^60^1^1^20^", "1^60^1^1^10000000^");
            writeBytes(QStringLiteral("SoltenaPrt.inp"), bytes);
        }
        ASSERT_GT(line, 0);
        boxes.expectContaining(QStringLiteral("「共通フォーマットファイル」に、扱える範囲を超える値があります。"),
                               platform::vbOK, MsgTitleNormal);
        EXPECT_EQ(startUp(), 0);
        boxes.verifyAllShown();
        EXPECT_TRUE(boxes.log().back().text.contains(QStringLiteral("SoltenaPrt.inp    %1行目").arg(line)))
            << boxes.log().back().text.toStdString();
        EXPECT_TRUE(started.isEmpty());
    }
}

// Every control the windows shown at start-up show lies inside its window, in both layouts; in a
// window the screen made smaller than its content, inside the content it scrolls.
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
                QWidget *within = w;
                for (QWidget *p = child->parentWidget(); p && p != w; p = p->parentWidget())
                    if (auto *scroll = qobject_cast<QScrollArea *>(p); scroll && scroll->widget() && scroll->widget()->isAncestorOf(child)) {
                        within = scroll->widget();
                        break;
                    }
                const QRect inWindow(child->mapTo(within, QPoint(0, 0)), child->size());
                EXPECT_TRUE(within->rect().contains(inWindow))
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
// with typed patient edits (a birth date still in its box too), pending parameters or a modal window
// open it waits; once the work is saved it comes.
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
    const auto stored = [](const QString &field) {
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT %1 AS v FROM tblKanja WHERE KanjaNo = ?").arg(field), {QStringLiteral("0000000011")});
        return rs.Eof() ? QStringLiteral("(none)") : rs.Fields(QStringLiteral("v")).toString();
    };
    EXPECT_EQ(stored(QStringLiteral("KanjaKanaName")), QStringLiteral("ﾔﾏﾀﾞ"));

    // The stored patient again, a birth date typed and its box not left yet.
    m.txtKanjaNo.setText(QStringLiteral("11"));
    int enter = platform::vbKeyReturn;
    m.txtKanjaNo_KeyDown(enter, 0);
    ASSERT_EQ(KanjaMode, KanjaMode_Stored);
    QTest::keyClicks(&frmLabelInput().txtKanjaBirthDate, QStringLiteral("1975/4/1"));
    longIdle();
    EXPECT_EQ(expectEnd([&] { m.tmrTimer0_Timer(); }), -1);
    EXPECT_TRUE(started.isEmpty());
    m.cmdWrite_Click();
    ASSERT_EQ(KanjaMode, KanjaMode_None);
    EXPECT_EQ(stored(QStringLiteral("KanjaBirthDate")), QStringLiteral("1975/04/01"));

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

    // A tick while a procedure yields comes inside its work (a long print run, a slow server): the
    // restart waits for its end.
    longIdle();
    int amidWork = 1;
    QTimer::singleShot(0, &m, [&] { amidWork = expectEnd([&] { m.tmrTimer0_Timer(); }); });
    platform::DoEvents();
    EXPECT_EQ(amidWork, -1);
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

// Each window wholly on the screen, none over another but for the input window docked below the
// main window in layout 1, which may lie on the main window's frame but not on its area, and the
// label-set window where the main window, the window docked below it and the label-set window are
// together taller than the screen: it then lies over the docked window's foot, never over the main
// window. The main window's frame and area come back.
void expectSideBySide(const QList<testing_support::Desk::Window> &shown, int layout, QSize screenSize,
                      testing_support::Desk::Window &mainWindow)
{
    const QRect screen(QPoint(0, 0), screenSize);
    const auto titled = [&shown](const QString &start) {
        return std::find_if(shown.begin(), shown.end(), [&](const auto &w) {
            return start.isEmpty() ? w.title.trimmed().isEmpty() : w.title.startsWith(start);
        });
    };
    const auto main = titled(QStringLiteral("ソルテナ //"));
    const auto labelSet = titled(QStringLiteral("ラベルセット"));
    // The docked input window has no title of its own.
    const auto docked = titled(layout == 1 ? QString() : QStringLiteral("カレントビュー"));
    ASSERT_NE(main, shown.end()) << listed(shown);
    ASSERT_NE(labelSet, shown.end()) << listed(shown);
    ASSERT_NE(docked, shown.end()) << listed(shown);
    mainWindow = *main;
    const bool stackTaller = main->frame.height() + docked->frame.height() + labelSet->frame.height() > screen.height();
    const auto pair = [](const auto &w, const auto &other, const auto &a, const auto &b) {
        return (&w == &*a && &other == &*b) || (&w == &*b && &other == &*a);
    };
    for (const auto &w : shown) {
        EXPECT_TRUE(screen.contains(w.frame)) << listed(shown);
        for (const auto &other : shown) {
            if (&other == &w || !w.frame.intersects(other.frame))
                continue;
            const bool allowed = (layout == 1 && pair(w, other, main, docked)) ||
                                 (stackTaller && pair(w, other, labelSet, docked));
            EXPECT_TRUE(allowed) << w.title.toStdString() << " / " << other.title.toStdString() << "\n" << listed(shown);
            EXPECT_FALSE(w.frame.intersected(other.frame).intersects(main->client)) << listed(shown);
        }
    }
}

// A desk of a size the wards use, with a window manager, in one of the two layouts: each desk and
// layout a run of its own, so that the desks stand side by side rather than one after another.
struct WardDesk {
    QSize screen;
    int layout;
};

class WardDeskTest : public StartUpTest, public ::testing::WithParamInterface<WardDesk> {
protected:
    // Runs `layoutRun` on this run's desk, in its layout.
    void atTheWardsDesk(const std::function<void(const testing_support::Desk &, QSize, int)> &layoutRun)
    {
        const auto [screen, layout] = GetParam();
        SCOPED_TRACE(QStringLiteral("%1 x %2, layout %3").arg(screen.width()).arg(screen.height()).arg(layout).toStdString());
        testing_support::Desk desk;
        QString why;
        ASSERT_TRUE(desk.start(screen, why)) << why.toStdString();
        layoutRun(desk, screen, layout);
    }
};

INSTANTIATE_TEST_SUITE_P(Wards, WardDeskTest,
                         ::testing::Values(WardDesk{QSize(1366, 768), 0}, WardDesk{QSize(1366, 768), 1},
                                           WardDesk{QSize(1280, 1024), 0}, WardDesk{QSize(1280, 1024), 1}),
                         [](const ::testing::TestParamInfo<WardDesk> &d) {
                             return std::to_string(d.param.screen.width()) + "x" + std::to_string(d.param.screen.height()) +
                                    "_layout" + std::to_string(d.param.layout);
                         });

} // namespace

// At desks of 1366 x 768 and 1280 x 1024 with a window manager, in both layouts, with the shipped
// label-set window and one taller than a 768 screen leaves room for below the main window and the
// window docked to it, the windows shown at start-up stand by the frames the window manager draws:
// each wholly on the screen and none over another, but for the input window docked below the main
// window, which may lie on the main window's lower border but never on its area (the status bar
// shows the written PDF's path), and the taller label-set window, which lies over the foot of the
// docked window rather than below the screen. So they stay once the pointer over the main window
// has docked the side windows again, and so they stand after the clerk dragged the main window low
// on the screen: the docked windows never slide under it. With a patient open, each window the
// clerk opens from the menus by keys (the two previews, the designer) stands wholly on the screen
// and off the main window's status bar; so does each search window opened from its button, at start
// and shown again once the main window was dragged low.
TEST_P(WardDeskTest, AtTheDesksOfTheWardsTheWindowsStandBesideEachOtherByTheirFrames)
{
    SKIP_WITHOUT_DESK();
    // The windows opened from the menus: the keys that open each, and whether it must leave the status
    // bar in sight (a preview, beside which the clerk prints; the designer is larger than the room a
    // small screen leaves beside or below the main window).
    struct Opened {
        const char *name;
        QStringList keys;
        bool sparesStatusBar;
    };
    const Opened opened[] = {
        {"name-plate preview", {QStringLiteral("alt+f"), QStringLiteral("Return")}, true},
        {"label preview",
         {QStringLiteral("alt+f"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")},
         true},
        // The last item of the format menu: the label's submenu, its first item the paper's page.
        {"designer", {QStringLiteral("alt+p"), QStringLiteral("Up"), QStringLiteral("Right"), QStringLiteral("Return")}, false},
    };
    // The search buttons' and the number box's places in the main window, from the same window made here.
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    ASSERT_EQ(startUp(), -1);
    std::vector<QPoint> findButtons;
    for (const QWidget *button : {&frmMain().cmdFindAll, &frmMain().cmdFindKana, &frmMain().cmdFindHeya})
        findButtons.push_back(button->mapTo(&frmMain(), button->rect().center()));
    const QPoint numberBox = frmMain().txtKanjaNo.mapTo(&frmMain(), frmMain().txtKanjaNo.rect().center());
    LabelMdb_Open(6);
    mainWindowsRelease();
    mainProgramInit();
    QFile::remove(path(QStringLiteral("Label_db.mdb")));
    atTheWardsDesk([&](const testing_support::Desk &desk, QSize screen, int layout) {
        // The taller label-set window fits below the others on the larger screen: only the smaller tells,
        // and the larger runs the shipped window once.
        std::vector<bool> labelSets{false};
        if (screen.height() < 1024)
            labelSets.push_back(true);
        for (const bool tallLabelSet : labelSets) {
            SCOPED_TRACE(tallLabelSet ? "label-set window taller than the room below" : "shipped label-set window");
            QStringList parameters{QStringLiteral("ExecutiveType= %1").arg(layout)};
            if (tallLabelSet)
                parameters << QStringLiteral("frmLabelDisplay_Height= 3480");
            installShippedFiles(parameters);
            createDatabase(QStringLiteral("2.1.5"));
            QProcess program;
            startProgram(program, &desk);
            const auto cleanUp = qScopeGuard([&] {
                ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
                EXPECT_TRUE(program.waitForFinished(testing_support::awaited()));
                QFile::remove(path(QStringLiteral("Label_db.mdb")));
            });
            QList<testing_support::Desk::Window> shown = desk.settledWindows(program.processId(), 6);
            ASSERT_EQ(shown.size(), 6) << listed(shown) << program.readAllStandardError().toStdString();
            testing_support::Desk::Window main;
            expectSideBySide(shown, layout, screen, main);
            ASSERT_FALSE(main.client.isEmpty());

            // Each search window opens wholly on the screen and off the main window's status bar, and
            // its 戻る (Esc) hides it. Then the number box takes the keys again.
            const auto searchWindowsStandClear = [&](const testing_support::Desk::Window &main) {
                const QRect statusBar(main.client.left(), main.client.bottom() - 15, main.client.width(), 16);
                for (const QPoint &button : findButtons) {
                    desk.click(main.client.topLeft() + button);
                    const QList<testing_support::Desk::Window> withIt = desk.settledWindows(program.processId(), 7, 20000);
                    ASSERT_EQ(withIt.size(), 7) << listed(withIt);
                    for (const auto &w : withIt) {
                        if (std::any_of(shown.begin(), shown.end(), [&](const auto &s) { return s.title == w.title; }))
                            continue;
                        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(w.frame)) << listed(withIt);
                        EXPECT_FALSE(w.frame.intersects(statusBar)) << listed(withIt);
                    }
                    desk.key(QStringLiteral("Escape"));
                    ASSERT_EQ(desk.settledWindows(program.processId(), 6).size(), 6);
                }
                desk.click(main.client.topLeft() + numberBox);
            };
            if (!tallLabelSet) {
                SCOPED_TRACE("search windows at start");
                searchWindowsStandClear(main);
            }

            // The pointer over the main window's own area, left of its captions.
            const auto overMain = [](const testing_support::Desk::Window &w) {
                return QPoint(w.client.left() + 3, w.client.center().y());
            };
            desk.movePointer(overMain(main));
            shown = desk.settledWindows(program.processId(), 6);
            {
                SCOPED_TRACE("docked again");
                expectSideBySide(shown, layout, screen, main);
            }

            // Dragged by its title bar until its foot nearly touches the foot of the screen: the side
            // windows follow the drag itself, with no move of the pointer over the window afterwards.
            const QPoint grip(main.frame.center().x(), main.frame.top() + (main.client.top() - main.frame.top()) / 2);
            desk.drag(grip, grip + QPoint(0, screen.height() - 10 - main.frame.bottom()));
            shown = desk.settledWindows(program.processId(), 6);
            {
                SCOPED_TRACE("docked below the main window dragged low");
                expectSideBySide(shown, layout, screen, main);
            }
            if (tallLabelSet)
                continue;
            {
                // Shown again, each where it was, now over the main window dragged low.
                SCOPED_TRACE("search windows again over the main window dragged low");
                searchWindowsStandClear(main);
            }

            // A new patient open (number 5, its names), then each window opened from the menus and
            // closed by the window manager (Alt+F4). The status bar is the foot of the main window's area.
            desk.type(QStringLiteral("5"));
            desk.key(QStringLiteral("Return"));
            desk.type(QStringLiteral("SATO"));
            desk.key(QStringLiteral("Tab"));
            desk.type(QStringLiteral("Sato"));
            const QRect statusBar(main.client.left(), main.client.bottom() - 15, main.client.width(), 16);
            for (const Opened &o : opened) {
                SCOPED_TRACE(o.name);
                for (const QString &key : o.keys)
                    desk.key(key);
                const QList<testing_support::Desk::Window> withIt = desk.settledWindows(program.processId(), 7, 20000);
                ASSERT_EQ(withIt.size(), 7) << listed(withIt) << program.readAllStandardError().toStdString();
                for (const auto &w : withIt) {
                    if (std::any_of(shown.begin(), shown.end(), [&](const auto &s) { return s.title == w.title; }))
                        continue;
                    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(w.frame)) << listed(withIt);
                    EXPECT_FALSE(o.sparesStatusBar && w.frame.intersects(statusBar)) << listed(withIt);
                }
                desk.key(QStringLiteral("alt+F4"));
                ASSERT_EQ(desk.settledWindows(program.processId(), 6).size(), 6);
            }
        }
    });
}

// At the same desks, in both layouts, the real program's windows measured from their widgets: every
// shown control of every page of the input window, of the label-set window and of the other windows
// shown at start-up, and of every tab of the designer, lies inside its container's area (a frame's
// border line, a framed box's border); each window on the screen; each value box of the designer
// shows the widest length (seven digits after a sign and leading zeros) whole; and the common
// format's path, longer than its box, reads from its start. With real keys and clicks, the designer's
// refusal of a line wider than a paper made smaller leads to that line: Ctrl+Tab, Ctrl+PgDn, Ctrl+PgUp
// and Ctrl+Shift+Tab go to its tab or back to the paper, past the others, with no box; a click on
// another tab shows the refusal once, one on its tab opens the line with no box; mended there, the
// keys step on; and with a refused width standing, one click on ｷｬﾝｾﾙ leaves the designer. Then each
// preview, a patient open, at every zoom its own list offers, chosen by keys while it is open and
// opened again at it: on the screen, off the main window's status bar, and its content, where larger
// than the window, within reach of the window's scroll bars.
TEST_P(WardDeskTest, AtTheDesksOfTheWardsEveryControlStandsWholeInsideItsContainer)
{
    SKIP_WITHOUT_DESK();
    atTheWardsDesk([&](const testing_support::Desk &desk, QSize, int layout) {
        const QString formats = QStringLiteral("formats-of-the-ward-for-name-plates-and-labels");
        installShippedFiles({QStringLiteral("ExecutiveType= %1").arg(layout),
                             QStringLiteral("FileLabelPrtInp= .\\%1\\SoltenaPrt.inp").arg(formats)});
        QDir(dir_.path()).mkpath(formats);
        QFile::remove(path(formats + QStringLiteral("/SoltenaPrt.inp")));
        ASSERT_TRUE(QFile::copy(path(QStringLiteral("SoltenaPrt.inp")), path(formats + QStringLiteral("/SoltenaPrt.inp"))));
        createDatabase(QStringLiteral("2.1.5"));
        QProcess task;
        ASSERT_TRUE(testing_support::startProgram(task, QStringLiteral(LAYOUT_TASK), {dir_.path()}, &desk));
        ASSERT_TRUE(task.waitForFinished(testing_support::patience(300000))) << task.readAllStandardOutput().toStdString();
        EXPECT_EQ(task.exitCode(), 0) << task.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(task.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        // The path box, the zoom list each preview was walked through, and the count of what was
        // measured: windows, controls, the designer's value boxes, the routes of its refusal and the
        // previews' stands.
        const QStringList done = lines.last().split(u' ');
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
        EXPECT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("start ラベルセット ")) &&
                    lines.first().endsWith(QStringLiteral("共通ﾌｫｰﾏｯﾄ= ") + path(formats + QStringLiteral("/SoltenaPrt.inp"))))
            << lines.first().toStdString();
        int zooms = 0;
        for (const QString &preview : {QStringLiteral("ネームプレート印刷プレビュー"), QStringLiteral("ラベル印刷プレビュー")}) {
            const auto walked = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
                return l.startsWith(QStringLiteral("zooms ") + preview + u' ');
            });
            if (walked == lines.end()) {
                ADD_FAILURE() << "no zoom list walked for " << preview.toStdString();
                continue;
            }
            const qsizetype listed = walked->split(u' ', Qt::SkipEmptyParts).size() - 2;
            EXPECT_GT(listed, 1) << walked->toStdString();
            zooms += int(listed);
        }
        ASSERT_EQ(done.size(), 6) << lines.last().toStdString();
        EXPECT_EQ(done[0], QStringLiteral("done"));
        EXPECT_EQ(done[1].toInt(), 6);
        EXPECT_GT(done[2].toInt(), 300);
        EXPECT_EQ(done[3].toInt(), 31);
        EXPECT_EQ(done[4].toInt(), 17);
        // Each preview opened at each zoom and changed to it while open, and opened once more.
        EXPECT_EQ(done[5].toInt(), 2 * zooms + 2);
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
    });
}

// At a desk, with real keys: a new patient typed (number 5, its names), then another number typed
// and Enter. The question comes before anything is dropped; Esc (キャンセル) stays with patient 5,
// and its number stands in the box again, so Ctrl+X, Enter (はい) stores the patient under 5 and
// ends the program; nothing is stored under the number typed over it.
TEST_F(StartUpTest, AtADeskAnotherNumberOverATypedPatientAsksAndStaysWithIt)
{
    SKIP_WITHOUT_DESK();
    testing_support::Desk desk;
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
    installShippedFiles({});
    createDatabase(QStringLiteral("2.1.5"));
    QProcess program;
    startProgram(program, &desk);
    ASSERT_EQ(desk.settledWindows(program.processId(), 6).size(), 6) << program.readAllStandardError().toStdString();
    // Waits until the focused window's title holds `part`.
    const auto focusOn = [&desk](const QString &part) {
        QDeadlineTimer deadline(30000);
        while (!desk.focusedWindowTitle().contains(part) && !deadline.hasExpired())
            QThread::msleep(100);
        return desk.focusedWindowTitle().contains(part);
    };
    const QString mainWindow = QStringLiteral("ﾊﾟﾗﾒｰﾀ= ");
    ASSERT_TRUE(focusOn(mainWindow)) << desk.focusedWindowTitle().toStdString();

    desk.type(QStringLiteral("5"));
    desk.key(QStringLiteral("Return")); // opens 5, a new patient; the focus goes to the kana name
    desk.type(QStringLiteral("SATO"));
    desk.key(QStringLiteral("Tab"));
    desk.type(QStringLiteral("Sato"));
    desk.key(QStringLiteral("shift+Tab"));
    desk.key(QStringLiteral("shift+Tab")); // back in the number box, its text chosen
    desk.type(QStringLiteral("6"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(focusOn(MsgTitleNormal)) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("Escape"));
    ASSERT_TRUE(focusOn(mainWindow)) << desk.focusedWindowTitle().toStdString();

    desk.key(QStringLiteral("ctrl+x"));
    ASSERT_TRUE(focusOn(MsgTitleNormal)) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("Return")); // はい: saved, then the end
    ASSERT_TRUE(program.waitForFinished(testing_support::awaited())) << program.readAllStandardError().toStdString();

    platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\Label_db.mdb"));
    platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT KanjaNo, KanjaName FROM tblKanja"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(QStringLiteral("KanjaNo")).toString().trimmed(), QStringLiteral("0000000005"));
    EXPECT_EQ(rs.Fields(QStringLiteral("KanjaName")).toString().normalized(QString::NormalizationForm_KC),
              QStringLiteral("Sato"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof()); // nothing under 6
    rs.Close();
    db.Close();
}

// Every way out of the real program at a desk with a window manager ends it with status 0 and no
// signal (the windows are taken down while the application lives), with its task signed off in the
// lock file when the lock file is on: the 終了 button, Ctrl+X in the main window,
// the file menu, the window manager's close, a utility menu (the utility is started first), SIGTERM,
// and the キャンセル of the error box of a master file that cannot be read at start-up.
TEST_F(StartUpTest, AtTheDeskEveryWayOutEndsTheProgramWithStatusZero)
{
    SKIP_WITHOUT_DESK();
    // The button's place in its window, from the same window made here.
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    ASSERT_EQ(startUp(), -1);
    const QPoint exitButton = frmMain().cmdExit.mapTo(&frmMain(), frmMain().cmdExit.rect().center());
    LabelMdb_Open(6);
    mainWindowsRelease();
    mainProgramInit();
    ASSERT_TRUE(QFile::copy(QStringLiteral(SOLTENA_PROGRAM), path(QStringLiteral("Soltena"))));

    testing_support::Desk desk;
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
    const QString main = QStringLiteral("ソルテナ //");
    struct Case {
        testing_support::WayOut way;
        bool lockFile;
        bool brokenMasterFile = false; // a master file that cannot be read: a box of the start-up
        bool printed = false; // the way out takes a name plate printed and not yet ejected
        bool fullDisk = false; // no file grows past 1.5 KB: the sheet's document cannot be written
        bool fullSheet = false; // a sheet of one plate, ended with its document, and every print saving; a
                                // file in place of the output folder, so the sheet's end cannot be written
    };
    const std::vector<Case> cases = {
        {{.what = "終了 button", .window = main, .windows = 6, .click = exitButton}, true},
        {{.what = "Ctrl+X", .window = main, .windows = 6, .keys = {QStringLiteral("ctrl+x")}}, false},
        {{.what = "file menu", .window = main, .windows = 6, .keys = {QStringLiteral("alt+f"), QStringLiteral("x")}}, false},
        {{.what = "window manager's close", .window = main, .windows = 6, .keys = {QStringLiteral("alt+F4")}}, true},
        {{.what = "utility menu", .window = main, .windows = 6, .keys = {QStringLiteral("alt+u"), QStringLiteral("Return")}},
         true},
        {{.what = "SIGTERM", .window = main, .windows = 6, .terminate = true}, true},
        // Patient 1 opened from the number box, a name plate printed from the file menu; not ejected.
        {{.what = "SIGTERM with a sheet pending",
          .window = main,
          .windows = 6,
          .keys = {QStringLiteral("1"), QStringLiteral("Return"), QStringLiteral("alt+f"), QStringLiteral("Down"),
                   QStringLiteral("Return")},
          .terminate = true},
         true, false, true},
        // The sheet printed and ejected on a full disk: its 482 box is open when the signal comes.
        // The shut-down ends the sheet once more without a box inside the open one, and the
        // document, not writable, is dropped whole.
        {{.what = "SIGTERM at the 482 box of an ejection on a full disk",
          .window = main,
          .windows = 6,
          .keys = {QStringLiteral("1"), QStringLiteral("Return"), QStringLiteral("alt+f"), QStringLiteral("Down"),
                   QStringLiteral("Return"), QStringLiteral("alt+f"), QStringLiteral("Down"), QStringLiteral("Down"),
                   QStringLiteral("Return")},
          .terminate = true},
         false, false, true, true},
        // The sheet fills with the run's only plate and its end fails: the drawing's box is open
        // when the signal comes. The sheet, still not writable, is dropped whole and the patient
        // keeps the output date it had.
        {{.what = "SIGTERM at the box of a sheet's end within a print",
          .window = main,
          .windows = 6,
          .keys = {QStringLiteral("1"), QStringLiteral("Return"), QStringLiteral("alt+f"), QStringLiteral("Down"),
                   QStringLiteral("Return")},
          .terminate = true},
         true, false, true, false, true},
        {{.what = "キャンセル of a start-up error", .window = MsgTitleError, .keys = {QStringLiteral("Escape")}}, false, true},
    };
    const QDir folder(path(QStringLiteral(".")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way.what);
        QStringList settings;
        if (c.lockFile)
            settings << QStringLiteral("KanjaRockControl= 1");
        if (c.fullSheet)
            settings << QStringLiteral("PSNP_NewPage= 1") << QStringLiteral("UpdateWithPrint= 1");
        installShippedFiles(settings);
        QFile::remove(path(QStringLiteral("Label_db.mdb")));
        createDatabase(QStringLiteral("2.1.5"));
        QFile::remove(path(QStringLiteral("output")));
        QDir(path(QStringLiteral("output"))).removeRecursively();
        if (c.printed)
            storePatient();
        if (c.fullSheet) {
            QList<QByteArray> lines = readBytes(QStringLiteral("SoltenaPrt.inp")).split('\n');
            for (QByteArray &line : lines) {
                if (!line.startsWith("1^00^"))
                    continue;
                QList<QByteArray> fields = line.split('^');
                fields[8] = fields[9] = "1"; // across, down
                line = fields.join('^');
            }
            writeBytes(QStringLiteral("SoltenaPrt.inp"), lines.join('\n'));
            writeBytes(QStringLiteral("output"), "not a folder");
        }
        const auto storedOutputDate = [] {
            EXPECT_EQ(LabelMdb_Open(1), True);
            platform::Recordset rs = LabelMdbDatabase.OpenRecordset(QStringLiteral("SELECT LabelLastOutputDate AS v FROM tblKanja"));
            const QDateTime stored = rs.Eof() ? QDateTime() : ColumnValues{}.date(rs.Fields(QStringLiteral("v")));
            rs.Close();
            LabelMdb_Open(6);
            return stored;
        };
        const QDateTime outputDateBefore = c.fullSheet ? storedOutputDate() : QDateTime();
        // The utility started by its menu stands in as a script that leaves a mark.
        QFile::remove(path(QStringLiteral("utility-started")));
        writeBytes(QStringLiteral("Wipelatch"), "#!/bin/sh\ntouch utility-started\n");
        QFile(path(QStringLiteral("Wipelatch"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A master file that cannot be read: a folder in its place.
        folder.rmdir(QStringLiteral("LBloodGroup.txt"));
        if (c.brokenMasterFile) {
            QFile::remove(path(QStringLiteral("LBloodGroup.txt")));
            ASSERT_TRUE(folder.mkdir(QStringLiteral("LBloodGroup.txt")));
        }

        std::optional<testing_support::FileSizeLimit> disk;
        if (c.fullDisk)
            disk.emplace(1536);
        const testing_support::Ending ending =
            testing_support::endAtDesk(desk, path(QStringLiteral("Soltena")), c.way, [&] {
                return !c.lockFile || takenSlots().size() == 1;
            });
        disk.reset();
        ASSERT_TRUE(ending.finished) << ending.log;
        EXPECT_EQ(ending.status, QProcess::NormalExit) << ending.log;
        EXPECT_EQ(ending.code, 0) << ending.log;
        if (c.lockFile) {
            EXPECT_EQ(takenSlots(), QList<int>());
        }
        EXPECT_EQ(QDir(path(QStringLiteral("output"))).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(),
                  c.printed && !c.fullDisk && !c.fullSheet ? 1 : 0);
        if (c.fullDisk || c.fullSheet) {
            // A box was open and the end showed none inside it.
            EXPECT_NE(ending.log.find("a box withheld while the program ends"), std::string::npos) << ending.log;
        }
        if (c.fullSheet) {
            EXPECT_EQ(storedOutputDate(), outputDateBefore);
        }
        const bool utility = c.way.what == "utility menu";
        EXPECT_EQ(QTest::qWaitFor([&] { return QFile::exists(path(QStringLiteral("utility-started"))); }, utility ? 10000 : 0),
                  utility);
    }
}

// The sheet such an end writes gives its patients their output date before the database is
// closed, when every print saves the patient; until then the patient keeps the date it had.
TEST_F(StartUpTest, AnEndOutsideTheShutDownStoresTheOutputDateOfTheSheetItWrites)
{
    installShippedFiles({QStringLiteral("UpdateWithPrint= 1")});
    createDatabase(QStringLiteral("2.1.5"));
    storePatient();
    const QDateTime old(QDate(2020, 1, 1), QTime(9, 0));
    const auto storedOutput = [] {
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(QStringLiteral("SELECT LabelLastOutputDate AS v FROM tblKanja"));
        return ColumnValues{}.date(rs.Fields(QStringLiteral("v")));
    };
    ASSERT_EQ(LabelMdb_Open(1), True);
    LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LabelLastOutputDate = ?"), {old});
    LabelMdb_Open(6);
    ASSERT_EQ(startUp(), -1);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    ASSERT_EQ(PatientOpen_Sub({QStringLiteral("1"), OpenRoute::NumberBoxUp}), KanjaRead_Stored);
    frmLabelInput().txtNP_OutputSuIn.setText(QStringLiteral("1"));
    frmLabelInput().cmdNP_Print_Click();
    ASSERT_TRUE(platform::Printer().documentOpen());
    EXPECT_EQ(storedOutput(), old);
    EXPECT_EQ(expectEnd([] { platform::End(); }), 0);
    EXPECT_EQ(QDir(path(QStringLiteral("output"))).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
    ASSERT_EQ(LabelMdb_Open(1), True);
    EXPECT_GE(storedOutput(), start);
    LabelMdb_Open(6);
}

// An end that does not pass the shut-down's questions (a signal, the キャンセル of an error box)
// still ends the pending sheet as the shut-down does: what was printed is written, not dropped.
TEST_F(StartUpTest, AnEndOutsideTheShutDownWritesThePendingSheet)
{
    installShippedFiles({QStringLiteral("KanjaRockControl= 1")});
    createDatabase(QStringLiteral("2.1.5"));
    ASSERT_EQ(startUp(), -1);
    platform::Printer().Circle(3000, 3000, 500);
    ASSERT_TRUE(platform::Printer().documentOpen());
    EXPECT_EQ(expectEnd([] { platform::End(); }), 0);
    EXPECT_FALSE(platform::Printer().documentOpen());
    const QStringList written = QDir(path(QStringLiteral("output"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    EXPECT_EQ(written.size(), 1);
    EXPECT_EQ(LabelMdbOpenF, platform::False);
    EXPECT_EQ(takenSlots(), QList<int>());
}
