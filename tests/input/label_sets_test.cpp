// Label-set editing on the input window's label page and the display window: the current set
// and the display rows, counts, output flags, bulk controls, the name-plate count, the comments.
#include "input_fixture.h"

#include <QApplication>
#include <QTest>

#include "formats/LSubPrt.h"
#include "output/CurrentView.h"

using namespace soltena;
using namespace platform;

namespace {

class LabelSetsTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        InputEventsOn_Set();
        for (int i = 0; i < 8; ++i)
            LabelRecord.Sets[i].OutputSu = static_cast<int16_t>(i % 3);
        frmLabelInput().txtSetNoIn.setText(QStringLiteral("1"));
        SetDisplay_Sub();
    }
    FrmLabelInput &f = frmLabelInput();
    FrmLabelDisplay &d = frmLabelDisplay();

    // Current set number, first displayed set number and the row of the current set.
    std::tuple<int, int, int> place() const { return {CurrentSetIndex + 1, DisplaySetTop + 1, DisplaySetRow}; }
    void choose(int set)
    {
        f.txtSetNoIn.setText(QString::number(set));
        int key = vbKeyReturn;
        f.txtSetNoIn_KeyDown(key, 0);
    }
};

} // namespace

TEST_F(LabelSetsTest, NextAndBackMoveTheDisplayByTwoSetsAtItsEdges)
{
    choose(4);
    EXPECT_EQ(place(), std::make_tuple(4, 1, 3));
    f.cmdNext.click();
    EXPECT_EQ(place(), std::make_tuple(5, 3, 2));
    EXPECT_EQ(d.fraDisplaySet(0).title(), QStringLiteral("3"));
    EXPECT_EQ(d.vscSetNo.value(), 2);
    f.cmdNext.click();
    f.cmdNext.click();
    EXPECT_EQ(place(), std::make_tuple(7, 5, 2));
    EXPECT_EQ(f.cmdLB_58Label.text(), QStringLiteral("１～４切替"));

    choose(5);
    f.cmdBack.click();
    EXPECT_EQ(place(), std::make_tuple(4, 3, 1));
    EXPECT_EQ(f.cmdLB_58Label.text(), QStringLiteral("１～４切替")); // sets 3 to 6 keep the caption
    f.cmdBack.click();
    f.cmdBack.click();
    EXPECT_EQ(place(), std::make_tuple(2, 1, 1));
    EXPECT_EQ(f.cmdLB_58Label.text(), QStringLiteral("５～８切替"));

    // The ends change nothing.
    choose(1);
    f.cmdBack.click();
    EXPECT_EQ(place(), std::make_tuple(1, 1, 0));
    choose(8);
    f.cmdNext.click();
    EXPECT_EQ(place(), std::make_tuple(8, 5, 3));
    // A set typed outside the rows shown is brought into them.
    choose(2);
    EXPECT_EQ(place(), std::make_tuple(2, 1, 1));
}

TEST_F(LabelSetsTest, SetNumberIsOneToEight)
{
    EXPECT_TRUE(SetNoChange_Sub(QString(), 1, 3));
    expectNotice(QStringLiteral("「ｾｯﾄNo」を入力して下さい"));
    EXPECT_FALSE(SetNoChange_Sub(QString(), 2, 3));
    for (const char *bad : {"9", "0", "12", "a"}) {
        expectNotice(QStringLiteral("「ｾｯﾄNo」は，１～８の数字を入力して下さい"));
        EXPECT_FALSE(SetNoChange_Sub(QString::fromLatin1(bad), 1, 3));
    }
    EXPECT_EQ(place(), std::make_tuple(1, 1, 0));
}

// A set number typed and left by Tab or the mouse is taken as Enter takes it, so the comments and
// counts shown, and what is typed into them next, are the set the box shows; one it refuses keeps
// the set and is said once.
TEST_F(LabelSetsTest, ASetNumberIsTakenAsItIsLeft)
{
    const struct {
        const char *typed;
        int set; // the current set after leaving
        bool refused;
    } cases[] = {{"3", 3, false}, {" 6 ", 6, false}, {"9", 6, true}, {"", 6, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        f.txtSetNoIn.setText(QString::fromLatin1(c.typed));
        f.txtSetNoIn.setModified(true);
        if (c.refused)
            expectNotice(QStringLiteral("「ｾｯﾄNo」は，１～８の数字を入力して下さい"));
        bool cancel = false;
        fire(f.txtSetNoIn.Validate, cancel);
        boxes.verifyAllShown();
        EXPECT_EQ(cancel, c.refused);
        EXPECT_EQ(CurrentSetIndex + 1, c.set);
        EXPECT_EQ(f.txtOutputSuIn.text(), QString::number(LabelRecord.Sets[c.set - 1].OutputSu));
        if (!c.refused)
            EXPECT_EQ(f.txtSetNoIn.text(), *c.typed ? QString::number(c.set) : QString());
    }
    // Refused by Enter, it is not said again as the box is left, and the box names the set in use
    // again, not the number refused.
    f.txtSetNoIn.setText(QStringLiteral("0"));
    expectNotice(QStringLiteral("「ｾｯﾄNo」は，１～８の数字を入力して下さい"));
    int key = vbKeyReturn;
    f.txtSetNoIn_KeyDown(key, 0);
    bool cancel = false;
    fire(f.txtSetNoIn.Validate, cancel);
    boxes.verifyAllShown();
    EXPECT_FALSE(cancel);
    EXPECT_EQ(f.txtSetNoIn.text(), QStringLiteral("6"));
}

TEST_F(LabelSetsTest, PageButtonSwitchesByItsParameters)
{
    choose(3);
    f.cmdLB_58Label.click();
    EXPECT_EQ(place(), std::make_tuple(5, 5, 0));
    f.cmdLB_58Label.click();
    EXPECT_EQ(place(), std::make_tuple(1, 1, 0));

    inicmdLB_58Label_Action = 1;
    inicmdLB_14Label_Action = 2;
    choose(3);
    f.cmdLB_58Label.click();
    EXPECT_EQ(place(), std::make_tuple(7, 5, 2));
    f.cmdLB_58Label.click();
    EXPECT_EQ(place(), std::make_tuple(4, 1, 3));
    inicmdLB_14Label_Action = 1;
    choose(8);
    f.cmdLB_58Label.click();
    EXPECT_EQ(place(), std::make_tuple(4, 1, 3));

    // A faulty text among the displayed sets keeps the page.
    choose(2);
    LabelRecord.Sets[3].ComB = QStringLiteral("a^b");
    SetDisplay_Sub();
    expectNotice(QStringLiteral("「B（4）」の中に半角の「'」または「^」を含めないで下さい"));
    f.cmdLB_58Label.click();
    EXPECT_EQ(place(), std::make_tuple(2, 1, 1));
}

TEST_F(LabelSetsTest, CountOfTheCurrentSet)
{
    choose(3); // count 2
    f.txtOutputSuIn.setText(QStringLiteral("03"));
    EXPECT_EQ(LabelRecord.Sets[2].OutputSu, 3);
    EXPECT_EQ(f.txtOutputSuIn.text(), QStringLiteral("3"));
    EXPECT_EQ(f.txtOutputSuHalfIn.text(), QStringLiteral("3"));
    EXPECT_EQ(d.lblOutputSu(2).text(), QStringLiteral("3"));

    expectNotice(QStringLiteral("ラベルの「枚数（3）」は 0～8の範囲です"));
    f.txtOutputSuIn.setText(QStringLiteral("9"));
    EXPECT_EQ(LabelRecord.Sets[2].OutputSu, 3);
    EXPECT_EQ(f.txtOutputSuIn.text(), QStringLiteral("3"));

    expectNotice(QStringLiteral("ラベルの「枚数（3）」に数字を入力して下さい"));
    f.txtOutputSuIn.setText(QStringLiteral("x"));
    EXPECT_EQ(f.txtOutputSuIn.text(), QStringLiteral("3"));

    f.txtOutputSuIn.setText(QString());
    EXPECT_EQ(LabelRecord.Sets[2].OutputSu, 0);
    EXPECT_EQ(f.txtOutputSuIn.text(), QStringLiteral("0"));

    // The buttons step within 0 to the maximum.
    f.cmdOutPutSuDown.click();
    EXPECT_EQ(LabelRecord.Sets[2].OutputSu, 0);
    iniOutputSuMax = 2;
    f.cmdOutPutSuUp.click();
    f.cmdOutPutSuUp.click();
    f.cmdOutPutSuUp.click();
    EXPECT_EQ(LabelRecord.Sets[2].OutputSu, 2);
    f.cmdOutPutSuDown.click();
    EXPECT_EQ(LabelRecord.Sets[2].OutputSu, 1);
}

TEST_F(LabelSetsTest, BulkControlsActOnTheFourDisplayedSets)
{
    choose(4);
    f.cmdNext.click(); // sets 3 to 6 displayed
    EXPECT_EQ(place(), std::make_tuple(5, 3, 2));
    f.txtOutputSuHalfIn.setText(QStringLiteral("4"));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(LabelRecord.Sets[i].OutputSu, i >= 2 && i <= 5 ? 4 : i % 3) << i;
    EXPECT_EQ(f.txtOutputSuIn.text(), QStringLiteral("4"));

    // At the maximum the bulk ">" applies the shown count again.
    iniOutputSuMax = 4;
    LabelRecord.Sets[3].OutputSu = 1;
    f.cmdOutPutSuUpHalf.click();
    EXPECT_EQ(LabelRecord.Sets[3].OutputSu, 4);

    f.chkOutputUmuHalfIn.setValue(1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(LabelRecord.Sets[i].OutputUmu, i >= 2 && i <= 5 ? 1 : 0) << i;
    EXPECT_EQ(f.chkOutputUmuIn.value(), 1);
    EXPECT_EQ(d.chkOutputUmu(3).value(), 1);

    // Another set brings its own count and flag into the bulk controls.
    choose(7);
    EXPECT_EQ(f.txtOutputSuHalfIn.text(), QStringLiteral("0"));
    EXPECT_EQ(f.chkOutputUmuHalfIn.value(), 0);
}

TEST_F(LabelSetsTest, SetsFiveToEightDueStartTheLamps)
{
    choose(6);
    f.chkOutputUmuIn.setValue(1); // set 6, count 2
    EXPECT_EQ(LabelRecord.Sets[5].OutputUmu, 1);
    EXPECT_TRUE(frmMain().tmrTimer1.isEnabled());
    f.txtOutputSuIn.setText(QStringLiteral("0"));
    EXPECT_FALSE(frmMain().tmrTimer1.isEnabled());
    choose(2);
    f.chkOutputUmuIn.setValue(1);
    EXPECT_FALSE(frmMain().tmrTimer1.isEnabled());
}

TEST_F(LabelSetsTest, NamePlateCount)
{
    f.txtNP_OutputSuIn.setText(QStringLiteral("08"));
    int key = vbKeyReturn;
    f.txtNP_OutputSuIn_KeyDown(key, 0);
    EXPECT_EQ(f.txtNP_OutputSuIn.text(), QStringLiteral("8"));
    f.cmdNP_OutPutSuUp.click(); // at the maximum: nothing
    EXPECT_EQ(f.txtNP_OutputSuIn.text(), QStringLiteral("8"));
    f.cmdNP_OutPutSuDown.click();
    EXPECT_EQ(f.txtNP_OutputSuIn.text(), QStringLiteral("7"));
    EXPECT_TRUE(NP_OutputSuCheck_Sub(QString(), 0));
    expectNotice(QStringLiteral("ネームプレート「出力枚数」に数字を入力して下さい"));
    EXPECT_FALSE(NP_OutputSuCheck_Sub(QString(), 1));
    expectNotice(QStringLiteral("ネームプレート「出力枚数」に数字を入力して下さい"));
    EXPECT_FALSE(NP_OutputSuCheck_Sub(QStringLiteral(" 3"), 0));
    expectNotice(QStringLiteral("ネームプレートの「出力枚数」は 0～8の範囲です"));
    EXPECT_FALSE(NP_OutputSuCheck_Sub(QStringLiteral("9"), 0));
}

TEST_F(LabelSetsTest, DisplayRowsChooseTheSetAndCarryItsFlag)
{
    f.cmdLB_58Label.click(); // sets 5 to 8
    d.lblOutputSu(2).Click();
    EXPECT_EQ(place(), std::make_tuple(7, 5, 2));
    const auto system = [](uint32_t n) { return toColorNumber(toQColor(static_cast<ColorNumber>(n))); };
    EXPECT_EQ(backColor(d.lblComH(2)), system(0x8000000Du));
    EXPECT_EQ(foreColor(d.lblShikibetsu(2)), system(0x8000000Eu));
    EXPECT_EQ(backColor(d.lblOutputSu(0)), system(0x8000000Fu));
    EXPECT_EQ(foreColor(d.lblComA(0)), system(0x80000012u));
    EXPECT_EQ(backColor(d.lblComA(3)), system(0x8000000Fu));

    // The check box of another row makes its set current and stores the flag.
    d.chkOutputUmu(1).setValue(1);
    EXPECT_EQ(place(), std::make_tuple(6, 5, 1));
    EXPECT_EQ(LabelRecord.Sets[5].OutputUmu, 1);
    EXPECT_EQ(f.chkOutputUmuIn.value(), 1);
    EXPECT_EQ(f.chkOutputUmuHalfIn.value(), 1);
    EXPECT_EQ(d.chkOutputUmu(1).value(), 1);

    // Scrolling keeps the row of the current set.
    f.cmdLB_58Label.click(); // set 1 current, sets 1 to 4
    d.vscSetNo.setValue(4);
    EXPECT_EQ(place(), std::make_tuple(5, 5, 0));
    d.vscSetNo.setValue(2);
    EXPECT_EQ(place(), std::make_tuple(3, 3, 0));
}

TEST_F(LabelSetsTest, CommentsAreStoredEvenWhenRefused)
{
    choose(3);
    f.cboShikibetsuIn.setText(QString(20, QChar(u'山')));
    EXPECT_EQ(LabelRecord.Sets[2].Shikibetsu, QString(20, QChar(u'山')));
    EXPECT_EQ(d.lblShikibetsu(2).text(), QString(20, QChar(u'山')));
    expectNotice(QStringLiteral("「識別ｺﾒﾝﾄ（3）」は全角２０文字（半角４０文字）以内で入力して下さい。\r\n"
                                "もっと長い文字を入力する場合には、「A」～「H」欄を使用して下さい。"));
    f.cboShikibetsuIn.setText(QString(20, QChar(u'山')) + QStringLiteral("a"));

    // Comments A to D count together, E to H apart.
    f.cboComAIn.setText(QString(40, QChar(u'あ')));
    f.cboComBIn.setText(QString(40, QChar(u'い')));
    f.cboComEIn.setText(QString(70, QChar(u'う')));
    expectNotice(QStringLiteral("「A（3）～D（3）」の合計文字数が、全角８０文字（半角１６０文字）以内となるように入力して下さい"));
    f.cboComDIn.setText(QStringLiteral("x"));
    EXPECT_EQ(LabelRecord.Sets[2].ComD, QStringLiteral("x"));

    // Forbidden characters first, then the length; leading blanks go, trailing ones stay.
    expectNotice(QStringLiteral("「C（3）」の中に半角の「'」または「^」を含めないで下さい"));
    expectNotice(QStringLiteral("「A（3）～D（3）」の合計文字数が、全角８０文字（半角１６０文字）以内となるように入力して下さい"));
    f.cboComCIn.setText(QStringLiteral(" it's "));
    EXPECT_EQ(LabelRecord.Sets[2].ComC, QStringLiteral("it's "));
    EXPECT_EQ(d.lblComC(2).text(), QStringLiteral("it's "));
    EXPECT_EQ(f.cboComCIn.text(), QStringLiteral(" it's "));
    f.cboComFIn.setText(QStringLiteral("　全角 "));
    EXPECT_EQ(LabelRecord.Sets[2].ComF, QStringLiteral("　全角 "));

    // Moving to another set rewrites the boxes without a message.
    choose(4);
    EXPECT_EQ(f.cboComCIn.text(), QString());
    choose(3);
    EXPECT_EQ(f.cboComCIn.text(), QStringLiteral("it's"));
}

TEST_F(LabelSetsTest, CommentKeysCheckAndMoveOnlyOnEnter)
{
    f.show();
    f.stbTab1.setTab(2);
    CurrentPaperKubun = QStringLiteral("2");
    LabelRecord.Sets[0].ComB = QStringLiteral("b");
    SetDisplay_Sub();

    // Up checks the text as it stands and stores it, nothing else.
    {
        GuardOff quiet(ComInEventsOn);
        f.cboComBIn.setText(QStringLiteral("new"));
    }
    CurrentViewSignature = QStringLiteral("drawn");
    SetFocus(f.cboComBIn);
    int key = vbKeyUp;
    f.cboComBIn.KeyDown(key, 0);
    EXPECT_EQ(LabelRecord.Sets[0].ComB, QStringLiteral("new"));
    EXPECT_EQ(CurrentViewSignature, QStringLiteral("drawn"));

    key = vbKeyReturn;
    f.cboComBIn.KeyDown(key, 0);
    EXPECT_EQ(f.focusWidget(), &f.cboComCIn);
    EXPECT_EQ(CurrentViewSignature, QString());

    // A refused text keeps the focus but still redraws.
    {
        GuardOff quiet(ComInEventsOn);
        f.cboComHIn.setText(QStringLiteral("^"));
    }
    SetFocus(f.cboComHIn);
    CurrentViewSignature = QStringLiteral("drawn");
    expectNotice(QStringLiteral("「H（1）」の中に半角の「'」または「^」を含めないで下さい"));
    key = vbKeyReturn;
    f.cboComHIn.KeyDown(key, 0);
    EXPECT_EQ(f.focusWidget(), &f.cboComHIn);
    EXPECT_EQ(CurrentViewSignature, QString());

    // Down moves on from the identification box only.
    SetFocus(f.cboShikibetsuIn);
    key = vbKeyDown;
    f.cboShikibetsuIn.KeyDown(key, 0);
    EXPECT_EQ(f.focusWidget(), &f.cboComAIn);
    key = vbKeyDown;
    f.cboComAIn.KeyDown(key, 0);
    EXPECT_EQ(f.focusWidget(), &f.cboComAIn);
}

TEST_F(LabelSetsTest, CheckOfAllSetsTrimsAndRefusesEveryFaultySet)
{
    LabelRecord.Sets[1].ComA = QStringLiteral("a ");
    LabelRecord.Sets[6].ComE = QStringLiteral("e'");
    SetDisplay_Sub();
    EXPECT_TRUE(ComCheckAll_Sub()); // sets 1 to 4 only
    EXPECT_EQ(LabelRecord.Sets[1].ComA, QStringLiteral("a"));
    EXPECT_EQ(d.lblComA(1).text(), QStringLiteral("a"));
    // Set 7 is not shown, yet it would be saved and printed: it is checked too.
    expectNotice(QStringLiteral("「E（7）」の中に半角の「'」または「^」を含めないで下さい"));
    EXPECT_FALSE(ComCheckHidden_Sub());
    EXPECT_EQ(d.lblComE(2).text(), QString());
}

TEST_F(LabelSetsTest, TypingChecksAtEveryKeystroke)
{
    f.show();
    f.stbTab1.setTab(2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    choose(3);
    f.cboComCIn.SetFocus();
    const QString forbidden = QStringLiteral("「C（3）」の中に半角の「'」または「^」を含めないで下さい");
    expectNotice(forbidden);
    expectNotice(forbidden);
    QTest::keyClicks(&f.cboComCIn, QStringLiteral(" a'b"));
    EXPECT_EQ(LabelRecord.Sets[2].ComC, QStringLiteral("a'b"));
    EXPECT_EQ(d.lblComC(2).text(), QStringLiteral("a'b"));
    EXPECT_EQ(f.cboComCIn.text(), QStringLiteral(" a'b"));

    // Enter refuses it again and keeps the focus in the box.
    expectNotice(forbidden);
    QTest::keyClick(&f.cboComCIn, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &f.cboComCIn);
    expectNotice(forbidden); // " a'" still holds it
    QTest::keyClick(&f.cboComCIn, Qt::Key_Backspace);
    QTest::keyClick(&f.cboComCIn, Qt::Key_Backspace);
    QTest::keyClick(&f.cboComCIn, Qt::Key_Return);
    EXPECT_EQ(LabelRecord.Sets[2].ComC, QStringLiteral("a"));
    EXPECT_EQ(QApplication::focusWidget(), &f.cboComDIn);
}

// The step buttons read the box as every count box reads what is typed: a text that only begins
// with a number ("&H3", "1.5", "2x") is no count, so nothing is stepped from it and the box keeps
// what was typed for its own check; a count is stepped from its whole value.
TEST_F(LabelSetsTest, StepButtonsStepOnlyFromAWholeCount)
{
    struct Step {
        TextBox &box;
        CommandButton &up;
    } steps[] = {
        {f.txtSetNoIn, f.cmdNext},
        {f.txtNP_OutputSuIn, f.cmdNP_OutPutSuUp},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.box.objectName().toStdString());
        choose(2);
        for (const char *typed : {"&H3", "1.5", "2x", "1e0", " - 1"}) {
            s.box.setText(QString::fromLatin1(typed));
            s.up.click();
            EXPECT_EQ(s.box.text(), QString::fromLatin1(typed));
            EXPECT_EQ(CurrentSetIndex, 1);
        }
        s.box.setText(QStringLiteral("3"));
        s.up.click();
        EXPECT_EQ(s.box.text(), QStringLiteral("4"));
    }
}

// The name-plate count is checked as it is left, as at Enter: what no count is gets the box's own
// message there, not first at printing or saving (the label counts are checked at every change).
TEST_F(LabelSetsTest, CountsAreCheckedAsTheyAreLeft)
{
    const QString npNotNumber = QStringLiteral("ネームプレート「出力枚数」に数字を入力して下さい");
    for (const char *typed : {"1e38", "inf", "-1", "&H3", ""}) {
        SCOPED_TRACE(typed);
        f.txtNP_OutputSuIn.setText(QString::fromLatin1(typed));
        f.txtNP_OutputSuIn.setModified(true);
        expectNotice(npNotNumber);
        bool cancel = false;
        fire(f.txtNP_OutputSuIn.Validate, cancel);
        boxes.verifyAllShown();
    }
    f.txtNP_OutputSuIn.setText(QStringLiteral("9"));
    f.txtNP_OutputSuIn.setModified(true);
    expectNotice(QStringLiteral("ネームプレートの「出力枚数」は 0～8の範囲です"));
    bool cancel = false;
    fire(f.txtNP_OutputSuIn.Validate, cancel);
    boxes.verifyAllShown();
    f.txtNP_OutputSuIn.setText(QStringLiteral("07"));
    f.txtNP_OutputSuIn.setModified(true);
    fire(f.txtNP_OutputSuIn.Validate, cancel);
    EXPECT_EQ(f.txtNP_OutputSuIn.text(), QStringLiteral("7"));
}
