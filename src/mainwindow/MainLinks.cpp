#include "mainwindow/MainLinks.h"

#include <QHash>

#include "common/LSubNotify.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmLCurrentView.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/MainOutput.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"

namespace soltena {

namespace {

// The shown texts the drawing takes, by "window.control".
using TextGetter = std::function<QString()>;
const QHash<QString, TextGetter> &shownTexts()
{
    static const QHash<QString, TextGetter> texts = {
        {QStringLiteral("frmMain.txtKanjaNo"), [] { return frmMain().txtKanjaNo.text(); }},
        {QStringLiteral("frmMain.txtKanjaKanaName"), [] { return frmMain().txtKanjaKanaName.text(); }},
        {QStringLiteral("frmMain.txtKanjaName"), [] { return frmMain().txtKanjaName.text(); }},
        {QStringLiteral("frmLabelInput.cboKanjaSex"), [] { return frmLabelInput().cboKanjaSex.text(); }},
        {QStringLiteral("frmLabelInput.txtKanjaBirthDate"), [] { return frmLabelInput().txtKanjaBirthDate.text(); }},
        {QStringLiteral("frmLabelInput.cboKanjaBloodGroup"), [] { return frmLabelInput().cboKanjaBloodGroup.text(); }},
        {QStringLiteral("frmLabelInput.cboKaName"), [] { return frmLabelInput().cboKaName.text(); }},
        {QStringLiteral("frmLabelInput.cboBumonName"), [] { return frmLabelInput().cboBumonName.text(); }},
        {QStringLiteral("frmLabelInput.cboHeyaNo"), [] { return frmLabelInput().cboHeyaNo.text(); }},
        {QStringLiteral("frmLabelInput.txtBedNo"), [] { return frmLabelInput().txtBedNo.text(); }},
        {QStringLiteral("frmLabelInput.txtNP_OutputSuIn"), [] { return frmLabelInput().txtNP_OutputSuIn.text(); }},
        {QStringLiteral("frmLDate.txtLDate"), [] { return frmLDate().txtLDate.text(); }},
    };
    return texts;
}

TextGetter shown(const char *name) { return shownTexts().value(QString::fromLatin1(name)); }

} // namespace

void MainLinks_Install()
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLabelDisplay &ld = frmLabelDisplay();
    OutputSources &o = outputSources;

    o.txtKanjaNo = shown("frmMain.txtKanjaNo");
    o.txtKanjaKanaName = shown("frmMain.txtKanjaKanaName");
    o.txtKanjaName = shown("frmMain.txtKanjaName");
    o.cboKanjaSex = shown("frmLabelInput.cboKanjaSex");
    o.txtKanjaBirthDate = shown("frmLabelInput.txtKanjaBirthDate");
    o.cboKanjaBloodGroup = shown("frmLabelInput.cboKanjaBloodGroup");
    o.cboKaName = shown("frmLabelInput.cboKaName");
    o.cboBumonName = shown("frmLabelInput.cboBumonName");
    o.cboHeyaNo = shown("frmLabelInput.cboHeyaNo");
    o.txtBedNo = shown("frmLabelInput.txtBedNo");
    o.txtNP_OutputSuIn = shown("frmLabelInput.txtNP_OutputSuIn");
    o.txtLDate = shown("frmLDate.txtLDate");
    o.KanjaBirthDateNorm = [] { return KanjaBirthDateNorm; };
    o.KanjaAge = [] { return int(KanjaAge); };
    o.LabelDateNorm = [](int kind) { return kind == 1 || kind == 2 ? LDateValue[kind] : QString(); };
    o.CurrentSetIndex = [] { return int(CurrentSetIndex); };
    o.stbTab1_Tab = [] { return frmLabelInput().stbTab1.Tab(); };

    o.InputCheckAll_Sub = InputCheckAll_Sub;
    o.KanjaChangeCheck_Sub = KanjaChangeCheck_Sub;
    o.KanjaWrite_Sub = KanjaWrite_Sub;
    o.KanjaRecordRead_Sub = KanjaRecordRead_Sub;
    o.SavedLabelLastOutputDate = [] { return KanjaRecordSaved.LabelLastOutputDate; };
    o.SavedLastModifiedDate = [] { return KanjaRecordSaved.LastModifiedDate; };
    o.frmMain_Unload = [] { frmMain().UnloadMain(); };
    o.sbrBar0_Panel1 = [](const QString &text) { frmMain().sbrBar0.setPanelText(1, text); };

    o.frmLabelInput = &li;
    o.stbTab1 = &li.stbTab1;
    o.cmdPrintLabel = &li.cmdPrintLabel;
    o.cmdDI_PrinterEndDoc = &li.cmdDI_PrinterEndDoc;
    o.cmdNP_Print = &li.cmdNP_Print;
    o.cmdNP_PrinterEndDoc = &li.cmdNP_PrinterEndDoc;
    o.cmdLBPreView = &li.cmdLBPreView;
    o.cmdNPPreView = &li.cmdNPPreView;
    o.picNP_NamePlate = &li.picNP_NamePlate;
    o.picLB_Label = &li.picLB_Label;
    o.cmdWrite = &m.cmdWrite;
    o.cmdDelete = &m.cmdDelete;
    o.cmdExit = &m.cmdExit;
    o.lblNextPrint_Pos = &m.lblNextPrint_Pos;
    o.lblNextPageStart_Mes = &m.lblNextPageStart_Mes;
    o.txtLabelLastOutputDate = &ld.txtLabelLastOutputDate;
    o.txtLastModifiedDate = &ld.txtLastModifiedDate;
    o.picLabelDisplay2 = ld.picLabelDisplay.exists(2) ? &ld.picLabelDisplay(2) : nullptr;
    FrmLCurrentView &cv = frmLCurrentView();
    o.frmLCurrentView = &cv;
    o.picLCurrentView = &cv.picLCurrentView;

    SubForms.frmMain = &m;
    SubForms.frmLabelInput = &li;
    SubForms.frmLCurrentView = &cv;
    SubForms.frmLabelDisplay = &ld;
    SubForms.picLBColorLamp0 = li.picLBColorLamp.exists(0) ? &li.picLBColorLamp(0) : nullptr;
    SubForms.tmrTimer1 = &m.tmrTimer1;
    SubForms.txtDestination = &m.txtDestination;
}

void MainLinks_Remove()
{
    OutputSources_Init();
    SubForms = {};
}

} // namespace soltena
