// The main program started as the clerk starts it, in a program folder of its own, on the desk its
// environment names (an X display with a window manager), run as a process of its own. Once its
// windows stand in their frames, every control is measured from the widgets' geometry: each page of
// the input window in turn, the label-set window and the other windows shown at start-up, and the
// designer opened from the label page, whose value boxes are given the widest text a length shows.
//   layout_task <folder>
// Printed, one a line:
//   offscreen <window> <frame>                   a window not wholly on the screen's free area
//   outside <window> <control> <rect> <area>     a control not wholly inside its container's area
//   cut <window> <control> <text>                a box that shows neither its whole text nor its start
//   start <window> <control> <text>              a box too narrow for its text that shows its start
//   done <windows> <controls> <boxes>            what was measured
// Exit code 0; 2 for wrong arguments; 3 when the start-up ended the program.
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "designer/FrmLPSet_LN.h"
#include "formats/LclsLabelPrtini.h"
#include "input/FrmLabelInput.h"
#include "mainwindow/FrmMain.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"

#include "support/task_output.h"
#include "main_program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

using namespace soltena;
using testing_support::say;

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
            frmLPSet_LN->cmdLPS_Cancel.click();
        });
        designerShown.start();
        input.stbTab1.setTab(2);
        input.cmdLB_ParaSet.click();

        say(QStringLiteral("done %1 %2 %3").arg(shown.size()).arg(measured).arg(boxes));
        std::fflush(stdout);
        // Ends as a killed program does: the test looks only at what was measured.
        std::_Exit(0);
    });
}
