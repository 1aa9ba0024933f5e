// The item tabs: item lists and selection, the displays of the selected items and the field checks.
// Placeholders that accept everything and show nothing, until the tabs are built.
#include "designer/FrmLPSet_LN.h"

#include "designer/LPSet_LN.h"

namespace soltena {

void FrmLPSet_LN::LPSet_LN_Picture_Display(const QString &) {}

bool FrmLPSet_LN::LPSet_LN_Picture_Check(int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Picture_X_Check(QString &, int16_t, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Picture_Y_Check(QString &, int16_t, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Picture_X_Ratio_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Picture_Y_Ratio_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_PictureClip_X_Check(QString &, int16_t, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_PictureClip_Y_Check(QString &, int16_t, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Picture_Path_Check(QString &, int16_t)
{
    return true;
}

void FrmLPSet_LN::picLPS_LN_Picture_Load() {}

void FrmLPSet_LN::picLPS_LN_Picture_PreView_Display() {}

void FrmLPSet_LN::chkLPS_LN_PictureClip_Use_Set() {}

void FrmLPSet_LN::chkLPS_LN_Picture_XY_DifferentRatio_Set() {}

} // namespace soltena
