#include "input/FrmLabelInput.h"

#include <optional>

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/CommandLine.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelNotify.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/LInputCheck.h"
#include "input/LLabelSet.h"
#include "input/LLabelSetComment.h"
#include "input/ShownCode.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "output/CurrentView.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/LabelPrint.h"
#include "output/PrintPosition.h"

namespace soltena {

using namespace platform;

namespace {
// Not owned here: the program's end takes every window down while the application lives.
QPointer<FrmLabelInput> instance;
} // namespace

FrmLabelInput &frmLabelInput()
{
    if (!instance)
        instance = new FrmLabelInput;
    return *instance;
}

bool frmLabelInput_Exists() { return instance != nullptr; }

void frmLabelInput_Release() { delete instance.data(); }

FrmLabelInput::FrmLabelInput()
    : comXIn_{&cboShikibetsuIn, &cboComAIn, &cboComBIn, &cboComCIn, &cboComDIn,
              &cboComEIn,       &cboComFIn, &cboComGIn, &cboComHIn},
      lblComXIn_{&lblShikibetsuIn, &lblComAIn, &lblComBIn, &lblComCIn, &lblComDIn,
                 &lblComEIn,       &lblComFIn, &lblComGIn, &lblComHIn},
      kihonFields_{&cboKanjaSex, &txtKanjaBirthDate, &cboKanjaBloodGroup, &cboKaName,
                   &cboBumonName, &cboHeyaNo, &txtBedNo}
{
    setWindowTitle(QStringLiteral("入力"));
    // Nothing shows the window again once it is gone: its close box leaves it where it is.
    setCloseRequestPresses(nullptr);
    for (int i = 0; i < 8; ++i)
        picLBColorLamp.Load(i, &fraLB_Input);

    designLayout();

    // The sex, birth-date and blood-group boxes take no input method whatever the parameters; nor do
    // the counts and the set number, so full-width digits typed into them are read as half-width, as
    // in every other number box.
    for (QWidget *box : std::initializer_list<QWidget *>{&cboKanjaSex, &txtKanjaBirthDate, &cboKanjaBloodGroup,
                                                        &txtNP_OutputSuIn, &txtSetNoIn, &txtOutputSuIn, &txtOutputSuHalfIn})
        setIMEMode(*box, 3);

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
    txtKanjaBirthDate.Validate = [this](bool &Cancel) { txtKanjaBirthDate_Validate(Cancel); };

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
    // A set number typed and left by Tab or the mouse would stand over another set's comments and
    // counts, and what the clerk typed next would go to that set: it is taken as Enter takes it.
    txtSetNoIn.Validate = [this](bool &Cancel) {
        checkOnLeaving(
            txtSetNoIn,
            [this] {
                GuardOff scroll(SetNoScrollEventsOn);
                return SetNoChange_Sub(txtSetNoIn.text(), 1, 3);
            },
            Cancel);
        // Left with a number it did not take (refused before), the box names the set in use again
        // rather than another. A box left empty stays so: the page buttons read that as no number.
        if (!Cancel && !Trim(txtSetNoIn.text()).isEmpty())
            txtSetNoIn.setText(QString::number(CurrentSetIndex + 1));
    };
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
    txtNP_OutputSuIn.Validate = [this](bool &Cancel) { txtNP_OutputSuIn_Validate(Cancel); };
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

// Where the controls stand until the parameters place them (start-up and the parameter screen): one
// comment a row (the shipped parameter file sets the comments in two columns, a shorter window).
void FrmLabelInput::designLayout()
{
    const double W = 6120, H = 7560;
    setWidth(*this, W);
    setHeight(*this, H);
    Move(stbTab1, 60, 60, W - 275, H - 495);
    for (PictureBoxControl *page : {&picKihon, &picNP_NamePlate, &picLB_Label}) {
        page->setBorderStyle(0);
        Move(*page, 0, 0, W - 395, H - 935);
    }

    // Page 0: one row a field, the section, room and bed in their frame.
    const std::array<std::pair<Label *, QWidget *>, 4> upper = {
        {{&lblKanjaSex, &cboKanjaSex}, {&lblKanjaBirthDate, &txtKanjaBirthDate},
         {&lblKanjaBloodGroup, &cboKanjaBloodGroup}, {&lblKaName, &cboKaName}}};
    for (int i = 0; i < 4; ++i) {
        Move(*upper[i].first, 240, 280 + i * 480, 1200, 300);
        Move(*upper[i].second, 1560, 240 + i * 480, 2655, 330);
    }
    Move(fraNyuin, 120, 2160, 5400, 1800);
    const std::array<std::pair<Label *, QWidget *>, 3> lower = {
        {{&lblBumonName, &cboBumonName}, {&lblHeyaNo, &cboHeyaNo}, {&lblBedNo, &txtBedNo}}};
    for (int i = 0; i < 3; ++i) {
        Move(*lower[i].first, 120, 420 + i * 480, 1200, 300);
        Move(*lower[i].second, 1440, 380 + i * 480, 2655, 330);
    }

    // Page 1: the count and the format button in the frame, the three buttons below.
    Move(fraNP_Input, 120, 120, 5565, 1200);
    Move(lblNP_OutputSuIn, 120, 520, 960, 300);
    Move(txtNP_OutputSuIn, 1080, 480, 360, 330);
    Move(cmdNP_OutPutSuDown, 1440, 500, 240, 300);
    Move(cmdNP_OutPutSuUp, 1680, 500, 240, 300);
    Move(cmdNP_ParaSet, 3600, 440, 1600, 400);
    Move(picNP_ButtonContainer, 120, 5880, 5400, 520);
    const std::array<CommandButton *, 3> npButtons = {&cmdNPPreView, &cmdNP_Print, &cmdNP_PrinterEndDoc};
    for (int i = 0; i < 3; ++i)
        Move(*npButtons[i], 60 + i * 1780, 60, 1700, 400);

    // Page 2: the set number, the nine texts, the counts and output flags, the lamp.
    Move(fraLB_Input, 120, 120, 5565, 5280);
    const int L = 120, T = 400;
    Move(lblSetNoIn, L, T, 600, 300);
    Move(txtSetNoIn, L + 600, T - 40, 240, 330);
    Move(cmdBack, L + 840, T - 20, 240, 300);
    Move(cmdNext, L + 1080, T - 20, 240, 300);
    Move(cmdLB_ParaSet, 2160, 240, 1500, 400);
    Move(cmdLBPicture, 3720, 240, 900, 400);
    Move(lblShikibetsuIn, 1440, 1140, 1200, 300);
    Move(cboShikibetsuIn, 2760, 1080, 1815, 330);
    for (int c = 0; c < 8; ++c) {
        Move(*lblComXIn_[c + 1], 1440, 1500 + c * 360, 1200, 300);
        Move(*comXIn_[c + 1], 2760, 1440 + c * 360, 2655, 330);
    }
    const std::array<std::pair<QWidget *, QWidget *>, 2> counts = {
        {{&lblOutputSuIn, &txtOutputSuIn}, {&lblOutputSuHalfIn, &txtOutputSuHalfIn}}};
    const std::array<std::pair<QWidget *, QWidget *>, 2> steps = {
        {{&cmdOutPutSuDown, &cmdOutPutSuUp}, {&cmdOutPutSuDownHalf, &cmdOutPutSuUpHalf}}};
    const std::array<std::pair<QWidget *, QWidget *>, 2> flags = {
        {{&lblOutputUmuIn, &chkOutputUmuIn}, {&lblOutputUmuHalfIn, &chkOutputUmuHalfIn}}};
    for (int r = 0; r < 2; ++r) {
        const int y = 4440 + r * 420;
        Move(*counts[r].first, 120, y, 720, 300);
        Move(*counts[r].second, 120 + 720, y - 40, 340, 330);
        Move(*steps[r].first, 120 + 1080, y - 20, 240, 300);
        Move(*steps[r].second, 120 + 1320, y - 20, 240, 300);
        Move(*flags[r].first, 2760, y, 720, 300);
        Move(*flags[r].second, 2760 + 720, y - 40, 300, 330);
    }
    // Lamp 0 is the lamp at rest; shown in turn, 1 to 7 light up and fade.
    static constexpr ColorNumber lampColours[8] = {0x00C0C0C0, 0x000000FF, 0x002020FF, 0x004040FF,
                                                   0x006060FF, 0x004040FF, 0x002020FF, 0x000000C0};
    picLBColorLamp.forEach([](int i, PictureBoxControl &lamp) {
        lamp.setBorderStyle(0);
        Move(lamp, 4800, 360, 480, 480);
        lamp.setSizeTwips(480, 480);
        PictureCanvas &c = lamp.canvas();
        c.setFillStyle(0);
        c.setFillColor(lampColours[i]);
        c.Circle(240, 240, 200, lampColours[i]);
    });
    picLBColorLamp(0).raise();
    Move(picLB_ButtonContainer, 120, 5880, 5400, 520);
    const std::array<CommandButton *, 4> lbButtons = {&cmdLB_58Label, &cmdLBPreView, &cmdPrintLabel, &cmdDI_PrinterEndDoc};
    for (int i = 0; i < 4; ++i)
        Move(*lbButtons[i], 60 + i * 1330, 60, 1260, 400);
}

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

namespace {

using FieldCheck = bool (*)(QString &, int16_t);
// The checks of the seven general-information fields, in tab order.
constexpr FieldCheck kihonChecks[7] = {KanjaSexCheck_Sub, KanjaBirthDateCheck_Sub, BloodGroupCheck_Sub, KaCheck_Sub,
                                       BumonCheck_Sub,    HeyaCheck_Sub,           BedNoCheck_Sub};

// A field takes input when its list is enabled or its box is not locked.
bool available(QWidget *w)
{
    if (auto *box = dynamic_cast<TextBox *>(w))
        return !box->isLocked();
    return w->isEnabled();
}

// Focus to the first available field of a list; false when none is.
bool focusFirstAvailable(std::initializer_list<QWidget *> fields)
{
    for (QWidget *w : fields) {
        if (available(w)) {
            SetFocus(*w);
            return true;
        }
    }
    return false;
}

// The count a box holds, read as every count box reads what is typed (whole digits alone): a text
// that only begins with one ("&H3", "1.5", "2x") is none, so a step button leaves it to the box's
// own check instead of stepping from a number the box would refuse.
std::optional<double> typedCount(const TextBox &box)
{
    double value = 0;
    if (TypedNumber_Read(box.text(), WholeNumberForm, value) != TypedNumber::Taken)
        return std::nullopt;
    return value;
}

} // namespace

void FrmLabelInput::kihonField_Click(int field)
{
    // A pick is a new choice, even of an entry named as the code the box held.
    ShownCode_End(*kihonFields_[field]);
    QString text = ShownCode_Text(*kihonFields_[field]);
    kihonChecks[field](text, 1);
    SetFocus(*kihonFields_[field]);
    CurrentView_Redraw();
}

void FrmLabelInput::kihonField_KeyDown(int field, int KeyCode)
{
    if (KeyCode != vbKeyUp && KeyCode != vbKeyDown && KeyCode != vbKeyReturn)
        return;
    QWidget *self = kihonFields_[field];
    QString text = ShownCode_Text(*self);
    const bool passed = kihonChecks[field](text, 1);
    markChecked(*self);
    if (!passed) {
        SetFocus(*self);
    } else if (KeyCode == vbKeyUp) {
        // Upward: the fields before this one, nearest first, then the main window's name box;
        // from the sex box the name box is taken even when it is locked.
        TextBox &name = frmMain().txtKanjaName;
        std::vector<QWidget *> up(kihonFields_.rbegin() + (7 - field), kihonFields_.rend());
        bool moved = false;
        for (QWidget *w : up) {
            if (available(w)) {
                SetFocus(*w);
                moved = true;
                break;
            }
        }
        if (!moved && (field == 0 || !name.isLocked()))
            SetFocus(name);
    } else {
        // Downward: the fields after this one; the birth date does not reach the bed.
        const int last = field == 1 ? 5 : 6;
        for (int i = field + 1; i <= last; ++i) {
            if (available(kihonFields_[i])) {
                SetFocus(*kihonFields_[i]);
                break;
            }
        }
    }
    if (KeyCode != vbKeyUp)
        CurrentView_Redraw();
}

void FrmLabelInput::stbTab1_Click()
{
    LastActionTime = QDateTime::currentDateTime();
    if (!isVisible())
        return;
    const int tab = stbTab1.Tab();
    if (UpdateMode == -1) {
        if (tab == 0) {
            focusFirstAvailable({&cboKanjaSex, &txtKanjaBirthDate, &cboKanjaBloodGroup, &cboBumonName, &cboHeyaNo});
        } else if (tab == 1) {
            NextPositionShow_Sub(1);
            SetFocus(txtNP_OutputSuIn);
        } else if (tab == 2) {
            NextPositionShow_Sub(2);
            SetFocus(txtSetNoIn);
        }
    }
    frmLabelDisplay().PanelToFront(tab);
    if (tab == 1)
        CurrentPaperKubun = QStringLiteral("1");
    else if (tab == 2)
        CurrentPaperKubun = QStringLiteral("2");
    if (frmLDate_Exists() && frmLDate().isVisible()) {
        if (CurrentPaperKubun == QLatin1String("1"))
            frmLDate().setWindowTitle(QStringLiteral("ラベル日付 （") + iniLabelTab1Caption + QStringLiteral("）"));
        else if (CurrentPaperKubun == QLatin1String("2"))
            frmLDate().setWindowTitle(QStringLiteral("ラベル日付 （") + iniLabelTab2Caption + QStringLiteral("）"));
        // Showing the kind's option must not act as the user's choice.
        const bool events = LDateOptEventsOn;
        LDateOptEventsOn = false;
        LDateSet_Sub();
        LDateOptEventsOn = events;
    }
    if (tab == 1) {
        CurrentViewNamePlate_Sub();
    } else if (tab == 2) {
        CurrentViewSignature.clear();
        CurrentViewLabel_Sub();
    }
    if (frmLPrinterSet_Loaded() && frmLPrinterSet().isVisible()) {
        const int page = static_cast<int>(Val(CurrentPaperKubun)) - 1;
        if (page == 0 || page == 1)
            frmLPrinterSet().stbPS_PrinterSet.setTab(page);
    }
}

void FrmLabelInput::Form_Activate() { StartPositionColor_Sub(); }

// A date typed and left unchecked would stay unconverted and without an age until Enter or a save:
// the check runs as the clerk leaves the box, however the box is left, as Enter runs it.
void FrmLabelInput::txtKanjaBirthDate_Validate(bool &Cancel)
{
    checkOnLeaving(
        txtKanjaBirthDate,
        [this] {
            QString text = txtKanjaBirthDate.text();
            const bool passed = KanjaBirthDateCheck_Sub(text, 1);
            CurrentView_Redraw();
            return passed;
        },
        Cancel);
}

// Printing and previewing are refused below full access, whatever the buttons show.
void FrmLabelInput::cmdPrintLabel_Click()
{
    if (UpdateMode == -1)
        PrintLabel_Click_Sub(0);
}

void FrmLabelInput::cmdLBPreView_Click()
{
    if (UpdateMode == -1)
        LPreViewShow_Sub();
}

void FrmLabelInput::cmdDI_PrinterEndDoc_Click() { PrintLabelEndDoc_Click_Sub(); }

void FrmLabelInput::cmdNP_Print_Click()
{
    if (UpdateMode == -1)
        NP_Print_Click_Sub(0);
}

void FrmLabelInput::cmdNPPreView_Click()
{
    if (UpdateMode == -1)
        NPreViewShow_Sub();
}

void FrmLabelInput::cmdNP_PrinterEndDoc_Click() { NP_PrinterEndDoc_Click_Sub(); }

void FrmLabelInput::cmdLB_ParaSet_Click() { formatButton(cmdLB_ParaSet, QStringLiteral("2")); }

void FrmLabelInput::cmdNP_ParaSet_Click() { formatButton(cmdNP_ParaSet, QStringLiteral("1")); }

void FrmLabelInput::formatButton(CommandButton &button, const QString &kind)
{
    button.setEnabled(false);
    DesignerShow_Sub(kind, QString());
    button.setEnabled(true);
}

void FrmLabelInput::cmdLBPreView_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }
void FrmLabelInput::cmdNPPreView_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }
void FrmLabelInput::picLB_Label_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }
void FrmLabelInput::picNP_NamePlate_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }
void FrmLabelInput::stbTab1_MouseUp(int Button, int, float, float) { rightButtonMenu(Button); }

void FrmLabelInput::rightButtonMenu(int Button)
{
    if (Button == vbRightButton)
        frmLabelDisplay().popmnuLPSet_LN_Parent_Sub(stbTab1.Tab());
}

// ---- Label sets ----

void FrmLabelInput::cmdNext_Click()
{
    GuardOff scroll(SetNoScrollEventsOn);
    // No count is below every step.
    const double v = typedCount(txtSetNoIn).value_or(-1);
    if (v > 0 && v < 8) {
        txtSetNoIn.setText(CStr(v + 1));
        SetNoChange_Sub(txtSetNoIn.text(), 1, 1);
    }
    SetFocus(txtSetNoIn);
}

void FrmLabelInput::cmdBack_Click()
{
    GuardOff scroll(SetNoScrollEventsOn);
    // No count is below every step.
    const double v = typedCount(txtSetNoIn).value_or(-1);
    if (v > 1 && v < 9) {
        txtSetNoIn.setText(CStr(v - 1));
        SetNoChange_Sub(txtSetNoIn.text(), 1, 0);
    }
    SetFocus(txtSetNoIn);
}

void FrmLabelInput::txtSetNoIn_KeyDown(int &KeyCode, int)
{
    if (KeyCode != vbKeyUp && KeyCode != vbKeyDown && KeyCode != vbKeyReturn)
        return;
    GuardOff scroll(SetNoScrollEventsOn);
    const bool accepted = SetNoChange_Sub(txtSetNoIn.text(), 1, 3);
    markChecked(txtSetNoIn);
    if (KeyCode == vbKeyUp && accepted && !Trim(txtSetNoIn.text()).isEmpty())
        SetFocus(frmMain().txtKanjaName);
    else
        SetFocus(txtSetNoIn);
}

void FrmLabelInput::cmdLB_58Label_Click()
{
    GuardOff scroll(SetNoScrollEventsOn);
    if (!ComCheckAll_Sub())
        return;
    const int v = static_cast<int>(typedCount(txtSetNoIn).value_or(0));
    int newSet;
    int16_t top;
    if (cmdLB_58Label.text() == QStringLiteral("５～８切替")) {
        top = 4;
        // The new set is kept on the page shown, also when the box holds no number.
        newSet = inicmdLB_58Label_Action == 0 ? 5 : std::clamp(v + 4, 5, 8);
    } else {
        top = 0;
        newSet = inicmdLB_14Label_Action == 0 ? 1 : inicmdLB_14Label_Action == 2 ? 4 : std::clamp(v - 4, 1, 4);
    }
    txtSetNoIn.setText(QString::number(newSet));
    LabelSetRows_Place(static_cast<int16_t>(newSet - 1), top);
    SetNoChange_Sub(txtSetNoIn.text(), 1, 2);
}

void FrmLabelInput::txtOutputSuIn_Change()
{
    if (!OutputSuInEventsOn)
        return;
    if (OutputSuCheck_Sub(txtOutputSuIn.text(), CurrentSetIndex, DisplaySetRow, 1)) {
        GuardOff half(OutputSuHalfInEventsOn);
        txtOutputSuHalfIn.setText(txtOutputSuIn.text());
    }
    // The redraw puts the stored count back into both boxes.
    SetNoChange_Sub(txtSetNoIn.text(), 1, 3);
}

void FrmLabelInput::txtOutputSuIn_KeyDown(int &KeyCode, int)
{
    if (KeyCode != vbKeyUp && KeyCode != vbKeyDown && KeyCode != vbKeyReturn)
        return;
    const bool accepted = OutputSuCheck_Sub(txtOutputSuIn.text(), CurrentSetIndex, DisplaySetRow, 1);
    if (KeyCode == vbKeyUp && accepted)
        SetFocus(cboComHIn.isEnabled() ? static_cast<QWidget &>(cboComHIn) : cboShikibetsuIn);
    else
        SetFocus(txtOutputSuIn);
}

void FrmLabelInput::cmdOutPutSuUp_Click()
{
    // No count is below every step.
    const double v = typedCount(txtOutputSuIn).value_or(-1);
    if (v > -1 && v < iniOutputSuMax)
        txtOutputSuIn.setText(CStr(v + 1));
    else
        SetFocus(txtOutputSuIn);
}

void FrmLabelInput::cmdOutPutSuDown_Click()
{
    // No count is below every step.
    const double v = typedCount(txtOutputSuIn).value_or(-1);
    if (v > 0 && v <= iniOutputSuMax)
        txtOutputSuIn.setText(CStr(v - 1));
    else
        SetFocus(txtOutputSuIn);
}

void FrmLabelInput::chkOutputUmuIn_Click()
{
    if (!OutputUmuInEventsOn)
        return;
    const int16_t value = static_cast<int16_t>(chkOutputUmuIn.value());
    LabelRecord.Sets[CurrentSetIndex].OutputUmu = value;
    {
        GuardOff half(OutputUmuHalfInEventsOn);
        chkOutputUmuHalfIn.setValue(value);
    }
    {
        GuardOff display(DisplayUmuEventsOn);
        frmLabelDisplay().chkOutputUmu(DisplaySetRow).setValue(value);
    }
    SetNoChange_Sub(txtSetNoIn.text(), 1, 3);
}

void FrmLabelInput::txtOutputSuHalfIn_Change()
{
    if (!OutputSuHalfInEventsOn)
        return;
    OutputSuHalfCheck_Sub(txtOutputSuHalfIn.text(), 0, 0, 1);
    SetNoChange_Sub(txtSetNoIn.text(), 1, 3);
}

void FrmLabelInput::txtOutputSuHalfIn_KeyDown(int &KeyCode, int)
{
    if (KeyCode == vbKeyDown || KeyCode == vbKeyReturn)
        OutputSuHalfCheck_Sub(txtOutputSuHalfIn.text(), 0, 0, 1);
}

void FrmLabelInput::cmdOutPutSuUpHalf_Click()
{
    // No count is below every step.
    const double v = typedCount(txtOutputSuHalfIn).value_or(-1);
    if (v > -1 && v < iniOutputSuMax)
        txtOutputSuHalfIn.setText(CStr(v + 1));
    else
        SetFocus(txtOutputSuHalfIn);
    OutputSuHalfCheck_Sub(txtOutputSuHalfIn.text(), 0, 0, 1);
}

void FrmLabelInput::cmdOutPutSuDownHalf_Click()
{
    // No count is below every step.
    const double v = typedCount(txtOutputSuHalfIn).value_or(-1);
    if (v > 0 && v <= iniOutputSuMax)
        txtOutputSuHalfIn.setText(CStr(v - 1));
    else
        SetFocus(txtOutputSuHalfIn);
    OutputSuHalfCheck_Sub(txtOutputSuHalfIn.text(), 0, 0, 1);
}

void FrmLabelInput::chkOutputUmuHalfIn_Click()
{
    if (!OutputUmuHalfInEventsOn)
        return;
    const int16_t value = static_cast<int16_t>(chkOutputUmuHalfIn.value());
    for (int i = 0; i < 4; ++i)
        LabelRecord.Sets[DisplaySetTop + i].OutputUmu = value;
    {
        GuardOff set(OutputUmuInEventsOn);
        chkOutputUmuIn.setValue(value);
    }
    {
        GuardOff display(DisplayUmuEventsOn);
        for (int i = 0; i < 4; ++i)
            frmLabelDisplay().chkOutputUmu(i).setValue(value);
    }
    CurrentViewSignature.clear();
    CurrentViewLabel_Sub();
    frmMain().tmrTimer1.setEnabled(LabelNotify_Sub());
}

void FrmLabelInput::txtNP_OutputSuIn_KeyDown(int &KeyCode, int)
{
    if (KeyCode != vbKeyUp && KeyCode != vbKeyDown && KeyCode != vbKeyReturn)
        return;
    const bool accepted = NP_OutputSuCheck_Sub(txtNP_OutputSuIn.text(), 1);
    // Checked here: leaving the box does not tell the same refusal again.
    markChecked(txtNP_OutputSuIn);
    TextBox &name = frmMain().txtKanjaName;
    if (KeyCode == vbKeyUp && accepted && !name.isLocked())
        SetFocus(name);
    else
        SetFocus(txtNP_OutputSuIn);
}

void FrmLabelInput::txtNP_OutputSuIn_Validate(bool &Cancel)
{
    checkOnLeaving(txtNP_OutputSuIn, [this] { return NP_OutputSuCheck_Sub(txtNP_OutputSuIn.text(), 1); }, Cancel);
}

void FrmLabelInput::cmdNP_OutPutSuUp_Click()
{
    // No count is below every step.
    const double v = typedCount(txtNP_OutputSuIn).value_or(-1);
    if (v > -1 && v < iniNPOutputSuMax) {
        txtNP_OutputSuIn.setText(CStr(v + 1));
        NP_OutputSuCheck_Sub(txtNP_OutputSuIn.text(), 1);
        markChecked(txtNP_OutputSuIn);
    }
    SetFocus(txtNP_OutputSuIn);
}

void FrmLabelInput::cmdNP_OutPutSuDown_Click()
{
    // No count is below every step.
    const double v = typedCount(txtNP_OutputSuIn).value_or(-1);
    if (v > 0 && v <= iniNPOutputSuMax) {
        txtNP_OutputSuIn.setText(CStr(v - 1));
        NP_OutputSuCheck_Sub(txtNP_OutputSuIn.text(), 1);
        markChecked(txtNP_OutputSuIn);
    }
    SetFocus(txtNP_OutputSuIn);
}

// ---- Identification and comments ----

void FrmLabelInput::cboComXIn_Change(int x)
{
    if (!(x == 0 ? ShikibetsuInEventsOn : ComInEventsOn))
        return;
    QString text = comXIn_[x]->text();
    ComXCheck_Sub(x, text, CurrentSetIndex, DisplaySetRow, 1);
    DoEvents();
    CurrentViewLabel_Sub();
    DoEvents();
}

void FrmLabelInput::cboComXIn_Click(int x)
{
    QString text = comXIn_[x]->text();
    ComXCheck_Sub(x, text, CurrentSetIndex, DisplaySetRow, 1);
    CurrentViewSignature.clear();
    CurrentViewLabel_Sub();
}

void FrmLabelInput::cboComXIn_KeyDown(int x, int &KeyCode, int)
{
    const bool moves = KeyCode == vbKeyReturn || (x == 0 && KeyCode == vbKeyDown);
    if (KeyCode != vbKeyUp && !moves)
        return;
    QString text = comXIn_[x]->text();
    const bool passed = ComXCheck_Sub(x, text, CurrentSetIndex, DisplaySetRow, 1);
    if (!moves)
        return;
    if (!passed)
        SetFocus(*comXIn_[x]);
    else if (x < 8)
        SetFocus(*comXIn_[x + 1]);
    else
        SetFocus(txtOutputSuIn);
    CurrentViewSignature.clear();
    CurrentViewLabel_Sub();
}

} // namespace soltena
