// The designer window: its controls, load, tab switch, OK, Cancel and unload, the display-unit
// options and the refresh buttons. Where each control sits is in FrmLPSet_LN_Layout.cpp.
#include "designer/FrmLPSet_LN.h"

#include <QSignalBlocker>

#include <tuple>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "designer/LPSet_LN.h"
#include "designer/LPSet_LN_ItemRules.h"
#include "formats/LSubPrt.h"
#include "input/FrmLabelDisplay.h"
#include "mainwindow/ParameterToScreen.h"
#include "mainwindow/PendingWork.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/ui/reentry.h"

namespace soltena {

using namespace platform;

namespace {

template <class T, class... A>
void loadArray(ControlArray<T> &array, int first, int last, A &&...args)
{
    for (int i = first; i <= last; ++i)
        array.Load(i, args...);
}

// The option buttons of an enumerated field: one for each caption of its list, at its value.
void loadChoices(ControlArray<OptionButton> &options, Frame *frame, const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i)
        options.Load(i, frame, names[i]);
}

} // namespace

bool FrmLPSet_LN::loadPanels()
{
    loadArray(picLPSet_LN, 0, 4, this);
    return true;
}

FrmLPSet_LN::FrmLPSet_LN()
{
    setWindowTitle(QStringLiteral("印刷フォーマット設定／ネームプレート"));
    tbsLPSet_LN.Add(QStringLiteral("LN_Paper"), QString());
    tbsLPSet_LN.Add(QStringLiteral("LN_String"), QStringLiteral("文字列"));
    tbsLPSet_LN.Add(QStringLiteral("LN_Line"), QStringLiteral("線・長方形"));
    tbsLPSet_LN.Add(QStringLiteral("LN_Circle"), QStringLiteral("円・楕円"));
    tbsLPSet_LN.Add(QStringLiteral("LN_Picture"), QStringLiteral("画像"));

    // Output and print order of every item tab.
    const std::tuple<ControlArray<OptionButton> *, Frame *, ControlArray<CommandButton> *, int> heads[] = {
        {&optLPS_LN_String_OutPut, &fraLPS_LN_String_Output, &cmdLPS_LN_String_PrintOrder, 1},
        {&optLPS_LN_Line_OutPut, &fraLPS_LN_Line_Output, &cmdLPS_LN_Line_PrintOrder, 2},
        {&optLPS_LN_Circle_OutPut, &fraLPS_LN_Circle_Output, &cmdLPS_LN_Circle_PrintOrder, 3},
        {&optLPS_LN_Picture_OutPut, &fraLPS_LN_Picture_Output, &cmdLPS_LN_Picture_PrintOrder, 4},
    };
    for (auto [options, frame, order, panel] : heads) {
        loadChoices(*options, frame, LabelPrtOutput_Names());
        order->Load(0, &picLPSet_LN(panel), QStringLiteral("前面へ"));
        order->Load(1, &picLPSet_LN(panel), QStringLiteral("後面へ"));
    }

    QWidget &paper = picLPSet_LN(0);
    loadArray(lblLPS_LN_Left, 0, 1, &paper, QStringLiteral("左端から"));
    loadArray(lblLPS_LN_Top, 0, 1, &paper, QStringLiteral("上端から"));
    loadArray(lblLPS_LN_Width_LastValue, 0, 1, &paper, QStringLiteral("横・・・"));
    loadArray(lblLPS_LN_Height_LastValue, 0, 1, &paper, QStringLiteral("縦・・・"));
    loadChoices(optLPS_LN_DisplayUnit, &fraLPS_LN_DisplayUnit, LabelPrtDisplayUnit_Names());
    loadArray(lblLPS_LN_WidthHeight_Sub, 0, 6, &paper);

    QWidget &strings = picLPSet_LN(1);
    loadChoices(optLPS_LN_String_Pack, &fraLPS_LN_String_Pack, LabelPrtPack_Names());
    lblLPS_LN_String_String.Load(0, &strings, QStringLiteral("先付文字"));
    lblLPS_LN_String_String.Load(1, &strings, QStringLiteral("後付文字"));
    loadArray(txtLPS_LN_String_String, 0, 1, &strings);
    loadArray(lblLPS_LN_String_String_Default, 0, 1, &strings);
    loadArray(lblMouse_StringSet, 0, 2, &strings);
    lblMouse_TxtSet.Load(3, &strings);

    QWidget &lines = picLPSet_LN(2);
    loadChoices(optLPS_LN_Line_BoxF, &fraLPS_LN_Line_BoxF, LabelPrtBoxKind_Names());
    loadArray(picLPS_LN_Line_Color, 0, 1, &lines);
    loadArray(picLPS_LN_Line_Color_Default, 0, 1, &lines);
    cmdLPS_LN_Line_ColorDialog.Load(0, &lines, QStringLiteral("線色の指定..."));
    cmdLPS_LN_Line_ColorDialog.Load(1, &lines, QStringLiteral("内部色指定..."));
    loadArray(txtLPS_LN_Line_X, 0, 1, &lines);
    loadArray(txtLPS_LN_Line_Y, 0, 1, &lines);
    loadArray(lblLPS_LN_Line_X_Default, 0, 1, &lines);
    loadArray(lblLPS_LN_Line_Y_Default, 0, 1, &lines);
    loadArray(lblMouse_LineSet, 0, 2, &lines);

    QWidget &circles = picLPSet_LN(3);
    loadArray(picLPS_LN_Circle_Color, 0, 1, &circles);
    loadArray(picLPS_LN_Circle_Color_Default, 0, 1, &circles);
    cmdLPS_LN_Circle_ColorDialog.Load(0, &circles, QStringLiteral("線色の指定..."));
    cmdLPS_LN_Circle_ColorDialog.Load(1, &circles, QStringLiteral("内部色指定..."));
    loadArray(txtLPS_LN_Circle_CenterXY, 0, 1, &circles);
    loadArray(lblLPS_LN_Circle_CenterXY_Default, 0, 1, &circles);
    loadArray(txtLPS_LN_Circle_AspectXY, 0, 1, &fraLPS_LN_Circle_AspectR);
    loadArray(lblLPS_LN_Circle_AspectXY_Default, 0, 1, &circles);
    loadArray(lblMouse_CircleSet, 0, 2, &circles);

    QWidget &pictures = picLPSet_LN(4);
    loadArray(txtLPS_LN_Picture_X, 0, 1, &pictures);
    loadArray(txtLPS_LN_Picture_Y, 0, 1, &pictures);
    loadArray(lblLPS_LN_Picture_X_Default, 0, 1, &pictures);
    loadArray(lblLPS_LN_Picture_Y_Default, 0, 1, &pictures);
    loadArray(txtLPS_LN_PictureClip_X, 0, 1, &fraLPS_LN_PictureClip);
    loadArray(txtLPS_LN_PictureClip_Y, 0, 1, &fraLPS_LN_PictureClip);
    loadArray(lblLPS_LN_PictureClip_X_Default, 0, 1, &fraLPS_LN_PictureClip);
    loadArray(lblLPS_LN_PictureClip_Y_Default, 0, 1, &fraLPS_LN_PictureClip);
    loadArray(picLPS_LN_Picture, 0, 3, &pictures);

    for (ComboBox *combo : {&cboLPS_LN_Line_DrawStyle, &cboLPS_LN_Circle_DrawStyle})
        for (const QString &name : LabelPrtDrawStyle_Names())
            combo->AddItem(name);
    for (ComboBox *combo : {&cboLPS_LN_Line_FillStyle, &cboLPS_LN_Circle_FillStyle})
        for (const QString &name : LabelPrtFillStyle_Names())
            combo->AddItem(name);

    layOut();
    buildEntryBoxes();
    wireEvents();
}

FrmLPSet_LN::~FrmLPSet_LN()
{
    if (frmLPSet_LN == this)
        frmLPSet_LN = nullptr;
}

void FrmLPSet_LN::wireEvents()
{
    tbsLPSet_LN.Click = [this] { tbsLPSet_LN_Click(); };
    // An item a paper no longer takes names its tab: the keys that step through the tabs go there,
    // or back to the paper, past the tabs that would only refuse for its sake.
    tbsLPSet_LN.StepsPast = [this](int Index) {
        const LNOutOfBounds beyond = LNOutOfBounds_Find();
        return !beyond.key2.isEmpty() && beyond.family != LabelPrtFamily::Paper && Index != 1 &&
               Index != tbsLPSet_LN.indexOf(beyond.tabKey);
    };
    cmdLPS_OK.Click = [this] { cmdLPS_OK_Click(); };
    cmdLPS_Cancel.Click = [this] { cmdLPS_Cancel_Click(); };
    cmdLPS_Cancel.setDiscards(true);
    optLPS_LN_DisplayUnit.Click = [this](int Index) { optLPS_LN_DisplayUnit_Click(Index); };
    cmdLPS_LN_NewData.Click = [this] { cmdLPS_LN_NewData_Click(); };
    cmdLPS_LN_Paper_NewData.Click = [this] { cmdLPS_LN_Paper_NewData_Click(); };

    cmdLPS_LN_String_PrintOrder.Click = [this](int Index) { cmdLPS_LN_String_PrintOrder_Click(Index); };
    cmdLPS_LN_Line_PrintOrder.Click = [this](int Index) { cmdLPS_LN_Line_PrintOrder_Click(Index); };
    cmdLPS_LN_Circle_PrintOrder.Click = [this](int Index) { cmdLPS_LN_Circle_PrintOrder_Click(Index); };
    cmdLPS_LN_Picture_PrintOrder.Click = [this](int Index) { cmdLPS_LN_Picture_PrintOrder_Click(Index); };
    optLPS_LN_String_OutPut.Click = [this](int Index) { optLPS_LN_String_OutPut_Click(Index); };
    optLPS_LN_Line_OutPut.Click = [this](int Index) { optLPS_LN_Line_OutPut_Click(Index); };
    optLPS_LN_Circle_OutPut.Click = [this](int Index) { optLPS_LN_Circle_OutPut_Click(Index); };
    optLPS_LN_Picture_OutPut.Click = [this](int Index) { optLPS_LN_Picture_OutPut_Click(Index); };
    // 出力有 chosen again raises no Click; an item showing it without a print order still needs one.
    int tab = 2;
    for (ControlArray<OptionButton> *options :
         {&optLPS_LN_String_OutPut, &optLPS_LN_Line_OutPut, &optLPS_LN_Circle_OutPut, &optLPS_LN_Picture_OutPut})
        QObject::connect(&(*options)(1), &QAbstractButton::clicked, this, [this, t = tab++] { outputChosenAgain(t); });

    picLPS_LNStringLine_PreView.MouseDown = [this](int b, int s, float x, float y) {
        picLPS_LNStringLine_PreView_MouseDown(b, s, x, y);
    };
    picLPS_LNStringLine_PreView.MouseMove = [this](int b, int s, float x, float y) {
        picLPS_LNStringLine_PreView_MouseMove(b, s, x, y);
    };
    picLPS_LNStringLine_PreView.MouseUp = [this](int b, int s, float x, float y) {
        picLPS_LNStringLine_PreView_MouseUp(b, s, x, y);
    };
    cmdLPS_LN_Undo.Click = [this] { cmdLPS_LN_Undo_Click(); };

    txtLPS_LN_String_String.Change = [this](int Index) { txtLPS_LN_String_String_Change(Index); };
    txtLPS_LN_Picture_Path.DblClick = [this] { txtLPS_LN_Picture_Path_DblClick(); };

    for (ComboBox *combo : {&cboLPS_LN_String_ItemName, &cboLPS_LN_Line_ItemName, &cboLPS_LN_Circle_ItemName,
                            &cboLPS_LN_Picture_ItemName, &cboLPS_LN_Line_DrawStyle, &cboLPS_LN_Line_FillStyle,
                            &cboLPS_LN_Circle_DrawStyle, &cboLPS_LN_Circle_FillStyle}) {
        combo->Click = [this, combo] { Combo_Click(*combo); };
        combo->KeyDown = [this, combo](int &KeyCode, int Shift) { Combo_KeyDown(*combo, KeyCode, Shift); };
    }
    cmdLPS_LN_Line_ColorDialog.Click = [this](int Index) { cmdLPS_LN_Line_ColorDialog_Click(Index); };
    cmdLPS_LN_Circle_ColorDialog.Click = [this](int Index) { cmdLPS_LN_Circle_ColorDialog_Click(Index); };
    cmdLPS_LN_String_FontDialog.Click = [this] { cmdLPS_LN_String_FontDialog_Click(); };
    cmdLPS_LN_Picture_PathDialog.Click = [this] { cmdLPS_LN_Picture_PathDialog_Click(); };
    lblLPS_LN_Picture_Path.Click = [this] { lblLPS_LN_Picture_Path_Click(); };
    cmdLPS_LN_Picture_PathDelete.Click = [this] { cmdLPS_LN_Picture_PathDelete_Click(); };
    chkLPS_LN_Picture_XY_DifferentRatio.Click = [this] { chkLPS_LN_Picture_XY_DifferentRatio_Click(); };
    chkLPS_LN_PictureClip_Use.Click = [this] { chkLPS_LN_PictureClip_Use_Click(); };
    optLPS_LN_Line_BoxF.Click = [this](int Index) { optLPS_LN_Line_BoxF_Click(Index); };
    optLPS_LN_String_Pack.Click = [this](int Index) { optLPS_LN_String_Pack_Click(Index); };
}

void FrmLPSet_LN::Form_Load()
{
    LclsLabelPrtini_LN_Obj_Copy();
    picLPS_LN_Picture_Load();
    outputSources.picLPS_LNStringLine_PreView = &picLPS_LNStringLine_PreView;

    const int kind = LN_Kind();
    QString title;
    if (CurrentPaperKubun == QLatin1String("1")) {
        title = QStringLiteral("印刷フォーマット設定／ネームプレート");
        tbsLPSet_LN.setCaption(QStringLiteral("LN_Paper"), QStringLiteral("ﾈｰﾑﾌﾟﾚｰﾄ用紙・長さの単位"));
        lblLPS_LN_LeftTop.setText(QStringLiteral("用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄの位置"));
    } else {
        title = QStringLiteral("印刷フォーマット設定／ラベル");
        tbsLPSet_LN.setCaption(QStringLiteral("LN_Paper"), QStringLiteral("ラベル用紙・長さの単位"));
        lblLPS_LN_LeftTop.setText(QStringLiteral("用紙内の先頭ラベルの位置"));
    }
    // Named by the format in use, not the display window's choice, which without a patient is the next one's.
    if (!IndividualFormatInUse())
        title += QStringLiteral("     ") + CommonFileLabelPrtIni;
    else
        title += QStringLiteral("     「個別フォーマット」を表示しています");
    setWindowTitle(title);

    const QWidget *previews[] = {&picLPS_LNPaper_PreView, &picLPS_LNStringLine_PreView, &picLPS_LN_Picture_PreView};
    for (int i = 0; i < 3; ++i) {
        LNPreViewArea[i * 3] = CLng(Width(*previews[i]));
        LNPreViewArea[i * 3 + 1] = CLng(Height(*previews[i]));
        LNPreViewArea[i * 3 + 2] = CLng(Left(*previews[i]));
    }

    cboLPS_LN_String_ItemName_Set();
    cboLPS_LN_Line_ItemName_Set();
    cboLPS_LN_Circle_ItemName_Set();
    cboLPS_LN_Picture_ItemName_Set();
    auto fill = [](ComboBox &combo, const auto &list) {
        combo.Clear();
        for (const auto &[key, item] : list)
            combo.AddItem(item->JName);
    };
    fill(cboLPS_LN_String_ItemName, colLNStringItem);
    fill(cboLPS_LN_Line_ItemName, colLNLineItem);
    fill(cboLPS_LN_Circle_ItemName, colLNCircleItem);
    fill(cboLPS_LN_Picture_ItemName, colLNPictureItem);
    // A format written elsewhere may hold a value no drawing can take: the designer opens on that
    // item and runs the tabs' checks as at its first opening, so their refusal is shown and the
    // item is mended before anything is taken from it.
    const LNOutOfBounds outOfBounds = LNOutOfBounds_Find();
    if (!outOfBounds.key2.isEmpty()) {
        LN_TabKey[kind] = outOfBounds.tabKey;
        LNTabIndex = 0;
        const std::pair<const char *, std::array<QString, 3> *> keys[] = {
            {"LN_String", &LN_String_Key2}, {"LN_Line", &LN_Line_Key2},
            {"LN_Circle", &LN_Circle_Key2}, {"LN_Picture", &LN_Picture_Key2}};
        for (const auto &[tabKey, key2] : keys)
            if (outOfBounds.tabKey == QLatin1String(tabKey))
                (*key2)[kind] = outOfBounds.key2;
    }
    // The item remembered is found by its code: a caption renamed on the parameter screen since
    // then shows under its new name.
    auto nameOf = [](const auto &list, const QString &key2, const QString &remembered) {
        for (const auto &[key, item] : list)
            if (item->LP_Key2 == key2)
                return item->JName;
        return remembered;
    };
    const std::pair<ComboBox *, QString> remembered[] = {
        {&cboLPS_LN_String_ItemName, nameOf(colLNStringItem, LN_String_Key2[kind], LN_String_JName[kind])},
        {&cboLPS_LN_Line_ItemName, nameOf(colLNLineItem, LN_Line_Key2[kind], LN_Line_JName[kind])},
        {&cboLPS_LN_Circle_ItemName, nameOf(colLNCircleItem, LN_Circle_Key2[kind], LN_Circle_JName[kind])},
        {&cboLPS_LN_Picture_ItemName, nameOf(colLNPictureItem, LN_Picture_Key2[kind], LN_Picture_JName[kind])},
    };
    for (const auto &[combo, name] : remembered) {
        combo->setText(name);
        Combo_Click(*combo);
    }

    LPSet_LN_Paper_Display();
    LPSet_LNPaper_PreView_Display();

    // The remembered tab is shown as a click on it shows it, also when the strip already has it.
    const int tab = tbsLPSet_LN.indexOf(LN_TabKey[kind]);
    if (tab == 0 || tab == tbsLPSet_LN.selectedIndex())
        tbsLPSet_LN_Click();
    else
        tbsLPSet_LN.select(tab);
    LNTabIndex = int16_t(tbsLPSet_LN.selectedIndex());
}

void FrmLPSet_LN::Form_Unload(int &Cancel)
{
    if (unloaded_)
        return;
    // Closing the window while a handler lets events run would leave that handler without its
    // working items; the window stays until the handler is done.
    if (handlerRunning_) {
        Cancel = 1;
        return;
    }
    unloaded_ = true;
    LclsLN_String_Item_Set(0, {}, {});
    LclsLN_Line_Item_Set(0, {}, {});
    LclsLN_Circle_Item_Set(0, {}, {});
    LclsLN_Picture_Item_Set(0, {}, {});
    LabelPrtini_Paper_Copy(0);
    LabelPrtini_String_Copy(0);
    LabelPrtini_Line_Copy(0);
    LabelPrtini_Circle_Copy(0);
    LabelPrtini_Picture_Copy(0);
    LabelPrtini_PrintOrder_Copy(0, CurrentPaperKubun);
    if (outputSources.picLPS_LNStringLine_PreView == &picLPS_LNStringLine_PreView)
        outputSources.picLPS_LNStringLine_PreView = nullptr;
}

namespace {

// A field beyond its bounds as the clerk finds it: 「tab」の「item」の「field」 (the paper's without an item).
QString outOfBoundsName(const FrmLPSet_LN &w, const LNOutOfBounds &beyond)
{
    QString name = QStringLiteral("「") + w.tbsLPSet_LN.tabText(w.tbsLPSet_LN.indexOf(beyond.tabKey) - 1) +
                   QStringLiteral("」の「");
    if (beyond.family != LabelPrtFamily::Paper)
        name += beyond.name + QStringLiteral("」の「");
    return name + LNFieldCaption(beyond.family, beyond.field) + QStringLiteral("」");
}

// Item tab `tab` (2-5) shows the item listed as `name`, as a pick from its list shows it.
void showItem(FrmLPSet_LN &w, int tab, const QString &name)
{
    ComboBox *const combos[] = {&w.cboLPS_LN_String_ItemName, &w.cboLPS_LN_Line_ItemName, &w.cboLPS_LN_Circle_ItemName,
                                &w.cboLPS_LN_Picture_ItemName};
    ComboBox &combo = *combos[tab - 2];
    combo.setText(name);
    w.Combo_Click(combo);
}

} // namespace

bool FrmLPSet_LN::tabChecks(int goingTo)
{
    // In tab order: paper 1, strings 2, lines 3, circles 4, pictures 5. A tab whose own fields
    // fail can still be gone to, to mend them, and is not checked on the way from another: its boxes
    // say what they refuse as the clerk mends them, one box at a time. (Opening, with no tab shown
    // yet, it is checked, so that a format read with a value beyond its bound says so at once.) Any
    // other failing tab keeps the user where he is. (A new format's paper has no label counts yet,
    // and the paper tab is where they are set.)
    const auto checkedOnTheWay = [&](int tab) { return tab != goingTo || LNTabIndex < 1; };
    const std::function<bool()> checks[] = {
        [this] { return LPSet_LN_Paper_Check(0); },   [this] { return LPSet_LN_String_Check(0); },
        [this] { return LPSet_LN_Line_Check(0); },    [this] { return LPSet_LN_Circle_Check(0); },
        [this] { return LPSet_LN_Picture_Check(0); },
    };
    if (checkedOnTheWay(1) && !checks[0]() && goingTo != 1)
        return false;
    // A paper that no longer takes an item of another tab (a line wider than the new label) names
    // that item, and the clerk may go to its tab, which opens on it, or back to the paper; no other
    // page, since the tab's own check would refuse the item without naming it. OK checks the
    // whole working copy after the tabs.
    int beyondTab = 0;
    if (goingTo != 0) {
        const LNOutOfBounds beyond = LNOutOfBounds_Find();
        if (!beyond.key2.isEmpty() && beyond.family != LabelPrtFamily::Paper) {
            beyondTab = tbsLPSet_LN.indexOf(beyond.tabKey);
            if (goingTo != beyondTab && goingTo != 1) {
                NoticeBox(outOfBoundsName(*this, beyond) + QStringLiteral("が、用紙の設定に対して扱える範囲を超えています。") + CrLf +
                          QStringLiteral("「") + tbsLPSet_LN.tabText(beyondTab - 1) +
                          QStringLiteral("」タブでその項目を直すか、用紙の設定を直して下さい。"));
                return false;
            }
            if (goingTo == beyondTab)
                showItem(*this, beyondTab, beyond.name);
        }
    }
    for (int tab = 2; tab <= 5; ++tab) {
        // Gone back to the paper, the item beyond it is mended there by the paper itself.
        if (!checkedOnTheWay(tab) || (tab == beyondTab && goingTo == 1))
            continue;
        if (!checks[tab - 1]() && tab != goingTo)
            return false;
    }
    return true;
}

void FrmLPSet_LN::tbsLPSet_LN_Click()
{
    const int chosen = tbsLPSet_LN.selectedIndex();
    if (chosen != LNTabIndex && !tabChecks(chosen) && LNTabIndex >= 1 && LNTabIndex <= tbsLPSet_LN.count()) {
        // Back to the tab shown before, which is still the one in front: the focus stays where the
        // check left it (its click again would move it on to the tab's item name).
        const QSignalBlocker quiet(tbsLPSet_LN);
        tbsLPSet_LN.select(LNTabIndex);
        return;
    }
    LNTabIndex = int16_t(chosen);
    LN_TabKey[LN_Kind()] = tbsLPSet_LN.selectedKey();
    for (int i = 0; i < 5; ++i)
        picLPSet_LN(i).setVisible(i == LNTabIndex - 1);
    picLPSet_LN(LNTabIndex - 1).raise();
    cmdLPS_LN_Undo.setEnabled(false);
    if (LNTabIndex >= 2) {
        QWidget &panel = picLPSet_LN(LNTabIndex - 1);
        for (QWidget *shared : {static_cast<QWidget *>(&cmdLPS_LN_Undo), static_cast<QWidget *>(&cmdLPS_LN_NewData),
                                static_cast<QWidget *>(&picLPS_LNStringLine_PreView),
                                static_cast<QWidget *>(&picLPS_LNStringLine_DataSourceDisplay)}) {
            if (shared->parentWidget() != &panel) {
                const QRect place = shared->geometry();
                shared->setParent(&panel);
                shared->setGeometry(place);
                shared->show();
            }
        }
        ComboBox *const combos[] = {&cboLPS_LN_String_ItemName, &cboLPS_LN_Line_ItemName, &cboLPS_LN_Circle_ItemName,
                                    &cboLPS_LN_Picture_ItemName};
        ComboBox &combo = *combos[LNTabIndex - 2];
        if (combo.isVisible())
            combo.SetFocus();
    }
    LPSet_LNPaper_PreView_Display();
    LPSet_LNStringLine_PreView_Display();
}

bool FrmLPSet_LN::eventsRun()
{
    DoEvents();
    return !unloaded_;
}

void FrmLPSet_LN::cmdLPS_OK_Click()
{
    if (!FullAccess()) {
        // A restricted level may look at the format but not change it; OK says so instead of doing nothing.
        NoticeBox(QStringLiteral("現在の利用レベルでは、印刷フォーマットの変更は確定できません。") + CrLf +
                  QStringLiteral("「ｷｬﾝｾﾙ」で画面を閉じて下さい。"));
        return;
    }
    {
        const ReentryGuard guard(handlerRunning_);
        if (!guard || !eventsRun() || !tabChecks() || !eventsRun())
            return;
        // The tabs check the items they show; the whole working copy is checked against its paper,
        // so a paper change that puts an item shown nowhere beyond its bounds is not taken, and
        // nothing the designer takes is refused when it is stored and read again.
        if (const LNOutOfBounds beyond = LNOutOfBounds_Find(); !beyond.key2.isEmpty()) {
            NoticeBox(outOfBoundsName(*this, beyond) + QStringLiteral("が、用紙の設定に対して扱える範囲を超えています。") + CrLf +
                      QStringLiteral("その項目か用紙の設定を直して下さい。"));
            return;
        }
        LclsLabelPrtini_LN_Obj_Renew();
        // Fields left changed are work of the format's own kind until it is saved or let go.
        if (colLabelPrtRenew.Count() > 0)
            FormatChange_Record();
        LabelPrtini_PrintOrder_Make();
        FormatPictureLoad_Sub(CurrentPaperKubun);
        if (!eventsRun())
            return;
        OutputSuIni_Set();
        ParameterToScreen_Sub();
        CurrentViewScale_Sub(CInt(Val(CurrentPaperKubun)));
        if (CurrentPaperKubun == QLatin1String("1")) {
            CurrentViewNamePlate_Sub();
        } else {
            CurrentViewSignature.clear();
            CurrentViewLabel_Sub();
        }
    }
    // Done: the window's own close is no longer one delivered meanwhile.
    Unload();
}

void FrmLPSet_LN::cmdLPS_Cancel_Click()
{
    // A Cancel delivered while OK or a check lets events run would pull the working items away from it.
    if (!handlerRunning_)
        Unload();
}

void FrmLPSet_LN::optLPS_LN_DisplayUnit_Click(int Index)
{
    if (!LNClickF.DisplayUnit)
        return;
    const int kind = LN_Kind();
    colLabelPrtPaperLN.Item(CurrentPaperKubun + QStringLiteral("00"))->DisplayUnit = int16_t(Index);
    LPSet_LN_Paper_Display();
    LPSet_LN_String_Display(LN_String_Key2[kind]);
    LPSet_LN_Line_Display(LN_Line_Key2[kind]);
    LPSet_LN_Circle_Display(LN_Circle_Key2[kind]);
    LPSet_LN_Picture_Display(LN_Picture_Key2[kind]);
}

void FrmLPSet_LN::cmdLPS_LN_NewData_Click()
{
    const QString key = tbsLPSet_LN.selectedKey();
    if (key == QLatin1String("LN_String"))
        LPSet_LN_String_Check(0);
    else if (key == QLatin1String("LN_Line"))
        LPSet_LN_Line_Check(0);
    else if (key == QLatin1String("LN_Circle"))
        LPSet_LN_Circle_Check(0);
    else if (key == QLatin1String("LN_Picture"))
        LPSet_LN_Picture_Check(0);
    LPSet_LNStringLine_PreView_Display();
}

void FrmLPSet_LN::cmdLPS_LN_Paper_NewData_Click()
{
    LPSet_LN_Paper_Check(0);
    LPSet_LNPaper_PreView_Display();
}

} // namespace soltena
