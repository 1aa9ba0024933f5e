// Drawing the selected item on the item preview, and undo of the last change of its geometry.
#include "designer_fixture.h"

#include <cmath>

using namespace soltena;
using namespace platform;

namespace {

class MouseTest : public DesignerTest {
protected:
    // The item preview at zoom 119 (a 5040 x 2400 label in 6000 x 3000 twips).
    static void zoom119(FrmLPSet_LN &w)
    {
        LNPreViewArea[3] = 6000;
        LNPreViewArea[4] = 3000;
        w.LPSet_LNStringLine_PreView_Display();
        ASSERT_EQ(LNPreViewZoom, 119);
    }
    static void draw(FrmLPSet_LN &w, float x1, float y1, float x2, float y2)
    {
        w.picLPS_LNStringLine_PreView_MouseDown(1, 0, x1, y1);
        w.picLPS_LNStringLine_PreView_MouseMove(1, 0, (x1 + x2) / 2, (y1 + y2) / 2);
        w.picLPS_LNStringLine_PreView_MouseMove(1, 0, x2, y2);
        w.picLPS_LNStringLine_PreView_MouseUp(1, 0, x2, y2);
    }
    static QString lineGeometry(const char *key)
    {
        auto l = colLabelPrtLineLN.Item(key);
        return QString("%1,%2 %3,%4").arg(l->X1).arg(l->Y1).arg(l->X2).arg(l->Y2);
    }
};

} // namespace

TEST_F(MouseTest, ARectangleSetsALineAndUndoTakesOneStepBack)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Line");
        LN_Line_Key2[2] = "60";
        auto line = colLabelPrtLineLN.Item("260");
        line->OutputF = 1;
        line->X1 = 10;
        line->Y1 = 20;
        line->X2 = 30;
        line->Y2 = 40;
        w.cmdLPS_LN_Undo_Clear(3);
        zoom119(w);
        EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());

        draw(w, 595, 357, 1785, 952);
        EXPECT_EQ(lineGeometry("260"), "500,300 1000,500");
        EXPECT_TRUE(w.cmdLPS_LN_Undo.isEnabled());
        // Drawn from the bottom right to the top left: the same line.
        draw(w, 1785, 952, 595, 357);
        EXPECT_EQ(lineGeometry("260"), "500,300 1000,500");
        draw(w, 1190, 595, 2380, 1190);
        EXPECT_EQ(lineGeometry("260"), "1000,500 1000,500");

        w.cmdLPS_LN_Undo.click();
        EXPECT_EQ(lineGeometry("260"), "500,300 1000,500");
        EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());
        EXPECT_EQ(LNUndo[3].ReplayF, 0);
        // One step only: nothing more to take back until the next change.
        w.LPSet_LNStringLine_PreView_Display();
        EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());

        // The tab switch disables the button; coming back, the line tab's record enables it again.
        draw(w, 1190, 595, 2380, 1190);
        w.tbsLPSet_LN.select("LN_Circle");
        EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());
        w.tbsLPSet_LN.select("LN_Line");
        EXPECT_TRUE(w.cmdLPS_LN_Undo.isEnabled());
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(MouseTest, CirclesTakeTheirHalfAxesAndUndoRestoresThemDirectly)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Circle");
        LN_Circle_Key2[2] = "70";
        auto circle = colLabelPrtCircleLN.Item("270");
        circle->OutputF = 1;
        circle->AspectX = circle->AspectY = 1;
        circle->CenterX = circle->CenterY = circle->Radius = 100;
        w.cmdLPS_LN_Undo_Clear(4);
        zoom119(w);
        draw(w, 595, 357, 1785, 952);
        EXPECT_EQ(circle->CenterX, 1000);
        EXPECT_EQ(circle->CenterY, 550);
        EXPECT_EQ(circle->AspectX, 500);
        EXPECT_EQ(circle->AspectY, 250);
        EXPECT_EQ(circle->Radius, 500);
        // A click without a drag: a circle of one twip.
        draw(w, 1190, 1190, 1190, 1190);
        EXPECT_EQ(circle->AspectX, 1);
        EXPECT_EQ(circle->AspectY, 1);
        EXPECT_EQ(circle->Radius, 1);
        w.cmdLPS_LN_Undo.click();
        EXPECT_EQ(circle->CenterX, 1000);
        EXPECT_EQ(circle->AspectX, 500);
        EXPECT_EQ(circle->Radius, 500);
        EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(MouseTest, StringsTakePositionAndFontSizeAndIgnoreOutputOff)
{
    open([&](FrmLPSet_LN &w) {
        LN_String_Key2[2] = "01";
        w.lblLPS_LN_String_ForeColor_LastValue.setText("患者番号");
        auto s = colLabelPrtStringLN.Item("201");
        s->OutputF = 1;
        s->Pack = 1;
        s->FontSize = 12;
        s->Left = 100;
        s->Top = 100;
        zoom119(w);
        draw(w, 595, 357, 1785, 952);
        EXPECT_EQ(s->Left, 1500); // the right edge for text written leftwards
        EXPECT_EQ(s->Top, 300);
        EXPECT_EQ(LNUndo[2].FontSize, 12);
        // The largest size whose line fits 500 twips of height.
        Canvas &c = w.picLPS_LNStringLine_PreView.canvas();
        c.setFontName(s->FontName);
        c.setFontSize(s->FontSize);
        EXPECT_LE(c.TextHeight("患者番号"), 500);
        c.setFontSize(s->FontSize + 1);
        EXPECT_GT(c.TextHeight("患者番号"), 500);
        // Taller than a line at 200: 200; lower than a line at 1: 0.
        draw(w, 0, 0, 100, 8000);
        EXPECT_EQ(s->FontSize, 200);
        draw(w, 0, 0, 100, 2);
        EXPECT_EQ(s->FontSize, 0);

        s->OutputF = 0;
        const float left = s->Left;
        draw(w, 1000, 1000, 2000, 2000);
        EXPECT_EQ(s->Left, left);
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(MouseTest, ATypedPositionIsUndoneWithItsFontSize)
{
    open([&](FrmLPSet_LN &w) {
        LN_String_Key2[2] = "01";
        auto s = colLabelPrtStringLN.Item("201");
        s->OutputF = 1;
        s->Pack = 0;
        s->Left = 500;
        s->Top = 300;
        s->FontSize = 12;
        w.cmdLPS_LN_Undo_Clear(2);
        zoom119(w);
        // As the position check stores a typed value and redraws.
        s->Left = 900;
        w.LPSet_LNStringLine_PreView_Display();
        EXPECT_TRUE(w.cmdLPS_LN_Undo.isEnabled());
        s->FontSize = 30; // a later font change recorded nowhere
        w.cmdLPS_LN_Undo.click();
        EXPECT_EQ(s->Left, 500);
        EXPECT_EQ(s->Top, 300);
        EXPECT_EQ(s->FontSize, 12);
        w.cmdLPS_Cancel.click();
    });
}
