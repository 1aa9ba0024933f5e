// The main program started as the clerk starts it, on the desk its environment names (an X display
// with a window manager), run as a process of its own that drives itself with real input events
// (XTest, through xdotool). For each box that is checked as the clerk leaves it, a text the box
// refuses is typed and the box is left by every way its window offers, taken from the widgets at
// run time: the keys, a click on every control that takes the focus by a click, on every other tab
// of every tab strip, and on every other window of the program (its title bar, its first control
// and every other tab of its tab strips). Each box the program shows is answered with Enter as the clerk answers it. Each way
// must show one box, leave the focus in the box with its window active, change no other control's
// value (pages included) and store nothing; the refused text typed anew right after the box's OK
// must reach the box. Then a valid text, left by Tab, is taken without a box.
//   leave_task <folder>
// Printed, one a line:
//   way <box> <way>                  a way that held
//   fail <box> <way> <what>          a way that did not
//   done <boxes> <ways>
// Exit code 0; 2 for wrong arguments; 3 when the start-up ended the program.
#include "common/LSubMsg.h"
#include "designer/FrmLPSet_LN.h"
#include "datastore/LabelMdb.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "formats/LSubPrt.h"
#include "mainwindow/FrmMain.h"
#include "output/FrmLPrinterSet.h"
#include "output/PrintPosition.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"

#include "support/task_output.h"
#include "main_program.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <cmath>
#include <functional>

using namespace soltena;
using testing_support::say;

namespace {

void xdo(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(10000);
}
void key(const QString &keys) { xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }
void type(const QString &text)
{
    xdo({QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}
void click(QPoint at)
{
    xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
         QStringLiteral("1")});
}

// Lets the program run for a while, or until `done` holds.
bool runUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done && done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done && done();
}
void runFor(int ms) { runUntil({}, ms); }

// Counts the boxes the program shows and answers each with Enter once it has the focus (a box
// the window manager did not give the focus to is closed after a while, and said).
class Boxes : public QObject {
public:
    int shown = 0;
    QStringList unfocused;
    QElapsedTimer sinceLast;

    Boxes()
    {
        sinceLast.start();
        qApp->installEventFilter(this);
        answer_.setInterval(50);
        QObject::connect(&answer_, &QTimer::timeout, [this] { answer(); });
        answer_.start();
    }
    bool open() const { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<QMessageBox *>(o)) {
            ++shown;
            answered_ = false;
            since_.start();
            sinceLast.restart();
        }
        return false;
    }

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || answered_)
            return;
        sinceLast.restart();
        if (box->isActiveWindow()) {
            answered_ = true;
            key(QStringLiteral("Return"));
        } else if (since_.elapsed() > 4000) {
            answered_ = true;
            unfocused << box->text();
            box->done(QMessageBox::Ok);
        }
    }
    QTimer answer_;
    bool answered_ = true;
    QElapsedTimer since_;
};

// The value of every control of the program's shown windows but one: texts, choices, ticks, pages.
QStringList values(const QWidget *except)
{
    QStringList all;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !dynamic_cast<platform::Form *>(window))
            continue;
        for (QWidget *c : window->findChildren<QWidget *>()) {
            const QString at = window->windowTitle() + u'/' + QString::fromLatin1(c->metaObject()->className());
            if (c == except)
                continue;
            if (auto *edit = qobject_cast<QLineEdit *>(c); edit && !qobject_cast<QComboBox *>(c->parentWidget()))
                all << at + QStringLiteral(" text ") + edit->text();
            else if (auto *combo = qobject_cast<QComboBox *>(c))
                all << at + QStringLiteral(" text ") + combo->currentText();
            else if (auto *button = qobject_cast<QAbstractButton *>(c); button && button->isCheckable())
                all << at + u' ' + button->text() + (button->isChecked() ? QStringLiteral(" on") : QStringLiteral(" off"));
            else if (auto *bar = qobject_cast<QTabBar *>(c))
                all << at + QStringLiteral(" tab %1").arg(bar->currentIndex());
            else if (auto *slider = qobject_cast<QAbstractSlider *>(c))
                all << at + QStringLiteral(" value %1").arg(slider->value());
        }
    }
    return all;
}

int storedPatients()
{
    platform::Recordset rs = LabelMdbDatabase.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM tblKanja"));
    return rs.Fields(QStringLiteral("n")).toInt();
}

QPoint centreOf(const QWidget &w) { return w.mapToGlobal(w.rect().center()); }
QPoint titleBarOf(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    return {frame.center().x(), (frame.top() + window.geometry().top()) / 2};
}

// The widget a click at a control's centre lands on is that control (or a part of it).
bool clickable(const QWidget &c)
{
    QWidget *window = c.window();
    const QWidget *hit = window->childAt(c.mapTo(window, c.rect().center()));
    return hit && (hit == &c || c.isAncestorOf(hit));
}

struct Way {
    QString name;
    std::function<void()> take;
};

// Every way out of `box` its window offers now.
std::vector<Way> waysOut(platform::TextBox &box, const QStringList &keys, bool otherWindows)
{
    std::vector<Way> ways;
    for (const QString &k : keys)
        ways.push_back({QStringLiteral("key ") + k, [k] { key(k); }});
    QWidget *window = box.window();
    for (QWidget *c : window->findChildren<QWidget *>()) {
        if (c == &box || c->isAncestorOf(&box) || !c->isVisible() || !c->isEnabled() ||
            (c->focusPolicy() & Qt::ClickFocus) != Qt::ClickFocus || qobject_cast<QComboBox *>(c->parentWidget()) ||
            qobject_cast<QTabBar *>(c) || !clickable(*c))
            continue;
        if (auto *button = dynamic_cast<platform::CommandButton *>(c); button && button->discards())
            continue; // leaves the box unchecked: the offscreen tests hold it
        const QString text = c->property("text").toString();
        ways.push_back({QStringLiteral("control %1「%2」").arg(QString::fromLatin1(c->metaObject()->className()), text),
                        [c] { click(centreOf(*c)); }});
    }
    const auto tabsOf = [&ways](QWidget &w, const QString &where) {
        for (QTabBar *bar : w.findChildren<QTabBar *>()) {
            if (!bar->isVisible())
                continue;
            for (int i = 0; i < bar->count(); ++i)
                if (i != bar->currentIndex() && bar->isTabEnabled(i))
                    ways.push_back({where + QStringLiteral("tab 「%1」").arg(bar->tabText(i)),
                                    [bar, i] { click(bar->mapToGlobal(bar->tabRect(i).center())); }});
        }
    };
    tabsOf(*window, QString());
    if (!otherWindows)
        return ways;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !dynamic_cast<platform::Form *>(other))
            continue;
        ways.push_back({QStringLiteral("window 「%1」 title bar").arg(other->windowTitle()),
                        [other] { click(titleBarOf(*other)); }});
        tabsOf(*other, QStringLiteral("window 「%1」 ").arg(other->windowTitle()));
        for (QWidget *c = other->nextInFocusChain(); c && c != other; c = c->nextInFocusChain()) {
            if (c->window() == other && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::ClickFocus) &&
                clickable(*c)) {
                ways.push_back({QStringLiteral("window 「%1」 control").arg(other->windowTitle()),
                                [c] { click(centreOf(*c)); }});
                break;
            }
        }
    }
    return ways;
}

struct CheckedBox {
    QString name;
    platform::TextBox *box;
    QString refused, taken;
    QStringList keys; // the keys that leave or check it
    bool otherWindows;
    std::function<bool()> wasTaken;
};

int waysTaken = 0;

bool focusBack(platform::TextBox &box)
{
    return QApplication::focusWidget() == &box && box.window()->isActiveWindow();
}

// The refused text typed into the box (which has the focus), as the clerk types it.
bool typeRefused(const CheckedBox &c)
{
    key(QStringLiteral("ctrl+a"));
    type(c.refused);
    return runUntil([&] { return c.box->text() == c.refused; }, 3000);
}

void leaveEveryWay(const CheckedBox &c, Boxes &boxes)
{
    platform::TextBox &box = *c.box;
    const auto fail = [&](const QString &way, const QString &what) {
        say(QStringLiteral("fail %1 %2 %3").arg(c.name, way, what));
    };
    box.window()->activateWindow();
    box.setFocus(Qt::OtherFocusReason);
    if (!runUntil([&] { return focusBack(box); }, 5000)) {
        fail(QStringLiteral("-"), QStringLiteral("the box did not take the focus"));
        return;
    }
    for (const Way &way : waysOut(box, c.keys, c.otherWindows)) {
        if (!focusBack(box)) {
            // A way that went wrong before: the focus back by code, to go on with the next.
            box.window()->activateWindow();
            box.setFocus(Qt::OtherFocusReason);
            runUntil([&] { return focusBack(box); }, 5000);
        }
        std::fprintf(stderr, "taking %s %s\n", qPrintable(c.name), qPrintable(way.name));
        // Typed right after the box of the way before was answered: it must reach the box.
        if (!typeRefused(c)) {
            fail(way.name, QStringLiteral("the refused text did not reach the box: 「%1」").arg(box.text()));
            continue;
        }
        const QStringList before = values(&box);
        const int stored = storedPatients();
        const int shownBefore = boxes.shown;
        way.take();
        runUntil([&] { return boxes.shown > shownBefore && !boxes.open() && focusBack(box); }, 8000);
        // Late boxes, and the focus settling.
        runUntil([&] { return boxes.sinceLast.elapsed() > 800 && !boxes.open(); }, 8000);
        QStringList what;
        if (boxes.shown - shownBefore != 1)
            what << QStringLiteral("%1 boxes").arg(boxes.shown - shownBefore);
        if (!focusBack(box))
            what << QStringLiteral("the focus is in %1 of 「%2」")
                        .arg(QApplication::focusWidget() ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className())
                                                         : QStringLiteral("nothing"),
                             QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QString());
        const QStringList after = values(&box);
        if (after != before) {
            for (qsizetype i = 0; i < std::min(after.size(), before.size()); ++i)
                if (after[i] != before[i])
                    what << QStringLiteral("changed 「%1」 to 「%2」").arg(before[i], after[i]);
            if (after.size() != before.size())
                what << QStringLiteral("controls shown changed");
        }
        if (storedPatients() != stored)
            what << QStringLiteral("a patient was stored");
        ++waysTaken;
        if (what.isEmpty())
            say(QStringLiteral("way %1 %2").arg(c.name, way.name));
        else
            fail(way.name, what.join(QStringLiteral("; ")));
    }
    // A valid text is taken as the box is left.
    box.window()->activateWindow();
    box.setFocus(Qt::OtherFocusReason);
    runUntil([&] { return focusBack(box); }, 5000);
    const int shownBefore = boxes.shown;
    key(QStringLiteral("ctrl+a"));
    type(c.taken);
    key(QStringLiteral("Tab"));
    runUntil([&] { return QApplication::focusWidget() != &box && !boxes.open(); }, 5000);
    runFor(800);
    if (boxes.shown != shownBefore || !c.wasTaken())
        fail(QStringLiteral("valid text"), QStringLiteral("%1 boxes, taken %2").arg(boxes.shown - shownBefore).arg(c.wasTaken()));
}

} // namespace

int main(int argc, char **argv)
{
    return testing_support::runMainProgramTask(argc, argv, []() -> int {
        FrmMain &main = frmMain();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                platform::awaitFrame(*w);
        runFor(1000);
        Boxes boxes;

        // A new patient: its number and names typed in the main window, as the clerk types them.
        click(titleBarOf(main));
        runUntil([&] { return main.isActiveWindow(); }, 5000);
        for (const char *text : {"77", "ABC", "abc"}) {
            type(QString::fromLatin1(text));
            key(QStringLiteral("Return"));
            runFor(300);
        }
        runFor(1000);

        FrmLabelInput &input = frmLabelInput();
        FrmLDate &date = frmLDate();
        FrmLPrinterSet &printer = frmLPrinterSet();
        input.stbTab1.setTab(0);
        if (!date.isVisible())
            main.mnuEditDate_Click();
        if (!printer.isVisible())
            main.mnuEditPrinterSet_Click();
        date.optLDate(2).setValue(true);
        printer.stbPS_PrinterSet.setTab(0);
        runFor(1000);
        const QStringList allKeys{QStringLiteral("Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Return"),
                                  QStringLiteral("Up"), QStringLiteral("Down")};
        std::vector<CheckedBox> checked{
            {QStringLiteral("生年月日"), &input.txtKanjaBirthDate, QStringLiteral("S50.4.1"), QStringLiteral("S50/4/1"),
             allKeys, true, [] { return KanjaBirthDateNorm == QStringLiteral("1975/04/01"); }},
            {QStringLiteral("ラベル日付"), &date.txtLDate, QStringLiteral("x"), QStringLiteral("2020/1/2"), allKeys, true,
             [] { return LDateValue[size_t(platform::Val(CurrentPaperKubun))] == QStringLiteral("2020/01/02"); }},
            {QStringLiteral("プリンタ設定/行"), &printer.txtPSNP_Pos(0), QStringLiteral("99"), QStringLiteral("2"),
             {QStringLiteral("Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Return")}, true,
             [] { return PrintPositionState.NP_NextRow == 1; }},
        };
        for (const CheckedBox &c : checked)
            leaveEveryWay(c, boxes);

        // The designer, modal: its ways are taken while it stands, then it is cancelled.
        int designerBoxes = 0;
        QTimer designerShown;
        designerShown.setInterval(100);
        QObject::connect(&designerShown, &QTimer::timeout, [&] {
            if (!frmLPSet_LN || !frmLPSet_LN->isVisible() || !frmLPSet_LN->isActiveWindow())
                return;
            designerShown.stop();
            FrmLPSet_LN &d = *frmLPSet_LN;
            platform::awaitFrame(d);
            runFor(500);
            const CheckedBox left{QStringLiteral("文字等/左から"), &d.txtLPS_LN_String_Left, QStringLiteral("abc"),
                                  QStringLiteral("100"), allKeys, false,
                                  [&d] { return std::abs(platform::Val(d.txtLPS_LN_String_Left.text()) - 100) < 0.01; }};
            leaveEveryWay(left, boxes);
            ++designerBoxes;
            d.cmdLPS_Cancel.click();
        });
        designerShown.start();
        main.mnuLPSet_NamePlateString_Click();
        for (const QString &text : boxes.unfocused)
            say(QStringLiteral("fail - - a box without the focus: %1").arg(text));

        say(QStringLiteral("done %1 %2").arg(checked.size() + designerBoxes).arg(waysTaken));
        std::fflush(stdout);
        // Ends as a killed program does: the test looks only at what was driven.
        std::_Exit(0);
    });
}
