// The main program started as the clerk starts it, on the desk its environment names (an X display
// with a window manager), run as a process of its own that presses Ctrl+X and Ctrl+C for real (XTest,
// through xdotool) in every window it shows, with a new patient typed and not saved. The windows are
// those shown beside the main window and those the main window's entries open over it (the designer
// with an edit of its own, the parameter screen, both previews, the search windows, the About box,
// the file dialog); the controls are taken from each window's widgets at run time: its first text
// box and its first editable combo, each holding a text all of which is chosen, and its first other
// control that takes the focus. In a box Ctrl+X cuts the text (gone from the box, on the clipboard),
// Ctrl+V puts it back and Ctrl+C copies it; on the other control neither key does anything; no box
// is shown, the window stays, no control of it changes. In the main window Ctrl+X in the number box
// and on another control asks about the patient, and キャンセル keeps the program with the patient.
// In each preview, Down and Up in the zoom box step its list and apply the entry chosen. At the end
// Ctrl+X in the main window asks, and Enter answers: the patient and the designer's edit are stored
// and the program ends through its shut-down.
//   keys_task <folder>
// Printed, one a line:
//   window <title>                    a window walked
//   key <title> <control> <what>      a key that did what its window means
//   fail <title> <control> <what>     one that did not
//   done <windows> <keys>             before the last Ctrl+X
// Exit code 0 (the program's own end); 2 for wrong arguments; 3 when the start-up ended the program.
#include "designer/FrmLPSet_LN.h"
#include "input/FrmLDate.h"
#include "mainwindow/FrmMain.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "platform/ui/ui.h"

#include "support/task_output.h"
#include "desk_input.h"
#include "main_program.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTextEdit>
#include <QTimer>

#include <cstdint>
#include <functional>

using namespace soltena;
using testing_support::say;
using namespace testing_support::desk_input;

namespace {

int keysTaken = 0;

QClipboard &clipboard() { return *QApplication::clipboard(); }

bool typedInto(const QWidget *w)
{
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// A control of the window the clerk reaches now: shown, enabled, taking the focus.
bool reachable(const QWidget *w, const QWidget *window)
{
    return w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus);
}

// The texts of the window's boxes, as the walk must leave them.
QStringList textsOf(const QWidget &window)
{
    QStringList texts;
    for (const QLineEdit *edit : window.findChildren<QLineEdit *>())
        texts << edit->text();
    return texts;
}

struct Walked {
    QWidget &window;
    QString title;
    Boxes &boxes;

    void check(bool held, const QString &control, const QString &what) const
    {
        say((held ? QStringLiteral("key ") : QStringLiteral("fail ")) + title + u' ' + control + u' ' + what);
        keysTaken += held;
    }

    // A box whose whole text is chosen: Ctrl+X cuts it, Ctrl+V puts it back, Ctrl+C copies it.
    void box(QLineEdit &edit, QWidget &focused, const QString &control) const
    {
        const QString original = edit.text();
        // An empty box is given a text first: what it holds is not what is tried.
        const QString text = original.isEmpty() ? QStringLiteral("12") : original;
        if (original.isEmpty())
            edit.setText(text);
        click(centreOf(edit));
        runUntil([&] { return focused.hasFocus() || edit.hasFocus(); }, 3000);
        key(QStringLiteral("ctrl+a"));
        runFor(200);
        const int shown = boxes.shown;
        clipboard().setText(QStringLiteral("before"));
        key(QStringLiteral("ctrl+x"));
        runUntil([&] { return edit.text().isEmpty(); }, 3000);
        runFor(300);
        check(edit.text().isEmpty() && clipboard().text() == text && window.isVisible() && boxes.shown == shown, control,
              QStringLiteral("ctrl+x cut 「%1」: box 「%2」, clipboard 「%3」").arg(text, edit.text(), clipboard().text()));
        key(QStringLiteral("ctrl+v"));
        runUntil([&] { return edit.text() == text; }, 3000);
        key(QStringLiteral("ctrl+a"));
        clipboard().setText(QStringLiteral("before"));
        key(QStringLiteral("ctrl+c"));
        runUntil([&] { return clipboard().text() == text; }, 3000);
        check(edit.text() == text && clipboard().text() == text && window.isVisible() && boxes.shown == shown, control,
              QStringLiteral("ctrl+v ctrl+c: box 「%1」, clipboard 「%2」").arg(edit.text(), clipboard().text()));
        if (original.isEmpty())
            edit.setText(original);
    }

    // Another control with the focus: neither key does anything.
    void other(QWidget &control) const
    {
        const QString name = QString::fromLatin1(control.metaObject()->className());
        control.setFocus(Qt::OtherFocusReason);
        runUntil([&] { return control.hasFocus(); }, 3000);
        runUntil([&] { return !boxes.open(); }, 5000);
        const QStringList texts = textsOf(window);
        const int shown = boxes.shown;
        clipboard().setText(QStringLiteral("before"));
        key(QStringLiteral("ctrl+x"));
        key(QStringLiteral("ctrl+c"));
        runFor(800);
        check(window.isVisible() && boxes.shown == shown && textsOf(window) == texts &&
                  clipboard().text() == QStringLiteral("before"),
              name,
              QStringLiteral("ctrl+x ctrl+c: nothing (%1 boxes, clipboard 「%2」)").arg(boxes.shown - shown).arg(clipboard().text()));
    }

    // The window's first text box, its first editable combo and its first other control, as it shows them.
    void walk() const
    {
        say(QStringLiteral("window ") + title);
        QLineEdit *text = nullptr;
        QComboBox *combo = nullptr;
        QWidget *other = nullptr;
        for (QWidget *w : window.findChildren<QWidget *>()) {
            auto *edit = qobject_cast<QLineEdit *>(w);
            auto *c = qobject_cast<QComboBox *>(w);
            if (!text && edit && !qobject_cast<QComboBox *>(w->parentWidget()) && !edit->isReadOnly() && reachable(w, &window))
                text = edit;
            else if (!combo && c && c->isEditable() && c->lineEdit() && !c->lineEdit()->isReadOnly() && reachable(w, &window))
                combo = c;
            else if (!other && !typedInto(w) && !qobject_cast<QComboBox *>(w->parentWidget()) && (w->focusPolicy() & Qt::TabFocus) &&
                     reachable(w, &window))
                other = w;
        }
        if (text)
            box(*text, *text, QStringLiteral("text-box"));
        if (combo)
            box(*combo->lineEdit(), *combo, QStringLiteral("combo"));
        if (other)
            this->other(*other);
    }
};

void activated(QWidget &window)
{
    click(titleBarOf(window));
    runUntil([&] { return window.isActiveWindow(); }, 5000);
    runFor(300);
}

// The main window: Ctrl+X asks about the patient typed, キャンセル keeps the program and the patient.
void mainWindowAsks(FrmMain &main, Boxes &boxes, QWidget &control, bool inTheBox)
{
    activated(main);
    if (inTheBox) {
        click(centreOf(control));
        runUntil([&] { return control.hasFocus(); }, 3000);
        key(QStringLiteral("ctrl+a"));
    } else {
        control.setFocus(Qt::OtherFocusReason);
        runUntil([&] { return control.hasFocus(); }, 3000);
    }
    const QString number = main.txtKanjaNo.text();
    const int shown = boxes.shown;
    boxes.keys = {QStringLiteral("Escape")};
    key(QStringLiteral("ctrl+x"));
    runUntil([&] { return boxes.shown > shown && !boxes.open(); }, 10000);
    runFor(500);
    const bool asked = boxes.shown == shown + 1 && boxes.texts.last().contains(QStringLiteral("「患者情報」"));
    const bool held = asked && main.isVisible() && main.txtKanjaNo.text() == number;
    say((held ? QStringLiteral("key ") : QStringLiteral("fail ")) + main.windowTitle() + u' ' +
        (inTheBox ? QStringLiteral("number-box") : QString::fromLatin1(control.metaObject()->className())) +
        QStringLiteral(" ctrl+x asks, キャンセル stays (%1 boxes: %2)").arg(boxes.shown - shown).arg(boxes.texts.join(u'|')));
    keysTaken += held;
}

// Down and Up in a preview's zoom box step its list, and the entry chosen is the zoom.
void zoomSteps(QWidget &window, QComboBox &zoomBox, const int16_t &zoom, Boxes &boxes)
{
    const QString title = window.windowTitle();
    click(centreOf(zoomBox));
    runUntil([&] { return zoomBox.hasFocus(); }, 3000);
    const int from = zoomBox.findText(zoomBox.currentText());
    if (from < 0 || from + 1 >= zoomBox.count()) {
        say(QStringLiteral("fail %1 zoom the box shows 「%2」, no entry after it").arg(title, zoomBox.currentText()));
        return;
    }
    const int shown = boxes.shown;
    for (const auto &[k, to] : {std::pair{"Down", from + 1}, std::pair{"Up", from}}) {
        key(QString::fromLatin1(k));
        const QString wanted = zoomBox.itemText(to);
        runUntil([&] { return zoomBox.currentText() == wanted && QString::number(zoom) == wanted && zoomBox.isEnabled(); }, 8000);
        const bool held = zoomBox.currentText() == wanted && QString::number(zoom) == wanted && boxes.shown == shown;
        say((held ? QStringLiteral("key ") : QStringLiteral("fail ")) + title +
            QStringLiteral(" zoom %1 chooses 「%2」: box 「%3」, zoom %4").arg(QString::fromLatin1(k), wanted, zoomBox.currentText()).arg(zoom));
        keysTaken += held;
    }
}

// A window the main window's entry opens over it, walked once it is in front.
struct Opened {
    const char *name;
    std::function<void()> open;
    std::function<void(QWidget &)> before = {}; // done in it before the walk
    std::function<void(QWidget &)> after = {};  // done in it after the walk; it is then closed by Esc
};

} // namespace

int main(int argc, char **argv)
{
    return testing_support::runMainProgramTask(argc, argv, []() -> int {
        FrmMain &main = frmMain();
        startWindowsFramed();
        Boxes boxes;
        typeNewPatient(main);
        if (!frmLDate().isVisible())
            main.mnuEditDate_Click();
        if (!frmLPrinterSet().isVisible())
            main.mnuEditPrinterSet_Click();
        runFor(1000);
        int windows = 0;

        mainWindowAsks(main, boxes, main.txtKanjaNo, true);
        mainWindowAsks(main, boxes, main.cmdFindAll, false);

        // Every other window shown beside the main window.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == &main || !w->isVisible() || !dynamic_cast<platform::Form *>(w))
                continue;
            activated(*w);
            Walked{*w, w->windowTitle(), boxes}.walk();
            ++windows;
        }

        // The designer's 左から of the string tab given 50 before the walk: still 50 after it, and
        // taken by its ＯＫ.
        const auto designerEdited = [](QWidget &) {
            FrmLPSet_LN &d = *frmLPSet_LN;
            click(centreOf(d.txtLPS_LN_String_Left));
            runUntil([&] { return d.txtLPS_LN_String_Left.hasFocus(); }, 3000);
            key(QStringLiteral("ctrl+a"));
            type(QStringLiteral("50"));
            key(QStringLiteral("Tab"));
            runFor(500);
        };
        const auto designerKept = [](QWidget &w) {
            FrmLPSet_LN &d = *frmLPSet_LN;
            say((d.txtLPS_LN_String_Left.text() == QStringLiteral("50") ? QStringLiteral("key ") : QStringLiteral("fail ")) +
                w.windowTitle() + QStringLiteral(" 左から kept: 「%1」").arg(d.txtLPS_LN_String_Left.text()));
            click(centreOf(d.cmdLPS_OK));
            runUntil([&] { return !w.isVisible(); }, 5000);
        };
        const auto zoomOf = [&boxes](const int16_t &zoom) {
            return [&zoom, &boxes](QWidget &w) {
                for (QComboBox *c : w.findChildren<QComboBox *>())
                    if (c->isVisible() && c->isEditable())
                        zoomSteps(w, *c, zoom, boxes);
            };
        };
        const std::vector<Opened> opened{
            {"designer", [&] { main.mnuLPSet_NamePlateString_Click(); }, designerEdited, designerKept},
            {"parameters", [&] { main.mnuLPSet_KanjaNo_Click(); }},
            {"name-plate preview", [&] { main.mnuFileNPreView_Click(); }, {}, zoomOf(NPreViewZoom)},
            {"label preview", [&] { main.mnuFileLPreView_Click(); }, {}, zoomOf(LPreViewZoom)},
            {"all patients", [&] { main.cmdFindAll_Click(); }},
            {"kana search", [&] { main.cmdFindKana_Click(); }},
            {"room search", [&] { main.cmdFindHeya_Click(); }},
            {"version", [&] { main.mnuHelpVersion_Click(); }},
            {"parameter file", [&] { main.mnuLPSet_Read_Click(); }},
        };
        for (const Opened &o : opened) {
            QSet<QWidget *> before;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    before.insert(w);
            bool walked = false;
            QTimer shown;
            shown.setInterval(100);
            QObject::connect(&shown, &QTimer::timeout, [&] {
                QWidget *w = QApplication::activeWindow();
                if (!w || before.contains(w) || boxes.open())
                    return;
                shown.stop();
                walked = true;
                const QPointer<QWidget> window(w);
                platform::awaitFrame(*w);
                runFor(500);
                const QString title = w->windowTitle().isEmpty() ? QString::fromLatin1(o.name) : w->windowTitle();
                if (o.before)
                    o.before(*w);
                Walked{*w, title, boxes}.walk();
                if (window && o.after)
                    o.after(*w);
                if (window && window->isVisible()) {
                    activated(*window);
                    key(QStringLiteral("Escape"));
                    runUntil([&] { return !window || !window->isVisible(); }, 5000);
                }
                if (window && window->isVisible())
                    window->close();
            });
            shown.start();
            o.open();
            shown.stop();
            runFor(500);
            if (!walked)
                say(QStringLiteral("fail %1 - not shown").arg(QString::fromLatin1(o.name)));
            windows += walked;
        }
        for (const QString &text : boxes.unfocused)
            say(QStringLiteral("fail - - a box without the focus: %1").arg(text));

        say(QStringLiteral("done %1 %2").arg(windows).arg(keysTaken));
        // The end as the clerk asks for it: every question answered with Enter (はい).
        boxes.keys.clear();
        activated(main);
        key(QStringLiteral("ctrl+x"));
        runFor(60000);
        say(QStringLiteral("fail - - the program did not end"));
        return 1;
    });
}
