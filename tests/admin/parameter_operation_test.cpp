// The parameter-file group: initial setup from the shipped copy, and the version-up and re-create
// merges that keep the user's values in the shipped copy's lines.
#include "admin_fixture.h"

#include <QDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "admin/ParameterOperation.h"
#include "common/LSubMsg.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

using namespace soltena;

namespace {

class ParameterOperationTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        CurrentFileLabelIni = platform::absolutePath(QStringLiteral(".\\Soltena.ini"));
        writeText(QStringLiteral("Soltena.ini.org.2.1.5"), shippedLines);
    }
    const QStringList shippedLines = {
        QStringLiteral("; shipped"),
        QStringLiteral("fixParameterVersion= 2.1.5"),
        QStringLiteral("fixLabeliniLine= 430"),
        QString(),
        QStringLiteral("KensakuKikan= 31"),
        QStringLiteral("\tControlFormCaption = ソルテナ"),
        QStringLiteral("LPreViewFormLeft= 0"),
        QStringLiteral("LabelExe= .\\Soltena.exe"),
        QStringLiteral("FileLabelHelp= .\\Soltena.hlp"),
        QStringLiteral("UpdateWord= qj"),
        QStringLiteral("#Comment= = shipped"),
    };
};

} // namespace

TEST_F(ParameterOperationTest, InitialSetupAsksFirstAndCopiesTheShippedFile)
{
    ParameterMenuOp = ManageOp_Setup;
    const QString question = QStringLiteral(
        "実行用のパラメータファイルが存在しない事を検出しました。\r\nこれから、最新のパラメータファイルを作成します。\r\n\r\n"
        "インストール後、初めての起動であれば、このまま処理を継続する必要があります。\r\nこのまま処理を継続しますか？");
    boxes.expect(question, platform::vbNo, MsgTitleNormal, platform::vbYesNo | platform::vbExclamation);
    EXPECT_FALSE(ParameterOperation_Func());
    EXPECT_EQ(platform::fileKind(QStringLiteral("Soltena.ini")), platform::FileKind::Absent);

    boxes.expect(question, platform::vbYes);
    EXPECT_TRUE(ParameterOperation_Func());
    EXPECT_EQ(readText(QStringLiteral("Soltena.ini")), shippedLines);
    EXPECT_EQ(ParaProgressCount, 430);

    // A parameter file found there (one that appeared after the start) is kept under its numbered
    // backup name first; one equal to the shipped copy is left as it is.
    fixParameterVersion = QStringLiteral("2.1.5");
    writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("fixParameterVersion= 2.1.5"), QStringLiteral("KensakuKikan= 7")});
    const QByteArray ours = readBytes(QStringLiteral("Soltena.ini"));
    for (int run = 0; run < 2; ++run) {
        boxes.expect(question, platform::vbYes);
        EXPECT_TRUE(ParameterOperation_Func());
        EXPECT_EQ(readText(QStringLiteral("Soltena.ini")), shippedLines);
        EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini.bak.2.1.5.001")), ours);
        EXPECT_EQ(QDir(path({})).entryList(QDir::Files).size(), 3); // the second run keeps nothing more
    }
}

TEST_F(ParameterOperationTest, VersionUpKeepsTheUserValuesUnderTheShippedLinesAndTheVersionRules)
{
    const QStringList old = {
        QStringLiteral("fixParameterVersion= 2.0.3"),
        QStringLiteral("KensakuKikan= 45"),
        QStringLiteral("KensakuKikan= 60"), // the first line of a key wins
        QStringLiteral("ControlFormCaption= 旧"),
        QStringLiteral("LPreViewFormLeft= 500"),
        QStringLiteral("LabelExe= .\\Label.exe"),
        QStringLiteral("UpdateWord= secret"),
        QStringLiteral("OnlyOld= 1"),
    };
    writeText(QStringLiteral("Soltena.ini"), old);
    fixParameterVersion = QStringLiteral("2.0.3");
    ParameterMenuOp = ManageOp_VersionUp;
    ASSERT_TRUE(ParameterOperation_Func());

    // A key whose meaning changed in 2.1.0 takes the shipped line; the rule matches the key exactly,
    // so a key written with a blank before its "=" keeps the user's value.
    EXPECT_EQ(readText(QStringLiteral("Soltena.ini")).join(u'\n'),
              (QStringList{QStringLiteral("; shipped"), QStringLiteral("fixParameterVersion= 2.1.5"),
                           QStringLiteral("fixLabeliniLine= 430"), QString(), QStringLiteral("KensakuKikan= 45"),
                           QStringLiteral("\tControlFormCaption = 旧"), QStringLiteral("LPreViewFormLeft= 0"),
                           QStringLiteral("LabelExe= .\\Label.exe"), QStringLiteral("FileLabelHelp= .\\Soltena.hlp"),
                           QStringLiteral("UpdateWord= secret"), QStringLiteral("#Comment= = shipped")})
                  .join(u'\n'));
    EXPECT_EQ(LabeliniOldPath, CurrentFileLabelIni + QStringLiteral(".old.2.0.3.001"));
    EXPECT_EQ(readText(QStringLiteral("Soltena.ini.old.2.0.3.001")), old);
}

TEST_F(ParameterOperationTest, VersionUpOfTheFileBefore203MovesItAsideAndTakesTheShippedProgramNames)
{
    writeText(QStringLiteral("Label.ini"), {QStringLiteral("fixParameterVersion= 2.0.2"), QStringLiteral("LabelExe= .\\Label.exe"),
                                            QStringLiteral("KensakuKikan= 7")});
    writeText(QStringLiteral("Soltena.ini.old.2.0.2.001"), {QStringLiteral("taken")});
    LabeliniReadMode = 1;
    fixParameterVersion = QStringLiteral("2.0.2");
    ParameterMenuOp = ManageOp_VersionUp;
    ASSERT_TRUE(ParameterOperation_Func());
    EXPECT_EQ(platform::fileKind(QStringLiteral("Label.ini")), platform::FileKind::Absent);
    EXPECT_EQ(readText(QStringLiteral("Soltena.ini.old.2.0.2.002")).value(2), QStringLiteral("KensakuKikan= 7"));
    const QStringList made = readText(QStringLiteral("Soltena.ini"));
    EXPECT_TRUE(made.contains(QStringLiteral("LabelExe= .\\Soltena.exe")));
    EXPECT_TRUE(made.contains(QStringLiteral("KensakuKikan= 7")));
}

TEST_F(ParameterOperationTest, RecreateRotatesTheBackupsAndKeepsEveryValue)
{
    fixParameterVersion = QStringLiteral("2.1.5");
    for (int n = 1; n <= 10; ++n)
        writeText(QStringLiteral("Soltena.ini.bak.2.1.5.%1").arg(n, 3, 10, QChar(u'0')), {QString::number(n)});
    writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("fixParameterVersion= 2.1.5"), QStringLiteral("ControlFormCaption= 私の")});
    ParameterMenuOp = ManageOp_Recreate;
    ASSERT_TRUE(ParameterOperation_Func());
    EXPECT_EQ(readText(QStringLiteral("Soltena.ini.bak.2.1.5.001")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(readText(QStringLiteral("Soltena.ini.bak.2.1.5.009")), QStringList{QStringLiteral("10")});
    EXPECT_EQ(readText(QStringLiteral("Soltena.ini.bak.2.1.5.010")).value(1), QStringLiteral("ControlFormCaption= 私の"));
    // The same version: no version rule, the user's caption stays.
    EXPECT_TRUE(readText(QStringLiteral("Soltena.ini")).contains(QStringLiteral("\tControlFormCaption = 私の")));
}

// Re-creates killed while they write the merged file (each ended by the signal its write past the
// file-size limit raises, as a kill ends it, in a process of its own): the file in use stays as it
// was, the next run removes what a dead run left, and the last good backups stay, since a copy of
// the file in use is kept once however many runs stopped after keeping it.
TEST_F(ParameterOperationTest, KilledRecreatesLeaveNothingLaterRunsKeepAndPushNoBackupOut)
{
    fixParameterVersion = QStringLiteral("2.1.5");
    QStringList org = shippedLines;
    for (int i = 0; i < 400; ++i)
        org << QStringLiteral("Unknown%1= %1").arg(i);
    writeText(QStringLiteral("Soltena.ini.org.2.1.5"), org);
    const auto bak = [](int n) { return QStringLiteral("Soltena.ini.bak.2.1.5.%1").arg(n, 3, 10, QChar(u'0')); };
    for (int n = 1; n <= 10; ++n)
        writeText(bak(n), {QString::number(n)});
    writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("fixParameterVersion= 2.1.5"), QStringLiteral("ControlFormCaption= 私の")});
    const QByteArray inUse = readBytes(QStringLiteral("Soltena.ini"));
    const auto temporaries = [this] { return QDir(path({})).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden); };
    for (int run = 0; run < 12; ++run) { // more runs than backup numbers
        const pid_t child = ::fork();
        if (child == 0) {
            platform::setBoxResponder([](const platform::BoxCall &) -> QVariant { ::_exit(3); });
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit none{0, 0}, small{2048, 2048};
            ::setrlimit(RLIMIT_CORE, &none);
            ::setrlimit(RLIMIT_FSIZE, &small);
            ParameterMenuOp = ManageOp_Recreate;
            ParameterOperation_Func();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << run << " " << status;
        ASSERT_EQ(readBytes(QStringLiteral("Soltena.ini")), inUse) << run;
        // A run removes what the runs before it left: at most the last one's file is there.
        EXPECT_LE(temporaries().size(), 1) << run;
    }
    // The oldest backup made room once, for the one copy of the file in use.
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(readText(bak(n)), QStringList{QString::number(n + 1)}) << n;
    EXPECT_EQ(readBytes(bak(10)), inUse);

    ParameterMenuOp = ManageOp_Recreate;
    ASSERT_TRUE(ParameterOperation_Func());
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_EQ(readBytes(bak(10)), inUse);
    EXPECT_EQ(readText(bak(1)), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(readText(QStringLiteral("Soltena.ini")).contains(QStringLiteral("\tControlFormCaption = 私の")));
}

// A merge that fails leaves the file read at start-up where it was, the file of versions before
// 2.0.3 included, so the next start finds the user's settings and offers the version-up again.
TEST_F(ParameterOperationTest, AFailedMergeLeavesTheParameterFileAsItWas)
{
    struct Case {
        const char *file;
        int16_t readMode;
    };
    for (const Case &c : {Case{"Soltena.ini", 0}, Case{"Label.ini", 1}}) {
        emptyFolder();
        const QString file = QString::fromLatin1(c.file);
        const QStringList current = {QStringLiteral("fixParameterVersion= 2.1.4"), QStringLiteral("KensakuKikan= 9")};
        writeText(file, current);
        LabeliniReadMode = c.readMode;
        fixParameterVersion = QStringLiteral("2.1.4");
        ParameterMenuOp = ManageOp_VersionUp;
        boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 1  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 53)"), platform::vbCancel, MsgTitleError)
            .expect(QStringLiteral("（警告）原始パラメータファイルのオープンに失敗しました。処理を中断します。"), platform::vbOK)
            .expect(QStringLiteral("（警告）原始パラメータファイルと旧パラメータファイル（旧バージョン）のマージに失敗しました。処理を中断します。"),
                    platform::vbOK);
        EXPECT_FALSE(ParameterOperation_Func()) << c.file;
        EXPECT_EQ(readText(file), current) << c.file;
        EXPECT_EQ(readText(QStringLiteral("Soltena.ini.old.2.1.4.001")), current) << c.file;
        EXPECT_EQ(platform::fileKind(QStringLiteral("Soltena.ini")) == platform::FileKind::Regular, c.readMode == 0) << c.file;
        EXPECT_TRUE(QDir(path({})).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty()) << c.file;
    }
}
