// Services of the main program that reach into its windows: the sound commands, the quit request
// to the relay over the link, and window docking.
#include "support/fixture.h"
#include "support/wave.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/LabeliniKeys.h"
#include "platform/files/paths.h"
#include "platform/ui/ui.h"
#include "support/waits.h"

using namespace soltena;

namespace {

class NotifyTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        Parameter_Values_Reset();
        MessageTitle_Init();
        LSubNotify_Init();
        previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    }
    void TearDown() override
    {
        setMciCommandDevice({});
        LSubNotify_Init();
        qputenv("XDG_RUNTIME_DIR", previousRuntime_);
        SoltenaTest::TearDown();
    }
    QByteArray previousRuntime_;
};

// A short WAV file of silence.
QByteArray wave() { return testing_support::waveFile(1, 8000, 8, QByteArray(800, '\x80')); }

} // namespace

TEST_F(NotifyTest, SoundCommandsOpenPlayAndCloseOnlyTheNamedWaveFile)
{
    writeBytes(QStringLiteral("notify.wav"), wave());
    iniLabel5to8_SoundPath = QStringLiteral("notify.wav");
    NotifySoundTarget_Set();
    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Close ") + NotifySoundTarget), 263); // nothing open yet
    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Open ") + NotifySoundTarget), 0);
    ASSERT_TRUE(NotifySound);
    EXPECT_TRUE(NotifySound->isOpen());
    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Play ") + NotifySoundTarget), 0);
    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Play \"other.wav\"")), 263);
    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Close ") + NotifySoundTarget), 0);
    EXPECT_FALSE(NotifySound);

    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Open \"missing.wav\"")), 275);
    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Delete ") + NotifySoundTarget), 261);
    EXPECT_FALSE(NotifySound);
    EXPECT_EQ(boxes.shownCount(), 0);
}

// The chime of the notification ships beside the programs: the build puts it into the program
// folder, it is a short sound of 16-bit PCM, and the sound commands open and play it from there.
TEST_F(NotifyTest, TheShippedChimeLiesBesideTheProgramsAndPlays)
{
    QFile shipped(QStringLiteral(SOLTENA_BIN_DIR) + QStringLiteral("/notify.wav"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << "notify.wav is missing from the program folder";
    const QByteArray wav = shipped.readAll();
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u16(34), 16); // bits per sample
    const quint32 rate = u32(24);
    EXPECT_EQ(wav.mid(36, 4), "data");
    const quint32 bytes = u32(40);
    ASSERT_EQ(bytes, quint32(wav.size() - 44));
    const double seconds = double(bytes) / 2 / rate;
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 2.0); // a chime, not a tune
    int peak = 0;
    for (quint32 i = 0; i + 1 < bytes; i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + 44 + i))));
    EXPECT_GT(peak, 4000);   // heard
    EXPECT_LT(peak, 32767);  // not clipped

    writeBytes(QStringLiteral("notify.wav"), wav);
    iniLabel5to8_SoundPath = QStringLiteral("notify.wav");
    NotifySoundTarget_Set();
    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Open ") + NotifySoundTarget), 0);
    ASSERT_TRUE(NotifySound);
    EXPECT_TRUE(NotifySound->isOpen());
    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Play ") + NotifySoundTarget), 0);
    EXPECT_EQ(MciCommand_Sub(QStringLiteral("Close ") + NotifySoundTarget), 0);
    EXPECT_EQ(boxes.shownCount(), 0);
}

TEST_F(NotifyTest, TheRelayIsToldToQuitAndWithoutOneNothingIsShown)
{
    QLineEdit txtDestination;
    SubForms.txtDestination = &txtDestination;
    RelayQuit_Sub(); // no relay running: no box, nothing sent
    EXPECT_TRUE(txtDestination.text().isEmpty());

    // The relay of this program folder: links reach only the programs of their own folder.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/soltena_peer"),
                            path(QStringLiteral("Relaydex"))));
    QProcess relay;
    relay.start(path(QStringLiteral("Relaydex")), {QStringLiteral("serve"), RelayQuitTopic, RelayQuitItem});
    ASSERT_TRUE(relay.waitForStarted(testing_support::awaited()));
    ASSERT_TRUE(relay.waitForReadyRead(testing_support::awaited()));
    ASSERT_EQ(relay.readLine().trimmed(), "ready");
    RelayQuit_Sub();
    EXPECT_TRUE(relay.waitForFinished(testing_support::awaited()));
    EXPECT_EQ(relay.exitCode(), 0);
    EXPECT_EQ(relay.readAll().trimmed(), "poke Quit");
    EXPECT_EQ(txtDestination.text(), QStringLiteral("Quit"));
}

TEST_F(NotifyTest, SideWindowsDockBelowTheMainWindow)
{
    QWidget main, input, view, display;
    SubForms = {&main, &input, &view, &display, nullptr, nullptr, nullptr};
    platform::Move(main, 600, 1000, 9000, 3000);
    platform::Move(input, 0, 0, 9000, 4500);
    platform::Move(view, 0, 0, 9000, 2400);
    platform::Move(display, 0, 0, 4000, 2000);
    const double pixel = platform::TwipsPerPixelY();

    iniExecutiveType = 1; // the input window, overlapping by 20 twips
    SubFormPosition_Sub();
    EXPECT_NEAR(platform::Top(input), platform::Top(main) + platform::Height(main) - 20, pixel);
    EXPECT_NEAR(platform::Left(input), platform::Left(main), pixel);
    EXPECT_NEAR(platform::Top(display), platform::Top(input) + platform::Height(input), pixel);
    EXPECT_NEAR(platform::Left(display), platform::Left(main), pixel);

    iniExecutiveType = 0; // the current view, right below
    SubFormPosition_Sub();
    EXPECT_NEAR(platform::Top(view), platform::Top(main) + platform::Height(main), pixel);
    EXPECT_NEAR(platform::Top(display), platform::Top(view) + platform::Height(view), pixel);
}
