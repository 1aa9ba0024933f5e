// The item preview: zoom and box, the items drawn in print order with real or sample data,
// colours, the outline of the selected item and the undo bookkeeping it keeps.
#include "designer_fixture.h"

#include <QRegularExpression>

#include "input/LInputCheck.h"

using namespace soltena;
using namespace platform;

namespace {

class PreviewTest : public DesignerTest {
protected:
    static std::shared_ptr<LclsLabelPrtini_String> string(const char *key) { return colLabelPrtStringLN.Item(key); }
    // Redraws with the preview area of the examples (6000 x 3000 twips) and returns the drawing calls.
    static QStringList redraw(FrmLPSet_LN &w)
    {
        QStringList log;
        LNPreViewArea[3] = 6000;
        LNPreViewArea[4] = 3000;
        w.picLPS_LNStringLine_PreView.canvas().setLog(&log);
        w.LPSet_LNStringLine_PreView_Display();
        w.picLPS_LNStringLine_PreView.canvas().setLog(nullptr);
        QStringList calls;
        for (const QString &line : log)
            if (!line.section(u' ', 0, 0).contains(u'='))
                calls << line;
        return calls;
    }
};

} // namespace

TEST_F(PreviewTest, ItemsAreDrawnFromTheLastSlotAndTheSelectedOneOutlined)
{
    open([&](FrmLPSet_LN &w) {
        clearPrintOrder("2");
        auto s = string("201");
        s->OutputF = 1;
        s->PrintOrder = "1";
        s->Left = 500;
        s->Top = 300;
        s->String1 = "[";
        s->String2 = "]";
        s->ForeColor = "&H000000FF";
        auto line = colLabelPrtLineLN.Item("260");
        line->OutputF = 1;
        line->PrintOrder = "2";
        line->BoxF = 1;
        line->X1 = 100;
        line->Y1 = 200;
        line->X2 = 1000;
        line->Y2 = 500;
        line->DrawWidth = 15;
        line->ForeColor = "&H0000FF00";
        auto hidden = colLabelPrtStringLN.Item("202"); // output off though it keeps a slot
        hidden->PrintOrder = "3";
        LabelPrtini_PrintOrderLN_Make("2");
        LN_String_Key2[2] = "01";

        const QStringList calls = redraw(w);
        EXPECT_EQ(LNPreViewZoom, 119);
        EXPECT_NEAR(Width(w.picLPS_LNStringLine_PreView), 6057, 15);
        ASSERT_EQ(calls.size(), 5) << calls.join("\n").toStdString();
        EXPECT_EQ(calls[0], "Cls");
        EXPECT_TRUE(calls[1].startsWith("Box 0,0 5997,2856 &H00808080")) << calls[1].toStdString();
        // The line (slot 2) under the string (slot 1); scaled positions and extents, one pixel wide.
        EXPECT_TRUE(calls[2].startsWith("Box 119,238 1309,833 &H0000FF00 w1")) << calls[2].toStdString();
        EXPECT_TRUE(calls[3].startsWith("Print 595,357 \"[患者番号]\"")) << calls[3].toStdString();
        // The outline of the selected string in its own colour.
        EXPECT_TRUE(calls[4].startsWith("Box 595,357 ")) << calls[4].toStdString();
        EXPECT_TRUE(calls[4].contains("&H000000FF w1 s0 f1")) << calls[4].toStdString();

        // The data-source caption tells sample data in green.
        QStringList caption;
        w.picLPS_LNStringLine_DataSourceDisplay.canvas().setLog(&caption);
        w.LPSet_LNStringLine_PreView_Display();
        w.picLPS_LNStringLine_DataSourceDisplay.canvas().setLog(nullptr);
        EXPECT_TRUE(caption.filter("Print").join("").contains("\"仮データ表示モード\"")) << caption.join("|").toStdString();
        EXPECT_TRUE(caption.contains("ForeColor=&H00008000"));

        // Without colours every item takes the grey of the border; the outline keeps its colour.
        colLabelPrtPaper.Item("200")->Color_Enabled = 0;
        const QStringList grey = redraw(w);
        EXPECT_TRUE(grey[2].contains("&H00808080 w1")) << grey[2].toStdString();
        EXPECT_TRUE(grey[4].contains("&H000000FF w1 s0 f1"));
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(PreviewTest, RealDataComesFromTheWindowsAndTheAgeFromTheLabelDate)
{
    open([&](FrmLPSet_LN &w) {
        clearPrintOrder("2");
        const char *keys[] = {"201", "206", "231", "240"};
        for (int i = 0; i < 4; ++i) {
            auto s = string(keys[i]);
            s->OutputF = 1;
            s->PrintOrder = QString::number(i + 1);
            s->String1 = "<";
        }
        LabelPrtini_PrintOrderLN_Make("2");
        frmMain().txtKanjaNo.setText("0000000123");
        frmMain().txtKanjaName.setText("山田");
        frmLabelInput().cboComAIn.setText("禁食");
        KanjaBirthDateNorm = "1980/05/20";
        KanjaAge = 44;
        LDateValue[2] = "2000/05/21";
        QStringList printed = redraw(w).filter(QRegularExpression("^Print"));
        EXPECT_EQ(PreViewDataMode, -1);
        ASSERT_EQ(printed.size(), 4);
        EXPECT_TRUE(printed[0].contains("\"<\"")) << "fixed comment: prefix only";
        EXPECT_TRUE(printed[1].contains("\"<禁食\""));
        EXPECT_TRUE(printed[2].contains("\"<20\"")) << printed[2].toStdString();
        EXPECT_TRUE(printed[3].contains("\"<0000000123\""));
        LDateValue[2].clear();
        printed = redraw(w).filter(QRegularExpression("^Print"));
        EXPECT_TRUE(printed[2].contains("\"<44\""));
        KanjaBirthDateNorm.clear();
        printed = redraw(w).filter(QRegularExpression("^Print"));
        EXPECT_TRUE(printed[2].contains("\"<\""));
        w.cmdLPS_Cancel.click();
    });
    KanjaAge = 0;
}

TEST_F(PreviewTest, NamePlatesDrawNoCommentsAndARightAlignedStringEndsAtItsLeft)
{
    CurrentPaperKubun = "1";
    open([&](FrmLPSet_LN &w) {
        clearPrintOrder("1");
        auto s = colLabelPrtStringLN.Item("103");
        s->OutputF = 1;
        s->PrintOrder = "1";
        s->Left = 3000;
        s->Pack = 1;
        LabelPrtini_PrintOrderLN_Make("1");
        LNPreViewArea[3] = 6000;
        LNPreViewArea[4] = 3000;
        QStringList log;
        Canvas &c = w.picLPS_LNStringLine_PreView.canvas();
        c.setLog(&log);
        w.LPSet_LNStringLine_PreView_Display();
        c.setLog(nullptr);
        const QStringList printed = log.filter(QRegularExpression("^Print"));
        ASSERT_EQ(printed.size(), 1);
        const double x = printed[0].section(' ', 1, 1).section(',', 0, 0).toDouble();
        // The measured width is the text's in the font the string was drawn in.
        EXPECT_NEAR(x + c.TextWidth("氏名"), 3000 * 119 / 100, 1);
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(PreviewTest, TheOutlineKeepsTheUndoOfAChangedGeometry)
{
    open([&](FrmLPSet_LN &w) {
        clearPrintOrder("2");
        w.tbsLPSet_LN.select("LN_Circle");
        auto circle = colLabelPrtCircleLN.Item("270");
        circle->OutputF = 1;
        circle->PrintOrder = "1";
        circle->AspectX = 2;
        circle->AspectY = 1;
        circle->Radius = 1000;
        circle->CenterX = 2000;
        circle->CenterY = 1200;
        LabelPrtini_PrintOrderLN_Make("2");
        w.cmdLPS_LN_Undo_Clear(4);
        QStringList calls = redraw(w);
        EXPECT_TRUE(calls.filter("Circle 2380,1428 r1190 a0.5").size() == 1) << calls.join("\n").toStdString();
        // The outline box of the ellipse: (1000, 700) by 2000 x 1000 twips, scaled.
        EXPECT_TRUE(calls.last().startsWith("Box 1190,833 3570,2023 ")) << calls.last().toStdString();
        EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled()); // first record after a clear
        EXPECT_EQ(LNPreViewLast[4].Radius, 1000);
        circle->Radius = 800;
        redraw(w);
        EXPECT_TRUE(w.cmdLPS_LN_Undo.isEnabled());
        EXPECT_EQ(LNUndo[4].Radius, 1000);
        EXPECT_EQ(LNPreViewLast[4].Radius, 800);
        // The paper tab outlines nothing and leaves the records alone.
        w.tbsLPSet_LN.select("LN_Paper");
        EXPECT_EQ(redraw(w).size(), 3);
        EXPECT_EQ(LNUndo[4].Radius, 1000);
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(PreviewTest, APaperWithoutWidthOrHeightLeavesThePreviewEmpty)
{
    open([&](FrmLPSet_LN &w) {
        ASSERT_GT(redraw(w).size(), 1);
        // No error box: a Retry could only fail again.
        for (auto size : {&LclsLabelPrtini_Paper::Width, &LclsLabelPrtini_Paper::Height}) {
            const float kept = (*workingPaper()).*size;
            (*workingPaper()).*size = 0;
            EXPECT_EQ(redraw(w), QStringList({"Cls"}));
            (*workingPaper()).*size = kept;
        }
        w.cmdLPS_Cancel.click();
    });
}
