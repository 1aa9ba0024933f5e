#pragma once
// Windows, their menus, tool bars and status bars.
// A window is a class derived from Form; it overrides the Form_ events it handles and holds its
// controls (ui.h) as members. Inside one window the focus events run in the platform's order:
// Validate of the control losing the focus (Cancel keeps the focus there), its LostFocus, then
// GotFocus of the control receiving it. Moving between windows raises no focus events of controls;
// the windows raise Form_Activate and Form_Deactivate.
// Validate runs once for each move, however the clerk leaves the control: before Tab, Shift+Tab,
// Enter that presses the default button, a press of the mouse or a turn of the wheel that moves the
// focus or chooses another tab of a tab strip, or a press on another window of the program (a refused
// control keeps the focus, and that key or press is dropped), before any change of the page of a tab
// strip, whatever makes it (Ctrl+Tab, the wheel, code: a refused change is put back), as code moves
// the focus, or once another window of the program has become active. A refused control gets the
// focus back once, its window activated again, its page shown if it is not in front, and the keys
// typed before that window is active reach the control. A button that discards
// (CommandButton::setDiscards) is left for unchecked. While Validate and the box it may show run,
// the focus moves and window activations they cause raise no events and start no check.
#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <functional>
#include <vector>

#include "platform/ui/ui.h"

class QEventLoop;
class QScrollArea;

namespace platform {

class MenuItem;

class Form : public QMainWindow {
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // The area below the menu and tool bars where the controls stand.
    QWidget &client() const { return *client_; }

    // A window larger than the room the screen leaves it is shown smaller: its content keeps the size
    // the program gave the window and scrolls inside it. `inner` is the inner size to show; one that
    // holds the whole content shows it whole again.
    void setShownSize(QSize inner);
    // The inner size that shows the whole content (the size the program gave the window).
    QSize wholeSize() const { return whole_.isValid() ? whole_ : size(); }
    // The program gives the window a size of its own: the content takes it, nothing scrolls.
    void showContentWhole();
    // The scroll area the content lies in while the window is smaller than it; null before.
    QScrollArea *contentScroller() const { return scroller_; }

    // Shows the window without waiting.
    void Show();
    // Shows the window modally and returns when it is hidden or unloaded. Tests install a modal
    // runner (setModalRunner) that drives the window in place of the user.
    void ShowModal();
    // Closes the window through Form_Unload, which may cancel.
    void Unload();
    // The close box and Alt+F4, the window system's request to close the window, unload it as Unload
    // does unless the window has a way out of its own: then the request presses that button as a
    // click does (its leave check included), or, with none (a window nothing shows again), does
    // nothing. The program's own Unload still unloads.
    void setCloseRequestPresses(CommandButton *wayOut);

    // The buttons that Enter and Esc press, at most one each; null for none. A hidden or disabled
    // button presses nothing, and Enter then reaches the focused control.
    void setDefaultButton(CommandButton *button);
    CommandButton *defaultButton() const { return default_; }
    void setCancelButton(CommandButton *button);
    CommandButton *cancelButton() const { return cancel_; }
    // Presses the default (key code 13) or cancel (27) button when there is a usable one.
    bool pressDefaultButton(int keyCode);

    // The clerk is about to move the focus off the control that has it, to `target` (the widget a
    // press gives the focus to) or along the tab order (null): its Validate runs now; false when it
    // refused and the control keeps the focus.
    bool mayLeaveFocus(QWidget *target);
    // The clerk acts on another window of the program: the control that has the focus here, or had
    // it when the focus left, runs its Validate unless this leave was checked already; false when it
    // refused and has the focus back.
    bool mayLeaveForAnotherWindow();

    // The control that has the focus in this window, or had it last.
    QWidget *ActiveControl() const { return active_; }

    // Window state as the platform numbers it: 0 normal, 1 minimised, 2 maximised.
    int windowStateCode() const;
    void setWindowStateCode(int state);

    // Opens the items of a menu as a pop-up menu at the mouse.
    void PopupMenu(MenuItem &menu);

    // The window's own events.
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Unload(int &Cancel) { (void)Cancel; }
    virtual void Form_Resize() {}
    virtual void Form_Click() {}
    virtual void Form_MouseDown(int Button, int Shift, float X, float Y) { (void)Button, (void)Shift, (void)X, (void)Y; }
    virtual void Form_MouseMove(int Button, int Shift, float X, float Y) { (void)Button, (void)Shift, (void)X, (void)Y; }
    virtual void Form_MouseUp(int Button, int Shift, float X, float Y) { (void)Button, (void)Shift, (void)X, (void)Y; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void focusChanged(QWidget *old, QWidget *now);
    // Runs Validate of the control; true when the focus may leave it. A refused control that can
    // take the focus gets it back, its window activated.
    bool validateLeaving(QWidget *control);
    void leftForAnotherWindow(QWidget *control);
    QWidget *client_;
    QScrollArea *scroller_ = nullptr; // made the first time the window is smaller than its content
    QSize whole_;                     // the inner size that shows the content whole, while it scrolls
    bool rehousing_ = false;          // the content moves into its scroll area: no focus events
    QPointer<CommandButton> default_;
    QPointer<CommandButton> cancel_;
    QPointer<QWidget> active_;
    QPointer<QWidget> validated_; // checked before the clerk's move that follows: not checked again
    bool awayChecked_ = false;    // the control's leave for another window was checked
    QEventLoop *modalLoop_ = nullptr;
    bool unloading_ = false;       // closed by Unload
    bool closeRequestOwn_ = false; // the close box takes the way out below, or nothing
    QPointer<CommandButton> wayOut_;
};

// Takes down every window still made, the newest first, while the application lives; the end of a
// program does it by every route, so that no window outlives the application object.
void releaseWindows();

// Runs a modal window in tests: called with the window shown; the window is hidden afterwards
// if the runner left it open. An empty runner restores the real event loop.
using ModalRunner = std::function<void(Form &)>;
void setModalRunner(ModalRunner runner);

// Menu of a window's menu bar, or an item of a menu. "&" marks the access key, "-" makes a
// separator. An item gets a submenu when items are added under it.
class MenuItem : public Events {
public:
    MenuItem(Form &form, const QString &caption);
    // An item under `parent`, placed before `before` when given (items of an array among others).
    MenuItem(MenuItem &parent, const QString &caption, MenuItem *before = nullptr);
    ~MenuItem() override;
    MenuItem(const MenuItem &) = delete;
    MenuItem &operator=(const MenuItem &) = delete;

    QString caption() const { return action_->isSeparator() ? QStringLiteral("-") : action_->text(); }
    void setCaption(const QString &caption) { action_->setText(caption); }
    bool isEnabled() const { return action_->isEnabled(); }
    void setEnabled(bool enabled) { action_->setEnabled(enabled); }
    bool isVisible() const { return action_->isVisible(); }
    void setVisible(bool visible) { action_->setVisible(visible); }
    bool isChecked() const { return action_->isChecked(); }
    void setChecked(bool checked);
    // A shortcut of the whole window: it wins over the editing keys of a text box.
    void setShortcut(const QKeySequence &shortcut) { action_->setShortcut(shortcut); }

    QAction &action() const { return *action_; }
    // The submenu, made on first use.
    QMenu &submenu();
    bool hasSubmenu() const { return !menu_.isNull(); }

private:
    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
    QWidget *owner_;
};

// Tool bar with keyed buttons; the text of a button is its tip.
class Toolbar {
public:
    explicit Toolbar(Form &form);
    void Add(const QString &key, const QString &tip, const QIcon &icon = {});
    // An empty button that separates groups.
    void AddPlaceholder();
    QAction &button(const QString &key) const;
    std::function<void(const QString &Key)> ButtonClick;

private:
    QToolBar *bar_;
};

// Status bar with panels counted from 1.
class StatusBar {
public:
    StatusBar(Form &form, int panels);
    void setPanelText(int index, const QString &text);
    QString panelText(int index) const;

private:
    QLabel &panel(int index) const;
    std::vector<QLabel *> panels_;
};

} // namespace platform
