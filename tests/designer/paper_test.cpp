// The paper tab: the field checks with their messages and units, the check-all, the display of
// the initial values and the sheet preview.
#include "designer_fixture.h"

#include <QRegularExpression>

using namespace soltena;
using namespace platform;

namespace {

// One row of the field-check table: what is typed into which box and what must follow. An accepted
// entry is stored and the box is rewritten from the stored value; a refused one leaves both the
// paper and the typed text alone.
struct Case {
    const char *box;
    // Goes into the paper's DisplayUnit before typing; with 0 the lengths are plain twips.
    int unit;
    const char *typed;
    float stored;      // expected stored value (unchanged when refused)
    const char *shown; // box text afterwards
    const char *message; // "" when accepted
};

// Finds a box by the short name used in the table. An unknown name throws, as there is no box to
// return a reference to.
TextBox &boxOf(FrmLPSet_LN &w, const QString &name)
{
    // Paired with the names below by position, so both arrays need the same order and the loop
    // bound their common length.
    TextBox *boxes[] = {&w.txtLPS_LN_Left, &w.txtLPS_LN_Top, &w.txtLPS_LN_Width, &w.txtLPS_LN_Height,
                        &w.txtLPS_LN_WidthGap, &w.txtLPS_LN_HeightGap, &w.txtLPS_LN_YokoSu, &w.txtLPS_LN_TateSu};
    const char *names[] = {"Left", "Top", "Width", "Height", "WidthGap", "HeightGap", "YokoSu", "TateSu"};
    for (int i = 0; i < 8; ++i)
        if (name == names[i])
            return *boxes[i];
    throw std::logic_error("no such box");
}

} // namespace

TEST_F(DesignerTest, PaperChecksStoreTwipsAndShowWhatWasStored)
{
    // The unit rows show the rounding on the way back: in unit 4, 10.05 is stored as 570 whole
    // twips, and 570 / 56.7 gives the 10.05291 shown. In unit 1, 69 becomes 99 twips, which reads
    // back as 68.
    const Case cases[] = {
        {"Width", 0, " 12 ", 12, "12", ""},
        {"Width", 0, "0", 5040, "0", "用紙タブの「横間隔」は、０より大きい数値を入力して下さい"},
        {"Width", 0, "abc", 5040, "abc", "用紙タブの「横間隔」は、数値を入力して下さい"},
        {"Top", 0, "   ", 0, "   ", "用紙タブの「用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄ/ﾗﾍﾞﾙの位置（上端から）」を入力して下さい"},
        {"Left", 0, "-1", 0, "-1", "用紙タブの「用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄ/ﾗﾍﾞﾙの位置（左端から）」は、０以上の数値を入力して下さい"},
        {"Left", 0, "0", 0, "0", ""},
        {"WidthGap", 0, "0", 0, "0", ""},
        {"YokoSu", 0, "007", 7, "7", ""},
        {"YokoSu", 0, "3.0", 2, "3.0", "用紙タブの「横並び数」は、整数の数値を入力して下さい"},
        {"YokoSu", 0, "+3", 2, "+3", "用紙タブの「横並び数」は、整数の数値を入力して下さい"},
        {"YokoSu", 0, "3 4", 2, "3 4", "用紙タブの「横並び数」は、整数の数値を入力して下さい"},
        {"YokoSu", 0, "３", 3, "3", ""}, // full-width digits are read as half-width, pasted or typed
        {"YokoSu", 0, "00", 2, "00", "用紙タブの「横並び数」は、０より大きい数値を入力して下さい"},
        {"TateSu", 0, "40000", 5, "40000", "用紙タブの「縦並び数」は、1～30の範囲の数値を入力して下さい"},
        {"Width", 1, "69", 99, "68", ""},
        {"Width", 2, "1001", 567, "1000", ""},
        {"Width", 4, "10", 567, "10", ""},
        {"Width", 4, "10.05", 570, "10.05291", ""},
        {"Width", 3, "0.5", 720, "0.5", ""},
        {"Width", 1, "3000000", 5040, "3000000", "用紙タブの「横間隔」は、25000以下の数値を入力して下さい"},
    };
    open([&](FrmLPSet_LN &w) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.box) + " " + c.typed);
            // Every case starts from the test paper.
            auto paper = workingPaper();
            // Only the fields listed here are put back between cases. A row that stores a Top,
            // Height or HeightGap would carry over into the rows after it unless that field is
            // reset too.
            paper->Left = 0;
            paper->Width = 5040;
            paper->WidthGap = 0;
            paper->YokoSu = 2;
            paper->TateSu = 5;
            paper->DisplayUnit = int16_t(c.unit);
            TextBox &box = boxOf(w, c.box);
            // Announced before the Return key, because the message comes up while the key is being
            // handled.
            if (*c.message)
                boxes.expect(c.message, vbOK, MsgTitleNormal);
            box.setText(c.typed);
            key(box, vbKeyReturn);
            // Checked inside the loop so that a message that never came is reported under its own
            // case.
            boxes.verifyAllShown();
            EXPECT_EQ(box.text(), c.shown);
            const QString name = c.box;
            // The last branch takes every name not listed, so a row for Height or HeightGap needs
            // its own branch or it would be compared with TateSu.
            const float stored = name == "Width"    ? paper->Width
                                 : name == "Left"   ? paper->Left
                                 : name == "Top"    ? paper->Top
                                 : name == "WidthGap" ? paper->WidthGap
                                 : name == "YokoSu" ? paper->YokoSu
                                                    : paper->TateSu;
            EXPECT_EQ(stored, c.stored);
        }
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(DesignerTest, ALengthShownInACoarseUnitAndTakenAgainKeepsItsTwips)
{
    // 99 twips is 68.75 units at 1.44 twips each and shows as 68. Converting 68 back gives 97.92,
    // so the 99 survives only if an unchanged text is not converted again.
    colLabelPrtPaper.Item("200")->Width = 99;
    colLabelPrtPaper.Item("200")->DisplayUnit = 1;
    open([&](FrmLPSet_LN &w) {
        EXPECT_EQ(w.txtLPS_LN_Width.text(), "68");
        enter(w.txtLPS_LN_Width, "68");
        EXPECT_EQ(workingPaper()->Width, 99);
        w.tbsLPSet_LN.select("LN_Line"); // the check-all of the tab switch
        w.cmdLPS_LN_Paper_NewData.click();
        EXPECT_EQ(workingPaper()->Width, 99);
        EXPECT_EQ(w.txtLPS_LN_Width.text(), "68");
        // A different number is taken in the unit.
        enter(w.txtLPS_LN_Width, "67");
        // 67 x 1.44 = 96.48, stored as 96 whole twips.
        EXPECT_EQ(workingPaper()->Width, 96);
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(DesignerTest, PaperCheckAllShowsEveryFailureAndStoresTheRest)
{
    open([&](FrmLPSet_LN &w) {
        // Setting the text without Return leaves the boxes unchecked, so two good and two bad
        // values reach the check-all together.
        w.txtLPS_LN_Left.setText("100");
        w.txtLPS_LN_Width.setText("");
        w.txtLPS_LN_HeightGap.setText("30");
        w.txtLPS_LN_TateSu.setText("x");
        boxes.expect("用紙タブの「横間隔」を入力して下さい", vbOK, MsgTitleNormal);
        boxes.expect("用紙タブの「縦並び数」は、整数の数値を入力して下さい", vbOK, MsgTitleNormal);
        // One failure makes the result false, yet the check goes on to the other boxes and keeps
        // the good values; nothing is rolled back.
        EXPECT_FALSE(w.LPSet_LN_Paper_Check(0));
        EXPECT_EQ(workingPaper()->Left, 100);
        EXPECT_EQ(workingPaper()->HeightGap, 30);
        EXPECT_EQ(workingPaper()->Width, 5040);
        EXPECT_EQ(w.txtLPS_LN_TateSu.text(), "x");
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(DesignerTest, InitialValuesComeFromTheChangeRecordsInTwips)
{
    colLabelPrtPaper.Item("200")->Width = 5100;
    colLabelPrtPaper.Item("200")->DisplayUnit = 4;
    // The second argument matches the current value set above, the third is the initial value that
    // the default label must show.
    LclsLabelPrtiniRenew_Add("20005", "5100", "5040");
    LclsLabelPrtiniRenew_Add("20011", "4", "0");
    LclsLabelPrtiniRenew_Add("10005", "1", "2"); // the other kind's record is not shown
    open([&](FrmLPSet_LN &w) {
        // Stays in twips although the paper's unit is 4, while the box beside it converts: 5100 /
        // 56.7 = 89.94709.
        EXPECT_EQ(w.lblLPS_LN_Width_Default.text(), "5040");
        EXPECT_EQ(w.txtLPS_LN_Width.text(), "89.94709");
        EXPECT_EQ(w.lblLPS_LN_DisplayUnit_Default.text(), "1 twip");
        // Left has no change record, so its initial value stays blank.
        EXPECT_EQ(w.lblLPS_LN_Left_Default.text(), "");
        EXPECT_TRUE(w.optLPS_LN_DisplayUnit(4).value());
        EXPECT_EQ(w.optLPS_LN_DisplayUnit_Get(), "4");
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(DesignerTest, SheetPreviewFitsTheSheetAndDrawsEveryLabel)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Paper");
        QStringList log;
        w.picLPS_LNPaper_PreView.canvas().setLog(&log);
        // Read before the display call, so the expected position rests on the area as it was laid
        // out.
        const double laidOutLeft = LNPreViewArea[2];
        w.LPSet_LNPaper_PreView_Display();
        EXPECT_EQ(Width(w.picLPS_LNPaper_PreView), 3915);
        EXPECT_NEAR(Height(w.picLPS_LNPaper_PreView), 4649, 15);
        EXPECT_EQ(Left(w.picLPS_LNPaper_PreView), laidOutLeft - 30);
        const QStringList boxesDrawn = log.filter(QRegularExpression("^Box "));
        // One box for the sheet plus 2 x 5 labels. A fatal assertion, since the lines below index
        // into the list.
        ASSERT_EQ(boxesDrawn.size(), 11);
        EXPECT_TRUE(boxesDrawn[0].endsWith("&H00C0C000 w1 s0 f0 &H00FFFFC0")) << boxesDrawn[0].toStdString();
        EXPECT_TRUE(boxesDrawn[1].startsWith("Box 0,0 ")) << boxesDrawn[1].toStdString();
        EXPECT_TRUE(boxesDrawn[1].endsWith("&H00808080 w1 s0 f0 &H00FFFFFF"));
        // With a margin the label area starts inside the sheet.
        enter(w.txtLPS_LN_Left, "1000");
        // The log may still hold the first drawing, so the last box is the one that reflects the
        // new margin.
        EXPECT_FALSE(log.filter(QRegularExpression("^Box ")).last().startsWith("Box 0,"));
        w.cmdLPS_Cancel.click();
    });
}
