#pragma once
// The start-position window: per paper kind the row and column where printing starts, whether
// that start holds for the following sheets too, how a full sheet is ended, and the printer,
// bin and size the kind prints on. A modeless tool window that lives for the whole run; the
// sheet output reads its boxes directly.
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

class FrmLPrinterSet : public platform::Form {
public:
    FrmLPrinterSet();
    ~FrmLPrinterSet() override;

    // The controls of one tab; the members below name them as the window does.
    struct KindControls {
        KindControls(QWidget &page);
        platform::Frame fraFrame;
        platform::ControlArray<platform::Label> lblPos;
        platform::ControlArray<platform::TextBox> txtPos;
        platform::ControlArray<platform::CommandButton> cmdPosBack;
        platform::ControlArray<platform::CommandButton> cmdPosNext;
        platform::CheckBox chkNextPageStart;
        platform::Frame fraNewPage;
        platform::ControlArray<platform::OptionButton> optNewPage;
        platform::Label lblPrinterDeviceName_Midashi;
        platform::Label lblPrinterDeviceName;
        platform::Label lblPaperBinSize_Midashi;
        platform::Label lblPaperBin;
        platform::Label lblPaperSize;
        // The last start texts taken, which a refused text gives way to; the sheet's corner at first.
        QString acceptedPos[2] = {QStringLiteral("1"), QStringLiteral("1")};
    };

    platform::TabPages stbPS_PrinterSet{this, 2}; // tab 0 name plates, tab 1 labels
    KindControls NP{stbPS_PrinterSet.page(0)};
    KindControls DI{stbPS_PrinterSet.page(1)};
    platform::CommandButton cmdLPrinterSetHide{this, QStringLiteral("戻る")};

    platform::Frame &fraPSNP_Frame = NP.fraFrame;
    platform::ControlArray<platform::Label> &lblPSNP_Pos = NP.lblPos;
    platform::ControlArray<platform::TextBox> &txtPSNP_Pos = NP.txtPos;
    platform::ControlArray<platform::CommandButton> &cmdPSNP_PosBack = NP.cmdPosBack;
    platform::ControlArray<platform::CommandButton> &cmdPSNP_PosNext = NP.cmdPosNext;
    platform::CheckBox &chkPSNP_NextPageStart = NP.chkNextPageStart;
    platform::Frame &fraPSNP_NewPage = NP.fraNewPage;
    platform::ControlArray<platform::OptionButton> &optPSNP_NewPage = NP.optNewPage;
    platform::Label &lblPSNP_PrinterDeviceName_Midashi = NP.lblPrinterDeviceName_Midashi;
    platform::Label &lblPSNP_PrinterDeviceName = NP.lblPrinterDeviceName;
    platform::Label &lblPSNP_PaperBinSize_Midashi = NP.lblPaperBinSize_Midashi;
    platform::Label &lblPSNP_PaperBin = NP.lblPaperBin;
    platform::Label &lblPSNP_PaperSize = NP.lblPaperSize;

    platform::Frame &fraPSDI_Frame = DI.fraFrame;
    platform::ControlArray<platform::Label> &lblPSDI_Pos = DI.lblPos;
    platform::ControlArray<platform::TextBox> &txtPSDI_Pos = DI.txtPos;
    platform::ControlArray<platform::CommandButton> &cmdPSDI_PosBack = DI.cmdPosBack;
    platform::ControlArray<platform::CommandButton> &cmdPSDI_PosNext = DI.cmdPosNext;
    platform::CheckBox &chkPSDI_NextPageStart = DI.chkNextPageStart;
    platform::Frame &fraPSDI_NewPage = DI.fraNewPage;
    platform::ControlArray<platform::OptionButton> &optPSDI_NewPage = DI.optNewPage;
    platform::Label &lblPSDI_PrinterDeviceName_Midashi = DI.lblPrinterDeviceName_Midashi;
    platform::Label &lblPSDI_PrinterDeviceName = DI.lblPrinterDeviceName;
    platform::Label &lblPSDI_PaperBinSize_Midashi = DI.lblPaperBinSize_Midashi;
    platform::Label &lblPSDI_PaperBin = DI.lblPaperBin;
    platform::Label &lblPSDI_PaperSize = DI.lblPaperSize;

    // Start-up's fill: tab captions, start texts, tab 0, next-page-start boxes and new-page
    // options from the parameters, each kind's name plate first (their handlers run).
    void StartValues_Set();

    void cmdLPrinterSetHide_Click();
    void cmdPSDI_PosBack_Click(int Index);
    void cmdPSDI_PosNext_Click(int Index);
    void txtPSDI_Pos_Change(int Index);
    void chkPSDI_NextPageStart_Click();
    void optPSDI_NewPage_Click(int Index);
    void cmdPSNP_PosBack_Click(int Index);
    void cmdPSNP_PosNext_Click(int Index);
    void txtPSNP_Pos_Change(int Index);
    void chkPSNP_NextPageStart_Click();
    void optPSNP_NewPage_Click(int Index);
    void txtPSDI_Pos_KeyDown(int Index, int &KeyCode, int Shift);
    void txtPSDI_Pos_Validate(int Index, bool &Cancel);
    void txtPSNP_Pos_KeyDown(int Index, int &KeyCode, int Shift);
    void txtPSNP_Pos_Validate(int Index, bool &Cancel);

private:
    void posStep(int kind, int Index, int step);
    void posChange(int kind, int Index);
    bool posInRange(int kind, int Index) const;
    bool posChecked(int kind, int Index);
    void posKeyDown(int kind, int Index, int KeyCode);
    void posValidate(int kind, int Index, bool &Cancel);
    void nextPageStartClick(int kind);
    void newPageClick(int kind, int Index);

    bool mirroring_ = false; // the other tab's start is being made the same as this one's
};

// The one window, created on first use; it lives until released at the end of the program.
FrmLPrinterSet &frmLPrinterSet();
// Whether the window exists.
bool frmLPrinterSet_Loaded();
void frmLPrinterSet_Release();

} // namespace soltena
