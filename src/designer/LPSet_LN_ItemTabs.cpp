// The item tabs: item lists and selection, the displays of the selected items and the field checks.
// Placeholders that accept everything and show nothing, until the tabs are built.
#include "designer/FrmLPSet_LN.h"

#include "designer/LPSet_LN.h"

namespace soltena {

bool FrmLPSet_LN::cboLPS_LN_String_ItemName_Check(QString &)
{
    return true;
}

bool FrmLPSet_LN::cboLPS_LN_Line_ItemName_Check(QString &)
{
    return true;
}

bool FrmLPSet_LN::cboLPS_LN_Circle_ItemName_Check(QString &)
{
    return true;
}

bool FrmLPSet_LN::cboLPS_LN_Picture_ItemName_Check(QString &)
{
    return true;
}

void FrmLPSet_LN::LPSet_LN_String_Display(const QString &) {}

void FrmLPSet_LN::LPSet_LN_Line_Display(const QString &) {}

void FrmLPSet_LN::LPSet_LN_Circle_Display(const QString &) {}

void FrmLPSet_LN::LPSet_LN_Picture_Display(const QString &) {}

bool FrmLPSet_LN::LPSet_LN_String_Check(int16_t)
{
    return true;
}

bool FrmLPSet_LN::LPSet_LN_Line_Check(int16_t)
{
    return true;
}

bool FrmLPSet_LN::LPSet_LN_Circle_Check(int16_t)
{
    return true;
}

bool FrmLPSet_LN::LPSet_LN_Picture_Check(int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_String_Left_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_String_Top_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_String_String_Check(QString &, int16_t, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Line_DrawWidth_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Line_X_Check(QString &, int16_t, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Line_Y_Check(QString &, int16_t, int16_t)
{
    return true;
}

bool FrmLPSet_LN::cboLPS_LN_Line_DrawStyle_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::cboLPS_LN_Line_FillStyle_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Circle_DrawWidth_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Circle_CenterXY_Check(QString &, int16_t, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Circle_Radius_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::txtLPS_LN_Circle_AspectXY_Check(QString &, int16_t, int16_t)
{
    return true;
}

bool FrmLPSet_LN::cboLPS_LN_Circle_DrawStyle_Check(QString &, int16_t)
{
    return true;
}

bool FrmLPSet_LN::cboLPS_LN_Circle_FillStyle_Check(QString &, int16_t)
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

void cboLPS_LN_String_ItemName_Set() {}

void cboLPS_LN_Line_ItemName_Set() {}

void cboLPS_LN_Circle_ItemName_Set() {}

void cboLPS_LN_Picture_ItemName_Set() {}

} // namespace soltena
