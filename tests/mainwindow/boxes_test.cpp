#include "main_fixture.h"

#include <QApplication>
#include <QTest>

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
};

// Enter opens a stored patient and moves on; leaving the box afterwards puts the open number back.
TEST_F(BoxesTest, EnterOpensAndMovesOnAndLeavingRestoresTheOpenNumber)
{
    FrmMain &m = frmMain();
    m.txtKanjaNo.SetFocus();
    ASSERT_EQ(focused(), &m.txtKanjaNo);
    m.txtKanjaNo.setText(QStringLiteral("5"));
    key(m.txtKanjaNo, platform::vbKeyReturn);
    EXPECT_EQ(focused(), &m.txtKanjaKanaName);
    EXPECT_EQ(KanjaMode, KanjaMode_Stored);
    EXPECT_EQ(KanjaReadPending, 0);

    m.txtKanjaNo.SetFocus();
    focused();
    m.txtKanjaNo.setText(QStringLiteral("6"));
    m.txtKanjaKanaName.SetFocus();
    focused();
    EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("0000000005"));
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("甲"));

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
    QString n = QStringLiteral("5");
    ControlEnabled_Sub(KanjaRead_Sub(n));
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

} // namespace
