/*
 * Holds the designer's run-wide state, which outlives the window, and opens the window itself.
 * LPSet_LN_Init gives every variable its starting value, and LPSet_LN_Show then builds a fresh
 * window that finds the remembered tab and items here. Most per-kind arrays are indexed through
 * LN_Kind, which turns the paper kind's text into 1 or 2 and raises an error for other text.
 */
#include "designer/LPSet_LN.h"

#include <memory>

#include "common/LabeliniKeys.h"
#include "designer/FrmLPSet_LN.h"
#include "formats/LSubPrt.h"

namespace soltena {

int16_t LNTabIndex = 0;
// Three elements let the kind 1 or 2 be the index itself; element 0 is not used.
std::array<QString, 3> LN_TabKey;
std::array<QString, 3> LN_String_Key2, LN_String_JName;
std::array<QString, 3> LN_Line_Key2, LN_Line_JName;
std::array<QString, 3> LN_Circle_Key2, LN_Circle_JName;
std::array<QString, 3> LN_Picture_Key2, LN_Picture_JName;
LNClickFlags LNClickF;
std::array<int32_t, 9> LNPreViewArea{};
int32_t LNPreViewZoom = 0;
int16_t PreViewDataMode = 0;
// Six elements let the tab index 2 to 5 be used directly, without an offset.
std::array<LNGeometry, 6> LNPreViewLast{};
std::array<LNUndoRecord, 6> LNUndo{};
std::array<LNMouseRecord, 6> LNMouseRect{};
platform::Collection<LclsLN_String_Item> colLNStringItem;
platform::Collection<LclsLN_Line_Item> colLNLineItem;
platform::Collection<LclsLN_Circle_Item> colLNCircleItem;
platform::Collection<LclsLN_Picture_Item> colLNPictureItem;
std::array<float, 4> LN_PictureRatio{1, 1, 1, 1};

// Raises the subscript error before a wrong kind can reach an array: the arrays here have no check
// of their own.
int LN_Kind()
{
    constexpr int errSubscript = 9;
    const QString kind = platform::Trim(CurrentPaperKubun);
    if (kind == QLatin1String("1"))
        return 1;
    if (kind == QLatin1String("2"))
        return 2;
    throw platform::PlatformError(errSubscript);
}

void LPSet_LN_Init()
{
    LNTabIndex = 0;
    // Both kinds start alike, on the string tab, with the lowest code of each family: 01, 60, 70
    // and 90.
    for (int kind : {1, 2}) {
        LN_TabKey[kind] = QStringLiteral("LN_String");
        LN_String_Key2[kind] = QStringLiteral("01");
        LN_String_JName[kind] = inilblKanjaNoCaption;
        LN_Line_Key2[kind] = QStringLiteral("60");
        LN_Line_JName[kind] = lblLine1Caption;
        LN_Circle_Key2[kind] = QStringLiteral("70");
        LN_Circle_JName[kind] = lblCircle1Caption;
        LN_Picture_Key2[kind] = QStringLiteral("90");
        LN_Picture_JName[kind] = lblPicture1Caption;
    }
    LNClickF = {};
    LNPreViewArea = {};
    LNPreViewZoom = 0;
    PreViewDataMode = 0;
    LNPreViewLast = {};
    LNUndo = {};
    LNMouseRect = {};
    colLNStringItem.Clear();
    colLNLineItem.Clear();
    colLNCircleItem.Clear();
    colLNPictureItem.Clear();
    LN_PictureRatio = {1, 1, 1, 1};
}

namespace {

// The one body behind the four list functions. A mode other than 0 or 1 changes nothing and still
// answers true. The key is the trimmed name, while the item keeps the name as given.
template <class T>
bool itemSet(platform::Collection<T> &list, int16_t Mode, const QString &JName, const QString &LP_Key2)
{
    if (Mode == 0) {
        list.Clear();
    } else if (Mode == 1) {
        auto item = std::make_shared<T>();
        item->JName = JName;
        item->LP_Key2 = LP_Key2;
        list.Add(platform::Trim(JName), item);
    }
    return true;
}

} // namespace

bool LclsLN_String_Item_Set(int16_t Mode, const QString &JName, const QString &LP_Key2)
{
    return itemSet(colLNStringItem, Mode, JName, LP_Key2);
}
bool LclsLN_Line_Item_Set(int16_t Mode, const QString &JName, const QString &LP_Key2)
{
    return itemSet(colLNLineItem, Mode, JName, LP_Key2);
}
bool LclsLN_Circle_Item_Set(int16_t Mode, const QString &JName, const QString &LP_Key2)
{
    return itemSet(colLNCircleItem, Mode, JName, LP_Key2);
}
bool LclsLN_Picture_Item_Set(int16_t Mode, const QString &JName, const QString &LP_Key2)
{
    return itemSet(colLNPictureItem, Mode, JName, LP_Key2);
}

void LclsLabelPrtini_LN_Obj_Copy()
{
    LabelPrtini_Paper_Copy(1);
    LabelPrtini_String_Copy(1);
    LabelPrtini_Line_Copy(1);
    LabelPrtini_Circle_Copy(1);
    LabelPrtini_Picture_Copy(1);
    LabelPrtini_PrintOrder_Copy(1, CurrentPaperKubun);
}

FrmLPSet_LN *frmLPSet_LN = nullptr;

void LPSet_LN_Show()
{
    auto form = std::make_unique<FrmLPSet_LN>();
    // The pointer is set before Form_Load, so code called during loading can already reach the
    // window.
    frmLPSet_LN = form.get();
    // Declared after the window's owner and so destroyed before it: the global pointer is null
    // again before the window goes, even when an error leaves the function.
    struct Release {
        ~Release() { frmLPSet_LN = nullptr; }
    } release;
    form->Form_Load();
    // Loading may already have unloaded the window, which must then not be shown.
    if (!form->unloaded_)
        form->ShowModal();
    // However the window went away, its unload runs once.
    if (!form->unloaded_) {
        // The unload needs a variable for its answer, but a refusal is not looked at: the window
        // is destroyed either way.
        int cancel = 0;
        form->Form_Unload(cancel);
    }
}

} // namespace soltena
