// The paper tab: the eight field checks, the sheet preview and the display of the tab.
#include "designer/FrmLPSet_LN.h"

#include "designer/LPSet_LN.h"

namespace soltena {

bool FrmLPSet_LN::txtLPS_LN_Left_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Top_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Width_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Height_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_WidthGap_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_HeightGap_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_YokoSu_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_TateSu_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::LPSet_LN_Paper_Check(int16_t)
{
    return true;
}

QString FrmLPSet_LN::optLPS_LN_DisplayUnit_Get() const
{
    return {};
}

void FrmLPSet_LN::LPSet_LNPaper_PreView_Display() {}

void FrmLPSet_LN::LPSet_LN_Paper_Display() {}

} // namespace soltena
