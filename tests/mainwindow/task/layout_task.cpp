// The main program started as the clerk starts it, in a program folder of its own, on the desk its
// environment names (an X display with a window manager), run as a process of its own. Once its
// windows stand in their frames, every control is measured from the widgets' geometry: each page of
// the input window in turn, the label-set window and the other windows shown at start-up, and the
// designer opened from the label page, whose value boxes are given the widest text a length shows.
// Then, driven by real input events (XTest), the designer's refusal of an item a smaller paper no
// longer takes: the keys that step through the tabs and a click on the tab it names lead to that
// item with no further box, and ｷｬﾝｾﾙ leaves the designer at the first click while a refused value
// stands. Last, with a patient open, each preview walked through its zoom list as its own zoom box
// lists it: every zoom chosen by keys while the window is open, and the window opened again at it.
//   layout_task <folder>
// Printed, one a line:
//   offscreen <window> <frame>                   a window not wholly on the screen's free area
//   outside <window> <control> <rect> <area>     a control not wholly inside its container's area
//   cut <window> <control> <text>                a box that shows neither its whole text nor its start
//   start <window> <control> <text>              a box too narrow for its text that shows its start
//   refusal <route> <what>                       a route of the designer's refusal that went astray
//   zoom <window> <zoom> <what>                  a preview at a zoom off the screen, over the main
//                                                window's status bar, with content it cannot scroll to,
//                                                or a zoom its keys did not choose
//   zooms <window> <zooms>                       the zoom list a preview was walked through
//   done <windows> <controls> <boxes> <routes> <previews>   what was measured
// Exit code 0; 2 for wrong arguments; 3 when the start-up ended the program.
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "designer/FrmLPSet_LN.h"
#include "formats/LclsLabelPrtini.h"
#include "input/FrmLabelInput.h"
#include "mainwindow/FrmMain.h"
#include "output/FrmPreView.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"

#include "support/task_output.h"
#include "desk_input.h"
#include "main_program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

using namespace soltena;
using testing_support::say;
using namespace testing_support::desk_input;

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A control by its kind and text (or title), and those of its containers up to the window.
QString pathOf(const QWidget &w)
{
    QStringList names;
    for (const QWidget *c = &w; c && !c->isWindow(); c = c->parentWidget()) {
        QString name = QString::fromLatin1(c->metaObject()->className());
        for (const char *property : {"text", "title"}) {
            const QString text = c->property(property).toString();
            if (!text.isEmpty()) {
                name += QStringLiteral("「%1」").arg(text);
                break;
            }
        }
        names.prepend(name);
    }
    return names.join(u'/');
}

// Where the controls of a container show: inside a frame's border line, inside the border of a
// framed container, anywhere on a plain one.
QRect areaOf(const QWidget &container)
{
    if (qobject_cast<const QGroupBox *>(&container))
        return container.rect().adjusted(1, 0, -1, -1);
    if (auto *frame = qobject_cast<const QFrame *>(&container))
        return frame->contentsRect();
    return container.rect();
}

// Whether a line box shows the whole of its text: the text's width and the box's own side margins
// within the area its style leaves for text.
bool showsWhole(const QLineEdit &box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.features = QStyleOptionFrame::None;
    const QRect text = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box) - box.textMargins();
    constexpr int sideMargins = 2 * 2 + 1; // the box's margin at each side and the cursor
    return box.fontMetrics().horizontalAdvance(box.text()) + sideMargins <= text.width();
}

int measured = 0, boxes = 0;

// Every shown control of the window inside its container's area.
void controlsInside(QWidget &window, const QString &name)
{
    for (QWidget *c : window.findChildren<QWidget *>()) {
        if (c->isWindow() || !c->isVisibleTo(&window))
            continue;
        ++measured;
        const QRect area = areaOf(*c->parentWidget());
        if (!area.contains(c->geometry()))
            say(QStringLiteral("outside %1 %2 %3 %4").arg(name, pathOf(*c), rectText(c->geometry()), rectText(area)));
        // A box the clerk is not typing in reads from the start of a text too long for it.
        if (auto *box = qobject_cast<QLineEdit *>(c); box && !box->hasFocus() && !showsWhole(*box))
            say(QStringLiteral("%1 %2 %3 %4").arg(box->cursorPosition() == 0 ? u"start" : u"cut", name, pathOf(*box), box->text()));
    }
}

// The widest text a length shows in any display unit: seven significant digits after a sign and,
// for a few twips in inches, leading zeros.
QString widestLength(const QFontMetrics &metrics)
{
    QString widest;
    for (int16_t unit : {Unit_Twip, Unit_MilliInch, Unit_HundredthMm, Unit_Inch, Unit_Mm})
        for (double twips : {1.0, -1.0, 5.0, -5.0, 15.0, -15.0, 1441.0, -1441.0, LabelPrtLengthMax, -LabelPrtLengthMax}) {
            QString text;
            try {
                text = Twip_To_Unit(float(twips), unit).text();
            } catch (const platform::PlatformError &) {
                continue; // beyond what a whole-number unit holds: the checks refuse it
            }
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
                widest = text;
        }
    return widest;
}

// The designer: its controls inside their containers, and each value box (not the free texts:
// the picture path, the texts before and after an item) showing the widest length whole.
void designerMeasure(FrmLPSet_LN &designer)
{
    platform::awaitFrame(designer);
    if (!platform::availableArea(designer).contains(designer.frameGeometry()))
        say(QStringLiteral("offscreen %1 %2").arg(designer.windowTitle(), rectText(designer.frameGeometry())));
    for (int tab = 1; tab <= designer.tbsLPSet_LN.count(); ++tab) {
        designer.tbsLPSet_LN.select(tab);
        QCoreApplication::processEvents();
        controlsInside(designer, designer.windowTitle() + u'/' + designer.tbsLPSet_LN.tabText(tab - 1));
    }
    const QList<const QLineEdit *> freeTexts{&designer.txtLPS_LN_Picture_Path, &designer.txtLPS_LN_String_String(0),
                                             &designer.txtLPS_LN_String_String(1)};
    for (auto *box : designer.findChildren<platform::TextBox *>()) {
        if (freeTexts.contains(box))
            continue;
        const QString before = box->text();
        box->setText(widestLength(box->fontMetrics()));
        ++boxes;
        if (!showsWhole(*box))
            say(QStringLiteral("cut %1 %2 %3").arg(designer.windowTitle(), pathOf(*box), box->text()));
        box->setText(before);
    }
}

// ---- The designer's refusal, by keys and by the mouse ----

int routes = 0;

// A length of the paper's display unit as its boxes take it.
QString lengthText(double v) { return QString::number(v, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

// Types a value into a box as the clerk does (clicked, selected, typed) and confirms it with Enter.
void enter(QWidget &box, const QString &text)
{
    click(centreOf(box));
    runUntil([&] { return box.hasFocus(); }, 8000);
    key(QStringLiteral("ctrl+a"));
    type(text);
    key(QStringLiteral("Return"));
    runFor(600);
}

// One route: its input, then the boxes it showed and the tab it reached are compared with what the
// clerk should meet.
void route(FrmLPSet_LN &d, Boxes &boxes, const QString &name, const std::function<void()> &input, int boxesExpected,
           int tabExpected)
{
    ++routes;
    const int before = boxes.shown;
    input();
    // The program takes the input, and any box it shows is answered, before the outcome is read.
    boxes.sinceLast.restart();
    runUntil([&] { return boxes.sinceLast.elapsed() > 800 && !boxes.open(); }, 8000);
    const int shown = boxes.shown - before;
    if (shown != boxesExpected)
        say(QStringLiteral("refusal %1 %2 boxes: %3").arg(name).arg(shown).arg(boxes.texts.mid(before).join(u'|')));
    if (tabExpected && d.tbsLPSet_LN.selectedIndex() != tabExpected)
        say(QStringLiteral("refusal %1 tab %2").arg(name).arg(d.tbsLPSet_LN.selectedIndex()));
}

// The label designer: a line as wide as the label's shorter side, then a paper of half that size.
// The line tab is named; Ctrl+Tab, Ctrl+PgDn and Ctrl+PgUp go there or back to the paper past the
// others, a click on another tab shows the refusal once, a click on the named one opens the line with
// no box; mended there, the keys step on. A refused line width standing, one click on ｷｬﾝｾﾙ leaves.
void designerRefusals(FrmLPSet_LN &d, Boxes &boxes)
{
    auto &tabs = d.tbsLPSet_LN;
    const auto tab = [&](int index) { return [&tabs, index] { click(tabs.mapToGlobal(tabs.tabRect(index - 1).center())); }; };
    const auto keys = [](const char *k) { return [k] { key(QString::fromLatin1(k)); }; };
    route(d, boxes, QStringLiteral("line-tab"), tab(3), 0, 3);
    const double side = std::min(platform::Val(d.txtLPS_LN_Width.text()), platform::Val(d.txtLPS_LN_Height.text()));
    const QString wide = lengthText(std::floor(side)), narrow = lengthText(std::floor(side / 2));
    route(d, boxes, QStringLiteral("line-width"), [&] { enter(d.txtLPS_LN_Line_DrawWidth, wide); }, 0, 3);
    const QString line = d.cboLPS_LN_Line_ItemName.text();
    route(d, boxes, QStringLiteral("paper-tab"), tab(1), 0, 1);
    route(d, boxes, QStringLiteral("paper-size"), [&] {
        enter(d.txtLPS_LN_Width, narrow);
        enter(d.txtLPS_LN_Height, narrow);
    }, 0, 1);
    // The keys reach the named tab and come back, in both directions.
    const struct {
        const char *keys;
        int tab;
    } steps[] = {{"ctrl+Tab", 3}, {"ctrl+Prior", 1}, {"ctrl+Next", 3}, {"ctrl+Tab", 1}, {"ctrl+Prior", 3}, {"ctrl+shift+Tab", 1}};
    for (const auto &step : steps)
        route(d, boxes, QString::fromLatin1(step.keys), keys(step.keys), 0, step.tab);
    route(d, boxes, QStringLiteral("click-on-another-tab"), tab(2), 1, 1);
    route(d, boxes, QStringLiteral("click-on-the-named-tab"), tab(3), 0, 3);
    if (d.cboLPS_LN_Line_ItemName.text() != line)
        say(QStringLiteral("refusal named-item %1").arg(d.cboLPS_LN_Line_ItemName.text()));
    // Mended where it stands, the keys step on to the next tab.
    route(d, boxes, QStringLiteral("mended"), [&] { enter(d.txtLPS_LN_Line_DrawWidth, lengthText(std::floor(side / 4))); }, 0, 3);
    route(d, boxes, QStringLiteral("ctrl+Tab-after-mending"), keys("ctrl+Tab"), 0, 4);
    route(d, boxes, QStringLiteral("back-to-the-line"), keys("ctrl+Prior"), 0, 3);
    // A refused width standing, ｷｬﾝｾﾙ leaves at the first click.
    route(d, boxes, QStringLiteral("refused-width"), [&] { enter(d.txtLPS_LN_Line_DrawWidth, QStringLiteral("0.001")); }, 1, 3);
    QPointer<FrmLPSet_LN> alive(&d);
    route(d, boxes, QStringLiteral("cancel"), [&] {
        click(centreOf(d.cmdLPS_Cancel));
        runUntil([&] { return !alive || !alive->isVisible(); }, 5000);
    }, 0, 0);
    if (alive && alive->isVisible()) {
        say(QStringLiteral("refusal cancel the designer stayed"));
        alive->Unload();
    }
}

// ---- The previews at every zoom ----

int previews = 0;

// The preview stands on the screen's free area, off the main window's status bar, and a content
// larger than the window is scrolled by a scroll bar of the window.
void previewMeasure(platform::Form &w, const QString &zoom, const QString &when)
{
    ++previews;
    platform::awaitFrame(w);
    runFor(300);
    const QString at = w.windowTitle() + u' ' + zoom + u' ' + when;
    const QRect frame = w.frameGeometry();
    if (!platform::availableArea(w).contains(frame))
        say(QStringLiteral("zoom %1 offscreen %2").arg(at, rectText(frame)));
    const QWidget *bar = frmMain().statusBar();
    if (frame.intersects(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())))
        say(QStringLiteral("zoom %1 over-the-status-bar %2").arg(at, rectText(frame)));
    const QWidget &content = w.client();
    const QRect seen = QRect(w.mapToGlobal(QPoint(0, 0)), w.size()) & QRect(content.mapToGlobal(QPoint(0, 0)), content.size());
    for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        const bool beyond = o == Qt::Horizontal ? content.width() > seen.width() : content.height() > seen.height();
        if (!beyond)
            continue;
        bool scrolls = false;
        for (const QScrollBar *s : w.findChildren<QScrollBar *>())
            scrolls |= s->orientation() == o && s->isVisible() && !content.isAncestorOf(s) && s->maximum() > 0;
        if (!scrolls)
            say(QStringLiteral("zoom %1 content-out-of-reach %2 %3").arg(at, rectText(seen)).arg(content.width()).arg(content.height()));
    }
}

// Walks one preview through its zoom list: opened (by the menu), each zoom chosen by keys in its zoom
// box and measured, the window closed by Alt+F4 and opened again at that zoom, measured again.
template <class Window>
void walkZooms(Window *&instance, platform::ComboBox Window::*zoomBox, void (FrmMain::*open)())
{
    QStringList zooms;
    qsizetype next = 0;
    bool more = true;
    QString title;
    while (more) {
        QTimer shown;
        shown.setInterval(100);
        QObject::connect(&shown, &QTimer::timeout, [&] {
            if (!instance || !instance->isVisible() || !instance->isActiveWindow())
                return;
            shown.stop();
            Window &w = *instance;
            platform::ComboBox &box = w.*zoomBox;
            title = w.windowTitle();
            if (zooms.isEmpty())
                for (int i = 0; i < box.listCount(); ++i)
                    zooms << box.list(i);
            previewMeasure(w, box.text(), QStringLiteral("opened"));
            if (next < zooms.size()) {
                const QString zoom = zooms[next++];
                click(centreOf(box));
                runUntil([&] { return instance && box.hasFocus(); }, 8000);
                key(QStringLiteral("ctrl+a"));
                type(zoom);
                key(QStringLiteral("Return"));
                if (!runUntil([&] { return instance && box.isEnabled() && box.text() == zoom; }, 8000))
                    say(QStringLiteral("zoom %1 %2 not-chosen %3").arg(title, zoom, box.text()));
                runFor(500);
                if (instance)
                    previewMeasure(*instance, zoom, QStringLiteral("changed"));
            } else {
                more = false;
            }
            // Closed by the window manager; the opening that showed it returns once this is done.
            if (instance)
                key(QStringLiteral("alt+F4"));
            if (!runUntil([&] { return !instance || !instance->isVisible(); }, 5000)) {
                say(QStringLiteral("zoom %1 not-closed").arg(title));
                instance->Unload();
            }
        });
        shown.start();
        (frmMain().*open)();
        if (shown.isActive()) {
            say(QStringLiteral("zoom %1 not-opened").arg(title));
            return;
        }
    }
    say(QStringLiteral("zooms %1 %2").arg(title, zooms.join(u' ')));
}

} // namespace

int main(int argc, char **argv)
{
    return testing_support::runMainProgramTask(argc, argv, []() -> int {

        // The windows as the window manager frames them.
        QList<QWidget *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && platform::awaitFrame(*w))
                shown << w;
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        for (QWidget *w : shown) {
            const QRect frame = w->frameGeometry();
            if (!platform::availableArea(*w).contains(frame))
                say(QStringLiteral("offscreen %1 %2").arg(w->windowTitle(), rectText(frame)));
        }
        FrmLabelInput &input = frmLabelInput();
        for (QWidget *w : shown) {
            if (w == &input)
                continue;
            controlsInside(*w, w->windowTitle());
        }
        for (int page = 0; page < input.stbTab1.count(); ++page) {
            input.stbTab1.setTab(page);
            QCoreApplication::processEvents();
            controlsInside(input, QStringLiteral("入力/%1").arg(input.stbTab1.tabText(page)));
        }

        // The designer is modal: measured once it stands, then closed as the clerk closes it.
        QTimer designerShown;
        designerShown.setInterval(100);
        QObject::connect(&designerShown, &QTimer::timeout, [&] {
            if (!frmLPSet_LN || !frmLPSet_LN->isVisible())
                return;
            designerShown.stop();
            designerMeasure(*frmLPSet_LN);
            Boxes answered;
            frmLPSet_LN->activateWindow();
            runUntil([] { return frmLPSet_LN->isActiveWindow(); }, 5000);
            designerRefusals(*frmLPSet_LN, answered);
        });
        designerShown.start();
        input.stbTab1.setTab(2);
        input.cmdLB_ParaSet.click();

        FrmMain &main = frmMain();
        typeNewPatient(main);
        Boxes walking;
        walkZooms(frmNPreView, &FrmNPreView::cboNZoom, &FrmMain::mnuFileNPreView_Click);
        walkZooms(frmLPreView, &FrmLPreView::cboLZoom, &FrmMain::mnuFileLPreView_Click);
        if (walking.shown > 0)
            say(QStringLiteral("zoom - boxes %1").arg(walking.texts.join(u'|')));

        say(QStringLiteral("done %1 %2 %3 %4 %5").arg(shown.size()).arg(measured).arg(boxes).arg(routes).arg(previews));
        std::fflush(stdout);
        // Ends as a killed program does: the test looks only at what was measured.
        std::_Exit(0);
    });
}
