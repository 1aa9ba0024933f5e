#pragma once
// The input window: the open patient's general information (page 0), the name-plate count and
// buttons (page 1) and the label sets with their comments and buttons (page 2).
#include <QString>

#include <array>

#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

class FrmLabelInput : public platform::Form {
public:
    FrmLabelInput();
    ~FrmLabelInput() override;

    // ---- All pages ----
    platform::TabPages stbTab1{this, 3};

    // ---- Page 0: general information ----
    platform::PictureBoxControl picKihon{&stbTab1.page(0)};
    platform::Label lblKanjaSex{&picKihon};
    platform::ComboBox cboKanjaSex{&picKihon};
    platform::Label lblKanjaBirthDate{&picKihon};
    platform::TextBox txtKanjaBirthDate{&picKihon};
    platform::Label lblKanjaBloodGroup{&picKihon};
    platform::ComboBox cboKanjaBloodGroup{&picKihon};
    platform::Label lblKaName{&picKihon};
    platform::ComboBox cboKaName{&picKihon};
    platform::Frame fraNyuin{&picKihon, QStringLiteral("分類")};
    platform::Label lblBumonName{&fraNyuin};
    platform::ComboBox cboBumonName{&fraNyuin};
    platform::Label lblHeyaNo{&fraNyuin};
    platform::ComboBox cboHeyaNo{&fraNyuin};
    platform::Label lblBedNo{&fraNyuin};
    platform::TextBox txtBedNo{&fraNyuin};

    // ---- Page 1: name plates ----
    platform::PictureBoxControl picNP_NamePlate{&stbTab1.page(1)};
    platform::Frame fraNP_Input{&picNP_NamePlate};
    platform::Label lblNP_OutputSuIn{&fraNP_Input, QStringLiteral("出力枚数")};
    platform::TextBox txtNP_OutputSuIn{&fraNP_Input};
    platform::CommandButton cmdNP_OutPutSuDown{&fraNP_Input, QStringLiteral("<")};
    platform::CommandButton cmdNP_OutPutSuUp{&fraNP_Input, QStringLiteral(">")};
    platform::CommandButton cmdNP_ParaSet{&fraNP_Input, QStringLiteral("フォーマット...")};
    platform::PictureBoxControl picNP_ButtonContainer{&picNP_NamePlate};
    platform::CommandButton cmdNPPreView{&picNP_ButtonContainer, QStringLiteral("ﾌﾟﾚﾋﾞｭｰ")};
    platform::CommandButton cmdNP_Print{&picNP_ButtonContainer, QStringLiteral("印 刷")};
    platform::CommandButton cmdNP_PrinterEndDoc{&picNP_ButtonContainer, QStringLiteral("用紙排出")};

    // ---- Page 2: labels ----
    platform::PictureBoxControl picLB_Label{&stbTab1.page(2)};
    platform::Frame fraLB_Input{&picLB_Label, QStringLiteral("ラベル記述")};
    platform::Label lblSetNoIn{&fraLB_Input};
    platform::TextBox txtSetNoIn{&fraLB_Input};
    platform::CommandButton cmdBack{&fraLB_Input, QStringLiteral("<")};
    platform::CommandButton cmdNext{&fraLB_Input, QStringLiteral(">")};
    platform::Label lblShikibetsuIn{&fraLB_Input};
    platform::ComboBox cboShikibetsuIn{&fraLB_Input};
    platform::Label lblComAIn{&fraLB_Input};
    platform::ComboBox cboComAIn{&fraLB_Input};
    platform::Label lblComBIn{&fraLB_Input};
    platform::ComboBox cboComBIn{&fraLB_Input};
    platform::Label lblComCIn{&fraLB_Input};
    platform::ComboBox cboComCIn{&fraLB_Input};
    platform::Label lblComDIn{&fraLB_Input};
    platform::ComboBox cboComDIn{&fraLB_Input};
    platform::Label lblComEIn{&fraLB_Input};
    platform::ComboBox cboComEIn{&fraLB_Input};
    platform::Label lblComFIn{&fraLB_Input};
    platform::ComboBox cboComFIn{&fraLB_Input};
    platform::Label lblComGIn{&fraLB_Input};
    platform::ComboBox cboComGIn{&fraLB_Input};
    platform::Label lblComHIn{&fraLB_Input};
    platform::ComboBox cboComHIn{&fraLB_Input};
    platform::Label lblOutputSuIn{&fraLB_Input};
    platform::TextBox txtOutputSuIn{&fraLB_Input};
    platform::CommandButton cmdOutPutSuDown{&fraLB_Input, QStringLiteral("<")};
    platform::CommandButton cmdOutPutSuUp{&fraLB_Input, QStringLiteral(">")};
    platform::Label lblOutputUmuIn{&fraLB_Input};
    platform::CheckBox chkOutputUmuIn{&fraLB_Input};
    platform::Label lblOutputSuHalfIn{&fraLB_Input};
    platform::TextBox txtOutputSuHalfIn{&fraLB_Input};
    platform::CommandButton cmdOutPutSuDownHalf{&fraLB_Input, QStringLiteral("<")};
    platform::CommandButton cmdOutPutSuUpHalf{&fraLB_Input, QStringLiteral(">")};
    platform::Label lblOutputUmuHalfIn{&fraLB_Input};
    platform::CheckBox chkOutputUmuHalfIn{&fraLB_Input};
    platform::ControlArray<platform::PictureBoxControl> picLBColorLamp; // 0 to 7, on one spot
    platform::CommandButton cmdLB_ParaSet{&fraLB_Input, QStringLiteral("フォーマット...")};
    platform::CommandButton cmdLBPicture{&fraLB_Input, QStringLiteral("画 像")};
    platform::PictureBoxControl picLB_ButtonContainer{&picLB_Label};
    platform::CommandButton cmdLB_58Label{&picLB_ButtonContainer, QStringLiteral("５～８切替")};
    platform::CommandButton cmdLBPreView{&picLB_ButtonContainer, QStringLiteral("ﾌﾟﾚﾋﾞｭｰ")};
    platform::CommandButton cmdPrintLabel{&picLB_ButtonContainer, QStringLiteral("印 刷")};
    platform::CommandButton cmdDI_PrinterEndDoc{&picLB_ButtonContainer, QStringLiteral("用紙排出")};

    // The identification box (0) and the comment boxes A to H (1 to 8), with their labels.
    std::array<platform::ComboBox *, 9> cboComXIn() { return comXIn_; }
    std::array<platform::Label *, 9> lblComXIn() { return lblComXIn_; }
    // The seven general-information fields in tab order.
    std::array<QWidget *, 7> kihonFields() { return kihonFields_; }

    // ---- Page 0 ----
    void cboKanjaSex_Click();
    void cboKanjaBloodGroup_Click();
    void cboKaName_Click();
    void cboBumonName_Click();
    void cboHeyaNo_Click();
    void cboKanjaSex_KeyDown(int &KeyCode, int Shift);
    void txtKanjaBirthDate_KeyDown(int &KeyCode, int Shift);
    void cboKanjaBloodGroup_KeyDown(int &KeyCode, int Shift);
    void cboKaName_KeyDown(int &KeyCode, int Shift);
    void cboBumonName_KeyDown(int &KeyCode, int Shift);
    void cboHeyaNo_KeyDown(int &KeyCode, int Shift);
    void txtBedNo_KeyDown(int &KeyCode, int Shift);
    // Leaving the birth date by Tab or the mouse checks it as Enter does.
    void txtKanjaBirthDate_Validate(bool &Cancel);

    // ---- The window, tabs and buttons ----
    void stbTab1_Click();
    void Form_Activate() override;
    void cmdPrintLabel_Click();
    void cmdLBPreView_Click();
    void cmdDI_PrinterEndDoc_Click();
    void cmdNP_Print_Click();
    void cmdNPPreView_Click();
    void cmdNP_PrinterEndDoc_Click();
    void cmdLB_ParaSet_Click();
    void cmdNP_ParaSet_Click();
    // Right button over the preview buttons, the page pictures and the tabs: the format menu of the page.
    void cmdLBPreView_MouseUp(int Button, int Shift, float X, float Y);
    void cmdNPPreView_MouseUp(int Button, int Shift, float X, float Y);
    void picLB_Label_MouseUp(int Button, int Shift, float X, float Y);
    void picNP_NamePlate_MouseUp(int Button, int Shift, float X, float Y);
    void stbTab1_MouseUp(int Button, int Shift, float X, float Y);

    // ---- Label sets and counts ----
    void cmdBack_Click();
    void cmdNext_Click();
    void cmdLB_58Label_Click();
    void txtSetNoIn_KeyDown(int &KeyCode, int Shift);
    void txtOutputSuIn_Change();
    void txtOutputSuIn_KeyDown(int &KeyCode, int Shift);

    void cmdOutPutSuDown_Click();
    void cmdOutPutSuUp_Click();
    void chkOutputUmuIn_Click();
    void txtOutputSuHalfIn_Change();
    void txtOutputSuHalfIn_KeyDown(int &KeyCode, int Shift);
    void cmdOutPutSuDownHalf_Click();
    void cmdOutPutSuUpHalf_Click();
    void chkOutputUmuHalfIn_Click();
    void txtNP_OutputSuIn_KeyDown(int &KeyCode, int Shift);
    // The name-plate count is checked as it is left, as at Enter (the label counts are checked
    // at every change).
    void txtNP_OutputSuIn_Validate(bool &Cancel);
    void cmdNP_OutPutSuDown_Click();
    void cmdNP_OutPutSuUp_Click();

    // ---- The identification and comment boxes, x = 0 identification, 1 to 8 comments A to H ----
    void cboComXIn_Change(int x);
    void cboComXIn_Click(int x);
    void cboComXIn_KeyDown(int x, int &KeyCode, int Shift);

private:
    std::array<platform::ComboBox *, 9> comXIn_;
    std::array<platform::Label *, 9> lblComXIn_;
    std::array<QWidget *, 7> kihonFields_;
    void kihonField_Click(int field);
    void formatButton(platform::CommandButton &button, const QString &kind);
    void kihonField_KeyDown(int field, int KeyCode);
    void rightButtonMenu(int Button);
    void designLayout();
};

// The one input window of the program, made on first use.
FrmLabelInput &frmLabelInput();
// Whether it has been made.
bool frmLabelInput_Exists();
// Destroys it (end of the program; tests).
void frmLabelInput_Release();

} // namespace soltena
