// What a person types into the boxes of the input and label date windows, every box found from
// the windows at run time: each hostile text is refused with the box's own notice or taken within
// the box's bounds, never an error box, and the text the box held is taken again afterwards.
#include "input_fixture.h"

#include "formats/LSubPrt.h"
#include "support/hostile_numbers.h"

using namespace soltena;
using namespace testing_support;

namespace {

class TypedNumbersTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        loadRooms();
        loadDepartments();
        loadBloodGroups();
        InputEventsOn_Set();
        frmLabelInput().txtSetNoIn.setText(QStringLiteral("1"));
        SetDisplay_Sub();
    }
    platform::BoxResponder fixtureResponder()
    {
        return [this](const platform::BoxCall &c) { return boxes.respond(c); };
    }
};

// Every count the patient's labels carry stays within what the parameters allow.
void countsInBounds(const QString &where)
{
    for (const LabelSetType &set : LabelRecord.Sets)
        EXPECT_TRUE(set.OutputSu >= 0 && set.OutputSu <= iniOutputSuMax) << where.toStdString();
}

} // namespace

TEST_F(TypedNumbersTest, EveryBoxOfTheInputAndLabelDateWindowsRefusesOrBoundsEveryHostileText)
{
    int cases = 0;
    for (QWidget *window : {static_cast<QWidget *>(&frmLabelInput()), static_cast<QWidget *>(&frmLDate())}) {
        SCOPED_TRACE(window->metaObject()->className());
        // The room of a bed number first, so the bed's own bounds are what refuse it.
        frmLabelInput().cboHeyaNo.setText(QStringLiteral("101"));
        cases += TypeHostileTextsIntoEveryBox(*window, HostileNumberTexts(), fixtureResponder(), countsInBounds);
    }
    EXPECT_GT(cases, 0);
    boxes.verifyAllShown();
}
