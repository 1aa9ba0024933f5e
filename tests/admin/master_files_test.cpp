// The master files in the data operation: the merge of the user's entries into the shipped copy
// with the rotation of its old copies, the 1.0.0 ward conversion, and which file is merged,
// replaced or left alone by the version of the data.
#include "admin_fixture.h"

#include "admin/DataOperation.h"
#include "admin/FrmLDataInit.h"
#include "admin/LSubFile_Admintra.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblSystem.h"
#include "platform/files/paths.h"

using namespace soltena;

namespace {

// Checks what a version-up does to twelve text master files, given a shipped copy and a user's
// file for each. The fixture writes both into the test folder, and a test then sets the version of
// the data and starts either one routine directly or the whole data operation, driven by the
// form's check boxes. Results are judged from the files left on disk: the master itself, its
// numbered old copies and the work file. The order of this list matters, because entry n belongs
// to check box n + 1 and to column n of the outcome table in the last test.
const QStringList Names = {"LBloodGroup.txt", "LKa.txt", "LByoshitsu.txt", "LShikibetsu.txt", "LComA.txt", "LComB.txt",
                           "LComC.txt",       "LComD.txt", "LComE.txt",     "LComF.txt",       "LComG.txt", "LComH.txt"};

class MasterFilesTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        writeFiles();
    }
    // Kept apart from SetUp so that a test looping over cases can empty the folder and lay the
    // same files down again before each one.
    void writeFiles()
    {
        for (const QString &n : Names) {
            writeText(n + QStringLiteral(".org.2.1.5"), shipped);
            writeText(n, users);
        }
    }
    // The indented comment and the blank line are there to show that both survive a merge, while
    // the entry at the end must give way to the user's entries.
    const QStringList shipped = {QStringLiteral(";fixVersion = 2.1.5"), QStringLiteral("; first"), QString(),
                                 QStringLiteral("  ; second"), QStringLiteral("shipped entry")};
    // The repeated entry shows that duplicates are kept, and the blank line that the user's blanks
    // are not.
    const QStringList users = {QStringLiteral(";fixVersion = 2.1.4"), QString(), QStringLiteral("  mine"),
                               QStringLiteral("\t;tabbed"), QStringLiteral("  mine")};
    // The first four shipped lines, then the user's entries in their own order with their
    // indentation. A semicolon after blanks marks a comment, but one after a tab does not, so the
    // tabbed line is carried over as an entry.
    const QStringList merged = {QStringLiteral(";fixVersion = 2.1.5"), QStringLiteral("; first"), QString(),
                                QStringLiteral("  ; second"), QStringLiteral("  mine"), QStringLiteral("\t;tabbed"),
                                QStringLiteral("  mine")};
};

} // namespace

TEST_F(MasterFilesTest, AMergeKeepsTheShippedCommentsAndTheUsersEntriesAndRotatesTheOldCopies)
{
    SystemRecord.DataVersion = QStringLiteral("2.1.4");
    writeText(QStringLiteral("LSubFile.tmp"), {QStringLiteral("stale")});
    // Fills all ten backup numbers, each file holding its own number, so the shift can be read
    // from the contents: 001 must end up holding 2, 009 holding 10, and 010 the user's file just
    // replaced. The former 001 drops out.
    for (int n = 1; n <= 10; ++n)
        writeText(QStringLiteral("LKa.txt.old.2.1.4.%1").arg(n, 3, 10, QChar(u'0')), {QString::number(n)});
    ASSERT_TRUE(LSubFile_Renew(151));
    EXPECT_EQ(readText(QStringLiteral("LKa.txt")), merged);
    EXPECT_EQ(readText(QStringLiteral("LKa.txt.old.2.1.4.001")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(readText(QStringLiteral("LKa.txt.old.2.1.4.009")), QStringList{QStringLiteral("10")});
    EXPECT_EQ(readText(QStringLiteral("LKa.txt.old.2.1.4.010")), users);
    EXPECT_EQ(platform::fileKind(QStringLiteral("LSubFile.tmp")), platform::FileKind::Absent);
}

// A user's file the version-up cannot merge (saved in UTF-8, or not there) is refused as it is
// opened, in one box naming it by its whole path once: not as the work file a character could not
// be written to, and with no Retry that would meet the same file again. The file and its old
// copies stay as they were, and the run stops.
TEST_F(MasterFilesTest, AFileThatCannotBeMergedIsRefusedInOneBoxByItsWholePath)
{
    struct Case {
        const char *what;
        // Index into Names; its check box is one higher. The value 1 also selects the UTF-8 case
        // below.
        int number;
        const char *file;
        QString says;
    };
    const Case cases[] = {
        {"a department file in UTF-8", 1, "LKa.txt",
         QStringLiteral("（警告）ファイルが、シフトJIS（CP932）ではなく、UTF-8で書かれています。処理を中断します。")},
        {"a blood group file not there", 0, "LBloodGroup.txt", QStringLiteral("（警告）サブファイルのオープンに失敗しました。処理を中断します。")},
    };
    DataMenuOp = ManageOp_VersionUp;
    FrmLDataInit &w = frmLDataInit();
    // Clears the ticks first, so that the operation handles just the file the case ticks.
    for (platform::CheckBox *b : w.DataInitChoice())
        b->setValue(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        emptyFolder();
        writeFiles();
        SystemRecord.DataVersion = QStringLiteral("2.1.4");
        const QString name = QString::fromLatin1(c.file);
        // The Japanese text is needed: plain ASCII has the same bytes in UTF-8 and CP932, so it
        // could not show the wrong encoding.
        const QByteArray utf8 = QStringLiteral(";fixVersion = 2.1.4\r\n01/内科/1\r\n").toUtf8();
        if (c.number == 1)
            writeBytes(name, utf8);
        else
            QFile::remove(path(name));
        w.DataInitChoice()[c.number + 1]->setValue(1);
        boxes.expect(c.says + QStringLiteral("\r\n  ﾌｧｲﾙﾊﾟｽ= ") + path(name), platform::vbOK, MsgTitleNormal,
                     platform::vbOKOnly | platform::vbInformation);
        EXPECT_FALSE(DataOperation_Func());
        w.DataInitChoice()[c.number + 1]->setValue(0);
        boxes.verifyAllShown();
        EXPECT_EQ(platform::fileKind(name), c.number == 1 ? platform::FileKind::Regular : platform::FileKind::Absent);
        if (c.number == 1) {
            EXPECT_EQ(readBytes(name), utf8);
        }
        // No first old copy may exist, which shows the refusal comes before any rotation.
        EXPECT_EQ(platform::fileKind(name + QStringLiteral(".old.2.1.4.001")), platform::FileKind::Absent);
        EXPECT_EQ(platform::fileKind(QStringLiteral("LSubFile.tmp")), platform::FileKind::Absent);
    }
}

// The conversion puts an empty field after the first one and ends the line with 1, whatever stood
// there: 0101/201/4/x becomes 0101//201/4/1. A short line is padded to five fields, so 0102
// becomes 0102////1. Unlike in the merge, a tabbed comment is dropped here.
TEST_F(MasterFilesTest, AWardFileOf100IsConvertedToTheCurrentLayout)
{
    writeText(QStringLiteral("LByoshitsu.txt.old"), {QStringLiteral("; old"), QStringLiteral("\t;tabbed comment"),
                                                     QStringLiteral("0101/201/4/x"), QStringLiteral("0102")});
    ASSERT_TRUE(MergeByoshitsuOld_Func(OrgFileLByoshitsu, QStringLiteral(".\\LByoshitsu.txt.old"), QString()));
    EXPECT_EQ(readText(QStringLiteral("LByoshitsu.txt")),
              (QStringList{QStringLiteral(";fixVersion = 2.1.5"), QStringLiteral("; first"), QString(),
                           QStringLiteral("  ; second"), QStringLiteral("0101//201/4/1"), QStringLiteral("0102////1")}));
}

TEST_F(MasterFilesTest, TheVersionOfTheDataDecidesWhichFileIsMergedReplacedOrLeftAlone)
{
    enum Outcome { M, R, U, C }; // merged, replaced by the shipped copy, untouched, converted (ward of 1.0.0)
    struct Case {
        const char *version;
        // Columns run in the order of Names, so the third one is the ward file.
        Outcome outcome[12];
    } cases[] = {
        {"1.0.0", {R, R, C, R, U, U, U, U, U, U, U, U}},
        {"2.0.0", {M, M, M, R, M, M, M, M, R, R, R, R}},
        {"2.1.0", {M, M, M, M, M, M, M, M, M, M, M, M}},
    };
    DataMenuOp = ManageOp_VersionUp;
    FrmLDataInit &w = frmLDataInit();
    for (platform::CheckBox *b : w.DataInitChoice())
        b->setValue(0);
    // Ticks the boxes of all twelve files, so a file left untouched is spared by the version rule
    // and not by a missing tick.
    for (int i = 1; i <= 12; ++i)
        w.DataInitChoice()[i]->setValue(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        emptyFolder();
        writeFiles();
        SystemRecord.DataVersion = QString::fromLatin1(c.version);
        ASSERT_TRUE(DataOperation_Func());
        for (int i = 0; i < 12; ++i) {
            const QStringList now = readText(Names[i]);
            switch (c.outcome[i]) {
            case M: EXPECT_EQ(now, merged) << Names[i].toStdString(); break;
            case R: EXPECT_EQ(now, shipped) << Names[i].toStdString(); break;
            case U: EXPECT_EQ(now, users) << Names[i].toStdString(); break;
            // Skips the four comment and blank lines taken from the shipped copy; both of the
            // user's equal entries must come through converted.
            case C: EXPECT_EQ(now.mid(4), (QStringList{QStringLiteral("  mine////1"), QStringLiteral("  mine////1")})); break;
            }
        }
    }
}
