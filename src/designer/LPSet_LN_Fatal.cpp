#include "designer/LPSet_LN_Fatal.h"

#include "common/LSubMsg.h"
#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "input/FrmLabelInput.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/PendingWork.h"
#include "platform/system/runtime.h"

namespace soltena {

void LPSet_LN_FatalEnd(LNFatalUnload windows)
{
    // The change of the loaded format stopped halfway: it is not offered for saving.
    LoadedFormatUnsure = true;
    if (windows == LNFatalUnload::DesignerAndMainWindows && frmLPSet_LN)
        frmLPSet_LN->Unload();
    if (windows != LNFatalUnload::MainWindowOnly)
        frmLabelInput().Unload();
    // The program's one shut-down asks about the rest of the work, ends the pending sheets and then
    // closes the database and the lock file.
    frmMain().UnloadMain();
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
