#include "support/each_turn.h"
#include "support/file_size_limit.h"
#include "support/fixture.h"
#include "support/unwritable.h"

#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"
#include "platform/ui/application.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace soltena;

namespace {

const QString kNormal = QStringLiteral("ソルテナ　メッセージ");
const QString kError = QStringLiteral("ソルテナ　エラーメッセージ");
const QString kMenuFailure = QStringLiteral("「パラメータ」の保存に失敗しました。\r\n\r\n");
const QString kMissingKeys = QStringLiteral(
    "（警告）　一部のパラメータ項目の保存に失敗しました。\r\n\r\n"
    "　　おそらく、パラメータファイルに欠落項目が存在しているものと予想されます。\r\n"
    "　　ソルテナのメニューから「システム管理」を起動して、「パラメータ再作成」を\r\n"
    "　　行なうことにより、パラメータファイルを修復できます。");

class LabeliniSaveTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        Parameter_Values_Reset();
        MessageTitle_Init();
        Labelini_Init();
        LabeliniSave_Init();
        fixParameterVersion = QStringLiteral("2.1.5");
        SaveFileLabelIni = CurrentFileLabelIni;
        ParameterToScreen_Hook = [this] { ++refreshes; };
    }

    static QString bak(int n, const QString &file = QStringLiteral("Soltena.ini"))
    {
        return file + QStringLiteral(".bak.2.1.5.") + platform::Digits3(n);
    }
    // Files of the test folder other than the ones named.
    QStringList filesBesides(const QStringList &known) const
    {
        QStringList rest = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        rest.removeAll(QLatin1String(platform::folderLockName)); // the saves' folder lock stays
        for (const QString &k : known)
            rest.removeAll(k);
        return rest;
    }
    QStringList pendingKeys() const
    {
        QStringList keys;
        for (const auto &[key, record] : colLabeliniRenew)
            keys << key + u'=' + record->Labelini_LastValue;
        return keys;
    }

    int refreshes = 0;
};

} // namespace

TEST_F(LabeliniSaveTest, RewriteKeepsEveryLineAndChangesOnlyTheRecordedKeys)
{
    const QStringList before = {
        QStringLiteral(";ソルテナ パラメータファイル"),
        QStringLiteral("fixParameterVersion = 2.1.5"),
        QStringLiteral("\t\tfixLabeliniLine=3"),
        QStringLiteral("\tKanjaNoLen =10"),
        QStringLiteral("LabelFormCaption=ソルテナ"),
        QStringLiteral("UnknownKey   =   abc  "),
        QStringLiteral("#KanjaRockControl = 1"),
        QStringLiteral("NoEqualsHere"),
        QStringLiteral(" \t; 字下げしたコメント"),
        QString(),
        QStringLiteral("\t "),
        QStringLiteral("KensakuKikan= 31"),
        QStringLiteral("KanjaUpdateMessage = a=b"),
        QStringLiteral("KensakuKikan = 60"),
        QStringLiteral("LabelEndTime = 5"),
        QStringLiteral("\t# LabelEndTime = 10"),
    };
    writeText("Soltena.ini", before);
    LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("45"), QStringLiteral("60"));
    LclsLabeliniRenew_Add(QStringLiteral("KanjaNoLen"), QStringLiteral("8"), QStringLiteral("10"));
    LclsLabeliniRenew_Add(QStringLiteral("LabelFormCaption"), QStringLiteral("ラベル"), QStringLiteral("ソルテナ"));
    LclsLabeliniRenew_Add(QStringLiteral("LabelEndTime"), QStringLiteral("20"), QStringLiteral("10"));

    ASSERT_TRUE(ParameterSaveMenu_Sub());

    EXPECT_EQ(readText("Soltena.ini"), (QStringList{
                                           QStringLiteral(";ソルテナ パラメータファイル"),
                                           QStringLiteral("fixParameterVersion = 2.1.5"),
                                           QStringLiteral("\t\tfixLabeliniLine=3"),
                                           QStringLiteral("\tKanjaNoLen = 8"),
                                           QStringLiteral("LabelFormCaption= ラベル"),
                                           QStringLiteral("UnknownKey   = abc"),
                                           QStringLiteral("#KanjaRockControl = 1"),
                                           QStringLiteral("NoEqualsHere= "),
                                           QStringLiteral(" \t; 字下げしたコメント"),
                                           QString(),
                                           QStringLiteral("\t "),
                                           QStringLiteral("KensakuKikan= 31"),
                                           QStringLiteral("KanjaUpdateMessage = a=b"),
                                           QStringLiteral("KensakuKikan = 45"),
                                           QStringLiteral("LabelEndTime = 5"),
                                           QStringLiteral("\t# LabelEndTime = 20"),
                                       }));
    // The previous file is kept byte for byte as the first backup; nothing else is left behind.
    EXPECT_EQ(readText(bak(1)), before);
    EXPECT_EQ(filesBesides({"Soltena.ini", bak(1)}), QStringList());
    EXPECT_EQ(colLabeliniRenew.Count(), 0);
    EXPECT_EQ(refreshes, 2);

    // The changes take effect when the file is read again, the twice-set key included (this short
    // file is asked about: it lacks most keys).
    Parameter_Values_Reset();
    boxes.expectContaining(QStringLiteral("「パラメータファイル」に、次のパラメータ項目がありません。"), platform::vbYes);
    EXPECT_TRUE(Labelini_Read());
    EXPECT_EQ(iniKensakuKikan, 45);
    EXPECT_EQ(iniKanjaNoLen, 8);
    EXPECT_EQ(iniLabelFormCaption, QStringLiteral("ラベル"));
    EXPECT_EQ(iniKanjaUpdateMessage, QStringLiteral("a=b"));
    EXPECT_EQ(iniLabelEndTime, 20); // set last behind a "#", where the reader takes it
}

TEST_F(LabeliniSaveTest, AKeyNoLineCanTakeFailsTheSaveAndKeepsEveryChangePending)
{
    // Missing from the file; on a "fix" line only, which is never rewritten.
    const QStringList keys = {QStringLiteral("KanjaSexInput"), QStringLiteral("fixParameterVersion")};
    const QStringList before = {QStringLiteral("fixParameterVersion = 2.1.5"), QStringLiteral("KensakuKikan = 31"),
                                QStringLiteral("# KanjaRockControl = 0")};
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        writeText("Soltena.ini", before);
        LabeliniSave_Init();
        LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("45"), QStringLiteral("31"));
        LclsLabeliniRenew_Add(key, QStringLiteral("1"), QStringLiteral("0"));
        boxes.expect(kMissingKeys, platform::vbOK, kNormal);
        boxes.expect(kMenuFailure, platform::vbOK, kError, platform::vbOKOnly);

        EXPECT_FALSE(ParameterSaveMenu_Sub());

        EXPECT_EQ(readText("Soltena.ini"), before);
        EXPECT_EQ(filesBesides({"Soltena.ini"}), QStringList());
        EXPECT_EQ(pendingKeys(), (QStringList{QStringLiteral("KensakuKikan=45"), key + QStringLiteral("=1")}));
        boxes.verifyAllShown();
    }
}

TEST_F(LabeliniSaveTest, BackupsFillTheLowestFreeNumberAndRotateAtTheMaximum)
{
    auto save = [&](const QString &value) {
        LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), value, {});
        return ParameterSave_Sub();
    };
    writeText("Soltena.ini", {QStringLiteral("KensakuKikan=1")});

    // First save: 001; the next one 002.
    ASSERT_TRUE(save("2"));
    ASSERT_TRUE(save("3"));
    EXPECT_EQ(readText(bak(1)), QStringList{"KensakuKikan=1"});
    EXPECT_EQ(readText(bak(2)), QStringList{"KensakuKikan= 2"});

    // A gap is filled first.
    writeText(bak(4), {QStringLiteral("four")});
    ASSERT_TRUE(save("4"));
    EXPECT_EQ(readText(bak(3)), QStringList{"KensakuKikan= 3"});
    EXPECT_EQ(readText(bak(4)), QStringList{"four"});

    // Every number taken: 001 goes, the others move down one, the previous file takes 010.
    for (int n = 1; n <= 10; ++n)
        writeText(bak(n), {QString::number(n)});
    ASSERT_TRUE(save("5"));
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(readText(bak(n)), QStringList{QString::number(n + 1)}) << n;
    EXPECT_EQ(readText(bak(10)), QStringList{"KensakuKikan= 4"});
    EXPECT_EQ(readText("Soltena.ini"), QStringList{"KensakuKikan= 5"});
    EXPECT_EQ(filesBesides({"Soltena.ini"}).size(), 10);

    // A single backup kept: the newest replaces it.
    iniParameterBakupSuMax = 1;
    ASSERT_TRUE(save("6"));
    EXPECT_EQ(readText(bak(1)), QStringList{"KensakuKikan= 5"});
    EXPECT_EQ(readText(bak(2)), QStringList{"3"});

    // No number at all: nothing is replaced and the change stays pending.
    iniParameterBakupSuMax = 0;
    boxes.expect(QStringLiteral("（警告）既存パラメータファイルのバックアップに失敗しました。処理を中断します。"),
                 platform::vbOK, kNormal);
    EXPECT_FALSE(save("7"));
    EXPECT_EQ(readText("Soltena.ini"), QStringList{"KensakuKikan= 6"});
    EXPECT_EQ(pendingKeys(), QStringList{"KensakuKikan=7"});
    EXPECT_EQ(filesBesides({"Soltena.ini"}).size(), 10);
}

TEST_F(LabeliniSaveTest, SaveUnderAnotherName)
{
    writeText("Soltena.ini", {QStringLiteral("KensakuKikan=1")});
    QDir(dir_.path()).mkdir(QStringLiteral("other"));

    // A new file in another folder: no backup, and the file in use stays as it was.
    SaveFileLabelIni = path("other/New.ini");
    LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("2"), {});
    ASSERT_TRUE(ParameterSave_Sub());
    EXPECT_EQ(readText("other/New.ini"), QStringList{"KensakuKikan= 2"});
    EXPECT_EQ(QDir(path("other")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QLatin1String(platform::folderLockName), "New.ini"}));
    EXPECT_EQ(readText("Soltena.ini"), QStringList{"KensakuKikan=1"});
    EXPECT_EQ(filesBesides({"Soltena.ini"}), QStringList());

    // An existing file of that name becomes the first backup of its own name.
    writeText("Mine.ini", {QStringLiteral("mine")});
    SaveFileLabelIni = path("Mine.ini");
    LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("3"), {});
    ASSERT_TRUE(ParameterSave_Sub());
    EXPECT_EQ(readText("Mine.ini"), QStringList{"KensakuKikan= 3"});
    EXPECT_EQ(readText(bak(1, "Mine.ini")), QStringList{"mine"});
    EXPECT_EQ(readText("Soltena.ini"), QStringList{"KensakuKikan=1"});
}

TEST_F(LabeliniSaveTest, AnUnwritableFolderLeavesTheFileAndThePendingChanges)
{
    const QStringList before = {QStringLiteral("KensakuKikan = 31")};
    writeText("Soltena.ini", before);
    LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("45"), QStringLiteral("31"));
    {
        testing_support::UnwritableFolder guard(dir_.path());
        if (!guard.active())
            GTEST_SKIP() << "the folder cannot be made unwritable here";
        boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 102  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 70)"), platform::vbCancel, kError);
        boxes.expect(kMenuFailure, platform::vbOK, kError);
        EXPECT_FALSE(ParameterSaveMenu_Sub());
    }
    EXPECT_EQ(readText("Soltena.ini"), before);
    EXPECT_EQ(filesBesides({"Soltena.ini"}), QStringList());
    EXPECT_EQ(pendingKeys(), QStringList{"KensakuKikan=45"});
    EXPECT_EQ(refreshes, 0);
}

TEST_F(LabeliniSaveTest, AFailedRotationLeavesTheFileAndThePendingChanges)
{
    const QStringList before = {QStringLiteral("KensakuKikan = 31")};
    writeText("Soltena.ini", before);
    for (int n = 1; n <= 10; ++n)
        writeText(bak(n), {QString::number(n)});
    LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("45"), QStringLiteral("31"));
    // Something takes the name 001 as soon as the rotation has freed it, so 002 cannot move there.
    bool taken = false;
    testing_support::EachTurn blocker([&] {
        if (!taken && !QFileInfo::exists(path(bak(1)))) {
            taken = QDir(dir_.path()).mkdir(bak(1));
        }
    });
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 201  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 58)"), platform::vbCancel, kError);
    boxes.expect(QStringLiteral("（警告）既存パラメータファイルのシフト（リネーム）に失敗しました。処理を中断します。"),
                 platform::vbOK, kNormal);
    boxes.expect(kMenuFailure, platform::vbOK, kError);

    EXPECT_FALSE(ParameterSaveMenu_Sub());

    EXPECT_TRUE(taken);
    EXPECT_EQ(readText("Soltena.ini"), before);
    EXPECT_EQ(pendingKeys(), QStringList{"KensakuKikan=45"});
    for (int n = 2; n <= 10; ++n)
        EXPECT_EQ(readText(bak(n)), QStringList{QString::number(n)}) << n;
    EXPECT_EQ(filesBesides({"Soltena.ini"}).size(), 9); // 002 to 010; no temporary file
}

TEST_F(LabeliniSaveTest, ChangeRecords)
{
    LclsLabeliniRenew_Add(QStringLiteral(" KensakuKikan "), QStringLiteral("45"), QStringLiteral("31"));
    EXPECT_TRUE(colLabeliniRenew.contains(QStringLiteral("KensakuKikan")));
    try {
        LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("46"), QStringLiteral("31"));
        ADD_FAILURE() << "a second record of one key was added";
    } catch (const platform::PlatformError &e) {
        EXPECT_EQ(e.number(), platform::errDuplicateKey);
    }
    // The record is found by its key as written, and taken out.
    QString value = QStringLiteral("unchanged");
    EXPECT_FALSE(LclsLabeliniRenew_Get(QStringLiteral("KensakuKikan"), value));
    EXPECT_EQ(value, QStringLiteral("unchanged"));
    EXPECT_TRUE(LclsLabeliniRenew_Get(QStringLiteral(" KensakuKikan "), value));
    EXPECT_EQ(value, QStringLiteral("45"));
    EXPECT_EQ(colLabeliniRenew.Count(), 0);
    EXPECT_FALSE(LclsLabeliniRenew_Get(QStringLiteral(" KensakuKikan "), value));
}

namespace {

// A parameter file of many lines, larger than a 1,024-byte file-size limit lets through.
QStringList manyLines(const QString &last)
{
    QStringList lines = {QStringLiteral("fixParameterVersion = 2.1.5")};
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("Unknown%1 = %2").arg(i, 3, 10, QChar(u'0')).arg(i);
    lines << QStringLiteral("KensakuKikan = ") + last;
    return lines;
}

} // namespace

// Data that did not reach the disk keeps the close failing: Retry tries the close again, Cancel
// fails the save, and the target and the pending changes stay as they were.
TEST_F(LabeliniSaveTest, ACloseWhoseDataDidNotReachTheDiskFailsTheSave)
{
    writeText("Soltena.ini", manyLines(QStringLiteral("31")));
    const QStringList other = {QStringLiteral("fixParameterVersion = 2.1.5"), QStringLiteral("KensakuKikan = 7")};
    writeText("Other.ini", other);
    SaveFileLabelIni = path("Other.ini");
    const QString closeFailed = QStringLiteral("(ﾌｧｲﾙNo= 102  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 61)");

    // Cancel: the save fails.
    LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("45"), QStringLiteral("31"));
    {
        testing_support::FileSizeLimit limit(1024);
        boxes.expectContaining(closeFailed, platform::vbRetry, kError);
        boxes.expectContaining(closeFailed, platform::vbCancel, kError);
        boxes.expect(kMenuFailure, platform::vbOK, kError);
        EXPECT_FALSE(ParameterSaveMenu_Sub());
    }
    EXPECT_EQ(readText("Other.ini"), other);
    EXPECT_EQ(pendingKeys(), QStringList{"KensakuKikan=45"});
    EXPECT_EQ(filesBesides({"Soltena.ini", "Other.ini"}), QStringList());
    EXPECT_FALSE(platform::IsFileOpen(102));

    // Retry once the disk has room again: the whole file arrives.
    testing_support::FileSizeLimit limit(1024);
    int shown = 0;
    platform::setBoxResponder([&](const platform::BoxCall &call) -> QVariant {
        ++shown;
        EXPECT_TRUE(call.text.contains(closeFailed)) << call.text.toStdString();
        // The box names the file that could not be written: the new copy beside the parameter file.
        EXPECT_TRUE(call.text.contains(QStringLiteral("ディスクの空き容量が不足しています。\r\nファイル名＝ ") + path("Other.ini")))
            << call.text.toStdString();
        limit.lift();
        return platform::vbRetry;
    });
    EXPECT_TRUE(ParameterSaveMenu_Sub());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(readText("Other.ini"), manyLines(QStringLiteral("45")));
    EXPECT_EQ(readText(bak(1, "Other.ini")), other);
    EXPECT_EQ(pendingKeys(), QStringList());
}

// A signal at the box of a save's failed write (the disk full as the new copy is closed) ends the
// box unanswered, and the save unwinds through its owners: the file keeps what it held, the
// changes stay pending, and the half-written new copy does not stay beside the file.
TEST_F(LabeliniSaveTest, ASignalAtABoxOfTheWriteLeavesTheFileAndNoTemporaryFile)
{
    writeText("Soltena.ini", manyLines(QStringLiteral("31")));
    LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("45"), QStringLiteral("31"));
    int shown = 0;
    platform::setBoxResponder([&](const platform::BoxCall &) -> QVariant {
        ++shown;
        throw platform::SignalAtBox{}; // as the box a signal closes ends
    });
    {
        testing_support::FileSizeLimit limit(1024);
        EXPECT_THROW(ParameterSaveMenu_Sub(), platform::SignalAtBox);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(readText("Soltena.ini"), manyLines(QStringLiteral("31")));
    EXPECT_EQ(pendingKeys(), QStringList{"KensakuKikan=45"});
    EXPECT_EQ(filesBesides({"Soltena.ini"}), QStringList());
    EXPECT_FALSE(platform::IsFileOpen(102));
}

// A replaced file keeps its mode: a parameter file kept private stays private.
TEST_F(LabeliniSaveTest, TheSavedFileKeepsTheModeOfTheFileItReplaces)
{
    writeText("Soltena.ini", {QStringLiteral("KensakuKikan = 31")});
    for (mode_t mode : {mode_t(0600), mode_t(0640)}) {
        ::chmod(QFile::encodeName(path("Soltena.ini")).constData(), mode);
        LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QString::number(mode), {});
        ASSERT_TRUE(ParameterSave_Sub());
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path("Soltena.ini")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

// Temporary files of saves that were killed are cleared by the next save when their process is
// gone from this computer; those of running processes and of other computers stay.
TEST_F(LabeliniSaveTest, TemporaryFilesOfKilledSavesAreClearedByTheNextSave)
{
    writeText("Soltena.ini", {QStringLiteral("KensakuKikan = 31")});
    QStringList killed;
    for (int i = 0; i < 3; ++i) {
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // A save killed while its temporary file is written.
            const QByteArray name = QFile::encodeName(platform::temporaryNameBeside(QStringLiteral(".\\Soltena.ini")));
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
            [[maybe_unused]] ssize_t n = ::write(fd, "KensakuKikan", 12);
            n = ::write(channel[1], name.constData(), name.size());
            ::raise(SIGKILL);
        }
        ::close(channel[1]);
        char buffer[512] = {};
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer - 1);
        ::close(channel[0]);
        ::waitpid(child, nullptr, 0);
        ASSERT_GT(n, 0);
        killed << QFileInfo(QString::fromLocal8Bit(buffer, n)).fileName();
    }
    const QString mine = QFileInfo(platform::temporaryNameBeside(QStringLiteral(".\\Soltena.ini"))).fileName();
    const QString elsewhere = QStringLiteral("Soltena.ini.OTHERPC.1.1.tmp");
    writeText(mine, {QStringLiteral("running")});
    writeText(elsewhere, {QStringLiteral("another computer")});
    for (const QString &k : killed)
        ASSERT_TRUE(QFile::exists(path(k))) << k.toStdString();

    LclsLabeliniRenew_Add(QStringLiteral("KensakuKikan"), QStringLiteral("45"), {});
    ASSERT_TRUE(ParameterSave_Sub());
    EXPECT_EQ(filesBesides({"Soltena.ini", bak(1)}), (QStringList{elsewhere, mine}));
}

// Two programs saving the parameter file at the same moment: both saves succeed, each keeps
// the other's changes, and the numbered backups stay consecutive.
TEST_F(LabeliniSaveTest, TwoProcessesSavingAtOnceBothSucceed)
{
    QStringList lines = {QStringLiteral("fixParameterVersion = 2.1.5"), QStringLiteral("KensakuKikan = 0"),
                         QStringLiteral("LabelEndTime = 0")};
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Unknown%1 = %2").arg(i).arg(i);
    writeText("Soltena.ini", lines);
    constexpr int saves = 12;
    QList<pid_t> children;
    for (const char *key : {"KensakuKikan", "LabelEndTime"}) {
        const pid_t child = ::fork();
        if (child == 0) {
            platform::setBoxResponder([](const platform::BoxCall &) -> QVariant { ::_exit(3); });
            for (int i = 1; i <= saves; ++i) {
                LclsLabeliniRenew_Add(QString::fromLatin1(key), QString::number(i), {});
                if (!ParameterSave_Sub())
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children << child;
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const QStringList saved = readText("Soltena.ini");
    EXPECT_TRUE(saved.contains(QStringLiteral("KensakuKikan = %1").arg(saves)));
    EXPECT_TRUE(saved.contains(QStringLiteral("LabelEndTime = %1").arg(saves)));
    QStringList expected;
    for (int n = 1; n <= 10; ++n)
        expected << bak(n);
    EXPECT_EQ(filesBesides({"Soltena.ini"}), expected);
}
