#include "platform/ui/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLayout>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/reentry.h"

#include <memory>

namespace platform {

namespace {
ModalRunner &modalRunner()
{
    static ModalRunner r;
    return r;
}

// Every window made and not yet destroyed, the oldest first.
std::vector<Form *> &windowsMade()
{
    static std::vector<Form *> made;
    return made;
}

// The client area: its mouse events are the window's own.
class ClientArea : public Control<QWidget> {
public:
    ClientArea() : Control<QWidget>(nullptr) {}

protected:
    bool clickOnRelease() const override { return true; }
};

// The scroll area of a window smaller than its content. Its keys stay the controls' own (a key a
// control passes on reaches the window, not the scroll bars), it takes no focus and asks no room of
// its own: the window is as small as the program makes it.
class ContentScroller : public QScrollArea {
public:
    ContentScroller()
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
        verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void keyPressEvent(QKeyEvent *e) override { e->ignore(); }
};

// The control a focused widget belongs to (a combo box's inner edit belongs to the combo box).
QWidget *controlOf(QWidget *w, const QWidget *form)
{
    for (; w && w != form; w = w->parentWidget())
        if (dynamic_cast<Events *>(w))
            return w;
    return nullptr;
}

// A Validate runs, with the box it may show: the focus moves and activations it causes are no
// leaving of a control, and start no other check.
bool validating = false;

// The widget a press (or a turn of the wheel, `by` Qt::WheelFocus) at `pos` of the window leaves
// the focused control for, chosen as the toolkit chooses the focus: the widget under the mouse or the
// nearest container that takes the focus so; or, for a press, a tab strip whose other tab is pressed,
// which takes no focus by a click but changes the page the clerk sees. Null when it leaves nothing.
QWidget *focusTarget(QWidget &window, QPoint pos, Qt::FocusPolicy by)
{
    QWidget *w = window.childAt(pos);
    if (!w)
        return nullptr;
    QPoint local = w->mapFrom(&window, pos);
    for (; w; w = w->parentWidget()) {
        if (auto *bar = qobject_cast<QTabBar *>(w); bar && bar->isEnabled() && by == Qt::ClickFocus) {
            const int tab = bar->tabAt(local);
            return tab >= 0 && tab != bar->currentIndex() && bar->isTabEnabled(tab) ? bar : nullptr;
        }
        QWidget *proxy = w;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        const auto takes = [by](const QWidget *x) { return (x->focusPolicy() & by) == by; };
        if (w->isEnabled() && w->rect().contains(local) && takes(w) && takes(proxy))
            return w;
        if (w->isWindow() || proxy->hasFocus())
            return nullptr;
        local += w->pos();
    }
    return nullptr;
}

Form *formOfWindow(const QObject *window)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return dynamic_cast<Form *>(w);
    return nullptr;
}

// The window the focus left for another window, its control's leaving not checked yet: checked
// before the clerk's press on another window of the program reaches it.
QPointer<Form> leftWindow;

// A control given the focus while its window is not active yet (a refused box given the focus
// back): keys the clerk types meanwhile, before the window manager has followed, belong to it and
// not to the window they reach.
struct Returning {
    QPointer<QWidget> control;
    QElapsedTimer since;
} returning;
constexpr int returningMs = 2000;

bool keyEvent(const QEvent *e)
{
    return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride;
}

// Sees the clerk's input before it reaches a control, so that the control being left runs its
// Validate first: Tab and Shift+Tab, a press or a turn of the wheel that moves the focus, a press
// that chooses another tab of a tab strip, and a press on another window of the program. (Every
// change of a page is checked where it changes as well: tab strips, ui.cpp.) A refused control keeps the focus and the
// key or press is dropped, the press with its release.
class LeaveCheck : public QObject {
public:
    QPointer<QObject> dropRelease;

    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        if (keyEvent(e) && returning.control) {
            QWidget *to = returning.control;
            if (to->window()->isActiveWindow() || returning.since.elapsed() > returningMs) {
                returning.control = nullptr;
            } else if (QWidget *w = receiver->isWidgetType() ? static_cast<QWidget *>(receiver) : nullptr;
                       w && w->window() != to->window() && dynamic_cast<Form *>(w->window())) {
                if (e->type() != QEvent::ShortcutOverride) {
                    std::unique_ptr<QEvent> copy(e->clone());
                    QCoreApplication::sendEvent(to, copy.get());
                }
                return true;
            }
        }
        switch (e->type()) {
        case QEvent::KeyPress: {
            const auto *k = static_cast<QKeyEvent *>(e);
            if ((k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) ||
                (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || receiver != QApplication::focusWidget())
                return false;
            auto *form = dynamic_cast<Form *>(static_cast<QWidget *>(receiver)->window());
            return form && !form->mayLeaveFocus(nullptr);
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            dropRelease = nullptr;
            if (!receiver->isWindowType() || QApplication::activePopupWidget())
                return false;
            Form *form = formOfWindow(receiver);
            if (!form)
                return false;
            // The window left last, and the one active now: the press may come before the pressed
            // window's activation.
            for (Form *left : {leftWindow.data(), dynamic_cast<Form *>(QApplication::activeWindow())}) {
                if (left && left != form && !left->mayLeaveForAnotherWindow()) {
                    dropRelease = receiver;
                    return true;
                }
            }
            if (!form->isActiveWindow())
                return false;
            QWidget *target = focusTarget(*form, static_cast<QMouseEvent *>(e)->position().toPoint(), Qt::ClickFocus);
            if (!target || form->mayLeaveFocus(target))
                return false;
            dropRelease = receiver;
            return true;
        }
        case QEvent::Wheel: {
            // The wheel gives the focus to a control that takes it so (a combo box, whose value it
            // turns at once); a turn over a tab strip changes the page, which is checked where it
            // changes. Over another window of the program, which it reaches without activating it,
            // it may change what that window shows: the control being left is checked first.
            if (!receiver->isWindowType() || QApplication::activePopupWidget())
                return false;
            Form *form = formOfWindow(receiver);
            if (!form)
                return false;
            if (auto *active = dynamic_cast<Form *>(QApplication::activeWindow()); active && active != form)
                return !active->mayLeaveFocus(nullptr);
            if (!form->isActiveWindow())
                return false;
            QWidget *target = focusTarget(*form, static_cast<QWheelEvent *>(e)->position().toPoint(), Qt::WheelFocus);
            return target && !form->mayLeaveFocus(target);
        }
        case QEvent::MouseButtonRelease:
            if (!dropRelease || receiver != dropRelease)
                return false;
            dropRelease = nullptr;
            return true;
        default: return false;
        }
    }
};
} // namespace

void setModalRunner(ModalRunner runner) { modalRunner() = std::move(runner); }

void detail::focusOnItsWay(QWidget &control)
{
    returning.control = &control;
    returning.since.start();
}

Form::Form(QWidget *parent) : QMainWindow(parent)
{
    windowsMade().push_back(this);
    auto *area = new ClientArea;
    area->Click = [this] { Form_Click(); };
    area->MouseDown = [this](int b, int s, float x, float y) { Form_MouseDown(b, s, x, y); };
    area->MouseMove = [this](int b, int s, float x, float y) { Form_MouseMove(b, s, x, y); };
    area->MouseUp = [this](int b, int s, float x, float y) { Form_MouseUp(b, s, x, y); };
    client_ = area;
    setCentralWidget(area);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { focusChanged(old, now); });
    detail::applicationFilter<LeaveCheck>();
}

Form::~Form()
{
    // The focus moves while the window's widgets go (a menu open at the end gives it back): the
    // connection would otherwise outlive the Form part it calls, until QObject's own end.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    std::erase(windowsMade(), this);
}

void Form::setShownSize(QSize inner)
{
    const QSize whole = wholeSize();
    if (inner.width() >= whole.width() && inner.height() >= whole.height()) {
        showContentWhole();
        resize(whole);
        return;
    }
    if (!whole_.isValid()) {
        // The content's size at the window's whole size, laid out now: a hidden window lays out
        // only when it is shown.
        whole_ = size();
        layout()->setGeometry(QRect(QPoint(0, 0), whole_));
        client_->setMinimumSize(centralWidget()->geometry().size());
    }
    if (!scroller_) {
        // Moving the content clears the focus inside it: given back, and no control is left meanwhile.
        const QPointer<QWidget> focus = QApplication::focusWidget();
        const bool inside = focus && client_->isAncestorOf(focus);
        {
            const QScopedValueRollback quiet(rehousing_, true);
            auto *scroller = new ContentScroller;
            const QSize content = client_->minimumSize();
            takeCentralWidget();
            scroller->setWidget(client_);
            client_->setMinimumSize(content);
            setCentralWidget(scroller);
            scroller_ = scroller;
            // Shown now, not with the next pass of the event loop: the focus can come back at once.
            if (isVisible())
                scroller->show();
            if (inside && focus)
                focus->setFocus(Qt::OtherFocusReason);
        }
    }
    resize(inner);
}

void Form::showContentWhole()
{
    if (!whole_.isValid())
        return;
    whole_ = QSize();
    client_->setMinimumSize(0, 0);
}

void releaseWindows()
{
    // A dialog shown over a window from an event that the end interrupted lives on that event's
    // stack: it leaves its window rather than being deleted with it.
    for (Form *form : windowsMade())
        for (QDialog *dialog : form->findChildren<QDialog *>())
            if (dialog->isWindow())
                dialog->setParent(nullptr);
    // Each window takes itself off the list as it goes, with the windows it holds.
    while (!windowsMade().empty())
        delete windowsMade().back();
}

void Form::Show()
{
    show();
    raise();
    activateWindow();
}

void Form::ShowModal()
{
    constexpr int errFormAlreadyShown = 400;
    if (isVisible())
        throw PlatformError(errFormAlreadyShown);
    setWindowModality(Qt::ApplicationModal);
    // The window shown over the others takes the keys typed from now on, not a control still on
    // its way in a window behind it.
    returning.control = nullptr;
    if (ModalRunner runner = modalRunner()) {
        show();
        runner(*this);
        if (isVisible())
            hide();
    } else if (hasBoxResponder()) {
        // A scripted test that did not expect this window fails here instead of waiting forever.
        respondToBox({QStringLiteral("modal"), windowTitle(), windowTitle(), 0, {}});
    } else {
        Show();
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        modalLoop_ = nullptr;
    }
    setWindowModality(Qt::NonModal);
}

void Form::Unload()
{
    const QScopedValueRollback byProgram(unloading_, true);
    close();
}

void Form::setDefaultButton(CommandButton *button)
{
    if (default_)
        default_->setDefault(false);
    default_ = button;
    if (button)
        button->setDefault(true);
}

void Form::setCancelButton(CommandButton *button) { cancel_ = button; }

bool Form::pressDefaultButton(int keyCode)
{
    CommandButton *b = keyCode == vbKeyReturn ? default_.data() : keyCode == vbKeyEscape ? cancel_.data() : nullptr;
    if (!b || !canFocus(*b))
        return false;
    // Enter reaches the default button as a click does: the control being left is checked first,
    // and a refusal uses the key up. Esc presses a button that discards: nothing is checked.
    if (keyCode == vbKeyReturn && !mayLeaveFocus(b))
        return true;
    b->click();
    return true;
}

int Form::windowStateCode() const
{
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

void Form::setWindowStateCode(int state)
{
    const Qt::WindowStates s = state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized : Qt::WindowNoState;
    if (windowState() != s)
        setWindowState(s);
}

void Form::PopupMenu(MenuItem &menu)
{
    QMenu &m = menu.submenu();
    if (hasBoxResponder()) {
        // Tests answer a pop-up menu with the caption of the item to choose, or nothing.
        QStringList items;
        for (QAction *a : m.actions())
            if (a->isVisible() && !a->isSeparator())
                items << a->text();
        const QVariant chosen = respondToBox({QStringLiteral("popupmenu"), menu.caption(), windowTitle(), 0, items});
        if (!chosen.isValid())
            return;
        for (QAction *a : m.actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator() && a->text() == chosen.toString()) {
                a->trigger();
                return;
            }
        return;
    }
    m.exec(QCursor::pos());
}

bool Form::validateLeaving(QWidget *control)
{
    if (!checksOnLeaving(*control))
        return true;
    auto *ev = dynamic_cast<Events *>(control);
    const ReentryGuard guard(validating);
    if (!guard)
        return true;
    QPointer<QWidget> alive(control);
    bool cancel = false;
    {
        // A press that moved the focus reaches its control only after these handlers.
        const HoldMouseInput hold;
        fire(ev->Validate, cancel);
    }
    if (!cancel || !alive)
        return true;
    // A refusal is never given up because its control lies on a page not in front: the page is shown
    // (no leave of its own: the control refused is the one being left).
    if (!canFocus(*alive)) {
        const ReentryGuard showing(validating);
        showControl(*alive);
    }
    if (!canFocus(*alive))
        return true;
    // The check's box took the focus on its way: it comes back to the control, once, and keys typed
    // before the window is active again go to it.
    // (Asked even when the window seems active: the box's going may have given the focus elsewhere
    // before the program hears of it.)
    alive->window()->activateWindow();
    detail::focusOnItsWay(*alive);
    alive->setFocus(Qt::OtherFocusReason);
    return false;
}

bool Form::mayLeaveFocus(QWidget *target)
{
    validated_ = nullptr;
    QWidget *control = active_;
    if (validating || !control || !isActiveWindow() || controlOf(QApplication::focusWidget(), this) != control)
        return true;
    if (target && controlOf(target, this) == control)
        return true; // a press inside the control that has the focus
    // A button that throws the window's work away leaves the control unchecked.
    if (auto *button = dynamic_cast<CommandButton *>(target); !button || !button->discards()) {
        if (!validateLeaving(control))
            return false;
    }
    // Only for the move this key or press makes, at once: a key or press that moves no focus leaves
    // nothing behind for a later move.
    validated_ = control;
    QTimer::singleShot(0, this, [this] { validated_ = nullptr; });
    return true;
}

bool Form::mayLeaveForAnotherWindow()
{
    if (leftWindow == this)
        leftWindow = nullptr;
    if (awayChecked_ || validating || !active_)
        return true;
    awayChecked_ = true;
    // A refusal ends this leave: the control has the focus back, and the clerk's next reach for
    // another window is a leave of its own, checked anew (the window may never have lost its
    // activation, which would otherwise mark the new leave).
    if (validateLeaving(active_))
        return true;
    awayChecked_ = false;
    return false;
}

void Form::leftForAnotherWindow(QWidget *control)
{
    // Checked once the other window has the focus, unless the program itself lost it, a box or
    // menu of its own took it, or the clerk came back meanwhile.
    QTimer::singleShot(0, this, [this, alive = QPointer<QWidget>(control)] {
        auto *other = dynamic_cast<Form *>(QApplication::activeWindow());
        if (validating || !alive || alive != active_ || !other || other == this || isActiveWindow() ||
            QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        mayLeaveForAnotherWindow();
    });
}

void Form::focusChanged(QWidget *old, QWidget *now)
{
    if (rehousing_)
        return;
    // A window that scrolls its content brings the control given the focus into sight.
    if (scroller_ && whole_.isValid() && now && client_->isAncestorOf(now))
        scroller_->ensureWidgetVisible(now);
    if (validating)
        return; // the check's own box, and the focus coming back from it
    if (old && old->window() == this && (!now || now->window() != this)) {
        if (QWidget *control = controlOf(old, this); control && control == active_) {
            leftWindow = this;
            leftForAnotherWindow(control);
        }
        return;
    }
    if (!now || now->window() != this)
        return; // the focus went to another window, or came back to the control that had it
    QWidget *control = controlOf(now, this);
    QPointer<QWidget> previous = active_;
    if (control == previous)
        return;
    const bool checked = previous && validated_ == previous;
    validated_ = nullptr;
    // A press that moved the focus reaches its control only after these handlers.
    const HoldMouseInput hold;
    if (previous) {
        // A move the clerk made was checked before it; one made by code or by the toolkit is checked now.
        if (!checked && !validateLeaving(previous))
            return;
        auto *ev = dynamic_cast<Events *>(previous.data());
        active_ = control;
        if (previous)
            fire(ev->LostFocus);
        if (active_ != control)
            return; // LostFocus sent the focus on; that move raised its own events
    }
    active_ = control;
    awayChecked_ = false;
    if (control && controlOf(QApplication::focusWidget(), this) == control)
        fire(dynamic_cast<Events *>(control)->GotFocus);
}

void Form::setCloseRequestPresses(CommandButton *wayOut)
{
    closeRequestOwn_ = true;
    wayOut_ = wayOut;
}

void Form::closeEvent(QCloseEvent *e)
{
    // A close the program did not ask for is the window system's: the close box, Alt+F4.
    if (!unloading_ && closeRequestOwn_) {
        e->ignore();
        // As a press of the button: the focus moves to it once the box it leaves let it go.
        if (CommandButton *b = wayOut_; b && canFocus(*b) && mayLeaveFocus(b)) {
            b->setFocus(Qt::OtherFocusReason);
            b->click();
        }
        return;
    }
    int cancel = 0;
    Form_Unload(cancel);
    if (cancel)
        e->ignore();
    else
        e->accept();
}

void Form::hideEvent(QHideEvent *e)
{
    QMainWindow::hideEvent(e);
    if (modalLoop_)
        modalLoop_->quit();
}

namespace {
// The desktop puts the program's name in a title left empty; a lone space keeps the frame's
// title blank while the window's caption stays the empty text the program set.
void keepEmptyTitle(QWidget &w)
{
    if (w.windowTitle().isEmpty() && w.windowHandle())
        w.windowHandle()->setTitle(QStringLiteral(" "));
}
} // namespace

void Form::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    fitFrame(*this);
    keepEmptyTitle(*this);
}

void Form::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            // The window manager has followed: keys typed from now on go where the focus is, not to
            // this window's control through another window shown later (a search window opened
            // within the moment would lose its keys to it).
            if (returning.control && returning.control->window() == this)
                returning.control = nullptr;
            // Back in this window: its control is left anew by the next move to another window.
            awayChecked_ = false;
            if (leftWindow == this)
                leftWindow = nullptr;
            Form_Activate();
        }
        else {
            Form_Deactivate();
        }
    } else if (e->type() == QEvent::WindowStateChange) {
        Form_Resize();
    } else if (e->type() == QEvent::WindowTitleChange) {
        keepEmptyTitle(*this);
    }
}

void Form::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

// The window manager frames a shown window a little later, moving its inner area: a size asked for
// by the frame is then given exactly.
void Form::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    fitFrame(*this);
}

void Form::keyPressEvent(QKeyEvent *e)
{
    // Enter and Esc that a widget without the control rules passed on.
    const int code = keyCodeOf(*e);
    if ((code == vbKeyReturn || code == vbKeyEscape) && pressDefaultButton(code)) {
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

bool Form::focusNextPrevChild(bool next)
{
    // A control disabled while it has the focus keeps it, as the platform does: the window raises
    // no LostFocus and no GotFocus of a neighbour, and the control takes its keys again once enabled.
    // (The toolkit would move the focus on by itself, so that a later click back on the control
    // read as the neighbour being left.)
    const QWidget *focused = focusWidget();
    if (focused && !focused->isEnabled() && focused->window() == this && focused->parentWidget() &&
        focused->parentWidget()->isEnabled())
        return true;
    return QMainWindow::focusNextPrevChild(next);
}

// ---- Menus ----

MenuItem::MenuItem(Form &form, const QString &caption) : owner_(&form)
{
    menu_ = new QMenu(caption, &form);
    action_ = form.menuBar()->addMenu(menu_);
    QObject::connect(action_, &QAction::triggered, owner_, [this] { fire(Click); });
}

MenuItem::MenuItem(MenuItem &parent, const QString &caption, MenuItem *before) : owner_(parent.owner_)
{
    QMenu &m = parent.submenu();
    // A separator carries no text: the menu style would print the "-" beside its line.
    const bool separator = caption == QStringLiteral("-");
    action_ = new QAction(separator ? QString() : caption, owner_);
    action_->setSeparator(separator);
    m.insertAction(before ? before->action_.data() : nullptr, action_);
    QObject::connect(action_, &QAction::triggered, owner_, [this] { fire(Click); });
}

MenuItem::~MenuItem()
{
    // A menu of the menu bar owns its action; an item's action belongs to the item.
    delete menu_.data();
    delete action_.data();
}

void MenuItem::setChecked(bool checked)
{
    action_->setCheckable(true);
    action_->setChecked(checked);
}

QMenu &MenuItem::submenu()
{
    if (!menu_) {
        menu_ = new QMenu(action_->text(), owner_);
        action_->setMenu(menu_.data());
    }
    return *menu_;
}

// ---- Tool bar ----

Toolbar::Toolbar(Form &form) : bar_(form.addToolBar(QString()))
{
    bar_->setMovable(false);
    bar_->setFloatable(false);
    QObject::connect(bar_, &QToolBar::actionTriggered, bar_, [this](QAction *a) {
        const QString key = a->data().toString();
        if (!key.isEmpty())
            fire(ButtonClick, key);
    });
}

void Toolbar::Add(const QString &key, const QString &tip, const QIcon &icon)
{
    QAction *a = bar_->addAction(icon, tip);
    a->setData(key);
    a->setToolTip(tip);
}

void Toolbar::AddPlaceholder() { bar_->addSeparator(); }

QAction &Toolbar::button(const QString &key) const
{
    for (QAction *a : bar_->actions())
        if (!a->isSeparator() && a->data().toString() == key)
            return *a;
    throw PlatformError(errInvalidCall);
}

// ---- Status bar ----

StatusBar::StatusBar(Form &form, int panels)
{
    for (int i = 0; i < panels; ++i) {
        auto *label = new QLabel;
        form.statusBar()->addWidget(label, 1);
        panels_.push_back(label);
    }
}

QLabel &StatusBar::panel(int index) const
{
    if (index < 1 || index > static_cast<int>(panels_.size()))
        throw PlatformError(errInvalidCall);
    return *panels_[index - 1];
}

void StatusBar::setPanelText(int index, const QString &text) { panel(index).setText(text); }
QString StatusBar::panelText(int index) const { return panel(index).text(); }

} // namespace platform
