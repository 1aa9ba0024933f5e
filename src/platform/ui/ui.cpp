// The controls the windows are built from (text and combo boxes, lists, buttons, frames, tab
// strips, timers...): each sets up its widget so that it raises the platform's events when the
// platform raises them. The screen rule (screen.cpp) and the way input reaches a control
// (input.cpp) stand in files of their own; all three are declared in ui.h.
#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/ui/forms.h"

#include <QCompleter>
#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>

#include <memory>

namespace platform {

namespace detail {

QWidget *containerFor(QWidget *parent)
{
    if (auto *form = dynamic_cast<Form *>(parent))
        return &form->client();
    return parent;
}

} // namespace detail

// ---- Controls ----

TextBox::TextBox(QWidget *parent) : Control<QLineEdit>(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { fire(Change); });
}

void TextBox::focusOutEvent(QFocusEvent *e)
{
    kept_ = {};
    if (e->reason() == Qt::ActiveWindowFocusReason && hasSelectedText())
        kept_ = {selectionStart(), selectionLength(), text()};
    Control<QLineEdit>::focusOutEvent(e);
}

void TextBox::focusInEvent(QFocusEvent *e)
{
    Control<QLineEdit>::focusInEvent(e);
    if (e->reason() == Qt::ActiveWindowFocusReason)
        restoreKeptSelection();
    kept_ = {};
}

void TextBox::keyPressEvent(QKeyEvent *e)
{
    // A key typed for the box while its window is still on its way to the front reaches it
    // without the focus: it replaces what was selected, as it would a moment later.
    if (!hasFocus())
        restoreKeptSelection();
    Control<QLineEdit>::keyPressEvent(e);
}

void TextBox::restoreKeptSelection()
{
    // Only the same text: a text changed meanwhile (by the program or the clerk) has its own selection.
    if (kept_.start >= 0 && !hasSelectedText() && text() == kept_.text) {
        const bool cursorAtStart = cursorPosition() == kept_.start;
        if (cursorAtStart)
            setSelection(kept_.start + kept_.length, -kept_.length);
        else
            setSelection(kept_.start, kept_.length);
    }
    kept_ = {};
}

void TextBox::setLocked(bool locked)
{
    setReadOnly(locked);
    // The line edit resets its input-method state with read-only; keep the box's own mode.
    setIMEMode(*this, imeMode(*this));
}

void showTaken(TextBox &box, const QString &text)
{
    if (box.text() == text)
        return;
    const int at = box.cursorPosition();
    box.setText(text);
    box.setCursorPosition(std::min(at, int(text.size())));
}

void checkOnLeaving(TextBox &box, const std::function<bool()> &check, bool &Cancel)
{
    if (!box.isModified())
        return;
    const bool passed = check();
    box.setModified(false);
    if (!passed)
        Cancel = true;
}

bool checksOnLeaving(const QWidget &control)
{
    const auto *ev = dynamic_cast<const Events *>(&control);
    if (!ev || !ev->Validate)
        return false;
    const auto *forward = ev->Validate.target<detail::ArrayValidate>();
    return !forward || *forward->array;
}

void markChecked(QWidget &box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(&box))
        edit->setModified(false);
}

Label::Label(QWidget *parent, const QString &caption) : Control<QLabel>(parent) { setText(caption); }

CommandButton::CommandButton(QWidget *parent, const QString &caption) : Control<QPushButton>(parent)
{
    setText(caption);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { fire(Click); });
}

CheckBox::CheckBox(QWidget *parent, const QString &caption) : Control<QCheckBox>(parent)
{
    setText(caption);
    connect(this, &QCheckBox::stateChanged, this, [this] { fire(Click); });
}

int CheckBox::value() const
{
    switch (checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void CheckBox::setValue(int value)
{
    if (value == 2)
        setTristate(true);
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

OptionButton::OptionButton(QWidget *parent, const QString &caption) : Control<QRadioButton>(parent)
{
    setText(caption);
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            fire(Click);
    });
}

void OptionButton::setValue(bool value)
{
    if (value) {
        setChecked(true);
        return;
    }
    // An exclusive option cannot be cleared directly.
    const bool exclusive = autoExclusive();
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const
{
    if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    return QLineEdit::inputMethodQuery(query, argument);
}

namespace detail {
QVariant ComboLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const { return inputMethodQuery(query, {}); }

QVariant ComboLineEdit::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const
{
    if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    return QLineEdit::inputMethodQuery(query, argument);
}
} // namespace detail

QVariant ComboBox::inputMethodQuery(Qt::InputMethodQuery query, const QVariant &argument) const
{
    if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    return QComboBox::inputMethodQuery(query, argument);
}

void detail::keepTypedText(QComboBox &combo)
{
    combo.setLineEdit(new ComboLineEdit(&combo));
    combo.setInsertPolicy(QComboBox::NoInsert);
    // No completion: the text is what the user typed (a size of 7 typed is not completed to 72).
    combo.setCompleter(nullptr);
}

ComboBox::ComboBox(QWidget *parent) : Control<QComboBox>(parent)
{
    setEditable(true);
    detail::keepTypedText(*this);
    // Leaving the box picks nothing, even when its text names an entry: only a pick from the list
    // (or Enter) chooses one.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(this, &QComboBox::activated, this, [this] { fire(Click); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { fire(Change); });
}

void ComboBox::setText(const QString &text)
{
    if (!isEditable()) {
        setListIndex(findText(text, Qt::MatchExactly));
        return;
    }
    if (lineEdit()->text() == text)
        return;
    lineEdit()->setText(text);
    fire(Change);
}

void ComboBox::AddItem(const QString &item)
{
    // Adding the first entry would choose it and replace the text.
    const QString text = currentText();
    const int index = currentIndex();
    const QSignalBlocker block(this);
    addItem(item);
    if (currentIndex() != index) {
        setCurrentIndex(index);
        if (isEditable())
            lineEdit()->setText(text);
    }
}

void ComboBox::Clear()
{
    const QSignalBlocker block(this);
    clear();
    if (isEditable())
        lineEdit()->clear();
}

int ComboBox::listIndex() const
{
    const int i = currentIndex();
    if (i < 0 || (isEditable() && itemText(i) != currentText()))
        return -1;
    return i;
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        throw PlatformError(errInvalidCall);
    const bool differs = index != listIndex();
    setCurrentIndex(index);
    if (index == -1 && isEditable())
        lineEdit()->clear();
    if (differs)
        fire(Click);
}

void ComboBox::stepList(int by)
{
    int from = findText(text(), Qt::MatchExactly);
    if (from < 0)
        from = currentIndex();
    const int to = from < 0 ? (by > 0 ? 0 : -1) : from + by;
    if (to >= 0 && to < count() && to != listIndex())
        setListIndex(to);
}

ListBox::ListBox(QWidget *parent) : Control<QListWidget>(parent)
{
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && !clearing_)
            fire(Click);
    });
}

void ListBox::Clear()
{
    clearing_ = true;
    clear();
    clearing_ = false;
}

void ListBox::AddItem(const QString &item, const QString &itemData)
{
    auto *it = new QListWidgetItem(item);
    it->setData(Qt::UserRole, itemData);
    addItem(it);
}

QString ListBox::list(int index) const
{
    const QListWidgetItem *it = item(index);
    if (!it)
        throw PlatformError(errInvalidCall);
    return it->text();
}

QString ListBox::itemData(int index) const
{
    const QListWidgetItem *it = item(index);
    if (!it)
        throw PlatformError(errInvalidCall);
    return it->data(Qt::UserRole).toString();
}

Frame::Frame(QWidget *parent, const QString &caption) : Control<QGroupBox>(parent) { setTitle(caption); }

PictureBoxControl::PictureBoxControl(QWidget *parent) : Control<PictureBox>(parent) {}

QPointF PictureBoxControl::mouseOrigin() const
{
    // The drawing area lies inside the sunken border of two pixels (picturebox.h).
    const double border = BorderStyle() == 1 ? 2 : 0;
    return {border, border};
}

VScrollBar::VScrollBar(QWidget *parent) : Control<QScrollBar>(parent)
{
    setOrientation(Qt::Vertical);
    // Without tracking the value changes once, when the dragged thumb is let go.
    setTracking(false);
    connect(this, &QScrollBar::valueChanged, this, [this] { fire(Change); });
}

ProgressBar::ProgressBar(QWidget *parent) : Control<QProgressBar>(parent)
{
    setRange(0, 100);
    QProgressBar::setValue(0);
    setTextVisible(false);
}

void ProgressBar::setValue(int value)
{
    if (value >= minimum() && value <= maximum())
        QProgressBar::setValue(value);
}

void detail::guardTabChanges(QTabBar &bar, std::function<int()> shown, std::function<void(int)> show)
{
    auto settling = std::make_shared<bool>(false);
    QObject::connect(&bar, &QTabBar::currentChanged, &bar, [&bar, settling, shown = std::move(shown), show = std::move(show)](int index) {
        if (*settling)
            return;
        const int from = shown();
        if (index == from)
            return;
        if (from >= 0 && from < bar.count() && index >= 0) {
            // The tab of the page in front stays chosen while the check and its box run.
            const auto choose = [&](int i) {
                const QScopedValueRollback quiet(*settling, true);
                bar.setCurrentIndex(i);
            };
            choose(from);
            auto *form = dynamic_cast<Form *>(bar.window());
            if (form && !form->mayLeaveFocus(&bar))
                return;
            choose(index);
        }
        show(index);
    });
}

TabStrip::TabStrip(QWidget *parent) : Control<QTabBar>(parent)
{
    detail::guardTabChanges(*this, [this] { return shown_; }, [this](int index) {
        shown_ = index;
        if (!adding_)
            fire(Click);
        // Click may have put the tab back by itself, its signals blocked.
        shown_ = currentIndex();
    });
    // The keys that change the page of any tabbed window change the strip's too, through the same
    // guard as a click. The strip is no parent of the window's boxes, so their keys never reach it.
    const auto step = [this](int by) {
        // The control being left is checked first: what it takes may decide the tabs gone past.
        if (auto *form = dynamic_cast<Form *>(window()); StepsPast && form && !form->mayLeaveFocus(this))
            return;
        const int n = count();
        for (int i = 1; i < n; ++i) {
            const int next = ((currentIndex() + by * i) % n + n) % n;
            if (isTabEnabled(next) && !(StepsPast && StepsPast(next + 1))) {
                setCurrentIndex(next);
                return;
            }
        }
    };
    const std::pair<QKeyCombination, int> keys[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const auto &[combination, by] : keys) {
        auto *shortcut = new QShortcut(QKeySequence(combination), this);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, [this, step, by, combination] {
            // A page of tabs that holds the focus keeps these keys, as it does in a window without a
            // strip: the key goes to the focus again, the strip's own keys standing aside meanwhile.
            QWidget *const focus = QApplication::focusWidget();
            for (QWidget *w = focus; w && w->window() == window(); w = w->parentWidget())
                if (qobject_cast<QTabWidget *>(w)) {
                    const auto own = findChildren<QShortcut *>(Qt::FindDirectChildrenOnly);
                    for (QShortcut *s : own)
                        s->setEnabled(false);
                    QKeyEvent key(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
                    QApplication::sendEvent(focus, &key);
                    for (QShortcut *s : own)
                        s->setEnabled(true);
                    return;
                }
            step(by);
        });
    }
}

void TabStrip::Add(const QString &key, const QString &caption)
{
    adding_ = true;
    const int i = addTab(caption);
    setTabData(i, key);
    adding_ = false;
}

int TabStrip::indexOf(const QString &key) const
{
    for (int i = 0; i < count(); ++i)
        if (tabData(i).toString() == key)
            return i + 1;
    return 0;
}

void TabStrip::setCaption(const QString &key, const QString &caption)
{
    const int i = indexOf(key);
    if (i == 0)
        throw PlatformError(errInvalidCall);
    setTabText(i - 1, caption);
}

QString TabStrip::selectedKey() const { return currentIndex() < 0 ? QString() : tabData(currentIndex()).toString(); }

void TabStrip::select(const QString &key)
{
    const int i = indexOf(key);
    if (i == 0)
        throw PlatformError(errInvalidCall);
    select(i);
}

void TabStrip::select(int index)
{
    if (index < 1 || index > count())
        throw PlatformError(errInvalidCall);
    setCurrentIndex(index - 1);
}

TabPages::TabPages(QWidget *parent, int pages) : Control<QTabWidget>(parent)
{
    guardPages();
    adding_ = true;
    for (int i = 0; i < pages; ++i) {
        auto *page = new QWidget;
        pages_.push_back(page);
        addTab(page, QString());
    }
    adding_ = false;
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (!adding_)
            fire(Click);
    });
}

void TabPages::guardPages()
{
    // The tab widget shows the page of a chosen tab by itself, before anyone could refuse it: the
    // page is shown here instead, once the change is let through.
    QTabBar *bar = tabBar();
    disconnect(bar, &QTabBar::currentChanged, this, nullptr);
    auto *stack = findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    detail::guardTabChanges(*bar, [stack] { return stack->currentIndex(); }, [this, stack](int index) {
        if (index >= 0 && index < stack->count())
            stack->setCurrentIndex(index);
        emit currentChanged(index);
    });
}

void TabPages::keyPressEvent(QKeyEvent *e)
{
    // Ctrl+Tab refused: the tab widget hands the focus to its tabs when the program has none at that
    // moment, as while the window waits to be active again after the refusal's box; the control
    // refused keeps it.
    const int before = currentIndex();
    const QPointer<QWidget> had = window()->focusWidget();
    Control<QTabWidget>::keyPressEvent(e);
    if (currentIndex() == before && had && had != tabBar() && window()->focusWidget() == tabBar())
        had->setFocus(Qt::OtherFocusReason);
}

bool showControl(QWidget &control)
{
    for (QWidget *w = &control; w && !w->isWindow(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        auto *pages = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (pages && pages->indexOf(w) >= 0 && pages->currentWidget() != w)
            pages->setCurrentWidget(w);
    }
    if (!canFocus(control))
        return false;
    control.setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget &TabPages::page(int index) const
{
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        throw PlatformError(errInvalidCall);
    return *pages_[index];
}

Timer::Timer(QObject *parent) : QTimer(parent)
{
    QTimer::setInterval(0);
    connect(this, &QTimer::timeout, this, [this] { fire(Tick); });
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_ && (isActive() || !enabled || interval() == 0))
        return;
    enabled_ = enabled;
    apply();
}

void Timer::setInterval(int milliseconds)
{
    QTimer::setInterval(milliseconds);
    apply();
}

void Timer::apply()
{
    if (enabled_ && interval() > 0)
        start();
    else
        stop();
}

} // namespace platform
