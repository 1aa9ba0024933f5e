// What a person types into the designer's number boxes: a length that rounds to nothing is refused
// where it is typed, and an exponent is no number. (Every box × every hostile text runs in the main
// program's tests, with a patient's work waiting.)
#include "designer_fixture.h"

#include "designer/LPSet_LN_ItemRules.h"

using namespace soltena;
using namespace platform;

namespace {

class TypedNumbersTest : public DesignerFileTest {};

} // namespace

// A length is checked as it will be stored, in whole twips: 0.001 mm (or thousandth inch, or
// hundredth mm) is no twip at all, so a size that must be above zero refuses it where it is typed
// with its own message and the size stays; 0.001 inch is one twip and is taken as that.
TEST_F(TypedNumbersTest, ALengthThatRoundsToNothingIsRefusedWhereTyped)
{
    open([&](FrmLPSet_LN &w) {
        for (int unit : {1, 2, 3, 4}) {
            SCOPED_TRACE(unit);
            w.optLPS_LN_DisplayUnit(unit).setValue(true);
            const float before = workingPaper()->Width;
            const bool noTwip = unit != Unit_Inch;
            if (noTwip)
                boxes.expect("用紙タブの「横間隔」は、０より大きい数値を入力して下さい", vbOK, MsgTitleNormal);
            enter(w.txtLPS_LN_Width, "0.001");
            boxes.verifyAllShown();
            EXPECT_EQ(workingPaper()->Width, noTwip ? before : 1);
            enter(w.txtLPS_LN_Width, LNLength_Text(before));
        }
        w.cmdLPS_Cancel.click();
    });
}

// The line width of the report: 1e38 and 1e308 are numbers to no box; the range tells the largest.
TEST_F(TypedNumbersTest, AnExponentInTheLineWidthIsNoNumber)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Line");
        for (const char *text : {"1e38", "1e308", "1e3", "0x10", "inf"}) {
            SCOPED_TRACE(text);
            boxes.expect("線・長方形タブの「線幅」は、数値を入力して下さい", vbOK, MsgTitleNormal);
            enter(w.txtLPS_LN_Line_DrawWidth, text);
            boxes.verifyAllShown();
        }
        boxes.expect("線・長方形タブの「線幅」は、5040以下の数値を入力して下さい", vbOK, MsgTitleNormal);
        enter(w.txtLPS_LN_Line_DrawWidth, "1" + QString(40, u'0'));
        boxes.verifyAllShown();
        w.cmdLPS_Cancel.click();
    });
}
