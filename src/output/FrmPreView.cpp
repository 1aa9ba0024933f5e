/*
 * Lays out and draws the two modal print previews, labels and name plates. Opening one runs the
 * input check, builds the window, loads it and waits in ShowModal; the window's place is kept
 * before it is destroyed. A new zoom, and for labels a scroll, runs the kind's layout function and
 * then its draw function. That order matters, because the texts are placed from the box positions
 * the layout has just set. These functions reach the window through frmLPreView or frmNPreView and
 * do nothing while the pointer is null; zoom and position live in globals that outlast the window.
 */
#include "output/FrmPreView.h"

#include <algorithm>
#include <memory>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "output/LabelOutput.h"
#include "output/LabelPrint.h"
#include "output/OutputCommon.h"
#include "output/OutputSources.h"

using namespace platform;

namespace soltena {

int16_t LPreViewFirstSet = 0;
FrmLPreView *frmLPreView = nullptr;
FrmNPreView *frmNPreView = nullptr;

namespace {

const QString White = QStringLiteral("&H00FFFFFF");

// Digits and signs in their full-width forms.
QString fullWidth(const QString &text)
{
    QString out;
    // 0x21 to 0x7E map one to one onto 0xFF01 to 0xFF5E, so "7" (0x37) becomes 0xFF17. A space
    // (0x20) and characters outside the range pass through unchanged.
    for (QChar c : text)
        out += c.unicode() >= 0x21 && c.unicode() <= 0x7E ? QChar(c.unicode() - 0x21 + 0xFF01) : c;
    return out;
}

// Copy count of a label set: its count while it is due, else 0.
int16_t setCount(int i)
{
    const LabelSetType &set = LabelRecord.Sets[i];
    return set.OutputUmu != 0 ? set.OutputSu : 0;
}

// The set number and the count stand above each box in the sheet's font: they rise by the height
// of their text (at least the usual 160 twips), and rows and boxes are spaced so that the texts
// fit whole between them, whatever the font.
const QString WidestCount = QStringLiteral("（９９枚）");
// Both values follow the text height: a text 200 twips high gives a rise of 200 and a row gap of
// 215, which leaves 15 twips between the text and the box above it.
double captionRise(const Canvas &sheet) { return std::max(160.0, sheet.TextHeight(WidestCount)); }
double rowGap(const Canvas &sheet) { return std::max(170.0, captionRise(sheet) + 15); }

void placeBox(PictureBoxControl &box, double left, double top, double width, double height)
{
    setLeft(box, left);
    setTop(box, top);
    box.setSizeTwips(width, height);
}

// The checks of a typed zoom shared by both previews; the largest zoom is the list's first entry.
bool zoomAccepted(QString &text, int16_t largest)
{
    // The caller's string is trimmed in place, even when the entry is then refused. The empty test
    // comes first so that a blank entry gets its own message.
    text = Trim(text);
    if (text.isEmpty()) {
        NoticeBox(QStringLiteral("ﾌﾟﾚﾋﾞｭｰの拡大/縮小には「数字」を入力して下さい。"));
        return false;
    }
    if (!CharType_Check(3, text)) {
        NoticeBox(QStringLiteral("ﾌﾟﾚﾋﾞｭｰの拡大/縮小には「整数値」を入力して下さい。"));
        return false;
    }
    // Kept as a double until the limit has been tested: an entry such as 99999 is refused here and
    // does not reach the CInt in applyZoom, which has to fit an int16_t.
    const double v = Val(text);
    if (v == 0) {
        NoticeBox(QStringLiteral("ﾌﾟﾚﾋﾞｭｰの拡大/縮小には「 0以外の整数値」を入力して下さい。"));
        return false;
    }
    if (v > largest) {
        NoticeBox(CStr(int(largest)) + QStringLiteral("% 以上のﾌﾟﾚﾋﾞｭｰの拡大はできません。"));
        return false;
    }
    return true;
}

// An accepted zoom: the box is held while the preview is laid out and drawn again.
void applyZoom(ComboBox &box, int16_t &zoom, const QString &text, void (*layout)(), void (*draw)())
{
    // Drawing runs DoEvents, so an enabled box could take another zoom in the middle of this one.
    box.setEnabled(false);
    // Stored before the layout runs, because layout and draw take the zoom from this working value
    // and not from the box.
    zoom = CInt(Val(text));
    layout();
    draw();
    // Writes back the number in force, so a typed "050" ends up as "50".
    box.setText(CStr(int(zoom)));
    box.setEnabled(true);
}

void zoomEvent(ComboBox &box, bool (*zoomSub)(QString &, int16_t))
{
    // The check works on a copy. After a refusal the box still shows what was typed while the zoom
    // in force stays as it was; after an acceptance applyZoom has already rewritten the box.
    QString text = box.text();
    zoomSub(text, 1);
    box.repaint();
    DoEvents();
    if (box.isEnabled())
        box.SetFocus();
}

// Return confirms a typed number; Up and Down count as well because fillZoomList lets the arrows
// step through the list.
bool isZoomKey(int keyCode) { return keyCode == vbKeyUp || keyCode == vbKeyDown || keyCode == vbKeyReturn; }

// Where a closed preview stood, kept once for its next opening.
void keepWindowPosition(const QWidget &window, bool &kept, int32_t &left, int32_t &top)
{
    // keepPosition is called from Form_Unload and again by showPreview after ShowModal. The flag
    // makes the first reading stand; it belongs to the window object, so each opening starts
    // afresh.
    if (kept)
        return;
    kept = true;
    left = CLng(Left(window));
    top = CLng(Top(window));
}

void fillZoomList(ComboBox &box, const std::array<int16_t, 6> &zooms, int16_t zoom)
{
    // Zero entries are left out of the list. Entry 0 of the same array is also the upper limit
    // that zoomAccepted receives.
    box.setArrowsStepList(true);
    for (int16_t z : zooms)
        if (z != 0)
            box.AddItem(CStr(int(z)));
    box.setText(CStr(int(zoom)));
}

// Opens a preview once the input passes; returns when it has been closed.
template <class Window>
void showPreview(Window *&instance, const QString &paperKubun, QWidget *previewButton, bool eventsAfter)
{
    const OutputSources &src = outputSources;
    // The button stays disabled from here until restore runs, so it cannot start a second preview
    // during the input check or while the window is open.
    setControlEnabled(previewButton, false);
    if (src.frmLabelInput)
        setMousePointer(*src.frmLabelInput, vbArrowHourglass);
    // Shared by both ways out, the failed check and the closed window, so that pointer and button
    // come back in either case.
    auto restore = [&] {
        if (src.frmLabelInput)
            setMousePointer(*src.frmLabelInput, vbDefault);
        setControlEnabled(previewButton, true);
    };
    // The kind previewed is the current kind from here on, so that the check takes its label date.
    CurrentPaperKubun = paperKubun;
    // When no check has been registered the preview opens without one.
    if (src.InputCheckAll_Sub && !src.InputCheckAll_Sub()) {
        restore();
        return;
    }
    auto window = std::make_unique<Window>();
    // Has to be set before Form_Load: the layout and draw functions called there return at once on
    // a null pointer, and the window would open with its boxes neither sized nor drawn.
    instance = window.get();
    window->Form_Load();
    window->ShowModal();
    window->keepPosition();
    // Cleared before the window is destroyed, so that a later layout, draw or zoom call finds null
    // and not a dead object.
    instance = nullptr;
    window.reset();
    if (eventsAfter)
        DoEvents();
    restore();
}

} // namespace

// ---- Label preview ----

FrmLPreView::FrmLPreView()
{
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    Move(cmdLPrePrintLabel, 120, 120, 1095, 280);
    Move(cmdLPrePrinterEndDoc, 1320, 120, 1095, 280);
    Move(lblLZoom, 2640, 180, 1695, 255);
    Move(cboLZoom, 4320, 120, 735, 300);
    Move(lblLZoomUnit, 5120, 160, 255, 255);
    Move(cmdLPreViewUnload, 5400, 120, 1095, 280);
    placeBox(picLabelPreView, 120, 480, 6135, 3135);
    // Two columns by four rows, placed relative to picLabelPreView: box 5 starts at left 1560, top
    // 240 + 2 * 720 = 1680. The layout later replaces these sizes and most of the places.
    for (int i = 0; i < 8; ++i) {
        PictureBoxControl &box = picLbPreView.Load(i, &picLabelPreView);
        box.canvas().setBackColor(White);
        placeBox(box, i % 2 == 0 ? 120 : 1560, 240 + (i / 2) * 720, 1215, 495);
    }
    Move(vscLabelPreView, 6360, 480, 255, 3135);
    // One step for each row of two label sets.
    vscLabelPreView.setRange(0, 3);
    vscLabelPreView.setSingleStep(1);
    vscLabelPreView.setPageStep(1);

    setIMEMode(cboLZoom, 3); // a number: typed and pasted digits in half-width
    cboLZoom.Click = [this] { cboLZoom_Click(); };
    cboLZoom.KeyDown = [this](int &KeyCode, int Shift) { cboLZoom_KeyDown(KeyCode, Shift); };
    vscLabelPreView.Change = [this] { vscLabelPreView_Change(); };
    cmdLPrePrintLabel.Click = [this] { cmdLPrePrintLabel_Click(); };
    cmdLPrePrinterEndDoc.Click = [this] { cmdLPrePrinterEndDoc_Click(); };
    cmdLPreViewUnload.Click = [this] { cmdLPreViewUnload_Click(); };
    cmdLPreViewUnload.setDiscards(true);
}

FrmLPreView::~FrmLPreView() = default;

void FrmLPreView::Form_Load()
{
    setWindowTitle(iniLabelTab2Caption + QStringLiteral("印刷プレビュー"));
    fillZoomList(cboLZoom, iniLPreViewLZoom, LPreViewZoom);
    Move(*this, LPreViewLeft, LPreViewTop);
    // The global keeps its value from the last opening, while the new scroll bar starts at the
    // top; both must agree before the layout runs.
    LPreViewFirstSet = 0;
    LPreViewLayout_Sub();
    LPreViewDraw_Sub();
}

void FrmLPreView::Form_Unload(int &) { keepPosition(); }

void FrmLPreView::keepPosition() { keepWindowPosition(*this, positionKept_, LPreViewLeft, LPreViewTop); }

void FrmLPreView::cboLZoom_Click() { zoomEvent(cboLZoom, LPreViewZoom_Sub); }

void FrmLPreView::cboLZoom_KeyDown(int &KeyCode, int)
{
    if (isZoomKey(KeyCode))
        zoomEvent(cboLZoom, LPreViewZoom_Sub);
}

void FrmLPreView::vscLabelPreView_Change()
{
    // Disabled for the length of the redraw, whose DoEvents could otherwise bring in another
    // scroll.
    vscLabelPreView.setEnabled(false);
    // Doubling keeps the first set even, so a row is shown or hidden whole: value 2 gives set 4,
    // the third row.
    LPreViewFirstSet = int16_t(vscLabelPreView.value() * 2);
    LPreViewLayout_Sub();
    LPreViewDraw_Sub();
    vscLabelPreView.setEnabled(true);
}

void FrmLPreView::cmdLPrePrintLabel_Click() { PrintLabel_Click_Sub(1); }
void FrmLPreView::cmdLPrePrinterEndDoc_Click() { PrintLabelEndDoc_Click_Sub(); }

void FrmLPreView::cmdLPreViewUnload_Click()
{
    repaint();
    Unload();
}

// The kind "2" is also the one LPreViewLayout_Sub takes its paper size from; name plates use "1"
// in the same way.
void LPreViewShow_Sub() { showPreview(frmLPreView, QStringLiteral("2"), outputSources.cmdLBPreView, true); }

void LPreViewLayout_Sub()
{
    if (!frmLPreView)
        return;
    FrmLPreView &f = *frmLPreView;
    auto &box = f.picLbPreView;
    const auto paper = PaperItem(QStringLiteral("2"));
    const int32_t z = LPreViewZoom;
    // Paper size in twips at the zoom, plus 60: a width of 5000 at 50 % gives 2500 + 60 = 2560.
    const double boxWidth = IntDiv(double(paper->Width) * z, 100) + 60;
    const double h = IntDiv(double(paper->Height) * z, 100) + 60;
    const Canvas &sheet = f.picLabelPreView.canvas();
    const double rise = captionRise(sheet), gap = rowGap(sheet);
    // The count of the left box ends before the set number of the right one.
    const double countEnd = 480 + sheet.TextWidth(WidestCount) + 60;
    // Set numbers are printed 120 twips and counts 480 twips right of a box's left edge. With a
    // count text 900 wide countEnd is 1440; a box 1000 wide then puts its neighbour at max(1120,
    // 1320) = 1320, and the neighbour's number starts at 1440, just where the count has ended.
    for (int i = 0; i < 8; i += 2) {
        box(i).setSizeTwips(boxWidth, Height(box(i)));
        setLeft(box(i + 1), Left(box(i)) + std::max(Width(box(i)) + 120, countEnd - 120));
        box(i + 1).setSizeTwips(Width(box(i)), Height(box(i + 1)));
    }
    // Boxes 0 and 1 are only ever moved down, to make room for the texts above them. They anchor
    // the first visible row even while they are hidden themselves.
    if (Top(box(0)) < rise + 15) {
        setTop(box(0), rise + 15);
        setTop(box(1), rise + 15);
    }
    for (int r = 0; r < 4; ++r) {
        PictureBoxControl &even = box(2 * r), &odd = box(2 * r + 1);
        if (2 * r < LPreViewFirstSet) {
            even.hide();
            odd.hide();
            continue;
        }
        if (2 * r == LPreViewFirstSet) {
            setTop(even, Top(box(0)));
            setTop(odd, Top(box(1)));
        }
        even.show();
        odd.show();
        even.setSizeTwips(Width(even), h);
        odd.setSizeTwips(Width(odd), h);
        // Hangs the row below the one before it, whose top and height must already be set, hence
        // the ascending loop. With a top of 240, a height of 1000 and a gap of 175 the next row
        // starts at 1415.
        if (2 * r >= LPreViewFirstSet + 2) {
            setTop(even, Top(box(2 * r - 2)) + Height(box(2 * r - 2)) + gap);
            setTop(odd, Top(box(2 * r - 1)) + Height(box(2 * r - 1)) + gap);
        }
    }
    // Wide enough for both the right box and the count above it, which can reach further than a
    // small box. The floor of 6740 keeps the row of buttons, which ends at 6495, inside the
    // window.
    int32_t c = CLng(std::max(Left(box(1)) + Width(box(1)) + 160, Left(box(1)) + countEnd));
    if (c < 6740)
        c = 6740;
    setWidth(f, c + 520);
    f.picLabelPreView.setSizeTwips(c, Height(f.picLabelPreView));
    // The picture starts at 120 and is c wide, so the bar stands directly at its right edge.
    setLeft(f.vscLabelPreView, c + 120);
    // Box 6 is in the last row, which is visible for every first set from 0 to 6, so its bottom
    // edge decides the height of the picture.
    f.picLabelPreView.setSizeTwips(c, Top(box(6)) + Height(box(6)) + 240);

    // Cut to the screen by whole rows; the first row alone is taken whether or not it fits.
    int32_t e = CLng(Height(f.picLabelPreView) + 980);
    // Each pass tests the height left by the pass before, so a break keeps the first height found
    // to be less than the screen's.
    for (int row = 6; row >= 0; row -= 2) {
        if (ScreenHeight() > e)
            break;
        e = CLng(Height(box(row)) + Top(box(row)) + Top(box(0)) + gap + Top(f.picLabelPreView));
    }
    setHeight(f, e);
    // The scroll bar spans the part of the preview the window shows, not one row of it.
    const double shown = toTwipsY(f.height()) - Top(f.picLabelPreView);
    setHeight(f.vscLabelPreView, std::min(Height(f.picLabelPreView), shown));
    keepStatusBarInSight(f);
}

void LPreViewDraw_Sub()
{
    if (!frmLPreView)
        return;
    FrmLPreView &f = *frmLPreView;
    Canvas &sheet = f.picLabelPreView.canvas();
    sheet.Cls();
    const double rise = captionRise(sheet);
    // Counts are kept from the first loop so that each label is output with the same number that
    // was written above it, even if the record changes during DoEvents.
    std::array<int16_t, 8> count{};
    for (int i = LPreViewFirstSet; i < 8; ++i) {
        count[i] = setCount(i);
        const PictureBoxControl &box = f.picLbPreView(i);
        sheet.setCurrentX(Left(box) + 120);
        sheet.setCurrentY(Top(box) - rise);
        sheet.Print(fullWidth(CStr(i + 1)));
        sheet.setCurrentX(Left(box) + 480);
        sheet.setCurrentY(Top(box) - rise);
        sheet.Print(QStringLiteral("（") + fullWidth(CStr(int(count[i]))) + QStringLiteral("枚）"));
    }
    DoEvents();
    for (int i = LPreViewFirstSet; i < 8; ++i) {
        // DoEvents can process the closing of the window, so the pointer is tested again on each
        // pass before f is used.
        if (!frmLPreView)
            return;
        f.picLbPreView(i).canvas().Cls();
        // The accepted zoom, which laid the boxes out; a number typed but not confirmed plays no part.
        LabelOutput_Sub(int16_t(OutputTarget_LPreView + i), LPreViewZoom, count[i]);
    }
}

bool LPreViewZoom_Sub(QString &text, int16_t)
{
    if (!zoomAccepted(text, iniLPreViewLZoom[0]))
        return false;
    // With no preview open a valid text still returns true, but the stored zoom is left alone.
    if (frmLPreView)
        applyZoom(frmLPreView->cboLZoom, LPreViewZoom, text, LPreViewLayout_Sub, LPreViewDraw_Sub);
    return true;
}

// ---- Name-plate preview ----

FrmNPreView::FrmNPreView()
{
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // Without a border, and placed at 0, 0 below, this surface shares its coordinates with the
    // window, so NPreViewDraw_Sub can place the count from the position of picNPPreView.
    picForm.setBorderStyle(0);
    Move(cmdNPrePrintLabel, 120, 120, 1095, 280);
    Move(cmdNPrePrinterEndDoc, 1320, 120, 1095, 280);
    Move(lblLZoom, 2640, 180, 1695, 255);
    Move(cboNZoom, 4320, 120, 735, 300);
    Move(cmdLPreViewUnload, 5400, 120, 1095, 280);
    picNPPreView.canvas().setBackColor(White);
    placeBox(picNPPreView, 120, 600, 1215, 495);
    placeBox(picForm, 0, 0, 6630, 5580);

    setIMEMode(cboNZoom, 3);
    cboNZoom.Click = [this] { cboNZoom_Click(); };
    cboNZoom.KeyDown = [this](int &KeyCode, int Shift) { cboNZoom_KeyDown(KeyCode, Shift); };
    cmdNPrePrintLabel.Click = [this] { cmdNPrePrintLabel_Click(); };
    cmdNPrePrinterEndDoc.Click = [this] { cmdNPrePrinterEndDoc_Click(); };
    cmdLPreViewUnload.Click = [this] { cmdLPreViewUnload_Click(); };
    cmdLPreViewUnload.setDiscards(true);
}

FrmNPreView::~FrmNPreView() = default;

void FrmNPreView::Form_Load()
{
    setWindowTitle(iniLabelTab1Caption + QStringLiteral("印刷プレビュー"));
    fillZoomList(cboNZoom, iniNPreViewNZoom, NPreViewZoom);
    Move(*this, NPreViewLeft, NPreViewTop);
    NPreViewLayout_Sub();
    NPreViewDraw_Sub();
}

void FrmNPreView::Form_Unload(int &) { keepPosition(); }

void FrmNPreView::keepPosition() { keepWindowPosition(*this, positionKept_, NPreViewLeft, NPreViewTop); }

void FrmNPreView::cboNZoom_Click() { zoomEvent(cboNZoom, NPreViewZoom_Sub); }

void FrmNPreView::cboNZoom_KeyDown(int &KeyCode, int)
{
    if (isZoomKey(KeyCode))
        zoomEvent(cboNZoom, NPreViewZoom_Sub);
}

void FrmNPreView::cmdNPrePrintLabel_Click() { NP_Print_Click_Sub(1); }
void FrmNPreView::cmdNPrePrinterEndDoc_Click() { NP_PrinterEndDoc_Click_Sub(); }

void FrmNPreView::cmdLPreViewUnload_Click()
{
    repaint();
    Unload();
}

void NPreViewShow_Sub() { showPreview(frmNPreView, QStringLiteral("1"), outputSources.cmdNPPreView, false); }

void NPreViewLayout_Sub()
{
    if (!frmNPreView)
        return;
    FrmNPreView &f = *frmNPreView;
    const auto paper = PaperItem(QStringLiteral("1"));
    const int32_t z = NPreViewZoom;
    PictureBoxControl &box = f.picNPPreView;
    box.setSizeTwips(IntDiv(double(paper->Width) * z, 100) + 60, IntDiv(double(paper->Height) * z, 100) + 60);
    int32_t width = CLng(Left(box) + Width(box) + 240);
    // The same floor as in the label preview: the last button ends at 6495.
    if (width < 6740)
        width = 6740;
    setWidth(f, width);
    setHeight(f, Top(box) + Height(box) + 600);
    // At least as wide as the window's inner area, so that the surface reaches the right edge
    // there too.
    f.picForm.setSizeTwips(std::max(ScaleWidth(f), double(width)), Top(box) + Height(box) + 600);
    keepStatusBarInSight(f);
}

void NPreViewDraw_Sub()
{
    if (!frmNPreView)
        return;
    FrmNPreView &f = *frmNPreView;
    // Read from the input field at each draw, so a zoom change also brings the count up to date.
    const int16_t count = CountOfText(sourceValue(outputSources.txtNP_OutputSuIn));
    Canvas &surface = f.picForm.canvas();
    surface.Cls();
    surface.setCurrentX(Left(f.picNPPreView) + 480);
    surface.setCurrentY(Top(f.picNPPreView) - captionRise(surface));
    surface.Print(QStringLiteral("（") + fullWidth(CStr(int(count))) + QStringLiteral("枚）"));
    DoEvents();
    // The window may have gone during DoEvents; f must not be used before this test.
    if (!frmNPreView)
        return;
    f.picNPPreView.canvas().Cls();
    // The accepted zoom, which laid the box out; a number typed but not confirmed plays no part.
    NamePlateOutput_Sub(OutputTarget_NPreView, NPreViewZoom, count);
}

bool NPreViewZoom_Sub(QString &text, int16_t)
{
    if (!zoomAccepted(text, iniNPreViewNZoom[0]))
        return false;
    if (frmNPreView)
        applyZoom(frmNPreView->cboNZoom, NPreViewZoom, text, NPreViewLayout_Sub, NPreViewDraw_Sub);
    return true;
}

// Form_Load of the label preview sets the same value at each opening; the zooms and positions are
// not touched here.
void PreView_Init() { LPreViewFirstSet = 0; }

} // namespace soltena
