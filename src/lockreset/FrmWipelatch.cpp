/*
 * Runs the window that resets the exclusion lock. The constructor lays out the controls and wires
 * the click handlers with the reset button disabled; Form_Load must follow, as it reads the
 * parameters, takes a shared hold, compares versions and only then enables the button. A click on
 * it takes the database exclusively before resetting. The cancel button and the exit menu item
 * both leave through MainForm_Unload.
 */
#include "lockreset/FrmWipelatch.h"

#include "common/CommandLine.h"
#include "common/FrmLVersion.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/ProgramStart.h"
#include "datastore/LKanjaRock.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {
FrmWipelatch *instance = nullptr;
}

FrmWipelatch::FrmWipelatch()
{
    using platform::Move;
    instance = this;
    Move(*this, 0, 0);
    platform::setClientSize(*this, 4680, 2400);
    Move(lblMonoRock, 480, 360, 3720, 360);
    Move(cmdKanjaWipelatch, 480, 1080, 1560, 495);
    Move(cmdCancel, 2400, 1080, 1800, 495);
    // Enabled at the end of start-up, once the parameter file has been accepted.
    cmdKanjaWipelatch.setEnabled(false);
    setCancelButton(&cmdCancel);

    cmdKanjaWipelatch.Click = [this] { cmdKanjaWipelatch_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
    mnyFileExit.Click = [this] { mnyFileExit_Click(); };
    mnuHelpContents.Click = [this] { mnuHelpContents_Click(); };
    mnuHelpSearch.Click = [this] { mnuHelpSearch_Click(); };
    mnuHelpVersion.Click = [this] { mnuHelpVersion_Click(); };
}

FrmWipelatch::~FrmWipelatch()
{
    // Only the window registered last clears the pointer, so destroying an earlier one leaves the
    // newer one reachable.
    if (instance == this)
        instance = nullptr;
}

// Valid only while a FrmWipelatch exists: the pointer is null before the first constructor runs.
FrmWipelatch &frmWipelatch() { return *instance; }

void FrmWipelatch::Form_Load(const QStringList &arguments)
{
    Parameter_Default_Set();
    MessageTitle_Init();
    UpdateMode = -1;
    CommandLine_Analyze(arguments);
    if (!Labelini_Read())
        platform::End();
    // Analyzed a second time so that what the arguments set is applied again over the values the
    // file has just brought in.
    CommandLine_Analyze(arguments);
    // Held from the moment the database is named: no reset starts while a management run works.
    ComputerName_Get();
    if (!LKanjaRock_Hold(QStringLiteral("Wipelatch"), HoldStrength::Shared))
        platform::End();

    setWindowTitle(iniWipelatchFormCaption);
    platform::setLeft(*this, iniWipelatchFormLeft);
    platform::setTop(*this, iniWipelatchFormTop);

    FrmLVersion &about = frmLVersion();
    about.setWindowTitle(iniLVersionFormCaption);
    platform::setLeft(about, iniLVersionFormLeft);
    platform::setTop(about, iniLVersionFormTop);
    about.lblLVersionTitle.setText(iniLabelFormCaption);
    ProgramVersion = ProgramVersion_Make();
    about.lblVersion.setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + ProgramVersion);

    // Older or newer alike: the lock file's layout is only known for this version.
    if (fixParameterVersion != ProgramVersion) {
        NoticeBox(QStringLiteral("パラメータファイルのバージョンとプログラムのバージョンが一致しない為，動作を停止します。"));
        platform::End();
    }
    CommonDialog1.HelpFile = iniFileLabelHelp;
    Wipelatch_EnabledSet(0);
}

void FrmWipelatch::Wipelatch_EnabledSet(int16_t Syori_mode)
{
    (void)Syori_mode;
    // Form_Load sets UpdateMode to -1 before it reads the arguments and parameters; with a value
    // outside -1 to 1 the button stays disabled, as the constructor left it.
    if (UpdateMode == -1 || UpdateMode == 0 || UpdateMode == 1)
        cmdKanjaWipelatch.setEnabled(true);
}

void FrmWipelatch::cmdKanjaWipelatch_Click()
{
    // The reset holds the database alone from its check to its end, its question included.
    const ExclusiveRun alone(QStringLiteral("Wipelatch"));
    // The reset is not called unless the exclusive hold was obtained, and the message appears only
    // when it returns True.
    if (alone.held() && LKanjaRock_Reset() == platform::True)
        platform::MsgBox(QStringLiteral("排他は解除されました"), platform::vbOKOnly, QStringLiteral("排他初期化"));
}

void FrmWipelatch::cmdCancel_Click() { MainForm_Unload(*this); }

void FrmWipelatch::mnyFileExit_Click() { MainForm_Unload(*this); }

void FrmWipelatch::mnuHelpContents_Click()
{
    CommonDialog1.HelpCommand = platform::cdlHelpContents;
    CommonDialog1.ShowHelp(MsgTitleNormal);
}

void FrmWipelatch::mnuHelpSearch_Click()
{
    CommonDialog1.HelpCommand = platform::cdlHelpPartialKey;
    CommonDialog1.ShowHelp(MsgTitleNormal);
}

void FrmWipelatch::mnuHelpVersion_Click() { frmLVersion().ShowModal(); }

void FrmWipelatch::Form_Unload(int &Cancel)
{
    (void)Cancel;
    // Help is told to quit first, since End() finishes the program. Cancel is left untouched, so
    // the unload is not refused here.
    CommonDialog1.HelpCommand = platform::cdlHelpQuit;
    CommonDialog1.ShowHelp(MsgTitleNormal);
    platform::End(0);
}

} // namespace soltena
