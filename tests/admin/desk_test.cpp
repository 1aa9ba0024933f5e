// The management program at a desk of 1366 x 768 with a window manager: its windows measured from
// outside, by the frames the window manager draws.
#include "admin_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>

#include <csignal>

#include "common/LSubMsg.h"
#include "support/desk.h"
#include "support/way_out.h"
#include "support/waits.h"

namespace {

class DeskTest : public AdminTest {
protected:
    // The folder as installed (the shipped parameter and format files in place, the real program
    // beside them), and the arguments the program is started with. `button` is measured on the same
    // window made here: its place in the window, with the window's title.
    void installed(platform::CommandButton soltena::FrmAdmintra::*button, QStringList &arguments, QPoint &place, QString &title)
    {
        copyShippedFiles();
        for (const char *name : {"Soltena.ini", "SoltenaPrt.inp"})
            ASSERT_TRUE(QFile::copy(path(QString::fromLatin1(name) + QStringLiteral(".org.2.1.5")), path(QString::fromLatin1(name))));
        arguments = {QStringLiteral("/CA=label"), QStringLiteral("/I=") + path(QStringLiteral("Soltena.ini"))};
        ASSERT_TRUE(startUp(arguments));
        window->Show();
        place = ((*window).*button).mapTo(window.get(), ((*window).*button).rect().center());
        title = window->windowTitle();
        ASSERT_TRUE(QFile::copy(QStringLiteral(ADMINTRA_PROGRAM), path(QStringLiteral("Admintra"))));
    }
};

} // namespace

// An installation set up anew and one brought up from an older version, whose parameter file keeps
// the data window's old place (6750 twips, over the management window) through the version-up:
// with the database still to be made, the data-initialisation window opens at start-up beside the
// management window, both wholly on the screen.
TEST_F(DeskTest, TheDataWindowOpensBesideTheManagementWindow)
{
    SKIP_WITHOUT_DESK();
    testing_support::Desk desk;
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
    copyShippedFiles();
    ASSERT_TRUE(QFile::copy(QStringLiteral(ADMINTRA_PROGRAM), path(QStringLiteral("Admintra"))));
    for (const QString &place : {QString(), QStringLiteral("LDataInitFormLeft= 6750")}) {
        SCOPED_TRACE(place.toStdString());
        for (const char *name : {"Soltena.ini", "SoltenaPrt.inp"}) {
            QFile::remove(path(QString::fromLatin1(name)));
            ASSERT_TRUE(QFile::copy(path(QString::fromLatin1(name) + QStringLiteral(".org.2.1.5")), path(QString::fromLatin1(name))));
        }
        if (!place.isEmpty())
            writeText(QStringLiteral("Soltena.ini"), readText(QStringLiteral("Soltena.ini")) << place);

        QProcess program;
        ASSERT_TRUE(testing_support::startProgram(
            program, path(QStringLiteral("Admintra")),
            {QStringLiteral("/CA=label"), QStringLiteral("/I=") + path(QStringLiteral("Soltena.ini"))}, &desk));
        const QList<testing_support::Desk::Window> shown = desk.settledWindows(program.processId(), 2);
        ASSERT_EQ(shown.size(), 2) << program.readAllStandardError().toStdString();
        const QRect screen(0, 0, 1366, 768);
        for (const auto &w : shown)
            EXPECT_TRUE(screen.contains(w.frame)) << w.title.toStdString();
        EXPECT_FALSE(shown[0].frame.intersects(shown[1].frame))
            << shown[0].frame.x() << "+" << shown[0].frame.width() << " / " << shown[1].frame.x() << "+"
            << shown[1].frame.width();

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(testing_support::awaited()));
    }
}

// Every way out of the management program at the desk ends it with status 0 and no signal, and as
// promptly as the window manager's close (within a second or two of the act, on a busy machine too):
// its 終了 button, the file menu, the window manager's close, SIGTERM, and the キャンセル of the error
// box of a parameter file that cannot be read at start-up.
TEST_F(DeskTest, EveryWayOutEndsTheProgramWithStatusZero)
{
    SKIP_WITHOUT_DESK();
    QStringList arguments;
    QPoint exitButton;
    QString title;
    ASSERT_NO_FATAL_FAILURE(installed(&soltena::FrmAdmintra::cmdExit, arguments, exitButton, title));

    testing_support::expectStatusZeroEveryWay(
        path(QStringLiteral("Admintra")),
        {
            {.what = "終了 button", .window = title, .windows = 2, .click = exitButton, .arguments = arguments},
            {.what = "file menu", .window = title, .windows = 2, .keys = {QStringLiteral("alt+f"), QStringLiteral("x")},
             .arguments = arguments},
            {.what = "window manager's close", .window = title, .windows = 2, .keys = {QStringLiteral("alt+F4")},
             .arguments = arguments},
            {.what = "SIGTERM", .window = title, .windows = 2, .terminate = true, .arguments = arguments},
            {.what = "キャンセル of a start-up error", .window = soltena::MsgTitleError, .keys = {QStringLiteral("Escape")},
             .arguments = arguments},
        },
        [&](const testing_support::WayOut &way) {
            // A parameter file that cannot be read: a line longer than any the programs write.
            if (way.window == soltena::MsgTitleError)
                writeText(QStringLiteral("Soltena.ini"), readText(QStringLiteral("Soltena.ini")) << QString(200000, u'x'));
        },
        2500);
}

// At a question between the steps of a run nothing is half done: a SIGTERM there (a logout while
// the first question of the run is open) ends the real program through its shut-down at once,
// with status 0, nothing done and the question never answered.
TEST_F(DeskTest, ASignalAtAQuestionOfARunEndsTheRunAtOnce)
{
    SKIP_WITHOUT_DESK();
    QStringList arguments;
    QPoint startButton;
    QString title;
    ASSERT_NO_FATAL_FAILURE(installed(&soltena::FrmAdmintra::cmdStart, arguments, startButton, title));
    window.reset();

    ASSERT_FALSE(QFile::exists(path(QStringLiteral("Label_db.mdb"))));
    testing_support::Desk desk;
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
    QProcess program;
    ASSERT_TRUE(testing_support::startProgram(program, path(QStringLiteral("Admintra")), arguments, &desk));
    const QList<testing_support::Desk::Window> shown = desk.settledWindows(program.processId(), 2);
    ASSERT_EQ(shown.size(), 2);
    const auto main = std::find_if(shown.begin(), shown.end(), [&](const auto &w) { return w.title.startsWith(title); });
    ASSERT_NE(main, shown.end());
    desk.click(main->client.topLeft() + startButton);
    // The run's first question is open.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto &w : desk.windows(program.processId()))
                if (w.title.startsWith(soltena::MsgTitleNormal))
                    return true;
            return false;
        },
        testing_support::awaited()))
        << testing_support::listed(desk.windows(program.processId()));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(testing_support::awaitFinished(program, "Admintra after SIGTERM")) << "the run went on waiting for its question";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Nothing of the run was done: the database it would set up was never made.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Label_db.mdb"))));
}
