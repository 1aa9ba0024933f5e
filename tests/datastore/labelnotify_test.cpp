// The notice of label sets 5 to 8 that are due: the lamp of the input window and the sound commands.
#include "support/fixture.h"

#include <QWidget>

#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelNotify.h"
#include "datastore/LtblLabel01.h"
#include "platform/files/paths.h"
#include "platform/ui/ui.h"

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
        LtblLabel01_Init();
        setMciCommandDevice([this](const QString &c) {
            commands << c;
            return 0;
        });
    }
    void TearDown() override
    {
        setMciCommandDevice({});
        LSubNotify_Init();
        LtblLabel01_Init();
        SoltenaTest::TearDown();
    }
    QStringList commands;
};

} // namespace

TEST_F(NotifyTest, TheSoundStartsOnceWhenASetFrom5To8BecomesDueAndStopsWhenNoneIs)
{
    iniLabelNotifyMorethanFive = 1;
    iniLabel5to8_SoundPath = QStringLiteral("notify.wav");
    NotifySoundTarget_Set();
    const QString target = QStringLiteral("\"") + platform::programFolder() + QStringLiteral("\\notify.wav\"");
    EXPECT_EQ(NotifySoundTarget, target);

    QWidget input;
    QWidget lamp0(&input), lamp1(&input);
    platform::Timer timer;
    timer.setEnabled(false);
    SubForms.picLBColorLamp0 = &lamp0;
    SubForms.tmrTimer1 = &timer;

    // Sets 1 to 4 are never looked at; a set with count 0 is not due.
    const auto set = [](int number, int16_t count, int16_t output) {
        LabelRecord.Sets[number - 1].OutputSu = count;
        LabelRecord.Sets[number - 1].OutputUmu = output;
    };
    set(1, 3, 1);
    set(7, 0, 1);
    lamp1.raise();
    EXPECT_FALSE(LabelNotify_Sub());
    EXPECT_EQ(commands, QStringList{QStringLiteral("Close ") + target});
    EXPECT_EQ(input.children().last(), &lamp0); // lamp 0 in front

    commands.clear();
    set(6, 2, 1);
    EXPECT_TRUE(LabelNotify_Sub());
    EXPECT_EQ(commands, (QStringList{QStringLiteral("Close ") + target, QStringLiteral("Open ") + target,
                                     QStringLiteral("Play ") + target}));

    // While the lamps blink nothing more is sent.
    commands.clear();
    timer.setEnabled(true);
    EXPECT_TRUE(LabelNotify_Sub());
    EXPECT_TRUE(commands.isEmpty());

    // With the sound off the answer still tells, lamp 0 comes to the front, nothing is sent.
    iniLabelNotifyMorethanFive = 0;
    timer.setEnabled(false);
    lamp1.raise();
    EXPECT_TRUE(LabelNotify_Sub());
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_EQ(input.children().last(), &lamp0);
}

