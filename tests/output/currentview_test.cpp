// The current view: the fit of each paper kind, when the label and the name plate are drawn,
// and the window's resize and click.
#include "output/output_fixture.h"

#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "output/CurrentView.h"
#include "output/OutputSources.h"

using namespace soltena;
using namespace platform;

namespace {

class CurrentViewTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        useOrder("2", {30});
        useOrder("1", {3});
        CurrentViewState.CurrentViewWidth = 5640;
        CurrentViewState.CurrentViewHeight = 3760;
        CurrentViewScale_Sub(1);
        CurrentViewScale_Sub(2);
        outputSources.CurrentSetIndex = [this] { return setIndex; };
        KanjaRecord.KanjaNo = QStringLiteral("0000000123");
        LabelRecord.Sets[2] = {QStringLiteral("A"), {}, {}, {}, {}, {}, {}, {}, {}, 0, 3, 1};
        viewWindow->show();
    }
    int drawings() const { return int(linesStarting(viewLog, "Cls").size()); }
    int setIndex = 2;
};

} // namespace

TEST_F(CurrentViewTest, EachKindIsFittedIntoTheRoomOfTheView)
{
    const CurrentViewStateType &s = CurrentViewState;
    EXPECT_EQ(s.CurrentViewScale[2], 112);
    EXPECT_EQ(s.CurrentViewPicWidth[2], 5645);
    EXPECT_EQ(s.CurrentViewPicHeight[2], 2788);
    CurrentViewLabel_Sub();
    EXPECT_NEAR(Width(*view), 5705, 15);
    EXPECT_NEAR(Height(*view), 2848, 15);

    // A paper without height cannot be fitted and keeps its fit.
    colLabelPrtPaper.Item("200")->Height = 0;
    CurrentViewScale_Sub(2);
    EXPECT_EQ(s.CurrentViewScale[2], 112);
}

TEST_F(CurrentViewTest, TheLabelIsDrawnOnlyWhenItsSignatureChanged)
{
    CurrentViewLabel_Sub();
    CurrentViewLabel_Sub();
    EXPECT_EQ(drawings(), 1);
    EXPECT_EQ(CurrentViewSignature, "0000000123^2^A^^^^^^^^^0^3^1");
    EXPECT_EQ(linesStarting(viewLog, "Print ").size(), 1);

    CurrentViewSignature.clear();
    CurrentViewLabel_Sub();
    EXPECT_EQ(drawings(), 2);

    // A set that is not due is drawn grey and crossed out, whatever its count.
    LabelRecord.Sets[2].OutputUmu = 0;
    viewLog.clear();
    CurrentViewLabel_Sub();
    EXPECT_EQ(linesStarting(viewLog, "BackColor="), QStringList{"BackColor=&H00E0E0E0"});
    EXPECT_EQ(linesStarting(viewLog, "Line ").size(), 2);

    // Hidden, nothing is drawn and the signature stays.
    viewWindow->hide();
    LabelRecord.Sets[2].ComA = QStringLiteral("x");
    viewLog.clear();
    CurrentViewLabel_Sub();
    CurrentViewNamePlate_Sub();
    EXPECT_EQ(drawings(), 0);
    EXPECT_EQ(CurrentViewSignature, "0000000123^2^A^^^^^^^^^0^3^0");
}

TEST_F(CurrentViewTest, TheNamePlateIsDrawnEveryTimeAndTheKindInUseOnResizeAndClick)
{
    CurrentViewNamePlate_Sub();
    CurrentViewNamePlate_Sub();
    EXPECT_EQ(drawings(), 2);

    viewLog.clear();
    CurrentPaperKubun.clear();
    CurrentViewState.CurrentViewFrameWidth = 135;
    CurrentViewState.CurrentViewFrameHeight = 95;
    CurrentViewForm_Resize(3135, 2105);
    EXPECT_EQ(drawings(), 0);
    EXPECT_EQ(CurrentViewState.CurrentViewWidth, 2940);
    EXPECT_EQ(CurrentViewState.CurrentViewHeight, 1950);
    EXPECT_EQ(CurrentViewState.CurrentViewScale[2], 58);

    CurrentViewLabel_Sub();
    CurrentPaperKubun = QStringLiteral("2");
    CurrentView_Redraw_Sub(); // same set, drawn again all the same
    EXPECT_EQ(drawings(), 2);

    // Shrunk below its frame, the box keeps the last room; then it takes the label drawn in it.
    CurrentViewForm_Resize(100, 50);
    CurrentViewForm_Resize(100, 50);
    EXPECT_EQ(CurrentViewState.CurrentViewWidth, 2940);
    EXPECT_EQ(CurrentViewState.CurrentViewHeight, 1950);
    EXPECT_EQ(drawings(), 4);
    EXPECT_NEAR(Width(*view), CurrentViewState.CurrentViewPicWidth[2] + 60, 15);
}
