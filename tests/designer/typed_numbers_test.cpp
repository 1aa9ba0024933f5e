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

// A line width above nothing but below the thinnest line the format stores (0.001 mm is 0.06 twip)
// would be stored as another width than the one typed: refused where typed, naming the thinnest,
// in the line and the circle tab; 0, the word for the thinnest, is taken and shown as stored.
TEST_F(TypedNumbersTest, ALineWidthThatWouldBeStoredAsAnotherIsRefusedWhereTyped)
{
    everyItemPrinted();
    open([&](FrmLPSet_LN &w) {
        w.optLPS_LN_DisplayUnit(4).setValue(true);
        const struct {
            const char *tabKey;
            const char *tab;
            TextBox *box;
            std::function<float()> stored;
        } widths[] = {
            {"LN_Line", "線・長方形", &w.txtLPS_LN_Line_DrawWidth, [] { return colLabelPrtLineLN.Item("2" + LN_Line_Key2[2])->DrawWidth; }},
            {"LN_Circle", "円・楕円", &w.txtLPS_LN_Circle_DrawWidth, [] { return colLabelPrtCircleLN.Item("2" + LN_Circle_Key2[2])->DrawWidth; }},
        };
        for (const auto &c : widths) {
            SCOPED_TRACE(c.tabKey);
            w.tbsLPSet_LN.select(c.tabKey);
            enter(*c.box, "1");
            const float before = c.stored();
            boxes.expect(QString::fromUtf8(c.tab) + QStringLiteral("タブの「線幅」は、") + LNLength_Text(1) + QStringLiteral("～") +
                             LNLength_Text(LNLineWidthBound().high) + QStringLiteral("の範囲の数値を入力して下さい"),
                         vbOK, MsgTitleNormal);
            enter(*c.box, "0.001");
            boxes.verifyAllShown();
            EXPECT_EQ(c.stored(), before);
            enter(*c.box, "0");
            boxes.verifyAllShown();
            EXPECT_EQ(c.stored(), 1);
            EXPECT_EQ(c.box->text(), LNLength_Text(1));
        }
        w.cmdLPS_Cancel.click();
    });
}
