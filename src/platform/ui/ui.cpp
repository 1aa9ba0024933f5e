#include "platform/ui/ui.h"

#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "platform/ui/forms.h"

namespace platform {

// ---- Screen rule ----

namespace {
bool isWindow(const QWidget &w) { return w.isWindow(); }
constexpr const char *kFrameSize = "soltenaFrameSize";
} // namespace

double TwipsPerPixelX() { return ScreenTwipsPerPixel; }
double TwipsPerPixelY() { return ScreenTwipsPerPixel; }
int toPixelsX(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int toPixelsY(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }
double toTwipsX(double pixels) { return pixels * TwipsPerPixelX(); }
double toTwipsY(double pixels) { return pixels * TwipsPerPixelY(); }

double ScreenWidth()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? toTwipsX(s->geometry().width()) : 0.0;
}

double ScreenHeight()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? toTwipsY(s->geometry().height()) : 0.0;
}

// A window is placed and sized by its frame, as the platform counts a window's Left, Top,
// Width and Height; a control by its own rectangle inside its container.
// The window manager draws the frame only once it has taken the window on, some time after the window
// is shown; until then a window counts with the frame the desktop gave the windows framed before (one
// frame for all windows of a desktop), so that windows placed one below the other at start-up do not
// overlap by a title bar.
namespace {
QMargins learntFrame;

bool isFramed(const QWidget &w)
{
    const QWindow *handle = w.windowHandle();
    return handle && w.isVisible() && !handle->frameMargins().isNull();
}

// The frame of a window, and whether its place is the inner area's (a window once framed keeps the
// frame it had while it is hidden) or the frame's (a window the window manager has not framed yet).
struct FrameOf {
    QMargins margins;
    bool innerPlace = false;
};

FrameOf frameOf(const QWidget &w)
{
    if (!isWindow(w))
        return {};
    if (isFramed(w)) {
        learntFrame = w.windowHandle()->frameMargins();
        return {learntFrame, true};
    }
    const QRect f = w.frameGeometry(), g = w.geometry();
    const QMargins kept(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    if (!kept.isNull())
        return {kept, true};
    return {learntFrame, false};
}

QRect outerRect(const QWidget &w)
{
    const QRect inner = w.geometry();
    const FrameOf frame = frameOf(w);
    if (frame.innerPlace)
        return inner.marginsAdded(frame.margins);
    // Not framed yet: the place asked for is the frame's, the window manager puts the frame there.
    return QRect(inner.topLeft(), inner.size().grownBy(frame.margins));
}

QSize frameExtra(const QWidget &w)
{
    const QMargins m = frameOf(w).margins;
    return {m.left() + m.right(), m.top() + m.bottom()};
}

// Whether a window manager draws frames that come some time after a window is shown.
bool framesComeLater() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
} // namespace

double Left(const QWidget &w) { return toTwipsX(outerRect(w).x()); }
double Top(const QWidget &w) { return toTwipsY(outerRect(w).y()); }
double Width(const QWidget &w) { return toTwipsX(outerRect(w).width()); }
double Height(const QWidget &w) { return toTwipsY(outerRect(w).height()); }

void Move(QWidget &w, double left, double top, double width, double height)
{
    // move() places a window by its frame and a control inside its container.
    w.move(toPixelsX(left), toPixelsY(top));
    // Until the frame is drawn, only the sides asked for are fixed to a frame size (-1 keeps the inner
    // size), so a window given just a place does not lose its frame from its inner size.
    const bool awaitsFrame = isWindow(w) && !isFramed(w);
    const QSize asked = awaitsFrame ? w.property(kFrameSize).toSize() : QSize(-1, -1);
    const QSize wanted(width < 0 ? asked.width() : std::max(0, toPixelsX(width)),
                       height < 0 ? asked.height() : std::max(0, toPixelsY(height)));
    const QSize extra = frameExtra(w);
    // Resized even to its present size, so that showing does not fit it to its contents.
    w.resize(wanted.width() < 0 ? w.width() : std::max(0, wanted.width() - extra.width()),
             wanted.height() < 0 ? w.height() : std::max(0, wanted.height() - extra.height()));
    if (awaitsFrame)
        w.setProperty(kFrameSize, wanted); // the real frame may differ from the one counted with
}

void fitFrame(QWidget &w)
{
    const QVariant asked = w.property(kFrameSize);
    // Kept while a window manager has still to draw the frame of a shown window.
    if (!(framesComeLater() && w.isVisible() && !isFramed(w)))
        w.setProperty(kFrameSize, QVariant());
    if (!asked.isValid())
        return;
    const QSize wanted = asked.toSize();
    const QSize extra = frameExtra(w);
    const QSize inner(wanted.width() < 0 ? w.width() : std::max(0, wanted.width() - extra.width()),
                      wanted.height() < 0 ? w.height() : std::max(0, wanted.height() - extra.height()));
    if (inner != w.size())
        w.resize(inner);
}

void setClientSize(QWidget &w, double width, double height)
{
    w.setProperty(kFrameSize, QVariant());
    w.resize(std::max(0, toPixelsX(width)), std::max(0, toPixelsY(height)));
}

bool awaitFrame(QWidget &w)
{
    if (!isWindow(w) || !w.isVisible())
        return false;
    if (!framesComeLater())
        return isFramed(w);
    // A desktop without a window manager never frames the window: the wait has a limit. The clerk's
    // keys and clicks wait too, for windows that are not all placed yet.
    QElapsedTimer waited;
    waited.start();
    while (!isFramed(w) && waited.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    if (!isFramed(w))
        return false;
    fitFrame(w);
    return true;
}

QRect availableArea(const QWidget &w)
{
    QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void keepOnScreen(QWidget &w)
{
    const QRect area = availableArea(w);
    if (!isWindow(w) || area.isEmpty())
        return;
    const QRect frame = outerRect(w);
    // The right and bottom edges first, so that a window larger than the area keeps its title bar on it.
    QPoint at = frame.topLeft();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height())));
    if (at != frame.topLeft())
        w.move(at);
}

void setLeft(QWidget &w, double twips) { Move(w, twips, Top(w)); }
void setTop(QWidget &w, double twips) { Move(w, Left(w), twips); }
void setWidth(QWidget &w, double twips) { Move(w, Left(w), Top(w), twips); }
void setHeight(QWidget &w, double twips) { Move(w, Left(w), Top(w), -1, twips); }

double ScaleWidth(const QWidget &w)
{
    if (auto *f = dynamic_cast<const Form *>(&w))
        return toTwipsX(f->client().width());
    return toTwipsX(w.contentsRect().width());
}

double ScaleHeight(const QWidget &w)
{
    if (auto *f = dynamic_cast<const Form *>(&w))
        return toTwipsY(f->client().height());
    return toTwipsY(w.contentsRect().height());
}

// ---- Colours ----

ColorNumber toColorNumber(const QColor &color)
{
    return static_cast<ColorNumber>(static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8) |
                                    (static_cast<quint32>(color.blue()) << 16));
}

namespace {
void setColorRoles(QWidget &w, std::initializer_list<QPalette::ColorRole> roles, ColorNumber color)
{
    QPalette p = w.palette();
    for (QPalette::ColorRole role : roles)
        p.setColor(role, toQColor(color));
    w.setPalette(p);
}
} // namespace

void setForeColor(QWidget &w, ColorNumber color)
{
    setColorRoles(w, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, color);
}

void setBackColor(QWidget &w, ColorNumber color)
{
    setColorRoles(w, {QPalette::Window, QPalette::Base, QPalette::Button}, color);
    w.setAutoFillBackground(true);
}

ColorNumber foreColor(const QWidget &w) { return toColorNumber(w.palette().color(QPalette::WindowText)); }
ColorNumber backColor(const QWidget &w) { return toColorNumber(w.palette().color(QPalette::Window)); }

// ---- Mouse pointer ----

void setScreenMousePointer(int pointer)
{
    // The pointer is a setting, not a stack: busy twice is still busy once.
    const bool busy = pointer == vbHourglass;
    const QCursor *now = QApplication::overrideCursor();
    if (busy && !(now && now->shape() == Qt::WaitCursor)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (!busy) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

int screenMousePointer()
{
    const QCursor *now = QApplication::overrideCursor();
    return now && now->shape() == Qt::WaitCursor ? vbHourglass : vbDefault;
}

namespace {
constexpr const char *kMousePointer = "soltenaMousePointer";
}

void setMousePointer(QWidget &w, int pointer)
{
    w.setProperty(kMousePointer, pointer);
    if (pointer == vbHourglass)
        w.setCursor(Qt::WaitCursor);
    else if (pointer == vbArrowHourglass)
        w.setCursor(Qt::BusyCursor);
    else
        w.unsetCursor();
}

int mousePointer(const QWidget &w)
{
    const QVariant v = w.property(kMousePointer);
    return v.isValid() ? v.toInt() : vbDefault;
}

// ---- Input method ----

namespace {
constexpr const char *kImeMode = "soltenaImeMode";

void applyIME(QWidget &w, int mode)
{
    auto *edit = qobject_cast<QLineEdit *>(&w);
    const bool enabled = mode != 3 && !(edit && edit->isReadOnly());
    w.setAttribute(Qt::WA_InputMethodEnabled, enabled);
    const bool latin = mode == 2 || mode == 8;
    w.setInputMethodHints(latin ? Qt::ImhPreferLatin : Qt::ImhNone);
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
// Watches every input-method event of the program. An engine asked to end a composition (the
// program's reset, or the toolkit's commit when the focus moves) may commit that composition once
// more, a moment later, into whatever box has the focus then: another field, or the same box now
// showing another patient. Such a copy is the text of the composition just ended, committed with
// no composition begun since; it is dropped wherever it arrives.
class CompositionGuard : public QObject {
public:
    QString composing; // the composition the engine shows now
    QString ended;     // a composition just ended whose late copy is dropped
    bool endedSet = false;

    void endComposition()
    {
        if (!composing.isEmpty()) {
            ended = composing;
            endedSet = true;
        }
        composing.clear();
    }

    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        (void)receiver;
        // A key the user typed comes after any late copy (the engine answers in order): new input.
        if (e->type() == QEvent::KeyPress)
            endedSet = false;
        if (e->type() != QEvent::InputMethod)
            return false;
        auto *ime = static_cast<QInputMethodEvent *>(e);
        const QString commit = ime->commitString();
        if (!ime->preeditString().isEmpty()) {
            // A new composition: nothing before it is late any more.
            composing = ime->preeditString();
            endedSet = false;
        } else if (commit.isEmpty()) {
            composing.clear(); // the composition was given up, or there was none
        } else if (endedSet && composing.isEmpty() && commit == ended) {
            endedSet = false;
            ime->setCommitString(QString());
        } else if (!composing.isEmpty()) {
            // The commit that ends a composition may be the toolkit's own, with the engine's copy to come.
            composing = commit;
            endComposition();
        }
        return false;
    }
};

CompositionGuard &compositionGuard()
{
    static CompositionGuard *g = [] {
        auto *made = new CompositionGuard;
        made->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    return *g;
}
} // namespace

void watchCompositions()
{
    if (!QCoreApplication::instance())
        return;
    CompositionGuard &g = compositionGuard();
    g.composing.clear();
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
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false; // a box or menu opened by the handler is answered now
        held.emplace_back(receiver, std::unique_ptr<QEvent>(e->clone()));
        return true;
    }
};

MouseInputHolder &holder()
{
    static MouseInputHolder *h = [] {
        auto *made = new MouseInputHolder;
        made->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    return *h;
}
} // namespace

HoldMouseInput::HoldMouseInput(const QEvent *delivering) : delivering_(delivering)
{
    if (!QCoreApplication::instance())
        return;
    ++holder().depth;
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
    if (!win->isActiveWindow())
        win->activateWindow();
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

QWidget *containerFor(QWidget *parent)
{
    if (auto *form = dynamic_cast<Form *>(parent))
        return &form->client();
    return parent;
}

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

    bool used = false;
    if (code != 0 && ev.KeyDown) {
        int keyCode = code;
        fire(ev.KeyDown, keyCode, shiftOf(e.modifiers()));
        if (!alive || keyCode == 0)
            return true;
        used = keepNavigationKeys && (code == vbKeyReturn || code == vbKeyUp || code == vbKeyDown);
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

// ---- Controls ----

TextBox::TextBox(QWidget *parent) : Control<QLineEdit>(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { fire(Change); });
}

void TextBox::setLocked(bool locked)
{
    setReadOnly(locked);
    // The line edit resets its input-method state with read-only; keep the box's own mode.
    setIMEMode(*this, imeMode(*this));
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

ComboBox::ComboBox(QWidget *parent) : Control<QComboBox>(parent)
{
    setEditable(true);
    setLineEdit(new detail::ComboLineEdit(this));
    setInsertPolicy(QComboBox::NoInsert);
    // No completion: the text is what the user typed, as the platform's combo keeps it.
    setCompleter(nullptr);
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

TabStrip::TabStrip(QWidget *parent) : Control<QTabBar>(parent)
{
    connect(this, &QTabBar::currentChanged, this, [this] {
        if (!adding_)
            fire(Click);
    });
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
