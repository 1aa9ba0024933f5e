#pragma once
// The parameter screen: the captions of the three identifying fields, the width and kind of a
// patient number and the automatic form of kana names. OK puts the values into effect and keeps
// each change as a pending parameter change until the parameter file is saved.
#include <QString>

#include <cstdint>

#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

class FrmLPSet : public platform::Form {
public:
    FrmLPSet();
    ~FrmLPSet() override;

    platform::TabStrip tbsLPSet{&client()};
    // The pages: 0 patient number, 1 kana name, 2 name.
    platform::ControlArray<platform::PictureBoxControl> picLPSet;

private:
    bool pagesMade_ = makePages();
    bool makePages();

public:
    // Patient-number page.
    platform::Label lblLPS_KanjaNo_Len{&picLPSet(0), QStringLiteral("キー長（max１０桁）")};
    platform::TextBox txtLPS_KanjaNo_Len{&picLPSet(0)};
    platform::Label lblLPS_KanjaNo_Len_Default{&picLPSet(0)};
    platform::Frame fraLPS_KanjaNo_Attri{&picLPSet(0), QStringLiteral("キー属性")};
    platform::ControlArray<platform::OptionButton> optLPS_KanjaNo_Attri;
    platform::Label lblLPS_KanjaNo_Attri_Default{&picLPSet(0)};
    platform::Label lblLPS_KanjaNo_Caption{&picLPSet(0), QStringLiteral("キャプション定義")};
    platform::TextBox txtLPS_KanjaNo_Caption{&picLPSet(0)};
    platform::Label lblLPS_KanjaNo_Caption_Default{&picLPSet(0)};
    // Kana-name page.
    platform::Frame fraLPS_KanaNameAutoMake{&picLPSet(1), QStringLiteral("カナ名称の自動編集")};
    platform::ControlArray<platform::OptionButton> optLPS_KanaNameAutoMake;
    platform::Label lblLPS_KanaNameAutoMake_Default{&picLPSet(1)};
    platform::Label lblLPS_KanaName_Caption{&picLPSet(1), QStringLiteral("キャプション定義")};
    platform::TextBox txtLPS_KanaName_Caption{&picLPSet(1)};
    platform::Label lblLPS_KanaName_Caption_Default{&picLPSet(1)};
    // Name page.
    platform::Label lblLPS_KanjaName_Caption{&picLPSet(2), QStringLiteral("キャプション定義")};
    platform::TextBox txtLPS_KanjaName_Caption{&picLPSet(2)};
    platform::Label lblLPS_KanjaName_Caption_Default{&picLPSet(2)};

    platform::CommandButton cmdLPS_OK{&client(), QStringLiteral("ＯＫ")};
    platform::CommandButton cmdLPS_Cancel{&client(), QStringLiteral("ｷｬﾝｾﾙ")};

    void Form_Load();
    void Form_Activate() override;
    void tbsLPSet_Click();
    void txtLPS_KanjaNo_Caption_KeyDown(int &KeyCode, int Shift);
    void txtLPS_KanjaNo_Len_KeyDown(int &KeyCode, int Shift);
    void txtLPS_KanaName_Caption_KeyDown(int &KeyCode, int Shift);
    void txtLPS_KanjaName_Caption_KeyDown(int &KeyCode, int Shift);
    void cmdLPS_OK_Click();
    void cmdLPS_Cancel_Click();

    void LPSet_Display();
    bool LPSet_InputCheck();
    bool LclsLabelini_Obj_Renew();

private:
    bool openingTabChosen_ = false;
};

// The screen is made for each opening and released when it closes.
FrmLPSet &frmLPSet();
bool frmLPSetExists();
void frmLPSet_Release();

bool LPSet_KanjaNoLen_Check(QString &text, int16_t allowEmpty);
bool LPSet_KanjaNoCaption_Check(QString &text, int16_t allowEmpty);
bool LPSet_KanaNameCaption_Check(QString &text, int16_t allowEmpty);
bool LPSet_KanjaNameCaption_Check(QString &text, int16_t allowEmpty);

} // namespace soltena
