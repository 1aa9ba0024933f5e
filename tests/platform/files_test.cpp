#include "support/fixture.h"

#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/textfile.h"

using namespace platform;

namespace {
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const PlatformError &e) {
        return e.number();
    }
    return 0;
}
} // namespace

TEST_F(SoltenaTest, TextFileReadsLinesOfEitherEndAndWritesCrLf)
{
    writeBytes("in.txt", QByteArray("a\r\n\x8E\x52\x93\x63\nlast"));
    FileOpen(1, QStringLiteral(".\\in.txt"), FileMode::Input);
    EXPECT_EQ(LineInput(1), "a");
    EXPECT_EQ(LineInput(1), "山田");
    EXPECT_FALSE(Eof(1));
    EXPECT_EQ(LineInput(1), "last");
    EXPECT_TRUE(Eof(1));
    EXPECT_EQ(errorOf([] { LineInput(1); }), errInputPastEnd);
    EXPECT_EQ(errorOf([] { FileOpen(1, QStringLiteral("in.txt"), FileMode::Input); }), errFileAlreadyOpen);
    FileClose(1);

    FileOpen(2, QStringLiteral(".\\out.txt"), FileMode::Output);
    PrintLine(2, QStringLiteral("ｱ山"));
    PrintLine(2, QString());
    FileClose(2);
    EXPECT_EQ(readBytes("out.txt"), QByteArray("\xB1\x8E\x52\r\n\r\n"));
}

TEST_F(SoltenaTest, FileErrorsCarryTheirNumbers)
{
    EXPECT_EQ(errorOf([] { FileOpen(1, QStringLiteral("missing.txt"), FileMode::Input); }), errFileNotFound);
    EXPECT_EQ(errorOf([] { FileOpen(1, QStringLiteral("nodir\\x.txt"), FileMode::Output); }), errPathNotFound);
    EXPECT_EQ(errorOf([] { LineInput(9); }), errBadFileNumber);
    EXPECT_EQ(errorOf([] { deleteFile(QStringLiteral("missing.txt")); }), errFileNotFound);
    writeBytes("a", "1");
    writeBytes("b", "2");
    EXPECT_EQ(errorOf([] { renameFile(QStringLiteral("a"), QStringLiteral("b")); }), errFileExists);
    EXPECT_EQ(readBytes("b"), "2");
    EXPECT_EQ(errorOf([] { renameFile(QStringLiteral("zz"), QStringLiteral("c")); }), errFileNotFound);
}

TEST_F(SoltenaTest, FileOperationsOnStoredPaths)
{
    makeFolder(QStringLiteral(".\\sub"));
    EXPECT_FALSE(fileExists(QStringLiteral(".\\sub")));
    EXPECT_TRUE(folderExists(QStringLiteral(".\\sub")));
    writeBytes("sub/f.ini", "x");
    EXPECT_TRUE(fileExists(QStringLiteral(".\\sub\\f.ini")));
    copyFile(QStringLiteral(".\\sub\\f.ini"), QStringLiteral("g.ini"));
    writeBytes("g.ini", "y");
    copyFile(QStringLiteral("sub\\f.ini"), QStringLiteral("g.ini")); // overwrites
    EXPECT_EQ(readBytes("g.ini"), "x");
    renameFile(QStringLiteral("g.ini"), QStringLiteral("h.ini"));
    EXPECT_FALSE(fileExists(QStringLiteral("g.ini")));
    EXPECT_EQ(filesMatching(QStringLiteral("."), QStringLiteral("*.ini")), QStringList{"h.ini"});
    deleteFile(QStringLiteral("h.ini"));
    EXPECT_FALSE(fileExists(QStringLiteral("h.ini")));

    // Computing a full path does not create the file.
    const QString full = absolutePath(QStringLiteral(".\\new\\Soltena.ini"));
    EXPECT_EQ(full, path("new/Soltena.ini"));
    EXPECT_FALSE(folderExists(QStringLiteral("new")));
    EXPECT_EQ(localPath(QStringLiteral("C:\\x\\y.mdb")), "/x/y.mdb");
    EXPECT_EQ(baseNameOf(QStringLiteral(".\\a\\Label_db.mdb")), "Label_db");
}

TEST(ComputerName, IsShortAndNeverEmpty)
{
    QString n = computerName();
    EXPECT_FALSE(n.isEmpty());
    EXPECT_LE(n.size(), 15);
}
