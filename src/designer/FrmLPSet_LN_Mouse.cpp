// Drawing the selected item on the item preview with the mouse, and undo.
#include "designer/FrmLPSet_LN.h"

#include "designer/LPSet_LN.h"

namespace soltena {

void FrmLPSet_LN::picLPS_LNStringLine_PreView_MouseDown(int, int, float, float) {}

void FrmLPSet_LN::picLPS_LNStringLine_PreView_MouseMove(int, int, float, float) {}

void FrmLPSet_LN::picLPS_LNStringLine_PreView_MouseUp(int, int, float, float) {}

void FrmLPSet_LN::cmdLPS_LN_Undo_Click() {}

void FrmLPSet_LN::cmdLPS_LN_Undo_Clear(int16_t) {}

} // namespace soltena
