#include "mainwindow/FrmMain.h"

#include "mainwindow/MainState.h"
#include "platform/runtime.h"

namespace soltena {

void FrmMain::Form_Load() {}

void FrmMain::Form_Unload(int &Cancel)
{
    (void)Cancel;
    platform::End();
}

void FrmMain::tmrTimer0_Timer() {}
void FrmMain::tmrTimer1_Timer() {}

} // namespace soltena
