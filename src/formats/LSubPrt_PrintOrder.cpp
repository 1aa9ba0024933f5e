#include "formats/LSubPrt.h"

#include <algorithm>
#include <array>

namespace soltena {

using platform::PlatformError;

platform::Collection<LclsLabelPrtini_PrintOrder> colLabelPrtPrintOrder;
std::array<int16_t, 3> PrintOrderMax = {0, 0, 0};
platform::Collection<LclsLabelPrtini_PrintOrder> colLabelPrtPrintOrderLN;
std::array<int16_t, 3> PrintOrderMaxLN = {0, 0, 0};

namespace {

int kindIndex(const QString &paperKubun)
{
    const double kind = platform::Val(paperKubun);
    if (kind != 1 && kind != 2)
        throw PlatformError(9, QStringLiteral("インデックスが有効範囲にありません。"));
    return static_cast<int>(kind);
}

// A print-order index with its highest order per kind: the main one drawn by the engines,
// or the designer's working one drawn by its preview.
struct OrderIndex {
    platform::Collection<LclsLabelPrtini_PrintOrder> &entries;
    std::array<int16_t, 3> &max;
    std::shared_ptr<LclsLabelPrtini_Item> (*find)(const QString &key3);
};

OrderIndex mainIndex() { return {colLabelPrtPrintOrder, PrintOrderMax, LabelPrtItem_Find}; }
OrderIndex workingIndex() { return {colLabelPrtPrintOrderLN, PrintOrderMaxLN, LabelPrtItemLN_Find}; }

void removeKind(const OrderIndex &index, const QString &paperKubun)
{
    const int kind = kindIndex(paperKubun);
    index.entries.RemoveIf([&](const QString &, const LclsLabelPrtini_PrintOrder &entry) {
        return entry.LN_PrintOrder.startsWith(paperKubun);
    });
    index.max[kind] = 0;
}

void addEntry(const OrderIndex &index, int kind, const LclsLabelPrtini_PrintOrder &entry, int16_t order)
{
    index.entries.Add(platform::Trim(entry.LN_PrintOrder), entry);
    if (order > index.max[kind])
        index.max[kind] = order;
}

void orderSet(const OrderIndex &index, int16_t operation, const QString &paperKubun, int16_t order,
              const QString &itemCode)
{
    if (operation == 0)
        removeKind(index, paperKubun);
    else if (operation == 1)
        addEntry(index, kindIndex(paperKubun), {paperKubun + platform::Digits2(order), itemCode}, order);
}

// Enters one kind's items by their PrintOrder: strings, lines, circles, then pictures.
void orderBuild(const OrderIndex &index, int kind)
{
    // The items' keys of both kinds, made once: an order is built for every format read.
    struct Visited {
        int code;
        QString key;
    };
    static const std::array<std::vector<Visited>, 2> keys = [] {
        std::array<std::vector<Visited>, 2> both;
        for (int k = 1; k <= 2; ++k)
            for (int code : LabelPrtCodeRuns({{1, 50}, {60, 67}, {70, 73}, {90, 93}}))
                both[size_t(k - 1)].push_back({code, QString::number(k) + platform::Digits2(code)});
        return both;
    }();
    struct Ordered {
        int order;
        int code;
    };
    std::vector<Ordered> items;
    for (const auto &[code, key] : keys.at(size_t(kind - 1))) {
        auto item = index.find(key);
        if (!item)
            continue;
        try {
            const int16_t order = LabelPrtText_Int16(item->get(QStringLiteral("PrintOrder")).toString());
            if (order > 0)
                items.push_back({order, code});
        } catch (const PlatformError &) {
            // An order that is no 16-bit number gives that item no place; the others keep theirs.
        }
    }
    // Items sharing an order are all kept: the later one takes the next free place,
    // so no item silently drops out of printing.
    std::stable_sort(items.begin(), items.end(), [](const Ordered &a, const Ordered &b) { return a.order < b.order; });
    int place = 0;
    for (const Ordered &o : items) {
        place = std::max(o.order, place + 1);
        if (place > INT16_MAX)
            break;
        orderSet(index, 1, QString::number(kind), static_cast<int16_t>(place), platform::Digits2(o.code));
    }
}

} // namespace

void LabelPrtini_PrintOrder_Set(int16_t operation, const QString &paperKubun, int16_t order, const QString &itemCode)
{
    orderSet(mainIndex(), operation, paperKubun, order, itemCode);
}

bool LabelPrtini_PrintOrder_Make()
{
    LabelPrtini_PrintOrder_Set(0, QStringLiteral("1"), 0, {});
    LabelPrtini_PrintOrder_Set(0, QStringLiteral("2"), 0, {});
    for (int kind = 1; kind <= 2; ++kind)
        orderBuild(mainIndex(), kind);
    return true;
}

void LabelPrtini_PrintOrder_Upgrade()
{
    // Highest string codes on top, then pictures, circles, and the lines at the bottom.
    const std::vector<int> visiting = LabelPrtCodeRuns({{50, 1}, {90, 93}, {70, 73}, {60, 67}});
    try {
        for (int kind = 1; kind <= 2; ++kind) {
            int counter = 0;
            for (int code : visiting) {
                auto item = LabelPrtItem_Find(QString::number(kind) + platform::Digits2(code));
                if (!item)
                    continue;
                const bool printed = item->get(QStringLiteral("OutputF")).toInt() == 1;
                item->set(QStringLiteral("PrintOrder"), printed ? QString::number(++counter) : QString());
            }
        }
    } catch (const PlatformError &) {
        // Stops quietly; the items visited so far keep their new orders.
    }
}

void LabelPrtini_PrintOrder_Copy(int16_t operation, const QString &paperKubun)
{
    if (operation == 0) {
        removeKind(workingIndex(), paperKubun);
    } else if (operation == 1) {
        const int kind = kindIndex(paperKubun);
        PrintOrderMaxLN[kind] = 0;
        for (const auto &[key, entry] : colLabelPrtPrintOrder)
            if (entry->LN_PrintOrder.startsWith(paperKubun))
                // The order is all that follows the kind, so an order of 100 counts as 100.
                addEntry(workingIndex(), kind, *entry, platform::CInt(platform::Val(entry->LN_PrintOrder.mid(1))));
    }
}

void LabelPrtini_PrintOrderLN_Set(int16_t operation, const QString &paperKubun, int16_t order, const QString &itemCode)
{
    orderSet(workingIndex(), operation, paperKubun, order, itemCode);
}

void LabelPrtini_PrintOrderLN_Make(const QString &paperKubun)
{
    try {
        LabelPrtini_PrintOrderLN_Set(0, paperKubun, 0, {});
        orderBuild(workingIndex(), kindIndex(paperKubun));
    } catch (const PlatformError &) {
        // The preview draws what was entered so far.
    }
}

} // namespace soltena
