// Print-order editing: output on and off, the moves to the front and back, across the tabs.
#include "designer_fixture.h"

using namespace soltena;
using namespace platform;

namespace {

class PrintOrderTest : public DesignerTest {
protected:
    // The label's print order as item codes from slot 1 on, and each one's PrintOrder field.
    static QStringList order()
    {
        QStringList out;
        for (int n = 1; n <= PrintOrderMaxLN[2]; ++n) {
            const QString code = colLabelPrtPrintOrderLN.Item("2" + Digits2(n))->PrintValue;
            out << code + "=" + LabelPrtItemLN_Find("2" + code)->get("PrintOrder").toString();
        }
        return out;
    }
    // Strings 01, 02 and 03 in slots 1, 2 and 3, nothing else printed.
    static void threeStrings()
    {
        clearPrintOrder("2");
        for (int i = 1; i <= 3; ++i) {
            auto s = colLabelPrtStringLN.Item("20" + QString::number(i));
            s->OutputF = 1;
            s->PrintOrder = QString::number(i);
        }
        LabelPrtini_PrintOrderLN_Make("2");
    }
    // Strings 01 to 03 placed, and the kana name (21) printed without a slot and shown on its tab.
    static void kanaWithoutASlot(FrmLPSet_LN &w)
    {
        threeStrings();
        auto kana = colLabelPrtStringLN.Item("221");
        kana->OutputF = 1;
        kana->PrintOrder.clear();
        LN_String_Key2[2] = "21";
        showOutput(w.optLPS_LN_String_OutPut, true, true);
    }
    // Shows an item's output option as a display does, without acting.
    static void showOutput(ControlArray<OptionButton> &options, bool flagsBefore, bool on)
    {
        LNClickF = {};
        options(on ? 1 : 0).setValue(true);
        LNClickF.StringOutPut = LNClickF.LineOutPut = LNClickF.CircleOutPut = LNClickF.PictureOutPut = flagsBefore;
    }
};

} // namespace

TEST_F(PrintOrderTest, ButtonsSwapNeighboursOnlyInsideTheOrder)
{
    open([&](FrmLPSet_LN &w) {
        threeStrings();
        LN_String_Key2[2] = "01";
        showOutput(w.optLPS_LN_String_OutPut, true, true);
        w.cmdLPS_LN_String_PrintOrder(1).click(); // 後面へ
        EXPECT_EQ(order(), (QStringList{"02=1", "01=2", "03=3"}));
        w.cmdLPS_LN_String_PrintOrder(0).click(); // 前面へ, back to slot 1
        w.cmdLPS_LN_String_PrintOrder(0).click(); // already in front
        EXPECT_EQ(order(), (QStringList{"01=1", "02=2", "03=3"}));
        LN_String_Key2[2] = "03";
        w.cmdLPS_LN_String_PrintOrder(1).click(); // already at the back
        EXPECT_EQ(order(), (QStringList{"01=1", "02=2", "03=3"}));
        // With "出力無" shown the buttons do nothing.
        showOutput(w.optLPS_LN_String_OutPut, true, false);
        w.cmdLPS_LN_String_PrintOrder(0).click();
        EXPECT_EQ(order(), (QStringList{"01=1", "02=2", "03=3"}));
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(PrintOrderTest, OutputOnTakesTheFrontAndOutputOffClosesTheGap)
{
    open([&](FrmLPSet_LN &w) {
        threeStrings();
        w.tbsLPSet_LN.select("LN_Line");
        LN_Line_Key2[2] = "61";
        showOutput(w.optLPS_LN_Line_OutPut, true, false);
        w.optLPS_LN_Line_OutPut(1).setValue(true);
        EXPECT_EQ(colLabelPrtLineLN.Item("261")->OutputF, 1);
        EXPECT_EQ(order(), (QStringList{"61=1", "01=2", "02=3", "03=4"}));
        EXPECT_EQ(PrintOrderMaxLN[2], 4);
        // A string behind the line moves to the front from the string tab; the line follows.
        LN_String_Key2[2] = "01";
        showOutput(w.optLPS_LN_String_OutPut, true, true);
        w.cmdLPS_LN_String_PrintOrder(0).click();
        EXPECT_EQ(colLabelPrtLineLN.Item("261")->PrintOrder, "2");
        // Switching off slot 2 of 4.
        w.optLPS_LN_Line_OutPut(0).setValue(true);
        EXPECT_EQ(colLabelPrtLineLN.Item("261")->PrintOrder, "");
        EXPECT_EQ(colLabelPrtLineLN.Item("261")->OutputF, 0);
        EXPECT_EQ(order(), (QStringList{"01=1", "02=2", "03=3"}));
        EXPECT_EQ(PrintOrderMaxLN[2], 3);
        // A display setting the option changes nothing.
        showOutput(w.optLPS_LN_Line_OutPut, false, true);
        EXPECT_EQ(colLabelPrtLineLN.Item("261")->OutputF, 0);
        EXPECT_EQ(PrintOrderMaxLN[2], 3);
        w.cmdLPS_Cancel.click();
    });
    // Cancel leaves the loaded print order as it was.
    EXPECT_FALSE(colLabelPrtPrintOrder.contains("204"));
}

TEST_F(PrintOrderTest, TheOnlyItemSwitchedOffAndOnAgain)
{
    open([&](FrmLPSet_LN &w) {
        threeStrings();
        for (const char *key : {"202", "203"}) {
            colLabelPrtStringLN.Item(key)->OutputF = 0;
            colLabelPrtStringLN.Item(key)->PrintOrder.clear();
        }
        LabelPrtini_PrintOrderLN_Make("2");
        LN_String_Key2[2] = "01";
        showOutput(w.optLPS_LN_String_OutPut, true, true);
        w.optLPS_LN_String_OutPut(0).setValue(true);
        EXPECT_EQ(PrintOrderMaxLN[2], 0);
        EXPECT_EQ(colLabelPrtPrintOrderLN.Count(), 0);
        w.optLPS_LN_String_OutPut(1).setValue(true);
        EXPECT_EQ(order(), QStringList{"01=1"});
        EXPECT_EQ(colLabelPrtPrintOrderLN.Item("201")->LN_PrintOrder, "201");
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(PrintOrderTest, AnItemPrintedWithoutASlotSwitchedOffLeavesTheOthersInPlace)
{
    // A new format prints its items but gives them no slots; switching one of them off and on
    // again, as the user does to place it, must not take the slots of those already placed.
    open([&](FrmLPSet_LN &w) {
        kanaWithoutASlot(w);
        w.optLPS_LN_String_OutPut(0).setValue(true);
        EXPECT_EQ(order(), (QStringList{"01=1", "02=2", "03=3"}));
        w.optLPS_LN_String_OutPut(1).setValue(true);
        EXPECT_EQ(order(), (QStringList{"21=1", "01=2", "02=3", "03=4"}));
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(PrintOrderTest, ChoosingOutputOnAgainForAnItemWithoutASlotGivesItOne)
{
    // The item shows 出力有 but holds no slot: clicking 出力有 (already chosen) places it, so it is drawn.
    open([&](FrmLPSet_LN &w) {
        kanaWithoutASlot(w);
        w.optLPS_LN_String_OutPut(1).click();
        EXPECT_EQ(order(), (QStringList{"21=1", "01=2", "02=3", "03=4"}));
        // Once it has its slot, clicking again changes nothing.
        w.optLPS_LN_String_OutPut(1).click();
        EXPECT_EQ(order(), (QStringList{"21=1", "01=2", "02=3", "03=4"}));
        w.cmdLPS_Cancel.click();
    });
}
