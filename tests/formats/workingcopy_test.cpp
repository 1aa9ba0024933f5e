#include "formats_fixture.h"

using namespace soltena;
using platform::PlatformError;

namespace {

void copyAll(int16_t operation)
{
    LabelPrtini_Paper_Copy(operation);
    LabelPrtini_String_Copy(operation);
    LabelPrtini_Line_Copy(operation);
    LabelPrtini_Circle_Copy(operation);
    LabelPrtini_Picture_Copy(operation);
}

// Every working item against its loaded twin: same key, same values field by field,
// but an object of its own.
template <class T>
void expectClones(const platform::Collection<T> &loaded, const platform::Collection<T> &working)
{
    ASSERT_EQ(working.Count(), loaded.Count());
    for (int n = 1; n <= loaded.Count(); ++n) {
        EXPECT_EQ(working.keyAt(n), loaded.keyAt(n));
        auto from = loaded.Item(n);
        auto copy = working.Item(n);
        EXPECT_NE(from.get(), copy.get()) << loaded.keyAt(n).toStdString();
        for (const auto &f : T::fields())
            EXPECT_EQ(copy->get(f.name), from->get(f.name)) << loaded.keyAt(n).toStdString() << " " << f.name;
    }
}

} // namespace

TEST_F(FormatTest, WorkingCopiesAreSeparateObjectsUntilFoldedIn)
{
    // Give the loaded items values that differ from the defaults, so the copy has something to carry.
    colLabelPrtPaper.Item("200")->Width = 4800.5f;
    colLabelPrtString.Item("231")->String1 = QString::fromUtf8("（Ａ）");
    colLabelPrtString.Item("231")->FontBold = true;
    colLabelPrtCircle.Item("172")->AspectX = 100000;
    colLabelPrtPicture.Item("293")->PicturePath = "C:\\pic\\a.bmp";
    colLabelPrtLine.Item("160")->PrintOrder = "3";

    copyAll(1);
    expectClones(colLabelPrtPaper, colLabelPrtPaperLN);
    expectClones(colLabelPrtString, colLabelPrtStringLN);
    expectClones(colLabelPrtLine, colLabelPrtLineLN);
    expectClones(colLabelPrtCircle, colLabelPrtCircleLN);
    expectClones(colLabelPrtPicture, colLabelPrtPictureLN);

    // Edits of the designer's tabs go into the working objects by field name and stay there.
    LabelPrtItemLN_Find("100")->set("Width", 9999);
    LabelPrtItemLN_Find("231")->set("String1", QString("x"));
    LabelPrtItemLN_Find("160")->set("PrintOrder", QString("1"));
    LabelPrtItemLN_Find("293")->set("OutputF", 0);
    EXPECT_EQ(value("100", "Width").toFloat(), 5040.0f);
    EXPECT_EQ(value("231", "String1").toString(), QString::fromUtf8("（Ａ）"));
    EXPECT_EQ(value("160", "PrintOrder").toString(), "3");
    EXPECT_EQ(value("293", "OutputF").toInt(), 1);
    EXPECT_FALSE(LabelPrtItemLN_Find("130")); // no such item in either set

    // Closing the designer (OK or Cancel) empties the copies and leaves the loaded items alone;
    // the next opening starts again from the loaded values.
    copyAll(0);
    EXPECT_EQ(colLabelPrtPaperLN.Count() + colLabelPrtStringLN.Count() + colLabelPrtLineLN.Count() +
                  colLabelPrtCircleLN.Count() + colLabelPrtPictureLN.Count(),
              0);
    EXPECT_EQ(colLabelPrtString.Count(), 37);
    copyAll(1);
    EXPECT_EQ(colLabelPrtPaperLN.Item("100")->Width, 5040.0f);
    EXPECT_EQ(colLabelPrtStringLN.Item("231")->String1, QString::fromUtf8("（Ａ）"));

    // Once the values are folded into the loaded items (what the designer's OK does), they print.
    auto loaded = LabelPrtItem_Find("100");
    loaded->set("Width", LabelPrtItemLN_Find("100")->get("Width"));
    LabelPrtItemLN_Find("100")->set("Width", 1);
    EXPECT_EQ(value("100", "Width").toFloat(), 5040.0f);
}

TEST_F(FormatTest, CopyingTwiceWithoutEmptyingFailsOnTheFirstItem)
{
    LabelPrtini_Line_Copy(1);
    EXPECT_EQ(errorOf([] { LabelPrtini_Line_Copy(1); }), platform::errDuplicateKey);
    EXPECT_EQ(colLabelPrtLineLN.Count(), 16);
    LabelPrtini_Line_Copy(7); // other operations do nothing
    EXPECT_EQ(colLabelPrtLineLN.Count(), 16);
    LabelPrtini_Line_Copy(0);
    LabelPrtini_Line_Copy(1);
    EXPECT_EQ(colLabelPrtLineLN.Count(), 16);
}

TEST_F(FormatTest, PrintOrderCopyTakesTheDesignedKindOnly)
{
    LabelPrtini_PrintOrder_Set(1, "1", 1, "01");
    LabelPrtini_PrintOrder_Set(1, "1", 4, "60");
    LabelPrtini_PrintOrder_Set(1, "2", 1, "50");
    LabelPrtini_PrintOrder_Set(1, "2", 3, "90");
    LabelPrtini_PrintOrder_Set(1, "2", 100, "70");
    PrintOrderMaxLN[1] = 7; // left from elsewhere: copying kind 2 does not touch it

    LabelPrtini_PrintOrder_Copy(1, "2");
    EXPECT_EQ(orderEntries(colLabelPrtPrintOrderLN), QStringList({"201=50", "203=90", "2100=70"}));
    EXPECT_EQ(PrintOrderMaxLN[2], 100);
    EXPECT_EQ(PrintOrderMaxLN[1], 7);
    // Separate entries: changing the copy leaves the main order as it was.
    colLabelPrtPrintOrderLN.Item("201")->PrintValue = "41";
    EXPECT_EQ(colLabelPrtPrintOrder.Item("201")->PrintValue, "50");

    EXPECT_EQ(errorOf([] { LabelPrtini_PrintOrder_Copy(1, "2"); }), platform::errDuplicateKey);
    EXPECT_EQ(errorOf([] { LabelPrtini_PrintOrder_Copy(1, "3"); }), 9);
    EXPECT_EQ(errorOf([] { LabelPrtini_PrintOrder_Copy(0, ""); }), 9);

    LabelPrtini_PrintOrderLN_Set(1, "1", 2, "40");
    LabelPrtini_PrintOrder_Copy(0, "2");
    EXPECT_EQ(orderEntries(colLabelPrtPrintOrderLN), QStringList({"102=40"}));
    EXPECT_EQ(PrintOrderMaxLN[2], 0);
    EXPECT_EQ(colLabelPrtPrintOrder.Count(), 5);
}

TEST_F(FormatTest, WorkingPrintOrderIsRebuiltFromTheWorkingItems)
{
    LabelPrtini_PrintOrder_Make();
    copyAll(1);
    LabelPrtini_PrintOrder_Copy(1, "2");

    struct Case {
        std::initializer_list<std::pair<const char *, const char *>> orders;
        QStringList entries;
        int max;
    } cases[] = {
        {{{"201", "1"}, {"260", "2"}, {"290", "5"}}, {"201=01", "202=60", "205=90"}, 5},
        {{{"250", "0"}, {"241", ""}, {"230", " 2"}, {"170", "1"}}, {"202=30"}, 2},
        // Two items sharing an order both stay in the order, as in the main print order.
        {{{"201", "3"}, {"202", "3"}, {"260", "1"}}, {"201=60", "203=01", "204=02"}, 4},
    };
    for (const Case &c : cases) {
        auto clear = [](const auto &collection) {
            for (const auto &[key, item] : collection)
                item->PrintOrder.clear();
        };
        clear(colLabelPrtStringLN);
        clear(colLabelPrtLineLN);
        clear(colLabelPrtCircleLN);
        clear(colLabelPrtPictureLN);
        for (auto [key, order] : c.orders)
            LabelPrtItemLN_Find(key)->set("PrintOrder", QString::fromUtf8(order));
        LabelPrtini_PrintOrderLN_Make("2");
        EXPECT_EQ(orderEntries(colLabelPrtPrintOrderLN), c.entries);
        EXPECT_EQ(PrintOrderMaxLN[2], c.max);
    }
    // The main order and the loaded items know nothing of the designer's edits.
    EXPECT_EQ(colLabelPrtPrintOrder.Count(), 0);
    EXPECT_EQ(value("201", "PrintOrder").toString(), "");
    // A kind outside 1 and 2 ends the rebuild quietly.
    LabelPrtini_PrintOrderLN_Make("3");
    EXPECT_EQ(orderEntries(colLabelPrtPrintOrderLN).size(), 3);
}
