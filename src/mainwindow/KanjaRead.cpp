#include "mainwindow/KanjaRead.h"

#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"

namespace soltena {

int16_t KanjaRead_Sub(QString &number)
{
    number = number.trimmed();
    return KanjaRead_Refused;
}
bool KanjaRecordRead_Sub(const QString &number)
{
    (void)number;
    return false;
}
bool Label01Read_Sub(const QString &number, int16_t existsOnly)
{
    (void)number, (void)existsOnly;
    return false;
}
void LockStatusShow_Sub() {}
void KanjaDisplay_Sub() {}
void ControlEnabled_Sub(int16_t kanjaMode) { KanjaMode = kanjaMode; }

void FrmMain::Form_Activate() {}
void FrmMain::cmdExit_Click() {}
void FrmMain::cmdFindAll_Click() {}
void FrmMain::cmdFindKana_Click() {}
void FrmMain::cmdFindHeya_Click() {}

} // namespace soltena
