#pragma once
// platform/ui: the windows. application (the event loop and its error trap), forms (windows and
// their places), ui.h (controls, keys, focus, input method, the screen rule: the controls in
// ui.cpp, the screen rule, colours and mouse pointer in screen.cpp, the input method, held mouse
// input, focus and keys in input.cpp), keyedlist (a list read in blocks from a model),
// picturebox, dialogs, msgbox, help and sound.
//
// The controls the windows are built from, over Qt widgets, with the event rules of the
// original platform made explicit:
// - Change of a text box fires for typing and for a change made by code, only when the text differs;
// - Click of a check box or option button fires for the user and for code, whenever the value changes;
// - an editable combo box tells Click (an entry picked from the list, or ListIndex set by code) from
//   Change (its text edited, or Text set by code); the keys Enter, Up and Down that a KeyDown handler
//   has seen do not reach the combo's own handling, so they never pick another entry behind its back;
//   F4 and Alt+Down open its list, raising no KeyDown;
// - KeyDown and KeyUp carry the platform's key codes (13 Enter, 38 Up, 40 Down, 46 Delete, ...) and the
//   shift state (1 Shift, 2 Ctrl, 4 Alt); setting KeyCode to 0 keeps the key from the control;
//   KeyPress may replace its character or cancel it with 0;
// - Enter presses the window's default button and Esc its cancel button, before the focused control
//   sees the key; without a default button Enter reaches the control;
// - GotFocus, Validate (with Cancel) and LostFocus follow focus moves inside one window (forms.h);
// - mouse events carry the button (1 left, 2 right, 4 middle), the shift state and X, Y in twips;
// - SetFocus on a hidden or disabled control does nothing.
// Windows are classes derived from Form (forms.h); their controls are members, and their event
// procedures are assigned to the controls' event slots:
//     txtBedNo.KeyDown = [this](int &KeyCode, int Shift) { txtBedNo_KeyDown(KeyCode, Shift); };
// A container (form, frame, tab page, picture box) is declared before the controls it holds.
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/print/canvas.h"
#include "platform/print/picture.h"
#include "platform/ui/picturebox.h"
#include "platform/system/runtime.h"

namespace platform {

constexpr int errNoSuchControl = 340; // control array element does not exist

// ---- The screen rule: every length the windows give is in twips, ScreenTwipsPerPixel (picture.h)
// to a pixel of the screen, for windows, controls, pictures and drawing alike. ----
double TwipsPerPixelX();
double TwipsPerPixelY();
int toPixelsX(double twips);
int toPixelsY(double twips);
double toTwipsX(double pixels);
double toTwipsY(double pixels);
// Size of the primary screen in twips.
double ScreenWidth();
double ScreenHeight();

// Position and size of a control inside its container, or of a window on the screen (its frame), in twips.
double Left(const QWidget &w);
double Top(const QWidget &w);
double Width(const QWidget &w);
double Height(const QWidget &w);
void setLeft(QWidget &w, double twips);
void setTop(QWidget &w, double twips);
void setWidth(QWidget &w, double twips);
void setHeight(QWidget &w, double twips);
// Width or height below zero leaves that size as it is.
void Move(QWidget &w, double left, double top, double width = -1, double height = -1);
// A window sized before its frame was drawn gets the frame size asked for once its frame is known.
void fitFrame(QWidget &w);
// The size of a window's inner area as designed, whatever frame the desktop draws around it.
void setClientSize(QWidget &w, double width, double height);
// Lets the desktop frame a window just shown (runs the event loop, for a second and a half at most);
// windows placed afterwards count with that frame. False when no frame came.
bool awaitFrame(QWidget &w);
// The screen's area that windows may take (the desktop's panels left out), in pixels.
QRect availableArea(const QWidget &w);
// Moves a window as little as needed for its frame to lie on that area. A window larger than the
// area is sized to it and scrolls its content (Form); another kind keeps its top left corner on it.
// A window kept smaller than its content earlier takes back as much as the area gives it.
void keepOnScreen(QWidget &w);
// The same, and off a rectangle of the screen that must stay in sight (another window's status
// bar): beside it, in the part of the area that shows most of the window, as near as can be.
void keepOnScreenClearOf(QWidget &w, const QRect &spared);
// The inner size that controls stand on (a window's client area), in twips.
double ScaleWidth(const QWidget &w);
double ScaleHeight(const QWidget &w);

// ---- Colours of controls, as colour numbers (canvas.h: &H00BBGGRR or a system colour). ----
ColorNumber toColorNumber(const QColor &color);
void setForeColor(QWidget &w, ColorNumber color);
void setBackColor(QWidget &w, ColorNumber color);
ColorNumber foreColor(const QWidget &w);
ColorNumber backColor(const QWidget &w);

// ---- The mouse pointer of the whole program, and of one window or control. ----
enum MousePointerCode : int { vbDefault = 0, vbHourglass = 11, vbArrowHourglass = 13 };
void setScreenMousePointer(int pointer);
int screenMousePointer();
// The pointer shown over the window or control (0 default, 11 hourglass, 13 arrow and hourglass).
void setMousePointer(QWidget &w, int pointer);
int mousePointer(const QWidget &w);

// ---- Input-method mode of a text or combo box: 0 no control, 1 on, 2 off, 3 disabled, 4 hiragana,
// 5 full-width katakana, 6 half-width katakana, 7 full-width alphanumerics, 8 half-width alphanumerics.
// Only "disabled" and the preference for Latin input (2, 8) can be told to the desktop's input method;
// what it sends is then brought to the width the mode asks for as it enters the box (toIMEModeWidth),
// whether it comes as committed input-method text or as typed keys, before KeyPress sees it.
void setIMEMode(QWidget &w, int mode);
int imeMode(const QWidget &w);
// The text in the width of the mode. Half-width modes (2, 3, 6, 8) turn full-width letters, digits,
// signs and spaces to half-width, and hiragana and full-width katakana to half-width katakana (a voiced
// kana becomes the kana and its mark); full-width modes (4, 5, 7) turn half-width characters to
// full-width; 0 and 1 leave the text. A character with no form of that width stays as it is, for the
// box's check to refuse.
QString toIMEModeWidth(const QString &text, int mode);
// Drops the composition the input method has not committed yet in the box that has the focus, so that
// it cannot land later in another box. Runs before code moves the focus (SetFocus) or fills the boxes.
// An engine that answers the drop (or the toolkit's own commit when the focus moves) by committing
// the composition after all has that late copy dropped wherever it arrives.
void discardComposition();
// Starts watching the compositions for such late copies, forgetting any seen before (the
// application object calls it as it starts).
void watchCompositions();

// ---- The user's mouse input while a handler runs inside the delivery of a press ----
// A focus move made by a press, and a control's MouseDown, run their handlers before the pressed
// control has seen its press. Should such a handler run the event loop (DoEvents), the release of that
// press would reach the control first and the click would be lost. While a HoldMouseInput lives, the
// mouse input that reaches a window is kept back, and it is delivered, in its order, once the last
// hold ends; a modal box or a pop-up menu opened meanwhile takes its input at once.
class HoldMouseInput {
public:
    // `delivering`: the event whose delivery the hold spans, which itself goes on.
    explicit HoldMouseInput(const QEvent *delivering = nullptr);
    ~HoldMouseInput();
    HoldMouseInput(const HoldMouseInput &) = delete;
    HoldMouseInput &operator=(const HoldMouseInput &) = delete;

private:
    const QEvent *delivering_;
};

// ---- Focus ----
// Gives the focus to a control (activating its window); nothing when it is hidden or disabled. Keys
// typed before the window is active, while the window manager follows, go to the control.
void SetFocus(QWidget &w);
namespace detail {
// The control is given the focus in a window not active yet: for a moment the keys the clerk types
// in another window of the program go to it.
void focusOnItsWay(QWidget &control);
} // namespace detail
// Whether the control can take the focus now (visible and enabled).
bool canFocus(const QWidget &w);
// Brings a control to the front of its window: every page of a tab widget it lies on is chosen (each
// change through the leave check of the control being left, as any change of a page), and the control
// gets the focus of its window, which is not activated. False when it still cannot take the focus.
bool showControl(QWidget &control);

// ---- Keys ----
enum KeyCode : int {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17, vbKeyEscape = 27,
    vbKeySpace = 32, vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35, vbKeyHome = 36, vbKeyLeft = 37,
    vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40, vbKeyInsert = 45, vbKeyDelete = 46, vbKeyF1 = 112, vbKeyF4 = 115,
};
enum ShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };
enum MouseButton : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
// The platform's key code of a key event (0 for a key it has no code for) and the shift state.
int keyCodeOf(const QKeyEvent &e);
int shiftOf(Qt::KeyboardModifiers modifiers);

// ---- Events ----
// The event slots of a control; an empty slot is skipped. Handlers run at once, inside the
// action (user's or code's) that raised them.
struct Events {
    virtual ~Events() = default;
    std::function<void()> Click, DblClick, Change, GotFocus, LostFocus;
    std::function<void(int &KeyCode, int Shift)> KeyDown, KeyUp;
    std::function<void(int &KeyAscii)> KeyPress;
    std::function<void(bool &Cancel)> Validate;
    std::function<void(int Button, int Shift, float X, float Y)> MouseDown, MouseMove, MouseUp;
};

// Runs an event slot; the slot is copied first, so a handler may reassign it.
template <typename F, typename... A>
void fire(const F &slot, A &&...args)
{
    F f = slot;
    if (f)
        f(std::forward<A>(args)...);
}

namespace detail {
// The one filter of its kind on the whole application: made on first use, it watches every event
// and lives as long as the application.
template <class Filter>
Filter &applicationFilter()
{
    static Filter *const made = [] {
        auto *filter = new Filter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
        return filter;
    }();
    return *made;
}

QWidget *containerFor(QWidget *parent);
// Key press: the window's default and cancel buttons, KeyDown, KeyPress. Returns true when the key is
// used up; `replaced` receives a key event carrying a replaced character.
bool keyPress(QWidget &w, Events &ev, QKeyEvent &e, bool keepNavigationKeys, std::unique_ptr<QKeyEvent> &replaced);
void keyRelease(Events &ev, QKeyEvent &e);
// Committed input-method text, brought to the box's width, goes through KeyPress character by
// character; the box remembers whether a composition is pending.
bool inputMethod(QWidget &w, Events &ev, QInputMethodEvent &e, std::unique_ptr<QInputMethodEvent> &replaced);
// A menu shortcut of the window wins over a text box's editing keys (Ctrl+C opens help, not copy).
bool windowShortcutWins(QWidget &w, QKeyEvent &e);
enum class Mouse { Down, Move, Up, DoubleClick };
void mouse(QWidget &w, Events &ev, QMouseEvent &e, Mouse kind, bool clickOnRelease, QPointF origin = {});
} // namespace detail

// A Qt widget with the event rules above.
template <class W>
class Control : public W, public Events {
public:
    explicit Control(QWidget *parent) : W(detail::containerFor(parent)) { this->setMouseTracking(true); }
    // Focus by code: nothing when hidden or disabled.
    void SetFocus() { platform::SetFocus(*this); }

protected:
    // Controls without a click of their own (labels, frames, pictures, text boxes) click on a left release.
    virtual bool clickOnRelease() const { return false; }
    // Combo boxes keep Enter, Up and Down from their own handling once a KeyDown handler saw them,
    // and open their list by F4 and Alt+Down without raising KeyDown.
    virtual bool keepNavigationKeys() const { return false; }
    // Where mouse positions count from, in pixels of the widget (a drawing area inside a border).
    virtual QPointF mouseOrigin() const { return {}; }

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ShortcutOverride && detail::windowShortcutWins(*this, static_cast<QKeyEvent &>(*e))) {
            e->ignore();
            return true;
        }
        return W::event(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        std::unique_ptr<QKeyEvent> replaced;
        if (detail::keyPress(*this, *this, *e, keepNavigationKeys(), replaced))
            return;
        if (replaced) {
            W::keyPressEvent(replaced.get());
            e->setAccepted(replaced->isAccepted());
        } else {
            W::keyPressEvent(e);
        }
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        detail::keyRelease(*this, *e);
        W::keyReleaseEvent(e);
    }
    void inputMethodEvent(QInputMethodEvent *e) override
    {
        std::unique_ptr<QInputMethodEvent> replaced;
        detail::inputMethod(*this, *this, *e, replaced);
        W::inputMethodEvent(replaced ? replaced.get() : e);
    }
    // A box whose input mode is off answers so: the line edit of the toolkit answers "enabled"
    // whatever the widget's setting, and the desktop's input method would compose into it.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnabled && !this->testAttribute(Qt::WA_InputMethodEnabled))
            return false;
        return W::inputMethodQuery(query);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Qt's own double-click handling presses again; that press is part of the double click.
        if (inDoubleClick_) {
            W::mousePressEvent(e);
            return;
        }
        mouse(e, detail::Mouse::Down, [&] { W::mousePressEvent(e); });
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        mouse(e, detail::Mouse::Move, [&] { W::mouseMoveEvent(e); });
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        mouse(e, detail::Mouse::Up, [&] { W::mouseReleaseEvent(e); });
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        mouse(e, detail::Mouse::DoubleClick, [&] {
            inDoubleClick_ = true;
            W::mouseDoubleClickEvent(e);
            inDoubleClick_ = false;
        });
    }

private:
    bool inDoubleClick_ = false;
    template <typename F>
    void mouse(QMouseEvent *e, detail::Mouse kind, F base)
    {
        QPointer<QWidget> alive(this);
        {
            // The control's own press handling comes after MouseDown: its release waits for it.
            std::optional<HoldMouseInput> hold;
            if (kind == detail::Mouse::Down)
                hold.emplace();
            detail::mouse(*this, *this, *e, kind, clickOnRelease(), mouseOrigin());
        }
        if (!alive)
            return;
        base();
        // Mouse events belong to the control under the mouse; they never climb to its container.
        e->accept();
    }
};

// Single-line text box. Change: typing and code, only when the text differs.
class TextBox : public Control<QLineEdit> {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent);
    using Control<QLineEdit>::inputMethodQuery;
    // The form the toolkit's input-method support calls (by name, past the virtual one): it too
    // answers that the input method is off where the box's mode turned it off.
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;
    // Locked: read-only but still focusable and selectable.
    void setLocked(bool locked);
    bool isLocked() const { return isReadOnly(); }

protected:
    bool clickOnRelease() const override { return true; }
    void focusOutEvent(QFocusEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void restoreKeptSelection();
    // The selection as the focus left with its window (another window brought to the front): the
    // toolkit clears it when the window comes back while the focus is still elsewhere, and the key
    // typed next would no longer replace a text the program selected for that (a refused value).
    struct KeptSelection {
        int start = -1;
        int length = 0;
        QString text;
    } kept_;
};

// Shows `text` in the box in place of what was typed (the form a store keeps it in), the cursor where
// it was; nothing when the box shows it already.
void showTaken(TextBox &box, const QString &text);

// The check of a text box as the clerk leaves it, for its Validate: it runs only on text typed since
// the box was last checked. Text it refuses keeps the focus in the box once (Cancel) and counts as
// checked, so the clerk can mend it, or leave the box again with the text untaken.
void checkOnLeaving(TextBox &box, const std::function<bool()> &check, bool &Cancel);
// The box's text went through its check by another way than leaving (Enter, Up, Down, a click or a
// button that checks it): taken or refused, it counts as checked, so leaving the box shows no
// second box for the same text. Nothing for a control that is no text box.
void markChecked(QWidget &box);

// Label. Click on a left release over it.
class Label : public Control<QLabel> {
public:
    explicit Label(QWidget *parent, const QString &caption = {});

protected:
    bool clickOnRelease() const override { return true; }
};

// Command button: Click for the mouse, Space, Enter while it has the focus, and click() by code.
// It is never a default button unless its window makes it one (Form::setDefaultButton).
class CommandButton : public Control<QPushButton> {
public:
    explicit CommandButton(QWidget *parent, const QString &caption = {});
    // A button that throws away what its window holds (a cancel, a way back): leaving a box for it
    // runs no check of the box.
    void setDiscards(bool discards) { discards_ = discards; }
    bool discards() const { return discards_; }

private:
    bool discards_ = false;
};

// Check box with the values 0 clear, 1 ticked, 2 grey. Click whenever the value changes.
class CheckBox : public Control<QCheckBox> {
public:
    explicit CheckBox(QWidget *parent, const QString &caption = {});
    int value() const;
    void setValue(int value);

protected:
    // The whole control takes the click, not only its box and caption.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

// Option button; the options of one container exclude each other. Click when it becomes chosen,
// by the user or by code; choosing the chosen one again raises nothing.
class OptionButton : public Control<QRadioButton> {
public:
    explicit OptionButton(QWidget *parent, const QString &caption = {});
    bool value() const { return isChecked(); }
    // False clears the option without choosing another.
    void setValue(bool value);

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

namespace detail {
// The line edit a combo box types into: off when the combo's input method is off.
class ComboLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;
};
// Makes an editable combo box keep what the user typed: its own line edit, no completion and
// nothing added to its list.
void keepTypedText(QComboBox &combo);
} // namespace detail

// Editable drop-down combo box (setEditable(false) makes it a drop-down list).
class ComboBox : public Control<QComboBox> {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent);
    using Control<QComboBox>::inputMethodQuery;
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, const QVariant &argument) const;
    QString text() const { return currentText(); }
    // Change when the text differs.
    void setText(const QString &text);
    // List entries are added without choosing one or changing the text.
    void AddItem(const QString &item);
    void Clear();
    int listCount() const { return count(); }
    QString list(int index) const { return itemText(index); }
    // -1 when the text is not the chosen entry's. Setting it raises Click when it changes.
    int listIndex() const;
    void setListIndex(int index);
    // Up and Down, once KeyDown saw them, choose the entry before or after the one the text names,
    // as a list does (a box whose KeyDown handler moves the focus by them keeps them from the list).
    void setArrowsStepList(bool steps) { arrowsStepList_ = steps; }
    bool arrowsStepList() const { return arrowsStepList_; }
    // Chooses the entry `by` places from the one the text names (from the chosen one when it names
    // none); nothing past either end.
    void stepList(int by);

protected:
    bool keepNavigationKeys() const override { return true; }

private:
    bool arrowsStepList_ = false;
};

// List box. Click when the chosen line changes (user or code); DblClick on a line.
class ListBox : public Control<QListWidget> {
public:
    explicit ListBox(QWidget *parent);
    void AddItem(const QString &item) { addItem(item); }
    // An item with a text of its own kept beside it (the ItemData of the item, as text).
    void AddItem(const QString &item, const QString &itemData);
    void Clear();
    int listCount() const { return count(); }
    QString list(int index) const;
    QString itemData(int index) const;
    int listIndex() const { return currentRow(); }
    void setListIndex(int index) { setCurrentRow(index); }

private:
    bool clearing_ = false;
};

// Frame: a captioned container.
class Frame : public Control<QGroupBox> {
public:
    explicit Frame(QWidget *parent, const QString &caption = {});

protected:
    bool clickOnRelease() const override { return true; }
};

// Picture box of a window: the drawing surface of picturebox.h, a container as well, with the
// control rules; its mouse positions are twips of the drawing area inside the border.
class PictureBoxControl : public Control<PictureBox> {
public:
    explicit PictureBoxControl(QWidget *parent);

protected:
    bool clickOnRelease() const override { return true; }
    QPointF mouseOrigin() const override;
};

// Vertical scroll bar. Change when its value changes: after an arrow or page click, when the
// thumb is released after a drag, and when the value is set by code.
class VScrollBar : public Control<QScrollBar> {
public:
    explicit VScrollBar(QWidget *parent);
};

// Progress bar from 0 to Max (at least 1), showing Value; no events of its own. A value outside
// the range leaves the bar as it was.
class ProgressBar : public Control<QProgressBar> {
public:
    explicit ProgressBar(QWidget *parent);
    int Max() const { return maximum(); }
    void setMax(int max) { setMaximum(max < 1 ? 1 : max); }
    int Value() const { return value() < 0 ? 0 : value(); }
    void setValue(int value);
};

namespace detail {
// Every change of the tab chosen in `bar` (a click, Ctrl+Tab, Ctrl+PgUp/PgDn, the wheel, a mnemonic,
// the program's own code) is held back while the control of the window that has the focus is checked
// as it is left (Form::mayLeaveFocus), and put back when the check refuses: the bar goes on showing
// the tab of the page in front (`shown`), and only a change let through is shown (`show`).
void guardTabChanges(QTabBar &bar, std::function<int()> shown, std::function<void(int)> show);
} // namespace detail

// Tab strip with keyed tabs (index from 1). Click when the chosen tab changes, by the user or by code;
// a change the control being left refuses is put back, with no Click.
class TabStrip : public Control<QTabBar> {
public:
    explicit TabStrip(QWidget *parent);
    void Add(const QString &key, const QString &caption);
    void setCaption(const QString &key, const QString &caption);
    int selectedIndex() const { return currentIndex() + 1; }
    QString selectedKey() const;
    void select(const QString &key);
    void select(int index);
    int indexOf(const QString &key) const; // 0 when there is no such tab

    // The tabs the keys that step through the strip (Ctrl+Tab, Ctrl+PgDn, Ctrl+PgUp) go past (index
    // from 1), once the control being left has let the focus go: tabs the window would refuse for the
    // sake of another, so that the keys reach that one. Empty: they stop at every enabled tab.
    std::function<bool(int Index)> StepsPast;

private:
    bool adding_ = false;
    int shown_ = -1;
};

// Tabbed pages (index from 0), each page a container. Click when the page changes, by the user or
// by code (setTab); a change the control being left refuses is put back, the page never changed. A
// right or middle click on the tabs, or any click on a page's free area, is the control's own mouse
// event; a left click on a tab only chooses it.
class TabPages : public Control<QTabWidget> {
public:
    TabPages(QWidget *parent, int pages);
    QWidget &page(int index) const;
    int Tab() const { return currentIndex(); }
    void setTab(int index) { setCurrentIndex(index); }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void guardPages();
    std::vector<QWidget *> pages_;
    bool adding_ = false;
};

// Timer: Tick every Interval milliseconds while enabled; Interval 0 stops it.
class Timer : public QTimer {
public:
    explicit Timer(QObject *parent = nullptr);
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setInterval(int milliseconds);
    std::function<void()> Tick;

private:
    void apply();
    bool enabled_ = true;
};

namespace detail {
// An element's Validate handing the check to its array's, with the element's index.
struct ArrayValidate {
    const std::function<void(int Index, bool &Cancel)> *array;
    int index;
    void operator()(bool &Cancel) const { fire(*array, index, Cancel); }
};
} // namespace detail

// Whether a check runs as the clerk leaves the control: its own Validate, or its array's.
bool checksOnLeaving(const QWidget &control);

// Control array: elements by index, their events carrying the index.
template <class T>
class ControlArray {
public:
    std::function<void(int Index)> Click, DblClick, Change, GotFocus, LostFocus;
    std::function<void(int Index, int &KeyCode, int Shift)> KeyDown, KeyUp;
    std::function<void(int Index, int &KeyAscii)> KeyPress;
    std::function<void(int Index, bool &Cancel)> Validate;
    std::function<void(int Index, int Button, int Shift, float X, float Y)> MouseDown, MouseMove, MouseUp;

    // Creates element `index` with the given constructor arguments (a parent first).
    template <typename... A>
    T &Load(int index, A &&...args)
    {
        if (items_.count(index))
            throw PlatformError(errInvalidCall);
        auto item = std::make_unique<T>(std::forward<A>(args)...);
        wire(*item, index);
        T &ref = *item;
        items_[index] = std::move(item);
        return ref;
    }
    void Unload(int index)
    {
        if (!items_.erase(index))
            throw PlatformError(errNoSuchControl);
    }
    T &operator()(int index) const
    {
        auto it = items_.find(index);
        if (it == items_.end())
            throw PlatformError(errNoSuchControl);
        return *it->second;
    }
    bool exists(int index) const { return items_.count(index) != 0; }
    int Count() const { return static_cast<int>(items_.size()); }
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    template <typename F>
    void forEach(F f) const
    {
        for (auto &[i, item] : items_)
            f(i, *item);
    }

private:
    void wire(T &e, int i)
    {
        e.Click = [this, i] { fire(Click, i); };
        e.DblClick = [this, i] { fire(DblClick, i); };
        e.Change = [this, i] { fire(Change, i); };
        e.GotFocus = [this, i] { fire(GotFocus, i); };
        e.LostFocus = [this, i] { fire(LostFocus, i); };
        e.KeyDown = [this, i](int &k, int s) { fire(KeyDown, i, k, s); };
        e.KeyUp = [this, i](int &k, int s) { fire(KeyUp, i, k, s); };
        e.KeyPress = [this, i](int &k) { fire(KeyPress, i, k); };
        e.Validate = detail::ArrayValidate{&Validate, i};
        e.MouseDown = [this, i](int b, int s, float x, float y) { fire(MouseDown, i, b, s, x, y); };
        e.MouseMove = [this, i](int b, int s, float x, float y) { fire(MouseMove, i, b, s, x, y); };
        e.MouseUp = [this, i](int b, int s, float x, float y) { fire(MouseUp, i, b, s, x, y); };
    }
    std::map<int, std::unique_ptr<T>> items_;
};

} // namespace platform
