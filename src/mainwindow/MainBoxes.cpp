#include "mainwindow/FrmMain.h"

#include "mainwindow/MainState.h"

namespace soltena {

void FrmMain::txtKanjaNo_GotFocus() {}
void FrmMain::txtKanjaNo_KeyDown(int &KeyCode, int Shift) { (void)KeyCode, (void)Shift; }
void FrmMain::txtKanjaNo_LostFocus() {}
void FrmMain::txtKanjaKanaName_Change() {}
void FrmMain::txtKanjaKanaName_GotFocus() {}
void FrmMain::txtKanjaKanaName_KeyDown(int &KeyCode, int Shift) { (void)KeyCode, (void)Shift; }
void FrmMain::txtKanjaName_Change() {}
void FrmMain::txtKanjaName_KeyDown(int &KeyCode, int Shift) { (void)KeyCode, (void)Shift; }

} // namespace soltena
