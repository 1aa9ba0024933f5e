// Windows: default and cancel buttons, menus, pop-ups, tool and status bars, modal showing,
// positions in twips and the busy pointer.
#include "support/fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "platform/ui/forms.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

void showActive(Form &f)
{
    f.resize(640, 480);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
}

// The date dialog's shape: a box, a default button and a cancel button.
class DateDialog : public Form {
public:
    DateDialog()
    {
        txtLDate.KeyDown = [this](int &KeyCode, int) { log << QStringLiteral("KeyDown %1").arg(KeyCode); };
        cmdLDateOK.Click = [this] { log << QStringLiteral("OK"); };
        cmdLDateHide.Click = [this] { log << QStringLiteral("Hide"); };
        Move(cmdLDateOK, 0, 600, 1200, 400);
        Move(cmdLDateHide, 1500, 600, 1200, 400);
    }
    TextBox txtLDate{this};
    CommandButton cmdLDateOK{this, QStringLiteral("確定")};
    CommandButton cmdLDateHide{this, QStringLiteral("戻る")};
    QStringList log;
};

class FormsTest : public SoltenaTest {};

} // namespace

TEST_F(FormsTest, EnterPressesTheDefaultButtonOnlyWhileThereIsAUsableOne)
{
    DateDialog d;
    showActive(d);
    d.txtLDate.SetFocus();

    // No default button: Enter reaches the box.
    QTest::keyClick(&d.txtLDate, Qt::Key_Return);
    EXPECT_EQ(d.log, QStringList{"KeyDown 13"});

    d.setDefaultButton(&d.cmdLDateOK);
    d.setCancelButton(&d.cmdLDateHide);
    d.log.clear();
    QTest::keyClick(&d.txtLDate, Qt::Key_Return);
    QTest::keyClick(&d.txtLDate, Qt::Key_Escape);
    EXPECT_EQ(d.log, (QStringList{"OK", "Hide"}));

    // A disabled default button presses nothing; the key goes to the box again.
    d.cmdLDateOK.setEnabled(false);
    d.log.clear();
    QTest::keyClick(&d.txtLDate, Qt::Key_Return);
    EXPECT_EQ(d.log, QStringList{"KeyDown 13"});

    // A focused button takes Enter itself.
    d.cmdLDateHide.SetFocus();
    d.log.clear();
    QTest::keyClick(&d.cmdLDateHide, Qt::Key_Return);
    EXPECT_EQ(d.log, QStringList{"Hide"});
}

TEST_F(FormsTest, MenusKeepAccessKeysArraysAndWindowWideShortcuts)
{
    Form f;
    MenuItem mnuFile{f, QStringLiteral("ﾌｧｲﾙ(&F)")};
    MenuItem mnuFileLabelPrint{mnuFile, QStringLiteral("ラベル/名刺 印刷")};
    MenuItem mnuSep2{mnuFile, QStringLiteral("-")};
    MenuItem mnuSep3{mnuFile, QStringLiteral("-")};
    MenuItem mnuFileExit{mnuFile, QStringLiteral("終了(&X)")};
    ControlArray<MenuItem> mnuFileKanjaReadHistory;
    for (int i = 0; i < 3; ++i)
        mnuFileKanjaReadHistory.Load(i, mnuFile, QString(), &mnuSep3);
    MenuItem mnuHelp{f, QStringLiteral("ﾍﾙﾌﾟ(&H)")};
    MenuItem mnuHelpContents{mnuHelp, QStringLiteral("目次(&C)")};
    mnuHelpContents.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    TextBox txtKanjaNo{&f};

    const auto actions = mnuFile.submenu().actions();
    ASSERT_EQ(actions.size(), 7);
    EXPECT_EQ(actions[1], &mnuSep2.action());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[1]->text().isEmpty()); // no "-" printed beside the line
    EXPECT_EQ(mnuSep2.caption(), QStringLiteral("-"));
    EXPECT_EQ(actions[2], &mnuFileKanjaReadHistory(0).action());
    EXPECT_EQ(actions[4], &mnuFileKanjaReadHistory(2).action());
    EXPECT_EQ(actions[5], &mnuSep3.action());
    EXPECT_EQ(actions[6], &mnuFileExit.action());
    EXPECT_EQ(f.menuBar()->actions().first()->text(), QStringLiteral("ﾌｧｲﾙ(&F)"));

    QStringList log;
    mnuFileKanjaReadHistory.Click = [&](int Index) { log << QStringLiteral("history %1").arg(Index); };
    mnuHelpContents.Click = [&] { log << QStringLiteral("help"); };
    mnuFileKanjaReadHistory(1).setCaption(QStringLiteral(" 2.  0000000002  柿木"));
    mnuFileKanjaReadHistory(1).action().trigger();

    // Ctrl+C in a text box is the menu's shortcut, not a copy.
    showActive(f);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    txtKanjaNo.setText(QStringLiteral("0000000001"));
    txtKanjaNo.selectAll();
    txtKanjaNo.SetFocus();
    QTest::keyClick(&txtKanjaNo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList{"history 1", "help"}));
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    // With the entry disabled the box copies as usual.
    mnuHelpContents.setEnabled(false);
    QTest::keyClick(&txtKanjaNo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "0000000001");
}

TEST_F(FormsTest, PopUpMenusAreAnsweredLikeBoxesInTests)
{
    Form f;
    MenuItem popmnuParaSet{f, QStringLiteral("★ﾊﾟﾗﾒｰﾀ設定ﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰ")};
    popmnuParaSet.setVisible(false);
    MenuItem popmnuLPSet_KanjaNo_Parent{popmnuParaSet, QStringLiteral("★キー番号")};
    MenuItem popmnuLPSet_KanjaNo{popmnuLPSet_KanjaNo_Parent, QStringLiteral("キー番号パラメータ設定...")};
    int clicks = 0;
    popmnuLPSet_KanjaNo.Click = [&] { ++clicks; };

    boxes.expectDialog(QStringLiteral("popupmenu"), QStringLiteral("キー番号パラメータ設定..."), QStringLiteral("★キー番号"))
        .expectDialog(QStringLiteral("popupmenu"), QVariant(), QStringLiteral("★キー番号"));
    f.PopupMenu(popmnuLPSet_KanjaNo_Parent);
    f.PopupMenu(popmnuLPSet_KanjaNo_Parent); // closed without a choice
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(boxes.log().front().value.toStringList(), QStringList{"キー番号パラメータ設定..."});
    EXPECT_FALSE(f.menuBar()->actions().first()->isVisible());
}

TEST_F(FormsTest, ToolbarButtonsAreKeyedAndStatusPanelsCountFromOne)
{
    Form f;
    Toolbar tbrBar0{f};
    tbrBar0.Add(QStringLiteral("tbrCurrent"), QStringLiteral("開く"));
    tbrBar0.AddPlaceholder();
    tbrBar0.Add(QStringLiteral("tbrWrite"), QStringLiteral("保存"));
    StatusBar sbrBar0{f, 2};
    QStringList keys;
    tbrBar0.ButtonClick = [&](const QString &Key) { keys << Key; };

    EXPECT_EQ(tbrBar0.button(QStringLiteral("tbrWrite")).toolTip(), "保存");
    tbrBar0.button(QStringLiteral("tbrWrite")).trigger();
    tbrBar0.button(QStringLiteral("tbrCurrent")).setEnabled(false);
    tbrBar0.button(QStringLiteral("tbrCurrent")).trigger();
    EXPECT_EQ(keys, QStringList{"tbrWrite"});
    EXPECT_THROW(tbrBar0.button(QStringLiteral("tbrNone")), PlatformError);

    sbrBar0.setPanelText(1, QStringLiteral("プリンタが正しく設定されていません"));
    EXPECT_EQ(sbrBar0.panelText(1), "プリンタが正しく設定されていません");
    EXPECT_EQ(sbrBar0.panelText(2), "");
    EXPECT_THROW(sbrBar0.setPanelText(3, {}), PlatformError);
}

TEST_F(FormsTest, ModalWindowsRunThroughTheRunnerAndUnloadMayBeCancelled)
{
    class Designer : public Form {
    public:
        void Form_Unload(int &Cancel) override
        {
            ++unloads;
            Cancel = refuse;
        }
        CommandButton cmdLPS_Cancel{this, QStringLiteral("ｷｬﾝｾﾙ")};
        int unloads = 0;
        int refuse = 0;
    } d;
    d.cmdLPS_Cancel.Click = [&] { d.Unload(); };

    bool sawItShown = false;
    setModalRunner([&](Form &f) {
        sawItShown = f.isVisible() && f.windowModality() == Qt::ApplicationModal;
        d.refuse = 1;
        d.cmdLPS_Cancel.click(); // refused: stays open
        EXPECT_TRUE(f.isVisible());
        d.refuse = 0;
        d.cmdLPS_Cancel.click();
    });
    d.ShowModal();
    EXPECT_TRUE(sawItShown);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.unloads, 2);

    // Without a runner a scripted test must expect the window.
    setModalRunner({});
    d.setWindowTitle(QStringLiteral("印刷フォーマット設定"));
    boxes.expectDialog(QStringLiteral("modal"), QVariant(), QStringLiteral("印刷フォーマット設定"));
    d.ShowModal();
}

// Ctrl+X and Ctrl+C are the main window's menu shortcuts over its own boxes, and nothing else's: in
// another window, shown modally over it or beside it, a text box or an editable combo cuts and
// copies its selected text, and another control takes neither key; no window closes and no menu
// entry runs.
TEST_F(FormsTest, TheMainWindowsShortcutsAreItsOwnAndEveryOtherWindowKeepsItsEditingKeys)
{
    struct Other : Form {
        explicit Other(QStringList &log) : log_(log) { setWindowTitle(QStringLiteral("other")); }
        void Form_Unload(int &) override { log_ << QStringLiteral("closed"); }
        TextBox txtBox{this};
        ComboBox cboBox{this};
        CommandButton cmdOK{this, QStringLiteral("ＯＫ")};
        QStringList &log_;
    };
    QStringList log;
    Form main;
    MenuItem mnuFile{main, QStringLiteral("ﾌｧｲﾙ(&F)")};
    MenuItem mnuFileExit{mnuFile, QStringLiteral("終了(&X)")};
    mnuFileExit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuFileExit.Click = [&] { log << QStringLiteral("exit"); };
    MenuItem mnuHelp{main, QStringLiteral("ﾍﾙﾌﾟ(&H)")};
    MenuItem mnuHelpContents{mnuHelp, QStringLiteral("目次(&C)")};
    mnuHelpContents.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuHelpContents.Click = [&] { log << QStringLiteral("help"); };
    TextBox txtKanjaNo{&main};
    ASSERT_NO_FATAL_FAILURE(showActive(main));
    Other other(log);
    Move(other.cboBox, 0, 600, 1500, 300);
    Move(other.cmdOK, 0, 1200, 1500, 400);

    enum class Where { Main, Modal, Beside };
    enum class What { TextBox, Combo, Button };
    const struct {
        const char *what;
        Where where;
        What control;
        Qt::Key key;
        QStringList logged;
        QString left, clipboard; // the box's text afterwards, the clipboard's
    } cases[] = {
        {"main window, Ctrl+X in its box", Where::Main, What::TextBox, Qt::Key_X, {"exit"}, "abc", "before"},
        {"main window, Ctrl+C in its box", Where::Main, What::TextBox, Qt::Key_C, {"help"}, "abc", "before"},
        {"modal window, Ctrl+X in a text box", Where::Modal, What::TextBox, Qt::Key_X, {}, "", "abc"},
        {"modal window, Ctrl+C in a text box", Where::Modal, What::TextBox, Qt::Key_C, {}, "abc", "abc"},
        {"modal window, Ctrl+X in an editable combo", Where::Modal, What::Combo, Qt::Key_X, {}, "", "abc"},
        {"modal window, Ctrl+X on a button", Where::Modal, What::Button, Qt::Key_X, {}, "abc", "before"},
        {"window beside, Ctrl+X in a text box", Where::Beside, What::TextBox, Qt::Key_X, {}, "", "abc"},
        {"window beside, Ctrl+X in an editable combo", Where::Beside, What::Combo, Qt::Key_X, {}, "", "abc"},
        {"window beside, Ctrl+X on a button", Where::Beside, What::Button, Qt::Key_X, {}, "abc", "before"},
        {"window beside, Ctrl+C on a button", Where::Beside, What::Button, Qt::Key_C, {}, "abc", "before"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        const auto press = [&](Form &window) {
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QLineEdit *box = &txtKanjaNo;
            if (&window == &other)
                box = c.control == What::Combo ? other.cboBox.lineEdit() : static_cast<QLineEdit *>(&other.txtBox);
            box->setText(QStringLiteral("abc"));
            box->selectAll();
            QWidget *target = c.control == What::Button && &window == &other ? static_cast<QWidget *>(&other.cmdOK)
                              : c.control == What::Combo && &window == &other ? static_cast<QWidget *>(&other.cboBox)
                                                                              : box;
            target->setFocus();
            QTest::keyClick(target, c.key, Qt::ControlModifier);
            EXPECT_EQ(box->text(), c.left);
            EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
            EXPECT_TRUE(window.isVisible());
        };
        switch (c.where) {
        case Where::Main: press(main); break;
        case Where::Modal:
            setModalRunner([&](Form &f) { press(f); });
            other.ShowModal();
            setModalRunner({});
            break;
        case Where::Beside:
            other.resize(320, 200);
            other.Show();
            press(other);
            other.hide();
            break;
        }
        EXPECT_EQ(log, c.logged);
    }
}

// The end of a program takes down every window still made, the newest first, a window held by
// another with it; a dialog shown over one (it lives on the stack of the event the end came
// from) leaves its window instead of being deleted with it.
TEST_F(FormsTest, ReleasingTheWindowsTakesDownEveryWindowButNoDialogShownOverOne)
{
    struct Logged : Form {
        Logged(QStringList &log, const QString &name, QWidget *parent = nullptr) : Form(parent), log_(log), name_(name) {}
        ~Logged() override { log_ << name_; }
        QStringList &log_;
        QString name_;
    };
    QStringList gone;
    QPointer<Form> first = new Logged(gone, QStringLiteral("first"));
    QPointer<Form> second = new Logged(gone, QStringLiteral("second"));
    QPointer<Form> held = new Logged(gone, QStringLiteral("held"), first);
    QDialog dialog(second);
    releaseWindows();
    EXPECT_EQ(gone, (QStringList{QStringLiteral("held"), QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_TRUE(first.isNull() && second.isNull() && held.isNull());
    EXPECT_EQ(dialog.parent(), nullptr);
    releaseWindows(); // nothing is left to take down
    EXPECT_EQ(gone.size(), 3);
}

TEST_F(FormsTest, PositionsAndSizesAreTwipsThroughOneScreenRule)
{
    Form f;
    Frame fraNP_Input{&f};
    TextBox txtSetNoIn{&fraNP_Input};
    Move(fraNP_Input, 1500, 300, 4500, 3000);
    setLeft(txtSetNoIn, 600 + 15);
    setTop(txtSetNoIn, 300 - 40);
    setWidth(txtSetNoIn, 600);
    setHeight(txtSetNoIn, 330);
    EXPECT_EQ(fraNP_Input.geometry(), QRect(100, 20, 300, 200));
    EXPECT_EQ(txtSetNoIn.geometry(), QRect(41, 17, 40, 22));
    EXPECT_DOUBLE_EQ(Left(txtSetNoIn), 615);
    EXPECT_DOUBLE_EQ(Width(fraNP_Input), 4500);

    // A window is placed and sized by its frame; its scale is the client area under the bars.
    StatusBar sbrBar0{f, 1};
    Move(f, 1440, 720, 9000, 6000);
    f.show();
    EXPECT_DOUBLE_EQ(Left(f), 1440);
    EXPECT_DOUBLE_EQ(Top(f), 720);
    EXPECT_DOUBLE_EQ(Width(f), 9000);
    EXPECT_DOUBLE_EQ(Height(f), 6000);
    EXPECT_LT(ScaleHeight(f), 6000);
    EXPECT_GT(ScreenWidth(), 0);
}

// A window larger than the screen's free area is sized to it and scrolls its content, which keeps the
// size the program gave the window, the focus staying where it was; kept off a rectangle that must
// stay in sight (another window's status bar), it takes the part of the area beside it that shows
// most of it. Sized again by the program to what fits, it shows its content whole.
TEST_F(FormsTest, AWindowLargerThanTheScreenIsSizedToItAndScrollsItsContent)
{
    Form f;
    TextBox box{&f};
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    box.setFocus();
    const QRect area = availableArea(f);
    Move(f, 0, 0, toTwipsX(area.width() * 2), toTwipsY(area.height() + 100));
    const QSize whole = f.size();
    keepOnScreen(f);
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_EQ(f.client().size(), whole);
    ASSERT_TRUE(f.contentScroller());
    EXPECT_TRUE(f.contentScroller()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(f.contentScroller()->verticalScrollBar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &box);
    EXPECT_DOUBLE_EQ(ScaleWidth(f), toTwipsX(whole.width()));

    const QRect bar(area.left(), area.top(), area.width(), area.height() / 3);
    keepOnScreenClearOf(f, bar);
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_FALSE(f.frameGeometry().intersects(bar));
    EXPECT_EQ(f.frameGeometry().bottom(), area.bottom());
    EXPECT_EQ(f.client().size(), whole);

    Move(f, 0, 0, toTwipsX(200), toTwipsY(150));
    const QSize small = f.size();
    keepOnScreenClearOf(f, bar);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.size(), small);
    EXPECT_EQ(f.client().size(), small);
    EXPECT_FALSE(f.contentScroller()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(f.frameGeometry().intersects(bar));
}

// A window placed before it is first shown keeps the inner size it was given; a side asked for
// by its frame size gets exactly that once the frame is known.
TEST_F(FormsTest, AWindowPlacedBeforeItIsShownKeepsItsSize)
{
    Form placed;
    placed.resize(300, 200);
    setLeft(placed, 1500);
    setTop(placed, 750);
    placed.show();
    EXPECT_EQ(placed.size(), QSize(300, 200));
    EXPECT_EQ(placed.frameGeometry().topLeft(), QPoint(100, 50));

    Form sized;
    sized.resize(300, 200);
    setWidth(sized, 6000);
    setLeft(sized, 0);
    sized.show();
    EXPECT_DOUBLE_EQ(Width(sized), 6000);
    EXPECT_EQ(sized.height(), 200);
}

TEST_F(FormsTest, BusyPointerIsASettingNotAStack)
{
    setScreenMousePointer(vbHourglass);
    setScreenMousePointer(vbHourglass);
    EXPECT_EQ(screenMousePointer(), vbHourglass);
    setScreenMousePointer(vbDefault);
    EXPECT_EQ(screenMousePointer(), vbDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FormsTest, ControlColoursAreColourNumbers)
{
    EXPECT_EQ(toColorNumber(QColor(0, 0x80, 0)), 0x00008000);
    EXPECT_EQ(toColorNumber(QColor(0xC0, 0xFF, 0xC0)), 0x00C0FFC0);
    Label lbl{nullptr};
    setForeColor(lbl, 0x00FFFFFF);
    setBackColor(lbl, 0);
    EXPECT_EQ(foreColor(lbl), 0x00FFFFFF);
    EXPECT_EQ(backColor(lbl), 0);
}
