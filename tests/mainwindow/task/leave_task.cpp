// The main program started as the clerk starts it, on the desk its environment names (an X display
// with a window manager), run as a process of its own that drives itself with real input events
// (XTest, through xdotool). For every box of a window that is checked as the clerk leaves it, found
// on every page of the window's tab strips, a text the box refuses is typed and the box is left by
// the ways its window offers, taken from the widgets at run time and from what the toolkit itself
// does with a tab strip and the focus: the keys (Tab, Shift+Tab, Enter, Up, Down), the keys that
// change a page (Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgUp, Ctrl+PgDn), the program's shortcuts for other
// windows and a menu's mnemonic, a click on the controls that take the focus by a click, a click on
// the other tabs of every tab strip, the wheel turned up and down over every tab strip, over the
// page's free area and over a control that takes the focus by the wheel, and a click on every other
// window of the program (its title bar, its first control and its tabs). The first box of each page
// of a window is left by the keys, the ways of the tab strips and the wheel over its page, and by
// each other input not yet taken in the window (a click on a kind of control, another window); every
// further box of the page by every tab strip of its window, each strip by one of its ways in turn,
// and by one key.
// Each box the program shows is answered with Enter as the clerk answers it. Each way must show at
// most one box (one where the way leaves the box: the keys, clicks, Ctrl+Tab on tabbed pages, the
// wheel over a strip with a tab that way), leave the focus in the box with its window active, change
// no other control's value (pages included) and store nothing; the refused text typed right after
// must reach the box. A refusal by Enter counts as checked: Tab then goes on with no second box. Then
// a valid text, left by Tab, is taken without a box. The label date typed and left for the input
// window's tab of the other paper kind is taken for the kind it was typed for.
//   leave_task <folder> [input|date|printer|designer [<share>/<shares>]]
// Printed, one a line:
//   box <box>                        a checked box found, its ways following
//   way <box> <way>                  a way that held
//   fail <box> <way> <what>          a way that did not
//   done <boxes> <ways>
// Exit code 0; 2 for wrong arguments; 3 when the start-up ended the program.
#include "common/LSubMsg.h"
#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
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
#include "desk_input.h"
#include "main_program.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>
#include <functional>
#include <numeric>

using namespace soltena;
using testing_support::say;
using namespace testing_support::desk_input;

namespace {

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

// The widget a click at a control's centre lands on is that control (or a part of it).
bool clickable(const QWidget &c)
{
    QWidget *window = c.window();
    const QWidget *hit = window->childAt(c.mapTo(window, c.rect().center()));
    return hit && (hit == &c || c.isAncestorOf(hit));
}

struct Way {
    QString kind; // the input, the same for each box of a page
    QString name;
    std::function<void()> take;
    bool leaves = true; // the way leaves the box (one box), rather than maybe doing nothing
};

// A place of the container that no control covers, away from its edges; its centre when there is none.
QPoint freeSpotOf(const QWidget &container)
{
    const QRect r = container.rect().adjusted(8, 8, -8, -8);
    for (int y = r.top(); y < r.bottom(); y += 6)
        for (int x = r.left(); x < r.right(); x += 6)
            if (!container.childAt(x, y))
                return container.mapToGlobal(QPoint(x, y));
    return centreOf(container);
}

// The page a control lies on: the tabbed page, or the container (a frame a tab strip shows) nearest
// the window.
QWidget *pageOf(QWidget &control)
{
    QWidget *page = control.parentWidget();
    for (QWidget *w = &control; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QStackedWidget *>(w->parentWidget()))
            return w;
        if (w->parentWidget() && !w->parentWidget()->isWindow() && w->parentWidget()->parentWidget() &&
            !w->parentWidget()->parentWidget()->isWindow())
            page = w->parentWidget();
    }
    return page;
}

// The inputs that act on a tab strip, for one strip of the window: a click on each other tab, and
// the wheel up and down over it (the toolkit turns to the tab before or after).
std::vector<Way> stripWays(QTabBar &bar, const QString &where)
{
    std::vector<Way> ways;
    const QString strip = where + QStringLiteral("tabs 「%1」").arg(bar.tabText(0).isEmpty() ? bar.tabText(1) : bar.tabText(0));
    for (int i = 0; i < bar.count(); ++i)
        if (i != bar.currentIndex() && bar.isTabEnabled(i))
            ways.push_back({strip + QStringLiteral(" tab %1").arg(i), where + QStringLiteral("tab 「%1」").arg(bar.tabText(i)),
                            [&bar, i] { click(bar.mapToGlobal(bar.tabRect(i).center())); }});
    const auto enabledTowards = [&bar](int step) {
        for (int i = bar.currentIndex() + step; i >= 0 && i < bar.count(); i += step)
            if (bar.isTabEnabled(i))
                return true;
        return false;
    };
    for (const bool up : {true, false})
        ways.push_back({strip + (up ? QStringLiteral(" wheel up") : QStringLiteral(" wheel down")),
                        strip + (up ? QStringLiteral(" wheel up") : QStringLiteral(" wheel down")),
                        [&bar, up] { wheel(bar.mapToGlobal(bar.rect().center()), up); }, enabledTowards(up ? -1 : 1)});
    return ways;
}

// Every way out of `box` its window offers now.
std::vector<Way> waysOut(platform::TextBox &box, const QStringList &keys, bool otherWindows)
{
    std::vector<Way> ways;
    for (const QString &k : keys)
        ways.push_back({QStringLiteral("key ") + k, QStringLiteral("key ") + k, [k] { key(k); }});
    // The keys the toolkit changes a page by (Ctrl+Tab on tabbed pages, the others where a style
    // knows them), the main window's shortcuts for the printer settings and the label date, and the
    // mnemonic of its 編集 menu: none of them may take the clerk away from the box.
    const bool tabbed = qobject_cast<QStackedWidget *>(pageOf(box)->parentWidget()) != nullptr;
    for (const char *k : {"ctrl+Tab", "ctrl+shift+Tab", "ctrl+Prior", "ctrl+Next", "ctrl+p", "ctrl+d", "alt+e"}) {
        const QString name = QStringLiteral("key ") + QString::fromLatin1(k);
        const bool leaves = tabbed && name.contains(QStringLiteral("Tab"));
        ways.push_back({name, name, [k] { key(QString::fromLatin1(k)); }, leaves});
    }
    QWidget *window = box.window();
    QWidget *page = pageOf(box);
    ways.push_back({QStringLiteral("wheel up over the page"), QStringLiteral("wheel up over the page"),
                    [page] { wheel(freeSpotOf(*page), true); }, false});
    ways.push_back({QStringLiteral("wheel down over the page"), QStringLiteral("wheel down over the page"),
                    [page] { wheel(freeSpotOf(*page), false); }, false});
    for (QWidget *c : window->findChildren<QWidget *>()) {
        if (c == &box || c->isAncestorOf(&box) || !c->isVisible() || !c->isEnabled() ||
            qobject_cast<QComboBox *>(c->parentWidget()) || qobject_cast<QTabBar *>(c) || !clickable(*c))
            continue;
        if ((c->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
            const QString kind = QStringLiteral("wheel over control %1").arg(QString::fromLatin1(c->metaObject()->className()));
            ways.push_back({kind, kind + QStringLiteral("「%1」").arg(c->property("currentText").toString()),
                            [c] { wheel(centreOf(*c), false); }});
        }
        if ((c->focusPolicy() & Qt::ClickFocus) != Qt::ClickFocus)
            continue;
        if (auto *button = dynamic_cast<platform::CommandButton *>(c); button && button->discards())
            continue; // leaves the box unchecked: the offscreen tests hold it
        const QString className = QString::fromLatin1(c->metaObject()->className());
        const QString text = c->property("text").toString();
        ways.push_back({QStringLiteral("control %1").arg(className), QStringLiteral("control %1「%2」").arg(className, text),
                        [c] { click(centreOf(*c)); }});
    }
    for (QTabBar *bar : window->findChildren<QTabBar *>())
        if (bar->isVisible())
            for (Way &w : stripWays(*bar, QString()))
                ways.push_back(std::move(w));
    if (!otherWindows)
        return ways;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !dynamic_cast<platform::Form *>(other))
            continue;
        const QString where = QStringLiteral("window 「%1」 ").arg(other->windowTitle());
        ways.push_back({where + QStringLiteral("title bar"), where + QStringLiteral("title bar"),
                        [other] { click(titleBarOf(*other)); }});
        for (QTabBar *bar : other->findChildren<QTabBar *>())
            if (bar->isVisible())
                for (Way &w : stripWays(*bar, where))
                    ways.push_back(std::move(w));
        for (QWidget *c = other->nextInFocusChain(); c && c != other; c = c->nextInFocusChain()) {
            if (c->window() == other && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::ClickFocus) &&
                clickable(*c)) {
                ways.push_back({where + QStringLiteral("control"), where + QStringLiteral("control"), [c] { click(centreOf(*c)); }});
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
    std::function<bool()> wasTaken; // null: taken when the box is left with no box shown
};

int waysTaken = 0;

bool focusBack(platform::TextBox &box)
{
    return QApplication::focusWidget() == &box && box.window()->isActiveWindow();
}

// A text typed over what the box (which has the focus) holds, as the clerk types it.
bool typeInto(platform::TextBox &box, const QString &text)
{
    key(QStringLiteral("ctrl+a"));
    type(text);
    return runUntil([&] { return box.text() == text; }, 3000);
}
bool typeRefused(const CheckedBox &c) { return typeInto(*c.box, c.refused); }

// The focus given back to the box by code, as the way before or a page change may have left it.
bool focusInto(platform::TextBox &box)
{
    if (focusBack(box))
        return true;
    box.window()->activateWindow();
    box.setFocus(Qt::OtherFocusReason);
    return runUntil([&] { return focusBack(box); }, 5000);
}

// The ways a box is left by: for the first box of its page, the keys, the ways of the window's tab
// strips, the wheel over the page, and every other input not yet taken in the window (a click on a
// control of a kind, another window); for each further box, one key and, for every tab strip of its
// window, one of the strip's ways, each box taking the next in turn.
std::vector<Way> waysFor(std::vector<Way> all, bool firstOfItsKind, int turn, std::vector<QString> &taken)
{
    // A strip's ways share their kind up to the way's own part.
    const auto groupOf = [](const Way &w) {
        const qsizetype at = w.kind.lastIndexOf(QStringLiteral(" tab "));
        const qsizetype wheelAt = w.kind.lastIndexOf(QStringLiteral(" wheel "));
        const qsizetype cut = std::max(at, wheelAt);
        return w.kind.startsWith(QStringLiteral("window ")) || cut < 0 ? QString() : w.kind.left(cut);
    };
    if (firstOfItsKind) {
        std::vector<Way> chosen;
        for (Way &w : all) {
            const bool ofThePage = w.kind.startsWith(QStringLiteral("key ")) || w.kind.contains(QStringLiteral("over the page")) ||
                                   !groupOf(w).isEmpty();
            if (!ofThePage && std::find(taken.begin(), taken.end(), w.kind) != taken.end())
                continue;
            taken.push_back(w.kind);
            chosen.push_back(std::move(w));
        }
        return chosen;
    }
    std::vector<Way> chosen;
    std::vector<QString> groups;
    std::vector<const Way *> keys;
    for (const Way &w : all) {
        if (w.kind.startsWith(QStringLiteral("key ")) && w.leaves)
            keys.push_back(&w);
        const QString g = groupOf(w);
        if (!g.isEmpty() && std::find(groups.begin(), groups.end(), g) == groups.end())
            groups.push_back(g);
    }
    if (!keys.empty())
        chosen.push_back(*keys[size_t(turn) % keys.size()]);
    for (const QString &g : groups) {
        std::vector<const Way *> ofStrip;
        for (const Way &w : all)
            if (groupOf(w) == g)
                ofStrip.push_back(&w);
        chosen.push_back(*ofStrip[size_t(turn) % ofStrip.size()]);
    }
    return chosen;
}

void leaveEveryWay(const CheckedBox &c, const std::vector<Way> &ways, bool firstOfItsKind, Boxes &boxes)
{
    platform::TextBox &box = *c.box;
    const auto fail = [&](const QString &way, const QString &what) {
        say(QStringLiteral("fail %1 %2 %3").arg(c.name, way, what));
    };
    if (!focusInto(box)) {
        fail(QStringLiteral("-"), QStringLiteral("the box did not take the focus"));
        return;
    }
    // The value the box held, taken before: typed back at the end when no other is named.
    const QString taken = c.taken.isNull() ? box.text() : c.taken;
    say(QStringLiteral("box %1").arg(c.name));
    bool typed = typeRefused(c);
    for (const Way &way : ways) {
        if (!typed) {
            focusInto(box);
            if (!typeRefused(c)) {
                fail(way.name, QStringLiteral("the refused text did not reach the box: 「%1」").arg(box.text()));
                continue;
            }
        }
        std::fprintf(stderr, "taking %s %s\n", qPrintable(c.name), qPrintable(way.name));
        const QStringList before = values(&box);
        const int stored = storedPatients();
        const int shownBefore = boxes.shown;
        way.take();
        runUntil([&] { return boxes.shown > shownBefore && !boxes.open() && focusBack(box); }, way.leaves ? 8000 : 1500);
        // Late boxes, and the focus settling.
        runUntil([&] { return boxes.sinceLast.elapsed() > 800 && !boxes.open(); }, 8000);
        QStringList what;
        const int shown = boxes.shown - shownBefore;
        if (shown > 1 || (way.leaves && shown != 1))
            what << QStringLiteral("%1 boxes").arg(shown);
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
        // The clerk's next keys, typed right after the box's OK, land in the box.
        typed = typeRefused(c);
        if (!typed)
            what << QStringLiteral("the next keys did not reach the box: 「%1」").arg(box.text());
        ++waysTaken;
        if (what.isEmpty())
            say(QStringLiteral("way %1 %2").arg(c.name, way.name));
        else
            fail(way.name, what.join(QStringLiteral("; ")));
    }
    // A refusal by Enter counts as checked: the same text left by Tab goes on with no second box
    // (a save checks it again).
    if (firstOfItsKind && c.keys.contains(QStringLiteral("Return")) && focusInto(box) && typeRefused(c)) {
        const int shownBefore = boxes.shown;
        key(QStringLiteral("Return"));
        runUntil([&] { return boxes.shown > shownBefore && !boxes.open() && focusBack(box); }, 8000);
        key(QStringLiteral("Tab"));
        runUntil([&] { return QApplication::focusWidget() != &box; }, 5000);
        runUntil([&] { return boxes.sinceLast.elapsed() > 800 && !boxes.open(); }, 8000);
        if (boxes.shown - shownBefore != 1 || QApplication::focusWidget() == &box)
            fail(QStringLiteral("Tab after a refusal by Enter"),
                 QStringLiteral("%1 boxes, the focus %2").arg(boxes.shown - shownBefore)
                     .arg(QApplication::focusWidget() == &box ? QStringLiteral("kept") : QStringLiteral("gone on")));
    }
    // A valid text is taken as the box is left.
    focusInto(box);
    const int shownBefore = boxes.shown;
    typeInto(box, taken);
    key(QStringLiteral("Tab"));
    runUntil([&] { return QApplication::focusWidget() != &box && !boxes.open(); }, 5000);
    runUntil([&] { return boxes.sinceLast.elapsed() > 800 && !boxes.open(); }, 8000);
    const bool wasTaken = c.wasTaken ? c.wasTaken() : QApplication::focusWidget() != &box && box.text() == taken;
    if (boxes.shown != shownBefore || !wasTaken)
        fail(QStringLiteral("valid 「%1」").arg(taken),
             QStringLiteral("%1 boxes, taken %2").arg(boxes.shown - shownBefore).arg(wasTaken));
}

// The caption standing left of a box on its line, which the clerk reads as its name.
QString captionOf(const QWidget &box)
{
    const QRect at(box.mapTo(box.window(), QPoint()), box.size());
    const QLabel *best = nullptr;
    int bestGap = 0;
    for (const QLabel *l : box.window()->findChildren<QLabel *>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        const QRect r(l->mapTo(box.window(), QPoint()), l->size());
        const int gap = at.left() - r.right();
        if (gap >= -2 && r.top() <= at.center().y() && at.center().y() <= r.bottom() && (!best || gap < bestGap)) {
            best = l;
            bestGap = gap;
        }
    }
    return best ? best->text().remove(u'&').simplified().remove(u' ') : QStringLiteral("?");
}

// What a checked box is told apart by where the generated ways are concerned; null texts take the
// defaults: a text no such box reads, and the value it held.
struct Known {
    const QWidget *box;
    QString name, refused, taken;
    std::function<bool()> wasTaken;
    QStringList keys; // the keys that leave or check it; empty: the window's
};

// A share of a window's boxes, run by a program of its own so the shares go side by side: the
// boxes in their order, cut where the ways to take add up to an equal share. Each box is met, and
// its ways chosen, as in a run of the whole window; only the boxes of the share are left.
struct Share {
    int index = 0;
    int count = 1;
};

// Every box of the window checked as the clerk leaves it, on every page of its tab strips (each
// page chosen as a click would choose it), each left by the ways the window offers (waysFor); of
// the boxes of `share` only.
int leaveEveryCheckedBox(QWidget &window, const QString &windowName, const QStringList &keys, bool otherWindows,
                         const std::vector<Known> &known, Boxes &boxes, Share share = {})
{
    // Meets every box as the clerk finds it and hands it to `act` with its ways.
    const auto everyBox = [&](bool quiet, const std::function<void(const CheckedBox &, std::vector<Way>, bool)> &act) {
        std::vector<std::pair<QTabBar *, int>> pages{{nullptr, -1}};
        for (QTabBar *bar : window.findChildren<QTabBar *>())
            if (bar->isVisible())
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->isTabEnabled(i))
                        pages.emplace_back(bar, i);
        std::vector<const QWidget *> done;
        std::vector<const QWidget *> pagesDone; // the kinds of box seen: the pages of the window
        std::vector<QString> kindsTaken;        // the inputs taken in the window
        int turn = 0;
        for (const auto &[bar, index] : pages) {
            QString page;
            if (bar) {
                bar->setCurrentIndex(index);
                runFor(300);
                page = bar->tabText(index).isEmpty() ? QString::number(index + 1) : bar->tabText(index);
                if (bar->currentIndex() != index) {
                    if (!quiet)
                        say(QStringLiteral("fail %1/%2 - the page was not chosen").arg(windowName, page));
                    continue;
                }
            }
            for (platform::TextBox *box : window.findChildren<platform::TextBox *>()) {
                if (!platform::checksOnLeaving(*box) || !box->isVisible() || !box->isEnabled() || box->isReadOnly() ||
                    std::find(done.begin(), done.end(), box) != done.end())
                    continue;
                done.push_back(box);
                CheckedBox c{windowName + u'/' + (page.isEmpty() ? QString() : page + u'/') + captionOf(*box), box,
                             QStringLiteral("abc"), QString(), keys, otherWindows, {}};
                for (const Known &k : known) {
                    if (k.box != box)
                        continue;
                    c.name = k.name.isNull() ? c.name : k.name;
                    c.refused = k.refused.isNull() ? c.refused : k.refused;
                    c.taken = k.taken;
                    c.wasTaken = k.wasTaken;
                    c.keys = k.keys.isEmpty() ? c.keys : k.keys;
                }
                // The ways are found with the box's page in front, as the clerk has it.
                focusInto(*box);
                const QWidget *kind = pageOf(*box);
                const bool first = std::find(pagesDone.begin(), pagesDone.end(), kind) == pagesDone.end();
                if (first)
                    pagesDone.push_back(kind);
                act(c, waysFor(waysOut(*box, c.keys, otherWindows), first, turn++, kindsTaken), first);
            }
        }
    };
    // The ways of each box, counted once through, set where each share begins; the pages are then
    // put back as they were, so the boxes are met as in a run of the whole window.
    std::vector<size_t> ways;
    if (share.count > 1) {
        std::vector<std::pair<QTabBar *, int>> shown;
        for (QTabBar *bar : window.findChildren<QTabBar *>())
            shown.emplace_back(bar, bar->currentIndex());
        everyBox(true, [&](const CheckedBox &, std::vector<Way> w, bool) { ways.push_back(w.size()); });
        for (const auto &[bar, index] : shown)
            bar->setCurrentIndex(index);
        runFor(300);
    }
    const size_t all = std::accumulate(ways.begin(), ways.end(), size_t(0));
    size_t before = 0, met = 0;
    int left = 0;
    everyBox(false, [&](const CheckedBox &c, std::vector<Way> w, bool first) {
        const size_t at = met < ways.size() ? before : 0;
        if (met < ways.size())
            before += ways[met];
        ++met;
        if (share.count > 1 && int(at * size_t(share.count) / std::max(all, size_t(1))) != share.index)
            return;
        ++left;
        leaveEveryWay(c, w, first, boxes);
    });
    return left;
}

} // namespace

int main(int argc, char **argv)
{
    // The window whose boxes are taken, given after the folder; all of them without it. After the
    // window, the share of its boxes ("2/3": the second of three); all of them without it.
    const QString which = argc >= 3 ? QString::fromLatin1(argv[2]) : QString();
    Share share;
    if (argc == 4) {
        const QStringList s = QString::fromLatin1(argv[3]).split(u'/');
        share = {s.value(0).toInt() - 1, s.value(1).toInt()};
        if (s.size() != 2 || share.count < 1 || share.index < 0 || share.index >= share.count)
            return 2;
    }
    return testing_support::runMainProgramTask(std::min(argc, 2), argv, [&which, share]() -> int {
        FrmMain &main = frmMain();
        startWindowsFramed();
        Boxes boxes;

        typeNewPatient(main);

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
        const std::vector<Known> known{
            {&input.txtKanjaBirthDate, QStringLiteral("生年月日"), QStringLiteral("S50.4.1"), QStringLiteral("S50/4/1"),
             [] { return KanjaBirthDateNorm == QStringLiteral("1975/04/01"); }},
            {&date.txtLDate, QStringLiteral("ラベル日付"), QStringLiteral("x"), QStringLiteral("2020/1/2"),
             [] { return LDateValue[size_t(platform::Val(CurrentPaperKubun))] == QStringLiteral("2020/01/02"); }},
        };
        int checked = 0;
        if (which.isEmpty() || which == QStringLiteral("input"))
            checked += leaveEveryCheckedBox(input, QStringLiteral("入力"), allKeys, true, known, boxes, share);
        if (which.isEmpty() || which == QStringLiteral("date")) {
            checked += leaveEveryCheckedBox(date, QStringLiteral("ラベル日付"), allKeys, true, known, boxes, share);
            // A date it reads, left for the input window's tab of the other paper kind: taken for the
            // kind it was typed for before the tab changes.
            QTabBar &tabs = *input.stbTab1.tabBar();
            click(tabs.mapToGlobal(tabs.tabRect(1).center()));
            runUntil([&] { return input.stbTab1.currentIndex() == 1 && input.isActiveWindow(); }, 5000);
            click(centreOf(date.txtLDate));
            runUntil([&] { return focusBack(date.txtLDate); }, 5000);
            if (!typeInto(date.txtLDate, QStringLiteral("2021/3/4")))
                say(QStringLiteral("fail ラベル日付 valid-for-the-other-tab the date did not reach the box"));
            click(tabs.mapToGlobal(tabs.tabRect(2).center()));
            runUntil([&] { return input.stbTab1.currentIndex() == 2; }, 5000);
            runUntil([&] { return boxes.sinceLast.elapsed() > 800 && !boxes.open(); }, 8000);
            if (LDateValue[1] != QStringLiteral("2021/03/04") || input.stbTab1.currentIndex() != 2)
                say(QStringLiteral("fail ラベル日付 valid-for-the-other-tab 「%1」 taken, page %2")
                        .arg(LDateValue[1])
                        .arg(input.stbTab1.currentIndex()));
        }
        if (which.isEmpty() || which == QStringLiteral("printer"))
            checked += leaveEveryCheckedBox(printer, QStringLiteral("プリンタ設定"),
                                            {QStringLiteral("Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Return")},
                                            true, known, boxes, share);

        // The designer, modal: its ways are taken while it stands, then it is cancelled.
        QTimer designerShown;
        designerShown.setInterval(100);
        QObject::connect(&designerShown, &QTimer::timeout, [&] {
            if (!frmLPSet_LN || !frmLPSet_LN->isVisible() || !frmLPSet_LN->isActiveWindow())
                return;
            designerShown.stop();
            FrmLPSet_LN &d = *frmLPSet_LN;
            platform::awaitFrame(d);
            runFor(500);
            // The picture path is refused as a file that is not there and taken as one that is; it
            // has no chain for Up and Down to follow.
            QImage picture(40, 20, QImage::Format_RGB32);
            picture.fill(Qt::red);
            picture.save(QStringLiteral("leave.png"));
            std::vector<Known> designerKnown = known;
            designerKnown.push_back({&d.txtLPS_LN_Picture_Path, QStringLiteral("デザイナ/画像/パス"), QStringLiteral("abc.png"),
                                     QStringLiteral("leave.png"),
                                     [] { return colLabelPrtPictureLN.Item(CurrentPaperKubun + LN_Picture_Key2[1])->PicturePath ==
                                                   QStringLiteral("leave.png"); },
                                     {QStringLiteral("Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Return")}});
            checked += leaveEveryCheckedBox(d, QStringLiteral("デザイナ"), allKeys, false, designerKnown, boxes, share);
            d.cmdLPS_Cancel.click();
        });
        if (which.isEmpty() || which == QStringLiteral("designer")) {
            designerShown.start();
            main.mnuLPSet_NamePlateString_Click();
        }
        for (const QString &text : boxes.unfocused)
            say(QStringLiteral("fail - - a box without the focus: %1").arg(text));

        say(QStringLiteral("done %1 %2").arg(checked).arg(waysTaken));
        std::fflush(stdout);
        // Ends as a killed program does: the test looks only at what was driven.
        std::_Exit(0);
    });
}
