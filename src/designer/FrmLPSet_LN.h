#pragma once
// The format designer: one paper kind of the loaded print format edited on working copies, in five
// tabs (paper, strings, lines and rectangles, circles and ellipses, pictures), with a sheet preview,
// an item preview drawn in print order that can be drawn on with the mouse, undo of the last change
// of position and size, and print-order editing. OK folds the copies into the loaded format.
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "formats/LclsLabelPrtini.h"
#include "platform/ui/forms.h"
#include "platform/print/picture.h"
#include "platform/ui/ui.h"

namespace soltena {

// A hidden picture box that holds a loaded picture for the item preview to paint from.
class PictureHolderBox : public platform::PictureBoxControl {
public:
    explicit PictureHolderBox(QWidget *parent) : platform::PictureBoxControl(parent) {}
    platform::Picture Picture;
    // The item's file is there but cannot be used as a picture (left empty for that reason).
    bool unreadable = false;
    // The item's file is a picture too large to decode here: a size, not a broken file.
    bool tooLarge = false;
};

class FrmLPSet_LN : public platform::Form {
public:
    FrmLPSet_LN();
    ~FrmLPSet_LN() override;

    // ---- Window ----
    platform::TabStrip tbsLPSet_LN{this};
    // One panel per tab: 0 paper, 1 strings, 2 lines, 3 circles, 4 pictures.
    platform::ControlArray<platform::PictureBoxControl> picLPSet_LN;

private:
    bool panelsLoaded_ = loadPanels();

public:
    platform::CommandButton cmdLPS_OK{this, QStringLiteral("ＯＫ")};
    platform::CommandButton cmdLPS_Cancel{this, QStringLiteral("ｷｬﾝｾﾙ")};

    // Shared by the item tabs; the tab switch moves them onto the panel shown.
    platform::PictureBoxControl picLPS_LNStringLine_PreView{&picLPSet_LN(1)};
    platform::PictureBoxControl picLPS_LNStringLine_DataSourceDisplay{&picLPSet_LN(1)};
    platform::CommandButton cmdLPS_LN_Undo{&picLPSet_LN(1), QStringLiteral("元に戻す")};
    platform::CommandButton cmdLPS_LN_NewData{&picLPSet_LN(1), QStringLiteral("最新の情報に更新")};

    // ---- Paper tab ----
    platform::Label lblLPS_LN_LastValue{&picLPSet_LN(0), QStringLiteral("設定値")};
    platform::Label lblLPS_LN_DefaultValue{&picLPSet_LN(0), QStringLiteral("初期値")};
    platform::Label lblLPS_LN_LeftTop{&picLPSet_LN(0)};
    platform::ControlArray<platform::Label> lblLPS_LN_Left, lblLPS_LN_Top;
    platform::Label lblLPS_LN_WidthHeight{&picLPSet_LN(0), QStringLiteral("１枚の横ｻｲｽﾞ・縦ｻｲｽﾞ　※１")};
    platform::ControlArray<platform::Label> lblLPS_LN_Width_LastValue, lblLPS_LN_Height_LastValue;
    platform::Label lblLPS_LN_InsideWidthHeight{&picLPSet_LN(0), QStringLiteral("隣のラベルとの隙間　   ※２")};
    platform::Label lblLPS_LN_YokoTateSu{&picLPSet_LN(0), QStringLiteral("横並び枚数・縦並び枚数")};
    platform::TextBox txtLPS_LN_Left{&picLPSet_LN(0)};
    platform::TextBox txtLPS_LN_Top{&picLPSet_LN(0)};
    platform::TextBox txtLPS_LN_Width{&picLPSet_LN(0)};
    platform::TextBox txtLPS_LN_Height{&picLPSet_LN(0)};
    platform::TextBox txtLPS_LN_WidthGap{&picLPSet_LN(0)};
    platform::TextBox txtLPS_LN_HeightGap{&picLPSet_LN(0)};
    platform::TextBox txtLPS_LN_YokoSu{&picLPSet_LN(0)};
    platform::TextBox txtLPS_LN_TateSu{&picLPSet_LN(0)};
    platform::Label lblLPS_LN_Left_Default{&picLPSet_LN(0)};
    platform::Label lblLPS_LN_Top_Default{&picLPSet_LN(0)};
    platform::Label lblLPS_LN_Width_Default{&picLPSet_LN(0)};
    platform::Label llblLPS_LN_Height_Default{&picLPSet_LN(0)};
    platform::Label lblLPS_LN_InsideWidth_Default{&picLPSet_LN(0)};
    platform::Label lblLPS_LN_InsideHeight_Default{&picLPSet_LN(0)};
    platform::Label lblLPS_LN_YokoSu_Default{&picLPSet_LN(0)};
    platform::Label lblLPS_LN_TateSu_Default{&picLPSet_LN(0)};
    platform::Frame fraLPS_LN_DisplayUnit{&picLPSet_LN(0), QStringLiteral("長さの単位")};
    platform::ControlArray<platform::OptionButton> optLPS_LN_DisplayUnit;
    platform::Label lblLPS_LN_DisplayUnit_DefaultValue{&picLPSet_LN(0), QStringLiteral("初期値")};
    platform::Label lblLPS_LN_DisplayUnit_Default{&picLPSet_LN(0)};
    platform::CommandButton cmdLPS_LN_Paper_NewData{&picLPSet_LN(0), QStringLiteral("最新の情報に更新")};
    platform::Label lblLPS_LN_PreView{&picLPSet_LN(0), QStringLiteral("プレビュー")};
    platform::PictureBoxControl picLPS_LNPaper_PreView{&picLPSet_LN(0)};
    platform::ControlArray<platform::Label> lblLPS_LN_WidthHeight_Sub;

    // ---- String tab ----
    platform::ComboBox cboLPS_LN_String_ItemName{&picLPSet_LN(1)};
    platform::Frame fraLPS_LN_String_Output{&picLPSet_LN(1), QStringLiteral("出力有無")};
    platform::ControlArray<platform::OptionButton> optLPS_LN_String_OutPut;
    platform::Label lblLPS_LN_String_Output_Default{&picLPSet_LN(1)};
    platform::ControlArray<platform::CommandButton> cmdLPS_LN_String_PrintOrder;
    platform::Label lblLPS_LN_String_PrintOrder{&picLPSet_LN(1), QStringLiteral("描画順序")};
    platform::Label lblLPS_LN_String_PrintOrder_LastValue{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_PrintOrder_Default{&picLPSet_LN(1)};
    platform::CommandButton cmdLPS_LN_String_FontDialog{&picLPSet_LN(1), QStringLiteral("フォントの指定...")};
    platform::Label lblLPS_LN_String_Font_LastValue{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Style_LastValue{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Size_LastValue{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Strikethru_LastValue{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Underline_LastValue{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_ForeColor_LastValue{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Font_Default{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Style_Default{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Size_Default{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Strikethru_Default{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Underline_Default{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_ForeColor_Default{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_LeftTop{&picLPSet_LN(1), QStringLiteral("出力位置")};
    platform::TextBox txtLPS_LN_String_Left{&picLPSet_LN(1)};
    platform::TextBox txtLPS_LN_String_Top{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Left_Default{&picLPSet_LN(1)};
    platform::Label lblLPS_LN_String_Top_Default{&picLPSet_LN(1)};
    platform::Frame fraLPS_LN_String_Pack{&picLPSet_LN(1), QStringLiteral("指定位置からの出力方向")};
    platform::ControlArray<platform::OptionButton> optLPS_LN_String_Pack;
    platform::Label lblLPS_LN_String_Pack_Default{&picLPSet_LN(1)};
    platform::ControlArray<platform::Label> lblLPS_LN_String_String;
    platform::ControlArray<platform::TextBox> txtLPS_LN_String_String;
    platform::ControlArray<platform::Label> lblLPS_LN_String_String_Default;
    platform::ControlArray<platform::Label> lblMouse_StringSet; // 0 to 2
    platform::ControlArray<platform::Label> lblMouse_TxtSet;    // 3

    // ---- Line tab ----
    platform::ComboBox cboLPS_LN_Line_ItemName{&picLPSet_LN(2)};
    platform::Frame fraLPS_LN_Line_Output{&picLPSet_LN(2), QStringLiteral("出力有無")};
    platform::ControlArray<platform::OptionButton> optLPS_LN_Line_OutPut;
    platform::Label lblLPS_LN_Line_Output_Default{&picLPSet_LN(2)};
    platform::ControlArray<platform::CommandButton> cmdLPS_LN_Line_PrintOrder;
    platform::Label lblLPS_LN_Line_PrintOrder{&picLPSet_LN(2), QStringLiteral("描画順序")};
    platform::Label lblLPS_LN_Line_PrintOrder_LastValue{&picLPSet_LN(2)};
    platform::Label lblLPS_LN_Line_PrintOrder_Default{&picLPSet_LN(2)};
    platform::Frame fraLPS_LN_Line_BoxF{&picLPSet_LN(2), QStringLiteral("線／長方形")};
    platform::ControlArray<platform::OptionButton> optLPS_LN_Line_BoxF;
    platform::Label lblLPS_LN_Line_BoxF_Default{&picLPSet_LN(2)};
    platform::TextBox txtLPS_LN_Line_DrawWidth{&picLPSet_LN(2)};
    platform::Label lblLPS_LN_Line_DrawWidth_Default{&picLPSet_LN(2)};
    platform::ComboBox cboLPS_LN_Line_DrawStyle{&picLPSet_LN(2)};
    platform::Label lblLPS_LN_Line_DrawStyle_Default{&picLPSet_LN(2)};
    platform::ComboBox cboLPS_LN_Line_FillStyle{&picLPSet_LN(2)};
    platform::Label lblLPS_LN_Line_FillStyle_Default{&picLPSet_LN(2)};
    platform::ControlArray<platform::PictureBoxControl> picLPS_LN_Line_Color, picLPS_LN_Line_Color_Default;
    platform::ControlArray<platform::CommandButton> cmdLPS_LN_Line_ColorDialog;
    platform::ControlArray<platform::TextBox> txtLPS_LN_Line_X, txtLPS_LN_Line_Y;
    platform::ControlArray<platform::Label> lblLPS_LN_Line_X_Default, lblLPS_LN_Line_Y_Default;
    platform::ControlArray<platform::Label> lblMouse_LineSet;

    // ---- Circle tab ----
    platform::ComboBox cboLPS_LN_Circle_ItemName{&picLPSet_LN(3)};
    platform::Frame fraLPS_LN_Circle_Output{&picLPSet_LN(3), QStringLiteral("出力有無")};
    platform::ControlArray<platform::OptionButton> optLPS_LN_Circle_OutPut;
    platform::Label lblLPS_LN_Circle_Output_Default{&picLPSet_LN(3)};
    platform::ControlArray<platform::CommandButton> cmdLPS_LN_Circle_PrintOrder;
    platform::Label lblLPS_LN_Circle_PrintOrder{&picLPSet_LN(3), QStringLiteral("描画順序")};
    platform::Label lblLPS_LN_Circle_PrintOrder_LastValue{&picLPSet_LN(3)};
    platform::Label lblLPS_LN_Circle_PrintOrder_Default{&picLPSet_LN(3)};
    platform::TextBox txtLPS_LN_Circle_DrawWidth{&picLPSet_LN(3)};
    platform::Label lblLPS_LN_Circle_DrawWidth_Default{&picLPSet_LN(3)};
    platform::ComboBox cboLPS_LN_Circle_DrawStyle{&picLPSet_LN(3)};
    platform::Label lblLPS_LN_Circle_DrawStyle_Default{&picLPSet_LN(3)};
    platform::ComboBox cboLPS_LN_Circle_FillStyle{&picLPSet_LN(3)};
    platform::Label lblLPS_LN_Circle_FillStyle_Default{&picLPSet_LN(3)};
    platform::ControlArray<platform::PictureBoxControl> picLPS_LN_Circle_Color, picLPS_LN_Circle_Color_Default;
    platform::ControlArray<platform::CommandButton> cmdLPS_LN_Circle_ColorDialog;
    platform::ControlArray<platform::TextBox> txtLPS_LN_Circle_CenterXY;
    platform::ControlArray<platform::Label> lblLPS_LN_Circle_CenterXY_Default;
    platform::TextBox txtLPS_LN_Circle_Radius{&picLPSet_LN(3)};
    platform::Label lblLPS_LN_Circle_Radius_Default{&picLPSet_LN(3)};
    platform::Frame fraLPS_LN_Circle_AspectR{&picLPSet_LN(3), QStringLiteral("アスペクト比（縦/横）")};
    platform::ControlArray<platform::TextBox> txtLPS_LN_Circle_AspectXY;
    platform::ControlArray<platform::Label> lblLPS_LN_Circle_AspectXY_Default;
    platform::ControlArray<platform::Label> lblMouse_CircleSet;

    // ---- Picture tab ----
    platform::ComboBox cboLPS_LN_Picture_ItemName{&picLPSet_LN(4)};
    platform::Frame fraLPS_LN_Picture_Output{&picLPSet_LN(4), QStringLiteral("出力有無")};
    platform::ControlArray<platform::OptionButton> optLPS_LN_Picture_OutPut;
    platform::Label lblLPS_LN_Picture_Output_Default{&picLPSet_LN(4)};
    platform::ControlArray<platform::CommandButton> cmdLPS_LN_Picture_PrintOrder;
    platform::Label lblLPS_LN_Picture_PrintOrder{&picLPSet_LN(4), QStringLiteral("描画順序")};
    platform::Label lblLPS_LN_Picture_PrintOrder_LastValue{&picLPSet_LN(4)};
    platform::Label lblLPS_LN_Picture_PrintOrder_Default{&picLPSet_LN(4)};
    platform::Label lblLPS_LN_Picture_Path{&picLPSet_LN(4), QStringLiteral("パス")};
    platform::TextBox txtLPS_LN_Picture_Path{&picLPSet_LN(4)};
    platform::CommandButton cmdLPS_LN_Picture_PathDialog{&picLPSet_LN(4), QStringLiteral("画像パスの指定...")};
    platform::CommandButton cmdLPS_LN_Picture_PathDelete{&picLPSet_LN(4), QStringLiteral("画像パスの削除...")};
    platform::ControlArray<platform::TextBox> txtLPS_LN_Picture_X, txtLPS_LN_Picture_Y;
    platform::ControlArray<platform::Label> lblLPS_LN_Picture_X_Default, lblLPS_LN_Picture_Y_Default;
    platform::TextBox txtLPS_LN_Picture_X_Ratio{&picLPSet_LN(4)};
    platform::TextBox txtLPS_LN_Picture_Y_Ratio{&picLPSet_LN(4)};
    platform::Label lblLPS_LN_Picture_X_Ratio_Default{&picLPSet_LN(4)};
    platform::Label lblLPS_LN_Picture_Y_Ratio_Default{&picLPSet_LN(4)};
    platform::CheckBox chkLPS_LN_Picture_XY_DifferentRatio{&picLPSet_LN(4), QStringLiteral("縦/横の比率を保持しない")};
    platform::Label lblLPS_LN_Picture_XY_DifferentRatio_Default{&picLPSet_LN(4)};
    platform::Frame fraLPS_LN_PictureClip{&picLPSet_LN(4), QStringLiteral("クリッピング領域")};
    platform::CheckBox chkLPS_LN_PictureClip_Use{&fraLPS_LN_PictureClip, QStringLiteral("クリッピング領域を使う")};
    platform::Label lblLPS_LN_PictureClip{&fraLPS_LN_PictureClip, QStringLiteral("開始点(X , Y)")};
    platform::ControlArray<platform::TextBox> txtLPS_LN_PictureClip_X, txtLPS_LN_PictureClip_Y;
    platform::ControlArray<platform::Label> lblLPS_LN_PictureClip_X_Default, lblLPS_LN_PictureClip_Y_Default;
    platform::PictureBoxControl picLPS_LN_Picture_PreView{&picLPSet_LN(4)};
    platform::Label lblLPS_LN_Picture_PreView_Ratio{&picLPSet_LN(4), QStringLiteral("表示倍率 ???%")};
    // The notice over the thumbnail when the picture file is missing.
    platform::Label txtLPS_LN_Picture_PreView_Error{&picLPSet_LN(4)};
    // Hidden holders of the pictures of items 90 to 93.
    platform::ControlArray<PictureHolderBox> picLPS_LN_Picture;
    platform::Label lblMouse_Picture{&picLPSet_LN(4), QStringLiteral("※ マウスによる設定が可能です　（微調整は数値で）")};

    // ---- Window events ----
    void Form_Load();
    void Form_Unload(int &Cancel) override;
    void tbsLPSet_LN_Click();
    void cmdLPS_OK_Click();
    void cmdLPS_Cancel_Click();
    void optLPS_LN_DisplayUnit_Click(int Index);
    void cmdLPS_LN_NewData_Click();
    void cmdLPS_LN_Paper_NewData_Click();

    // ---- Paper tab ----
    bool txtLPS_LN_Left_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_Top_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_Width_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_Height_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_WidthGap_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_HeightGap_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_YokoSu_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_TateSu_Check(QString &Text, int16_t Flag);
    bool LPSet_LN_Paper_Check(int16_t Flag);
    QString optLPS_LN_DisplayUnit_Get() const;
    void LPSet_LNPaper_PreView_Display();
    void LPSet_LN_Paper_Display();

    // ---- Item preview ----
    void LPSet_LNStringLine_PreView_Display();
    void picLPS_LNStringLine_DataSourceDisplay_Set(int16_t &Mode);
    // The value a string item shows between its prefix and suffix in the preview's data mode
    // (PreViewDataMode): the open patient's data or the item's caption; false for a code that
    // shows nothing in the designed kind.
    bool LPSet_LN_StringValue_Get(int ItemCode, QString &Value) const;

    // ---- Print order ----
    void LPSet_LN_PrintOrder_Renew(int16_t PrintOrderOp, int16_t Slot, const QString &ItemCode);
    void LPSet_LN_PrintOrder_Set(const QString &ItemCode, const QString &LN_PrintOrder);
    void cmdLPS_LN_String_PrintOrder_Click(int Index);
    void cmdLPS_LN_Line_PrintOrder_Click(int Index);
    void cmdLPS_LN_Circle_PrintOrder_Click(int Index);
    void cmdLPS_LN_Picture_PrintOrder_Click(int Index);
    void optLPS_LN_String_OutPut_Click(int Index);
    void optLPS_LN_Line_OutPut_Click(int Index);
    void optLPS_LN_Circle_OutPut_Click(int Index);
    void optLPS_LN_Picture_OutPut_Click(int Index);

    // ---- Drawing on the preview and undo ----
    void picLPS_LNStringLine_PreView_MouseDown(int Button, int Shift, float X, float Y);
    void picLPS_LNStringLine_PreView_MouseMove(int Button, int Shift, float X, float Y);
    void picLPS_LNStringLine_PreView_MouseUp(int Button, int Shift, float X, float Y);
    void cmdLPS_LN_Undo_Click();
    void cmdLPS_LN_Undo_Clear(int16_t TabIndex);

    // ---- Entry boxes ----
    // One entry box (or member of a pair): its check and its neighbours in the tab's chain.
    struct EntryBox {
        platform::TextBox *box;
        int index; // -1 for a box that is no pair member
        std::function<bool(QString &Text, int16_t Flag)> check;
        platform::TextBox *up = nullptr;   // null: the focus stays
        platform::TextBox *down = nullptr; // null: the focus stays
        bool downWhenEnabled = false;      // Down and Enter move only when the next box is enabled
    };
    const std::vector<EntryBox> &entryBoxes() const { return entries_; }
    void EntryBox_GotFocus(const EntryBox &e);
    void EntryBox_KeyDown(const EntryBox &e, int &KeyCode, int Shift);
    void EntryBox_Validate(const EntryBox &e, bool &Cancel);
    void txtLPS_LN_String_String_Change(int Index);
    void txtLPS_LN_Picture_Path_DblClick();
    // The path typed into the picture path box, checked and taken as a file chosen in the dialog is.
    bool txtLPS_LN_Picture_Path_Typed();

    // ---- Combo boxes, dialogs and option controls ----
    // The eight combo boxes share one pattern: a click, or Up, Down and Enter, run the combo's check.
    void Combo_Check(platform::ComboBox &combo);
    void Combo_Click(platform::ComboBox &combo);
    void Combo_KeyDown(platform::ComboBox &combo, int &KeyCode, int Shift);
    void cmdLPS_LN_Line_ColorDialog_Click(int Index);
    void cmdLPS_LN_Circle_ColorDialog_Click(int Index);
    void cmdLPS_LN_String_FontDialog_Click();
    void cmdLPS_LN_Picture_PathDialog_Click();
    void lblLPS_LN_Picture_Path_Click();
    void cmdLPS_LN_Picture_PathDelete_Click();
    void chkLPS_LN_Picture_XY_DifferentRatio_Click();
    void chkLPS_LN_PictureClip_Use_Click();
    void optLPS_LN_Line_BoxF_Click(int Index);
    void optLPS_LN_String_Pack_Click(int Index);

    // ---- Item tabs: displays, checks and selections ----
    bool cboLPS_LN_String_ItemName_Check(QString &ItemName);
    bool cboLPS_LN_Line_ItemName_Check(QString &ItemName);
    bool cboLPS_LN_Circle_ItemName_Check(QString &ItemName);
    bool cboLPS_LN_Picture_ItemName_Check(QString &ItemName);
    void LPSet_LN_String_Display(const QString &Key2);
    void LPSet_LN_Line_Display(const QString &Key2);
    void LPSet_LN_Circle_Display(const QString &Key2);
    void LPSet_LN_Picture_Display(const QString &Key2);
    bool LPSet_LN_String_Check(int16_t Flag);
    bool LPSet_LN_Line_Check(int16_t Flag);
    bool LPSet_LN_Circle_Check(int16_t Flag);
    bool LPSet_LN_Picture_Check(int16_t Flag);
    bool txtLPS_LN_String_Left_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_String_Top_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_String_String_Check(QString &Text, int16_t Index, int16_t Flag);
    bool txtLPS_LN_Line_DrawWidth_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_Line_X_Check(QString &Text, int16_t Index, int16_t Flag);
    bool txtLPS_LN_Line_Y_Check(QString &Text, int16_t Index, int16_t Flag);
    bool cboLPS_LN_Line_DrawStyle_Check(QString &Text, int16_t Flag);
    bool cboLPS_LN_Line_FillStyle_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_Circle_DrawWidth_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_Circle_CenterXY_Check(QString &Text, int16_t Index, int16_t Flag);
    bool txtLPS_LN_Circle_Radius_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_Circle_AspectXY_Check(QString &Text, int16_t Index, int16_t Flag);
    bool cboLPS_LN_Circle_DrawStyle_Check(QString &Text, int16_t Flag);
    bool cboLPS_LN_Circle_FillStyle_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_Picture_X_Check(QString &Text, int16_t Index, int16_t Flag);
    bool txtLPS_LN_Picture_Y_Check(QString &Text, int16_t Index, int16_t Flag);
    bool txtLPS_LN_Picture_X_Ratio_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_Picture_Y_Ratio_Check(QString &Text, int16_t Flag);
    bool txtLPS_LN_PictureClip_X_Check(QString &Text, int16_t Index, int16_t Flag);
    bool txtLPS_LN_PictureClip_Y_Check(QString &Text, int16_t Index, int16_t Flag);
    bool txtLPS_LN_Picture_Path_Check(QString &Path, int16_t Flag);
    void picLPS_LN_Picture_Load();
    void picLPS_LN_Picture_PreView_Display();
    // The notice over the thumbnail area when the item's picture is not held: the file is missing,
    // or it is there and cannot be read as a picture.
    static QString PictureNotHeldText(bool unreadable, bool tooLarge = false);
    void chkLPS_LN_PictureClip_Use_Set();
    void chkLPS_LN_Picture_XY_DifferentRatio_Set();

private:
    bool loadPanels();
    // The check-alls of the five tabs in order, up to the first that fails.
    bool tabChecks(int goingTo = 0); // goingTo: the tab being chosen, 0 for none
    void layOut(); // FrmLPSet_LN_Layout.cpp
    void wireEvents();
    void buildEntryBoxes();
    // The working item selected in an item tab for the designed kind.
    std::shared_ptr<LclsLabelPrtini_String> selectedString() const;
    std::shared_ptr<LclsLabelPrtini_Line> selectedLine() const;
    std::shared_ptr<LclsLabelPrtini_Circle> selectedCircle() const;
    std::shared_ptr<LclsLabelPrtini_Picture> selectedPicture() const;
    // The selected item of item tab 2 to 5 and its code; null outside the tab's range.
    std::shared_ptr<LclsLabelPrtini_Item> selectedItem(int TabIndex, QString *code = nullptr) const;
    // Whether the item tab a control stands on (2 to 5) has an item chosen; `say` shows
    // "「項目名」を選択して下さい" when it has none. Controls of the paper tab always have one.
    bool itemChosen(const QWidget &control, bool say) const;
    // The four item tabs' displays of their selected items, `lastTab` (2 to 5) last.
    void itemDisplays(int lastTab);
    void printOrderButton(int TabIndex, int Index);
    void outputOption(int TabIndex, int Index);
    void outputChosenAgain(int TabIndex);
    void drawItemPreview();
    void drawShape(platform::Canvas &c, bool colorsOn, float drawWidth, int16_t drawStyle, int16_t fillStyle,
                   const QString &foreColor, const QString &fillColor, const std::function<void()> &draw,
                   std::initializer_list<int> skip);
    void outlineSelectedItem(platform::Canvas &c, const std::map<int, QString> &drawnTexts);
    bool unloaded_ = false;
    // Runs the event loop once; false when the window was unloaded meanwhile.
    bool eventsRun();
    // Set while a handler that runs the event loop is under way.
    bool handlerRunning_ = false;
    bool stringChangePending_[2] = {false, false};
    std::vector<EntryBox> entries_;
    // The picture path box shows `path` as the path of item `key2`: a text other than the one shown
    // last is typed and not taken yet.
    void picturePathShow(const QString &path, const QString &key2);
    QString picturePathShown_, picturePathKey_;
    friend void LPSet_LN_Show();
};

// The open designer window; null while it is not loaded.
extern FrmLPSet_LN *frmLPSet_LN;

// The item-name lists of the four item tabs for CurrentPaperKubun, from the caption parameters.
void cboLPS_LN_String_ItemName_Set();
void cboLPS_LN_Line_ItemName_Set();
void cboLPS_LN_Circle_ItemName_Set();
void cboLPS_LN_Picture_ItemName_Set();

} // namespace soltena
