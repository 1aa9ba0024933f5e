#include "mainwindow/MainLinks.h"

#include "common/LSubNotify.h"
#include "mainwindow/FrmLCurrentView.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/MainState.h"
#include "output/OutputSources.h"

namespace soltena {

void MainLinks_Install()
{
    FrmMain &m = frmMain();
    OutputSources &o = outputSources;
    o.txtKanjaNo = [] { return frmMain().txtKanjaNo.text(); };
    o.txtKanjaKanaName = [] { return frmMain().txtKanjaKanaName.text(); };
    o.txtKanjaName = [] { return frmMain().txtKanjaName.text(); };
    o.KanjaChangeCheck_Sub = KanjaChangeCheck_Sub;
    o.KanjaWrite_Sub = KanjaWrite_Sub;
    o.KanjaRecordRead_Sub = KanjaRecordRead_Sub;
    o.SavedLabelLastOutputDate = [] { return KanjaRecordSaved.LabelLastOutputDate; };
    o.SavedLastModifiedDate = [] { return KanjaRecordSaved.LastModifiedDate; };
    o.frmMain_Unload = [] { frmMain().UnloadMain(); };
    o.sbrBar0_Panel1 = [](const QString &text) { frmMain().sbrBar0.setPanelText(1, text); };
    o.cmdWrite = &m.cmdWrite;
    o.cmdDelete = &m.cmdDelete;
    o.cmdExit = &m.cmdExit;
    o.lblNextPrint_Pos = &m.lblNextPrint_Pos;
    o.lblNextPageStart_Mes = &m.lblNextPageStart_Mes;
    FrmLCurrentView &cv = frmLCurrentView();
    o.frmLCurrentView = &cv;
    o.picLCurrentView = &cv.picLCurrentView;

    SubForms.frmMain = &m;
    SubForms.frmLCurrentView = &cv;
    SubForms.tmrTimer1 = &m.tmrTimer1;
    SubForms.txtDestination = &m.txtDestination;
}

void MainLinks_Remove()
{
    OutputSources_Init();
    SubForms = {};
}

} // namespace soltena
