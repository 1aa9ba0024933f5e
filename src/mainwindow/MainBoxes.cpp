#include "mainwindow/FrmMain.h"

#include "common/CommandLine.h"
#include "common/LSub_Bas.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainOutput.h"
#include "mainwindow/MainState.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {

bool movesForward(int keyCode) { return keyCode == platform::vbKeyDown || keyCode == platform::vbKeyReturn; }
bool isCheckKey(int keyCode) { return keyCode == platform::vbKeyUp || movesForward(keyCode); }

// The first field of the input window's shown page that can take input; null when none can.
QWidget *inputWindowFirstField()
{
    FrmLabelInput &li = frmLabelInput();
    switch (li.stbTab1.Tab()) {
    case 0: {
        const std::pair<QWidget *, bool> fields[] = {
            {&li.cboKanjaSex, li.cboKanjaSex.isEnabled()},
            {&li.txtKanjaBirthDate, !li.txtKanjaBirthDate.isLocked()},
            {&li.cboKanjaBloodGroup, li.cboKanjaBloodGroup.isEnabled()},
            {&li.cboKaName, li.cboKaName.isEnabled()},
            {&li.cboBumonName, li.cboBumonName.isEnabled()},
            {&li.cboHeyaNo, li.cboHeyaNo.isEnabled()},
            {&li.txtBedNo, li.txtBedNo.isEnabled()},
        };
        for (const auto &[field, open] : fields)
            if (open)
                return field;
        return nullptr;
    }
    case 1:
        return &li.txtNP_OutputSuIn;
    case 2:
        return &li.txtSetNoIn;
    default:
        return nullptr;
    }
}

} // namespace

void FrmMain::txtKanjaNo_GotFocus()
{
    LastActionTime = QDateTime::currentDateTime();
    txtKanjaNo.selectAll();
}

void FrmMain::txtKanjaNo_KeyDown(int &KeyCode, int Shift)
{
    (void)Shift;
    if (!isCheckKey(KeyCode))
        return;
    PatientOpen_Sub({txtKanjaNo.text(), movesForward(KeyCode) ? OpenRoute::NumberBoxEnter : OpenRoute::NumberBoxUp});
}

void FrmMain::txtKanjaNo_LostFocus()
{
    QString typed = txtKanjaNo.text();
    QString open = KanjaMode == KanjaMode_None ? QString() : KanjaRecord.KanjaNo;
    // Passing through the box of the open patient opens it no second time: that would blank what
    // was typed since. Another number typed is opened as Enter opens it, whichever way the box is
    // left: the clerk never has to guess whether the screen is the typed patient.
    // While an open is under way or moves the focus on, keys typed ahead may already stand in the
    // box: they are the next box's, so the box only takes the open number back.
    if (KanjaReadPending == 0 || KanjaNo_Edit(typed, 0) == KanjaNo_Edit(open, 0)) {
        OpenNumberShow_Sub();
        return;
    }
    PatientOpen_Sub({txtKanjaNo.text(), OpenRoute::NumberBoxLeft});
}

void FrmMain::txtKanjaKanaName_GotFocus()
{
    for (int i = 0; i < 11; ++i)
        platform::DoEvents();
}

void FrmMain::txtKanjaKanaName_KeyDown(int &KeyCode, int Shift)
{
    (void)Shift;
    if (!isCheckKey(KeyCode))
        return;
    QString text = txtKanjaKanaName.text();
    const bool passed = KanaNameCheck_Sub(text, 1);
    if (KeyCode == platform::vbKeyUp) {
        if (passed)
            txtKanjaNo.SetFocus();
        return;
    }
    if (passed)
        txtKanjaName.SetFocus();
    CurrentViewRedraw_Sub(false);
}

void FrmMain::txtKanjaName_KeyDown(int &KeyCode, int Shift)
{
    (void)Shift;
    if (!isCheckKey(KeyCode))
        return;
    QString text = txtKanjaName.text();
    const bool passed = KanjaNameCheck_Sub(text, 1);
    if (KeyCode == platform::vbKeyUp) {
        if (passed)
            txtKanjaKanaName.SetFocus();
        return;
    }
    if (passed) {
        if (QWidget *field = inputWindowFirstField())
            platform::SetFocus(*field);
        else
            txtKanjaName.SetFocus();
    }
    CurrentViewRedraw_Sub(false);
}

void FrmMain::txtKanjaKanaName_Change()
{
    if (KanaNameRedrawF != -1)
        return;
    platform::DoEvents();
    CurrentViewRedraw_Sub(false);
    platform::DoEvents();
}

void FrmMain::txtKanjaName_Change()
{
    if (KanjaNameRedrawF != -1)
        return;
    platform::DoEvents();
    CurrentViewRedraw_Sub(false);
    platform::DoEvents();
}

} // namespace soltena
