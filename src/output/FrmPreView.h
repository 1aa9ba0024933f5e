#pragma once
// The print previews: the label preview shows each of the open patient's eight label sets as
// one label, the name-plate preview one name plate, both at a zoom the clerk chooses, with the
// copy counts a print run would make and the print and eject buttons of the kind. Modal
// windows, created at each opening and released when closed.
#include <QString>

#include <cstdint>

#include "common/LabeliniKeys.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

// Where each preview opens and its zoom: the working values that the parameter reader sets.
inline int32_t &LPreViewLeft = LPreViewFormLeft_Current;
inline int32_t &LPreViewTop = LPreViewFormTop_Current;
inline int32_t &NPreViewLeft = NPreViewFormLeft_Current;
inline int32_t &NPreViewTop = NPreViewFormTop_Current;
inline int16_t &LPreViewZoom = LPreViewLZoom_Current;
inline int16_t &NPreViewZoom = NPreViewNZoom_Current;
// First label set shown (0, 2, 4 or 6).
extern int16_t LPreViewFirstSet;

class FrmLPreView : public platform::Form {
public:
    FrmLPreView();
    ~FrmLPreView() override;

    platform::CommandButton cmdLPrePrintLabel{this, QStringLiteral("印 刷")};
    platform::CommandButton cmdLPrePrinterEndDoc{this, QStringLiteral("用紙排出")};
    platform::Label lblLZoom{this, QStringLiteral("ﾌﾟﾚﾋﾞｭｰの拡大/縮小")};
    platform::ComboBox cboLZoom{this};
    platform::Label lblLZoomUnit{this, QStringLiteral("%")};
    platform::CommandButton cmdLPreViewUnload{this, QStringLiteral("戻る")};
    platform::PictureBoxControl picLabelPreView{this};
    platform::ControlArray<platform::PictureBoxControl> picLbPreView; // 0 to 7, inside picLabelPreView
    platform::VScrollBar vscLabelPreView{this};

    void Form_Load();
    void Form_Unload(int &Cancel) override;
    void cboLZoom_Click();
    void cboLZoom_KeyDown(int &KeyCode, int Shift);
    void vscLabelPreView_Change();
    void cmdLPrePrintLabel_Click();
    void cmdLPrePrinterEndDoc_Click();
    void cmdLPreViewUnload_Click();

    // Keeps where the window stands for the next opening (once, however it was closed).
    void keepPosition();

private:
    bool positionKept_ = false;
};

class FrmNPreView : public platform::Form {
public:
    FrmNPreView();
    ~FrmNPreView() override;

    // The window's own surface, behind the controls: the copy count is written on it.
    platform::PictureBoxControl picForm{this};
    platform::CommandButton cmdNPrePrintLabel{this, QStringLiteral("印 刷")};
    platform::CommandButton cmdNPrePrinterEndDoc{this, QStringLiteral("用紙排出")};
    platform::Label lblLZoom{this, QStringLiteral("ﾌﾟﾚﾋﾞｭｰの拡大/縮小")};
    platform::ComboBox cboNZoom{this};
    platform::CommandButton cmdLPreViewUnload{this, QStringLiteral("戻る")};
    platform::PictureBoxControl picNPPreView{this};

    void Form_Load();
    void Form_Unload(int &Cancel) override;
    void cboNZoom_Click();
    void cboNZoom_KeyDown(int &KeyCode, int Shift);
    void cmdNPrePrintLabel_Click();
    void cmdNPrePrinterEndDoc_Click();
    void cmdLPreViewUnload_Click();

    void keepPosition();

private:
    bool positionKept_ = false;
};

// The open preview windows; null while closed.
extern FrmLPreView *frmLPreView;
extern FrmNPreView *frmNPreView;

// Open the kind's preview when every input field passes; return when it has been closed.
void LPreViewShow_Sub();
void NPreViewShow_Sub();
void LPreViewLayout_Sub();
void NPreViewLayout_Sub();
void LPreViewDraw_Sub();
void NPreViewDraw_Sub();
// A zoom entry: the text comes back trimmed; true when accepted and the preview redrawn.
bool LPreViewZoom_Sub(QString &text, int16_t flag);
bool NPreViewZoom_Sub(QString &text, int16_t flag);

void PreView_Init();

} // namespace soltena
