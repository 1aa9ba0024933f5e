/*
 * Puts the program's module state and its windows back in two independent halves: one function
 * calls the reset of each module in turn, the other takes down the links and then releases the
 * windows. Neither calls the other, so a fresh start within one process needs both.
 */
#include "mainwindow/MainProgram.h"

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LComX.h"
#include "datastore/LKa.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "datastore/LtblSystem.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmLCurrentView.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/MainState.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"

namespace soltena {

// A module that keeps state of its own needs its reset called here, or its old values survive into
// the next start.
void MainProgram_Init()
{
    MessageTitle_Init();
    // Form_Load later calls Parameter_Default_Set and only then reads the parameter file.
    Parameter_Values_Reset();
    CommandLine_Init();
    Labelini_Init();
    LabeliniSave_Init();
    LSubNotify_Init();
    LabelMdb_Init();
    LtblSystem_Init();
    LtblKanja_Init();
    LtblLabel01_Init();
    LtblLabelPrt_Init();
    LKanjaRock_Init();
    // masterFilesRead repeats this reset before its read, so MasterLists_Fill itself resets just
    // the departments and rooms.
    LBloodGroup_Init();
    LKa_Init();
    LByoshitsu_Init();
    LComX_Init();
    LSubPrt_Init();
    LabelPrtini_Init();
    LabelSet_Init();
    InputCheck_Init();
    LabelDisplay_Init();
    LDate_Init();
    OutputSources_Init();
    CurrentView_Init();
    PrintPosition_Init();
    FormatPicture_Init();
    PreView_Init();
    LPSet_LN_Init();
    MainState_Init();
}

void MainWindows_Release()
{
    // Form_Load installs the links after it has fetched the windows; they go first here, while the
    // windows still exist.
    MainLinks_Remove();
    frmMain_Release();
    frmLCurrentView_Release();
    frmLPrinterSet_Release();
    frmLDate_Release();
    frmLabelDisplay_Release();
    frmLabelInput_Release();
}

} // namespace soltena
