// The common-format group: version-up through the reader and writer with an old-version copy,
// replacement of files before 2.0.3, and the re-create merge with the backup's item lines.
#include "admin_fixture.h"

#include <QDir>

#include "admin/PrtParameterOperation.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

using namespace soltena;

namespace {

class FormatOperationTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        LSubPrt_Default_Set();
    }
    // Reads the file as the start-up does, for its version.
    void readAtStart() { ASSERT_TRUE(LabelPrtini_Read(0)); }
};

} // namespace

TEST_F(FormatOperationTest, VersionUpKeepsAnOldCopyAndRewritesTheFileInTheCurrentForm)
{
    writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.0.3"));
    LSubPrt_Default_Set();
    const QByteArray before = readBytes(QStringLiteral("SoltenaPrt.inp"));
    writeBytes(QStringLiteral("SoltenaPrt.inp.old.2.0.3.001"), "taken");
    fixParameterVersion = QStringLiteral("2.0.3");
    readAtStart();
    ASSERT_EQ(LabelPrtiniVersion(), QStringLiteral("2.0.3"));

    PrtParameterMenuOp = ManageOp_VersionUp;
    ASSERT_TRUE(PrtParameterOperation_Func());
    EXPECT_EQ(LabelPrtiniOldPath, CurrentFileLabelPrtIni + QStringLiteral(".old.2.0.3.002"));
    EXPECT_EQ(readBytes(QStringLiteral("SoltenaPrt.inp.old.2.0.3.002")), before);
    EXPECT_EQ(readBytes(QStringLiteral("SoltenaPrt.inp.bak.2.0.3.001")), before); // the writer's own backup
    const QStringList now = readText(QStringLiteral("SoltenaPrt.inp"));
    EXPECT_EQ(now.value(0), QStringLiteral("0^-1^2.1.5^"));
}

// A file older than 2.0.3, or one without a version record (edited by hand), is replaced by the
// shipped copy only after it was kept under its old-version name.
TEST_F(FormatOperationTest, VersionUpOfAFileBefore203KeepsItAndTakesTheShippedCopy)
{
    struct Case {
        QStringList lines;
        const char *kept;
    };
    // The ward's own item record (its font its own), whole: the file is old, not broken.
    const QString ours = QStringLiteral("1^01^1^ours^False^False^9^False^False^0^4673^471^1^No.^ ^10");
    const Case cases[] = {
        {{QStringLiteral("0^-1^2.0.2^"), ours}, "SoltenaPrt.inp.old.2.0.2.001"},
        {{ours}, "SoltenaPrt.inp.old.001"},
    };
    for (const Case &c : cases) {
        emptyFolder();
        writeFormatFile(QStringLiteral("SoltenaPrt.inp.org.2.1.5"), QStringLiteral("2.1.5"));
        writeText(QStringLiteral("SoltenaPrt.inp"), c.lines);
        const QByteArray before = readBytes(QStringLiteral("SoltenaPrt.inp"));
        if (c.lines.size() == 1) // the start-up asks whether to go on with a file it cannot trust
            boxes.expectContaining(QStringLiteral("バージョン共通フォーマットは存在しません。"), platform::vbYes);
        readAtStart();
        PrtParameterMenuOp = ManageOp_VersionUp;
        ASSERT_TRUE(PrtParameterOperation_Func()) << c.kept;
        EXPECT_EQ(readBytes(QStringLiteral("SoltenaPrt.inp")), readBytes(QStringLiteral("SoltenaPrt.inp.org.2.1.5")));
        EXPECT_EQ(readBytes(QString::fromLatin1(c.kept)), before) << c.kept;
        EXPECT_EQ(QDir(path({})).entryList(QDir::Files).size(), 3) << c.kept;
    }
}

// The initial setup writes the shipped copy; a format file it finds (one that appeared after the
// start) is kept under its numbered backup name first, and one equal to the shipped copy is left alone.
TEST_F(FormatOperationTest, InitialSetupKeepsAFormatFileItFinds)
{
    writeFormatFile(QStringLiteral("SoltenaPrt.inp.org.2.1.5"), QStringLiteral("2.1.5"));
    const QByteArray shipped = readBytes(QStringLiteral("SoltenaPrt.inp.org.2.1.5"));
    fixParameterVersion = QStringLiteral("2.1.5");
    PrtParameterMenuOp = ManageOp_Setup;
    ASSERT_TRUE(PrtParameterOperation_Func());
    EXPECT_EQ(readBytes(QStringLiteral("SoltenaPrt.inp")), shipped);

    writeText(QStringLiteral("SoltenaPrt.inp"), {QStringLiteral("0^-1^2.1.5^"), QStringLiteral("1^01^1^ours^")});
    const QByteArray ours = readBytes(QStringLiteral("SoltenaPrt.inp"));
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(PrtParameterOperation_Func());
        EXPECT_EQ(readBytes(QStringLiteral("SoltenaPrt.inp")), shipped);
        EXPECT_EQ(readBytes(QStringLiteral("SoltenaPrt.inp.bak.2.1.5.001")), ours);
        EXPECT_EQ(QDir(path({})).entryList(QDir::Files).size(), 3); // the second run keeps nothing more
    }
}

TEST_F(FormatOperationTest, RecreateTakesEachItemLineTheBackupHasAndTheRestFromTheShippedCopy)
{
    writeText(QStringLiteral("SoltenaPrt.inp.org.2.1.5"),
              {QStringLiteral("; shipped"), QStringLiteral("0^-1^2.1.5^"), QStringLiteral("1^00^0^0^5040^2400^"),
               QStringLiteral("1^01^1^shipped^"), QStringLiteral("2^01^1^shipped^")});
    const QStringList current = {QStringLiteral("0^-1^2.1.5^ "), QStringLiteral("1^01^1^mine^   "),
                                 QStringLiteral("1^01^1^second^"), QStringLiteral("1^02^1^only mine^")};
    writeText(QStringLiteral("SoltenaPrt.inp"), current);
    fixParameterVersion = QStringLiteral("2.1.5");
    PrtParameterMenuOp = ManageOp_Recreate;
    ASSERT_TRUE(PrtParameterOperation_Func());
    EXPECT_EQ(LabelPrtiniBakPath, CurrentFileLabelPrtIni + QStringLiteral(".bak.2.1.5.001"));
    EXPECT_EQ(readText(QStringLiteral("SoltenaPrt.inp.bak.2.1.5.001")), current);
    EXPECT_EQ(readText(QStringLiteral("SoltenaPrt.inp")).join(u'\n'),
              QStringList({QStringLiteral("; shipped"), QStringLiteral("0^-1^2.1.5^"), QStringLiteral("1^00^0^0^5040^2400^"),
                           QStringLiteral("1^01^1^mine^"), QStringLiteral("2^01^1^shipped^")})
                  .join(u'\n'));
}
