// What a person types into the designer's number boxes: every box found from the window at run
// time, in every display unit, takes a hostile text only as a number within its bounds or refuses
// it with its own message; no text reaches a conversion that fails, and a length that rounds to
// nothing is refused where it is typed.
#include "designer_fixture.h"

#include "designer/LPSet_LN_ItemRules.h"
#include "support/hostile_numbers.h"

using namespace soltena;
using namespace platform;
using namespace testing_support;

namespace {

class TypedNumbersTest : public DesignerFileTest {
protected:
    BoxResponder fixtureResponder()
    {
        return [this](const BoxCall &c) { return boxes.respond(c); };
    }
};

// The working format stays within the bounds the format model holds, and the sheet keeps a size.
void workingFormatInBounds(const QString &where)
{
    EXPECT_TRUE(LNOutOfBounds_Find().tabKey.isEmpty()) << where.toStdString();
    const auto paper = colLabelPrtPaperLN.Item(CurrentPaperKubun + QStringLiteral("00"));
    EXPECT_GT(paper->Width, 0) << where.toStdString();
    EXPECT_GT(paper->Height, 0) << where.toStdString();
    EXPECT_GE(paper->YokoSu, 1) << where.toStdString();
    EXPECT_GE(paper->TateSu, 1) << where.toStdString();
}

} // namespace

TEST_F(TypedNumbersTest, EveryBoxInEveryUnitRefusesOrBoundsEveryHostileText)
{
    everyItemPrinted();
    frmMain().txtKanjaNo.setText(QStringLiteral("123"));
    int cases = 0;
    open([&](FrmLPSet_LN &w) {
        w.chkLPS_LN_PictureClip_Use.setValue(1);
        // The texts that depend on the unit in every unit; all of them in twips.
        const QStringList perUnit{QStringLiteral("0.001"), QStringLiteral("1e38"), QStringLiteral("-1e38"),
                                  QStringLiteral("2147483648"), QStringLiteral("99999999")};
        for (int unit = 0; unit <= 4; ++unit) {
            SCOPED_TRACE("unit " + std::to_string(unit));
            w.optLPS_LN_DisplayUnit(unit).setValue(true);
            cases += TypeHostileTextsIntoEveryBox(w, unit == 0 ? HostileNumberTexts() : perUnit, fixtureResponder(),
                                                  workingFormatInBounds);
        }
        // The designer goes on: its OK takes the working format (a string below the label is only warned of).
        w.optLPS_LN_DisplayUnit(0).setValue(true);
        boxes.expectContaining(QString(), vbOK, MsgTitleNormal);
        w.cmdLPS_OK.click();
        boxes.clear();
    });
    EXPECT_GT(cases, 0);
    EXPECT_TRUE(LabelPrtItems_OutOfBounds(LabelPrtItems_Loaded()).key3.isEmpty());
    // And opens again (nothing of it was left half-made).
    open([&](FrmLPSet_LN &w) { w.cmdLPS_Cancel.click(); });
}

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
