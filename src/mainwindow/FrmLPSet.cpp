#include "mainwindow/FrmLPSet.h"

#include <QPointer>

#include <array>
#include <functional>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "input/FrmLabelInput.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "platform/files/codepage.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {
QPointer<FrmLPSet> frmLPSetPtr;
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
    platform::setClientSize(*this, 5800, 4300);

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

namespace {

// The six parameters of the screen: where each lives, its control and how the screen gives its value.
enum class KeyKind { Caption, Options, Number };
struct ScreenKey {
    const char *key;
    KeyKind kind;
    QString *text = nullptr;    // captions
    int16_t *number = nullptr;  // options and the length
};

const std::array<ScreenKey, 6> &screenKeys()
{
    static const std::array<ScreenKey, 6> keys = {{
        {"lblKanjaNoCaption", KeyKind::Caption, &inilblKanjaNoCaption, nullptr},
        {"KanjaNoAttri", KeyKind::Options, nullptr, &iniKanjaNoAttri},
        {"KanjaNoLen", KeyKind::Number, nullptr, &iniKanjaNoLen},
        {"lblKanjaKanaNameCaption", KeyKind::Caption, &inilblKanjaKanaNameCaption, nullptr},
        {"KanjaKanaNameAutoMake", KeyKind::Options, nullptr, &iniKanjaKanaNameAutoMake},
        {"lblKanjaNameCaption", KeyKind::Caption, &inilblKanjaNameCaption, nullptr},
    }};
    return keys;
}

// The controls of a key on the screen.
struct KeyControls {
    platform::TextBox *box = nullptr;
    platform::ControlArray<platform::OptionButton> *options = nullptr;
    platform::Label *defaultLabel = nullptr;
};

KeyControls controlsOf(FrmLPSet &w, int index)
{
    switch (index) {
    case 0:
        return {&w.txtLPS_KanjaNo_Caption, nullptr, &w.lblLPS_KanjaNo_Caption_Default};
    case 1:
        return {nullptr, &w.optLPS_KanjaNo_Attri, &w.lblLPS_KanjaNo_Attri_Default};
    case 2:
        return {&w.txtLPS_KanjaNo_Len, nullptr, &w.lblLPS_KanjaNo_Len_Default};
    case 3:
        return {&w.txtLPS_KanaName_Caption, nullptr, &w.lblLPS_KanaName_Caption_Default};
    case 4:
        return {nullptr, &w.optLPS_KanaNameAutoMake, &w.lblLPS_KanaNameAutoMake_Default};
    default:
        return {&w.txtLPS_KanjaName_Caption, nullptr, &w.lblLPS_KanjaName_Caption_Default};
    }
}

// The value the screen gives a key, as text.
QString screenValue(FrmLPSet &w, int index)
{
    const KeyControls c = controlsOf(w, index);
    if (c.options) {
        int chosen = c.options->UBound();
        for (int i = c.options->LBound(); i < c.options->UBound(); ++i)
            if ((*c.options)(i).value()) {
                chosen = i;
                break;
            }
        return QString::number(chosen);
    }
    return platform::cp932Form(platform::Trim(c.box->text()));
}

// The value a key has now, as text.
QString currentValue(const ScreenKey &k) { return k.text ? *k.text : QString::number(*k.number); }

// The text the parameter file gets for a key from a text of the screen or of the file: a number as
// the box's check reads it (in either width, a fraction to its even whole), written in half-width
// digits as the file's reader reads them back. Changes are judged on this form, so a length typed
// in full width is neither taken for another number nor written where the reader cannot read it.
QString storedValue(const ScreenKey &k, const QString &text)
{
    double number = 0;
    if (k.text || TypedNumber_Read(platform::Trim(text), TypedNumberForm{false, true}, number) != TypedNumber::Taken)
        return text;
    return QString::number(platform::CInt(number));
}

// Errors of the screen's steps: a missing pending change (5) skips the step; any other error
// offers Retry, and Cancel ends the program through its shut-down.
void lpsetStep(const QString &procedureText, const std::function<void()> &step)
{
    const StepOutcome outcome = RunStep(step, {platform::errInvalidCall},
                                        [&](const platform::PlatformError &e) { return ProcedureErrorBox(e, procedureText); });
    if (!outcome.cancelled)
        return;
    // The shut-down asks about the work and ends the pending sheets while the database and the
    // lock file are still open, then closes them.
    frmLabelInput().hide();
    frmMain().UnloadMain();
}

const QString DisplayProcedure = QStringLiteral("  ( ここは パラメータ設定画面の表示関数内です。) ");
const QString RenewProcedure = QStringLiteral("  ( ここは パラメータファイル更新クラスオブジェクトの作成関数内です。) ");

// A caption is stored in the parameter file, in CP932: taken as the code page stores it (〜 as ～),
// a character it has no form for refused where it is typed, not at the save.
bool captionCheck(QString &text, int16_t allowEmpty, const QString &what)
{
    text = platform::cp932Form(platform::Trim(text));
    if (text.isEmpty() && allowEmpty != 1) {
        NoticeBox(what + QStringLiteral("を入力して下さい"));
        return false;
    }
    return TypedCP932_Accept(text, what);
}

// Up, Down and Enter run the box's check with an empty text allowed; the focus stays in the box.
void keyCheck(int keyCode, platform::TextBox &box, bool (*check)(QString &, int16_t))
{
    if (keyCode != platform::vbKeyUp && keyCode != platform::vbKeyDown && keyCode != platform::vbKeyReturn)
        return;
    QString text = box.text();
    if (check(text, 1))
        platform::showTaken(box, platform::cp932Form(box.text()));
    box.SetFocus();
}

} // namespace

void FrmLPSet::Form_Activate()
{
    setWindowTitle(QStringLiteral("パラメータ設定") + QStringLiteral("     ") + CurrentFileLabelIni);
    // The opening tab is chosen once: re-activated after a message box, the screen stays on the
    // tab of the field that failed.
    if (!openingTabChosen_) {
        openingTabChosen_ = true;
        for (int i = 1; i <= 3; ++i)
            if (tbsLPSet.indexOf(LPSet_TabKey) == i) {
                tbsLPSet.select(i);
                break;
            }
    }
    tbsLPSet_Click();
}

void FrmLPSet::tbsLPSet_Click()
{
    const int shown = tbsLPSet.selectedIndex() - 1;
    picLPSet.forEach([shown](int i, platform::PictureBoxControl &page) { page.setVisible(i == shown); });
    if (picLPSet.exists(shown))
        picLPSet(shown).raise();
}

void FrmLPSet::txtLPS_KanjaNo_Caption_KeyDown(int &KeyCode, int Shift)
{
    (void)Shift;
    keyCheck(KeyCode, txtLPS_KanjaNo_Caption, LPSet_KanjaNoCaption_Check);
}

void FrmLPSet::txtLPS_KanjaNo_Len_KeyDown(int &KeyCode, int Shift)
{
    (void)Shift;
    keyCheck(KeyCode, txtLPS_KanjaNo_Len, LPSet_KanjaNoLen_Check);
}

void FrmLPSet::txtLPS_KanaName_Caption_KeyDown(int &KeyCode, int Shift)
{
    (void)Shift;
    keyCheck(KeyCode, txtLPS_KanaName_Caption, LPSet_KanaNameCaption_Check);
}

void FrmLPSet::txtLPS_KanjaName_Caption_KeyDown(int &KeyCode, int Shift)
{
    (void)Shift;
    keyCheck(KeyCode, txtLPS_KanjaName_Caption, LPSet_KanjaNameCaption_Check);
}

void FrmLPSet::cmdLPS_OK_Click()
{
    if (!LPSet_InputCheck())
        return;
    LclsLabelini_Obj_Renew();
    ParameterToScreen_Sub();
    Unload();
}

void FrmLPSet::cmdLPS_Cancel_Click() { Unload(); }

void FrmLPSet::LPSet_Display()
{
    platform::Move(*this, iniParameterSetFormLeft, iniParameterSetFormTop);
    const auto &keys = screenKeys();
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        const ScreenKey &k = keys[i];
        const KeyControls c = controlsOf(*this, i);
        lpsetStep(DisplayProcedure, [&] {
            if (c.options)
                (*c.options)(*k.number).setValue(true);
            else
                c.box->setText(currentValue(k));
        });
        c.defaultLabel->setText(QString());
        lpsetStep(DisplayProcedure, [&] {
            const QString fileValue = colLabeliniRenew.Item(QString::fromLatin1(k.key))->Labelini_DefaultValue;
            c.defaultLabel->setText(c.options ? (*c.options)(int(platform::Val(fileValue))).text() : fileValue);
        });
    }
}

bool FrmLPSet::LPSet_InputCheck()
{
    bool passed = true;
    QString text = txtLPS_KanjaNo_Caption.text();
    if (!LPSet_KanjaNoCaption_Check(text, 0)) {
        passed = false;
    } else {
        text = txtLPS_KanjaNo_Len.text();
        passed = LPSet_KanjaNoLen_Check(text, 0) && passed;
    }
    text = txtLPS_KanaName_Caption.text();
    passed = LPSet_KanaNameCaption_Check(text, 0) && passed;
    text = txtLPS_KanjaName_Caption.text();
    passed = LPSet_KanjaNameCaption_Check(text, 0) && passed;
    return passed;
}

bool FrmLPSet::LclsLabelini_Obj_Renew()
{
    const auto &keys = screenKeys();
    // A change taken back to the file's value is no longer pending.
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        const ScreenKey &k = keys[i];
        lpsetStep(RenewProcedure, [&] {
            const QString key = QString::fromLatin1(k.key);
            const auto pending = colLabeliniRenew.Item(key);
            if (storedValue(k, screenValue(*this, i)) != storedValue(k, pending->Labelini_DefaultValue))
                return;
            if (k.text)
                *k.text = pending->Labelini_DefaultValue;
            else
                *k.number = platform::CInt(pending->Labelini_DefaultValue);
            colLabeliniRenew.Remove(key);
        });
    }
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        const ScreenKey &k = keys[i];
        lpsetStep(RenewProcedure, [&] {
            const QString key = QString::fromLatin1(k.key);
            const QString value = storedValue(k, screenValue(*this, i));
            const bool same = value == currentValue(k);
            if (same)
                return;
            if (const auto pending = colLabeliniRenew.find(key))
                pending->Labelini_LastValue = value;
            else
                LclsLabeliniRenew_Add(key, value, currentValue(k));
            if (k.text)
                *k.text = value;
            else
                *k.number = platform::CInt(platform::Val(value));
        });
    }
    return true;
}

bool LPSet_KanjaNoLen_Check(QString &text, int16_t allowEmpty)
{
    text = platform::Trim(text);
    if (text.isEmpty() && allowEmpty == 1)
        return true;
    QString message;
    double length = 0;
    if (text.isEmpty())
        message = QStringLiteral("患者番号タブの「キー長」を入力して下さい");
    // A fraction is a number here, as it always was: the length stored is its even-rounded whole.
    else if (TypedNumber_Read(text, TypedNumberForm{false, true}, length) != TypedNumber::Taken)
        message = QStringLiteral("患者番号タブの「キー長」は、数値を入力して下さい");
    else if (length < 1 || length > 10)
        message = QStringLiteral("患者番号タブの「キー長」は、1～ ") + QString::number(10) + QStringLiteral("の数値を入力して下さい");
    if (message.isEmpty())
        return true;
    NoticeBox(message);
    return false;
}

bool LPSet_KanjaNoCaption_Check(QString &text, int16_t allowEmpty)
{
    return captionCheck(text, allowEmpty, QStringLiteral("患者番号タブの「キャプション定義」"));
}

bool LPSet_KanaNameCaption_Check(QString &text, int16_t allowEmpty)
{
    return captionCheck(text, allowEmpty, QStringLiteral("カナ氏名タブの「キャプション定義」"));
}

bool LPSet_KanjaNameCaption_Check(QString &text, int16_t allowEmpty)
{
    return captionCheck(text, allowEmpty, QStringLiteral("氏名タブの「キャプション定義」"));
}

} // namespace soltena
