// Print-order editing: an item's output switched on and off and its moves to the front and back,
// kept so that the printed items of the kind hold the slots 1, 2, 3 ... without gaps.
#include "designer/FrmLPSet_LN.h"

#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"

namespace soltena {

using namespace platform;

namespace {

// Kind digit followed by the slot in two digits: kind 1 and slot 3 give "103". The width is fixed,
// so within one kind comparing two keys as text is comparing their slots, and mid(1, 2) takes the
// slot back out.
QString slotKey(int slot) { return CurrentPaperKubun + Digits2(slot); }

// The working item of a two-digit code in the designed kind; null for a code of no item.
std::shared_ptr<LclsLabelPrtini_Item> workingItem(const QString &code)
{
    return LabelPrtItemLN_Find(CurrentPaperKubun + Digits2(CInt(Val(code))));
}

// The order is stored as text so that an empty string can say "no slot", which a number could not.
// A code of no item is passed over without an error.
void setPrintOrder(const QString &code, const QString &text)
{
    if (auto item = workingItem(code))
        item->set(QStringLiteral("PrintOrder"), text);
}

} // namespace

// Looks up the item last chosen on a tab. The answer is null for a tab outside 2 to 5 and for a
// remembered key outside that tab's own code range; an empty key reads as 0 and so falls outside
// every range. The code is handed back only once both tests have passed, so callers may use it
// only with a non-null result.
std::shared_ptr<LclsLabelPrtini_Item> FrmLPSet_LN::selectedItem(int TabIndex, QString *code) const
{
    const int kind = LN_Kind();
    // The keys stand in tab order, as do the ranges below them, so TabIndex - 2 must index both
    // arrays alike. A new tab needs its entry at the same place in each.
    const QString *const keys[] = {&LN_String_Key2[kind], &LN_Line_Key2[kind], &LN_Circle_Key2[kind],
                                   &LN_Picture_Key2[kind]};
    static const int ranges[4][2] = {{1, 50}, {60, 67}, {70, 73}, {90, 93}};
    if (TabIndex < 2 || TabIndex > 5)
        return nullptr;
    const int n = CInt(Val(*keys[TabIndex - 2]));
    if (n < ranges[TabIndex - 2][0] || n > ranges[TabIndex - 2][1])
        return nullptr;
    if (code)
        *code = Digits2(n);
    return LabelPrtItemLN_Find(CurrentPaperKubun + Digits2(n));
}

void FrmLPSet_LN::LPSet_LN_PrintOrder_Set(const QString &ItemCode, const QString &LN_PrintOrder)
{
    // The slot is cut out of the entry's key and loses its leading zero: "103" gives "03", which
    // is stored as "3".
    setPrintOrder(ItemCode, QString::number(CInt(Val(LN_PrintOrder.mid(1, 2)))));
}

// Operation 0 takes an item out, 1 puts one in at the front, 2 swaps it with the slot before and 3
// with the slot after. Slot is read by 0, 2 and 3 only, ItemCode by 1 only. The new numbers are
// written to the items before the list is rebuilt at the end.
void FrmLPSet_LN::LPSet_LN_PrintOrder_Renew(int16_t PrintOrderOp, int16_t Slot, const QString &ItemCode)
{
    const int kind = LN_Kind();
    auto entry = [](int slot) { return colLabelPrtPrintOrderLN.find(slotKey(slot)); };
    switch (PrintOrderOp) {
    case 0: {
        // The entries stay as they are; the rebuild renumbers the list from the items.
        // An item that holds no slot (a printed item of a format that never had an order) frees
        // none, and the others keep theirs.
        const QString removed = slotKey(Slot);
        // With slots 1 to 4 held and slot 2 removed, the item at 2 gets an empty order, those at 3
        // and 4 become 2 and 3, and the one at 1 is not touched. Only the items change inside the
        // loop, so the comparisons keep seeing the old slots.
        if (Slot >= 1) {
            for (const auto &[key, e] : colLabelPrtPrintOrderLN) {
                if (e->LN_PrintOrder == removed)
                    setPrintOrder(e->PrintValue, QString());
                else if (e->LN_PrintOrder > removed)
                    setPrintOrder(e->PrintValue, QString::number(CInt(Val(e->LN_PrintOrder.mid(1, 2))) - 1));
            }
        }
        break;
    }
    case 1: {
        // The list first grows by one slot at its end, so that the shift below has somewhere to
        // put the last item.
        PrintOrderMaxLN[kind] = int16_t(PrintOrderMaxLN[kind] + 1);
        auto added = std::make_shared<LclsLabelPrtini_PrintOrder>();
        added->LN_PrintOrder = slotKey(PrintOrderMaxLN[kind]);
        // An entry already held under that key is reused, as a second one would repeat the key.
        // Its old value does not matter when the shift finds an entry in the slot before it.
        if (!colLabelPrtPrintOrderLN.contains(Trim(added->LN_PrintOrder)))
            colLabelPrtPrintOrderLN.Add(Trim(added->LN_PrintOrder), added);
        // The shift runs from the end down, so each value is copied on before its slot is
        // overwritten. With X, Y in slots 1 and 2, slot 3 takes Y, then slot 2 takes X, and slot 1
        // is free for the new item. Running upward would fill every slot with X.
        for (int i = PrintOrderMaxLN[kind] - 1; i >= 1; --i) {
            auto to = entry(i + 1), from = entry(i);
            if (!to || !from)
                continue; // a slot missing from an order edited outside the system
            to->PrintValue = from->PrintValue;
            LPSet_LN_PrintOrder_Set(to->PrintValue, to->LN_PrintOrder);
        }
        if (auto first = entry(1)) {
            first->PrintValue = ItemCode;
            LPSet_LN_PrintOrder_Set(ItemCode, first->LN_PrintOrder);
        }
        break;
    }
    case 2:
    case 3: {
        // An item at the end it should move towards has no neighbour to swap with, so nothing is
        // changed and no rebuild is needed.
        if (PrintOrderOp == 2 ? Slot < 2 : Slot >= PrintOrderMaxLN[kind])
            return;
        // A is the later slot of the pair and B the earlier one, whichever way the item moves:
        // operation 2 on slot 3 pairs 3 with 2, operation 3 on slot 3 pairs 4 with 3. One swap
        // then serves both directions.
        auto A = entry(PrintOrderOp == 2 ? Slot : Slot + 1);
        auto B = entry(PrintOrderOp == 2 ? Slot - 1 : Slot);
        if (A && B) {
            const QString kept = A->PrintValue;
            A->PrintValue = B->PrintValue;
            LPSet_LN_PrintOrder_Set(A->PrintValue, A->LN_PrintOrder);
            B->PrintValue = kept;
            LPSet_LN_PrintOrder_Set(B->PrintValue, B->LN_PrintOrder);
        }
        break;
    }
    default:
        return;
    }
    LabelPrtini_PrintOrderLN_Make(CurrentPaperKubun);
}

// A change of order can renumber items of other kinds too, so all four item tabs are shown again,
// the given one last. lastTab must be 2 to 5, as it indexes the array unchecked.
void FrmLPSet_LN::itemDisplays(int lastTab)
{
    const int kind = LN_Kind();
    const std::function<void()> displays[] = {
        [&] { LPSet_LN_String_Display(LN_String_Key2[kind]); },
        [&] { LPSet_LN_Line_Display(LN_Line_Key2[kind]); },
        [&] { LPSet_LN_Circle_Display(LN_Circle_Key2[kind]); },
        [&] { LPSet_LN_Picture_Display(LN_Picture_Key2[kind]); },
    };
    for (int tab = 2; tab <= 5; ++tab)
        if (tab != lastTab)
            displays[tab - 2]();
    displays[lastTab - 2]();
}

namespace {
ControlArray<OptionButton> &outputOptions(FrmLPSet_LN &w, int TabIndex)
{
    ControlArray<OptionButton> *const options[] = {&w.optLPS_LN_String_OutPut, &w.optLPS_LN_Line_OutPut,
                                                   &w.optLPS_LN_Circle_OutPut, &w.optLPS_LN_Picture_OutPut};
    return *options[TabIndex - 2];
}
} // namespace

// Index 0 becomes operation 2 (towards slot 1) and Index 1 becomes operation 3 (towards the end).
// Only an item whose output is on can be moved.
void FrmLPSet_LN::printOrderButton(int TabIndex, int Index)
{
    if (!outputOptions(*this, TabIndex)(1).value())
        return;
    QString code;
    if (auto item = selectedItem(TabIndex, &code)) {
        // An empty order reads as slot 0.
        const int16_t slot = CInt(Val(item->get(QStringLiteral("PrintOrder")).toString()));
        LPSet_LN_PrintOrder_Renew(int16_t(Index + 2), slot, code);
    }
    itemDisplays(TabIndex);
    LPSet_LNStringLine_PreView_Display();
}

void FrmLPSet_LN::outputOption(int TabIndex, int Index)
{
    bool LNClickFlags::*const flags[] = {&LNClickFlags::StringOutPut, &LNClickFlags::LineOutPut,
                                         &LNClickFlags::CircleOutPut, &LNClickFlags::PictureOutPut};
    // The displays lower this flag while they set the buttons; without the test, showing an item
    // would store its output again and renumber the list.
    if (!(LNClickF.*flags[TabIndex - 2]))
        return;
    QString code;
    if (auto item = selectedItem(TabIndex, &code)) {
        item->set(QStringLiteral("OutputF"), Index);
        // Switching on puts the item in slot 1, and the slot passed with operation 1 is not read.
        // Switching off must pass the slot the item still holds, because operation 0 closes the
        // gap from there.
        if (Index == 1)
            LPSet_LN_PrintOrder_Renew(1, 1, code);
        else
            LPSet_LN_PrintOrder_Renew(0, CInt(Val(item->get(QStringLiteral("PrintOrder")).toString())), code);
    }
    itemDisplays(TabIndex);
    LPSet_LNStringLine_PreView_Display();
}

void FrmLPSet_LN::outputChosenAgain(int TabIndex)
{
    bool LNClickFlags::*const flags[] = {&LNClickFlags::StringOutPut, &LNClickFlags::LineOutPut,
                                         &LNClickFlags::CircleOutPut, &LNClickFlags::PictureOutPut};
    if (!(LNClickF.*flags[TabIndex - 2]))
        return;
    QString code;
    auto item = selectedItem(TabIndex, &code);
    // Only an item that is switched on and holds no slot goes on. One that already has a slot
    // would otherwise be entered a second time and push the others back.
    if (!item || item->get(QStringLiteral("OutputF")).toInt() != 1 ||
        !Trim(item->get(QStringLiteral("PrintOrder")).toString()).isEmpty())
        return;
    // Printed items are drawn by their order: without one it would show 出力有 and never be drawn.
    LPSet_LN_PrintOrder_Renew(1, 1, code);
    itemDisplays(TabIndex);
    LPSet_LNStringLine_PreView_Display();
}

void FrmLPSet_LN::cmdLPS_LN_String_PrintOrder_Click(int Index) { printOrderButton(2, Index); }
void FrmLPSet_LN::cmdLPS_LN_Line_PrintOrder_Click(int Index) { printOrderButton(3, Index); }
void FrmLPSet_LN::cmdLPS_LN_Circle_PrintOrder_Click(int Index) { printOrderButton(4, Index); }
void FrmLPSet_LN::cmdLPS_LN_Picture_PrintOrder_Click(int Index) { printOrderButton(5, Index); }
void FrmLPSet_LN::optLPS_LN_String_OutPut_Click(int Index) { outputOption(2, Index); }
void FrmLPSet_LN::optLPS_LN_Line_OutPut_Click(int Index) { outputOption(3, Index); }
void FrmLPSet_LN::optLPS_LN_Circle_OutPut_Click(int Index) { outputOption(4, Index); }
void FrmLPSet_LN::optLPS_LN_Picture_OutPut_Click(int Index) { outputOption(5, Index); }

// The typed views of the selected item: the cast gives null both when nothing valid is selected
// and when the item is of another class, so callers have one case to test.
std::shared_ptr<LclsLabelPrtini_String> FrmLPSet_LN::selectedString() const
{
    return std::dynamic_pointer_cast<LclsLabelPrtini_String>(selectedItem(2));
}
std::shared_ptr<LclsLabelPrtini_Line> FrmLPSet_LN::selectedLine() const
{
    return std::dynamic_pointer_cast<LclsLabelPrtini_Line>(selectedItem(3));
}
std::shared_ptr<LclsLabelPrtini_Circle> FrmLPSet_LN::selectedCircle() const
{
    return std::dynamic_pointer_cast<LclsLabelPrtini_Circle>(selectedItem(4));
}
std::shared_ptr<LclsLabelPrtini_Picture> FrmLPSet_LN::selectedPicture() const
{
    return std::dynamic_pointer_cast<LclsLabelPrtini_Picture>(selectedItem(5));
}

} // namespace soltena
