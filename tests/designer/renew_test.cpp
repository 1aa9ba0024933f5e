// The designer commit: the working copies folded into the loaded format, with the change records
// holding exactly the fields that differ from the format as read or saved.
#include "designer_fixture.h"

#include "common/LSub_Bas.h"
#include "common/CommandLine.h"
#include "datastore/LKanjaRock.h"
#include "designer/LPSet_LN_Renew.h"
#include "mainwindow/MainState.h"
#include "platform/msgbox.h"

#include <QDateTime>

using namespace soltena;

namespace {

// Each test drives one or more full commits through commit() and compares the change records, read
// as text by records(), and often the loaded objects as well. Records and loaded objects persist
// between the commits of a test, so a later commit shows whether a record is updated, kept or
// dropped. CurrentPaperKubun picks the kind being committed and forms the first digit of each item
// key, so SetUp fixes it at 1 and a test for the other kind changes it before its first commit.
// Both papers start with Left at 1440, the value the paper records quote as their default.
class RenewTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        CurrentPaperKubun = QStringLiteral("1");
        colLabelPrtPaper.Item(QStringLiteral("100"))->Left = 1440;
        colLabelPrtPaper.Item(QStringLiteral("200"))->Left = 1440;
    }

    // Opens the working copies, lets `edit` change them, and commits with the paper tab showing the
    // working paper item in its unit unless `paper` changes the texts.
    void commit(const std::function<void()> &edit = {}, const std::function<void(LNPaperTexts &)> &paper = {})
    {
        // The working copies are made anew for each commit, so an edit to a loaded object before
        // the call reaches both sides and is no difference, while a change made inside `edit` is
        // one.
        LclsLabelPrtini_LN_Obj_Copy();
        if (edit)
            edit();
        // Looked up after `edit` has run, so that a DisplayUnit set there also decides the unit of
        // the texts: with unit 4 the six lengths are written in millimetres, as the tab would show
        // them.
        auto p = colLabelPrtPaperLN.Item(CurrentPaperKubun + "00");
        auto shown = [&](float twips) { return Twip_To_Unit(twips, p->DisplayUnit).text(); };
        LNPaperTexts texts{shown(p->Left),   shown(p->Top),       shown(p->Width),
                           shown(p->Height), shown(p->WidthGap),  shown(p->HeightGap),
                           QString::number(p->YokoSu), QString::number(p->TateSu), QString::number(p->DisplayUnit)};
        if (paper)
            paper(texts);
        EXPECT_TRUE(LclsLabelPrtini_LN_Obj_Renew(texts));
        // The loaded objects are looked at only after these calls, so what the tests expect of
        // them covers the renewal and the copies together.
        LabelPrtini_Paper_Copy(0);
        LabelPrtini_String_Copy(0);
        LabelPrtini_Line_Copy(0);
        LabelPrtini_Circle_Copy(0);
        LabelPrtini_Picture_Copy(0);
        LabelPrtini_PrintOrder_Copy(0, CurrentPaperKubun);
    }

    // One line per record, as key=last value/default value, in the order the collection holds
    // them. A key is the kind, two digits of item and two of field: 10307 is kind 1, item 03,
    // field 07.
    static QStringList records()
    {
        QStringList out;
        for (const auto &[key, r] : colLabelPrtRenew)
            out << r->LabelPrtini_Key + "=" + r->LabelPrtini_LastValue + "/" + r->LabelPrtini_DefaultValue;
        return out;
    }
    static std::shared_ptr<LclsLabelPrtini_String> workingString(const char *key)
    {
        return colLabelPrtStringLN.Item(QString::fromLatin1(key));
    }
};

// A text nobody touched must not be turned back into twips: a shortened length would come back as
// another number, and 10.5 would lose its half, each leaving a record for an edit never made.
TEST_F(RenewTest, OkWithoutEditsRecordsNothingInAnyUnit)
{
    // Lengths that units 1 and 2 show cut short, and one with a fraction of a twip.
    auto paper = colLabelPrtPaper.Item("100");
    paper->Top = 1000;
    paper->Width = 5041;
    paper->HeightGap = 10.5f;
    for (int16_t unit : {0, 1, 2, 3, 4}) {
        // Set on the loaded paper before the copy, so the unit itself counts as unchanged and only
        // the lengths are put to the test.
        paper->DisplayUnit = unit;
        commit();
        EXPECT_EQ(records(), QStringList()) << unit;
        EXPECT_EQ(paper->Top, 1000);
        EXPECT_EQ(paper->Width, 5041);
        EXPECT_EQ(paper->HeightGap, 10.5f);
    }
}

TEST_F(RenewTest, PaperFieldRecordedUpdatedAndDroppedWhenBack)
{
    auto loaded = colLabelPrtPaper.Item("100");
    commit({}, [](LNPaperTexts &t) { t.Left = "2000"; });
    EXPECT_EQ(records(), QStringList{"10003=2000/1440"});
    EXPECT_EQ(loaded->Left, 2000);
    commit({}, [](LNPaperTexts &t) { t.Left = "2500"; });
    // The default stays 1440 although the loaded value was already 2000: a record compares with
    // the format as read, not with the previous commit. That is why typing 1440 next removes it.
    EXPECT_EQ(records(), QStringList{"10003=2500/1440"});
    commit({}, [](LNPaperTexts &t) { t.Left = "1440"; });
    EXPECT_EQ(records(), QStringList());
    EXPECT_EQ(loaded->Left, 1440);

    // Millimetres: 25.4 is 1440.18 twips, stored whole.
    commit([] { colLabelPrtPaperLN.Item("100")->DisplayUnit = 4; },
           [](LNPaperTexts &t) { t.Left = "25.4"; });
    // Only the unit, field 11, is recorded. Left was typed as 25.4, but its 1440.18 twips become
    // 1440, which equals the default.
    EXPECT_EQ(records(), QStringList{"10011=4/0"});
    EXPECT_EQ(loaded->Left, 1440);
    EXPECT_EQ(loaded->DisplayUnit, 4);
    commit([] { colLabelPrtPaperLN.Item("100")->DisplayUnit = 0; });
    EXPECT_EQ(records(), QStringList());
    EXPECT_EQ(loaded->DisplayUnit, 0);

    commit({}, [](LNPaperTexts &t) { t.YokoSu = " 3 "; });
    // The blanks around a typed count are dropped, so " 3 " is recorded as 3.
    EXPECT_EQ(records(), QStringList{"10009=3/2"});
    EXPECT_EQ(loaded->YokoSu, 3);
}

// The commit is for kind 1. Records it has no field to compare with must survive in place and in
// order, and the edit of string 201, which belongs to kind 2, must neither be recorded nor reach
// the loaded string.
TEST_F(RenewTest, OtherKindAndUnknownRecordsStayUntouched)
{
    LclsLabelPrtiniRenew_Add("20003", "100", "1440");
    LclsLabelPrtiniRenew_Add("16014", "x", "y");   // a line has no field 14
    LclsLabelPrtiniRenew_Add("18003", "1", "0");   // no family
    LclsLabelPrtiniRenew_Add("10012", "1", "0");   // the paper's field 12 is never compared
    commit([] { colLabelPrtStringLN.Item("201")->FontSize = 30; });
    EXPECT_EQ(records(), (QStringList{"20003=100/1440", "16014=x/y", "18003=1/0", "10012=1/0"}));
    EXPECT_EQ(colLabelPrtString.Item("201")->FontSize, 9);
}

TEST_F(RenewTest, StringFieldsByTheirKinds)
{
    auto loaded = colLabelPrtString.Item("103");
    commit([&] { workingString("103")->FontSize = 12; });
    EXPECT_EQ(records(), QStringList{"10307=12/9"});
    commit([&] { workingString("103")->FontSize = 14; });
    EXPECT_EQ(records(), QStringList{"10307=14/9"});
    commit([&] { workingString("103")->FontSize = 9; });
    EXPECT_EQ(records(), QStringList());
    EXPECT_EQ(loaded->FontSize, 9);

    commit([&] { workingString("103")->FontBold = true; });
    // A flag is recorded as -1 for true and 0 for false.
    EXPECT_EQ(records(), QStringList{"10306=-1/0"});
    commit([&] { workingString("103")->FontBold = false; });
    EXPECT_EQ(records(), QStringList());
    EXPECT_FALSE(loaded->FontBold);

    // Texts keep their blanks and an empty one stays empty; a colour differing in case is a change.
    commit([&] {
        workingString("103")->String1 = " 様 ";
        workingString("103")->ForeColor = "&h00000000";
        workingString("103")->Left = 100.5f;
    });
    // Records follow the field numbers, 10, 11, 14, not the order of the assignments, which began
    // with String1.
    EXPECT_EQ(records(), (QStringList{"10310=&h00000000/0", "10311=100.5/0", "10314= 様 /"}));
    EXPECT_EQ(loaded->String1, " 様 ");
    EXPECT_EQ(loaded->Left, 100.5f);
}

TEST_F(RenewTest, LineCircleAndPictureFields)
{
    CurrentPaperKubun = "2";
    commit([] {
        colLabelPrtLineLN.Item("260")->DrawWidth = 0.5f;
        colLabelPrtLineLN.Item("260")->ForeColor = "&H000000FF";
        colLabelPrtCircleLN.Item("270")->AspectX = 3;
        colLabelPrtCircleLN.Item("270")->ForeColor = "&H000000FF";
        colLabelPrtPictureLN.Item("290")->Width1 = 720;
        colLabelPrtPictureLN.Item("290")->PicturePath = "pic.bmp ";
    });
    // Fractions survive in the line width (0.5), and the blank after the picture path is kept.
    EXPECT_EQ(records(), (QStringList{"26005=0.5/1", "26008=&H000000FF/0", "27004=3/1",
                                      "27009=&H000000FF/0", "29006=720/1440", "29015=pic.bmp /"}));
    commit([] {
        colLabelPrtCircleLN.Item("270")->AspectX = 1;
        colLabelPrtPictureLN.Item("290")->Width1 = 1440;
        colLabelPrtPictureLN.Item("290")->PrintOrder = "07";
    });
    // The two fields set back to their defaults lose their records, the others keep their places
    // and the new one goes to the end. The print order is compared as text, so 07 keeps its zero.
    EXPECT_EQ(records(), (QStringList{"26005=0.5/1", "26008=&H000000FF/0", "27009=&H000000FF/0",
                                      "29015=pic.bmp /", "29016=07/"}));
    EXPECT_EQ(colLabelPrtCircle.Item("270")->AspectX, 1);
    EXPECT_EQ(colLabelPrtPicture.Item("290")->Width1, 1440);
    EXPECT_EQ(colLabelPrtPicture.Item("290")->PrintOrder, "07");
    // Name plates are another kind: nothing of theirs changed.
    EXPECT_EQ(colLabelPrtLine.Item("160")->DrawWidth, 1);
}

TEST_F(RenewTest, AnItemMissingFromTheWorkingCopiesIsLeftAlone)
{
    commit([] {
        colLabelPrtStringLN.Remove("101");
        workingString("102")->OutputF = 0;
    });
    // The removed string 101 gives no record and no error, and the string after it is still
    // compared.
    EXPECT_EQ(records(), QStringList{"10203=0/1"});
}

TEST_F(RenewTest, AnErrorOffersRetryAndCancelEndsTheProgram)
{
    boxes.expectContaining("(LclsLabelPrtini_LN_Obj_Renew)内です。", platform::vbCancel, MsgTitleError);
    EXPECT_EQ(expectEnd([&] { commit({}, [](LNPaperTexts &t) { t.YokoSu = "99999"; }); }), 0);
    // Error 6 is the overflow of Visual Basic: 99999 is above 32767, the largest 16-bit count.
    EXPECT_TRUE(MsgText.contains("  ( ｴﾗｰｺｰﾄﾞ= 6 ) "));
}

TEST_F(RenewTest, CancelInTheFatalBoxSignsTheTaskOffWithNoSecondBox)
{
    // A task registered in the lock file, as the start-up leaves it.
    iniKanjaRockControl = 1;
    KanjaRockUseF = -1;
    ComputerName = QStringLiteral("PC01");
    UpdateMode = -1;
    LKanjaRock_Open(1);
    QString none;
    ASSERT_EQ(LKanjaRock_Control(1, QDateTime::currentDateTime(), none, {}), platform::True);
    // The lock file is read in slots of 72 bytes. The task's slot starts at byte 72 with the
    // computer name, which proves it was signed on before the failure.
    ASSERT_EQ(readBytes("LKanjaRock.dat").mid(72, 4), "PC01");

    // The fatal box is the only box: the main window's shut-down finds the task signed off already.
    boxes.expectContaining("(LclsLabelPrtini_LN_Obj_Renew)内です。", platform::vbCancel, MsgTitleError);
    EXPECT_EQ(expectEnd([&] { commit({}, [](LNPaperTexts &t) { t.YokoSu = "99999"; }); }), 0);
    boxes.verifyAllShown();
    const QByteArray slot = readBytes("LKanjaRock.dat").mid(72, 72);
    // Four zeros at offset 16 of the same slot mark it as signed off.
    EXPECT_EQ(slot.mid(16, 4), "0000") << slot.toStdString();
    EXPECT_EQ(KanjaRockSlotNo, 0);
    EXPECT_FALSE(LKanjaRock_IsOpen());
    // Resets the lock module's state, which outlives this test.
    LKanjaRock_Init();
}

} // namespace
