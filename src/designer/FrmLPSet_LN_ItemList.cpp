// The item lists of the four item tabs, named by the caption parameters, and the choice of the
// item a tab edits by its name.
#include "designer/FrmLPSet_LN.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {

struct ListRow {
    const char *code;
    const QString *name;
    bool labelsOnly = false;
};

const ListRow stringRows[] = {
    {"01", &inilblKanjaNoCaption},       {"02", &inilblKanjaKanaNameCaption},
    {"03", &inilblKanjaNameCaption},     {"04", &inilblKanjaSexCaption},
    {"05", &inilblKanjaBirthDateCaption}, {"06", &lblKanjaAgeCaption},
    {"07", &inilblKanjaBloodGroupCaption}, {"21", &inilblKaNameCaption},
    {"22", &inilblBumonCaption},         {"23", &inilblHeyaNoCaption},
    {"24", &inilblBedNoCaption},         {"30", &inilblShikibetsuInCaption, true},
    {"31", &inilblComAInCaption, true},  {"32", &inilblComBInCaption, true},
    {"33", &inilblComCInCaption, true},  {"34", &inilblComDInCaption, true},
    {"35", &inilblComEInCaption, true},  {"36", &inilblComFInCaption, true},
    {"37", &inilblComGInCaption, true},  {"38", &inilblComHInCaption, true},
    {"40", &lblComment1Caption},         {"41", &lblComment2Caption},
    {"50", &lblLDateCaption},
};
const ListRow lineRows[] = {
    {"60", &lblLine1Caption}, {"61", &lblLine2Caption}, {"62", &lblLine3Caption}, {"63", &lblLine4Caption},
    {"64", &lblLine5Caption}, {"65", &lblLine6Caption}, {"66", &lblLine7Caption}, {"67", &lblLine8Caption},
};
const ListRow circleRows[] = {
    {"70", &lblCircle1Caption}, {"71", &lblCircle2Caption}, {"72", &lblCircle3Caption}, {"73", &lblCircle4Caption},
};
const ListRow pictureRows[] = {
    {"90", &lblPicture1Caption}, {"91", &lblPicture2Caption}, {"92", &lblPicture3Caption}, {"93", &lblPicture4Caption},
};

template <size_t N>
void build(const ListRow (&rows)[N], bool (*set)(int16_t, const QString &, const QString &))
{
    const bool label = CurrentPaperKubun == QLatin1String("2");
    for (const ListRow &row : rows) {
        if (row.labelsOnly && !label)
            continue;
        // Two captions equal after trimming would share one key: the later one is left out.
        try {
            set(1, *row.name, QLatin1String(row.code));
        } catch (const platform::PlatformError &e) {
            if (e.number() != platform::errDuplicateKey)
                throw;
        }
    }
}

} // namespace

void cboLPS_LN_String_ItemName_Set() { build(stringRows, LclsLN_String_Item_Set); }
void cboLPS_LN_Line_ItemName_Set() { build(lineRows, LclsLN_Line_Item_Set); }
void cboLPS_LN_Circle_ItemName_Set() { build(circleRows, LclsLN_Circle_Item_Set); }
void cboLPS_LN_Picture_ItemName_Set() { build(pictureRows, LclsLN_Picture_Item_Set); }

namespace {

// One tab's selection: its combo, remembered code and name, undo tab and display.
struct ItemTab {
    platform::ComboBox &combo;
    std::array<QString, 3> &key2;
    std::array<QString, 3> &jname;
    int16_t undoTab;
    void (FrmLPSet_LN::*display)(const QString &);
};

// The entry named exactly ItemName (trimmed) becomes the kind's item of the tab and is shown;
// without one the tab is shown cleared and the kind keeps its item.
template <class Entry>
bool itemNameCheck(FrmLPSet_LN &form, QString &ItemName, const platform::Collection<Entry> &list, const ItemTab &tab)
{
    ItemName = platform::Trim(ItemName);
    std::shared_ptr<Entry> chosen;
    for (const auto &[key, entry] : list)
        if (!ItemName.isEmpty() && entry->JName == ItemName) {
            chosen = entry;
            break;
        }
    if (!chosen) {
        // The tab shows no item, so none is edited: a value typed now must not land in the item
        // chosen before, which OK would commit unseen. (The name stays, for the next opening.)
        tab.key2[LN_Kind()].clear();
        (form.*tab.display)(QString());
        NoticeBox(ItemName.isEmpty() ? QStringLiteral("「項目名」を選択して下さい")
                                     : QStringLiteral("入力した「項目名」は存在しません"));
        return false;
    }
    const int kind = LN_Kind();
    tab.key2[kind] = chosen->LP_Key2;
    tab.jname[kind] = chosen->JName;
    tab.combo.setText(ItemName);
    form.cmdLPS_LN_Undo_Clear(tab.undoTab);
    (form.*tab.display)(tab.key2[kind]);
    form.LPSet_LNStringLine_PreView_Display();
    return true;
}

} // namespace

bool FrmLPSet_LN::itemChosen(const QWidget &control, bool say) const
{
    const int kind = LN_Kind();
    const QString *const keys[] = {&LN_String_Key2[kind], &LN_Line_Key2[kind], &LN_Circle_Key2[kind],
                                   &LN_Picture_Key2[kind]};
    for (int tab = 2; tab <= 5; ++tab) {
        if (!picLPSet_LN(tab - 1).isAncestorOf(&control))
            continue;
        if (!keys[tab - 2]->isEmpty())
            return true;
        if (say)
            NoticeBox(QStringLiteral("「項目名」を選択して下さい"));
        return false;
    }
    return true;
}

bool FrmLPSet_LN::cboLPS_LN_String_ItemName_Check(QString &ItemName)
{
    return itemNameCheck(*this, ItemName, colLNStringItem,
                          {cboLPS_LN_String_ItemName, LN_String_Key2, LN_String_JName, 2,
                           &FrmLPSet_LN::LPSet_LN_String_Display});
}

bool FrmLPSet_LN::cboLPS_LN_Line_ItemName_Check(QString &ItemName)
{
    return itemNameCheck(*this, ItemName, colLNLineItem,
                          {cboLPS_LN_Line_ItemName, LN_Line_Key2, LN_Line_JName, 3,
                           &FrmLPSet_LN::LPSet_LN_Line_Display});
}

bool FrmLPSet_LN::cboLPS_LN_Circle_ItemName_Check(QString &ItemName)
{
    return itemNameCheck(*this, ItemName, colLNCircleItem,
                          {cboLPS_LN_Circle_ItemName, LN_Circle_Key2, LN_Circle_JName, 4,
                           &FrmLPSet_LN::LPSet_LN_Circle_Display});
}

bool FrmLPSet_LN::cboLPS_LN_Picture_ItemName_Check(QString &ItemName)
{
    return itemNameCheck(*this, ItemName, colLNPictureItem,
                          {cboLPS_LN_Picture_ItemName, LN_Picture_Key2, LN_Picture_JName, 5,
                           &FrmLPSet_LN::LPSet_LN_Picture_Display});
}

// The eight combos of the item tabs: a pick from the list, or Up, Down and Enter, run the combo's
// check on its text as the user's confirmation; the result only decides what the check showed.
// The style combos edit the tab's chosen item, so they need one.
void FrmLPSet_LN::Combo_Check(platform::ComboBox &combo)
{
    QString text = combo.text();
    const std::pair<platform::ComboBox *, std::function<void()>> names[] = {
        {&cboLPS_LN_String_ItemName, [&] { cboLPS_LN_String_ItemName_Check(text); }},
        {&cboLPS_LN_Line_ItemName, [&] { cboLPS_LN_Line_ItemName_Check(text); }},
        {&cboLPS_LN_Circle_ItemName, [&] { cboLPS_LN_Circle_ItemName_Check(text); }},
        {&cboLPS_LN_Picture_ItemName, [&] { cboLPS_LN_Picture_ItemName_Check(text); }},
    };
    const std::pair<platform::ComboBox *, std::function<void()>> styles[] = {
        {&cboLPS_LN_Line_DrawStyle, [&] { cboLPS_LN_Line_DrawStyle_Check(text, 1); }},
        {&cboLPS_LN_Line_FillStyle, [&] { cboLPS_LN_Line_FillStyle_Check(text, 1); }},
        {&cboLPS_LN_Circle_DrawStyle, [&] { cboLPS_LN_Circle_DrawStyle_Check(text, 1); }},
        {&cboLPS_LN_Circle_FillStyle, [&] { cboLPS_LN_Circle_FillStyle_Check(text, 1); }},
    };
    for (const auto &[box, check] : names)
        if (box == &combo)
            check();
    for (const auto &[box, check] : styles)
        if (box == &combo && itemChosen(combo, true))
            check();
}

void FrmLPSet_LN::Combo_Click(platform::ComboBox &combo) { Combo_Check(combo); }

void FrmLPSet_LN::Combo_KeyDown(platform::ComboBox &combo, int &KeyCode, int Shift)
{
    (void)Shift;
    if (KeyCode == platform::vbKeyUp || KeyCode == platform::vbKeyDown || KeyCode == platform::vbKeyReturn)
        Combo_Check(combo);
}

} // namespace soltena
