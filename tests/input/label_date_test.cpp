// The label-date window: options per paper kind, the typed date, its print form and colour.
#include "input_fixture.h"

#include <QApplication>
#include <QDate>
#include <QTest>

#include "formats/LSubPrt.h"
#include "output/CurrentView.h"
#include "platform/print/canvas.h"

using namespace soltena;
using namespace platform;

namespace {

class LabelDateTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        LDateOptEventsOn = true;
        CurrentPaperKubun = QStringLiteral("2");
    }
    FrmLDate &w = frmLDate();

    static QString day(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy/MM/dd")); }
    void confirm(const QString &text)
    {
        w.txtLDate.setText(text);
        w.cmdLDateOK.click();
    }
    ColorNumber colour() const { return foreColor(w.txtLDate); }
    static ColorNumber shown(const QString &colourText) { return toColorNumber(toQColor(colorFromText(colourText))); }
};

const QString DateForm = QStringLiteral("「ラベル日付」は，'9999/99/99(西暦)'または\r\n'H99/99/99(和暦)'の形式で入力して下さい。");

} // namespace

TEST_F(LabelDateTest, OptionsGiveNoDateTodayOrATypedDate)
{
    w.optLDate(1).setValue(true);
    EXPECT_EQ(LDateValue[2], day(0));
    EXPECT_EQ(w.txtLDate.text(), day(0));
    EXPECT_EQ(colour(), shown(iniLDateForeColor_Today));
    EXPECT_TRUE(w.txtLDate.isLocked());
    EXPECT_FALSE(w.cmdLDateOK.isEnabled());

    // Option 2 keeps the date until another is confirmed.
    w.optLDate(2).setValue(true);
    EXPECT_EQ(LDateValue[2], day(0));
    EXPECT_FALSE(w.txtLDate.isLocked());
    EXPECT_TRUE(w.cmdLDateOK.isEnabled());
    confirm(QStringLiteral("2005/5/7"));
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/05/07"));
    EXPECT_EQ(w.txtLDate.text(), QStringLiteral("2005/05/07"));
    EXPECT_EQ(colour(), shown(iniLDateForeColor_Past));

    expectNotice(DateForm);
    confirm(QStringLiteral("2005/13/40"));
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/05/07"));
    EXPECT_EQ(w.txtLDate.text(), QStringLiteral("2005/13/40"));

    confirm(day(1));
    EXPECT_EQ(colour(), shown(iniLDateForeColor_Future));
    confirm(QStringLiteral("  "));
    EXPECT_EQ(LDateValue[2], QString());
    EXPECT_EQ(w.txtLDate.text(), QString());

    // The other kind is untouched; option 0 empties the kind's date.
    EXPECT_EQ(LDateValue[1], QString());
    confirm(QStringLiteral("H17/4/1"));
    w.optLDate(0).setValue(true);
    EXPECT_EQ(LDateValue[2], QString());
    EXPECT_EQ(w.txtLDate.text(), QString());
    EXPECT_EQ(OptLDate[2], 0);
}

TEST_F(LabelDateTest, TheDateIsShownInItsPrintFormAndCheckedAgainWhenClicked)
{
    iniLDateType = 53;
    w.optLDate(2).setValue(true);
    confirm(QStringLiteral("2005/4/1"));
    EXPECT_EQ(w.txtLDate.text(), QStringLiteral("平成17年04月01日"));
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/04/01"));

    // The shown form is read back to the same date; a click into the box checks it too.
    LDateValue[2].clear();
    w.txtLDate.Click();
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/04/01"));
    QString text = w.txtLDate.text();
    EXPECT_TRUE(LDateCheck_Sub(text));

    // A code without a form warns and shows the error text; the date stays the kind's date.
    iniLDateType = 99;
    expectNotice(QStringLiteral("（警告）開発者に連絡して下さい。日付ﾌｫｰﾏｯﾄ変換関数のパラメータエラー"));
    LDateSet_Sub();
    EXPECT_EQ(w.txtLDate.text(), iniDateErrorDisplay);
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/04/01"));

    // The error text in the box stops the check of all fields with the date-form message, and
    // neither the box nor the date is emptied.
    expectNotice(DateForm);
    EXPECT_FALSE(LDateCheckAll_Sub());
    EXPECT_EQ(w.txtLDate.text(), iniDateErrorDisplay);
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/04/01"));
}

TEST_F(LabelDateTest, EachKindKeepsItsOwnOptionAndDate)
{
    CurrentPaperKubun = QStringLiteral("1");
    w.optLDate(2).setValue(true);
    confirm(QStringLiteral("2001/02/03"));
    CurrentPaperKubun = QStringLiteral("2");
    LDateSet_Sub();
    EXPECT_TRUE(w.optLDate(0).value());
    EXPECT_EQ(w.txtLDate.text(), QString());
    EXPECT_FALSE(w.cmdLDateOK.isEnabled());
    CurrentPaperKubun = QStringLiteral("1");
    LDateSet_Sub();
    EXPECT_TRUE(w.optLDate(2).value());
    EXPECT_EQ(w.txtLDate.text(), QStringLiteral("2001/02/03"));

    // A stored option alone gives no date; before start-up is through an option click only locks.
    OptLDate[2] = 1;
    LDateOptEventsOn = false;
    CurrentPaperKubun = QStringLiteral("2");
    LDateSet_Sub();
    EXPECT_TRUE(w.optLDate(1).value());
    EXPECT_EQ(LDateValue[2], QString());
    EXPECT_TRUE(w.txtLDate.isLocked());
}

TEST_F(LabelDateTest, EditsRedrawTheCurrentViewAndHideKeepsTheContents)
{
    w.optLDate(2).setValue(true);
    CurrentViewSignature = QStringLiteral("drawn");
    w.txtLDate.setText(QStringLiteral("2"));
    EXPECT_EQ(CurrentViewSignature, QString());

    w.show();
    confirm(QStringLiteral("2003/3/3"));
    w.cmdLDateHide.click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.txtLDate.text(), QStringLiteral("2003/03/03"));

    // Up, Down and Enter check; other keys do nothing.
    w.txtLDate.setText(QStringLiteral("2004/4/4"));
    int key = vbKeyLeft;
    w.txtLDate_KeyDown(key, 0);
    EXPECT_EQ(LDateValue[2], QStringLiteral("2003/03/03"));
    key = vbKeyDown;
    w.txtLDate_KeyDown(key, 0);
    EXPECT_EQ(LDateValue[2], QStringLiteral("2004/04/04"));
}

// A date typed and left by Tab or the mouse is checked as the button checks it: taken when it
// reads as a date; refused once with the date-form message and the focus back in the box (a press
// on 確定 not taken), and left as it is a second time, untaken. 戻る, which discards, checks nothing.
TEST_F(LabelDateTest, ATypedDateIsCheckedOnceAsTheClerkLeavesTheBox)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.optLDate(2).setValue(true);
    const auto typeDate = [&](const QString &date) {
        SetFocus(w.txtLDate);
        w.txtLDate.selectAll();
        QTest::keyClicks(&w.txtLDate, date);
    };
    typeDate(QStringLiteral("2005/4/1"));
    QTest::keyClick(&w.txtLDate, Qt::Key_Tab);
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/04/01"));
    EXPECT_NE(QApplication::focusWidget(), &w.txtLDate);

    const auto press = [&](QWidget &button) {
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, button.mapTo(&w, button.rect().center()));
    };
    typeDate(QStringLiteral("x"));
    expectNotice(DateForm);
    press(w.cmdLDateOK);
    boxes.verifyAllShown();
    EXPECT_EQ(QApplication::focusWidget(), &w.txtLDate); // the press on 確定 was not taken
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/04/01"));
    QTest::keyClick(&w.txtLDate, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &w.txtLDate);
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/04/01"));

    typeDate(QStringLiteral("y"));
    press(w.cmdLDateHide);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(LDateValue[2], QStringLiteral("2005/04/01"));
}
