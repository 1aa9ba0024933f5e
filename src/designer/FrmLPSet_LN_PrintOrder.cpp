// Print-order editing: output on and off and the moves to the front and back.
#include "designer/FrmLPSet_LN.h"

#include "designer/LPSet_LN.h"

namespace soltena {

void FrmLPSet_LN::LPSet_LN_PrintOrder_Renew(int16_t, int16_t, const QString &) {}

void FrmLPSet_LN::LPSet_LN_PrintOrder_Set(const QString &, const QString &) {}

void FrmLPSet_LN::cmdLPS_LN_String_PrintOrder_Click(int) {}

void FrmLPSet_LN::cmdLPS_LN_Line_PrintOrder_Click(int) {}

void FrmLPSet_LN::cmdLPS_LN_Circle_PrintOrder_Click(int) {}

void FrmLPSet_LN::cmdLPS_LN_Picture_PrintOrder_Click(int) {}

void FrmLPSet_LN::optLPS_LN_String_OutPut_Click(int) {}

void FrmLPSet_LN::optLPS_LN_Line_OutPut_Click(int) {}

void FrmLPSet_LN::optLPS_LN_Circle_OutPut_Click(int) {}

void FrmLPSet_LN::optLPS_LN_Picture_OutPut_Click(int) {}

} // namespace soltena
