// The lock reset: the blanked lock file byte by byte, and the program's window that asks first
// and runs only with a parameter file of its own version.
#include "support/fixture.h"
#include "support/parameter_file.h"
#include "support/unwritable.h"

#include <QDir>
#include <QFile>

#include <memory>

#include "common/CommandLine.h"
#include "common/FrmLVersion.h"
#include "common/LSubMsg.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "lockreset/FrmWipelatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/msgbox.h"
#include "support/desk.h"
#include "support/way_out.h"

using namespace soltena;
using platform::False;
using platform::True;

namespace {

const QString LockFile = QStringLiteral("LKanjaRock.dat");

// The lock file as the reset leaves it: 51 records of 70 bytes of value 0 and CR LF.
QByteArray blankLockFile()
{
    QByteArray record(70, '\0');
    record += "\r\n";
    return record.repeated(51);
}

// A lock file with a stamped header and two taken slots, one holding a patient; the other was
// taken from a blank slot and keeps its code-0 bytes where the task wrote nothing.
QByteArray usedLockFile()
{
    const auto record = [](const QByteArray &text, char fill = ' ') { return text.leftJustified(70, fill) + "\r\n"; };
    return record("                0000" "2005/05/07 10:00:00") + record("PC01            0001" "2005/05/07 10:00:00" "2" "0000000123") +
           record(QByteArray("PC02").leftJustified(16, '\0') + "0001" "2005/05/07 10:00:00" "1", '\0') + record("").repeated(48);
}

class LockResetTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        Parameter_Values_Reset();
        MessageTitle_Init();
        CommandLine_Init();
        Labelini_Init();
        LKanjaRock_Init();
        FrmLVersion_Init();
    }
    void TearDown() override
    {
        form.reset();
        FrmLVersion_Init();
        LKanjaRock_Init();
        SoltenaTest::TearDown();
    }
    void parameterFile(const QString &version)
    {
        writeText(QStringLiteral("Soltena.ini"), testing_support::wholeParameterFile({QStringLiteral("fixParameterVersion = ") + version,
                                                                                      QStringLiteral("LabelFormCaption = 名札")}));
    }
    // Runs the window's start-up; true when it ended the program.
    bool load(const QStringList &arguments = {})
    {
        form = std::make_unique<FrmWipelatch>();
        return expectEnd([&] { form->Form_Load(arguments); }) >= 0;
    }
    std::unique_ptr<FrmWipelatch> form;
};

// The question for the two slots of usedLockFile, whose tasks hold no running mark.
const QString goneQuestion = QStringLiteral("次の業務は動作していません。\r\n　PC01 (1)　患者番号 0000000123\r\n　PC02 (1)\r\n"
                                            "各コンピュータで業務が終了していることを確認しましたか？\r\n"
                                            "（動作中の業務の排他を解除すると、同じ患者を二つの業務で編集するおそれがあります）");

} // namespace

TEST_F(LockResetTest, TheResetWritesFiftyOneBlankRecordsAndEverySlotIsFreeAfterwards)
{
    Parameter_Default_Set();
    EXPECT_EQ(LKanjaRock_Reset(), True); // a missing file is created
    EXPECT_EQ(readBytes(LockFile), blankLockFile());
    EXPECT_EQ(readBytes(LockFile).size(), 3672);

    writeBytes(LockFile, usedLockFile());
    boxes.expect(goneQuestion, platform::vbYes, QStringLiteral("ソルテナ　メッセージ"));
    EXPECT_EQ(LKanjaRock_Reset(), True);
    EXPECT_EQ(readBytes(LockFile), blankLockFile());
    EXPECT_FALSE(LKanjaRock_IsOpen());

    // A main program started afterwards takes the first slot, as the first task of its computer.
    iniKanjaRockControl = 1;
    ComputerName = QStringLiteral("PC01");
    LKanjaRock_Open(1);
    QString none;
    EXPECT_EQ(LKanjaRock_Control(1, QDateTime(QDate(2005, 5, 8), QTime(9, 0)), none, {}), True);
    EXPECT_EQ(KanjaRockSlotNo, 2);
    EXPECT_EQ(KanjaRockOwn.TaskSeq, QStringLiteral("0001"));
    EXPECT_EQ(LKanjaRock_UpdateCheck(), False); // the blank header carries no save time
}

TEST_F(LockResetTest, ALockFileThatCannotBeWrittenShowsItsErrorBoxAndCancelGivesFalse)
{
    Parameter_Default_Set();
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("share")));
    iniFileLKanjaRockdat = QStringLiteral(".\\share\\LKanjaRock.dat");
    testing_support::UnwritableFolder guard(path(QStringLiteral("share")));
    if (!guard.active())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 105  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= "), platform::vbRetry,
                           QStringLiteral("ソルテナ　エラーメッセージ"))
        .expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 105  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= "), platform::vbCancel);
    EXPECT_EQ(LKanjaRock_Reset(), False);
    EXPECT_FALSE(LKanjaRock_IsOpen());
}

TEST_F(LockResetTest, AfterStartUpTheWindowAsksAndEachYesBlanksTheLockFile)
{
    parameterFile(QStringLiteral("2.1.5"));
    ASSERT_FALSE(load());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ソルテナ　排他初期化"));
    EXPECT_EQ(form->lblMonoRock.text(), QStringLiteral("排他を解除しますか？"));
    EXPECT_TRUE(form->cmdKanjaWipelatch.isEnabled());
    EXPECT_EQ(form->CommonDialog1.HelpFile, QStringLiteral(".\\Soltena.hlp"));
    EXPECT_EQ(frmLVersion().windowTitle(), QStringLiteral("ソルテナ　バージョン情報"));
    EXPECT_EQ(frmLVersion().lblLVersionTitle.text(), QStringLiteral("名札"));
    EXPECT_EQ(frmLVersion().lblVersion.text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 2.1.5"));

    // Without a lock file, and again over a used one whose tasks are confirmed gone: the same
    // blank file each time.
    for (bool used : {false, true}) {
        if (used) {
            writeBytes(LockFile, usedLockFile());
            boxes.expect(goneQuestion, platform::vbYes);
        }
        boxes.expect(QStringLiteral("排他は解除されました"), platform::vbOK, QStringLiteral("排他初期化"), platform::vbOKOnly);
        form->cmdKanjaWipelatch_Click();
        EXPECT_EQ(readBytes(LockFile), blankLockFile());
    }
    EXPECT_EQ(expectEnd([&] { form->cmdCancel_Click(); }), 0);
    EXPECT_EQ(expectEnd([&] { form->mnyFileExit_Click(); }), 0);
}

TEST_F(LockResetTest, ATaskThatRunsKeepsItsSlotAndItsPatientWhateverTheAnswer)
{
    parameterFile(QStringLiteral("2.1.5"));
    ASSERT_FALSE(load());
    writeBytes(LockFile, usedLockFile());
    // A main program of this computer runs and holds a patient.
    iniKanjaRockControl = 1;
    ComputerName = QStringLiteral("PC03");
    LKanjaRock_Open(1);
    QString no = QStringLiteral("2001");
    ASSERT_EQ(LKanjaRock_Control(1, QDateTime::currentDateTime(), no, {}), True);
    ASSERT_EQ(LKanjaRock_Control(3, QDateTime::currentDateTime(), no, QStringLiteral("山田")), True);
    const QByteArray before = readBytes(LockFile);

    boxes.expect(QStringLiteral("次の業務が動作中です。\r\n　PC03 (1)　患者番号 0000002001　山田\r\n"
                                "業務を終了してから、もう一度実行して下さい。"),
                 platform::vbOK, QStringLiteral("ソルテナ　メッセージ"));
    form->cmdKanjaWipelatch_Click();
    EXPECT_EQ(readBytes(LockFile), before);

    // Once it has ended, the slots left behind are blanked when confirmed gone; No keeps them.
    ASSERT_EQ(LKanjaRock_Control(2, QDateTime::currentDateTime(), no, {}), True);
    LKanjaRock_Open(6);
    const QByteArray ended = readBytes(LockFile);
    boxes.expect(goneQuestion, platform::vbNo);
    form->cmdKanjaWipelatch_Click();
    EXPECT_EQ(readBytes(LockFile), ended);
    boxes.expect(goneQuestion, platform::vbYes).expect(QStringLiteral("排他は解除されました"), platform::vbOK);
    form->cmdKanjaWipelatch_Click();
    EXPECT_EQ(readBytes(LockFile), blankLockFile());
}

TEST_F(LockResetTest, AParameterFileOfAnotherVersionEndsTheProgramAndLeavesTheLockFile)
{
    writeBytes(LockFile, usedLockFile());
    for (const char *version : {"2.1.4", "2.1.6", "2.1.10"}) {
        parameterFile(QString::fromLatin1(version));
        boxes.expect(QStringLiteral("パラメータファイルのバージョンとプログラムのバージョンが一致しない為，動作を停止します。"),
                     platform::vbOK, QStringLiteral("ソルテナ　メッセージ"));
        EXPECT_TRUE(load()) << version;
        EXPECT_FALSE(form->cmdKanjaWipelatch.isEnabled());
    }

    // A missing parameter file ends it after the reader's own box.
    QFile::remove(path(QStringLiteral("Soltena.ini")));
    boxes.expectContaining(QStringLiteral("ｴﾗｰｺｰﾄﾞ= 53)"), platform::vbCancel);
    EXPECT_TRUE(load());
    EXPECT_EQ(readBytes(LockFile), usedLockFile());
}

TEST_F(LockResetTest, TheHelpMenuOffersHelpAndTheAboutBox)
{
    parameterFile(QStringLiteral("2.1.5"));
    ASSERT_FALSE(load());
    boxes.expect(QStringLiteral("ヘルプファイル「Soltena.hlp」が見つかりません。"), platform::vbOK, MsgTitleNormal)
        .expect(QStringLiteral("ヘルプファイル「Soltena.hlp」が見つかりません。"), platform::vbOK, MsgTitleNormal);
    form->mnuHelpContents_Click();
    EXPECT_EQ(form->CommonDialog1.HelpCommand, platform::cdlHelpContents);
    form->mnuHelpSearch_Click();
    EXPECT_EQ(form->CommonDialog1.HelpCommand, platform::cdlHelpPartialKey);

    QString shown;
    platform::setModalRunner([&](platform::Form &f) { shown = f.windowTitle(); });
    form->mnuHelpVersion_Click();
    EXPECT_EQ(shown, QStringLiteral("ソルテナ　バージョン情報"));

    // Unloading closes help without a box.
    EXPECT_EQ(expectEnd([&] { form->cmdCancel_Click(); }), 0);
    EXPECT_EQ(form->CommonDialog1.HelpCommand, platform::cdlHelpQuit);
}

// Every way out of the lock-reset program at the desk ends it with status 0 and no signal: its
// ｷｬﾝｾﾙ／終了 button, Esc, the file menu, the window manager's close, SIGTERM, and the キャンセル of the
// error box of a parameter file that cannot be read.
TEST_F(LockResetTest, AtTheDeskEveryWayOutEndsTheProgramWithStatusZero)
{
    SKIP_WITHOUT_DESK();
    parameterFile(QStringLiteral("2.1.5"));
    // The button's place in its window and the window's title, from the same window made here.
    ASSERT_FALSE(load());
    form->Show();
    const QPoint cancelButton = form->cmdCancel.mapTo(form.get(), form->cmdCancel.rect().center());
    const QString title = form->windowTitle();
    ASSERT_TRUE(QFile::copy(QStringLiteral(WIPELATCH_PROGRAM), path(QStringLiteral("Wipelatch"))));

    testing_support::expectStatusZeroEveryWay(
        path(QStringLiteral("Wipelatch")),
        {
            {.what = "ｷｬﾝｾﾙ／終了 button", .window = title, .click = cancelButton},
            {.what = "Esc", .window = title, .keys = {QStringLiteral("Escape")}},
            {.what = "file menu", .window = title, .keys = {QStringLiteral("alt+f"), QStringLiteral("x")}},
            {.what = "window manager's close", .window = title, .keys = {QStringLiteral("alt+F4")}},
            {.what = "SIGTERM", .window = title, .terminate = true},
            {.what = "キャンセル of a start-up error", .window = MsgTitleError, .keys = {QStringLiteral("Escape")}},
        },
        [&](const testing_support::WayOut &way) {
            // A parameter file that cannot be read: a line longer than any the programs write.
            if (way.window == MsgTitleError)
                writeText(QStringLiteral("Soltena.ini"), readText(QStringLiteral("Soltena.ini")) << QString(200000, u'x'));
        });
}
