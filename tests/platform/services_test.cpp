// Services between programs and of the desktop: the link that stands in for DDE, starting another
// program, the notification sound, help and the registry.
#include "support/fixture.h"
#include "support/bytes_read.h"
#include "support/wave.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/dde.h"
#include "platform/ui/help.h"
#include "platform/files/paths.h"
#include "platform/ui/msgbox.h"
#include "platform/system/process.h"
#include "platform/system/runtime.h"
#include "platform/ui/sound.h"
#include "support/waits.h"

using namespace platform;

namespace {

QString peerProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/soltena_peer"); }

// Each test gets its own runtime folder, so the links of tests running side by side never meet.
class LinkTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        previous_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (peer_.state() != QProcess::NotRunning) {
            peer_.kill();
            peer_.waitForFinished(5000);
        }
        qputenv("XDG_RUNTIME_DIR", previous_);
        SoltenaTest::TearDown();
    }
    // Starts the other program serving the relay's topic and item, from the program folder.
    void startRelay()
    {
        const QString program = path(QStringLiteral("Relaydex"));
        if (!QFile::exists(program)) {
            ASSERT_TRUE(QFile::copy(peerProgram(), program));
        }
        peer_.start(program, {QStringLiteral("serve"), QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtSource")});
        ASSERT_TRUE(peer_.waitForStarted(testing_support::awaited()));
        ASSERT_TRUE(peer_.waitForReadyRead(testing_support::awaited()));
        ASSERT_EQ(peer_.readLine().trimmed(), "ready");
    }
    QProcess peer_;
    QByteArray previous_;
};

} // namespace

TEST_F(LinkTest, APokeIsDeliveredToAnotherProgramOfTheSameUser)
{
    startRelay();
    DdeLink link;
    link.open(QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtSource"));
    link.poke(QStringLiteral("quit"), 10000);
    link.poke(QStringLiteral("終了 Quit"), 10000);

    DdeLink wrongItem;
    wrongItem.open(QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtTarget"));
    EXPECT_EQ(errorOf([&] { wrongItem.poke(QStringLiteral("Quit"), 10000); }), errDdeRefused);

    // The partner ends on "Quit"; the poke still hears that it arrived.
    link.poke(QStringLiteral("Quit"), 10000);
    ASSERT_TRUE(peer_.waitForFinished(testing_support::awaited()));
    EXPECT_EQ(peer_.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(peer_.readAll()), QStringLiteral("poke quit\npoke 終了 Quit\npoke Quit\n"));

    // Nobody serves the topic any more: "no partner", error 282.
    EXPECT_EQ(errorOf([&] { link.poke(QStringLiteral("Quit"), 1000); }), errDdeNoPartner);
    EXPECT_EQ(errorOf([] { DdeLink().open(QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtSource")); }),
              errDdeNoPartner);
    EXPECT_EQ(errorOf([] { DdeLink().poke(QStringLiteral("Quit"), 1000); }), errDdeNoPartner);
}

TEST_F(LinkTest, TheLinkIsOutOfReachOfEveryoneElse)
{
    startRelay();
    const QString socket = ddeSocketPath(QStringLiteral("Relaydex|frmControl"));
    struct stat folder {}, file {};
    ASSERT_EQ(::stat(QFile::encodeName(ddeFolder()).constData(), &folder), 0);
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &file), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.st_uid, ::getuid());
    EXPECT_EQ(file.st_mode & 077, 0u);

    // Names that are not a plain "Application|Topic" never become paths.
    for (const char *topic : {"../Relaydex|frmControl", "Relaydex|frm/Control", "Relaydex", "a|b|c", "|x"})
        EXPECT_TRUE(ddeSocketPath(QString::fromLatin1(topic)).isEmpty()) << topic;

    // Something that is not a poke is dropped, and the partner goes on serving.
    QLocalSocket raw;
    raw.connectToServer(socket);
    ASSERT_TRUE(raw.waitForConnected(testing_support::awaited()));
    QByteArray junk(4, '\0');
    qToBigEndian<quint32>(8, junk.data());
    raw.write(junk + "notapoke");
    ASSERT_TRUE(raw.waitForDisconnected(testing_support::awaited()));
    DdeLink link;
    link.open(QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtSource"));
    link.poke(QStringLiteral("Quit"), 10000);
    ASSERT_TRUE(peer_.waitForFinished(testing_support::awaited()));

    // Another user cannot reach the socket at all (needs the right to become another user).
    if (::getuid() != 0)
        GTEST_SKIP() << "not run as root: the check as another user is skipped";
    startRelay();
    QProcess other;
    other.start(peerProgram(), {QStringLiteral("connect-as"), QStringLiteral("65534"), socket});
    ASSERT_TRUE(other.waitForFinished(testing_support::awaited()));
    EXPECT_EQ(other.readAll().trimmed(), "refused");
}

TEST_F(LinkTest, AFolderOpenToOthersIsNotUsed)
{
    const QString folder = dir_.filePath(QStringLiteral("soltena-link"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_TRUE(ddeFolder().isEmpty());
    DdeServer server(QStringLiteral("Relaydex|frmControl"));
    EXPECT_FALSE(server.listen());
    EXPECT_EQ(errorOf([] { DdeLink().open(QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtSource")); }),
              errDdeNoPartner);
}

TEST_F(LinkTest, ATopicIsServedOnceAndALeftoverSocketIsReplaced)
{
    DdeServer first(QStringLiteral("Relaydex|frmControl"));
    ASSERT_TRUE(first.listen());
    const QString socket = ddeSocketPath(QStringLiteral("Relaydex|frmControl"));
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(socket).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    DdeServer second(QStringLiteral("Relaydex|frmControl"));
    EXPECT_FALSE(second.listen());
    EXPECT_EQ(inode(), before); // the first one's socket is untouched
    DdeLink link;
    link.open(QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtSource"));
    EXPECT_TRUE(link.isOpen());

    // A file left behind by a program that did not end cleanly is no partner and is replaced.
    QFile stale(ddeSocketPath(QStringLiteral("Relaydex|frmStale")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_EQ(errorOf([] { DdeLink().open(QStringLiteral("Relaydex|frmStale"), QStringLiteral("txtSource")); }),
              errDdeNoPartner);
    DdeServer after(QStringLiteral("Relaydex|frmStale"));
    EXPECT_TRUE(after.listen());
}

// Two installations of one user: each program folder's link reaches only its own partner, so a
// launcher is never closed by the program of another folder.
TEST_F(LinkTest, EachProgramFolderHasItsOwnLinks)
{
    startRelay();
    const QString mine = dir_.path();
    const QString other = path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkdir(other));
    ASSERT_TRUE(QFile::copy(peerProgram(), other + QStringLiteral("/Relaydex")));
    QProcess second;
    second.start(other + QStringLiteral("/Relaydex"),
                 {QStringLiteral("serve"), QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtSource")});
    ASSERT_TRUE(second.waitForStarted(testing_support::awaited()));
    ASSERT_TRUE(second.waitForReadyRead(testing_support::awaited()));
    EXPECT_EQ(second.readLine().trimmed(), "ready"); // the same topic, served once per folder
    const QString mineSocket = ddeSocketPath(QStringLiteral("Relaydex|frmControl"));
    setProgramFolder(other);
    EXPECT_NE(ddeSocketPath(QStringLiteral("Relaydex|frmControl")), mineSocket);

    DdeLink link;
    link.open(QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtSource"));
    link.poke(QStringLiteral("Quit"), 10000);
    ASSERT_TRUE(second.waitForFinished(testing_support::awaited()));
    EXPECT_EQ(peer_.state(), QProcess::Running); // this folder's partner heard nothing
    setProgramFolder(mine);
    DdeLink own;
    own.open(QStringLiteral("Relaydex|frmControl"), QStringLiteral("txtSource"));
    own.poke(QStringLiteral("Quit"), 10000);
    ASSERT_TRUE(peer_.waitForFinished(testing_support::awaited()));
    EXPECT_EQ(QString::fromUtf8(peer_.readAll()), QStringLiteral("poke Quit\n"));
}

TEST_F(SoltenaTest, AProgramOfTheFolderGetsItsArgumentsAsTheyAre)
{
    ASSERT_TRUE(QFile::copy(peerProgram(), path(QStringLiteral("Relaydex"))));
    const QString out = path(QStringLiteral("args.txt"));
    qputenv("SOLTENA_PEER_ARGS", out.toLocal8Bit());
    const QStringList args{QStringLiteral("/I=C:\\Soltena Files/設定 1.ini"), QStringLiteral("/S=wait"),
                           QStringLiteral("a b'\"$HOME;|*"), QString()};
    // What the process list must not show travels in the environment.
    const qint64 id = StartProgram(QStringLiteral(".\\Relaydex.exe"), args,
                                   {{QStringLiteral("SOLTENA_ACCESS_WORD"), QStringLiteral("合言葉 1")}});
    qunsetenv("SOLTENA_PEER_ARGS");
    EXPECT_GT(id, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, testing_support::awaited()));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    EXPECT_EQ(lines.first(), QDir::current().absolutePath()); // started in the program folder
    EXPECT_EQ(lines.mid(1, 4), args);
    QFile word(out + QStringLiteral(".word"));
    ASSERT_TRUE(word.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(word.readAll()), QStringLiteral("合言葉 1"));
    EXPECT_TRUE(qgetenv("SOLTENA_ACCESS_WORD").isNull()); // this program's own environment is untouched
}

// A variable taken from the environment is gone from it (the blanking is seen from outside in the
// relay's own test); an empty one is still told from a missing one.
TEST(TakeEnvironment, ReadsRemovesAndBlanks)
{
    ASSERT_EQ(::setenv("SOLTENA_TAKE_TEST", "secret", 1), 0);
    EXPECT_EQ(takeEnvironment("SOLTENA_TAKE_TEST"), QStringLiteral("secret"));
    EXPECT_EQ(std::getenv("SOLTENA_TAKE_TEST"), nullptr);
    EXPECT_TRUE(takeEnvironment("SOLTENA_TAKE_TEST").isNull());
    ASSERT_EQ(::setenv("SOLTENA_TAKE_TEST", "", 1), 0);
    const QString empty = takeEnvironment("SOLTENA_TAKE_TEST");
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(SoltenaTest, ProgramNamesLeadingOutOfTheProgramFolderAreRefused)
{
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/true"), path(QStringLiteral("Outside"))));
    writeBytes(QStringLiteral("NotAProgram"), "text");
    struct Case {
        const char *name;
        int error;
    };
    const Case cases[] = {
        {"..\\Relaydex.exe", errFileNotFound},   {"/bin/true", errFileNotFound},
        {"sub/../../true", errFileNotFound},     {"C:\\Windows\\notepad.exe", errFileNotFound},
        {".\\Outside", errFileNotFound},         {"", errFileNotFound},
        {".\\Admintra.exe", errFileNotFound},    {".\\NotAProgram", errInvalidCall},
        {".\\sub", errFileNotFound},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(errorOf([&] { StartProgram(QString::fromUtf8(c.name), {}); }), c.error) << c.name;
        // The box then names the program it could not start.
        try {
            StartProgram(QString::fromUtf8(c.name), {});
        } catch (const PlatformError &e) {
            EXPECT_TRUE(e.number() != errFileNotFound || !e.file().isEmpty() || !*c.name) << c.name;
        }
    }
    EXPECT_EQ(programPath(QStringLiteral(".\\Soltena.exe")), path(QStringLiteral("Soltena")));
    EXPECT_EQ(programPath(QStringLiteral("sub\\Wipelatch.EXE")), path(QStringLiteral("sub/Wipelatch")));
}

TEST_F(SoltenaTest, TheNotificationSoundIsSilentWithoutADeviceAndNeverShowsABox)
{
    // One second of silence, 8 kHz mono 8-bit.
    const QByteArray wav = testing_support::waveFile(1, 8000, 8, QByteArray(8000, '\x80'));
    writeBytes(QStringLiteral("notify.wav"), wav);
    writeBytes(QStringLiteral("broken.wav"), "not a sound");

    Sound sound;
    sound.close(); // nothing open: harmless
    sound.open(QStringLiteral(".\\notify.wav"));
    EXPECT_TRUE(sound.isOpen());
    sound.play();
    QTest::qWait(100);
    sound.close();
    sound.close();
    EXPECT_FALSE(sound.isOpen());
    for (const char *name : {".\\missing.wav", ".\\broken.wav"}) {
        sound.open(QString::fromLatin1(name));
        sound.play();
        QTest::qWait(50);
        sound.close();
    }
    QTest::qWait(300);
    EXPECT_EQ(boxes.shownCount(), 0);
}

// Only a whole WAV file of PCM samples opens; a truncated file, a header that lies about a length or
// a format the program does not play is refused, and playing a refused sound stays silent.
TEST_F(SoltenaTest, OnlyAWholePcmWaveFileOpensAsASound)
{
    using namespace testing_support;
    const QByteArray silence(800, '\x80');
    const QByteArray good = waveFile(1, 8000, 8, silence);
    const QByteArray fmt = waveChunk("fmt ", pcmFormatBody(1, 8000, 8));
    const QByteArray data = waveChunk("data", silence);
    const auto with16 = [&](qsizetype at, quint16 v) { return QByteArray(good).replace(at, 2, le16(v)); };
    const auto with32 = [&](qsizetype at, quint32 v) { return QByteArray(good).replace(at, 4, le32(v)); };
    struct Case {
        const char *what;
        QByteArray bytes;
        bool opens;
    };
    const Case cases[] = {
        {"8-bit mono", good, true},
        {"16-bit stereo at 44.1 kHz", waveFile(2, 44100, 16, QByteArray(4 * 441, '\0')), true},
        {"another chunk of odd length before the samples", riffWave(fmt + waveChunk("LIST", "abc") + data), true},
        {"the RIFF header alone", good.left(12), false},
        {"cut short in the samples", good.left(good.size() - 100), false},
        {"cut short in the fmt chunk", good.left(30), false},
        {"RIFF length beyond the file", with32(4, quint32(good.size())), false},
        {"data chunk longer than the file", with32(40, 5000), false},
        {"data chunk of nearly 4 GiB", with32(40, 0xFFFFFFF0u), false},
        {"fmt chunk too short", riffWave(waveChunk("fmt ", pcmFormatBody(1, 8000, 8).left(14)) + data), false},
        {"no fmt chunk", riffWave(data), false},
        {"no data chunk", riffWave(fmt), false},
        {"two fmt chunks", riffWave(fmt + fmt + data), false},
        {"no samples", waveFile(1, 8000, 8, {}), false},
        {"compressed samples", with16(20, 2), false},
        {"floating-point samples", with16(20, 3), false},
        {"24-bit samples", waveFile(1, 8000, 24, QByteArray(300, '\0')), false},
        {"three channels", waveFile(3, 8000, 8, QByteArray(300, '\x80')), false},
        {"no channels", with16(22, 0), false},
        {"no sample rate", waveFile(1, 0, 8, silence), false},
        {"block length lying", with16(32, 2), false},
        {"byte rate lying", with32(28, 16000), false},
        {"half a 16-bit frame", waveFile(1, 8000, 16, QByteArray(801, '\0')), false},
        {"stray bytes after the last chunk", riffWave(fmt + data + "abc"), false},
        {"not RIFF", QByteArray(good).replace(0, 4, "RIFX"), false},
        {"not WAVE", QByteArray(good).replace(8, 4, "AVI "), false},
    };
    Sound sound;
    for (const Case &c : cases) {
        writeBytes(QStringLiteral("case.wav"), c.bytes);
        sound.open(QStringLiteral(".\\case.wav"));
        EXPECT_EQ(sound.isOpen(), c.opens) << c.what;
        sound.play();
        if (!c.opens) {
            EXPECT_FALSE(sound.isPlaying()) << c.what;
        }
        sound.close();
        EXPECT_FALSE(sound.isPlaying()) << c.what;
    }
    EXPECT_EQ(boxes.shownCount(), 0);
}

// A notification is a sound of a few seconds: a file up to the bound opens, a larger one (here
// 100 MB whose header is told true) is refused without being read.
TEST_F(SoltenaTest, ASoundFileIsReadOnlyUpToTheLengthOfANotification)
{
    using namespace testing_support;
    const qint64 header = waveFile(2, 44100, 16, {}).size();
    struct Case {
        const char *what;
        qint64 bytes;
        bool opens;
    };
    Sound sound;
    for (const Case &c : {Case{"as long as a notification may be", MaxSoundFileBytes, true},
                          Case{"one frame longer", MaxSoundFileBytes + 4, false}, Case{"100 MB", 100 << 20, false}}) {
        QByteArray start = riffWave(waveChunk("fmt ", pcmFormatBody(2, 44100, 16)) + "data" + le32(quint32(c.bytes - header)));
        start.replace(4, 4, le32(quint32(c.bytes - 8)));
        QFile file(path(QStringLiteral("long.wav")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(start);
        ASSERT_TRUE(file.resize(c.bytes)); // the samples a hole of silence
        file.close();
        const qint64 before = bytesRead();
        sound.open(QStringLiteral(".\\long.wav"));
        EXPECT_EQ(sound.isOpen(), c.opens) << c.what;
        if (!c.opens && before >= 0) {
            EXPECT_LT(bytesRead() - before, 64 * 1024) << c.what;
        }
        sound.close();
    }
}

TEST_F(SoltenaTest, HelpAndRegistryAnswerAsWhenTheyAreAbsent)
{
    boxes.expect(QStringLiteral("ヘルプファイル「Soltena.hlp」が見つかりません。"), vbOK, QStringLiteral("題"))
        .expect(QStringLiteral("ヘルプファイル「Soltena.hlp」を表示できません。"), vbOK);
    ShowHelp(QStringLiteral(".\\Soltena.hlp"), cdlHelpFinder, QStringLiteral("題")); // the program's title
    ShowHelp(QStringLiteral(".\\Soltena.hlp"), cdlHelpQuit); // closing help shows nothing
    writeBytes(QStringLiteral("Soltena.hlp"), "?_");
    ShowHelp(QStringLiteral(".\\Soltena.hlp"), cdlHelpPartialKey);

    QString value = QStringLiteral("as passed");
    EXPECT_FALSE(readRegistryValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                                   QStringLiteral("PATH"), value));
    EXPECT_EQ(value, "");
}

// A signal ends a program through its event loop; a program held in a system call, where the event
// loop never comes back, is still ended, within the grace time the event loop has to take it up
// (for the program held, shortened as the program lets a test shorten it, to a second).
TEST_F(SoltenaTest, ASignalEndsAProgramEvenWhileItIsHeldInASystemCall)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("nobody-writes"))).constData(), 0600), 0);
    struct Case {
        const char *what;
        QStringList arguments;
        int exitCode;
        qint64 within;    // milliseconds after the signal
        QString grace{}; // milliseconds; empty: as shipped
    } cases[] = {
        {"in its event loop", {QStringLiteral("idle")}, 0, 5000},
        {"held in open()", {QStringLiteral("blocked"), path(QStringLiteral("nobody-writes"))}, 128 + SIGTERM, 1000 + 10000,
         QStringLiteral("1000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess peer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        if (!c.grace.isEmpty())
            environment.insert(QStringLiteral("SOLTENA_SIGNAL_GRACE_MS"), c.grace);
        peer.setProcessEnvironment(environment);
        peer.start(peerProgram(), c.arguments);
        ASSERT_TRUE(peer.waitForStarted(testing_support::awaited()));
        ASSERT_TRUE(peer.waitForReadyRead(testing_support::awaited()));
        QTest::qWait(500); // into the event loop, or into open()
        ::kill(static_cast<pid_t>(peer.processId()), SIGTERM);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(peer.waitForFinished(testing_support::awaited())) << "the program did not end";
        EXPECT_LT(clock.elapsed(), c.within);
        EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(peer.exitCode(), c.exitCode);
        EXPECT_FALSE(peer.readAllStandardOutput().contains("opened"));
    }
}
