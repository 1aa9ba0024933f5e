// The relay program: its start-up checks and hand-over decisions, the wait mode's buttons, and
// the program itself started in its folder and ended by the main program's poke.
#include "support/fixture.h"
#include "support/parameter_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QTest>

#include <memory>
#include <utility>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/ProgramStart.h"
#include "platform/system/dde.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "relay/FrmControl.h"
#include "support/desk.h"
#include "support/way_out.h"
#include "support/waits.h"

using namespace soltena;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

namespace {

using Start = std::pair<QString, QStringList>;

const QString InstallQuestion = QStringLiteral(
    "インストール後の初めての起動を検出しました。\r\n初めての起動であれば、このまま処理を継続して下さい。\r\n"
    "システム設定処理を行いますか？");
const QString UpgradeQuestion = QStringLiteral(
    "バージョンアップ後の初めての起動を検出しました。\r\n初めての起動であれば、このまま処理を継続して下さい。\r\n"
    "システム設定処理を行いますか？");
const QString VersionDown = QStringLiteral(
    "（警告）バージョンダウンセットアップを検出しました。\r\nバージョンダウンはできません。\r\n処理を中断します。");
const QString NormalTitle = QStringLiteral("ソルテナ　メッセージ");
constexpr int QuestionButtons = platform::vbYesNo | platform::vbExclamation;

class RelayTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
        Parameter_Values_Reset();
        CommandLine_Init();
        Labelini_Init();
        setProgramStarter([this](const QString &program, const QStringList &arguments) {
            started.push_back({program, arguments});
            return qint64(1);
        });
        form = std::make_unique<FrmControl>();
    }
    void TearDown() override
    {
        form.reset();
        setProgramStarter({});
        qputenv("XDG_RUNTIME_DIR", previousRuntime_);
        SoltenaTest::TearDown();
    }
    // Runs the start-up; true when it ended the program.
    bool load(const QStringList &arguments = {}) { return expectEnd([&] { form->Form_Load(arguments); }) >= 0; }
    QString iniPath() const { return platform::absolutePath(QStringLiteral(".\\Soltena.ini")); }
    // The access word goes in the started program's environment, never among its arguments.
    Start soltena() const
    {
        return {QStringLiteral(".\\Soltena.exe"), {QStringLiteral("/I=") + iniPath(), QStringLiteral("/IP=.\\SoltenaPrt.inp")}};
    }
    Start admintra() const
    {
        return {QStringLiteral(".\\Admintra.exe"), {QStringLiteral("/CA=label"), QStringLiteral("/I=") + iniPath()}};
    }
    void parameterFile(const char *name, const char *version, const QStringList &more = {})
    {
        writeText(QString::fromLatin1(name), testing_support::wholeParameterFile(
                                                 QStringList{QStringLiteral("fixParameterVersion = ") + QLatin1String(version)} + more));
    }

    std::unique_ptr<FrmControl> form;
    std::vector<Start> started;
    QByteArray previousRuntime_;
};

} // namespace

TEST_F(RelayTest, WithAParameterFileOfAnyVersionTheMainProgramIsStarted)
{
    parameterFile("Soltena.ini", "1.0.0");
    ASSERT_FALSE(load());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], soltena());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ソルテナ  ﾊﾞｰｼﾞｮﾝ 2.1.5"));
    EXPECT_EQ(form->lblProductName.text(), QStringLiteral("ソルテナ"));
    // In the Mincho face printing draws "ＭＳ Ｐ明朝" in.
    EXPECT_EQ(QFontInfo(form->lblProductName.font()).family(), QStringLiteral("IPAPMincho"));
    EXPECT_FALSE(form->cmdKanjaKidou.isVisibleTo(form.get()));
    EXPECT_FALSE(form->cmdExit.isVisibleTo(form.get()));
}

TEST_F(RelayTest, TheAccessWordOfTheLevelIsPassedOnAndAnUnknownWordPassesTheFullOne)
{
    parameterFile("Soltena.ini", "2.1.5", {QStringLiteral("UpdateWord0 = level0"), QStringLiteral("UpdateWord1 = level1")});
    ASSERT_FALSE(load({QStringLiteral("/U=level0")}));
    EXPECT_EQ(started.back(), soltena());
    EXPECT_EQ(UpdateWord_Current(), QStringLiteral("level0")); // the word every start hands over

    started.clear();
    ASSERT_FALSE(load({QStringLiteral("/U=nothing")}));
    EXPECT_EQ(started.back(), soltena());
    EXPECT_EQ(UpdateWord_Current(), iniUpdateWord);
}

TEST_F(RelayTest, WaitModeStartsNothingAndItsButtonsRestartOrEnd)
{
    parameterFile("Soltena.ini", "2.1.5");
    ASSERT_FALSE(load({QStringLiteral("/S=wait")}));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(form->cmdKanjaKidou.isVisibleTo(form.get()));
    EXPECT_TRUE(form->cmdExit.isVisibleTo(form.get()));
    EXPECT_EQ(form->cmdKanjaKidou.text(), QStringLiteral("ソルテナ再起動"));

    // The restart button starts the main program each time it is pressed; the relay stays.
    form->cmdKanjaKidou_Click();
    form->cmdKanjaKidou_Click();
    EXPECT_EQ(started, (std::vector<Start>{soltena(), soltena()}));
    EXPECT_TRUE(form->isVisible());

    // A main program that cannot be started is reported, and the relay stays open.
    setProgramStarter({});
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 101  ｴﾗｰｺｰﾄﾞ= 53)"), platform::vbCancel,
                           QStringLiteral("ソルテナ　エラーメッセージ"));
    form->cmdKanjaKidou_Click();
    EXPECT_TRUE(form->isVisible());

    EXPECT_EQ(expectEnd([&] { form->cmdExit_Click(); }), 0);
}

TEST_F(RelayTest, WithoutAnyParameterFileTheUserChoosesTheHandOverToSystemManagement)
{
    for (int answer : {vbYes, vbNo}) {
        started.clear();
        boxes.expect(InstallQuestion, answer, NormalTitle, QuestionButtons);
        EXPECT_TRUE(load());
        if (answer == vbYes)
            EXPECT_EQ(started, std::vector<Start>{admintra()});
        else
            EXPECT_TRUE(started.empty());
    }
}

TEST_F(RelayTest, AnOldParameterFileIsHandedOverReadOnOrRefusedByItsVersion)
{
    struct Case {
        const char *version;
        QString box;
        int answer;
        bool ends;
        std::vector<Start> starts;
    };
    const Case cases[] = {
        {"2.1.5", {}, 0, false, {soltena()}},
        {"2.0.2", UpgradeQuestion, vbYes, true, {admintra()}},
        {"2.0.2", UpgradeQuestion, vbNo, true, {}},
        {"2.1.6", VersionDown, vbOK, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        started.clear();
        Labelini_Init();
        parameterFile("Label.ini", c.version, {QStringLiteral("LabelFormCaption = 旧名札")});
        if (!c.box.isEmpty())
            boxes.expect(c.box, c.answer, NormalTitle);
        EXPECT_EQ(load(), c.ends);
        EXPECT_EQ(started, c.starts);
        if (!c.ends) {
            EXPECT_EQ(form->lblProductName.text(), QStringLiteral("旧名札")); // read from ".\Label.ini"
        }
    }
}

TEST_F(RelayTest, AMainProgramMissingFromTheFolderIsReportedAndCancelEndsTheRelay)
{
    parameterFile("Soltena.ini", "2.1.5");
    setProgramStarter({});
    boxes.expect(QStringLiteral("\r\nファイルが見つかりません。\r\nファイル名＝ ") + path(QStringLiteral("Soltena")) +
                     QStringLiteral("\r\n\r\n(ﾌｧｲﾙNo= 101  ｴﾗｰｺｰﾄﾞ= 53)"),
                 platform::vbRetry,
                 QStringLiteral("ソルテナ　エラーメッセージ"), platform::vbRetryCancel | platform::vbExclamation)
        .expectContaining(QStringLiteral("ｴﾗｰｺｰﾄﾞ= 53"), platform::vbCancel);
    EXPECT_TRUE(load());
}

// The program as it runs in its folder: it starts the main program with its argument list and the
// access word in its environment, and ends only on the exact text "Quit" poked into its item. The
// word it was handed never shows in the process list, nor stays readable in its environment.
TEST_F(RelayTest, TheRelayProgramStartsTheMainProgramAndEndsOnItsQuitPoke)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(RELAYDEX_PROGRAM), path(QStringLiteral("Relaydex"))));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/soltena_peer"),
                            path(QStringLiteral("Soltena"))));
    const QString word = QStringLiteral("hidden-w0");
    parameterFile("Soltena.ini", "2.1.5", {QStringLiteral("UpdateWord0 = ") + word});
    const QString argsFile = path(QStringLiteral("soltena-args.txt"));

    QProcess relay;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOLTENA_PEER_ARGS"), argsFile);
    env.insert(QString::fromLatin1(AccessWordVariable), word);
    ASSERT_TRUE(testing_support::startProgram(relay, path(QStringLiteral("Relaydex")), {}, nullptr, env));

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argsFile); }, testing_support::awaited()));
    QFile f(argsFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const Start expected = soltena();
    EXPECT_EQ(lines, QStringList{dir_.path()} + expected.second); // started in the program folder
    QFile handed(argsFile + QStringLiteral(".word"));
    ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(handed.readAll()), word); // the level it was started with, handed on

    const auto procFile = [&](const char *name) {
        QFile p(QStringLiteral("/proc/%1/%2").arg(relay.processId()).arg(QLatin1String(name)));
        return p.open(QIODevice::ReadOnly) ? p.readAll() : QByteArray("unreadable");
    };
    EXPECT_FALSE(procFile("cmdline").contains(word.toUtf8()));
    const QByteArray environ = procFile("environ");
    EXPECT_NE(environ, QByteArray("unreadable"));
    EXPECT_FALSE(environ.contains(word.toUtf8()));

    platform::DdeLink link;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        try {
            link.open(RelayQuitTopic, RelayQuitItem);
            return true;
        } catch (const platform::PlatformError &) {
            return false;
        }
    }, 10000));
    for (const char *text : {"quit", "Quit ", "QUIT", " Quit"}) {
        link.poke(QString::fromLatin1(text), 10000);
        EXPECT_FALSE(relay.waitForFinished(300)) << text;
    }
    link.poke(QStringLiteral("Quit"), 10000);
    ASSERT_TRUE(relay.waitForFinished(testing_support::awaited()));
    EXPECT_EQ(relay.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(relay.exitCode(), 0) << relay.readAllStandardError().toStdString();
}

// Every way out of the relay program at the desk ends it with status 0 and no signal: in the wait
// mode its 終了 button, the window manager's close and SIGTERM; at a start without the main
// program in the folder, the キャンセル of the error box.
TEST_F(RelayTest, AtTheDeskEveryWayOutEndsTheProgramWithStatusZero)
{
    SKIP_WITHOUT_DESK();
    parameterFile("Soltena.ini", "2.1.5");
    const QStringList wait{QStringLiteral("/S=wait")};
    // The button's place in its window and the window's title, from the same window made here.
    ASSERT_FALSE(load(wait));
    const QPoint exitButton = form->cmdExit.mapTo(form.get(), form->cmdExit.rect().center());
    const QString title = form->windowTitle();
    ASSERT_TRUE(QFile::copy(QStringLiteral(RELAYDEX_PROGRAM), path(QStringLiteral("Relaydex"))));

    testing_support::expectStatusZeroEveryWay(
        path(QStringLiteral("Relaydex")),
        {
            {.what = "終了 button", .window = title, .click = exitButton, .arguments = wait},
            {.what = "window manager's close", .window = title, .keys = {QStringLiteral("alt+F4")}, .arguments = wait},
            {.what = "SIGTERM", .window = title, .terminate = true, .arguments = wait},
            {.what = "キャンセル of a start-up error", .window = QStringLiteral("ソルテナ　エラーメッセージ"),
             .keys = {QStringLiteral("Escape")}},
        });
}
