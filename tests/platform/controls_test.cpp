// The event rules of the controls, driven as the user drives them and as code does.
#include "support/fixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include "platform/ui/forms.h"
#include "platform/ui/keyedlist.h"
#include "platform/system/runtime.h"
#include "platform/ui/ui.h"
#include "support/waits.h"

using namespace platform;

namespace {

// A window with a few controls that records every event it receives, in order.
class Window : public Form {
public:
    Window()
    {
        resize(600, 400);
        record(txtA, "txtA");
        record(txtB, "txtB");
        record(cboA, "cboA");
        Move(txtA, 150, 150, 1500, 300);
        Move(txtB, 150, 600, 1500, 300);
        Move(cboA, 150, 1050, 1500, 300);
    }
    template <class C>
    void record(C &c, const char *name)
    {
        const QString n = QString::fromLatin1(name);
        c.Change = [this, n] { log << n + QStringLiteral(".Change"); };
        c.Click = [this, n] { log << n + QStringLiteral(".Click"); };
        c.GotFocus = [this, n] { log << n + QStringLiteral(".GotFocus"); };
        c.LostFocus = [this, n] { log << n + QStringLiteral(".LostFocus"); };
        c.Validate = [this, n](bool &Cancel) {
            log << n + QStringLiteral(".Validate");
            Cancel = n == cancelValidateOf;
        };
    }
    void showActive()
    {
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }
    QStringList take()
    {
        QStringList l = log;
        log.clear();
        return l;
    }

    TextBox txtA{this};
    TextBox txtB{this};
    ComboBox cboA{this};
    QStringList log;
    QString cancelValidateOf;
};

class ControlsTest : public SoltenaTest {};

// What a widget receives of a double click: press, release, double click, release.
void doubleClick(QWidget *w, QPoint at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Logs the Click and DblClick of a list with the line chosen.
template <class List>
void logClicks(List &list, QStringList &log)
{
    list.Click = [&] { log << QStringLiteral("Click %1").arg(list.listIndex()); };
    list.DblClick = [&] { log << QStringLiteral("DblClick %1").arg(list.listIndex()); };
}

} // namespace

// A text the program selected in a box (a refused value, so the next key replaces it) stays selected
// while its window goes to the back and comes to the front again, whatever order the activations
// come in: the toolkit clears the selection of a box that has not the focus as its window comes to
// the front, which it has not when another window is brought over it at once (a window manager
// giving the focus to a window of its own choice as a box goes). The key typed next replaces the
// text, whether it comes after the window is back or on its way to the box before. A text changed
// meanwhile keeps the cursor it was given.
TEST_F(ControlsTest, ASelectedTextStaysSelectedThroughItsWindowGoingBackAndComingToTheFront)
{
    Window w;
    Window other;
    other.move(w.x() + 50, w.y() + 50);
    const auto leftAndRaisedTwice = [&](const QString &text) {
        w.showActive();
        w.txtA.SetFocus();
        w.txtA.setText(text);
        w.txtA.selectAll();
        other.showActive();
        // Back to the front and at once behind the other window again.
        w.activateWindow();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };

    ASSERT_NO_FATAL_FAILURE(leftAndRaisedTwice(QStringLiteral("1")));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(QApplication::focusWidget(), &w.txtA);
    EXPECT_EQ(w.txtA.selectedText(), "1");
    QTest::keyClicks(&w.txtA, QStringLiteral("3"));
    EXPECT_EQ(w.txtA.text(), "3");

    // A key on its way to the box while its window is still behind.
    ASSERT_NO_FATAL_FAILURE(leftAndRaisedTwice(QStringLiteral("12")));
    QTest::keyClicks(&w.txtA, QStringLiteral("4"));
    EXPECT_EQ(w.txtA.text(), "4");

    // The text changed by the program while its window was behind: nothing is selected again.
    ASSERT_NO_FATAL_FAILURE(leftAndRaisedTwice(QStringLiteral("5")));
    w.txtA.setText(QStringLiteral("6"));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_FALSE(w.txtA.hasSelectedText());
    QTest::keyClicks(&w.txtA, QStringLiteral("7"));
    EXPECT_EQ(w.txtA.text(), "67");
}

TEST_F(ControlsTest, TextBoxChangeFiresForTypingAndCodeOnlyWhenTheTextDiffers)
{
    Window w;
    w.txtA.setText(QStringLiteral("12"));
    w.txtA.setText(QStringLiteral("12"));
    EXPECT_EQ(w.take(), QStringList{"txtA.Change"});

    w.showActive();
    w.txtA.SetFocus();
    w.take();
    QTest::keyClicks(&w.txtA, QStringLiteral("34"));
    EXPECT_EQ(w.txtA.text(), "1234");
    EXPECT_EQ(w.take(), (QStringList{"txtA.Change", "txtA.Change"}));

    // A locked box keeps its text and still takes the focus.
    w.txtB.setLocked(true);
    w.txtB.SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), &w.txtB);
    w.take();
    QTest::keyClicks(&w.txtB, QStringLiteral("x"));
    EXPECT_EQ(w.txtB.text(), "");
    EXPECT_TRUE(w.take().isEmpty());
}

TEST_F(ControlsTest, ComboBoxTellsAPickFromTheListFromAnEditedText)
{
    Window w;
    for (const char *s : {"男", "女", "不明"})
        w.cboA.AddItem(QString::fromUtf8(s));
    // Filling the list chooses nothing and raises nothing.
    EXPECT_EQ(w.cboA.text(), "");
    EXPECT_EQ(w.cboA.listIndex(), -1);
    EXPECT_TRUE(w.take().isEmpty());

    // By code: ListIndex is a Click, Text is a Change.
    w.cboA.setListIndex(1);
    EXPECT_EQ(w.cboA.text(), QString::fromUtf8("女"));
    EXPECT_EQ(w.take(), QStringList{"cboA.Click"});
    w.cboA.setText(QStringLiteral("2"));
    EXPECT_EQ(w.cboA.listIndex(), -1);
    EXPECT_EQ(w.take(), QStringList{"cboA.Change"});

    w.showActive();
    w.cboA.SetFocus();
    w.take();
    // Typing is a Change; an entry picked with the keys (no KeyDown handler here) is a Click.
    w.cboA.setText({});
    w.take();
    QTest::keyClicks(&w.cboA, QStringLiteral("ab"));
    EXPECT_EQ(w.cboA.text(), "ab");
    EXPECT_EQ(w.take(), (QStringList{"cboA.Change", "cboA.Change"}));
    w.cboA.setListIndex(0);
    w.take();
    QTest::keyClick(&w.cboA, Qt::Key_Down);
    EXPECT_EQ(w.cboA.listIndex(), 1);
    EXPECT_EQ(w.take(), QStringList{"cboA.Click"});
}

TEST_F(ControlsTest, LeavingAComboBoxWhoseTextNamesAnEntryPicksNothing)
{
    Window w;
    w.cboA.AddItem(QStringLiteral("L1"));
    w.cboA.AddItem(QStringLiteral("L2"));
    w.showActive();
    w.cboA.SetFocus();
    QTest::keyClicks(&w.cboA, QStringLiteral("L2"));
    w.take();
    w.txtA.SetFocus();
    EXPECT_EQ(w.take(), (QStringList{"cboA.Validate", "cboA.LostFocus", "txtA.GotFocus"}));
    EXPECT_EQ(w.cboA.listIndex(), -1);
}

TEST_F(ControlsTest, KeysAKeyDownHandlerSawDoNotReachTheComboBox)
{
    Window w;
    for (const char *s : {"A", "B", "C"})
        w.cboA.AddItem(QString::fromLatin1(s));
    w.cboA.setListIndex(1);
    QList<int> codes;
    w.cboA.KeyDown = [&](int &KeyCode, int) { codes << KeyCode; };
    w.showActive();
    w.cboA.SetFocus();
    w.take();
    QTest::keyClick(&w.cboA, Qt::Key_Down);
    QTest::keyClick(&w.cboA, Qt::Key_Up);
    QTest::keyClick(&w.cboA, Qt::Key_Return);
    EXPECT_EQ(codes, (QList<int>{40, 38, 13}));
    EXPECT_EQ(w.cboA.text(), "B");
    EXPECT_EQ(w.cboA.listIndex(), 1);
    EXPECT_EQ(w.cboA.count(), 3);
    EXPECT_TRUE(w.take().isEmpty());
    // Other keys still type.
    QTest::keyClick(&w.cboA, Qt::Key_End);
    QTest::keyClicks(&w.cboA, QStringLiteral("x"));
    EXPECT_EQ(w.cboA.text(), "Bx");
}

// F4 and Alt+Down open the list without leaving the box; a KeyDown handler sees neither.
TEST_F(ControlsTest, TheListKeysOpenAComboBoxsListInPlace)
{
    Window w;
    for (const char *s : {"A", "B", "C"})
        w.cboA.AddItem(QString::fromLatin1(s));
    QList<int> codes;
    w.cboA.KeyDown = [&](int &KeyCode, int) {
        if (KeyCode != vbKeyShift && KeyCode != vbKeyControl && KeyCode != 18) // the Alt key itself
            codes << KeyCode;
        if (KeyCode == vbKeyDown)
            w.txtA.SetFocus(); // the input window's rule: Down moves on
    };
    w.showActive();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } listKeys[] = {{Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Down, Qt::AltModifier}};
    for (const auto &k : listKeys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        w.cboA.SetFocus();
        QTest::keyClick(&w.cboA, k.key, k.modifiers);
        EXPECT_TRUE(w.cboA.view()->isVisible());
        w.cboA.hidePopup();
        EXPECT_EQ(QApplication::focusWidget(), &w.cboA);
    }
    EXPECT_TRUE(codes.isEmpty());
    // Down alone is the handler's.
    QTest::keyClick(&w.cboA, Qt::Key_Down);
    EXPECT_EQ(codes, QList<int>{vbKeyDown});
    EXPECT_EQ(QApplication::focusWidget(), &w.txtA);
}

// A box whose check refuses what was typed, left by Tab, Shift+Tab, a press on a button, on another
// tab of either kind of tab strip, Enter to the default button, code, or another window (activated,
// or pressed before it is active): the check runs once, though the box it shows takes the focus and
// gives it back, and the focus comes back to the box; the press, key or tab is not taken. Left once
// more, the box is not checked again and the way goes through; typed into again, it is checked
// again. A refusal by Enter counts as checked too; a button that discards is reached unchecked.
TEST_F(ControlsTest, ARefusedBoxIsCheckedOnceAndGetsTheFocusBackHoweverItIsLeft)
{
    Window w;
    CommandButton cmdA{&w, QStringLiteral("OK")};
    CommandButton cmdDefault{&w, QStringLiteral("確定")};
    CommandButton cmdDiscard{&w, QStringLiteral("戻る")};
    TabStrip strip{&w};
    TabPages pages{&w, 2};
    Move(cmdA, 150, 1500, 1500, 400);
    Move(cmdDefault, 1800, 1500, 1500, 400);
    Move(cmdDiscard, 1800, 2000, 1500, 400);
    Move(strip, 150, 2500, 3000, 400);
    Move(pages, 150, 3000, 3000, 1200);
    strip.Add(QStringLiteral("a"), QStringLiteral("一"));
    strip.Add(QStringLiteral("b"), QStringLiteral("二"));
    int clicks = 0, defaults = 0, discards = 0;
    cmdA.Click = [&] { ++clicks; };
    cmdDefault.Click = [&] { ++defaults; };
    cmdDiscard.Click = [&] { ++discards; };
    cmdDiscard.setDiscards(true);
    Form other;
    other.resize(200, 100);
    CommandButton cmdOther{&other, QStringLiteral("他")};
    Move(cmdOther, 0, 0, 1500, 600);
    int otherClicks = 0;
    cmdOther.Click = [&] { ++otherClicks; };
    int checks = 0;
    w.txtA.Validate = [&](bool &Cancel) {
        checkOnLeaving(
            w.txtA,
            [&] {
                ++checks;
                // The check's box: another window that takes the focus while it is shown.
                QWidget box;
                box.setWindowModality(Qt::ApplicationModal);
                box.show();
                box.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
                box.close();
                QTest::qWait(20);
                return w.txtA.text() != QStringLiteral("bad");
            },
            Cancel);
    };
    // The way taken, and whether it went through (the box left, the press or key taken).
    const auto pressOn = [&](QWidget &target, QPoint at) {
        QTest::mouseClick(target.window()->windowHandle(), Qt::LeftButton, {}, target.mapTo(target.window(), at));
    };
    const auto away = [&] { return QApplication::focusWidget() != &w.txtA; };
    const struct {
        const char *how;
        std::function<void()> leave;
        std::function<bool()> through;
    } ways[] = {
        {"Tab", [&] { QTest::keyClick(&w.txtA, Qt::Key_Tab); }, away},
        {"Shift+Tab", [&] { QTest::keyClick(&w.txtA, Qt::Key_Backtab, Qt::ShiftModifier); }, away},
        {"a press", [&] { pressOn(cmdA, cmdA.rect().center()); }, away},
        {"a tab of a strip", [&] { pressOn(strip, strip.tabRect(1).center()); }, [&] { return strip.currentIndex() == 1; }},
        {"a tab of pages",
         [&] { pressOn(*pages.tabBar(), pages.tabBar()->tabRect(1).center()); },
         [&] { return pages.currentIndex() == 1; }},
        {"Enter to the default button",
         [&] {
             w.setDefaultButton(&cmdDefault);
             QTest::keyClick(&w.txtA, Qt::Key_Return);
             w.setDefaultButton(nullptr);
         },
         [&] { return defaults == 1; }},
        {"code", [&] { w.txtB.SetFocus(); }, away},
        {"another window", [&] {
             other.show();
             other.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
         }, away},
        {"a press on another window before it is active", [&] {
             other.show();
             pressOn(cmdOther, cmdOther.rect().center());
         }, [&] { return otherClicks == 1; }},
    };
    w.showActive();
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        strip.setCurrentIndex(0);
        pages.setCurrentIndex(0);
        w.txtA.SetFocus();
        w.txtA.clear();
        checks = clicks = defaults = otherClicks = 0;
        QTest::keyClicks(&w.txtA, QStringLiteral("bad"));
        way.leave();
        // The window given back its activation may take a moment on a busy machine.
        QTest::qWaitFor([&] { return checks > 0 && w.isActiveWindow(); }, 3000);
        QTest::qWait(50);
        EXPECT_EQ(checks, 1);
        EXPECT_FALSE(way.through());
        EXPECT_EQ(clicks + defaults + otherClicks, 0);
        EXPECT_EQ(strip.currentIndex() + pages.currentIndex(), 0);
        EXPECT_TRUE(w.isActiveWindow());
        EXPECT_EQ(QApplication::focusWidget(), &w.txtA);

        way.leave();
        QTest::qWait(50);
        EXPECT_EQ(checks, 1);
        EXPECT_TRUE(way.through());
        other.hide();
    }
    // The refused press is not lost for good: the next one clicks.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.txtA.SetFocus();
    w.txtA.setText(QStringLiteral("bad"));
    w.txtA.setModified(true);
    clicks = 0;
    const QPoint onButton = cmdA.mapTo(&w, cmdA.rect().center());
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(clicks, 1);

    // Refused by another way (Enter in the box's own key handler): checked, and left unchecked.
    w.txtA.SetFocus();
    w.txtA.setText(QStringLiteral("bad"));
    w.txtA.setModified(true);
    checks = 0;
    w.txtA.KeyDown = [&](int &KeyCode, int) {
        if (KeyCode == vbKeyReturn) {
            ++checks;
            markChecked(w.txtA);
        }
    };
    QTest::keyClick(&w.txtA, Qt::Key_Return);
    QTest::keyClick(&w.txtA, Qt::Key_Tab);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(QApplication::focusWidget(), &w.txtB);
    w.txtA.KeyDown = nullptr;

    // A discarding button is pressed without a check, and so is the cancel button by Esc.
    w.txtA.SetFocus();
    QTest::keyClicks(&w.txtA, QStringLiteral("x"));
    w.txtA.setText(QStringLiteral("bad"));
    w.txtA.setModified(true);
    checks = 0;
    pressOn(cmdDiscard, cmdDiscard.rect().center());
    w.txtA.SetFocus();
    w.setCancelButton(&cmdDiscard);
    QTest::keyClick(&w.txtA, Qt::Key_Escape);
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(discards, 2);
}

// A press on a button whose focus move runs a check that lets events run (a picture loaded and
// drawn): the release, already on its way, waits for the press, so the one click goes through, in
// a window shown modally (the designer over the main window) as in any other. A box the check
// shows takes its own click at once.
TEST_F(ControlsTest, APressWhoseCheckLetsEventsRunClicksOnce)
{
    for (const bool modal : {false, true}) {
        for (const bool boxShown : {false, true}) {
            SCOPED_TRACE(modal ? "modal window" : "window");
            SCOPED_TRACE(boxShown ? "the check shows a box" : "no box");
            Window w;
            CommandButton ok{&w, QStringLiteral("ＯＫ")};
            Move(ok, 150, 1500, 1500, 400);
            int clicks = 0, boxClicks = 0;
            ok.Click = [&] { ++clicks; };
            w.txtA.Validate = [&](bool &Cancel) {
                checkOnLeaving(
                    w.txtA,
                    [&] {
                        if (boxShown) {
                            QPushButton box(QStringLiteral("OK"));
                            box.setWindowModality(Qt::ApplicationModal);
                            box.resize(100, 50);
                            QObject::connect(&box, &QPushButton::clicked, [&] { ++boxClicks; });
                            box.show();
                            EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
                            QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {}, QPoint(50, 25));
                            box.close();
                        }
                        DoEvents();
                        return true;
                    },
                    Cancel);
            };
            if (modal)
                w.setWindowModality(Qt::ApplicationModal);
            w.showActive();
            w.txtA.SetFocus();
            QTest::keyClicks(&w.txtA, QStringLiteral("scan.jpg"));
            // The release queued before the press is handled, as the window system hands them over.
            const QPointF at = ok.mapTo(&w, ok.rect().center());
            QCoreApplication::postEvent(w.windowHandle(),
                                        new QMouseEvent(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
            QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at.toPoint());
            QTest::qWait(50);
            if (boxShown) {
                EXPECT_EQ(boxClicks, 1);
            } else {
                EXPECT_EQ(clicks, 1);
                EXPECT_FALSE(ok.isDown());
                EXPECT_EQ(QApplication::focusWidget(), &ok);
            }
        }
    }
}

TEST_F(ControlsTest, KeyEventsCarryThePlatformsKeyCodesAndShiftState)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
        int shift;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 13, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
        {Qt::Key_Up, Qt::NoModifier, 38, 0},
        {Qt::Key_Down, Qt::ShiftModifier, 40, 1},
        {Qt::Key_Down, Qt::ControlModifier, 40, 2},
        {Qt::Key_Delete, Qt::NoModifier, 46, 0},
        {Qt::Key_Escape, Qt::NoModifier, 27, 0},
        {Qt::Key_F1, Qt::NoModifier, 112, 0},
        {Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier, 65, 5},
        {Qt::Key_7, Qt::NoModifier, 55, 0},
        {Qt::Key_7, Qt::KeypadModifier, 103, 0},
        {Qt::Key_Backspace, Qt::NoModifier, 8, 0},
    };
    Window w;
    w.showActive();
    w.txtA.SetFocus();
    for (const Case &c : cases) {
        int down = -1, downShift = -1, up = -1;
        w.txtA.KeyDown = [&](int &KeyCode, int Shift) { down = KeyCode, downShift = Shift; };
        w.txtA.KeyUp = [&](int &KeyCode, int) {
            if (KeyCode != vbKeyShift && KeyCode != vbKeyControl && KeyCode != 18) // the modifiers' own release
                up = KeyCode;
        };
        QTest::keyClick(&w.txtA, c.key, c.modifiers);
        EXPECT_EQ(down, c.code) << "key " << c.key;
        EXPECT_EQ(downShift, c.shift) << "key " << c.key;
        EXPECT_EQ(up, c.code) << "key " << c.key;
    }
}

TEST_F(ControlsTest, KeyDownCanKeepAKeyAndKeyPressCanReplaceOrDropItsCharacter)
{
    Window w;
    w.showActive();
    w.txtA.SetFocus();
    w.txtA.KeyDown = [](int &KeyCode, int) {
        if (KeyCode == 'Q')
            KeyCode = 0;
    };
    w.txtA.KeyPress = [](int &KeyAscii) {
        if (KeyAscii >= 'a' && KeyAscii <= 'z')
            KeyAscii -= 32; // to capitals
        else if (KeyAscii >= '0' && KeyAscii <= '9')
            KeyAscii = 0;
    };
    QTest::keyClicks(&w.txtA, QStringLiteral("ab1q2c"));
    EXPECT_EQ(w.txtA.text(), "ABC");
    // Backspace reaches KeyPress as 8 and still deletes.
    int seen = 0;
    w.txtA.KeyPress = [&](int &KeyAscii) { seen = KeyAscii; };
    QTest::keyClick(&w.txtA, Qt::Key_Backspace);
    EXPECT_EQ(seen, 8);
    EXPECT_EQ(w.txtA.text(), "AB");

    // Text committed by the input method goes through KeyPress character by character.
    w.txtA.KeyPress = [](int &KeyAscii) {
        if (KeyAscii == 0x3044) // い
            KeyAscii = 0;
        else if (KeyAscii == 0x3046) // う
            KeyAscii = 0x30A6;        // ウ
    };
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("あいう"));
    QApplication::sendEvent(&w.txtA, &commit);
    EXPECT_EQ(w.txtA.text(), QStringLiteral("ABあウ"));
}

TEST_F(ControlsTest, CheckAndOptionClicksComeForTheUserAndForCodeWithTheArrayIndex)
{
    Form f;
    f.resize(640, 480);
    Frame fra{&f, QStringLiteral("分類")};
    Move(fra, 0, 0, 4000, 2000);
    CheckBox chk{&f, QStringLiteral("出力")};
    Move(chk, 0, 2200, 1500, 300);
    ControlArray<OptionButton> opt;
    for (int i = 0; i < 3; ++i)
        Move(opt.Load(i, &fra, QStringLiteral("%1").arg(i)), 150, 300 + 400 * i, 1500, 300);
    QStringList log;
    chk.Click = [&] { log << QStringLiteral("chk=%1").arg(chk.value()); };
    opt.Click = [&](int Index) { log << QStringLiteral("opt(%1)").arg(Index); };

    chk.setValue(1);
    chk.setValue(1); // the same value: no click
    chk.setValue(0);
    opt(1).setValue(true);
    opt(1).setValue(true); // the chosen option again: no click
    opt(2).setValue(true);
    EXPECT_EQ(log, (QStringList{"chk=1", "chk=0", "opt(1)", "opt(2)"}));
    EXPECT_FALSE(opt(1).value());
    opt(2).setValue(false);
    EXPECT_FALSE(opt(0).value() || opt(1).value() || opt(2).value());

    log.clear();
    f.show();
    QTest::mouseClick(&chk, Qt::LeftButton);
    QTest::mouseClick(&opt(0), Qt::LeftButton);
    QTest::mouseClick(&opt(0), Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{"chk=1", "opt(0)"}));
    EXPECT_THROW(opt(3), PlatformError);
    EXPECT_EQ(opt.UBound(), 2);
}

// A box of an array is checked on leaving when its array has a check, or when it was given one of
// its own; a box of an array with none is left unchecked, and so is a box with none.
TEST_F(ControlsTest, ABoxIsCheckedOnLeavingOnlyWhereACheckIsGiven)
{
    Form f;
    TextBox single{&f};
    ControlArray<TextBox> boxes;
    boxes.Load(0, &f);
    boxes.Load(1, &f);
    EXPECT_FALSE(checksOnLeaving(single));
    EXPECT_FALSE(checksOnLeaving(boxes(0)));
    boxes(1).Validate = [](bool &) {};
    EXPECT_TRUE(checksOnLeaving(boxes(1)));
    boxes.Validate = [](int, bool &) {};
    EXPECT_TRUE(checksOnLeaving(boxes(0)));
    single.Validate = [](bool &) {};
    EXPECT_TRUE(checksOnLeaving(single));
}

TEST_F(ControlsTest, ATabChangeByCodeRunsTheSameReactionAsAClick)
{
    Form f;
    f.resize(640, 480);
    TabPages stbTab1{&f, 3};
    Move(stbTab1, 0, 0, 6000, 3000);
    TabStrip tbsLPSet_LN{&f};
    Move(tbsLPSet_LN, 0, 3300, 6000, 450);
    QStringList log;
    stbTab1.Click = [&] { log << QStringLiteral("page %1").arg(stbTab1.Tab()); };
    tbsLPSet_LN.Click = [&] { log << tbsLPSet_LN.selectedKey(); };
    for (auto [key, caption] : {std::pair{"LN_Paper", "用紙"}, {"LN_String", "文字列"}, {"LN_Circle", "円・楕円"}})
        tbsLPSet_LN.Add(QString::fromLatin1(key), QString::fromUtf8(caption));
    EXPECT_TRUE(log.isEmpty()); // building the tabs chose nothing

    stbTab1.setTab(2);
    stbTab1.setTab(2);
    tbsLPSet_LN.select(QStringLiteral("LN_Circle"));
    EXPECT_EQ(log, (QStringList{"page 2", "LN_Circle"}));
    EXPECT_EQ(tbsLPSet_LN.selectedIndex(), 3);
    EXPECT_THROW(tbsLPSet_LN.select(QStringLiteral("LN_Line")), PlatformError);

    // The user's click runs the same handler.
    f.show();
    log.clear();
    stbTab1.tabBar()->setCurrentIndex(0);
    const QRect tab = tbsLPSet_LN.tabRect(1);
    QTest::mouseClick(&tbsLPSet_LN, Qt::LeftButton, {}, tab.center());
    EXPECT_EQ(log, (QStringList{"page 0", "LN_String"}));

    // A right click on the tabs is the control's mouse event.
    int button = 0;
    stbTab1.MouseUp = [&](int Button, int, float, float) { button = Button; };
    QTest::mouseClick(stbTab1.tabBar(), Qt::RightButton, {}, stbTab1.tabBar()->tabRect(1).center());
    EXPECT_EQ(button, vbRightButton);
    EXPECT_EQ(stbTab1.Tab(), 0);
}

// A page of tabbed pages or a tab of a tab strip does not change while the box being left refuses,
// whatever changes it: code, Ctrl+Tab and Ctrl+Shift+Tab, a click on a tab, the wheel over the tabs.
// One check a change, the change put back with no Click, the focus still in the box; once the box
// lets go, the same change goes through.
TEST_F(ControlsTest, APageDoesNotChangeAwayFromARefusedBoxByAnyMeans)
{
    Form f;
    f.resize(640, 480);
    TabPages pages{&f, 2};
    Move(pages, 0, 0, 6000, 3000);
    TextBox box{&pages.page(0)};
    Move(box, 150, 150, 1500, 300);
    TextBox beyond{&pages.page(1)};
    Move(beyond, 150, 150, 1500, 300);
    TabStrip strip{&f};
    Move(strip, 0, 3300, 6000, 450);
    strip.Add(QStringLiteral("a"), QStringLiteral("A"));
    strip.Add(QStringLiteral("b"), QStringLiteral("B"));
    int checks = 0;
    bool refuse = true;
    box.Validate = [&](bool &Cancel) {
        ++checks;
        Cancel = refuse;
    };
    QStringList clicks;
    pages.Click = [&] { clicks << QStringLiteral("pages %1").arg(pages.Tab()); };
    strip.Click = [&] { clicks << QStringLiteral("strip %1").arg(strip.selectedIndex()); };
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    box.SetFocus();
    QTest::qWait(5);
    ASSERT_EQ(QApplication::focusWidget(), &box);

    const auto wheel = [](QWidget *w, int delta) {
        const QPointF at = w->rect().center();
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(w, &e);
    };
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"code", [&] { pages.setTab(1); }},
        {"Ctrl+Tab", [&] { QTest::keyClick(&box, Qt::Key_Tab, Qt::ControlModifier); }},
        {"Ctrl+Shift+Tab", [&] { QTest::keyClick(&box, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"a click on a tab",
         [&] { QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(1).center()); }},
        {"the wheel over the tabs", [&] { wheel(pages.tabBar(), -120); }},
        {"code, on a tab strip", [&] { strip.select(2); }},
        {"the wheel over a tab strip", [&] { wheel(&strip, -120); }},
    };
    for (const auto &[how, change] : changes) {
        SCOPED_TRACE(how);
        checks = 0;
        clicks.clear();
        change();
        QTest::qWait(5);
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(pages.Tab(), 0);
        EXPECT_EQ(pages.currentWidget(), &pages.page(0));
        EXPECT_EQ(strip.selectedIndex(), 1);
        EXPECT_TRUE(clicks.isEmpty()) << clicks.join(u',').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), &box);
    }

    refuse = false;
    clicks.clear();
    QTest::keyClick(&box, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.Tab(), 1);
    EXPECT_EQ(pages.currentWidget(), &pages.page(1));
    strip.select(2);
    EXPECT_EQ(clicks, (QStringList{"pages 1", "strip 2"}));
}

TEST_F(ControlsTest, FocusToAHiddenOrDisabledControlDoesNothing)
{
    Window w;
    // Not shown yet: nothing happens.
    w.txtB.SetFocus();
    EXPECT_EQ(w.ActiveControl(), nullptr);

    w.showActive();
    w.txtA.SetFocus();
    EXPECT_EQ(w.take(), QStringList{"txtA.GotFocus"});
    w.txtB.hide();
    w.txtB.SetFocus();
    w.txtB.show();
    w.txtB.setEnabled(false);
    w.txtB.SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), &w.txtA);
    EXPECT_TRUE(w.take().isEmpty());

    w.txtB.setEnabled(true);
    w.txtB.SetFocus();
    EXPECT_EQ(w.take(), (QStringList{"txtA.Validate", "txtA.LostFocus", "txtB.GotFocus"}));
    EXPECT_EQ(w.ActiveControl(), &w.txtB);

    // Validate with Cancel keeps the focus where it was.
    w.cancelValidateOf = QStringLiteral("txtB");
    w.txtA.SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), &w.txtB);
    EXPECT_EQ(w.take(), QStringList{"txtB.Validate"});
}

TEST_F(ControlsTest, AControlDisabledWhileFocusedKeepsTheFocusWithoutEvents)
{
    // The save button's pattern: it disables itself, shows a message, and is enabled again. The
    // focus must not wander to the next box in the meantime, or clicking the button again would
    // read as leaving that box.
    Window w;
    w.showActive();
    w.txtB.SetFocus();
    w.take();
    w.txtB.setEnabled(false);
    EXPECT_TRUE(w.take().isEmpty());
    EXPECT_EQ(w.ActiveControl(), &w.txtB);
    EXPECT_NE(QApplication::focusWidget(), &w.cboA);
    EXPECT_NE(QApplication::focusWidget(), &w.txtA);

    w.txtB.setEnabled(true);
    w.txtB.SetFocus();
    EXPECT_TRUE(w.take().isEmpty());
    w.txtA.SetFocus();
    EXPECT_EQ(w.take(), (QStringList{"txtB.Validate", "txtB.LostFocus", "txtA.GotFocus"}));
}

TEST_F(ControlsTest, FocusEventsFollowTheFocusAcrossAComboBoxAndAKeyDownThatMovesIt)
{
    Window w;
    // The number box's pattern: the key handler moves the focus; LostFocus of the box runs during the move.
    w.txtA.KeyDown = [&](int &KeyCode, int) {
        if (KeyCode == vbKeyReturn) {
            w.log << QStringLiteral("txtA.KeyDown");
            w.cboA.SetFocus();
            w.log << QStringLiteral("txtA.KeyDown done");
        }
    };
    w.showActive();
    w.txtA.SetFocus();
    w.take();
    QTest::keyClick(&w.txtA, Qt::Key_Return);
    EXPECT_EQ(w.take(), (QStringList{"txtA.KeyDown", "txtA.Validate", "txtA.LostFocus", "cboA.GotFocus",
                                     "txtA.KeyDown done"}));
    // Typing inside the combo box's edit area is still the combo box's focus.
    QTest::keyClicks(&w.cboA, QStringLiteral("x"));
    EXPECT_EQ(w.take(), QStringList{"cboA.Change"});
}

TEST_F(ControlsTest, MouseEventsCarryButtonAndTwipsAndStayWithTheControl)
{
    Form f;
    f.resize(640, 480);
    PictureBoxControl picLB_Label{&f};
    Move(picLB_Label, 0, 0, 6000, 3000);
    Label lblKanjaNo{&picLB_Label, QStringLiteral("キー番号")};
    Move(lblKanjaNo, 300, 300, 1500, 300);
    CommandButton cmdLBPreView{&picLB_Label, QStringLiteral("ﾌﾟﾚﾋﾞｭｰ")};
    Move(cmdLBPreView, 300, 1200, 1500, 450);
    QStringList log;
    const auto mouseLog = [&](const QString &name) {
        return [&log, name](int Button, int Shift, float X, float Y) {
            log << QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(Button).arg(Shift).arg(X).arg(Y);
        };
    };
    picLB_Label.MouseUp = mouseLog(QStringLiteral("pic.Up"));
    lblKanjaNo.MouseDown = mouseLog(QStringLiteral("lbl.Down"));
    lblKanjaNo.MouseUp = mouseLog(QStringLiteral("lbl.Up"));
    lblKanjaNo.Click = [&] { log << QStringLiteral("lbl.Click"); };
    lblKanjaNo.DblClick = [&] { log << QStringLiteral("lbl.DblClick"); };
    cmdLBPreView.MouseUp = mouseLog(QStringLiteral("cmd.Up"));
    cmdLBPreView.Click = [&] { log << QStringLiteral("cmd.Click"); };
    f.show();
    ASSERT_DOUBLE_EQ(TwipsPerPixelX(), 15.0);

    QTest::mouseClick(&lblKanjaNo, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 5));
    EXPECT_EQ(log, (QStringList{"lbl.Down 2 1 150 75", "lbl.Up 2 1 150 75"}));
    log.clear();
    // A picture box counts from the corner of its drawing area, inside its border.
    QTest::mouseClick(&picLB_Label, Qt::RightButton, {}, QPoint(12, 7));
    EXPECT_EQ(log, QStringList{"pic.Up 2 0 150 75"});
    log.clear();
    // Right button on a button: its own MouseUp only, no click, nothing for the picture box under it.
    QTest::mouseClick(&cmdLBPreView, Qt::RightButton, {}, QPoint(2, 3));
    EXPECT_EQ(log, QStringList{"cmd.Up 2 0 30 45"});
    log.clear();
    QTest::mouseClick(&cmdLBPreView, Qt::LeftButton);
    doubleClick(&lblKanjaNo, QPoint(1, 1));
    EXPECT_EQ(log, (QStringList{"cmd.Up 1 0 735 210", "cmd.Click", "lbl.Down 1 0 15 15", "lbl.Up 1 0 15 15",
                                "lbl.Click", "lbl.DblClick", "lbl.Up 1 0 15 15"}));
}

TEST_F(ControlsTest, ScrollBarReportsOnThumbReleaseOnArrowsAndWhenSetByCode)
{
    Form f;
    VScrollBar vscSetNo{&f};
    vscSetNo.setRange(0, 4);
    vscSetNo.setSingleStep(2);
    vscSetNo.setPageStep(4);
    QList<int> changes;
    vscSetNo.Change = [&] { changes << vscSetNo.value(); };

    vscSetNo.setValue(2);
    vscSetNo.setValue(2);
    vscSetNo.setSliderDown(true); // dragging the thumb reports nothing yet
    vscSetNo.setSliderPosition(3);
    vscSetNo.setSliderPosition(4);
    EXPECT_EQ(changes, QList<int>{2});
    vscSetNo.setSliderDown(false);
    vscSetNo.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(changes, (QList<int>{2, 4, 2}));
}

TEST_F(ControlsTest, TimerTicksOnlyWhileEnabledWithAnInterval)
{
    Form f;
    Timer tmrTimer1{&f};
    int ticks = 0;
    tmrTimer1.Tick = [&] { ++ticks; };
    tmrTimer1.setEnabled(true); // interval 0: still
    EXPECT_FALSE(tmrTimer1.isActive());
    tmrTimer1.setEnabled(false);
    tmrTimer1.setInterval(10);
    EXPECT_FALSE(tmrTimer1.isActive());
    tmrTimer1.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, testing_support::awaited()));
    tmrTimer1.setEnabled(false);
    const int seen = ticks;
    QTest::qWait(50);
    EXPECT_EQ(ticks, seen);
}

TEST_F(ControlsTest, ListBoxClicksOnAChosenLineAndDoubleClicks)
{
    Form f;
    f.resize(640, 480);
    ListBox lstKanjaAll{&f};
    Move(lstKanjaAll, 0, 0, 4000, 3000);
    QStringList log;
    logClicks(lstKanjaAll, log);
    lstKanjaAll.AddItem(QStringLiteral("ｱｲｳ (0000000001 相生)"));
    lstKanjaAll.AddItem(QStringLiteral("ｶｷｸ (0000000002 柿木)"));
    lstKanjaAll.setListIndex(1);
    f.show();
    const QRect first = lstKanjaAll.visualItemRect(lstKanjaAll.item(0));
    doubleClick(lstKanjaAll.viewport(), first.center());
    lstKanjaAll.Clear();
    EXPECT_EQ(log, (QStringList{"Click 1", "Click 0", "DblClick 0"}));
    EXPECT_EQ(lstKanjaAll.listCount(), 0);
}

// A keyed list answers as the list box over a source of 10,000 lines, reading only the blocks
// of the lines it shows or is asked for; a source that has fewer lines by now leaves them empty.
TEST_F(ControlsTest, KeyedListReadsTheLinesItShowsAndClicksAsTheListBox)
{
    Form f;
    f.resize(640, 480);
    KeyedList lstKanjaAll{&f};
    Move(lstKanjaAll, 0, 0, 4000, 3000);
    QStringList log;
    logClicks(lstKanjaAll, log);
    constexpr int Lines = 10000, Given = 9990;
    QList<int> reads;
    lstKanjaAll.setLines(Lines, [&](int first, int count) {
        reads << first;
        std::vector<KeyedLine> lines;
        for (int i = first; i < std::min(first + count, Given); ++i)
            lines.push_back({QStringLiteral("line %1").arg(i), QStringLiteral("key %1").arg(i)});
        return lines;
    });
    EXPECT_EQ(reads, QList<int>{0});
    EXPECT_EQ(lstKanjaAll.listIndex(), -1);
    f.show();
    lstKanjaAll.viewport()->grab();
    EXPECT_EQ(reads, QList<int>{0});
    EXPECT_EQ(lstKanjaAll.listCount(), Lines);

    lstKanjaAll.setListIndex(1);
    QTest::keyClick(&lstKanjaAll, Qt::Key_End);
    QTest::keyClick(&lstKanjaAll, Qt::Key_Home);
    QTest::keyClick(&lstKanjaAll, Qt::Key_PageDown);
    const int page = lstKanjaAll.listIndex();
    EXPECT_GT(page, 1);
    EXPECT_EQ(lstKanjaAll.list(page), QStringLiteral("line %1").arg(page));
    EXPECT_EQ(lstKanjaAll.itemData(5000), QStringLiteral("key 5000"));
    EXPECT_EQ(lstKanjaAll.list(Lines - 1), QString());
    EXPECT_EQ(lstKanjaAll.itemData(Given - 1), QStringLiteral("key 9989"));
    EXPECT_THROW(lstKanjaAll.list(Lines), PlatformError);
    EXPECT_EQ(reads, (QList<int>{0, 5000 / 64 * 64, 9984}));
    EXPECT_EQ(lstKanjaAll.linesRead(), 64 + 16 + 64);

    const QModelIndex far = lstKanjaAll.model()->index(5000, 0);
    lstKanjaAll.scrollTo(far);
    doubleClick(lstKanjaAll.viewport(), lstKanjaAll.visualRect(far).center());
    lstKanjaAll.setListIndex(Lines); // outside the list: no line chosen
    EXPECT_EQ(lstKanjaAll.listIndex(), -1);
    lstKanjaAll.setListIndex(3);
    lstKanjaAll.Clear();
    EXPECT_EQ(log, (QStringList{"Click 1", QStringLiteral("Click %1").arg(Lines - 1), "Click 0",
                                QStringLiteral("Click %1").arg(page), "Click 5000", "DblClick 5000", "Click 3"}));
    EXPECT_EQ(lstKanjaAll.listCount(), 0);
    EXPECT_EQ(lstKanjaAll.listIndex(), -1);
}

TEST_F(ControlsTest, InputMethodModeStaysWithTheBox)
{
    Form f;
    TextBox txtKanjaNo{&f};
    ComboBox cboShikibetsuIn{&f};
    setIMEMode(txtKanjaNo, 3);
    EXPECT_FALSE(txtKanjaNo.testAttribute(Qt::WA_InputMethodEnabled));
    txtKanjaNo.setLocked(true);
    txtKanjaNo.setLocked(false);
    EXPECT_FALSE(txtKanjaNo.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(imeMode(txtKanjaNo), 3);
    setIMEMode(txtKanjaNo, 4);
    EXPECT_TRUE(txtKanjaNo.testAttribute(Qt::WA_InputMethodEnabled));
    setIMEMode(cboShikibetsuIn, 3);
    EXPECT_FALSE(cboShikibetsuIn.lineEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    setIMEMode(cboShikibetsuIn, 8);
    EXPECT_TRUE(cboShikibetsuIn.lineEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(cboShikibetsuIn.lineEdit()->inputMethodHints(), Qt::ImhPreferLatin);
}

// Every mode's width, whatever the input method sends; what has no form of that width stays for
// the box's check to refuse.
TEST(IMEModeWidth, EachModeHasItsWidth)
{
    const struct {
        int mode;
        const char *in, *out;
    } cases[] = {
        {3, "１２３ＡＢｃ　", "123ABc "},
        {6, "たなか　ハナコ", "ﾀﾅｶ ﾊﾅｺ"},
        {6, "ガパヴ", "ｶﾞﾊﾟｳﾞ"},     // voiced kana as kana and mark
        {8, "ー・「」。", "ｰ･｢｣｡"},
        {2, "漢字ゎ", "漢字ヮ"},      // no half-width form: left for the check
        {4, "ﾀﾅｶ ｶﾞ12ab", "タナカ　ガ１２ａｂ"},
        {5, "ﾊﾟｰﾄ", "パート"},
        {7, "A-1", "Ａ－１"},
        {0, "１ｱ", "１ｱ"},
        {1, "１ｱ", "１ｱ"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toIMEModeWidth(QString::fromUtf8(c.in), c.mode), QString::fromUtf8(c.out)) << c.mode << " " << c.in;
}

// Committed text and typed keys take the box's width before KeyPress sees them; a combo box types
// through its inner line edit the same way.
TEST_F(ControlsTest, InputEntersTheBoxInTheWidthOfItsMode)
{
    Window w;
    w.showActive();
    setIMEMode(w.txtA, 6);
    w.txtA.SetFocus();
    QString seen;
    w.txtA.KeyPress = [&](int &KeyAscii) { seen += QChar(KeyAscii); };
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("がっこう"));
    QApplication::sendEvent(&w.txtA, &commit);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ｚ"));
    QApplication::sendEvent(&w.txtA, &key);
    QTest::keyClick(&w.txtA, Qt::Key_Backspace); // control keys keep their meaning
    EXPECT_EQ(w.txtA.text(), QStringLiteral("ｶﾞｯｺｳ"));
    EXPECT_EQ(seen, QStringLiteral("ｶﾞｯｺｳZ\b"));

    ComboBox combo{&w};
    combo.show();
    setIMEMode(combo, 3);
    combo.SetFocus();
    QInputMethodEvent number;
    number.setCommitString(QStringLiteral("１２"));
    QApplication::sendEvent(&combo, &number);
    EXPECT_EQ(combo.text(), QStringLiteral("12"));
}
