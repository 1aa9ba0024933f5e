// Drawing the selected item's position and size as a rectangle on the item preview, and taking
// the last change of position or size back once.
#include "designer/FrmLPSet_LN.h"

#include <algorithm>
#include <cmath>

#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "output/LabelOutput.h"

namespace soltena {

using namespace platform;

namespace {

// A preview coordinate in twips of the format, to the nearest whole twip (halves away from zero).
float tw(double v) { return float(std::round(v / LNPreViewZoom * 100)); }

// A length of the format as a preview coordinate.
float toPreview(double v) { return float(v / 100 * LNPreViewZoom); }

} // namespace

void FrmLPSet_LN::picLPS_LNStringLine_PreView_MouseDown(int Button, int Shift, float X, float Y)
{
    (void)Button, (void)Shift;
    const int tab = LNTabIndex;
    auto item = selectedItem(tab);
    if (!item)
        return;
    // Undo replays its rectangle also for an item whose output was switched off since.
    if (item->get(QStringLiteral("OutputF")).toInt() == 1 || LNUndo[tab].ReplayF == 1) {
        LNMouseRect[tab].DragF = 1;
        LNMouseRect[tab].PressX = X;
        LNMouseRect[tab].PressY = Y;
    }
}

void FrmLPSet_LN::picLPS_LNStringLine_PreView_MouseMove(int Button, int Shift, float X, float Y)
{
    (void)Button, (void)Shift;
    const int tab = LNTabIndex;
    if (tab < 2 || tab > 5 || LNMouseRect[tab].DragF != 1)
        return;
    LNMouseRect[tab].EndX = X;
    LNMouseRect[tab].EndY = Y;
    Canvas &c = picLPS_LNStringLine_PreView.canvas();
    const int width = c.DrawWidth(), style = c.DrawStyle(), fill = c.FillStyle();
    c.setDrawWidth(1);
    c.setDrawStyle(0);
    c.setFillStyle(1);
    if (tab == 5) {
        c.setForeColor(0x000000FF);
    } else if (auto item = selectedItem(tab)) {
        try {
            c.setForeColor(item->get(QStringLiteral("ForeColor")).toString());
        } catch (const PlatformError &) {
            // A colour text that is no colour leaves the outline in the colour in force.
        }
    }
    c.Line(LNMouseRect[tab].PressX, LNMouseRect[tab].PressY, X, Y, LineKind::Box);
    c.setDrawWidth(width);
    c.setDrawStyle(style);
    c.setFillStyle(fill);
}

void FrmLPSet_LN::picLPS_LNStringLine_PreView_MouseUp(int Button, int Shift, float X, float Y)
{
    (void)Button, (void)Shift;
    const int tab = LNTabIndex;
    if (tab < 2 || tab > 5)
        return;
    LNMouseRecord &r = LNMouseRect[tab];
    if (r.DragF != 1 && LNUndo[tab].ReplayF != 1)
        return;
    r.DragF = 0;
    r.EndX = X;
    r.EndY = Y;
    // Without a zoom no preview coordinate stands for a length of the format.
    if (LNPreViewZoom == 0)
        return;
    const float left = std::min(r.PressX, r.EndX), right = std::max(r.PressX, r.EndX);
    const float top = std::min(r.PressY, r.EndY), bottom = std::max(r.PressY, r.EndY);
    const int kind = LN_Kind();
    switch (tab) {
    case 2: {
        auto item = selectedString();
        if (!item)
            return;
        item->Left = item->Pack == 1 ? tw(right) : tw(left);
        item->Top = tw(top);
        if (LNUndo[2].ReplayF == 1) {
            item->FontSize = LNUndo[2].FontSize;
        } else {
            // The largest size up to 200 whose line of the sample text fits the rectangle's height.
            const double h = double(bottom - top) / LNPreViewZoom * 100;
            Canvas &c = picLPS_LNStringLine_PreView.canvas();
            const QString sample = lblLPS_LN_String_ForeColor_LastValue.text();
            int16_t size = 0;
            try {
                OutputFontSet_Sub(OutputTarget_DesignerPreView, item->FontName,
                                  item->FontSize * double(LNPreViewZoom) / 100);
                for (int16_t s = 200; s >= 1; --s) {
                    c.setFontSize(s);
                    if (c.TextHeight(sample) <= h) {
                        size = s;
                        break;
                    }
                }
                LNUndo[2].FontSize = item->FontSize;
                item->FontSize = size;
            } catch (const PlatformError &) {
                // An item whose font the preview cannot take keeps its size; the position is taken.
            }
        }
        LPSet_LN_String_Display(LN_String_Key2[kind]);
        break;
    }
    case 3: {
        auto item = selectedLine();
        if (!item)
            return;
        item->X1 = tw(left);
        item->Y1 = tw(top);
        item->X2 = tw(right - left);
        item->Y2 = tw(bottom - top);
        LPSet_LN_Line_Display(LN_Line_Key2[kind]);
        break;
    }
    case 4: {
        auto item = selectedCircle();
        if (!item)
            return;
        const float cx = (left + right) / 2, cy = (top + bottom) / 2;
        item->CenterX = tw(cx);
        item->CenterY = tw(cy);
        item->AspectX = CLng(tw(cx - left));
        if (item->AspectX == 0)
            item->AspectX = 1;
        item->AspectY = CLng(tw(cy - top));
        if (item->AspectY == 0)
            item->AspectY = 1;
        item->Radius = float(item->AspectX >= item->AspectY ? item->AspectX : item->AspectY);
        LPSet_LN_Circle_Display(LN_Circle_Key2[kind]);
        break;
    }
    default: {
        auto item = selectedPicture();
        if (!item)
            return;
        item->X1 = tw(left);
        item->Y1 = tw(top);
        item->Width1 = tw(right - left);
        item->Height1 = tw(bottom - top);
        LPSet_LN_Picture_Display(LN_Picture_Key2[kind]);
        break;
    }
    }
    LPSet_LNStringLine_PreView_Display();
}

void FrmLPSet_LN::cmdLPS_LN_Undo_Click()
{
    cmdLPS_LN_Undo.setEnabled(false);
    const int tab = LNTabIndex;
    if (tab == 2 || tab == 3 || tab == 5) {
        LNUndoRecord &u = LNUndo[tab];
        const LNGeometry undo = u;
        u.ReplayF = 1;
        picLPS_LNStringLine_PreView_MouseDown(1, 0, toPreview(undo.X), toPreview(undo.Y));
        LNPreViewLast[tab] = undo;
        picLPS_LNStringLine_PreView_MouseUp(1, 0, toPreview(double(undo.X) + undo.W), toPreview(double(undo.Y) + undo.H));
        cmdLPS_LN_Undo.setEnabled(false);
        LNPreViewLast[tab] = undo;
        static_cast<LNGeometry &>(u) = LNGeometry{};
        u.ReplayF = 0;
    } else if (tab == 4) {
        LNUndoRecord &u = LNUndo[4];
        LNPreViewLast[4] = u;
        if (auto item = selectedCircle()) {
            item->AspectX = u.AspectX;
            item->AspectY = u.AspectY;
            item->CenterX = float(u.CenterX);
            item->CenterY = float(u.CenterY);
            item->Radius = float(u.Radius);
        }
        LPSet_LN_Circle_Display(LN_Circle_Key2[LN_Kind()]);
        LPSet_LNStringLine_PreView_Display();
        cmdLPS_LN_Undo.setEnabled(false);
        static_cast<LNGeometry &>(u) = LNGeometry{};
    }
}

void FrmLPSet_LN::cmdLPS_LN_Undo_Clear(int16_t TabIndex)
{
    cmdLPS_LN_Undo.setEnabled(false);
    if (TabIndex < 2 || TabIndex > 5)
        return;
    static_cast<LNGeometry &>(LNUndo[TabIndex]) = LNGeometry{};
    LNPreViewLast[TabIndex] = LNGeometry{};
}

} // namespace soltena
