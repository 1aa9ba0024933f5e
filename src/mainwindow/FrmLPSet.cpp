#include "mainwindow/FrmLPSet.h"

#include "mainwindow/MainState.h"

namespace soltena {

namespace {
FrmLPSet *frmLPSetPtr = nullptr;
} // namespace

FrmLPSet &frmLPSet()
{
    if (!frmLPSetPtr) {
        frmLPSetPtr = new FrmLPSet;
        frmLPSetPtr->Form_Load();
    }
    return *frmLPSetPtr;
}
bool frmLPSetExists() { return frmLPSetPtr != nullptr; }
void frmLPSet_Release()
{
    delete frmLPSetPtr;
    frmLPSetPtr = nullptr;
}

bool FrmLPSet::makePages()
{
    for (int i = 0; i < 3; ++i) {
        auto &page = picLPSet.Load(i, &client());
        page.setBorderStyle(0);
        platform::Move(page, 120, 480, 5400, 2700);
    }
    return true;
}

FrmLPSet::FrmLPSet()
{
    setWindowTitle(QStringLiteral("パラメータ設定"));
    tbsLPSet.Add(QStringLiteral("KanjaNo"), QStringLiteral("キー番号"));
    tbsLPSet.Add(QStringLiteral("KanaName"), QStringLiteral("カナ名称"));
    tbsLPSet.Add(QStringLiteral("KanjaName"), QStringLiteral("名称"));
    using platform::Move;
    Move(tbsLPSet, 120, 120, 5400, 360);
    const QStringList attri = {QStringLiteral("数字"), QStringLiteral("ANK")};
    for (int i = 0; i < attri.size(); ++i)
        Move(optLPS_KanjaNo_Attri.Load(i, &fraLPS_KanjaNo_Attri, attri[i]), 120, 240 + 300 * i, 1400, 270);
    const QStringList autoMake = {QStringLiteral("無"), QStringLiteral("有（濁点/半濁点を捨てない）"),
                                  QStringLiteral("有（濁点/半濁点を捨てる）")};
    for (int i = 0; i < autoMake.size(); ++i)
        Move(optLPS_KanaNameAutoMake.Load(i, &fraLPS_KanaNameAutoMake, autoMake[i]), 120, 240 + 300 * i, 3000, 270);

    // Column heads of each page: the value being set and the value the file holds.
    for (int i = 0; i < 3; ++i) {
        Move(*new platform::Label(&picLPSet(i), QStringLiteral("設定値")), 1900, 60, 1200, 270);
        Move(*new platform::Label(&picLPSet(i), QStringLiteral("初期値")), 3900, 60, 1400, 270);
    }
    Move(lblLPS_KanjaNo_Len, 60, 420, 1800, 270);
    Move(txtLPS_KanjaNo_Len, 1900, 390, 700, 330);
    Move(lblLPS_KanjaNo_Len_Default, 3900, 420, 1400, 270);
    Move(fraLPS_KanjaNo_Attri, 60, 840, 1800, 960);
    Move(lblLPS_KanjaNo_Attri_Default, 3900, 1140, 1400, 270);
    Move(lblLPS_KanjaNo_Caption, 60, 2010, 1800, 270);
    Move(txtLPS_KanjaNo_Caption, 1900, 1980, 1900, 330);
    Move(lblLPS_KanjaNo_Caption_Default, 3900, 2010, 1400, 270);
    Move(fraLPS_KanaNameAutoMake, 60, 420, 3800, 1260);
    Move(lblLPS_KanaNameAutoMake_Default, 3900, 840, 1400, 540);
    Move(lblLPS_KanaName_Caption, 60, 2010, 1800, 270);
    Move(txtLPS_KanaName_Caption, 1900, 1980, 1900, 330);
    Move(lblLPS_KanaName_Caption_Default, 3900, 2010, 1400, 270);
    Move(lblLPS_KanjaName_Caption, 60, 420, 1800, 270);
    Move(txtLPS_KanjaName_Caption, 1900, 390, 1900, 330);
    Move(lblLPS_KanjaName_Caption_Default, 3900, 420, 1400, 270);
    Move(cmdLPS_OK, 3000, 3300, 1200, 390);
    Move(cmdLPS_Cancel, 4320, 3300, 1200, 390);
    platform::setIMEMode(txtLPS_KanjaNo_Len, 3);
    platform::setIMEMode(txtLPS_KanjaNo_Caption, 4);
    platform::setIMEMode(txtLPS_KanaName_Caption, 4);
    platform::setIMEMode(txtLPS_KanjaName_Caption, 4);
    platform::setWidth(*this, 5800);
    platform::setHeight(*this, 4300);

    tbsLPSet.Click = [this] { tbsLPSet_Click(); };
    txtLPS_KanjaNo_Caption.KeyDown = [this](int &k, int s) { txtLPS_KanjaNo_Caption_KeyDown(k, s); };
    txtLPS_KanjaNo_Len.KeyDown = [this](int &k, int s) { txtLPS_KanjaNo_Len_KeyDown(k, s); };
    txtLPS_KanaName_Caption.KeyDown = [this](int &k, int s) { txtLPS_KanaName_Caption_KeyDown(k, s); };
    txtLPS_KanjaName_Caption.KeyDown = [this](int &k, int s) { txtLPS_KanjaName_Caption_KeyDown(k, s); };
    cmdLPS_OK.Click = [this] { cmdLPS_OK_Click(); };
    cmdLPS_Cancel.Click = [this] { cmdLPS_Cancel_Click(); };
}

FrmLPSet::~FrmLPSet() = default;

void FrmLPSet::Form_Load() { LPSet_Display(); }
void FrmLPSet::Form_Activate() {}
void FrmLPSet::tbsLPSet_Click() {}
void FrmLPSet::txtLPS_KanjaNo_Caption_KeyDown(int &KeyCode, int Shift) { (void)KeyCode, (void)Shift; }
void FrmLPSet::txtLPS_KanjaNo_Len_KeyDown(int &KeyCode, int Shift) { (void)KeyCode, (void)Shift; }
void FrmLPSet::txtLPS_KanaName_Caption_KeyDown(int &KeyCode, int Shift) { (void)KeyCode, (void)Shift; }
void FrmLPSet::txtLPS_KanjaName_Caption_KeyDown(int &KeyCode, int Shift) { (void)KeyCode, (void)Shift; }
void FrmLPSet::cmdLPS_OK_Click() {}
void FrmLPSet::cmdLPS_Cancel_Click() { Unload(); }
void FrmLPSet::LPSet_Display() {}
bool FrmLPSet::LPSet_InputCheck() { return true; }
bool FrmLPSet::LclsLabelini_Obj_Renew() { return true; }

bool LPSet_KanjaNoLen_Check(QString &text, int16_t allowEmpty)
{
    (void)text, (void)allowEmpty;
    return true;
}
bool LPSet_KanjaNoCaption_Check(QString &text, int16_t allowEmpty)
{
    (void)text, (void)allowEmpty;
    return true;
}
bool LPSet_KanaNameCaption_Check(QString &text, int16_t allowEmpty)
{
    (void)text, (void)allowEmpty;
    return true;
}
bool LPSet_KanjaNameCaption_Check(QString &text, int16_t allowEmpty)
{
    (void)text, (void)allowEmpty;
    return true;
}

} // namespace soltena
