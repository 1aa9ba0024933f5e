// The combo boxes, the colour, font and file dialogs and the option controls of the item tabs.
#include "designer/FrmLPSet_LN.h"

#include "designer/LPSet_LN.h"

namespace soltena {

void FrmLPSet_LN::cmdLPS_LN_Line_ColorDialog_Click(int) {}

void FrmLPSet_LN::cmdLPS_LN_Circle_ColorDialog_Click(int) {}

void FrmLPSet_LN::cmdLPS_LN_String_FontDialog_Click() {}

void FrmLPSet_LN::cmdLPS_LN_Picture_PathDialog_Click() {}

void FrmLPSet_LN::lblLPS_LN_Picture_Path_Click() {}

void FrmLPSet_LN::cmdLPS_LN_Picture_PathDelete_Click() {}

void FrmLPSet_LN::chkLPS_LN_Picture_XY_DifferentRatio_Click() {}

void FrmLPSet_LN::chkLPS_LN_PictureClip_Use_Click() {}

void FrmLPSet_LN::optLPS_LN_Line_BoxF_Click(int) {}

void FrmLPSet_LN::optLPS_LN_String_Pack_Click(int) {}

} // namespace soltena
