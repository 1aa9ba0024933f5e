/*
 * Drives the file routines against real files in the program folder and checks their answers, the
 * text of the error boxes and the error numbers they leave behind. An operation goes through a
 * channel that ties a file number, a path, a line buffer and the permitted operations together; a
 * failure shows a Retry/Cancel box, where Retry repeats the failing step and Cancel makes the call
 * answer false. The tests register the expected boxes and answers before the call. Paths, buffers
 * and error numbers are globals, so the fixture resets what the tests rely on. A counter of
 * event-loop turns shows where the routines let the loop run.
 */
#include "support/fixture.h"

#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include <functional>

#include <sys/stat.h>

using namespace soltena;
using namespace platform;

namespace {

const QString kIni = QStringLiteral(".\\Soltena.ini");

// Counts the turns of the event loop: each turn delivers the event it posted in the turn before.
class LoopCounter : public QObject {
public:
    // The first event is posted at once, so the first turn after construction is already counted.
    explicit LoopCounter(std::function<void(int)> onTurn = {}) : onTurn_(std::move(onTurn)) { post(); }
    int turns = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++turns;
        // The callback runs inside the turn, so a file it writes is there before the waiting
        // routine looks again.
        if (onTurn_)
            onTurn_(turns);
        post();
        return true;
    }

private:
    // The queue owns the posted event, and Qt removes events still waiting for an object when that
    // object is destroyed; a counter on the stack may therefore go out of scope with one pending.
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    std::function<void(int)> onTurn_;
};

// Builds the full form of the box text: a line break, the description, an empty line and then file
// number, table number and error code. A description may hold a line break of its own, as those
// that name a file do.
QString errorText(int fileNo, int tableNo, int code, const QString &description)
{
    return QStringLiteral("\r\n") + description + QStringLiteral("\r\n\r\n(ﾌｧｲﾙNo= ") + QString::number(fileNo) +
           QStringLiteral("  ﾃｰﾌﾞﾙNo= ") + QString::number(tableNo) + QStringLiteral("  ｴﾗｰｺｰﾄﾞ= ") +
           QString::number(code) + QStringLiteral(")");
}

constexpr int kErrorBox = vbRetryCancel | vbExclamation;

class FileAccessTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        Parameter_Default_Set();
        MessageTitle_Init();
        // The line buffer is a global that outlives a test, so text left by an earlier one is
        // removed.
        LabeliniLine.clear();
    }
    int32_t ini(int16_t op, int32_t flag = 0) { return truth(LabeliniFile_Sub(op, flag)); }
    // A reference to the global buffer and not a copy: what a read puts there is seen through
    // line, and what a test assigns to line is what a write takes.
    QString &line = LabeliniLine;
};

} // namespace

TEST_F(FileAccessTest, TitlesAreTheSystemsOwn)
{
    EXPECT_EQ(MsgTitleNormal, QStringLiteral("ソルテナ　メッセージ"));
    EXPECT_EQ(MsgTitleError, QStringLiteral("ソルテナ　エラーメッセージ"));
    EXPECT_EQ(CrLf, QStringLiteral("\r\n"));
}

TEST_F(FileAccessTest, WaitGivesUpAfterTenLooksWithoutABox)
{
    LoopCounter counter;
    EXPECT_EQ(ini(FileOpe_WaitExists), False);
    // Each look that finds nothing is followed by one turn of the event loop, so the turns count
    // the looks.
    EXPECT_EQ(counter.turns, FileWaitLookUps);
    // The file and table numbers are recorded even though no box was shown, so they do not prove
    // that an error was reported.
    EXPECT_EQ(ErrorFileNo, 101);
    EXPECT_EQ(ErrorTableNo, 0);
}

TEST_F(FileAccessTest, WaitFindsAFileThatAppearsMeanwhile)
{
    LoopCounter counter([this](int turn) {
        if (turn == 4)
            writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("a=1")});
    });
    EXPECT_EQ(ini(FileOpe_WaitExists), True);
    EXPECT_EQ(counter.turns, 4); // found at the look right after the file appeared
}

// A folder or FIFO of the file's name is no absent file (which would start the first set-up): the
// look-up finds it and its open refuses it at once with 75, naming it, for reading and for writing.
TEST_F(FileAccessTest, ANameThatIsNoRegularFileIsFoundAndRefusedNeverWaitedOn)
{
    const QString refused = errorText(101, 0, 75, QStringLiteral("パス名が無効です。\r\nファイル名＝ ") + path("Soltena.ini"));
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "fifo" : "folder");
        // Opening a FIFO for reading normally blocks until somebody writes to it, so a routine
        // that simply opened it would hang this test instead of failing it.
        ASSERT_EQ(fifo ? ::mkfifo("Soltena.ini", 0600) : ::mkdir("Soltena.ini", 0700), 0);
        EXPECT_EQ(ini(FileOpe_WaitExists), True);
        for (const int16_t open : {FileOpe_OpenRead, FileOpe_OpenWrite}) {
            // Retry changes nothing about the name, so the second attempt is refused with the same
            // text, and only Cancel ends the call.
            boxes.expect(refused, vbRetry, MsgTitleError, kErrorBox);
            boxes.expect(refused, vbCancel, MsgTitleError, kErrorBox);
            EXPECT_EQ(ini(open), False);
            // Checked after each open, so that a box missing for reading cannot be made up for by
            // one shown for writing.
            boxes.verifyAllShown();
            EXPECT_FALSE(IsFileOpen(101));
        }
        // Just one of the two removals fits what was created: remove takes the FIFO and rmdir the
        // folder, and the other one fails without effect.
        QFile::remove(path("Soltena.ini"));
        QDir().rmdir(path("Soltena.ini"));
    }
    // A hidden file counts as missing, as a look-up with plain attributes finds none.
    CurrentFileLabelIni = QStringLiteral(".\\.hidden.ini");
    writeText(QStringLiteral(".hidden.ini"), {});
    EXPECT_EQ(ini(FileOpe_WaitExists), False);
}

TEST_F(FileAccessTest, ReadsAndWritesThroughTheLineBuffer)
{
    ASSERT_EQ(ini(FileOpe_OpenWrite), True);
    // The second line mixes kanji and half-width kana to show the encoding on disk: in Shift-JIS a
    // kanji takes two bytes, 患 being 8A B3, and a half-width kana one, ｶ being B6. Each line ends
    // in CR LF.
    for (const char16_t *l : {u"fixParameterVersion = 2.1.5", u"患者番号=ｶﾝｼﾞｬ"}) {
        line = QString::fromUtf16(l);
        ASSERT_EQ(ini(FileOpe_WriteLine, True), True);
    }
    line = QStringLiteral("not written");
    // With a flag other than True the write is skipped and the call still answers True; the bytes
    // read below show that the text never reached the file.
    EXPECT_EQ(ini(FileOpe_WriteLine, 0), True);
    ASSERT_EQ(ini(FileOpe_Close), True);
    EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")),
              QByteArray("fixParameterVersion = 2.1.5\r\n\x8a\xb3\x8e\xd2\x94\xd4\x8d\x86=\xb6\xdd\xbc\xde\xac\r\n"));

    ASSERT_EQ(ini(FileOpe_OpenRead), True);
    ASSERT_EQ(ini(FileOpe_ReadLine, True), True);
    EXPECT_EQ(line, QStringLiteral("fixParameterVersion = 2.1.5"));
    // A flag other than -1 reads nothing and leaves the buffer as it is.
    EXPECT_EQ(ini(FileOpe_ReadLine, 0), True);
    EXPECT_EQ(ini(FileOpe_ReadLine, 1), True);
    EXPECT_EQ(line, QStringLiteral("fixParameterVersion = 2.1.5"));
    ASSERT_EQ(ini(FileOpe_ReadLine, True), True);
    EXPECT_EQ(line, QStringLiteral("患者番号=ｶﾝｼﾞｬ"));
    // The end is already known once the last line has been read, so a caller can test for it
    // before a read that would fail with 62.
    EXPECT_TRUE(Eof(101));
    EXPECT_EQ(ini(FileOpe_Close), True);
    EXPECT_FALSE(IsFileOpen(101));
}

TEST_F(FileAccessTest, TheOldParameterFileHasItsOwnNumberAndBuffer)
{
    writeText(QStringLiteral("Label.ini"), {QStringLiteral("KanjaNoLen=8")});
    // A marker to show that reading through file number 100 leaves the buffer of number 101 alone.
    LabeliniLine = QStringLiteral("untouched");
    EXPECT_TRUE(Labelini_2_0_2File_Sub(FileOpe_WaitExists, 0));
    EXPECT_EQ(ErrorFileNo, 100);
    ASSERT_TRUE(Labelini_2_0_2File_Sub(FileOpe_OpenRead, 0));
    EXPECT_TRUE(IsFileOpen(100));
    ASSERT_TRUE(Labelini_2_0_2File_Sub(FileOpe_ReadLine, True));
    EXPECT_EQ(Labelini_2_0_2Line, QStringLiteral("KanjaNoLen=8"));
    EXPECT_EQ(LabeliniLine, QStringLiteral("untouched"));
    boxes.expect(errorText(100, 0, 62, platform::errorDescription(62)), vbCancel);
    EXPECT_FALSE(Labelini_2_0_2File_Sub(FileOpe_ReadLine, True));
    // Cancel on the failed read did not close the file, so it still has to be closed here.
    EXPECT_TRUE(Labelini_2_0_2File_Sub(FileOpe_Close, 0));
    // Label.ini exists, but this routine waits for the other name and finds nothing.
    EXPECT_FALSE(LabeliniFile_Sub(FileOpe_WaitExists, 0));
}

TEST_F(FileAccessTest, OperationsTheRoutineLacksDoNothing)
{
    writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("x")});
    // An operation the routine does not have is answered with True and no box, so True alone does
    // not prove that anything was done. The file is still there afterwards and was not opened.
    for (int16_t op : {int16_t(1), int16_t(2), int16_t(7), int16_t(99), int16_t(-1)})
        EXPECT_EQ(ini(op), True) << op;
    EXPECT_EQ(fileKind(kIni), FileKind::Regular);
    EXPECT_FALSE(IsFileOpen(101));
}

TEST_F(FileAccessTest, OpenOfAMissingFileOffersRetryThenCancel)
{
    // The error carries the file, so the box names it by its whole path.
    const QString missing = platform::errorDescription(53) + QStringLiteral("\r\nファイル名＝ ") + path(QStringLiteral("Soltena.ini"));
    // Retry after the file was put back opens it.
    boxes.expect(errorText(101, 0, 53, missing), vbRetry, MsgTitleError, kErrorBox);
    int shown = 0;
    // The file is written while the box is up, before the answer goes back, so Retry finds it.
    // This responder has to be replaced before the second half, where it would put the file back
    // again and the second box would never come.
    setBoxResponder([&](const BoxCall &c) {
        ++shown;
        writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("a")});
        return boxes.respond(c);
    });
    EXPECT_EQ(ini(FileOpe_OpenRead), True);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(IsFileOpen(101));
    EXPECT_EQ(MsgAnswer, vbRetry);
    // The last text and answer stay in globals after the box has closed, so they can be read once
    // the call has returned.
    EXPECT_EQ(MsgText, errorText(101, 0, 53, missing));
    ini(FileOpe_Close);

    // Retry with the file still missing shows the box again; Cancel gives up.
    setBoxResponder([this](const BoxCall &c) { return boxes.respond(c); });
    QFile::remove(QStringLiteral("Soltena.ini"));
    boxes.expect(errorText(101, 0, 53, missing), vbRetry, MsgTitleError, kErrorBox)
        .expect(errorText(101, 0, 53, missing), vbCancel, MsgTitleError, kErrorBox);
    EXPECT_EQ(ini(FileOpe_OpenRead), False);
    EXPECT_EQ(MsgAnswer, vbCancel);
    EXPECT_FALSE(IsFileOpen(101));
}

TEST_F(FileAccessTest, RetryRepeatsOnlyTheFailingStep)
{
    // Reading past the end fails on the read itself; the file opened earlier stays open.
    writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("only")});
    ASSERT_EQ(ini(FileOpe_OpenRead), True);
    ASSERT_EQ(ini(FileOpe_ReadLine, True), True);
    boxes.expect(errorText(101, 0, 62, platform::errorDescription(62)), vbRetry)
        .expect(errorText(101, 0, 62, platform::errorDescription(62)), vbCancel);
    EXPECT_EQ(ini(FileOpe_ReadLine, True), False);
    // A failed read leaves the buffer with the line read before it.
    EXPECT_EQ(line, QStringLiteral("only"));
    EXPECT_TRUE(IsFileOpen(101));

    // A second open of an open file is error 55.
    boxes.expect(errorText(101, 0, 55, platform::errorDescription(55)), vbCancel);
    EXPECT_EQ(ini(FileOpe_OpenWrite), False);
    // The refused open for writing came before any truncation, so the contents are whole.
    EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")), QByteArray("only\r\n"));
}

TEST_F(FileAccessTest, EndOfFileCanBeAnsweredWithoutABox)
{
    QString formatPath = QStringLiteral(".\\SoltenaPrt.inp");
    writeText(QStringLiteral("SoltenaPrt.inp"), {QStringLiteral("0^-1^2.1.5^")});
    // The last two values are switches: the first lets a delete accept a missing file, the second
    // answers the end of the file with a result of its own instead of a box.
    TextFileChannel fmt{103, formatPath, line, FileOperations({0, 3, 4, 6, 11, 12}), false, true};
    ASSERT_EQ(TextFile_Sub(fmt, FileOpe_OpenRead, 0), True);
    EXPECT_EQ(TextFile_Sub(fmt, FileOpe_ReadLine, True), True);
    // No box is registered, so the result is all the caller gets. It differs from True and False,
    // and the file stays open for the caller to close.
    EXPECT_EQ(TextFile_Sub(fmt, FileOpe_ReadLine, True), FileResult_EndOfFile);
    EXPECT_TRUE(IsFileOpen(103));
    EXPECT_EQ(ErrorFileNo, 103);
}

TEST_F(FileAccessTest, DeleteWithAndWithoutTheMissingFileTolerance)
{
    QString bak = QStringLiteral(".\\Soltena.ini.bak.2.1.5.001");
    // The two channels differ only in the switch for a missing file: once the file is gone, the
    // tolerant one answers True and the strict one shows error 53.
    TextFileChannel strict{201, bak, line, FileOperations({0, 3, 6, 7, 11})};
    TextFileChannel tolerant{201, bak, line, FileOperations({0, 3, 6, 7, 11}), true};

    writeText(QStringLiteral("Soltena.ini.bak.2.1.5.001"), {});
    EXPECT_EQ(TextFile_Sub(strict, FileOpe_Delete, 0), True);
    EXPECT_EQ(fileKind(bak), FileKind::Absent);
    EXPECT_EQ(TextFile_Sub(tolerant, FileOpe_Delete, 0), True);

    boxes.expect(errorText(201, 0, 53, platform::errorDescription(53) + QStringLiteral("\r\nファイル名＝ ") +
                                           path(QStringLiteral("Soltena.ini.bak.2.1.5.001"))),
                 vbCancel);
    EXPECT_EQ(TextFile_Sub(strict, FileOpe_Delete, 0), False);
}

TEST_F(FileAccessTest, TheEventLoopRunsAroundOpenCloseAndDelete)
{
    writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("a")});
    QString tmp = QStringLiteral(".\\Soltena.ini.tmp");
    TextFileChannel temp{102, tmp, line, FileOperations({0, 3, 4, 6, 7, 12})};
    // The order matters, as each case works on what the one before left: a file is opened before
    // it is read, and closed before it is deleted. Open and close let the loop run once, a delete
    // twice and a read not at all, so events can be handled between opening a file and its first
    // read.
    struct Case {
        std::function<void()> run;
        int turns;
    } cases[] = {
        {[this] { ini(FileOpe_OpenRead); }, 1},
        {[this] { ini(FileOpe_ReadLine, True); }, 0},
        {[this] { ini(FileOpe_Close); }, 1},
        {[&] { TextFile_Sub(temp, FileOpe_OpenWrite, 0); }, 1},
        {[&] { TextFile_Sub(temp, FileOpe_Close, 0); }, 1},
        {[&] { TextFile_Sub(temp, FileOpe_Delete, 0); }, 2},
    };
    int i = 0;
    for (auto &c : cases) {
        // A new counter for each case starts at zero, so turns are not carried over.
        LoopCounter counter;
        c.run();
        EXPECT_EQ(counter.turns, c.turns) << "case " << i++;
    }
}

TEST_F(FileAccessTest, FullPathTouchesNoFile)
{
    QString full;
    EXPECT_TRUE(FileSystemObject_Exec(FsoOpe_FullPath, kIni, full));
    EXPECT_EQ(full, QDir(programFolder()).absoluteFilePath(QStringLiteral("Soltena.ini")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("Soltena.ini")));
    // Hidden entries are listed too, so a leftover file with a leading dot would also be noticed.
    EXPECT_TRUE(QDir(programFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("keep")});
    full.clear();
    EXPECT_TRUE(FileSystemObject_Exec(FsoOpe_FullPath, QStringLiteral("Soltena.ini"), full));
    EXPECT_EQ(full, QDir(programFolder()).absoluteFilePath(QStringLiteral("Soltena.ini")));
    // The name is only worked out: an existing file keeps its contents just as a missing one is
    // not created.
    EXPECT_EQ(readText(QStringLiteral("Soltena.ini")), QStringList{QStringLiteral("keep")});
    EXPECT_EQ(ErrorFileNo, 0);
}

TEST_F(FileAccessTest, CopyReplacesAndDeleteRemoves)
{
    writeText(QStringLiteral("LKa.txt"), {QStringLiteral("new")});
    writeText(QStringLiteral("LKa.old"), {QStringLiteral("old")});
    EXPECT_TRUE(FileSystemObject_Exec(FsoOpe_Copy, QStringLiteral(".\\LKa.txt"), QStringLiteral(".\\LKa.old")));
    EXPECT_EQ(readText(QStringLiteral("LKa.old")), QStringList{QStringLiteral("new")});
    EXPECT_TRUE(FileSystemObject_Exec(FsoOpe_Delete, QStringLiteral(".\\LKa.txt")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("LKa.txt")));
}

TEST_F(FileAccessTest, CopyOrDeleteOfAMissingFileShowsFileNumberZero)
{
    // Numbers left by an earlier operation. The box must show 0 and 0, so the routine has to clear
    // them before it reports. Its text also lacks the file name that a failed open adds.
    ErrorFileNo = 101;
    ErrorTableNo = 100102;
    const QString text = errorText(0, 0, 53, platform::errorDescription(53));
    boxes.expect(text, vbCancel, MsgTitleError, kErrorBox);
    EXPECT_FALSE(FileSystemObject_Exec(FsoOpe_Copy, QStringLiteral(".\\none.txt"), QStringLiteral(".\\b.txt")));
    boxes.expect(text, vbRetry).expect(text, vbCancel);
    EXPECT_FALSE(FileSystemObject_Exec(FsoOpe_Delete, QStringLiteral(".\\none.txt")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("b.txt")));
    // A code without an operation answers false.
    writeText(QStringLiteral("a.txt"), {});
    // The file exists, so false comes from the unknown code alone. Here an unknown code is
    // answered with false, where the channel routines answer True.
    EXPECT_FALSE(FileSystemObject_Exec(9, QStringLiteral(".\\a.txt")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("a.txt")));
}

TEST_F(FileAccessTest, TheThreeErrorTextForms)
{
    ErrorFileNo = 1001;
    ErrorTableNo = 100104;
    PlatformError e(errPermissionDenied);
    // The full form takes both numbers from the globals and ignores the argument. The file form
    // takes its number from the argument, here 157 although ErrorFileNo is 1001, and the code form
    // shows neither.
    EXPECT_EQ(ErrorContext_Line(ErrorBoxForm::Full, 70, 0), QStringLiteral("(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100104  ｴﾗｰｺｰﾄﾞ= 70)"));
    EXPECT_EQ(ErrorContext_Line(ErrorBoxForm::File, 53, 157), QStringLiteral("(ﾌｧｲﾙNo= 157  ｴﾗｰｺｰﾄﾞ= 53)"));
    EXPECT_EQ(ErrorContext_Line(ErrorBoxForm::Code, 286, 0), QStringLiteral("(ｴﾗｰｺｰﾄﾞ= 286)"));

    boxes.expect(QStringLiteral("\r\n") + platform::errorDescription(70) + QStringLiteral("\r\n\r\n(ﾌｧｲﾙNo= 152  ｴﾗｰｺｰﾄﾞ= 70)"), vbCancel, MsgTitleError, kErrorBox);
    // Cancel gives false and Retry true, so a caller can repeat its step for as long as the answer
    // is true.
    EXPECT_FALSE(RetryCancelErrorBox(e, ErrorBoxForm::File, 152));
    // An error of another layer shows its own description.
    boxes.expect(QStringLiteral("\r\nSyntax error in query expression\r\n\r\n(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100104  ｴﾗｰｺｰﾄﾞ= 3075)"),
                 vbRetry);
    // Without a form the full one is used, with the numbers still in the globals.
    EXPECT_TRUE(RetryCancelErrorBox(PlatformError(3075, QStringLiteral("Syntax error in query expression"))));
}

TEST_F(FileAccessTest, MasterFileVersionLines)
{
    // The version the comment lines are compared with. It is a global, set here so that the rows
    // do not depend on the program's real version.
    ProgramVersion = QStringLiteral("2.1.5");
    const QString warning = QStringLiteral("（警告）不適切なバージョンのファイルを使用しています。\r\n　　ファイル名＝ %1\r\n処理を中断します。");
    // Result 1 is a matching version, 0 a comment that holds no version, and 2 another version,
    // which also shows the warning. The line is split at its first "=", so "note = fixVersion =
    // 2.1.5" has the key "note" and gives 0. The key is compared with its case, and the version as
    // a whole text: 2.1.50 is not 2.1.5.
    struct Case {
        QString comment;
        int fileNo;
        int16_t result;
        QString kind; // warning expected when not null
    } cases[] = {
        {QStringLiteral("fixVersion = 2.1.5"), 150, 1, {}},
        {QStringLiteral("\t\tfixVersion=2.1.5"), 151, 1, {}},
        {QStringLiteral("  \tfixVersion =  2.1.5  "), 151, 1, {}},
        {QStringLiteral("fixversion = 2.1.4"), 152, 0, {}},
        {QStringLiteral("血液型の一覧"), 150, 0, {}},
        {QStringLiteral("note = fixVersion = 2.1.5"), 150, 0, {}},
        {QStringLiteral("fixVersion = 2.1.4"), 150, 2, QStringLiteral("血液型ファイル")},
        {QStringLiteral("fixVersion = 2.1.4"), 153, 2, QStringLiteral("識別コメントファイル")},
        {QStringLiteral("fixVersion=2.1.50"), 158, 2, QStringLiteral("コメントＥファイル")},
        {QStringLiteral("fixVersion = 2.1.4"), 161, 2, QStringLiteral("コメントＨファイル")},
        {QStringLiteral("fixVersion = 2.1.4"), 162, 2, QStringLiteral("")},
    };
    for (const auto &c : cases) {
        // The row for 162 has an empty kind, which is not null: a file number without a name still
        // warns, with nothing after the equals sign.
        if (!c.kind.isNull())
            boxes.expect(warning.arg(c.kind), vbOK, MsgTitleNormal, vbInformation);
        EXPECT_EQ(MasterFileVersion_Check(c.comment, c.fileNo), c.result) << c.comment.toStdString();
    }
}
