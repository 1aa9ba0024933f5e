#include "output/FrmLPrinterSet.h"

#include "common/LSub_Bas.h"

#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>
#include <memory>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "output/PrintPosition.h"
#include "platform/system/runtime.h"

using namespace platform;

namespace soltena {

namespace {

// Not owned here: the program's end takes every window down while the application lives.
QPointer<FrmLPrinterSet> theWindow;

constexpr int KindNP = 1;
constexpr int KindDI = 2;

// The rows (index 0) or columns (index 1) of the kind's sheet; a paper without any has one.
int16_t posLimit(int kind, int Index)
{
    const auto paper = colLabelPrtPaper.Item(kind == KindDI ? QStringLiteral("200") : QStringLiteral("100"));
    return std::max<int16_t>(Index == 0 ? paper->TateSu : paper->YokoSu, 1);
}

} // namespace

FrmLPrinterSet::KindControls::KindControls(QWidget &page)
    : fraFrame(&page, QStringLiteral("印刷開始　行/列")),
      chkNextPageStart(&page, QStringLiteral("次頁以降も有効")),
      fraNewPage(&page, QStringLiteral("改ページの内部処理")),
      lblPrinterDeviceName_Midashi(&page, QStringLiteral("印刷装置名")),
      lblPrinterDeviceName(&page),
      lblPaperBinSize_Midashi(&page, QStringLiteral("用紙ﾄﾚｰ・ｻｲｽﾞ")),
      lblPaperBin(&page),
      lblPaperSize(&page)
{
    Move(fraFrame, 120, 120, 2520, 1080);
    const QString posCaption[2] = {QStringLiteral("行"), QStringLiteral("列")};
    for (int i = 0; i < 2; ++i) {
        const double top = 300 + i * 380;
        Move(lblPos.Load(i, &fraFrame, posCaption[i]), 120, top + 40, 300, 255);
        Move(txtPos.Load(i, &fraFrame), 480, top, 720, 300);
        // A row or column is a number: full-width digits typed into it are read as half-width.
        setIMEMode(txtPos(i), 3);
        Move(cmdPosBack.Load(i, &fraFrame, QStringLiteral("<")), 1320, top, 480, 300);
        Move(cmdPosNext.Load(i, &fraFrame, QStringLiteral(">")), 1860, top, 480, 300);
    }
    Move(chkNextPageStart, 2760, 420, 1920, 300);
    Move(fraNewPage, 120, 1320, 2520, 960);
    Move(optNewPage.Load(0, &fraNewPage, QStringLiteral("ﾍﾟｰｼﾞ終了")), 240, 300, 2040, 280);
    Move(optNewPage.Load(1, &fraNewPage, QStringLiteral("ﾄﾞｷｭﾒﾝﾄ終了")), 240, 600, 2040, 280);
    Move(lblPrinterDeviceName_Midashi, 120, 2400, 1200, 255);
    Move(lblPrinterDeviceName, 1380, 2400, 3300, 255);
    Move(lblPaperBinSize_Midashi, 120, 2700, 1200, 255);
    Move(lblPaperBin, 1380, 2700, 900, 255);
    Move(lblPaperSize, 2400, 2700, 900, 255);
}

FrmLPrinterSet::FrmLPrinterSet()
{
    setWindowTitle(QStringLiteral("プリンタ設定"));
    setWindowFlag(Qt::Tool);
    Move(stbPS_PrinterSet, 120, 120, 4920, 3420);
    Move(cmdLPrinterSetHide, 3945, 3660, 1095, 300);
    platform::setClientSize(*this, 5300, 4500);

    cmdLPrinterSetHide.Click = [this] { cmdLPrinterSetHide_Click(); };
    // Closed by its close box the window goes as 戻る takes it away: the edit menu shows it again.
    setCloseRequestPresses(&cmdLPrinterSetHide);
    DI.cmdPosBack.Click = [this](int i) { cmdPSDI_PosBack_Click(i); };
    DI.cmdPosNext.Click = [this](int i) { cmdPSDI_PosNext_Click(i); };
    DI.txtPos.Change = [this](int i) { txtPSDI_Pos_Change(i); };
    DI.chkNextPageStart.Click = [this] { chkPSDI_NextPageStart_Click(); };
    DI.optNewPage.Click = [this](int i) { optPSDI_NewPage_Click(i); };
    NP.cmdPosBack.Click = [this](int i) { cmdPSNP_PosBack_Click(i); };
    NP.cmdPosNext.Click = [this](int i) { cmdPSNP_PosNext_Click(i); };
    NP.txtPos.Change = [this](int i) { txtPSNP_Pos_Change(i); };
    NP.chkNextPageStart.Click = [this] { chkPSNP_NextPageStart_Click(); };
    NP.optNewPage.Click = [this](int i) { optPSNP_NewPage_Click(i); };
    DI.txtPos.KeyDown = [this](int i, int &k, int s) { txtPSDI_Pos_KeyDown(i, k, s); };
    DI.txtPos.Validate = [this](int i, bool &Cancel) { txtPSDI_Pos_Validate(i, Cancel); };
    NP.txtPos.KeyDown = [this](int i, int &k, int s) { txtPSNP_Pos_KeyDown(i, k, s); };
    NP.txtPos.Validate = [this](int i, bool &Cancel) { txtPSNP_Pos_Validate(i, Cancel); };
}

FrmLPrinterSet::~FrmLPrinterSet() = default;

void FrmLPrinterSet::StartValues_Set()
{
    // Taken first: on a shared printer the name plate's option sets the label's mode too.
    const int16_t npMode = NP_NewPageMode, diMode = DI_NewPageMode;
    stbPS_PrinterSet.setTabText(0, iniLabelTab1Caption);
    txtPSNP_Pos(0).setText(CStr(iniPSNP_StartLine));
    txtPSNP_Pos(1).setText(CStr(iniPSNP_StartRow));
    stbPS_PrinterSet.setTabText(1, iniLabelTab2Caption);
    txtPSDI_Pos(0).setText(CStr(iniPSDI_StartLine));
    txtPSDI_Pos(1).setText(CStr(iniPSDI_StartRow));
    stbPS_PrinterSet.setTab(0);
    // A check box holds 0, 1 or 2; any other setting leaves it clear.
    auto boxValue = [](int16_t v) { return v == 1 || v == 2 ? v : 0; };
    chkPSNP_NextPageStart.setValue(boxValue(iniPSNP_NextPageStart));
    chkPSDI_NextPageStart.setValue(boxValue(iniPSDI_NextPageStart));
    if (optPSNP_NewPage.exists(npMode))
        optPSNP_NewPage(npMode).setValue(true);
    if (optPSDI_NewPage.exists(diMode))
        optPSDI_NewPage(diMode).setValue(true);
}

void FrmLPrinterSet::cmdLPrinterSetHide_Click() { hide(); }

void FrmLPrinterSet::cmdPSDI_PosBack_Click(int Index) { posStep(KindDI, Index, -1); }
void FrmLPrinterSet::cmdPSDI_PosNext_Click(int Index) { posStep(KindDI, Index, 1); }
void FrmLPrinterSet::txtPSDI_Pos_Change(int Index) { posChange(KindDI, Index); }
void FrmLPrinterSet::chkPSDI_NextPageStart_Click() { nextPageStartClick(KindDI); }
void FrmLPrinterSet::optPSDI_NewPage_Click(int Index) { newPageClick(KindDI, Index); }
void FrmLPrinterSet::cmdPSNP_PosBack_Click(int Index) { posStep(KindNP, Index, -1); }
void FrmLPrinterSet::cmdPSNP_PosNext_Click(int Index) { posStep(KindNP, Index, 1); }
void FrmLPrinterSet::txtPSNP_Pos_Change(int Index) { posChange(KindNP, Index); }
void FrmLPrinterSet::chkPSNP_NextPageStart_Click() { nextPageStartClick(KindNP); }
void FrmLPrinterSet::optPSNP_NewPage_Click(int Index) { newPageClick(KindNP, Index); }
void FrmLPrinterSet::txtPSDI_Pos_KeyDown(int Index, int &KeyCode, int) { posKeyDown(KindDI, Index, KeyCode); }
void FrmLPrinterSet::txtPSDI_Pos_Validate(int Index, bool &Cancel) { posValidate(KindDI, Index, Cancel); }
void FrmLPrinterSet::txtPSNP_Pos_KeyDown(int Index, int &KeyCode, int) { posKeyDown(KindNP, Index, KeyCode); }
void FrmLPrinterSet::txtPSNP_Pos_Validate(int Index, bool &Cancel) { posValidate(KindNP, Index, Cancel); }

// One step back or forward within 1 to the paper's rows (index 0) or columns (index 1); a text
// outside these bounds is left for the user to correct.
void FrmLPrinterSet::posStep(int kind, int Index, int step)
{
    KindControls &k = kind == KindDI ? DI : NP;
    const double limit = posLimit(kind, Index);
    TextBox &box = k.txtPos(Index);
    double v = 0;
    const bool moves = TypedNumber_Read(box.text(), WholeNumberForm, v) == TypedNumber::Taken &&
                       (step < 0 ? (1 < v && v <= limit) : (0 < v && v < limit));
    if (moves)
        box.setText(CStr(v + step));
    else
        box.SetFocus();
}

// A typed start must lie on the sheet, from 1 to its rows or columns: anything else would place the
// first copy off the sheet. An empty box is still being typed into and counts as the first position.
// The other tab's copy on a shared printer follows unchecked: printing moves it onto its own sheet.
bool FrmLPrinterSet::posInRange(int kind, int Index) const
{
    const KindControls &k = kind == KindDI ? DI : NP;
    const QString text = Trim(k.txtPos(Index).text());
    double v = 0;
    const TypedNumber read = TypedNumber_Read(text, WholeNumberForm, v);
    return mirroring_ || read == TypedNumber::Empty || (read == TypedNumber::Taken && v >= 1 && v <= posLimit(kind, Index));
}

// The start checked once, as the clerk leaves the box or presses Enter (a check at every key would
// refuse "12" at its "1"... and send the next keys elsewhere): out of the sheet it is refused with
// the range message, and the box takes back the text it had, selected, so the next key replaces it.
bool FrmLPrinterSet::posChecked(int kind, int Index)
{
    KindControls &k = kind == KindDI ? DI : NP;
    TextBox &box = k.txtPos(Index);
    if (posInRange(kind, Index))
        return true;
    NoticeBox((kind == KindDI ? iniLabelTab2Caption : iniLabelTab1Caption) + QStringLiteral("の「") +
              k.lblPos(Index).text() + QStringLiteral("」は 1～") + QString::number(posLimit(kind, Index)) +
              QStringLiteral("の範囲です"));
    box.setText(k.acceptedPos[Index]);
    box.selectAll();
    return false;
}

void FrmLPrinterSet::posKeyDown(int kind, int Index, int KeyCode)
{
    if (KeyCode != vbKeyReturn)
        return;
    TextBox &box = (kind == KindDI ? DI : NP).txtPos(Index);
    posChecked(kind, Index);
    markChecked(box);
    box.SetFocus();
}

void FrmLPrinterSet::posValidate(int kind, int Index, bool &Cancel)
{
    TextBox &box = (kind == KindDI ? DI : NP).txtPos(Index);
    checkOnLeaving(box, [&] { return posChecked(kind, Index); }, Cancel);
}

// A start is taken as it is typed while it lies on the sheet; one typed off the sheet waits for its
// check as the clerk leaves the box, one put there otherwise (a parameter) is refused at once.
void FrmLPrinterSet::posChange(int kind, int Index)
{
    KindControls &own = kind == KindDI ? DI : NP;
    if (!posInRange(kind, Index) && (own.txtPos(Index).isModified() || !posChecked(kind, Index)))
        return;
    own.acceptedPos[Index] = own.txtPos(Index).text();
    PrintPositionStateType &s = PrintPositionState;
    const bool di = kind == KindDI;
    if (di)
        DI_StartPositionRead_Sub();
    else
        NP_StartPositionRead_Sub();
    const int16_t row = di ? s.DI_NextRow : s.NP_NextRow;
    const int16_t col = di ? s.DI_NextCol : s.NP_NextCol;
    const bool ticked = (di ? DI : NP).chkNextPageStart.value() == 1;
    if (!PrinterShared()) {
        int16_t &counter = di ? s.DI_BlankStart : s.NP_BlankStart;
        if (row == 0 && col == 0)
            counter = 0;
        if (ticked)
            counter = 0;
        return;
    }
    // One sheet for both kinds: the other tab shows the same start.
    {
        const QScopedValueRollback<bool> mirror(mirroring_, true);
        (di ? NP : DI).txtPos(Index).setText((di ? DI : NP).txtPos(Index).text());
    }
    s.Shared_NextRow = row;
    s.Shared_NextCol = col;
    if (s.Shared_NextRow == 0 && s.Shared_NextCol == 0)
        s.Shared_BlankStart = 0;
    if (ticked)
        s.Shared_BlankStart = 0;
}

void FrmLPrinterSet::nextPageStartClick(int kind)
{
    PrintPositionStateType &s = PrintPositionState;
    const bool di = kind == KindDI;
    KindControls &own = di ? DI : NP;
    if (PrinterShared())
        (di ? NP : DI).chkNextPageStart.setValue(own.chkNextPageStart.value());
    int16_t &counter = di ? s.DI_BlankStart : s.NP_BlankStart;
    if ((di ? s.DI_NextRow : s.NP_NextRow) == 0 && (di ? s.DI_NextCol : s.NP_NextCol) == 0) {
        s.Shared_BlankStart = 0;
        counter = 0;
    }
    if (own.chkNextPageStart.value() == 1) {
        s.Shared_BlankStart = 0;
        counter = 0;
    }
}

void FrmLPrinterSet::newPageClick(int kind, int Index)
{
    const bool di = kind == KindDI;
    (di ? DI_NewPageMode : NP_NewPageMode) = int16_t(Index);
    if (PrinterShared()) {
        (di ? NP : DI).optNewPage(Index).setValue(true);
        (di ? NP_NewPageMode : DI_NewPageMode) = int16_t(Index);
    }
}

FrmLPrinterSet &frmLPrinterSet()
{
    if (!theWindow)
        theWindow = new FrmLPrinterSet;
    return *theWindow;
}

bool frmLPrinterSet_Loaded() { return theWindow != nullptr; }

void frmLPrinterSet_Release() { delete theWindow.data(); }

} // namespace soltena
