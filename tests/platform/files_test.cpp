#include "support/fixture.h"
#include "support/unwritable.h"

#include "platform/db/dao.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/files/recordfile.h"
#include "platform/files/textfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {
// Runs `child` in a forked process and returns its exit status (-1 when it was killed);
// the alarm ends a child that waits for ever.
int inChild(const std::function<int()> &child, const std::function<void()> &meanwhile = {})
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(10);
        int rc = 1;
        try {
            rc = child();
        } catch (...) {
            rc = 2;
        }
        _exit(rc);
    }
    if (meanwhile)
        meanwhile();
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// What the input method types for a character of CP932 is written as the code page holds it; a
// character CP932 has no form for is refused with the file and the character named, never written as
// "?": the lines before it stay, the refused line is not written.
TEST_F(SoltenaTest, TextFileWritesWhatTheCodePageHoldsAndRefusesTheRest)
{
    FileOpen(2, QStringLiteral(".\\out.txt"), FileMode::Output);
    for (const char16_t *text : {u"No.～", u"No.〜", u"−1"})
        PrintLine(2, QString::fromUtf16(text));
    for (const char16_t *text : {u"café.png", u"a😀", u"¥100"}) {
        try {
            PrintLine(2, QString::fromUtf16(text));
            ADD_FAILURE() << "written: " << QString::fromUtf16(text).toStdString();
        } catch (const PlatformError &e) {
            EXPECT_EQ(e.number(), errNoCodePageForm);
            EXPECT_EQ(e.file(), path("out.txt"));
            EXPECT_TRUE(e.description().contains(QStringLiteral("」(U+"))) << e.description().toStdString();
        }
    }
    FileClose(2);
    EXPECT_EQ(readBytes("out.txt"), QByteArray("No.\x81\x60\r\nNo.\x81\x60\r\n\x81\x7C" "1\r\n"));
}

// Bytes the code page has no character for are refused where they are read, naming the file, the
// line and the bytes, never read as stand-ins; the lines before are read, the refused one stays unread.
TEST_F(SoltenaTest, TextFileRefusesBytesThatAreNoCodePageText)
{
    struct Case { QByteArray line; const char *bytes; } cases[] = {
        {"1^11^No.\xFD\xA0^", "FD"},      // a byte no character is
        {"ab\x81", "81"},                 // a double-byte character cut at the line's end
        {"\x81\x20No.", "81 20"},         // a lead byte without its second byte
    };
    for (const Case &c : cases) {
        writeBytes("in.txt", QByteArray("\x8E\x52\r\n") + c.line + "\r\n");
        FileOpen(1, QStringLiteral(".\\in.txt"), FileMode::Input);
        EXPECT_EQ(LineInput(1), QStringLiteral("山"));
        for (int again = 0; again < 2; ++again) {
            try {
                const QString read = LineInput(1);
                ADD_FAILURE() << "read: " << read.toStdString();
            } catch (const PlatformError &e) {
                EXPECT_EQ(e.number(), errNotCodePageText);
                EXPECT_EQ(e.file(), path("in.txt"));
                EXPECT_EQ(e.description(), QStringLiteral("    2行目のバイト= ") + QLatin1String(c.bytes))
                    << e.description().toStdString();
            }
        }
        FileClose(1);
    }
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

    // A file the folder will not let be created cannot be written: neither a missing file nor a bad path.
    testing_support::UnwritableFolder guard(dir_.path());
    if (guard.active()) {
        EXPECT_EQ(errorOf([] { FileOpen(1, QStringLiteral("new.txt"), FileMode::Output); }), errPermissionDenied);
    }
}

// A folder or FIFO under a file's name is neither the file nor its absence: every way in refuses it
// at once with 75, naming it, and none waits on a FIFO.
TEST_F(SoltenaTest, ANameThatIsNoRegularFileIsRefusedNamedAndNeverWaitedOn)
{
    ASSERT_EQ(::mkdir("folder.txt", 0700), 0);
    ASSERT_EQ(::mkfifo("fifo.txt", 0600), 0);
    const std::pair<const char *, std::function<void(const QString &)>> ways[] = {
        {"read", [](const QString &n) { FileOpen(1, n, FileMode::Input); }},
        {"write", [](const QString &n) { FileOpen(1, n, FileMode::Output); }},
        {"append", [](const QString &n) { FileOpen(1, n, FileMode::Append); }},
        {"copy", [](const QString &n) { copyFile(n, QStringLiteral("copy.txt")); }},
        {"records", [](const QString &n) { RecordFile().open(n, 72); }},
    };
    for (const char *name : {"folder.txt", "fifo.txt"}) {
        for (const auto &[way, use] : ways) {
            SCOPED_TRACE(std::string(name) + " " + way);
            QElapsedTimer clock;
            clock.start();
            try {
                use(QStringLiteral(".\\") + QString::fromLatin1(name));
                ADD_FAILURE() << "not refused";
            } catch (const PlatformError &e) {
                EXPECT_EQ(e.number(), errPathFileAccess);
                EXPECT_EQ(e.file(), path(QString::fromLatin1(name)));
            }
            EXPECT_LT(clock.elapsed(), 5000);
            EXPECT_FALSE(IsFileOpen(1));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path("copy.txt")));
}

// One look-up says what has a name, the same for every caller: nothing, a regular file, or
// something else; a name that cannot be looked at raises, naming it, and is never taken for absent.
TEST_F(SoltenaTest, ALookUpTellsAbsentARegularFileAndAnythingElseApart)
{
    writeBytes("plain.txt", "x");
    ASSERT_EQ(::mkdir("folder.txt", 0700), 0);
    ASSERT_EQ(::mkfifo("fifo.txt", 0600), 0);
    ASSERT_EQ(::symlink("plain.txt", "link.txt"), 0);
    ASSERT_EQ(::symlink("missing.txt", "dangling.txt"), 0);
    ASSERT_EQ(::symlink("loop.txt", "loop.txt"), 0);
    const std::pair<const char *, std::optional<FileKind>> cases[] = {
        {"missing.txt", FileKind::Absent},   {"plain.txt\\beyond.txt", FileKind::Absent},
        // A link that leads nowhere is no absent name: what is made under it would be made where it leads.
        {"missing\\in.txt", FileKind::Absent}, {"dangling.txt", std::nullopt},
        {"plain.txt", FileKind::Regular},    {"link.txt", FileKind::Regular},
        {"folder.txt", FileKind::Other},     {"fifo.txt", FileKind::Other},
        {"loop.txt", std::nullopt},
    };
    for (const auto &[name, kind] : cases) {
        SCOPED_TRACE(name);
        const QString stored = QStringLiteral(".\\") + QString::fromLatin1(name);
        if (kind) {
            EXPECT_EQ(fileKind(stored), *kind);
            continue;
        }
        try {
            fileKind(stored);
            ADD_FAILURE() << "taken as looked at";
        } catch (const PlatformError &e) {
            EXPECT_EQ(e.file(), path(QString::fromLatin1(name)));
        }
    }
}

// A name that cannot be looked at (here a link to itself; a share that does not answer likewise) is
// no absent file: the look-up refuses it naming it, so a database behind it is never taken for none.
TEST_F(SoltenaTest, ANameThatCannotBeLookedAtIsNoAbsentFile)
{
    ASSERT_EQ(::symlink("loop.mdb", "loop.mdb"), 0);
    const std::pair<const char *, std::function<bool(const QString &)>> ways[] = {
        {"look up", [](const QString &n) { return fileKind(n) == FileKind::Regular; }},
        {"database", [](const QString &n) { return databaseExists(n); }},
    };
    for (const auto &[way, use] : ways) {
        SCOPED_TRACE(way);
        try {
            use(QStringLiteral(".\\loop.mdb"));
            ADD_FAILURE() << "taken for an absent file";
        } catch (const PlatformError &e) {
            EXPECT_EQ(e.number(), errPathFileAccess);
            EXPECT_EQ(e.file(), path(QStringLiteral("loop.mdb")));
        }
    }
}

// A copy takes its source's mode, never the wider one of a file it replaces.
TEST_F(SoltenaTest, ACopyIsNeverWiderThanItsSource)
{
    const mode_t before = ::umask(0);
    writeBytes("source.txt", "x");
    writeBytes("target.txt", "y");
    ::chmod(QFile::encodeName(path("source.txt")).constData(), 0600);
    ::chmod(QFile::encodeName(path("target.txt")).constData(), 0666);
    copyFile(QStringLiteral("source.txt"), QStringLiteral("target.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("target.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readBytes("target.txt"), "x");
    ::umask(before);
}

TEST_F(SoltenaTest, FileOperationsOnStoredPaths)
{
    makeFolder(QStringLiteral(".\\sub"));
    EXPECT_EQ(fileKind(QStringLiteral(".\\sub")), FileKind::Other);
    EXPECT_TRUE(folderExists(QStringLiteral(".\\sub")));
    writeBytes("sub/f.ini", "x");
    EXPECT_EQ(fileKind(QStringLiteral(".\\sub\\f.ini")), FileKind::Regular);
    copyFile(QStringLiteral(".\\sub\\f.ini"), QStringLiteral("g.ini"));
    writeBytes("g.ini", "y");
    copyFile(QStringLiteral("sub\\f.ini"), QStringLiteral("g.ini")); // overwrites
    EXPECT_EQ(readBytes("g.ini"), "x");
    renameFile(QStringLiteral("g.ini"), QStringLiteral("h.ini"));
    EXPECT_EQ(fileKind(QStringLiteral("g.ini")), FileKind::Absent);
    EXPECT_EQ(filesMatching(QStringLiteral("."), QStringLiteral("*.ini")), QStringList{"h.ini"});
    deleteFile(QStringLiteral("h.ini"));
    EXPECT_EQ(fileKind(QStringLiteral("h.ini")), FileKind::Absent);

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

TEST(ComputerName, LongNamesThatBeginAlikeStayApart)
{
    // The name identifies a task in the lock records and the files a process leaves behind.
    const QString a = computerNameFitted(QStringLiteral("ward-terminal-01"));
    const QString b = computerNameFitted(QStringLiteral("ward-terminal-02"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("ward-termi~"))) << a.toStdString();
    EXPECT_EQ(a.size(), 15);
    EXPECT_EQ(computerNameFitted(QStringLiteral("ward-terminal-01")), a); // the same on every run
    EXPECT_EQ(computerNameFitted(QStringLiteral("ward-termina-01")), QStringLiteral("ward-termina-01"));
    EXPECT_EQ(computerNameFitted(QStringLiteral("PC01")), QStringLiteral("PC01"));
    // Measured in the bytes of the lock records' field.
    const QString kanji = computerNameFitted(QStringLiteral("病棟端末一号機です"));
    EXPECT_LE(cp932Length(kanji), 15);
    EXPECT_NE(kanji, computerNameFitted(QStringLiteral("病棟端末一号機でした")));
}

TEST_F(SoltenaTest, RecordFileReadsAndWritesRecordsByNumber)
{
    RecordFile f;
    EXPECT_EQ(errorOf([&] { f.get(1); }), errBadFileNumber);
    f.open(QStringLiteral(".\\rec.dat"), 4);
    EXPECT_EQ(f.recordCount(), 0);
    EXPECT_EQ(f.get(1), QByteArray());
    f.put(3, "ccc\n");
    f.put(1, "aaa\n");
    EXPECT_EQ(f.recordCount(), 3);
    EXPECT_EQ(f.get(3), QByteArray("ccc\n"));
    EXPECT_EQ(f.get(2), QByteArray(4, '\0')); // the gap the write beyond the end left
    EXPECT_EQ(f.get(4), QByteArray());
    EXPECT_EQ(errorOf([&] { f.put(1, "toolong"); }), errInvalidCall);
    EXPECT_EQ(errorOf([&] { f.open(QStringLiteral("rec.dat"), 4); }), errFileAlreadyOpen);
    f.close();

    writeBytes("short.dat", "abcdef");
    f.open(QStringLiteral("short.dat"), 4);
    EXPECT_EQ(f.recordCount(), 2);
    EXPECT_EQ(f.get(2), QByteArray("ef")); // a partial last record comes back as it is
    f.close();

    EXPECT_EQ(errorOf([&] { f.open(QStringLiteral(".\\nofolder\\x.dat"), 4); }), errPathNotFound);
    EXPECT_FALSE(f.isOpen());
}

TEST_F(SoltenaTest, RecordFilesAreMadeForTheirOwnerAndGroupOnly)
{
    const mode_t before = ::umask(022);
    const auto mode = [this](const char *name) {
        struct stat st {};
        ::stat(QFile::encodeName(path(QString::fromLatin1(name))).constData(), &st);
        return st.st_mode & 07777;
    };
    RecordFile f;
    f.open(QStringLiteral("new.dat"), 4);
    f.close();
    EXPECT_EQ(mode("new.dat"), 0660u); // the group of the workstations writes it whatever the umask
    // A file of an earlier version that every user could read is closed to others.
    writeBytes("old.dat", "abcd");
    ::chmod(QFile::encodeName(path("old.dat")).constData(), 0664);
    f.open(QStringLiteral("old.dat"), 4);
    f.close();
    EXPECT_EQ(mode("old.dat"), 0660u);
    ::umask(before);
}

TEST_F(SoltenaTest, RecordFileMarksTellAProcessThatRunsFromOneThatIsGone)
{
    RecordFile f, g;
    f.open(QStringLiteral("marks.dat"), 4);
    g.open(path("marks.dat"), 4);
    EXPECT_TRUE(f.holdMark(3));
    EXPECT_TRUE(f.holdMark(3)); // kept
    EXPECT_FALSE(g.holdMark(3)); // another open file, of this process too
    EXPECT_TRUE(g.markHeldElsewhere(3));
    EXPECT_FALSE(f.markHeldElsewhere(3));
    EXPECT_FALSE(g.markHeldElsewhere(4));
    // The records' lock and the marks never meet.
    f.lock(RecordLock::Exclusive);
    EXPECT_TRUE(g.holdMark(4));
    f.unlock();
    g.lock(RecordLock::Exclusive);
    g.unlock();
    EXPECT_TRUE(f.markHeldElsewhere(4));
    f.dropMark(3);
    EXPECT_FALSE(g.markHeldElsewhere(3));

    // A process holding a mark: seen while it runs, gone with it however it ends.
    // The child says when it holds the mark and dies when the parent has looked, whatever the
    // machine's load: two pipes, not sleeps.
    const QString file = path("marks.dat");
    bool seen = false;
    int held[2], looked[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(looked), 0);
    const int rc = inChild(
        [&] {
            RecordFile h;
            h.open(file, 4);
            if (!h.holdMark(7))
                return 1;
            char c = 'h';
            if (::write(held[1], &c, 1) != 1 || ::read(looked[0], &c, 1) != 1)
                return 1;
            ::raise(SIGKILL);
            return 0;
        },
        [&] {
            // The parent's ends only, so a child that ends early ends the read too.
            ::close(held[1]);
            ::close(looked[0]);
            char c = 0;
            if (::read(held[0], &c, 1) == 1)
                seen = f.markHeldElsewhere(7);
            c = 'l';
            (void)!::write(looked[1], &c, 1);
        });
    ::close(held[0]);
    ::close(looked[1]);
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(f.markHeldElsewhere(7));
}

TEST_F(SoltenaTest, AFolderLockIsARecordLockOnAFileOfTheFolderThatExcludesAnotherProcess)
{
    const QString folder = path(QString());
    {
        FolderLock held(folder);
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(folderLockName))));
        const int rc = inChild([&] { return errorOf([&] { FolderLock other(folder, 200); }) == errPermissionDenied ? 0 : 1; });
        EXPECT_EQ(rc, 0);
    }
    const int rc = inChild([&] {
        FolderLock other(folder, 200);
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(SoltenaTest, RecordFileLockMakesAnotherProcessWait)
{
    RecordFile f;
    f.open(QStringLiteral("lock.dat"), 4);
    f.put(1, "old\n");
    f.lock(RecordLock::Exclusive);
    const QString file = path("lock.dat");
    const int rc = inChild(
        [&] {
            RecordFile g;
            g.open(file, 4);
            g.lock(RecordLock::Exclusive); // must wait until the parent has written and let go
            return g.get(1) == QByteArray("new\n") ? 0 : 1;
        },
        [&] {
            QThread::msleep(300);
            f.put(1, "new\n");
            f.unlock();
        });
    EXPECT_EQ(rc, 0);
}

TEST_F(SoltenaTest, RecordFileSharedLocksGoTogetherAndAnExclusiveOneKeepsOthersOut)
{
    RecordFile f;
    f.open(QStringLiteral("lock.dat"), 4);
    const QString file = path("lock.dat");
    f.lock(RecordLock::Shared);
    {
        const int rc = inChild([&] {
            RecordFile g;
            g.open(file, 4);
            g.lock(RecordLock::Shared); // granted at once beside the parent's shared lock
            return 0;
        });
        EXPECT_EQ(rc, 0);
    }
    f.unlock();
    EXPECT_EQ(f.held(), RecordLock::None);
    {
        f.lock(RecordLock::Exclusive);
        EXPECT_EQ(f.held(), RecordLock::Exclusive);
        // A process that only tries the lock finds it taken.
        const int rc = inChild([&] {
            RecordFile g;
            g.open(file, 4);
            alarm(1); // ends the child before the wait does
            g.lock(RecordLock::Exclusive);
            return 0;
        });
        EXPECT_EQ(rc, -1);
        f.unlock();
    }
    EXPECT_EQ(f.held(), RecordLock::None);
}
