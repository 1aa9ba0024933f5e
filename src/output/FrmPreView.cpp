#include "output/FrmPreView.h"

using namespace platform;

namespace soltena {

int16_t LPreViewFirstSet = 0;
FrmLPreView *frmLPreView = nullptr;
FrmNPreView *frmNPreView = nullptr;

FrmLPreView::FrmLPreView()
{
    for (int i = 0; i < 8; ++i)
        picLbPreView.Load(i, &picLabelPreView);
}

FrmLPreView::~FrmLPreView() = default;

void FrmLPreView::Form_Load() {}
void FrmLPreView::Form_Unload(int &) {}
void FrmLPreView::cboLZoom_Click() {}
void FrmLPreView::cboLZoom_KeyDown(int &, int) {}
void FrmLPreView::vscLabelPreView_Change() {}
void FrmLPreView::cmdLPrePrintLabel_Click() {}
void FrmLPreView::cmdLPrePrinterEndDoc_Click() {}
void FrmLPreView::cmdLPreViewUnload_Click() {}

FrmNPreView::FrmNPreView() {}
FrmNPreView::~FrmNPreView() = default;

void FrmNPreView::Form_Load() {}
void FrmNPreView::Form_Unload(int &) {}
void FrmNPreView::cboNZoom_Click() {}
void FrmNPreView::cboNZoom_KeyDown(int &, int) {}
void FrmNPreView::cmdNPrePrintLabel_Click() {}
void FrmNPreView::cmdNPrePrinterEndDoc_Click() {}
void FrmNPreView::cmdLPreViewUnload_Click() {}

void LPreViewShow_Sub() {}
void NPreViewShow_Sub() {}
void LPreViewLayout_Sub() {}
void NPreViewLayout_Sub() {}
void LPreViewDraw_Sub() {}
void NPreViewDraw_Sub() {}
bool LPreViewZoom_Sub(QString &, int16_t) { return false; }
bool NPreViewZoom_Sub(QString &, int16_t) { return false; }

void PreView_Init() { LPreViewFirstSet = 0; }

} // namespace soltena
