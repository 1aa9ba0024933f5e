// The item preview: one plate or label of the designed kind, scaled to its box, with every item of
// the working copies whose output is on drawn in print order and the selected item outlined.
#include "designer/FrmLPSet_LN.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/LSubMsg.h"
#include "common/LSubMsgRetry.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "designer/LPSet_LN.h"
#include "designer/LPSet_LN_ItemRules.h"
#include "formats/LSubPrt.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "mainwindow/FrmMain.h"
#include "output/LabelOutput.h"

namespace soltena {

using namespace platform;

namespace {

// A step of the redraw failed and the user chose Cancel: the redraw ends there.
struct RedrawCancelled {};

// Runs one step of the redraw. Errors in `skip` pass the step over; any other error offers Retry
// (the step again) where trying again may mend it, and Cancel (the redraw ends, the designer stays
// open).
void redrawStep(const std::function<void()> &step, std::initializer_list<int> skip = {})
{
    const auto box = [](const PlatformError &e) {
        return ErrorBox_Retry(e, CrLf + ErrorDescription_Get(e) + CrLf + CrLf +
                              QStringLiteral("ここは LPSet_LNStringLine_PreView_Display 関数です。") + CrLf + CrLf +
                              QStringLiteral("(ｴﾗｰｺｰﾄﾞ= ") + QString::number(e.number()) + QStringLiteral(")"));
    };
    // A Cancel comes back from RunStep as a result. Thrown from here, it leaves the drawing loop
    // and any nested helper at once and is caught in LPSet_LNStringLine_PreView_Display.
    if (RunStep(step, skip, box).cancelled)
        throw RedrawCancelled{};
}

// A length of the format in twips of the preview at the zoom in percent. (The zoom of a label of a
// few twips is in the hundreds of thousands: an item it carries past any place raises error 6, and
// the preview passes that item over, as the sheet preview passes over a sheet too large to measure.)
double scaled(double v) { return static_cast<double>(CLng(v * LNPreViewZoom) / 100); }

} // namespace

QString LN_PatientText(int ItemCode)
{
    // Codes 30 to 38 give text only for kubun "2". LPSet_LN_StringValue_Get refuses them for "1"
    // alone, so under any other kubun such an item still prints its prefix and suffix around an
    // empty value.
    if (ItemCode >= 30 && ItemCode <= 38 && CurrentPaperKubun != QLatin1String("2"))
        return {};
    FrmLabelInput &in = frmLabelInput();
    switch (ItemCode) {
    case 1: return frmMain().txtKanjaNo.text();
    case 2: return frmMain().txtKanjaKanaName.text();
    case 3: return frmMain().txtKanjaName.text();
    case 4: return in.cboKanjaSex.text();
    case 5: return in.txtKanjaBirthDate.text();
    case 6: {
        // The age on the kind's label date when one is set.
        if (KanjaBirthDateNorm.isEmpty())
            return {};
        const QString &date = LDateValue[LN_Kind()];
        return QString::number(date.isEmpty() ? int(KanjaAge) : KanjaAge_Get(KanjaBirthDateNorm, date));
    }
    case 7: return in.cboKanjaBloodGroup.text();
    case 21: return in.cboKaName.text();
    case 22: return in.cboBumonName.text();
    case 23: return in.cboHeyaNo.text();
    case 24: return in.txtBedNo.text();
    case 30: return in.cboShikibetsuIn.text();
    case 50: return LDateText_Get(LN_Kind());
    default: break;
    }
    if (ItemCode >= 31 && ItemCode <= 38) {
        // The order must follow the item codes, because the index is the code less 31: code 31
        // takes cboComAIn and code 38 takes cboComHIn.
        ComboBox *const comments[] = {&in.cboComAIn, &in.cboComBIn, &in.cboComCIn, &in.cboComDIn,
                                      &in.cboComEIn, &in.cboComFIn, &in.cboComGIn, &in.cboComHIn};
        return comments[ItemCode - 31]->text();
    }
    return {};
}

// False means the item is not drawn at all. True with an empty Value still draws the item's
// String1 and String2, so the two results must be kept apart.
bool FrmLPSet_LN::LPSet_LN_StringValue_Get(int ItemCode, QString &Value) const
{
    Value.clear();
    // Built once, on the first call, but it holds addresses and not texts, so a caption changed
    // later is read as it then stands.
    static const std::map<int, const QString *> captions = {
        {1, &inilblKanjaNoCaption},       {2, &inilblKanjaKanaNameCaption}, {3, &inilblKanjaNameCaption},
        {4, &inilblKanjaSexCaption},      {5, &inilblKanjaBirthDateCaption}, {6, &lblKanjaAgeCaption},
        {7, &inilblKanjaBloodGroupCaption}, {21, &inilblKaNameCaption},    {22, &inilblBumonCaption},
        {23, &inilblHeyaNoCaption},       {24, &inilblBedNoCaption},        {30, &inilblShikibetsuInCaption},
        {31, &inilblComAInCaption},       {32, &inilblComBInCaption},       {33, &inilblComCInCaption},
        {34, &inilblComDInCaption},       {35, &inilblComEInCaption},       {36, &inilblComFInCaption},
        {37, &inilblComGInCaption},       {38, &inilblComHInCaption},       {50, &lblLDateCaption},
    };
    if (ItemCode >= 30 && ItemCode <= 38 && CurrentPaperKubun == QLatin1String("1"))
        return false;
    if (ItemCode == 40 || ItemCode == 41)
        return true; // the fixed comments print their prefix and suffix alone
    const auto caption = captions.find(ItemCode);
    if (caption == captions.end())
        return false;
    // PreViewDataMode is set in the first step of drawItemPreview, so within one redraw every item
    // shows the same kind of data: entered values at -1, captions otherwise.
    Value = PreViewDataMode == -1 ? LN_PatientText(ItemCode) : *caption->second;
    return true;
}

void FrmLPSet_LN::picLPS_LNStringLine_DataSourceDisplay_Set(int16_t &Mode)
{
    Canvas &c = picLPS_LNStringLine_DataSourceDisplay.canvas();
    c.Cls();
    c.setCurrentX(100);
    c.setCurrentY(10);
    c.setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    c.setFontSize(9);
    if (Mode == -1) {
        c.setForeColor(0x000000FF);
        c.Print(QStringLiteral("実データ表示モード"));
    } else {
        c.setForeColor(0x00008000);
        c.Print(QStringLiteral("仮データ表示モード"));
    }
}

// Only a Cancel is absorbed here; other exceptions pass on to the caller. What was drawn before
// the Cancel stays on the canvas.
void FrmLPSet_LN::LPSet_LNStringLine_PreView_Display()
{
    try {
        drawItemPreview();
    } catch (const RedrawCancelled &) {
        // The rest of the preview stays undrawn.
    }
}

// The order of the steps matters: the data mode is needed by the texts, the zoom by every call of
// scaled(), the white ground must lie under the items, and the outline comes last so that no item
// covers it.
void FrmLPSet_LN::drawItemPreview()
{
    PictureBoxControl &B = picLPS_LNStringLine_PreView;
    Canvas &c = B.canvas();
    const QString kubun = CurrentPaperKubun;
    int kind = 0;
    bool colorsOn = false;
    int32_t W = 0, H = 0;
    bool noLabel = false;
    // A name of spaces alone counts as no patient, and the preview then shows captions.
    redrawStep([&] {
        PreViewDataMode = Trim(frmMain().txtKanjaName.text()).isEmpty() ? 0 : -1;
        picLPS_LNStringLine_DataSourceDisplay_Set(PreViewDataMode);
    });
    redrawStep([&] {
        kind = LN_Kind();
        c.Cls();
        auto paper = colLabelPrtPaperLN.Item(kubun + QStringLiteral("00"));
        W = CLng(paper->Width);
        H = CLng(paper->Height);
        // A paper without width or height has no label to draw on: the preview stays empty, as the
        // sheet preview does, rather than offering a Retry that can only fail again. So does a paper,
        // and so is an item passed over, that holds a value the designer refuses: its checks say so.
        noLabel = W <= 0 || H <= 0 || !LNItem_InBounds(*paper, LabelPrtFamily::Paper);
        // This leaves only the step, not the redraw, so the flag is tested again after it. The
        // zoom keeps its earlier value.
        if (noLabel)
            return;
        // The smaller ratio is taken so that both sides fit. With an area of 6000 by 4000 and a
        // paper of 2000 by 2000 the ratios are 3 and 2, the zoom becomes 200, and scaled(150)
        // gives 300.
        const float rx = float(LNPreViewArea[3]) / float(W), ry = float(LNPreViewArea[4]) / float(H);
        LNPreViewZoom = CLng((rx < ry ? rx : ry) * 100);
    });
    if (noLabel)
        return;
    redrawStep([&] {
        // The 64-bit product keeps a large paper at a large zoom from overflowing before the
        // division. The extra 60 twips leave room beyond the paper's far edges: 2000 twips at zoom
        // 200 make a box 4060 wide.
        B.setSizeTwips(double(int64_t(W) * LNPreViewZoom / 100 + 60), double(int64_t(H) * LNPreViewZoom / 100 + 60));
        // Centring reads the width just set, so it must follow the resize. In an area 6000 wide, a
        // box of 4060 stands 970 in from the offset in LNPreViewArea[5].
        setLeft(B, (LNPreViewArea[3] - Width(B)) / 2 + LNPreViewArea[5]);
    });
    // The switch for colours is read from colLabelPrtPaper, while the size above comes from
    // colLabelPrtPaperLN. When it is off, the items' own colours are not applied.
    redrawStep([&] { colorsOn = colLabelPrtPaper.Item(kubun + QStringLiteral("00"))->Color_Enabled == 1; });
    // Paints the paper as a filled white box with a grey edge. Drawn any later, it would cover the
    // items.
    redrawStep([&] {
        c.setCurrentX(0);
        c.setCurrentY(0);
        c.setFillStyle(0);
        c.setFillColor(0x00FFFFFF);
        c.setForeColor(0x00808080);
        c.Line(0, 0, double(int64_t(W) * LNPreViewZoom / 100), double(int64_t(H) * LNPreViewZoom / 100), LineKind::Box);
    });

    // Texts of the strings drawn in this redraw, for the outline of the selected one.
    std::map<int, QString> drawnTexts;
    // Counting down makes order 1 the last item drawn, so where items overlap the lower order lies
    // on top.
    for (int n = PrintOrderMaxLN[kind]; n >= 1; --n) {
        int code = 0;
        // An order no item holds is passed over.
        redrawStep([&] {
            if (auto entry = colLabelPrtPrintOrderLN.find(kubun + Digits2(n)))
                code = CInt(Val(entry->PrintValue));
        });
        const QString key = kubun + Digits2(code);
        // An order without an entry leaves the code at 0, which matches none of the four ranges.
        // The same ranges stand in the table of outlineSelectedItem and must agree with these.
        if (code >= 1 && code <= 50) {
            std::shared_ptr<LclsLabelPrtini_String> item;
            redrawStep([&] { item = colLabelPrtStringLN.Item(key); });
            if (!item || item->OutputF != 1 || !LNItem_InBounds(*item, LabelPrtFamily::String))
                continue;
            QString value;
            if (!LPSet_LN_StringValue_Get(code, value))
                continue;
            redrawStep([&] {
                c.setCurrentX(scaled(item->Left));
                c.setCurrentY(scaled(item->Top));
                // The font grows with the zoom, 9 points becoming 18 at 200. It must be set before
                // TextWidth is called below, since the width depends on it.
                OutputFontSet_Sub(OutputTarget_DesignerPreView, item->FontName, item->FontSize * double(LNPreViewZoom) / 100);
                c.setFontItalic(item->FontItalic);
                c.setFontBold(item->FontBold);
                c.setFontStrikethru(item->FontStrikethru);
                c.setFontUnderline(item->FontUnderline);
                if (colorsOn)
                    c.setForeColor(item->ForeColor);
                const QString text = item->String1 + value + item->String2;
                // With Pack at 1, Left is the right edge of the text. A Left of 3000 at zoom 200
                // gives 6000, and a text 1200 wide starts at 4800. Outer spaces are left out of
                // the measure but still printed.
                if (item->Pack == 1)
                    c.setCurrentX(c.CurrentX() - CLng(c.TextWidth(Trim(text))));
                c.Print(text);
                // Recorded only after printing, so a text passed over for overflow has no entry
                // and is later measured as empty.
                drawnTexts[code] = text;
            }, {errOverflow}); // a text the preview's zoom carries past any place is passed over
        } else if (code >= 60 && code <= 67) {
            std::shared_ptr<LclsLabelPrtini_Line> item;
            redrawStep([&] { item = colLabelPrtLineLN.Item(key); });
            if (!item || item->OutputF != 1 || !LNItem_InBounds(*item, LabelPrtFamily::Line))
                continue;
            drawShape(c, colorsOn, item->DrawWidth, item->DrawStyle, item->FillStyle, item->ForeColor, item->FillColor,
                      [&] {
                          const double x1 = scaled(item->X1), y1 = scaled(item->Y1);
                          // X2 and Y2 are extents from the start point and not coordinates of the
                          // end. X1 of 100 and X2 of 500 at zoom 200 run from 200 to 1200.
                          const double x2 = x1 + scaled(item->X2), y2 = y1 + scaled(item->Y2);
                          // A BoxF without a matching kind draws nothing and raises no error.
                          if (const auto kind = LabelPrtBoxKind_Line(item->BoxF))
                              c.Line(x1, y1, x2, y2, *kind);
                      },
                      {errOverflow});
        } else if (code >= 70 && code <= 73) {
            std::shared_ptr<LclsLabelPrtini_Circle> item;
            redrawStep([&] { item = colLabelPrtCircleLN.Item(key); });
            if (!item || item->OutputF != 1 || !LNItem_InBounds(*item, LabelPrtFamily::Circle))
                continue;
            drawShape(c, colorsOn, item->DrawWidth, item->DrawStyle, item->FillStyle, item->ForeColor, item->FillColor,
                      [&] {
                          constexpr int errDivisionByZero = 11;
                          // Division of doubles by zero raises nothing by itself, so the error is
                          // thrown by hand. Its number is not in the skip list, so the user is
                          // asked, unlike with an overflow.
                          if (item->AspectX == 0)
                              throw PlatformError(errDivisionByZero);
                          c.Circle(scaled(item->CenterX), scaled(item->CenterY), scaled(item->Radius), std::nullopt,
                                   double(item->AspectY) / double(item->AspectX));
                      },
                      {errOverflow});
        } else if (code >= 90 && code <= 93) {
            std::shared_ptr<LclsLabelPrtini_Picture> item;
            redrawStep([&] { item = colLabelPrtPictureLN.Item(key); });
            if (!item || item->OutputF != 1 || !LNItem_InBounds(*item, LabelPrtFamily::Picture))
                continue;
            // The image comes from the form's picture controls, numbered from 0: code 92 uses
            // control 2. The item itself supplies only place, size and clipping.
            const Picture &picture = picLPS_LN_Picture(code - 90).Picture;
            if (picture.isEmpty())
                continue;
            redrawStep(
                [&] {
                    const double x = scaled(item->X1), y = scaled(item->Y1);
                    const double w = scaled(item->Width1), h = scaled(item->Height1);
                    // The clip values are passed without the zoom because they choose a part of
                    // the source picture, while x, y, w and h are places on the preview.
                    if (item->ClipF == 0)
                        c.PaintPicture(picture, x, y, w, h);
                    else
                        c.PaintPicture(picture, x, y, w, h, CLng(item->Clip_X2), CLng(item->Clip_Y2),
                                       CLng(item->Clip_Width2), CLng(item->Clip_Height2));
                },
                {errInvalidCall, errInvalidPropertyValue, errOverflow});
        }
    }
    redrawStep([&] { outlineSelectedItem(c, drawnTexts); }, {errOverflow});
}

// Sets the pen and fill for one shape, draws it and puts the former settings back, in three
// separate steps. An overflow passed over while drawing therefore still reaches the restoring
// step. The fore colour is not put back, so later drawing must set its own.
void FrmLPSet_LN::drawShape(Canvas &c, bool colorsOn, float drawWidth, int16_t drawStyle, int16_t fillStyle,
                            const QString &foreColor, const QString &fillColor, const std::function<void()> &draw,
                            std::initializer_list<int> skip)
{
    // These values are what the last step restores if the first is passed over before it has read
    // the canvas.
    int width = 1, style = 0, fill = 1;
    ColorNumber fillColorBefore = 0;
    redrawStep([&] {
        c.setCurrentX(0);
        c.setCurrentY(0);
        width = c.DrawWidth();
        style = c.DrawStyle();
        fill = c.FillStyle();
        const int32_t perPixel = CLng(c.TwipsPerPixelX());
        // Converts a width in twips to whole pixels: 30 at zoom 200 with 15 twips to the pixel
        // gives 60, then 4. Thin lines can come to 0, so the next line holds the width at 1 or
        // more.
        const int32_t pixels = CLng(drawWidth * LNPreViewZoom) / 100 / perPixel;
        c.setDrawWidth(pixels > 0 ? pixels : 1);
        c.setDrawStyle(drawStyle);
        c.setFillStyle(fillStyle);
        if (colorsOn) {
            c.setForeColor(foreColor);
            fillColorBefore = c.FillColor();
            c.setFillColor(fillColor);
        }
    }, skip);
    redrawStep(draw, skip);
    redrawStep([&] {
        c.setDrawWidth(width);
        c.setDrawStyle(style);
        c.setFillStyle(fill);
        if (colorsOn)
            c.setFillColor(fillColorBefore);
    }, skip);
}

// Measures the selected item in label units, records a change of its geometry for undo, and only
// then scales and draws the box. It therefore changes undo state as well as the picture. Run again
// through Retry with the same geometry, it finds no change and keeps the undo already recorded.
void FrmLPSet_LN::outlineSelectedItem(Canvas &c, const std::map<int, QString> &drawnTexts)
{
    const int tab = LNTabIndex;
    if (tab < 2 || tab > 5)
        return;
    const int kind = LN_Kind();
    const QString *const keys[] = {&LN_String_Key2[kind], &LN_Line_Key2[kind], &LN_Circle_Key2[kind],
                                   &LN_Picture_Key2[kind]};
    // With nothing selected the key text is empty and Val gives 0, which lies below every range in
    // the table, so the function ends without an outline.
    const int code = CInt(Val(*keys[tab - 2]));
    const QString key = CurrentPaperKubun + Digits2(code);
    static const int ranges[4][2] = {{1, 50}, {60, 67}, {70, 73}, {90, 93}};
    if (code < ranges[tab - 2][0] || code > ranges[tab - 2][1])
        return;

    LNGeometry now;
    QString colour;
    switch (tab) {
    case 2: {
        auto item = colLabelPrtStringLN.Item(key);
        if (item->OutputF != 1 || !LNItem_InBounds(*item, LabelPrtFamily::String))
            return;
        // The item is the object held in the collection, so a replayed undo changes the working
        // copy's font size itself, and the measuring below uses it.
        if (LNUndo[2].ReplayF == 1)
            item->FontSize = LNUndo[2].FontSize;
        // The font is set here at its true size, unlike in the drawing loop, so that the measured
        // width and height are in label units. The zoom is applied once, further down.
        OutputFontSet_Sub(OutputTarget_DesignerPreView, item->FontName, item->FontSize);
        c.setFontItalic(item->FontItalic);
        c.setFontBold(item->FontBold);
        c.setFontStrikethru(item->FontStrikethru);
        c.setFontUnderline(item->FontUnderline);
        const auto drawn = drawnTexts.find(code);
        const QString text = drawn == drawnTexts.end() ? QString() : drawn->second;
        now.W = float(c.TextWidth(text));
        now.H = float(c.TextHeight(text));
        now.X = item->Pack == 1 ? item->Left - now.W : item->Left;
        now.Y = item->Top;
        now.FontSize = item->FontSize;
        colour = item->ForeColor;
        break;
    }
    case 3: {
        auto item = colLabelPrtLineLN.Item(key);
        if (item->OutputF != 1 || !LNItem_InBounds(*item, LabelPrtFamily::Line))
            return;
        now.X = item->X1;
        now.Y = item->Y1;
        now.W = item->X2;
        now.H = item->Y2;
        colour = item->ForeColor;
        break;
    }
    case 4: {
        auto item = colLabelPrtCircleLN.Item(key);
        if (item->OutputF != 1 || !LNItem_InBounds(*item, LabelPrtFamily::Circle))
            return;
        double left, top, width, height;
        // The radius belongs to the longer axis and the other is shortened by the aspect. Radius
        // 500 with aspects 2 and 1, centred at 1000, 800, gives left 500, width 1000, top 550 and
        // height 500.
        if (item->AspectX >= item->AspectY) {
            left = item->CenterX - item->Radius;
            width = 2.0 * item->Radius;
            const double r = double(item->Radius) * item->AspectY / item->AspectX;
            top = item->CenterY - r;
            height = 2 * r;
        } else {
            top = item->CenterY - item->Radius;
            height = 2.0 * item->Radius;
            const double r = double(item->Radius) * item->AspectX / item->AspectY;
            left = item->CenterX - r;
            width = 2 * r;
        }
        now.X = float(std::round(left));
        now.Y = float(std::round(top));
        now.W = float(std::round(width));
        now.H = float(std::round(height));
        now.AspectX = item->AspectX;
        now.AspectY = item->AspectY;
        now.CenterX = CLng(std::round(item->CenterX));
        now.CenterY = CLng(std::round(item->CenterY));
        now.Radius = CLng(std::round(item->Radius));
        colour = item->ForeColor;
        break;
    }
    default: {
        auto item = colLabelPrtPictureLN.Item(key);
        if (item->OutputF != 1 || !LNItem_InBounds(*item, LabelPrtFamily::Picture))
            return;
        now.X = item->X1;
        now.Y = item->Y1;
        now.W = item->Width1;
        now.H = item->Height1;
        // A picture has no colour of its own to take, so its outline uses a fixed one.
        colour = colorText(0x000000FF);
        break;
    }
    }

    const int width = c.DrawWidth(), style = c.DrawStyle(), fill = c.FillStyle();
    c.setCurrentX(0);
    c.setCurrentY(0);
    c.setDrawWidth(1);
    c.setDrawStyle(0);
    // The outline must be hollow, or the box would paint over the item it marks.
    c.setFillStyle(1);
    c.setForeColor(colour);

    // The geometry last outlined becomes the undo of a change of position or size.
    LNGeometry &last = LNPreViewLast[tab];
    // A circle is compared by centre, radius and aspects, the values its undo holds, and the other
    // kinds by their box. A new font size counts as a change through the measured width or height
    // of the text.
    const bool changed = tab == 4 ? (now.AspectX != last.AspectX || now.AspectY != last.AspectY ||
                                     now.CenterX != last.CenterX || now.CenterY != last.CenterY ||
                                     now.Radius != last.Radius)
                                  : (now.X != last.X || now.Y != last.Y || now.W != last.W || now.H != last.H);
    if (changed) {
        // Only the LNGeometry part of the undo record is replaced. The old geometry must be saved
        // before it is overwritten: a move from X 100 to 150 leaves 100 in the undo and 150 as
        // last.
        static_cast<LNGeometry &>(LNUndo[tab]) = last;
        last = now;
    }
    // The button is only ever enabled here; a record without undo leaves its state as it was.
    if (LN_UndoAvailable(tab))
        cmdLPS_LN_Undo.setEnabled(true);

    const double x = scaled(now.X), y = scaled(now.Y), w = scaled(now.W), h = scaled(now.H);
    c.Line(x, y, x + w, y + h, LineKind::Box);
    // The rectangle kept for the mouse is in zoomed preview twips. For a circle, EndX and EndY
    // receive the width and height of the box, not its far corner.
    if (tab == 2) {
        LNMouseRect[2].PressX = float(x);
    } else if (tab == 4) {
        LNMouseRect[4].PressX = float(x);
        LNMouseRect[4].EndX = float(w);
        LNMouseRect[4].PressY = float(y);
        LNMouseRect[4].EndY = float(h);
    }
    c.setDrawWidth(width);
    c.setDrawStyle(style);
    c.setFillStyle(fill);
}

// A record of zeros means there is nothing to undo; one value other than zero is enough to make it
// available. The circle tests the same five fields that outlineSelectedItem compares.
bool LN_UndoAvailable(int TabIndex)
{
    const LNUndoRecord &u = LNUndo[TabIndex];
    if (TabIndex == 4)
        return u.AspectX != 0 || u.AspectY != 0 || u.CenterX != 0 || u.CenterY != 0 || u.Radius != 0;
    return u.X != 0 || u.Y != 0 || u.W != 0 || u.H != 0;
}

} // namespace soltena
