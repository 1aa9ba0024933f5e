// Services of the main program that reach into its windows: the sound commands, the quit request
// to the relay over the link, and window docking.
#include "support/fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/LabeliniKeys.h"
#include "platform/paths.h"
#include "platform/ui.h"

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
QByteArray wave()
{
    auto le32 = [](quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    auto le16 = [](quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
    const quint32 samples = 800;
    return "RIFF" + le32(36 + samples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) +
           le16(1) + le16(8) + "data" + le32(samples) + QByteArray(samples, '\x80');
}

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
    ASSERT_TRUE(relay.waitForStarted(10000));
    ASSERT_TRUE(relay.waitForReadyRead(10000));
    ASSERT_EQ(relay.readLine().trimmed(), "ready");
    RelayQuit_Sub();
    EXPECT_TRUE(relay.waitForFinished(10000));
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
