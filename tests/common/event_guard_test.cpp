/*
 * Lets errors escape from a form's resize, a timer and a guarded start step, and checks that the
 * installed guard turns each into the error box. Retry delivers the event or step again, and
 * Cancel ends the program through the fatal-end callback. The guard is global state, installed by
 * SetUp and removed by TearDown.
 */
#include "support/fixture.h"

#include "common/LSubMsg.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/system/runtime.h"

#include <QTimer>

using namespace soltena;

namespace {

// A window whose resize fails as often as it is told to.
class FrmProbe : public platform::Form {
public:
    int failures = 0;
    int resizes = 0;
    void Form_Resize() override
    {
        ++resizes;
        if (failures > 0) {
            --failures;
            throw platform::PlatformError(platform::errOverflow);
        }
    }
};

class EventGuardTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        MessageTitle_Init();
        EventGuard_Install();
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so that the handler does not outlive this test.
        platform::setEscapedErrorHandler({});
        SoltenaTest::TearDown();
    }
    const QString where = QStringLiteral("  ( ここは frmProbe_Resize 関数内です。) ");
    // Built from where, so it must stay declared after it: members are initialised in order of
    // declaration.
    const QString box = QStringLiteral("\r\nオーバーフローしました。\r\n\r\n") + where + QStringLiteral("\r\n\r\n  ( ｴﾗｰｺｰﾄﾞ= 6 ) ");
};

TEST_F(EventGuardTest, AnErrorNoHandlerCaughtShowsTheErrorBoxAndRetryDeliversTheEventAgain)
{
    FrmProbe form;
    form.Show();
    form.failures = 2;
    // Showing the form may already have resized it, so only later calls are counted.
    const int before = form.resizes;
    boxes.expect(box, platform::vbRetry, MsgTitleError);
    boxes.expect(box, platform::vbRetry, MsgTitleError);
    form.resize(form.width() + 40, form.height() + 30); // the window goes on living
    // Two failing deliveries, each answered with Retry, and a third that succeeds.
    EXPECT_EQ(form.resizes - before, 3);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(EventGuardTest, CancelEndsTheProgramThroughItsFatalEnd)
{
    FrmProbe form;
    form.Show();
    bool signedOff = false;
    platform::onFatalEnd([&] { signedOff = true; });
    form.failures = 1;
    boxes.expect(box, platform::vbCancel, MsgTitleError);
    EXPECT_EQ(expectEnd([&] { form.resize(form.width() + 40, form.height() + 30); }), 0);
    EXPECT_TRUE(signedOff);
}

TEST_F(EventGuardTest, TimersAndStartStepsMeetTheSameGuard)
{
    // A timer's tick runs in an event of its own; the box names the object that received it.
    QTimer timer;
    timer.setSingleShot(true);
    bool ticked = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Set before the throw, as nothing after it runs and the loop below waits for it.
        ticked = true;
        throw platform::PlatformError(platform::errInvalidCall);
    });
    boxes.expectContaining(QStringLiteral("ここは qTimer_Timer 関数内です。"), platform::vbCancel, MsgTitleError);
    timer.start(0);
    EXPECT_EQ(expectEnd([&] {
                  for (int i = 0; i < 50 && !ticked; ++i)
                      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
              }),
              0);
    EXPECT_TRUE(ticked);

    int runs = 0;
    boxes.expectContaining(QStringLiteral("ここは frmMain_Load 関数内です。"), platform::vbRetry, MsgTitleError);
    platform::runGuarded(QStringLiteral("frmMain_Load"), [&] {
        if (++runs == 1)
            throw platform::PlatformError(platform::errFileNotFound);
    });
    // Retry runs the whole step again from its start.
    EXPECT_EQ(runs, 2);
}

} // namespace
