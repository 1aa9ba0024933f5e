#include "mainwindow/FrmMain.h"

#include <QDir>

#include "common/CommandLine.h"
#include "common/FrmLVersion.h"
#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "common/ProgramStart.h"
#include "datastore/LKanjaRock.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "mainwindow/FrmLCurrentView.h"
#include "mainwindow/Configuration.h"
#include "mainwindow/FrmLPSet.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainOutput.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "mainwindow/PendingWork.h"
#include "mainwindow/ReadHistory.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/LabelPrint.h"
#include "output/PrintPosition.h"
#include "platform/ui/help.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {

void actionNow() { LastActionTime = QDateTime::currentDateTime(); }

// The parameter screen on one tab; it is made for this opening and goes when it closes.
void parameterScreenShow(const QString &tabKey)
{
    actionNow();
    LPSet_TabKey = tabKey;
    frmLPSet().ShowModal();
    frmLPSet_Release();
}

// Print, preview and eject belong to the full access level with a patient open.
bool printAllowed() { return UpdateMode == -1 && KanjaMode != KanjaMode_None; }

// Starts another program of the system with the parameter file (and the access word), and ends
// this one when it started.
void utilityStart(const QString &program)
{
    if (!FullAccess())
        return; // the utilities reset locks and rebuild stored data: full access only
    // This program ends once the other starts: what it would drop is settled first.
    if (!frmMain().ExitWorkSettle())
        return;
    const QStringList arguments = {QStringLiteral("/I=") + CurrentFileLabelIni};
    qint64 task = 0;
    try {
        task = ProgramStart_Sub(program, arguments);
    } catch (const platform::PlatformError &e) {
        // The program could not be started: say so and stay open.
        MsgText = CrLf + ErrorDescription_Get(e) + CrLf + CrLf + program;
        platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
    }
    if (task != 0)
        frmMain().UnloadMain();
    // Staying, the work let go at the exit's questions is the clerk's again, and pending.
    EndWorkSettled = false;
    PendingWork_TakeBack();
}

// After a file dialog the program folder is the working folder again.
void programFolderBack()
{
    if (!ProgramFolder.isEmpty())
        QDir::setCurrent(platform::localPath(ProgramFolder));
}

// The file dialogs of the window share one common dialog: a name an entry does not set stays.
std::optional<QString> fileDialog(bool save, const QString &title, const QString &filter, const QString *fileName,
                                  bool mustExist)
{
    CommonDialog &d = frmMain().CommonDialog1;
    d.CancelError = true;
    d.settings.title = title;
    d.settings.filter = filter;
    d.settings.initDir.clear();
    if (fileName)
        d.settings.fileName = *fileName;
    // Each dialog sets what it needs: a "must exist" left over from an open dialog would stop
    // "save as" from creating a new file.
    d.settings.mustExist = mustExist;
    return save ? platform::ShowSave(d.settings) : platform::ShowOpen(d.settings);
}

} // namespace

void DesignerShow_Sub(const QString &kind, const QString &tabKey)
{
    actionNow();
    // With no patient open the designer works on the common format: a format a patient left loaded
    // (after its save or delete) is nobody's, and its changes would be counted for no one and lost.
    // The common format is read again in its place; with no file of its own (given up by a
    // re-label), the loaded format stands as the common one, as an open on the common format takes it.
    if (KanjaMode == KanjaMode_None && CommonFormatLoaded == 0 && LabelPrtFromIndividual == 0) {
        if (CommonFileLabelPrtIni.isEmpty()) {
            CommonFormatLoaded = 1;
        } else {
            if (!CommonFormatReRead_Sub())
                return;
            colLabelPrtRenew.Clear();
            FormatRefresh_Sub();
            CurrentViewRedraw_Sub(true);
        }
    }
    CurrentPaperKubun = kind;
    if (!tabKey.isEmpty())
        LN_TabKey[kind.toInt()] = tabKey;
    LPSet_LN_Show();
}

// ---- Window ----

void FrmMain::Form_Resize()
{
    if (!isVisible())
        return; // the windows are laid out by start-up
    const std::function<QWidget *()> sideWindows[] = {
        [] { return &frmLCurrentView(); }, [] { return &frmLabelDisplay(); }, [] { return &frmLabelInput(); },
        [] { return &frmLPrinterSet(); },  [] { return &frmLDate(); },
    };
    const bool minimised = windowStateCode() == 1;
    if (!minimised)
        setWindowStateCode(0);
    for (const auto &window : sideWindows) {
        auto *form = static_cast<platform::Form *>(window());
        form->setWindowStateCode(minimised ? 1 : 0);
    }
}

void FrmMain::Form_MouseMove(int Button, int Shift, float X, float Y)
{
    (void)Button, (void)Shift, (void)X, (void)Y;
    SubFormPosition_Sub();
}

void FrmMain::lblKanjaNo_MouseUp(int Button, int Shift, float X, float Y)
{
    (void)Shift, (void)X, (void)Y;
    if (Button == platform::vbRightButton)
        PopupMenu(popmnuLPSet_KanjaNo_Parent);
}

void FrmMain::lblKanjaKanaName_MouseUp(int Button, int Shift, float X, float Y)
{
    (void)Shift, (void)X, (void)Y;
    if (Button == platform::vbRightButton)
        PopupMenu(popmnuLPSet_KanaName_Parent);
}

void FrmMain::lblKanjaName_MouseUp(int Button, int Shift, float X, float Y)
{
    (void)Shift, (void)X, (void)Y;
    if (Button == platform::vbRightButton)
        PopupMenu(popmnuLPSet_KanjaName_Parent);
}

// ---- Tool bar ----

void FrmMain::tbrBar0_ButtonClick(const QString &Key)
{
    if (Key == QStringLiteral("tbrCurrent")) {
        PatientOpen_Sub({txtKanjaNo.text(), OpenRoute::OpenButton});
    } else if (Key == QStringLiteral("tbrBefore") || Key == QStringLiteral("tbrNext")) {
        ReadHistoryAddF = 0;
        ReadHistory_Sub(Key == QStringLiteral("tbrBefore") ? 2 : 3, QString(), QString());
        ReadHistoryAddF = -1;
    } else if (Key == QStringLiteral("tbrWrite")) {
        cmdWrite_Click();
    } else if (Key == QStringLiteral("tbrDelete")) {
        cmdDelete_Click();
    } else if (Key == QStringLiteral("tbrAllFind")) {
        cmdFindAll_Click();
    } else if (Key == QStringLiteral("tbrKanaFind")) {
        cmdFindKana_Click();
    } else if (Key == QStringLiteral("tbrHeyaFind")) {
        cmdFindHeya_Click();
    }
}

// ---- File menu ----

void FrmMain::mnuFileNPreView_Click()
{
    if (printAllowed())
        NPreViewShow_Sub();
}

void FrmMain::mnuFileNamePlatePrint_Click()
{
    if (printAllowed())
        NP_Print_Click_Sub(0);
}

void FrmMain::mnuFileNamePlateEndDoc_Click()
{
    if (printAllowed())
        NP_PrinterEndDoc_Click_Sub();
}

void FrmMain::mnuFileLPreView_Click()
{
    if (printAllowed())
        LPreViewShow_Sub();
}

void FrmMain::mnuFileLabelPrint_Click()
{
    if (printAllowed())
        PrintLabel_Click_Sub(0);
}

void FrmMain::mnuFileLabelEndDoc_Click()
{
    if (printAllowed())
        PrintLabelEndDoc_Click_Sub();
}

void FrmMain::mnuFileKanjaReadHistory_Click(int Index)
{
    if (Index < 0 || Index >= ReadHistoryMax)
        return;
    PatientOpen_Sub({ReadHistory[Index].KanjaNo, OpenRoute::HistoryMenu});
}

void FrmMain::mnuFileExit_Click()
{
    if (ExitWorkSettle())
        UnloadMain();
}

// ---- Edit menu ----

void FrmMain::mnuEditPrinterSet_Click()
{
    actionNow();
    frmLPrinterSet().Show();
}

void FrmMain::mnuEditDate_Click()
{
    actionNow();
    frmLDate().Show();
}

// ---- Parameter menu ----

void FrmMain::mnuLPSet_Read_Click()
{
    const auto chosen = fileDialog(false, QStringLiteral("パラメータを開く"),
                                   QStringLiteral("パラメータファイル (*.ini)|*.ini|"), &CurrentFileLabelIni, true);
    // The configuration in use gives way to the file only whole, after the work it would drop is
    // settled; refused, nothing of the file is taken and the work stays.
    if (!chosen || !Configuration_Take(*chosen)) {
        programFolderBack();
        return;
    }
    colLabeliniRenew.Clear();
    OutputSuIni_Set();
    ParameterToScreen_Sub();
    if (fixParameterVersion != ProgramVersion) {
        MsgText = QStringLiteral("パラメータのバージョンが異なります。") + CrLf + CrLf +
                  QStringLiteral("    パラメータバージョン= ") + fixParameterVersion + CrLf +
                  QStringLiteral("    通常このままで、正常動作が可能です。") + CrLf + CrLf +
                  QStringLiteral("なお、システム管理の「パラメータのバージョンアップ」により、パラメータをバージョンアップできます。");
        platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbInformation, MsgTitleNormal);
    }
    programFolderBack();
}

void FrmMain::mnuLPSet_Write_Click()
{
    if (!FullAccess())
        return; // nothing to ask or choose: the save itself is refused at this level
    if (platform::MsgBox(QStringLiteral("変更した「パラメータ」を上書き保存しますか？"),
                         platform::vbYesNo | platform::vbInformation, MsgTitleNormal) != platform::vbYes)
        return;
    SaveFileLabelIni = CurrentFileLabelIni;
    ParameterSaveMenu_Sub();
}

void FrmMain::mnuLPSet_NameWrite_Click()
{
    if (!FullAccess())
        return; // nothing to ask or choose: the save itself is refused at this level
    const auto chosen = fileDialog(true, QStringLiteral("パラメータの名前を付けて保存"),
                                   QStringLiteral("パラメータファイル (*.ini)|*.ini|"), nullptr, false);
    if (chosen) {
        SaveFileLabelIni = *chosen;
        if (ParameterSaveMenu_Sub()) {
            CurrentFileLabelIni = SaveFileLabelIni;
            ParameterToScreen_Sub(); // the caption names the file in use
        }
    }
    programFolderBack();
}

void FrmMain::mnuLPSet_CurrentFile_Click()
{
    MsgText = QStringLiteral("現在、使用しているパラメータは、以下のファイルです。") + CrLf + CrLf + QStringLiteral("    ") +
              CurrentFileLabelIni;
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbInformation, MsgTitleNormal);
}

void FrmMain::mnuLPSet_KanjaNo_Click() { parameterScreenShow(QStringLiteral("KanjaNo")); }
void FrmMain::mnuLPSet_KanaName_Click() { parameterScreenShow(QStringLiteral("KanaName")); }
void FrmMain::mnuLPSet_KanjaName_Click() { parameterScreenShow(QStringLiteral("KanjaName")); }

// ---- Format menu ----

void FrmMain::mnuLPSet_LN_Read_Click()
{
    // The choice the display window shows without a patient is the next new patient's: the format
    // in use is then the common one, and a file read onto it is no one's own format.
    const bool individualChosen = IndividualFormatInUse();
    if (individualChosen) {
        MsgText = QStringLiteral("「フォーマットの選択」において、「個別フォーマット｣が選択されているので、") + CrLf +
                  QStringLiteral("「個別フォーマット｣上に読み込まれます。") + CrLf + QStringLiteral("処理を続行しますか？");
        if (platform::MsgBox(MsgText, platform::vbOKCancel | platform::vbExclamation, MsgTitleNormal) != platform::vbOK)
            return;
    }
    const auto chosen = fileDialog(false, QStringLiteral("印刷フォーマットを開く"),
                                   QStringLiteral("共通フォーマットファイル (*.inp)|*.inp|"), &CurrentFileLabelPrtIni, true);
    // The format in use gives way to the file only after its pending changes are settled.
    if (!chosen || !FormatChanges_Settle()) {
        programFolderBack();
        return;
    }
    if (!FormatFileRead_Sub(*chosen)) {
        // A file that was not read leaves the format in use, the program and the clerk's work as
        // they were: what a No let go is pending again.
        PendingWork_TakeBack();
        programFolderBack();
        return;
    }
    colLabelPrtRenew.Clear();
    if (!individualChosen) {
        CommonFileLabelPrtIni = CurrentFileLabelPrtIni;
    } else {
        // Read onto the patient's own format: that is changed, and the items are not the common
        // format, which a patient without a format of its own would take.
        CommonFormatLoaded = 0;
        FormatChange_Record();
    }
    FormatRefresh_Sub();
    CurrentViewRedraw_Sub(true);
    programFolderBack();
}

void FrmMain::mnuLPSet_LN_Write_Click()
{
    if (!FullAccess())
        return; // nothing to ask or choose: the save itself is refused at this level
    if (platform::MsgBox(QStringLiteral("変更した印刷フォーマットを上書き保存しますか？"),
                         platform::vbYesNo | platform::vbInformation, MsgTitleNormal) != platform::vbYes)
        return;
    CommonFormatSave_Sub();
}

void FrmMain::mnuLPSet_LN_NameWrite_Click()
{
    if (!FullAccess())
        return; // nothing to ask or choose: the save itself is refused at this level
    const auto chosen = fileDialog(true, QStringLiteral("印刷フォーマットの名前を付けて保存"),
                                   QStringLiteral("印刷フォーマットファイル (*.inp)|*.inp|"), &CommonFileLabelPrtIni, false);
    if (chosen) {
        const QString current = CurrentFileLabelPrtIni;
        const QString common = CommonFileLabelPrtIni;
        CurrentFileLabelPrtIni = *chosen;
        CommonFileLabelPrtIni = *chosen;
        if (!CommonFormatSave_Sub()) {
            CurrentFileLabelPrtIni = current;
            CommonFileLabelPrtIni = common;
        }
    }
    programFolderBack();
}

void FrmMain::mnuLPSet_LN_CurrentFile_Click()
{
    MsgText = QStringLiteral("現在、使用している印刷フォーマットは、以下のファイルです。") + CrLf + CrLf +
              QStringLiteral("    ") + CommonFileLabelPrtIni;
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbInformation, MsgTitleNormal);
}

void FrmMain::mnuLPSet_NamePlatePaper_Click() { DesignerShow_Sub(QStringLiteral("1"), QStringLiteral("LN_Paper")); }
void FrmMain::mnuLPSet_NamePlateString_Click() { DesignerShow_Sub(QStringLiteral("1"), QStringLiteral("LN_String")); }
void FrmMain::mnuLPSet_NamePlateLine_Click() { DesignerShow_Sub(QStringLiteral("1"), QStringLiteral("LN_Line")); }
void FrmMain::mnuLPSet_NamePlateCircle_Click() { DesignerShow_Sub(QStringLiteral("1"), QStringLiteral("LN_Circle")); }
void FrmMain::mnuLPSet_NamePlatePicture_Click() { DesignerShow_Sub(QStringLiteral("1"), QStringLiteral("LN_Picture")); }
void FrmMain::mnuLPSet_LabelPaper_Click() { DesignerShow_Sub(QStringLiteral("2"), QStringLiteral("LN_Paper")); }
void FrmMain::mnuLPSet_LabelString_Click() { DesignerShow_Sub(QStringLiteral("2"), QStringLiteral("LN_String")); }
void FrmMain::mnuLPSet_LabelLine_Click() { DesignerShow_Sub(QStringLiteral("2"), QStringLiteral("LN_Line")); }
void FrmMain::mnuLPSet_LabelCircle_Click() { DesignerShow_Sub(QStringLiteral("2"), QStringLiteral("LN_Circle")); }
void FrmMain::mnuLPSet_LabelPicture_Click() { DesignerShow_Sub(QStringLiteral("2"), QStringLiteral("LN_Picture")); }

// ---- Utility and help menus ----

void FrmMain::mnuUtilHaitaInit_Click() { utilityStart(iniWipelatchExe); }
void FrmMain::mnuUtilInit_Click() { utilityStart(iniAdmintraExe); }

void FrmMain::mnuHelpContents_Click()
{
    CommonDialog1.HelpCommand = platform::cdlHelpFinder;
    platform::ShowHelp(CommonDialog1.HelpFile, CommonDialog1.HelpCommand, MsgTitleNormal);
}

void FrmMain::mnuHelpSearch_Click()
{
    CommonDialog1.HelpCommand = platform::cdlHelpPartialKey;
    platform::ShowHelp(CommonDialog1.HelpFile, CommonDialog1.HelpCommand, MsgTitleNormal);
}

void FrmMain::mnuHelpVersion_Click() { frmLVersion().ShowModal(); }

} // namespace soltena
