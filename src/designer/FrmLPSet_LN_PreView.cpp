// The item preview: one plate or label of the designed kind drawn in print order.
#include "designer/FrmLPSet_LN.h"

#include "designer/LPSet_LN.h"

namespace soltena {

void FrmLPSet_LN::LPSet_LNStringLine_PreView_Display() {}

void FrmLPSet_LN::picLPS_LNStringLine_DataSourceDisplay_Set(int16_t &) {}

} // namespace soltena
