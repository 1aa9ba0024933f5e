// The input, label-date and display windows: their controls exist and their events are wired.
#include "support/fixture.h"

#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"

using namespace soltena;

namespace {
class InputWindowsTest : public SoltenaTest {
protected:
    void TearDown() override
    {
        // The windows go before the base fixture is torn down, so whatever it set up still stands
        // while they are released.
        frmLabelInput_Release();
        frmLabelDisplay_Release();
        frmLDate_Release();
        SoltenaTest::TearDown();
    }
};
} // namespace

TEST_F(InputWindowsTest, WindowsHoldTheirControlArrays)
{
    EXPECT_EQ(frmLabelInput().picLBColorLamp.Count(), 8);
    EXPECT_EQ(frmLabelInput().stbTab1.count(), 3);
    EXPECT_EQ(frmLabelDisplay().fraDisplaySet.Count(), 4);
    // UBound gives the highest index, not a count: 3 means rows 0 to 3, matching the four frames
    // above.
    EXPECT_EQ(frmLabelDisplay().lblComH.UBound(), 3);
    EXPECT_EQ(frmLabelDisplay().picLabelDisplay.Count(), 3);
    EXPECT_EQ(frmLDate().optLDate.Count(), 3);
    // Option 0 is the choice of no date.
    EXPECT_TRUE(frmLDate().optLDate(0).value());
}
