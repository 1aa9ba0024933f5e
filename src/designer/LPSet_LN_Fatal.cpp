#include "designer/LPSet_LN_Fatal.h"

#include "common/LSubMsg.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "input/FrmLabelInput.h"
#include "mainwindow/FrmMain.h"
#include "platform/runtime.h"

namespace soltena {

void LPSet_LN_FatalEnd(LNFatalUnload windows)
{
    LabelMdb_Open(6);
    LKanjaRock_FatalClose();
    if (windows == LNFatalUnload::DesignerAndMainWindows && frmLPSet_LN)
        frmLPSet_LN->Unload();
    if (windows != LNFatalUnload::MainWindowOnly)
        frmLabelInput().Unload();
    // The main window's unload runs the program's shut-down and ends it; it is run here directly,
    // since the program does not come back to close the window.
    int cancel = 0;
    frmMain().Form_Unload(cancel);
    platform::End();
}

bool LNStep(const std::function<void()> &step, const QString &procedureText, LNFatalUnload windows)
{
    const StepOutcome outcome = RunStep(step, {platform::errInvalidCall},
                                        [&](const platform::PlatformError &e) { return ProcedureErrorBox(e, procedureText); });
    if (outcome.cancelled)
        LPSet_LN_FatalEnd(windows);
    return outcome.passedError == 0;
}

} // namespace soltena
