// What a person types into the printer settings window, every box found from the window at run
// time: each hostile text is refused with the box's own range notice or taken as a start on the
// sheet, never an error box, and the start the box held is taken again afterwards.
#include "output/output_fixture.h"

#include "common/LSubMsg.h"
#include "formats/LSubPrt.h"
#include "output/FrmLPrinterSet.h"
#include "output/PrintPosition.h"
#include "support/hostile_numbers.h"

using namespace soltena;
using namespace testing_support;

namespace {

class TypedNumbersTest : public OutputTest {};

} // namespace

TEST_F(TypedNumbersTest, EveryStartBoxRefusesOrBoundsEveryHostileText)
{
    colLabelPrtPaper.Item("200")->TateSu = 8;
    colLabelPrtPaper.Item("200")->YokoSu = 3;
    colLabelPrtPaper.Item("100")->TateSu = 5;
    colLabelPrtPaper.Item("100")->YokoSu = 2;
    FrmLPrinterSet &w = frmLPrinterSet();
    for (int i = 0; i < 2; ++i) {
        w.txtPSDI_Pos(i).setText(QStringLiteral("2"));
        w.txtPSNP_Pos(i).setText(QStringLiteral("2"));
    }
    const auto onTheSheet = [](const QString &where) {
        const PrintPositionStateType &s = PrintPositionState;
        EXPECT_TRUE(s.DI_NextRow >= 0 && s.DI_NextRow < 8 && s.DI_NextCol >= 0 && s.DI_NextCol < 3) << where.toStdString();
        EXPECT_TRUE(s.NP_NextRow >= 0 && s.NP_NextRow < 5 && s.NP_NextCol >= 0 && s.NP_NextCol < 2) << where.toStdString();
    };
    const int cases = TypeHostileTextsIntoEveryBox(
        w, HostileNumberTexts(), [this](const platform::BoxCall &c) { return boxes.respond(c); }, onTheSheet);
    EXPECT_GT(cases, 0);
    boxes.verifyAllShown();
}
