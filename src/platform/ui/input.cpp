// What the clerk types and clicks, on its way to a control's events: the input-method mode of a
// box and the width its text is brought to, compositions the input method commits twice, holding
// the mouse input while an event runs, focus, the platform's key codes, and the delivery of keys,
// input-method text and mouse events to KeyDown, KeyPress, KeyUp and the mouse events. Apart from
// the controls (ui.cpp), which only hand their widget's events here; declared in ui.h.
#include "platform/ui/ui.h"

#include "platform/ui/forms.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QValidator>
#include <QPointer>

#include <algorithm>

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace platform {

// ---- Input method ----

namespace {
constexpr const char *kImeMode = "soltenaImeMode";

// A box that takes no input method (the number boxes) takes text pasted or dropped into it at the
// width typed text takes there: full-width digits, sign and point pasted read as the number they show,
// and whatever reads the box (a count printed, a value stored) sees that number.
class PastedAtTypedWidth : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        const QString folded = toIMEModeWidth(input, 3);
        if (folded != input) {
            pos = std::clamp(pos + int(folded.size() - input.size()), 0, int(folded.size()));
            input = folded;
        }
        return Acceptable;
    }
};

void applyIME(QWidget &w, int mode)
{
    auto *edit = qobject_cast<QLineEdit *>(&w);
    const bool enabled = mode != 3 && !(edit && edit->isReadOnly());
    w.setAttribute(Qt::WA_InputMethodEnabled, enabled);
    const bool latin = mode == 2 || mode == 8;
    w.setInputMethodHints(latin ? Qt::ImhPreferLatin : Qt::ImhNone);
    if (!edit)
        return;
    auto *folding = dynamic_cast<const PastedAtTypedWidth *>(edit->validator());
    if (mode == 3 && !folding) {
        auto *validator = new PastedAtTypedWidth(edit);
        edit->setValidator(validator);
        // The line edit counts text its validator changed as set, not edited: a number pasted at the
        // other width would be left unchecked by a box that checks what was typed as it is left.
        QObject::connect(edit, &QLineEdit::textEdited, validator, [edit] { edit->setModified(true); });
    } else if (mode != 3 && folding) {
        edit->setValidator(nullptr);
        delete folding;
    }
}
} // namespace

void setIMEMode(QWidget &w, int mode)
{
    w.setProperty(kImeMode, mode);
    applyIME(w, mode);
    // A combo box types into its inner line edit.
    for (QLineEdit *inner : w.findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        applyIME(*inner, mode);
}

int imeMode(const QWidget &w) { return w.property(kImeMode).toInt(); }

namespace {
enum class Width { Any, Half, Full };

Width widthOf(int mode)
{
    switch (mode) {
    case 2:
    case 3:
    case 6:
    case 8: return Width::Half;
    case 4:
    case 5:
    case 7: return Width::Full;
    default: return Width::Any;
    }
}

// The two ICU transliterations, made once; they hold no state between calls.
const icu::Transliterator *transliterator(Width width)
{
    static const auto make = [](const char *id) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance(icu::UnicodeString(id, -1, US_INV), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    };
    static const std::unique_ptr<icu::Transliterator> half = make("Hiragana-Katakana; Fullwidth-Halfwidth");
    static const std::unique_ptr<icu::Transliterator> full = make("Halfwidth-Fullwidth");
    return width == Width::Half ? half.get() : width == Width::Full ? full.get() : nullptr;
}

constexpr const char *kComposing = "soltenaComposing";
} // namespace

QString toIMEModeWidth(const QString &text, int mode)
{
    const icu::Transliterator *t = transliterator(widthOf(mode));
    if (!t || text.isEmpty())
        return text;
    icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()));
    t->transliterate(u);
    return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
}

namespace {
// Watches every input-method event of the program. A composition belongs to the box it was typed
// in: whatever takes the focus next (another box of this window or of another, a list, a button, a
// menu, another window), the composed text ends in that box, committed as it is shown, and no other
// box receives it. The toolkit commits a composition to whatever has the focus when a window is
// activated, which is a box of the window just activated; an engine asked to end a composition (the
// program's reset, or the toolkit's commit) may commit it once more, a moment later, into whatever
// has the focus then: another field, or the same box now showing another patient. A commit of the
// open composition that reaches another box is taken back to its own box; a copy of a composition
// already ended (its text, with no composition begun since) is dropped wherever it arrives.
class CompositionGuard : public QObject {
public:
    QPointer<QObject> owner; // the box the composition shown now was typed in
    QString composing;       // the composition the engine shows now
    QString ended;           // a composition just ended whose late copy is dropped
    bool endedSet = false;
    bool delivering = false; // a commit this guard hands to the composition's own box

    CompositionGuard()
    {
        // The focus taken from the box by anything (a menu, another window), seen where no control's
        // own handling of its focus events can hide it.
        QObject::connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, [this](QObject *now) {
            if (owner && now != owner && !composing.isEmpty())
                commitToOwner(composing);
        });
    }

    void endComposition()
    {
        if (!composing.isEmpty()) {
            ended = composing;
            endedSet = true;
        }
        composing.clear();
        owner.clear();
    }

    // Ends the open composition in its own box with `text` committed there; the engine forgets it.
    void commitToOwner(const QString &text)
    {
        QPointer<QObject> box = owner;
        composing = text;
        endComposition();
        if (box) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            delivering = true;
            QCoreApplication::sendEvent(box, &commit);
            delivering = false;
        }
        if (QInputMethod *im = QGuiApplication::inputMethod())
            im->reset();
    }

    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        if (delivering)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            // A key the user typed comes after any late copy (the engine answers in order): new input.
            endedSet = false;
            return false;
        case QEvent::FocusAboutToChange:
        case QEvent::FocusOut:
            // The box loses the focus with its composition still open (a menu, a window activated,
            // a list): the composition is committed there before anything else can take it.
            if (receiver == owner && !composing.isEmpty())
                commitToOwner(composing);
            return false;
        case QEvent::InputMethod: break;
        default: return false;
        }
        auto *ime = static_cast<QInputMethodEvent *>(e);
        const QString commit = ime->commitString();
        if (!owner && !composing.isEmpty())
            endComposition(); // its box is gone: a copy of it is late wherever it lands
        if (!ime->preeditString().isEmpty()) {
            // A new composition: nothing before it is late any more.
            composing = ime->preeditString();
            owner = receiver;
            endedSet = false;
        } else if (commit.isEmpty()) {
            if (receiver == owner) {
                composing.clear(); // the composition was given up, or there was none
                owner.clear();
            }
        } else if (!composing.isEmpty() && receiver != owner) {
            // The end of the open composition, handed to a box of another window: it is its own box's.
            commitToOwner(commit);
            return true;
        } else if (endedSet && composing.isEmpty() && commit == ended) {
            // Every copy until new input: the toolkit and the engine may each send one.
            ime->setCommitString(QString());
        } else if (!composing.isEmpty()) {
            // The commit that ends a composition may be the toolkit's own, with the engine's copy to come.
            composing = commit;
            endComposition();
        }
        return false;
    }
};

CompositionGuard &compositionGuard() { return detail::applicationFilter<CompositionGuard>(); }
} // namespace

void watchCompositions()
{
    if (!QCoreApplication::instance())
        return;
    CompositionGuard &g = compositionGuard();
    g.composing.clear();
    g.owner.clear();
    g.endedSet = false;
}

void discardComposition()
{
    QWidget *focus = QApplication::focusWidget();
    if (QCoreApplication::instance())
        compositionGuard().endComposition();
    // The input method forgets its composition, so nothing of it is committed when the focus moves.
    if (QInputMethod *im = QGuiApplication::inputMethod())
        im->reset();
    if (focus && focus->property(kComposing).toBool()) {
        QInputMethodEvent none; // the box drops the uncommitted text it shows
        QCoreApplication::sendEvent(focus, &none);
    }
}

// ---- Holding the mouse input ----

namespace {
class MouseInputHolder : public QObject {
public:
    int depth = 0;
    // The modal window active as the first hold began (a window shown modally, such as the designer,
    // whose own press is being held): only a box or menu opened since takes its input at once.
    QPointer<QWidget> modalAtStart;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;
    std::vector<const QEvent *> delivering; // events whose delivery a hold spans: they go on

    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        if (depth == 0 || !receiver->isWindowType())
            return false; // input is held where it reaches a window, before any control sees it
        if (std::find(delivering.begin(), delivering.end(), e) != delivering.end())
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: break;
        default: return false;
        }
        if (QWidget *modal = QApplication::activeModalWidget(); (modal && modal != modalAtStart) ||
                                                                 QApplication::activePopupWidget())
            return false; // a box or menu opened by the handler is answered now
        held.emplace_back(receiver, std::unique_ptr<QEvent>(e->clone()));
        return true;
    }
};

MouseInputHolder &holder() { return detail::applicationFilter<MouseInputHolder>(); }
} // namespace

HoldMouseInput::HoldMouseInput(const QEvent *delivering) : delivering_(delivering)
{
    if (!QCoreApplication::instance())
        return;
    if (holder().depth++ == 0)
        holder().modalAtStart = QApplication::activeModalWidget();
    if (delivering)
        holder().delivering.push_back(delivering);
}

HoldMouseInput::~HoldMouseInput()
{
    if (!QCoreApplication::instance())
        return;
    MouseInputHolder &h = holder();
    if (delivering_)
        h.delivering.erase(std::find(h.delivering.begin(), h.delivering.end(), delivering_));
    if (--h.depth > 0)
        return;
    // Delivered after the press that is being handled now, in the order the user made them.
    auto held = std::move(h.held);
    h.held.clear();
    for (auto &[receiver, event] : held)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
}

// ---- Focus ----

bool canFocus(const QWidget &w) { return w.isVisible() && w.isEnabled(); }

void SetFocus(QWidget &w)
{
    if (!canFocus(w))
        return;
    if (QApplication::focusWidget() != &w)
        discardComposition();
    QWidget *win = w.window();
    if (!win->isActiveWindow()) {
        win->activateWindow();
        detail::focusOnItsWay(w);
    }
    w.setFocus(Qt::OtherFocusReason);
}

// ---- Keys ----

namespace {
struct KeyCodeEntry {
    int qtKey;
    int code;
};

// Keys whose code is not their letter or digit; shifted symbols of a US layout give the code of their key.
constexpr KeyCodeEntry kKeyCodes[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9}, {Qt::Key_Clear, 12}, {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13}, {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Alt, 18}, {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20}, {Qt::Key_Kana_Lock, 21}, {Qt::Key_Escape, 27}, {Qt::Key_Henkan, 28},
    {Qt::Key_Muhenkan, 29}, {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39}, {Qt::Key_Down, 40},
    {Qt::Key_Print, 44}, {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46}, {Qt::Key_Help, 47}, {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187}, {Qt::Key_Plus, 187}, {Qt::Key_Comma, 188}, {Qt::Key_Less, 188}, {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190}, {Qt::Key_Greater, 190}, {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191}, {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_At, 192},
    {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},
    {Qt::Key_yen, 220}, {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222}, {Qt::Key_Hiragana_Katakana, 242}, {Qt::Key_Zenkaku_Hankaku, 244},
    {Qt::Key_Exclam, 49}, {Qt::Key_NumberSign, 51}, {Qt::Key_Dollar, 52}, {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54}, {Qt::Key_Ampersand, 55}, {Qt::Key_Asterisk, 56}, {Qt::Key_ParenLeft, 57},
    {Qt::Key_ParenRight, 48},
};

// Keys of the number pad have codes of their own.
constexpr KeyCodeEntry kKeypadCodes[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109}, {Qt::Key_Period, 110}, {Qt::Key_Slash, 111},
};
} // namespace

int keyCodeOf(const QKeyEvent &e)
{
    const int k = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? 96 + (k - Qt::Key_0) : k;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    if (keypad)
        for (const auto &entry : kKeypadCodes)
            if (entry.qtKey == k)
                return entry.code;
    for (const auto &entry : kKeyCodes)
        if (entry.qtKey == k)
            return entry.code;
    return 0;
}

int shiftOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? vbShiftMask : 0) | (m & Qt::ControlModifier ? vbCtrlMask : 0) |
           (m & Qt::AltModifier ? vbAltMask : 0);
}

namespace detail {

namespace {
// A key the focus widget did not use climbs to its parents; only the control that has the
// focus raises key events for it.
bool propagatedFromChild(const QWidget &w)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && focus != &w && w.isAncestorOf(focus);
}

// The character code of KeyPress, 0 for keys that type nothing.
int charCodeOf(const QKeyEvent &e)
{
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0;
    default: break;
    }
    const QList<uint> chars = e.text().toUcs4();
    return chars.size() == 1 ? static_cast<int>(chars[0]) : 0;
}

QString charText(int code)
{
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

std::unique_ptr<QKeyEvent> keyEventFor(const QKeyEvent &original, const QString &text)
{
    Qt::Key key = Qt::Key_unknown;
    const int code = text.size() == 1 ? text[0].unicode() : 0;
    if (code == vbKeyReturn) key = Qt::Key_Return;
    else if (code == vbKeyBack) key = Qt::Key_Backspace;
    else if (code == vbKeyEscape) key = Qt::Key_Escape;
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, Qt::NoModifier, text, original.isAutoRepeat(),
                                       original.count());
}

// Text entering a box: brought to the box's width, then each character through KeyPress, which may
// replace or cancel it. Answers the characters that stay.
QString throughKeyPress(QWidget &w, Events &ev, const QString &text)
{
    const QString wanted = toIMEModeWidth(text, imeMode(w));
    if (!ev.KeyPress)
        return wanted;
    QPointer<QWidget> alive(&w);
    QString kept;
    for (uint c : wanted.toUcs4()) {
        int keyAscii = static_cast<int>(c);
        fire(ev.KeyPress, keyAscii);
        if (!alive)
            return {};
        if (keyAscii != 0)
            kept += charText(keyAscii);
    }
    return kept;
}

bool printable(int ch) { return ch >= 0x20 && ch != 0x7f; }

Form *formOf(QWidget &w) { return dynamic_cast<Form *>(w.window()); }
} // namespace

bool keyPress(QWidget &w, Events &ev, QKeyEvent &e, bool keepNavigationKeys, std::unique_ptr<QKeyEvent> &replaced)
{
    if (propagatedFromChild(w))
        return false;
    const int code = keyCodeOf(e);
    QPointer<QWidget> alive(&w);

    // Enter and Esc go to the window's default and cancel buttons before the control sees them;
    // a focused button takes Enter itself.
    if (code == vbKeyReturn) {
        if (auto *button = qobject_cast<QPushButton *>(&w)) {
            button->click();
            return true;
        }
    }
    if (code == vbKeyReturn || code == vbKeyEscape) {
        if (Form *form = formOf(w); form && form->pressDefaultButton(code))
            return true;
    }

    // The keys that open a combo box's list (F4, Alt+Down) open it: a KeyDown handler would read
    // Alt+Down as Down and move the focus on.
    const int shift = shiftOf(e.modifiers());
    const bool opensList = (code == vbKeyF4 && shift == 0) || (code == vbKeyDown && shift == vbAltMask);
    if (keepNavigationKeys && opensList)
        return false;

    bool used = false;
    if (code != 0 && ev.KeyDown) {
        int keyCode = code;
        fire(ev.KeyDown, keyCode, shiftOf(e.modifiers()));
        if (!alive || keyCode == 0)
            return true;
        used = keepNavigationKeys && (code == vbKeyReturn || code == vbKeyUp || code == vbKeyDown);
        const bool arrow = code == vbKeyUp || code == vbKeyDown;
        if (auto *combo = dynamic_cast<ComboBox *>(&w); used && arrow && !(shift & vbAltMask) && combo &&
                                                        combo->arrowsStepList() && combo->isEnabled())
            combo->stepList(code == vbKeyDown ? 1 : -1);
        if (!alive)
            return true;
    }

    const int ch = charCodeOf(e);
    if (printable(ch)) {
        // A typed character takes the box's width before KeyPress sees it, as committed text does.
        const QString typed = charText(ch);
        const QString kept = throughKeyPress(w, ev, typed);
        if (!alive || kept.isEmpty())
            return true;
        if (kept != typed)
            replaced = keyEventFor(e, kept);
    } else if (ch != 0 && ev.KeyPress) {
        int keyAscii = ch;
        fire(ev.KeyPress, keyAscii);
        if (!alive || keyAscii == 0)
            return true;
        if (keyAscii != ch)
            replaced = keyEventFor(e, charText(keyAscii));
    }
    if (used)
        e.accept();
    return used;
}

void keyRelease(Events &ev, QKeyEvent &e)
{
    auto *w = dynamic_cast<QWidget *>(&ev);
    if (w && propagatedFromChild(*w))
        return;
    const int code = keyCodeOf(e);
    if (code == 0)
        return;
    int keyCode = code;
    fire(ev.KeyUp, keyCode, shiftOf(e.modifiers()));
}

bool inputMethod(QWidget &w, Events &ev, QInputMethodEvent &e, std::unique_ptr<QInputMethodEvent> &replaced)
{
    w.setProperty(kComposing, !e.preeditString().isEmpty());
    if (e.commitString().isEmpty())
        return false;
    const QString committed = throughKeyPress(w, ev, e.commitString());
    if (committed == e.commitString())
        return false;
    replaced = std::make_unique<QInputMethodEvent>(e.preeditString(), e.attributes());
    replaced->setCommitString(committed, e.replacementStart(), e.replacementLength());
    return true;
}

bool windowShortcutWins(QWidget &w, QKeyEvent &e)
{
    if (!(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !(e.key() >= Qt::Key_F1 && e.key() <= Qt::Key_F35))
        return false;
    const QKeySequence pressed(e.keyCombination());
    // The window's own menu items only: another window's shortcut never takes a box's editing key.
    const auto actions = w.window()->findChildren<QAction *>();
    for (QAction *a : actions)
        if (a->isEnabled() && a->isVisible() && a->shortcuts().contains(pressed))
            return true;
    return false;
}

namespace {
constexpr const char *kAfterDoubleClick = "soltenaAfterDoubleClick";

int buttonCode(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? vbLeftButton : 0) | (b & Qt::RightButton ? vbRightButton : 0) |
           (b & Qt::MiddleButton ? vbMiddleButton : 0);
}
} // namespace

void mouse(QWidget &w, Events &ev, QMouseEvent &e, Mouse kind, bool clickOnRelease, QPointF origin)
{
    const int shift = shiftOf(e.modifiers());
    const float x = static_cast<float>(toTwipsX(e.position().x() - origin.x()));
    const float y = static_cast<float>(toTwipsY(e.position().y() - origin.y()));
    QPointer<QWidget> alive(&w);
    switch (kind) {
    case Mouse::Down:
        w.setProperty(kAfterDoubleClick, false);
        fire(ev.MouseDown, buttonCode(e.button()), shift, x, y);
        break;
    case Mouse::Move: fire(ev.MouseMove, buttonCode(e.buttons()), shift, x, y); break;
    case Mouse::Up: {
        // The release that ends a double click clicks no second time.
        const bool afterDouble = w.property(kAfterDoubleClick).toBool();
        w.setProperty(kAfterDoubleClick, false);
        fire(ev.MouseUp, buttonCode(e.button()), shift, x, y);
        if (alive && clickOnRelease && !afterDouble && e.button() == Qt::LeftButton &&
            w.rect().contains(e.position().toPoint()))
            fire(ev.Click);
        break;
    }
    case Mouse::DoubleClick:
        w.setProperty(kAfterDoubleClick, true);
        fire(ev.DblClick);
        break;
    }
}

} // namespace detail

} // namespace platform
