#include "formats/LSubPrt.h"

#include <algorithm>

namespace soltena {

using platform::PlatformError;

platform::Collection<LclsLabelPrtini_PrintOrder> colLabelPrtPrintOrder;
std::array<int16_t, 3> PrintOrderMax = {0, 0, 0};

namespace {

int kindIndex(const QString &paperKubun)
{
    const double kind = platform::Val(paperKubun);
    if (kind != 1 && kind != 2)
        throw PlatformError(9, QStringLiteral("インデックスが有効範囲にありません。"));
    return static_cast<int>(kind);
}

std::shared_ptr<LclsLabelPrtini_Item> itemOf(int kind, int code)
{
    return LabelPrtItem_Find(QString::number(kind) + platform::Digits2(code));
}

} // namespace

void LabelPrtini_PrintOrder_Set(int16_t operation, const QString &paperKubun, int16_t order, const QString &itemCode)
{
    if (operation != 0 && operation != 1)
        return;
    const int kind = kindIndex(paperKubun);
    if (operation == 0) {
        std::vector<QString> gone;
        for (const auto &[key, entry] : colLabelPrtPrintOrder)
            if (entry->LN_PrintOrder.startsWith(paperKubun))
                gone.push_back(key);
        for (const QString &key : gone)
            colLabelPrtPrintOrder.Remove(key);
        PrintOrderMax[kind] = 0;
        return;
    }
    LclsLabelPrtini_PrintOrder entry{paperKubun + platform::Digits2(order), itemCode};
    colLabelPrtPrintOrder.Add(platform::Trim(entry.LN_PrintOrder), entry);
    if (order > PrintOrderMax[kind])
        PrintOrderMax[kind] = order;
}

bool LabelPrtini_PrintOrder_Make()
{
    LabelPrtini_PrintOrder_Set(0, QStringLiteral("1"), 0, {});
    LabelPrtini_PrintOrder_Set(0, QStringLiteral("2"), 0, {});
    const std::vector<int> visiting = LabelPrtCodeRuns({{1, 50}, {60, 67}, {70, 73}, {90, 93}});
    for (int kind = 1; kind <= 2; ++kind) {
        struct Ordered {
            int order;
            int code;
        };
        std::vector<Ordered> items;
        for (int code : visiting) {
            auto item = itemOf(kind, code);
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
            LabelPrtini_PrintOrder_Set(1, QString::number(kind), static_cast<int16_t>(place), platform::Digits2(o.code));
        }
    }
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
                auto item = itemOf(kind, code);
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

} // namespace soltena
