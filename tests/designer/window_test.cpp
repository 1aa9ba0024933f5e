// The designer window: opening, tabs, OK, Cancel and unload.
#include "designer_fixture.h"

using namespace soltena;

TEST_F(DesignerTest, OpensOnWorkingCopiesAndDropsThemWhenClosed)
{
    bool shown = false;
    open([&](FrmLPSet_LN &w) {
        shown = true;
        EXPECT_EQ(frmLPSet_LN, &w);
        EXPECT_EQ(w.tbsLPSet_LN.count(), 5);
        w.cmdLPS_Cancel.click();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(frmLPSet_LN, nullptr);
}
