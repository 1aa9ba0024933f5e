#include "mainwindow/KanjaWrite.h"

#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"

namespace soltena {

bool KanjaChangeCheck_Sub() { return false; }
bool KanjaWrite_Sub() { return false; }
int16_t KanjaDelete_Sub() { return 0; }
int16_t Label01Delete_Sub() { return 0; }

void FrmMain::cmdWrite_Click() {}
void FrmMain::cmdDelete_Click() {}

} // namespace soltena
