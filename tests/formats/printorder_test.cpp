#include "formats_fixture.h"

using namespace soltena;
using platform::PlatformError;

namespace {

// Every item's output flag and order set at once: the listed items get the given orders
// (and output on), every other item output off and no order.
void setOrders(std::initializer_list<std::pair<const char *, const char *>> orders)
{
    auto clear = [](const auto &collection) {
        for (const auto &[key, item] : collection) {
            item->OutputF = 0;
            item->PrintOrder.clear();
        }
    };
    clear(colLabelPrtString);
    clear(colLabelPrtLine);
    clear(colLabelPrtCircle);
    clear(colLabelPrtPicture);
    for (auto [key, order] : orders) {
        auto item = LabelPrtItem_Find(key);
        ASSERT_TRUE(item) << key;
        item->set("OutputF", 1);
        item->set("PrintOrder", QString::fromUtf8(order));
    }
}


// What the engines draw for a kind: from the highest order down, passing over gaps.
QStringList drawn(int kind)
{
    QStringList out;
    for (int n = PrintOrderMax[kind]; n >= 1; --n) {
        auto entry = colLabelPrtPrintOrder.find(QString::number(kind) + platform::Digits2(n));
        if (entry)
            out << entry->PrintValue;
    }
    return out;
}

} // namespace

TEST_F(FormatTest, NoOrdersGiveAnEmptyIndex)
{
    EXPECT_TRUE(LabelPrtini_PrintOrder_Make());
    EXPECT_TRUE(orderEntries(colLabelPrtPrintOrder).isEmpty());
    EXPECT_EQ(PrintOrderMax[1], 0);
    EXPECT_EQ(PrintOrderMax[2], 0);
}

TEST_F(FormatTest, UpgradeNumbersPrintedItemsFromTheTop)
{
    setOrders({{"250", "9"}, {"241", ""}, {"240", ""}, {"230", ""}, {"201", ""}, {"290", ""}, {"260", ""}});
    colLabelPrtCircle.Item(QStringLiteral("270"))->PrintOrder = "4"; // output off: loses its order
    LabelPrtini_PrintOrder_Upgrade();
    const std::pair<const char *, const char *> expected[] = {{"250", "1"}, {"241", "2"}, {"240", "3"}, {"230", "4"},
                                                              {"201", "5"}, {"290", "6"}, {"260", "7"}};
    for (auto [key, order] : expected)
        EXPECT_EQ(LabelPrtItem_Find(key)->get("PrintOrder").toString(), order) << key;
    EXPECT_EQ(LabelPrtItem_Find("270")->get("PrintOrder").toString(), "");
    EXPECT_EQ(LabelPrtItem_Find("150")->get("PrintOrder").toString(), "");

    LabelPrtini_PrintOrder_Make();
    EXPECT_EQ(drawn(2), QStringList({"60", "90", "01", "30", "40", "41", "50"}));
    EXPECT_TRUE(drawn(1).isEmpty());

    // Name plates have no items 30 to 38; both kinds are numbered on their own.
    setOrders({{"150", ""}, {"190", ""}, {"250", ""}});
    LabelPrtini_PrintOrder_Upgrade();
    LabelPrtini_PrintOrder_Make();
    EXPECT_EQ(orderEntries(colLabelPrtPrintOrder), QStringList({"101=50", "102=90", "201=50"}));
}

TEST_F(FormatTest, MakeKeepsGapsAndReadsOrderTexts)
{
    struct Case {
        std::initializer_list<std::pair<const char *, const char *>> orders;
        QStringList index;
        int max1, max2;
    } cases[] = {
        {{{"101", "1"}, {"160", "2"}, {"190", "5"}}, {"101=01", "102=60", "105=90"}, 5, 0},
        {{{"101", " 3"}, {"102", "0"}, {"103", "-2"}, {"104", ""}, {"105", "x1"}, {"106", "2.5"}},
         {"102=06", "103=01"}, 3, 0},
        {{{"150", "100"}, {"260", "12"}}, {"1100=50", "212=60"}, 100, 12},
        // A number that fits no 16-bit integer gives that item no place; the others keep theirs.
        {{{"101", "40000"}, {"102", "1"}, {"250", "2"}}, {"101=02", "202=50"}, 1, 2},
    };
    for (const Case &c : cases) {
        setOrders(c.orders);
        EXPECT_TRUE(LabelPrtini_PrintOrder_Make());
        EXPECT_EQ(orderEntries(colLabelPrtPrintOrder), c.index);
        EXPECT_EQ(PrintOrderMax[1], c.max1);
        EXPECT_EQ(PrintOrderMax[2], c.max2);
    }
    // An item with an order but no output has an entry; the engines skip it when drawing.
    setOrders({{"170", "1"}});
    LabelPrtItem_Find("170")->set("OutputF", 0);
    LabelPrtini_PrintOrder_Make();
    EXPECT_EQ(orderEntries(colLabelPrtPrintOrder), QStringList({"101=70"}));
}

TEST_F(FormatTest, DuplicateOrdersKeepEveryItem)
{
    setOrders({{"101", "3"}, {"102", "1"}, {"160", "3"}, {"190", "4"}, {"250", "1"}, {"260", "2"}});
    EXPECT_TRUE(LabelPrtini_PrintOrder_Make());
    // The later of the two order-3 items follows the earlier one; kind 2 is untouched.
    EXPECT_EQ(orderEntries(colLabelPrtPrintOrder), QStringList({"101=02", "103=01", "104=60", "105=90", "201=50", "202=60"}));
    EXPECT_EQ(PrintOrderMax[1], 5);
    EXPECT_EQ(PrintOrderMax[2], 2);
    EXPECT_EQ(drawn(1), QStringList({"90", "60", "01", "02"}));
    // The items themselves are not renumbered.
    EXPECT_EQ(LabelPrtItem_Find("160")->get("PrintOrder").toString(), "3");
}

TEST_F(FormatTest, SetClearsOneKindAndRefusesTakenOrders)
{
    LabelPrtini_PrintOrder_Set(1, "1", 1, "01");
    LabelPrtini_PrintOrder_Set(1, "1", 7, "60");
    LabelPrtini_PrintOrder_Set(1, "2", 2, "50");
    EXPECT_EQ(PrintOrderMax[1], 7);
    try {
        LabelPrtini_PrintOrder_Set(1, "2", 2, "60");
        FAIL();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), platform::errDuplicateKey);
    }
    EXPECT_EQ(colLabelPrtPrintOrder.Item(QStringLiteral("202"))->PrintValue, "50");
    EXPECT_THROW(LabelPrtini_PrintOrder_Set(1, "3", 1, "01"), PlatformError);
    LabelPrtini_PrintOrder_Set(5, "3", 1, "01"); // other operations do nothing

    LabelPrtini_PrintOrder_Set(0, "1", 0, {});
    EXPECT_EQ(orderEntries(colLabelPrtPrintOrder), QStringList({"202=50"}));
    EXPECT_EQ(PrintOrderMax[1], 0);
    EXPECT_EQ(PrintOrderMax[2], 2);
}
