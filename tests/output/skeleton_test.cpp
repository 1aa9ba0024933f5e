/*
 * Checks that the start-position window holds two txtPSDI_Pos boxes and one expected option
 * caption.
 */
#include "output/output_fixture.h"

#include "output/FrmLPrinterSet.h"

using namespace soltena;

TEST_F(OutputTest, StartPositionWindowHoldsBothKindsControls)
{
    FrmLPrinterSet &w = frmLPrinterSet();
    EXPECT_EQ(w.txtPSDI_Pos.Count(), 2);
    EXPECT_EQ(w.optPSNP_NewPage(1).text(), QStringLiteral("ﾄﾞｷｭﾒﾝﾄ終了"));
}
