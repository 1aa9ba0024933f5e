/*
 * Fills two shared tables, outputSources and SubForms, through which other code reaches the
 * windows without including their headers. Values that change while the program runs go in as
 * functions, so each call reads the current text or state. Controls go in as plain pointers taken
 * at install time, so they hold good only while their windows live. Install therefore needs the
 * windows to be ready, and Remove has to run before they are destroyed.
 */
#include "mainwindow/MainLinks.h"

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
#include "mainwindow/MainState.h"
#include "output/OutputSources.h"
#include "platform/print/printers.h"

#include <QDir>
#include <QStatusBar>

namespace soltena {

void MainLinks_Install()
{
    FrmMain &m = frmMain();
    OutputSources &o = outputSources;
    // The lambda looks the window up on each call, so the caller gets the text as it stands then,
    // not as it stood at install.
    o.txtKanjaNo = [] { return frmMain().txtKanjaNo.text(); };
    o.txtKanjaKanaName = [] { return frmMain().txtKanjaKanaName.text(); };
    o.txtKanjaName = [] { return frmMain().txtKanjaName.text(); };
    o.KanjaChangeCheck_Sub = KanjaChangeCheck_Sub;
    o.KanjaWrite_Sub = KanjaWrite_Sub;
    o.KanjaRecordRead_Sub = KanjaRecordRead_Sub;
    o.OutputDates_Store = KanjaOutputDates_Store;
    // Taken from the saved record, not from the screen, so dates typed but not stored do not show
    // up here.
    o.SavedLabelLastOutputDate = [] { return KanjaRecordSaved.LabelLastOutputDate; };
    o.SavedLastModifiedDate = [] { return KanjaRecordSaved.LastModifiedDate; };
    o.frmMain_Unload = [] { frmMain().UnloadMain(); };
    o.RecordButtons_Follow = [] {
        // A run that saved a new patient stored it: from now on it is a stored patient.
        if (KanjaMode == KanjaMode_New && KanjaNotFound == platform::False)
            KanjaMode = KanjaMode_Stored;
        // The mode is settled first because the buttons are set from it; the other way round they
        // would still follow a new patient.
        RecordButtons_Sub(KanjaMode);
    };
    o.sbrBar0_Panel1 = [](const QString &text) { frmMain().sbrBar0.setPanelText(1, text); };
    // Where the PDF printer put a document, in the panel the messages leave free.
    platform::setDocumentWrittenHandler([](const QString &path) {
        // The platform holds this handler apart from the link tables, so the window's existence is
        // tested before its status bar is touched.
        if (frmMainExists())
            frmMain().sbrBar0.setPanelText(2, QDir::toNativeSeparators(path));
    });
    o.cmdWrite = &m.cmdWrite;
    o.cmdDelete = &m.cmdDelete;
    o.cmdExit = &m.cmdExit;
    o.sbrBar0 = m.statusBar();
    o.lblNextPrint_Pos = &m.lblNextPrint_Pos;
    o.lblNextPageStart_Mes = &m.lblNextPageStart_Mes;
    FrmLCurrentView &cv = frmLCurrentView();
    o.frmLCurrentView = &cv;
    o.picLCurrentView = &cv.picLCurrentView;

    // What the input, label-date and display windows show and keep: printed values, counts and
    // the controls the print runs lock. Without them nothing typed there reaches a print.
    FrmLabelInput &li = frmLabelInput();
    // Each row pairs a member of OutputSources with its getter. The getters are plain function
    // pointers, so a lambda added here cannot capture anything.
    const std::pair<std::function<QString()> OutputSources::*, QString (*)()> shown[] = {
        {&OutputSources::cboKanjaSex, [] { return frmLabelInput().cboKanjaSex.text(); }},
        {&OutputSources::txtKanjaBirthDate, [] { return frmLabelInput().txtKanjaBirthDate.text(); }},
        {&OutputSources::cboKanjaBloodGroup, [] { return frmLabelInput().cboKanjaBloodGroup.text(); }},
        {&OutputSources::cboKaName, [] { return frmLabelInput().cboKaName.text(); }},
        {&OutputSources::cboBumonName, [] { return frmLabelInput().cboBumonName.text(); }},
        {&OutputSources::cboHeyaNo, [] { return frmLabelInput().cboHeyaNo.text(); }},
        {&OutputSources::txtBedNo, [] { return frmLabelInput().txtBedNo.text(); }},
        {&OutputSources::txtNP_OutputSuIn, [] { return frmLabelInput().txtNP_OutputSuIn.text(); }},
        {&OutputSources::KanjaBirthDateNorm, [] { return KanjaBirthDateNorm; }},
    };
    for (const auto &[member, getter] : shown)
        o.*member = getter;
    o.KanjaAge = [] { return int(KanjaAge); };
    o.LDateText = LDateText_Get;
    // Kinds 1 and 2 give a date; 0, 3 or -1 give an empty string. The range test comes before the
    // cast, which would turn -1 into a huge index.
    o.LabelDateNorm = [](int kind) { return kind >= 1 && kind <= 2 ? LDateValue[size_t(kind)] : QString(); };
    o.CurrentSetIndex = [] { return int(CurrentSetIndex); };
    o.stbTab1_Tab = [] { return frmLabelInput().stbTab1.Tab(); };
    o.LastActionTime_Now = [] { LastActionTime = QDateTime::currentDateTime(); };
    o.InputCheckAll_Sub = InputCheckAll_Sub;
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
    FrmLabelDisplay &ld = frmLabelDisplay();
    o.txtLabelLastOutputDate = &ld.txtLabelLastOutputDate;
    o.txtLastModifiedDate = &ld.txtLastModifiedDate;
    o.picLabelDisplay2 = &ld.picLabelDisplay(2);

    // Every side window the docking and the change notice move or raise.
    SubForms.frmMain = &m;
    SubForms.frmLabelInput = &li;
    SubForms.frmLCurrentView = &cv;
    SubForms.frmLabelDisplay = &ld;
    // Element 0 of the lamp array may not exist; the link is then null, which readers of SubForms
    // have to expect.
    SubForms.picLBColorLamp0 = li.picLBColorLamp.exists(0) ? &li.picLBColorLamp(0) : nullptr;
    SubForms.tmrTimer1 = &m.tmrTimer1;
    SubForms.txtDestination = &m.txtDestination;
}

void MainLinks_Remove()
{
    // The handler is cleared on its own because resetting the two tables does not reach it.
    platform::setDocumentWrittenHandler({});
    OutputSources_Init();
    SubForms = {};
}

} // namespace soltena
