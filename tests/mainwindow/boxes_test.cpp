#include "main_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>

#include "mainwindow/FindList.h"
#include "mainwindow/KanjaRead.h"

using namespace main_testing;

namespace {

class BoxesTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        storePatient(QStringLiteral("5"), QStringLiteral("ｱ"), QStringLiteral("甲"), QDateTime::currentDateTime());
        frmMain().show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frmMain()));
    }
    static QWidget *focused()
    {
        QTest::qWait(5);
        return QApplication::focusWidget();
    }
    void key(platform::TextBox &box, int code)
    {
        int k = code;
        box.KeyDown(k, 0);
    }
    // The clerk types a number into the number box and presses a key there.
    void numberKey(const QString &number, int code)
    {
        FrmMain &m = frmMain();
        m.txtKanjaNo.SetFocus();
        focused();
        m.txtKanjaNo.setText(number);
        key(m.txtKanjaNo, code);
    }
    // What an input method sends: text it commits, text it still composes, and plain typed keys.
    static void commit(QWidget &box, const QString &text)
    {
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(&box, &e);
    }
    static void compose(QWidget &box, const QString &text)
    {
        QInputMethodEvent e(text, {{QInputMethodEvent::Cursor, int(text.size()), 1, QVariant()}});
        QCoreApplication::sendEvent(&box, &e);
    }
    static void type(QWidget &box, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&box, &press);
        }
    }
    static QRect cursorOf(QWidget &box) { return box.inputMethodQuery(Qt::ImCursorRectangle).toRect(); }
};

// Enter opens a stored patient and moves on; leaving the box with the open number in it, as typed
// or as shown, puts it back as shown and opens nothing again; leaving it with another number opens
// that one, as Enter does.
TEST_F(BoxesTest, EnterOpensAndMovesOnAndLeavingOpensOnlyAnotherNumber)
{
    FrmMain &m = frmMain();
    m.txtKanjaNo.SetFocus();
    ASSERT_EQ(focused(), &m.txtKanjaNo);
    m.txtKanjaNo.setText(QStringLiteral("5"));
    key(m.txtKanjaNo, platform::vbKeyReturn);
    EXPECT_EQ(focused(), &m.txtKanjaKanaName);
    EXPECT_EQ(KanjaMode, KanjaMode_Stored);
    EXPECT_EQ(KanjaReadPending, -1); // the open and its move are over: leaving the box reads it again

    m.txtKanjaName.setText(QStringLiteral("甲二"));
    m.txtKanjaNo.SetFocus();
    focused();
    m.txtKanjaNo.setText(QStringLiteral("5"));
    m.txtKanjaKanaName.SetFocus();
    focused();
    EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("0000000005"));
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("甲二"));
    m.txtKanjaName.setText(QStringLiteral("甲"));

    m.txtKanjaNo.SetFocus();
    focused();
    m.txtKanjaNo.setText(QStringLiteral("6"));
    m.txtKanjaKanaName.SetFocus();
    focused();
    EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("0000000006"));
    EXPECT_EQ(KanjaMode, KanjaMode_New);

    // A new number read with Enter is read again when the box is left after a change.
    m.txtKanjaNo.SetFocus();
    focused();
    m.txtKanjaNo.setText(QStringLiteral("7"));
    key(m.txtKanjaNo, platform::vbKeyReturn);
    EXPECT_EQ(KanjaMode, KanjaMode_New);
    EXPECT_EQ(KanjaReadPending, -1);
    m.txtKanjaNo.SetFocus();
    focused();
    m.txtKanjaNo.setText(QStringLiteral("8"));
    m.txtKanjaName.SetFocus();
    focused();
    EXPECT_EQ(KanjaRecord.KanjaNo, QStringLiteral("0000000008"));
}

// Up opens and stays; at access level 1 Enter opens and stays too.
TEST_F(BoxesTest, UpAndTheReadOnlyLevelKeepTheFocusInTheNumberBox)
{
    FrmMain &m = frmMain();
    m.txtKanjaNo.SetFocus();
    focused();
    m.txtKanjaNo.setText(QStringLiteral("5"));
    key(m.txtKanjaNo, platform::vbKeyUp);
    EXPECT_EQ(focused(), &m.txtKanjaNo);
    EXPECT_EQ(KanjaMode, KanjaMode_Stored);

    UpdateMode = 1;
    m.txtKanjaNo.setText(QStringLiteral("5"));
    key(m.txtKanjaNo, platform::vbKeyReturn);
    EXPECT_EQ(focused(), &m.txtKanjaNo);
    EXPECT_TRUE(m.txtKanjaName.isLocked());
}

// Enter in the name box moves into the input window's page; with nothing open there, it stays.
TEST_F(BoxesTest, NameBoxPassesTheFocusToTheInputWindowsPage)
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    li.show();
    openNumber(QStringLiteral("5"));
    li.stbTab1.setTab(2);
    m.txtKanjaName.SetFocus();
    focused();
    key(m.txtKanjaName, platform::vbKeyReturn);
    EXPECT_EQ(focused(), &li.txtSetNoIn);

    li.stbTab1.setTab(0);
    for (QWidget *w : li.kihonFields())
        w->setEnabled(false);
    li.txtKanjaBirthDate.setLocked(true);
    m.txtKanjaName.SetFocus();
    focused();
    key(m.txtKanjaName, platform::vbKeyReturn);
    EXPECT_EQ(focused(), &m.txtKanjaName);
}

// Whatever width the input method sends, each box takes it in the width its mode asks for: the
// number half-width, the kana name half-width katakana (a voiced kana as two characters), the name
// full-width; and the kana name saved is the one shown and checked.
TEST_F(BoxesTest, EachBoxTakesInputInTheWidthOfItsModeAndTheKanaNameIsStoredAsShown)
{
    FrmMain &m = frmMain();
    m.txtKanjaNo.SetFocus();
    focused();
    commit(m.txtKanjaNo, QStringLiteral("１２"));
    type(m.txtKanjaNo, QStringLiteral("３"));
    EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("123"));
    key(m.txtKanjaNo, platform::vbKeyReturn);
    ASSERT_EQ(KanjaMode, KanjaMode_New);
    ASSERT_EQ(focused(), &m.txtKanjaKanaName);

    commit(m.txtKanjaKanaName, QStringLiteral("たなか"));
    type(m.txtKanjaKanaName, QStringLiteral("　"));
    commit(m.txtKanjaKanaName, QStringLiteral("ハナコ"));
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ﾀﾅｶ ﾊﾅｺ"));
    commit(m.txtKanjaKanaName, QStringLiteral("ガ"));
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ﾀﾅｶ ﾊﾅｺｶﾞ"));
    m.txtKanjaKanaName.backspace();
    m.txtKanjaKanaName.backspace();
    key(m.txtKanjaKanaName, platform::vbKeyReturn);
    ASSERT_EQ(focused(), &m.txtKanjaName);

    commit(m.txtKanjaName, QStringLiteral("田中ﾊﾅｺ"));
    type(m.txtKanjaName, QStringLiteral("2"));
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("田中ハナコ２"));

    m.cmdWrite_Click();
    ASSERT_TRUE(KanjaRecordRead_Sub(QStringLiteral("123")));
    EXPECT_EQ(KanjaRecord.KanjaKanaName, QStringLiteral("ﾀﾅｶ ﾊﾅｺ"));
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("田中ハナコ２"));
}

// A kana name that reached the box in another width (pasted) is checked and stored in the box's
// width: the check never passes one text while another is saved; what cannot be made half-width
// kana is refused and nothing is stored.
TEST_F(BoxesTest, WhatTheKanaCheckAcceptsIsWhatIsStored)
{
    FrmMain &m = frmMain();
    numberKey(QStringLiteral("124"), platform::vbKeyReturn);
    ASSERT_EQ(KanjaMode, KanjaMode_New);
    m.txtKanjaName.setText(QStringLiteral("田中花子"));

    m.txtKanjaKanaName.setText(QStringLiteral("田中"));
    boxes.expect(QStringLiteral("「カナ氏名」に半角のｱﾙﾌｧﾍﾞｯﾄ･数字･ｶﾅを入力して下さい"), platform::vbOK, MsgTitleNormal);
    m.cmdWrite_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("124")), 0);

    m.txtKanjaKanaName.setText(QStringLiteral("ﾀﾅｶ　ハナコ"));
    m.cmdWrite_Click();
    ASSERT_TRUE(KanjaRecordRead_Sub(QStringLiteral("124")));
    EXPECT_EQ(KanjaRecord.KanjaKanaName, QStringLiteral("ﾀﾅｶ ﾊﾅｺ"));
}

// A save refused for a box of the input window on a page not in front shows that page, the box
// holding the focus of its window for the clerk to mend; nothing is stored.
TEST_F(BoxesTest, ASaveRefusedForABoxOnAnotherPageShowsThatPageAndBox)
{
    FrmMain &m = frmMain();
    FrmLabelInput &input = frmLabelInput();
    input.show();
    numberKey(QStringLiteral("126"), platform::vbKeyReturn);
    ASSERT_EQ(KanjaMode, KanjaMode_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ﾀﾅｶ"));
    m.txtKanjaName.setText(QStringLiteral("田中"));
    input.txtKanjaBirthDate.setText(QStringLiteral("2099/1/1"));
    input.stbTab1.setTab(1);
    ASSERT_EQ(input.stbTab1.Tab(), 1);
    boxes.expect(QStringLiteral("「") + inilblKanjaBirthDateCaption + QStringLiteral("」は，今日以前の日付を入力して下さい。"),
                 platform::vbOK, MsgTitleNormal);
    m.cmdWrite_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("126")), 0);
    EXPECT_EQ(input.stbTab1.Tab(), 0);
    EXPECT_TRUE(input.txtKanjaBirthDate.isVisible());
    EXPECT_EQ(input.focusWidget(), &input.txtKanjaBirthDate);
}

// Text still being composed is dropped when code moves the focus or a patient is loaded, so it can
// never be committed into another box.
TEST_F(BoxesTest, ACompositionIsDroppedWhenCodeMovesTheFocusOrLoadsAPatient)
{
    FrmMain &m = frmMain();
    m.txtKanjaNo.SetFocus();
    focused();
    const QRect idle = cursorOf(m.txtKanjaNo);
    compose(m.txtKanjaNo, QStringLiteral("１２３"));
    ASSERT_NE(cursorOf(m.txtKanjaNo), idle);
    m.txtKanjaKanaName.SetFocus();
    ASSERT_EQ(focused(), &m.txtKanjaKanaName);
    EXPECT_EQ(cursorOf(m.txtKanjaNo), idle);
    EXPECT_EQ(m.txtKanjaNo.text(), QString());

    compose(m.txtKanjaKanaName, QStringLiteral("ﾔﾏ"));
    QString five = QStringLiteral("5");
    ASSERT_EQ(KanjaRead_Sub(five), KanjaRead_Stored);
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ｱ"));
    // Ending a composition now would move the cursor back only if one were still shown.
    const QRect loaded = cursorOf(m.txtKanjaKanaName);
    compose(m.txtKanjaKanaName, QString());
    EXPECT_EQ(cursorOf(m.txtKanjaKanaName), loaded);
}

// The kana name is stored in half-width as the clerk typed it: small kana and the long-sound mark
// stay. Characters that have no half-width kana form are refused, never cut away. The search form
// serves only to find the name.
TEST_F(BoxesTest, AKanaNameIsStoredAsTypedAndFoundByItsSearchForm)
{
    FrmMain &m = frmMain();
    numberKey(QStringLiteral("124"), platform::vbKeyReturn);
    ASSERT_EQ(KanjaMode, KanjaMode_New);
    m.txtKanjaName.setText(QStringLiteral("鈴木一郎"));

    m.txtKanjaKanaName.setText(QStringLiteral("ｽｽﾞｷ 一郎"));
    const QString refused = QStringLiteral("「カナ氏名」に半角のｱﾙﾌｧﾍﾞｯﾄ･数字･ｶﾅを入力して下さい");
    boxes.expect(refused, platform::vbOK, MsgTitleNormal);
    key(m.txtKanjaKanaName, platform::vbKeyReturn);
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ｽｽﾞｷ 一郎"));
    boxes.expect(refused, platform::vbOK, MsgTitleNormal);
    m.cmdWrite_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("124")), 0);
    // Marks alone are no name.
    m.txtKanjaKanaName.setText(QStringLiteral("ｰｰ"));
    boxes.expect(refused, platform::vbOK, MsgTitleNormal);
    key(m.txtKanjaKanaName, platform::vbKeyReturn);
    boxes.verifyAllShown();

    m.txtKanjaKanaName.setText(QStringLiteral("じゅーりがきゃっぷ"));
    key(m.txtKanjaKanaName, platform::vbKeyReturn);
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ｼﾞｭｰﾘｶﾞｷｬｯﾌﾟ"));
    m.cmdWrite_Click();
    ASSERT_TRUE(KanjaRecordRead_Sub(QStringLiteral("124")));
    EXPECT_EQ(KanjaRecord.KanjaKanaName, QStringLiteral("ｼﾞｭｰﾘｶﾞｷｬｯﾌﾟ"));

    // Found by what the clerk types, with or without the small kana and the mark, in either mode.
    for (const int16_t mode : {1, 2}) {
        iniKanjaKanaNameAutoMake = mode;
        for (const char *typed : {"ｼﾞｭｰﾘ", "ｼﾞﾕﾘｶﾞｷﾔﾂ", "ｼﾞｭﾘｶﾞｷｬｯﾌﾟ", "ｼﾞｭｰﾘｶﾞｷｬｯﾌﾟ"}) {
            QString name = QString::fromUtf8(typed);
            ASSERT_TRUE(FindAllNameCheck_Sub(name));
            ASSERT_TRUE(FindAllList_Sub(name));
            EXPECT_EQ(frmFindAll().lstKanjaAll.listCount(), 1) << typed << " mode " << mode;
        }
    }
    QString other = QStringLiteral("ｼﾞﾕﾝ");
    ASSERT_TRUE(FindAllNameCheck_Sub(other));
    ASSERT_TRUE(FindAllList_Sub(other));
    EXPECT_EQ(frmFindAll().lstKanjaAll.listCount(), 0);
}

// Text still being composed when another patient is shown is dropped for real: an engine that
// commits it late (as it answers the drop) has that copy dropped too, so it never becomes the next
// patient's kana name.
TEST_F(BoxesTest, ACompositionNeverReachesAnotherPatient)
{
    FrmMain &m = frmMain();
    storePatient(QStringLiteral("790"), QStringLiteral("ﾀﾅｶ"), QStringLiteral("田中"), QDateTime::currentDateTime());
    storePatient(QStringLiteral("123"), QStringLiteral("ｱｲ"), QStringLiteral("相"), QDateTime::currentDateTime());
    numberKey(QStringLiteral("790"), platform::vbKeyReturn);
    numberKey(QStringLiteral("123"), platform::vbKeyReturn);
    ASSERT_EQ(focused(), &m.txtKanjaKanaName);
    compose(m.txtKanjaKanaName, QStringLiteral("さとう"));
    m.tbrBar0_ButtonClick(QStringLiteral("tbrBefore"));
    ASSERT_EQ(KanjaRecord.KanjaName, QStringLiteral("田中"));
    commit(*QApplication::focusWidget(), QStringLiteral("さとう")); // the engine's late copy
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ﾀﾅｶ"));
    m.cmdWrite_Click();
    ASSERT_TRUE(KanjaRecordRead_Sub(QStringLiteral("790")));
    EXPECT_EQ(KanjaRecord.KanjaKanaName, QStringLiteral("ﾀﾅｶ"));
    ASSERT_TRUE(KanjaRecordRead_Sub(QStringLiteral("123")));
    EXPECT_EQ(KanjaRecord.KanjaKanaName, QStringLiteral("ｱｲ"));

    // The toolkit commits a composition into its box as the focus leaves it; the engine's copy that
    // follows lands nowhere else.
    numberKey(QStringLiteral("123"), platform::vbKeyReturn);
    compose(m.txtKanjaKanaName, QStringLiteral("さとう"));
    commit(m.txtKanjaKanaName, QStringLiteral("さとう"));
    m.txtKanjaName.SetFocus();
    ASSERT_EQ(focused(), &m.txtKanjaName);
    commit(m.txtKanjaName, QStringLiteral("さとう"));
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ｱｲｻﾄｳ"));
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("相"));
    // What the clerk types next is taken, the same text too.
    compose(m.txtKanjaName, QStringLiteral("さとう"));
    commit(m.txtKanjaName, QStringLiteral("さとう"));
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("相さとう"));
}

// A composition open in the main window's name box belongs to it whatever box of another window
// takes the focus (the input window's 病床, 生年月日 and comment B, the label-set window's box): the
// commit that ends it, delivered to that box (the toolkit commits to the focus of the window just
// activated), goes back to the name box, and the engine's copy that follows lands nowhere. The row
// saved holds no stray text.
TEST_F(BoxesTest, ACompositionEndsInItsBoxWhateverWindowTakesTheFocus)
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLabelDisplay &ld = frmLabelDisplay();
    storePatient(QStringLiteral("1001"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木"), QDateTime::currentDateTime());
    numberKey(QStringLiteral("1001"), platform::vbKeyReturn);
    ASSERT_EQ(KanjaRecord.KanjaName, QStringLiteral("青木"));
    const auto textOf = [](QWidget *w) {
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->currentText();
        return static_cast<QLineEdit *>(w)->text();
    };
    QWidget *const others[] = {&li.txtBedNo, &li.txtKanjaBirthDate, &li.cboComBIn, &ld.txtCommonFileLabelPrtIni};
    for (QWidget *other : others) {
        SCOPED_TRACE(testing::Message() << other->metaObject()->className() << " " << textOf(other).toStdString());
        m.txtKanjaName.setText(QStringLiteral("青木"));
        const QString before = textOf(other);
        compose(m.txtKanjaName, QStringLiteral("た"));
        commit(*other, QStringLiteral("た")); // the toolkit's
        commit(*other, QStringLiteral("た")); // the engine's copy
        EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("青木た"));
        EXPECT_EQ(textOf(other), before);
    }
    m.cmdWrite_Click();
    EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("KanjaName")), QStringLiteral("青木た"));
    EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("BedNo")), QString());
}

// Boxes whose input mode is off tell the input method so, the line edit of a combo box as well;
// the desktop's input method then leaves them alone (no extra Enter, no full-width digits).
TEST_F(BoxesTest, BoxesWithoutAnInputMethodSayTheyHaveNone)
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    const auto enabled = [](QWidget &w) { return w.inputMethodQuery(Qt::ImEnabled).toBool(); };
    for (QWidget *off : std::initializer_list<QWidget *>{&m.txtKanjaNo, &li.txtKanjaBirthDate, &li.cboKanjaSex,
                                                        &li.cboKanjaBloodGroup, li.cboKanjaSex.lineEdit(),
                                                        li.cboKanjaBloodGroup.lineEdit()})
        EXPECT_FALSE(enabled(*off)) << off->metaObject()->className();
    for (QWidget *on : std::initializer_list<QWidget *>{&m.txtKanjaKanaName, &m.txtKanjaName, &li.cboKaName,
                                                       li.cboKaName.lineEdit()})
        EXPECT_TRUE(enabled(*on)) << on->metaObject()->className();
    // What the toolkit asks the box that has the focus.
    m.txtKanjaNo.SetFocus();
    ASSERT_EQ(focused(), &m.txtKanjaNo);
    EXPECT_FALSE(QGuiApplication::inputMethod()->queryFocusObject(Qt::ImEnabled, {}).toBool());
    // A patient shown: the kana box is open for typing (locked, it would take no input method either).
    numberKey(QStringLiteral("5"), platform::vbKeyReturn);
    ASSERT_EQ(focused(), &m.txtKanjaKanaName);
    EXPECT_TRUE(QGuiApplication::inputMethod()->queryFocusObject(Qt::ImEnabled, {}).toBool());
    li.show();
    li.stbTab1.setTab(0);
    li.cboKanjaSex.setEnabled(true);
    li.cboKanjaSex.SetFocus();
    ASSERT_EQ(focused(), &li.cboKanjaSex);
    EXPECT_FALSE(QGuiApplication::inputMethod()->queryFocusObject(Qt::ImEnabled, {}).toBool());
}

// 保存 clicked while a composition is open in a main-window box: the toolkit commits it as the
// press moves the focus, the box's change handler lets events run, and the user's release comes
// meanwhile. One click saves, the composed text included.
TEST_F(BoxesTest, SaveClickedWhileComposingSavesOnceWithTheComposedText)
{
    FrmMain &m = frmMain();
    numberKey(QStringLiteral("5"), platform::vbKeyReturn);
    ASSERT_EQ(focused(), &m.txtKanjaKanaName);
    compose(m.txtKanjaKanaName, QStringLiteral("さとう"));

    int saves = 0;
    const auto save = m.cmdWrite.Click;
    m.cmdWrite.Click = [&] {
        ++saves;
        save();
    };
    QWindow *window = m.windowHandle();
    const QPoint at = m.cmdWrite.mapTo(&m, m.cmdWrite.rect().center());
    // Stands in for the input method: the press's focus move commits the composition.
    struct CommitOnPress : QObject {
        QWidget *box;
        QWindow *window;
        QPoint at;
        bool done = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (!done && o == window && e->type() == QEvent::MouseButtonPress) {
                done = true;
                QTimer::singleShot(0, [w = window, p = at] { QTest::mouseRelease(w, Qt::LeftButton, {}, p); });
                commit(*box, QStringLiteral("さとう"));
            }
            return false;
        }
    } input;
    input.box = &m.txtKanjaKanaName;
    input.window = window;
    input.at = at;
    qApp->installEventFilter(&input);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    qApp->removeEventFilter(&input);
    ASSERT_TRUE(input.done);
    QTest::qWait(20);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(m.cmdWrite.isDown());
    ASSERT_TRUE(KanjaRecordRead_Sub(QStringLiteral("5")));
    EXPECT_EQ(KanjaRecord.KanjaKanaName, QStringLiteral("ｱｻﾄｳ"));
    m.cmdWrite.Click = save;
}

// After a delete the number box has the focus and reads its number when it is left; a click on
// 終了 that leaves it is handled once, even when the user's release comes while that leave
// handling runs the event loop.
TEST_F(BoxesTest, TheClickThatLeavesTheNumberBoxAfterADeleteIsHandledOnce)
{
    FrmMain &m = frmMain();
    numberKey(QStringLiteral("5"), platform::vbKeyReturn);
    ASSERT_EQ(KanjaMode, KanjaMode_Stored);
    boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
    m.cmdDelete_Click();
    ASSERT_EQ(focused(), &m.txtKanjaNo);
    ASSERT_EQ(KanjaReadPending, -1);

    int clicks = 0;
    m.cmdExit.Click = [&] { ++clicks; };
    QWindow *window = m.windowHandle();
    const QPoint at = m.cmdExit.mapTo(&m, m.cmdExit.rect().center());
    const auto leave = m.txtKanjaNo.LostFocus;
    bool releasedDuringLeave = false;
    m.txtKanjaNo.LostFocus = [&] {
        QTimer::singleShot(0, [&] {
            releasedDuringLeave = true;
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        });
        leave();
    };
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    ASSERT_TRUE(releasedDuringLeave);
    QTest::qWait(20);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(m.cmdExit.isDown());
    m.txtKanjaNo.LostFocus = leave;
}

} // namespace
