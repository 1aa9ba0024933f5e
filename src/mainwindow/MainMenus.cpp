#include "mainwindow/FrmMain.h"

#include "mainwindow/MainState.h"

namespace soltena {

void FrmMain::Form_Resize() {}
void FrmMain::Form_MouseMove(int Button, int Shift, float X, float Y) { (void)Button, (void)Shift, (void)X, (void)Y; }
void FrmMain::lblKanjaNo_MouseUp(int Button, int Shift, float X, float Y) { (void)Button, (void)Shift, (void)X, (void)Y; }
void FrmMain::lblKanjaKanaName_MouseUp(int Button, int Shift, float X, float Y) { (void)Button, (void)Shift, (void)X, (void)Y; }
void FrmMain::lblKanjaName_MouseUp(int Button, int Shift, float X, float Y) { (void)Button, (void)Shift, (void)X, (void)Y; }
void FrmMain::tbrBar0_ButtonClick(const QString &Key) { (void)Key; }
void FrmMain::mnuFileNPreView_Click() {}
void FrmMain::mnuFileNamePlatePrint_Click() {}
void FrmMain::mnuFileNamePlateEndDoc_Click() {}
void FrmMain::mnuFileLPreView_Click() {}
void FrmMain::mnuFileLabelPrint_Click() {}
void FrmMain::mnuFileLabelEndDoc_Click() {}
void FrmMain::mnuFileKanjaReadHistory_Click(int Index) { (void)Index; }
void FrmMain::mnuFileExit_Click() {}
void FrmMain::mnuEditPrinterSet_Click() {}
void FrmMain::mnuEditDate_Click() {}
void FrmMain::mnuLPSet_Read_Click() {}
void FrmMain::mnuLPSet_Write_Click() {}
void FrmMain::mnuLPSet_NameWrite_Click() {}
void FrmMain::mnuLPSet_CurrentFile_Click() {}
void FrmMain::mnuLPSet_KanjaNo_Click() {}
void FrmMain::mnuLPSet_KanaName_Click() {}
void FrmMain::mnuLPSet_KanjaName_Click() {}
void FrmMain::mnuLPSet_LN_Read_Click() {}
void FrmMain::mnuLPSet_LN_Write_Click() {}
void FrmMain::mnuLPSet_LN_NameWrite_Click() {}
void FrmMain::mnuLPSet_LN_CurrentFile_Click() {}
void FrmMain::mnuLPSet_NamePlatePaper_Click() {}
void FrmMain::mnuLPSet_NamePlateString_Click() {}
void FrmMain::mnuLPSet_NamePlateLine_Click() {}
void FrmMain::mnuLPSet_NamePlateCircle_Click() {}
void FrmMain::mnuLPSet_NamePlatePicture_Click() {}
void FrmMain::mnuLPSet_LabelPaper_Click() {}
void FrmMain::mnuLPSet_LabelString_Click() {}
void FrmMain::mnuLPSet_LabelLine_Click() {}
void FrmMain::mnuLPSet_LabelCircle_Click() {}
void FrmMain::mnuLPSet_LabelPicture_Click() {}
void FrmMain::mnuUtilHaitaInit_Click() {}
void FrmMain::mnuUtilInit_Click() {}
void FrmMain::mnuHelpContents_Click() {}
void FrmMain::mnuHelpSearch_Click() {}
void FrmMain::mnuHelpVersion_Click() {}

} // namespace soltena
