// The designer commit: the working copies of the designed kind folded into the loaded format and
// its change records. A placeholder that commits nothing, until the commit is built.
#include "designer/FrmLPSet_LN.h"

#include "designer/LPSet_LN.h"

namespace soltena {

bool LclsLabelPrtini_LN_Obj_Renew()
{
    return true;
}

} // namespace soltena
