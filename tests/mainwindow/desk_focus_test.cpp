// The main program at a desk of 1366 x 768 with a window manager, driven by real key presses and
// clicks: a date refused as the clerk leaves its box shows its box once and gives the focus back,
// however the box was left, in a program just started.
#include "shipped_folder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <optional>

#include "support/desk.h"

using namespace main_testing;
using testing_support::Desk;

namespace {

// How the clerk leaves a box.
enum class Leave { Tab, ShiftTab, Click, Enter, OtherWindow };

struct LeaveCase {
    const char *name;
    Leave how;
};

const LeaveCase leaveCases[] = {{"Tab", Leave::Tab},
                                {"Shift+Tab", Leave::ShiftTab},
                                {"a click", Leave::Click},
                                {"Enter", Leave::Enter},
                                {"another window", Leave::OtherWindow}};

// Where a control stands in its window's area, in pixels: the program at the desk lays its windows
// out by the same code and parameters as this process does.
QPoint spot(const QWidget &control) { return control.mapTo(control.window(), control.rect().center()); }

// The places the clerk clicks, and how many Tab presses lead from the name box to the save button.
struct Places {
    QPoint bloodGroup;  // in the input window
    QPoint dateOption;  // "指定した日付を出力", in the label-date window
    QPoint dateBox;     // the label date's box
    QPoint dateConfirm; // "確定"
    int tabsToSave = 0;
};

class DeskFocusTest : public ShippedFolderTest,
                      public ::testing::WithParamInterface<LeaveCase> {
protected:
    // The program's windows laid out here, as start-up lays them out from the shipped files.
    Places places()
    {
        Places p;
        if (startUp() != -1) {
            ADD_FAILURE() << "start-up did not complete";
            return p;
        }
        FrmLabelInput &li = frmLabelInput();
        FrmLDate &ld = frmLDate();
        p.bloodGroup = spot(li.cboKanjaBloodGroup);
        p.dateOption = spot(ld.optLDate(2));
        p.dateBox = spot(ld.txtLDate);
        p.dateConfirm = spot(ld.cmdLDateOK);
        FrmMain &m = frmMain();
        for (QWidget *w = m.txtKanjaName.nextInFocusChain(); w && w != &m.cmdWrite; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&m) && m.isAncestorOf(w))
                ++p.tabsToSave;
        ++p.tabsToSave;
        LabelMdb_Open(6);
        mainWindowsRelease();
        return p;
    }

    std::optional<Desk::Window> window(const QString &titleStart) const
    {
        for (const Desk::Window &w : desk.windows(program.processId()))
            if (w.title.startsWith(titleStart))
                return w;
        return std::nullopt;
    }

    static QPoint titleBar(const Desk::Window &w) { return {w.frame.center().x(), (w.frame.top() + w.client.top()) / 2}; }

    void clickIn(const QString &titleStart, QPoint at) const
    {
        const std::optional<Desk::Window> w = window(titleStart);
        ASSERT_TRUE(w) << titleStart.toStdString();
        desk.click(w->client.topLeft() + at);
    }

    // Waits until the window that has the focus has a title beginning so.
    bool focusedOn(const QString &titleStart, int timeoutMs = 15000) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            if (desk.focusedWindowTitle().startsWith(titleStart))
                return true;
            QThread::msleep(200);
        } while (waited.elapsed() < timeoutMs);
        return false;
    }

    // The boxes the program shows within `ms`: each is answered with Enter as it comes.
    int boxesWithin(int ms) const
    {
        int shown = 0;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            if (const std::optional<Desk::Window> box = window(MsgTitleNormal)) {
                ++shown;
                if (!desk.focusedWindowTitle().startsWith(MsgTitleNormal))
                    desk.click(titleBar(*box));
                focusedOn(MsgTitleNormal, 5000);
                desk.key(QStringLiteral("Return"));
                QElapsedTimer gone;
                gone.start();
                while (window(MsgTitleNormal) && gone.elapsed() < 10000)
                    QThread::msleep(100);
                waited.restart(); // another box would come soon after
            }
            QThread::msleep(150);
        }
        return shown;
    }

    // Leaves the box that has the focus the way of the case; `clickAt` is the place a click goes to.
    void leave(Leave how, const QString &windowTitle, QPoint clickAt) const
    {
        switch (how) {
        case Leave::Tab: desk.key(QStringLiteral("Tab")); break;
        case Leave::ShiftTab: desk.key(QStringLiteral("shift+Tab")); break;
        case Leave::Click: clickIn(windowTitle, clickAt); break;
        case Leave::Enter: desk.key(QStringLiteral("Return")); break;
        case Leave::OtherWindow: desk.click(titleBar(*window(mainTitle))); break;
        }
    }

    // The box with the focus holds a date it refuses: left the way of the case, it shows one box and
    // the focus comes back to its window; the date then typed over it, left by Tab, shows none.
    void refusedOnceThenTaken(Leave how, const QString &windowTitle, QPoint clickAt, const QString &taken) const
    {
        leave(how, windowTitle, clickAt);
        EXPECT_EQ(boxesWithin(4000), 1);
        EXPECT_TRUE(focusedOn(windowTitle)) << desk.focusedWindowTitle().toStdString();
        desk.key(QStringLiteral("ctrl+a"));
        desk.type(taken);
        desk.key(QStringLiteral("Tab"));
        EXPECT_EQ(boxesWithin(2000), 0);
    }

    QString storedBirthDate(const QString &no)
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\Label_db.mdb"));
        QString n = no;
        platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT KanjaBirthDate AS v FROM tblKanja WHERE KanjaNo = ?"),
                                                  {KanjaNo_Edit(n, 0)});
        const QString v = rs.Eof() ? QStringLiteral("(none)") : rs.Fields(QStringLiteral("v")).toString();
        rs = {};
        db.Close();
        return v;
    }

    const QString mainTitle = QStringLiteral("ソルテナ //");
    const QString inputTitle = QStringLiteral("入力");
    const QString dateTitle = QStringLiteral("ラベル日付");
    Desk desk;
    QProcess program;
};

} // namespace

// Each way of leaving a box, in a program just started: a birth date it cannot read shows its box
// once and the focus comes back into the box, where the date typed next is taken and saved; a label
// date it cannot read shows its box once (a click on the button that checks the date is not a
// second check) and the focus comes back into its box, which takes the next date.
TEST_P(DeskFocusTest, ARefusedDateShowsItsBoxOnceAndTheFocusComesBack)
{
    if (!Desk::toolsPresent())
        GTEST_SKIP() << "no virtual X server and window manager (scripts/install-deps installs them)";
    const Leave how = GetParam().how;
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
    startProgram(program, desk.environment());
    ASSERT_EQ(desk.settledWindows(program.processId(), 6).size(), 6) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();

    // A new patient, its names, and on through the sex box into the birth date.
    desk.type(QStringLiteral("77"));
    desk.key(QStringLiteral("Return"));
    desk.type(QStringLiteral("ABC"));
    desk.key(QStringLiteral("Return"));
    desk.type(QStringLiteral("abc"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(focusedOn(inputTitle)) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("Return"));
    desk.type(QStringLiteral("S50.4.1"));
    refusedOnceThenTaken(how, inputTitle, at.bloodGroup, QStringLiteral("S50/4/1"));

    // Saved from the main window's button, reached by Tab.
    desk.click(titleBar(*window(mainTitle)));
    ASSERT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
    for (int i = 0; i < at.tabsToSave; ++i)
        desk.key(QStringLiteral("Tab"));
    desk.key(QStringLiteral("space"));
    QElapsedTimer waited;
    waited.start();
    QString stored;
    while ((stored = storedBirthDate(QStringLiteral("77"))) == QStringLiteral("(none)") && waited.elapsed() < 20000)
        QThread::msleep(300);
    EXPECT_EQ(stored, QStringLiteral("1975/04/01"));
    EXPECT_EQ(boxesWithin(1000), 0);

    // The label date: a typed date, left the same way.
    desk.key(QStringLiteral("ctrl+d"));
    ASSERT_TRUE(focusedOn(dateTitle)) << desk.focusedWindowTitle().toStdString();
    clickIn(dateTitle, at.dateOption);
    clickIn(dateTitle, at.dateBox);
    EXPECT_EQ(boxesWithin(1500), 0);
    desk.type(QStringLiteral("x"));
    refusedOnceThenTaken(how, dateTitle, at.dateConfirm, QStringLiteral("2020/1/2"));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(30000));
}

INSTANTIATE_TEST_SUITE_P(EachWay, DeskFocusTest, ::testing::ValuesIn(leaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase> &c) {
                             QString n = QString::fromLatin1(c.param.name);
                             n.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
                             return n.toStdString();
                         });
