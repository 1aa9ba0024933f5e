#include "input/FrmLabelInput.h"

#include <memory>

namespace soltena {

using namespace platform;

namespace {
std::unique_ptr<FrmLabelInput> instance;
} // namespace

FrmLabelInput &frmLabelInput()
{
    if (!instance)
        instance = std::make_unique<FrmLabelInput>();
    return *instance;
}

bool frmLabelInput_Exists() { return instance != nullptr; }

void frmLabelInput_Release() { instance.reset(); }

FrmLabelInput::FrmLabelInput()
    : comXIn_{&cboShikibetsuIn, &cboComAIn, &cboComBIn, &cboComCIn, &cboComDIn,
              &cboComEIn,       &cboComFIn, &cboComGIn, &cboComHIn},
      lblComXIn_{&lblShikibetsuIn, &lblComAIn, &lblComBIn, &lblComCIn, &lblComDIn,
                 &lblComEIn,       &lblComFIn, &lblComGIn, &lblComHIn},
      kihonFields_{&cboKanjaSex, &txtKanjaBirthDate, &cboKanjaBloodGroup, &cboKaName,
                   &cboBumonName, &cboHeyaNo, &txtBedNo}
{
    setWindowTitle(QStringLiteral("入力"));
    for (int i = 0; i < 8; ++i)
        picLBColorLamp.Load(i, &picLB_Label);

    // The sex, birth-date and blood-group boxes take no input method whatever the parameters.
    setIMEMode(cboKanjaSex, 3);
    setIMEMode(txtKanjaBirthDate, 3);
    setIMEMode(cboKanjaBloodGroup, 3);

    // Page 0
    cboKanjaSex.Click = [this] { cboKanjaSex_Click(); };
    cboKanjaBloodGroup.Click = [this] { cboKanjaBloodGroup_Click(); };
    cboKaName.Click = [this] { cboKaName_Click(); };
    cboBumonName.Click = [this] { cboBumonName_Click(); };
    cboHeyaNo.Click = [this] { cboHeyaNo_Click(); };
    cboKanjaSex.KeyDown = [this](int &k, int s) { cboKanjaSex_KeyDown(k, s); };
    txtKanjaBirthDate.KeyDown = [this](int &k, int s) { txtKanjaBirthDate_KeyDown(k, s); };
    cboKanjaBloodGroup.KeyDown = [this](int &k, int s) { cboKanjaBloodGroup_KeyDown(k, s); };
    cboKaName.KeyDown = [this](int &k, int s) { cboKaName_KeyDown(k, s); };
    cboBumonName.KeyDown = [this](int &k, int s) { cboBumonName_KeyDown(k, s); };
    cboHeyaNo.KeyDown = [this](int &k, int s) { cboHeyaNo_KeyDown(k, s); };
    txtBedNo.KeyDown = [this](int &k, int s) { txtBedNo_KeyDown(k, s); };

    // Tabs and buttons
    stbTab1.Click = [this] { stbTab1_Click(); };
    stbTab1.MouseUp = [this](int b, int s, float x, float y) { stbTab1_MouseUp(b, s, x, y); };
    cmdPrintLabel.Click = [this] { cmdPrintLabel_Click(); };
    cmdLBPreView.Click = [this] { cmdLBPreView_Click(); };
    cmdDI_PrinterEndDoc.Click = [this] { cmdDI_PrinterEndDoc_Click(); };
    cmdNP_Print.Click = [this] { cmdNP_Print_Click(); };
    cmdNPPreView.Click = [this] { cmdNPPreView_Click(); };
    cmdNP_PrinterEndDoc.Click = [this] { cmdNP_PrinterEndDoc_Click(); };
    cmdLB_ParaSet.Click = [this] { cmdLB_ParaSet_Click(); };
    cmdNP_ParaSet.Click = [this] { cmdNP_ParaSet_Click(); };
    cmdLBPreView.MouseUp = [this](int b, int s, float x, float y) { cmdLBPreView_MouseUp(b, s, x, y); };
    cmdNPPreView.MouseUp = [this](int b, int s, float x, float y) { cmdNPPreView_MouseUp(b, s, x, y); };
    picLB_Label.MouseUp = [this](int b, int s, float x, float y) { picLB_Label_MouseUp(b, s, x, y); };
    picNP_NamePlate.MouseUp = [this](int b, int s, float x, float y) { picNP_NamePlate_MouseUp(b, s, x, y); };

    // Label sets and counts
    cmdBack.Click = [this] { cmdBack_Click(); };
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdLB_58Label.Click = [this] { cmdLB_58Label_Click(); };
    txtSetNoIn.KeyDown = [this](int &k, int s) { txtSetNoIn_KeyDown(k, s); };
    txtOutputSuIn.Change = [this] { txtOutputSuIn_Change(); };
    txtOutputSuIn.KeyDown = [this](int &k, int s) { txtOutputSuIn_KeyDown(k, s); };
    cmdOutPutSuDown.Click = [this] { cmdOutPutSuDown_Click(); };
    cmdOutPutSuUp.Click = [this] { cmdOutPutSuUp_Click(); };
    chkOutputUmuIn.Click = [this] { chkOutputUmuIn_Click(); };
    txtOutputSuHalfIn.Change = [this] { txtOutputSuHalfIn_Change(); };
    txtOutputSuHalfIn.KeyDown = [this](int &k, int s) { txtOutputSuHalfIn_KeyDown(k, s); };
    cmdOutPutSuDownHalf.Click = [this] { cmdOutPutSuDownHalf_Click(); };
    cmdOutPutSuUpHalf.Click = [this] { cmdOutPutSuUpHalf_Click(); };
    chkOutputUmuHalfIn.Click = [this] { chkOutputUmuHalfIn_Click(); };
    txtNP_OutputSuIn.KeyDown = [this](int &k, int s) { txtNP_OutputSuIn_KeyDown(k, s); };
    cmdNP_OutPutSuDown.Click = [this] { cmdNP_OutPutSuDown_Click(); };
    cmdNP_OutPutSuUp.Click = [this] { cmdNP_OutPutSuUp_Click(); };

    // Identification and comments
    for (int x = 0; x < 9; ++x) {
        comXIn_[x]->Change = [this, x] { cboComXIn_Change(x); };
        comXIn_[x]->Click = [this, x] { cboComXIn_Click(x); };
        comXIn_[x]->KeyDown = [this, x](int &k, int s) { cboComXIn_KeyDown(x, k, s); };
    }
}

FrmLabelInput::~FrmLabelInput() = default;

void FrmLabelInput::cboKanjaSex_Click() { kihonField_Click(0); }
void FrmLabelInput::cboKanjaBloodGroup_Click() { kihonField_Click(2); }
void FrmLabelInput::cboKaName_Click() { kihonField_Click(3); }
void FrmLabelInput::cboBumonName_Click() { kihonField_Click(4); }
void FrmLabelInput::cboHeyaNo_Click() { kihonField_Click(5); }
void FrmLabelInput::cboKanjaSex_KeyDown(int &KeyCode, int) { kihonField_KeyDown(0, KeyCode); }
void FrmLabelInput::txtKanjaBirthDate_KeyDown(int &KeyCode, int) { kihonField_KeyDown(1, KeyCode); }
void FrmLabelInput::cboKanjaBloodGroup_KeyDown(int &KeyCode, int) { kihonField_KeyDown(2, KeyCode); }
void FrmLabelInput::cboKaName_KeyDown(int &KeyCode, int) { kihonField_KeyDown(3, KeyCode); }
void FrmLabelInput::cboBumonName_KeyDown(int &KeyCode, int) { kihonField_KeyDown(4, KeyCode); }
void FrmLabelInput::cboHeyaNo_KeyDown(int &KeyCode, int) { kihonField_KeyDown(5, KeyCode); }
void FrmLabelInput::txtBedNo_KeyDown(int &KeyCode, int) { kihonField_KeyDown(6, KeyCode); }

void FrmLabelInput::kihonField_Click(int) {}
void FrmLabelInput::kihonField_KeyDown(int, int) {}

void FrmLabelInput::stbTab1_Click() {}
void FrmLabelInput::Form_Activate() {}
void FrmLabelInput::cmdPrintLabel_Click() {}
void FrmLabelInput::cmdLBPreView_Click() {}
void FrmLabelInput::cmdDI_PrinterEndDoc_Click() {}
void FrmLabelInput::cmdNP_Print_Click() {}
void FrmLabelInput::cmdNPPreView_Click() {}
void FrmLabelInput::cmdNP_PrinterEndDoc_Click() {}
void FrmLabelInput::cmdLB_ParaSet_Click() {}
void FrmLabelInput::cmdNP_ParaSet_Click() {}
void FrmLabelInput::cmdLBPreView_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }
void FrmLabelInput::cmdNPPreView_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }
void FrmLabelInput::picLB_Label_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }
void FrmLabelInput::picNP_NamePlate_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }
void FrmLabelInput::stbTab1_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }
void FrmLabelInput::rightButtonMenu(int) {}

void FrmLabelInput::cmdBack_Click() {}
void FrmLabelInput::cmdNext_Click() {}
void FrmLabelInput::cmdLB_58Label_Click() {}
void FrmLabelInput::txtSetNoIn_KeyDown(int &, int) {}
void FrmLabelInput::txtOutputSuIn_Change() {}
void FrmLabelInput::txtOutputSuIn_KeyDown(int &, int) {}
void FrmLabelInput::cmdOutPutSuDown_Click() {}
void FrmLabelInput::cmdOutPutSuUp_Click() {}
void FrmLabelInput::chkOutputUmuIn_Click() {}
void FrmLabelInput::txtOutputSuHalfIn_Change() {}
void FrmLabelInput::txtOutputSuHalfIn_KeyDown(int &, int) {}
void FrmLabelInput::cmdOutPutSuDownHalf_Click() {}
void FrmLabelInput::cmdOutPutSuUpHalf_Click() {}
void FrmLabelInput::chkOutputUmuHalfIn_Click() {}
void FrmLabelInput::txtNP_OutputSuIn_KeyDown(int &, int) {}
void FrmLabelInput::cmdNP_OutPutSuDown_Click() {}
void FrmLabelInput::cmdNP_OutPutSuUp_Click() {}

void FrmLabelInput::cboComXIn_Change(int) {}
void FrmLabelInput::cboComXIn_Click(int) {}
void FrmLabelInput::cboComXIn_KeyDown(int, int &, int) {}

} // namespace soltena
