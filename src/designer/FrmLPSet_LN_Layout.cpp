// Where every control of the designer window sits: the twip positions and sizes of the paper tab,
// the four item tabs and the shared preview, with the fixed captions and help notes that only
// show. Kept apart from the window's logic (FrmLPSet_LN.cpp) so that a change of the layout
// touches no behaviour, and the logic reads without a page of numbers in between.
#include "designer/FrmLPSet_LN.h"

#include <QFontMetrics>

#include <algorithm>

namespace soltena {

using namespace platform;

namespace {

// A fixed caption that no code reads.
void caption(QWidget &parent, const QString &text, double x, double y, double w, double h = 240)
{
    auto *label = new Label(&parent, text);
    Move(*label, x, y, w, h);
}

// A label of fixed help text, wrapped in its width and at least as high as its lines need in its
// font; placed no higher than `below`, the bottom of the note above it. Returns its bottom.
double help(Label &label, const QString &text, double x, double y, double w, double h, double below = 0)
{
    label.setText(text);
    label.setWordWrap(true);
    QFont font = label.font();
    font.setPointSizeF(font.pointSizeF() - 1);
    label.setFont(font);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const double top = std::max(y, below);
    const double needed = toTwipsY(label.heightForWidth(toPixelsX(w)));
    Move(label, x, top, w, std::max(h, needed));
    return top + Height(label);
}

// The three notes on setting an item with the mouse, right of the item preview, each below the
// one above it; `lastHeight` is the least height of the third.
void mouseNotes(ControlArray<Label> &notes, const QString &how, const QString &limits, double lastHeight)
{
    double bottom = help(notes(0), QStringLiteral("※ マウスによる設定"), 6300, 5300, 4600, 240);
    bottom = help(notes(1), how, 6300, 5550, 4600, 800, bottom);
    help(notes(2), limits, 6300, 6350, 4600, lastHeight, bottom);
}

// One line of text in a label's font, in twips.
double lineHeight(const QWidget &w) { return toTwipsY(QFontMetrics(w.font()).height()); }

// The width of a box that shows a length or a number: its widest text (seven significant digits
// after a sign and leading zeros, as a twip shows in inches) with the box's frame and margins. A
// narrower box shows the end of the text, and 0.01763668 reads as 1763668.
double valueBoxWidth(const QWidget &box)
{
    const int text = QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("-0.0008888888"));
    return std::max(1500.0, toTwipsX(text + 12));
}

} // namespace

void FrmLPSet_LN::layOut()
{
    QWidget &strings = picLPSet_LN(1);
    QWidget &lines = picLPSet_LN(2);
    QWidget &circles = picLPSet_LN(3);
    QWidget &pictures = picLPSet_LN(4);

    // The line and circle tabs share one block of width, style, fill pattern and colours;
    // `y` is the top of its first row.
    struct StrokeAndFill {
        QWidget &tab;
        TextBox &drawWidth;
        Label &drawWidthDefault;
        platform::ComboBox &drawStyle;
        Label &drawStyleDefault;
        platform::ComboBox &fillStyle;
        Label &fillStyleDefault;
        platform::ControlArray<platform::PictureBoxControl> &color, &colorDefault;
        platform::ControlArray<platform::CommandButton> &colorDialog;
    };
    auto strokeAndFill = [&](int tab) {
        return tab == 2 ? StrokeAndFill{lines, txtLPS_LN_Line_DrawWidth, lblLPS_LN_Line_DrawWidth_Default,
                                        cboLPS_LN_Line_DrawStyle, lblLPS_LN_Line_DrawStyle_Default,
                                        cboLPS_LN_Line_FillStyle, lblLPS_LN_Line_FillStyle_Default,
                                        picLPS_LN_Line_Color, picLPS_LN_Line_Color_Default, cmdLPS_LN_Line_ColorDialog}
                        : StrokeAndFill{circles, txtLPS_LN_Circle_DrawWidth, lblLPS_LN_Circle_DrawWidth_Default,
                                        cboLPS_LN_Circle_DrawStyle, lblLPS_LN_Circle_DrawStyle_Default,
                                        cboLPS_LN_Circle_FillStyle, lblLPS_LN_Circle_FillStyle_Default,
                                        picLPS_LN_Circle_Color, picLPS_LN_Circle_Color_Default,
                                        cmdLPS_LN_Circle_ColorDialog};
    };
    const double value = valueBoxWidth(txtLPS_LN_Left);
    auto layOutStrokeAndFill = [value](const StrokeAndFill &b, double y) {
        caption(b.tab, QStringLiteral("線幅"), 120, y, 1100);
        Move(b.drawWidth, 1300, y - 50, value, 300);
        Move(b.drawWidthDefault, 1400 + value, y, 1000);
        const double x = 2500 + value; // the style column, right of the width's initial value
        caption(b.tab, QStringLiteral("線の種類"), x, y, 1500);
        Move(b.drawStyle, x + 1600, y - 50, 1600, 300);
        Move(b.drawStyleDefault, x + 3300, y, 1400);
        caption(b.tab, QStringLiteral("塗りつぶしﾊﾟﾀｰﾝ"), x, y + 400, 1500);
        Move(b.fillStyle, x + 1600, y + 350, 1600, 300);
        Move(b.fillStyleDefault, x + 3300, y + 400, 1400);
        caption(b.tab, QStringLiteral("線色（輪郭線色）"), 120, y + 850, 1600);
        caption(b.tab, QStringLiteral("内部色"), 120, y + 1250, 1600);
        for (int i = 0; i < 2; ++i) {
            Move(b.color(i), 1800, y + 800 + i * 400, 600, 300);
            Move(b.colorDefault(i), 2500, y + 800 + i * 400, 600, 300);
            Move(b.colorDialog(i), 3200, y + 780 + i * 400, 1500, 340);
        }
    };

    Move(*this, 0, 0);
    platform::setClientSize(*this, 12600, 9700);
    Move(tbsLPSet_LN, 60, 60, 12240, 360);
    for (int i = 0; i < 5; ++i) {
        picLPSet_LN(i).setBorderStyle(0);
        Move(picLPSet_LN(i), 60, 420, 12240, 8000);
    }
    Move(cmdLPS_OK, 9200, 8520, 1400, 420);
    Move(cmdLPS_Cancel, 10800, 8520, 1400, 420);

    // Paper tab: a grid of boxes and initial values, the unit, the sheet preview and help notes.
    // Every caption is one line of its font high, and the rows leave room for the captions above
    // their boxes, so that no caption lies over a box.
    const double line = lineHeight(picLPSet_LN(0));
    // The columns of the values (a, b) and of their initial values (da, db), in twips.
    const double a = 2600, b = a + value + 100, da = b + value + 200, db = da + 1000, preview = db + 1050;
    Move(lblLPS_LN_LastValue, a, 120, 2100, line);
    Move(lblLPS_LN_DefaultValue, da, 120, 1900, line);
    struct PaperRow {
        Label *caption;
        TextBox *a, *b;
        Label *da, *db;
    };
    const PaperRow rows[] = {
        {&lblLPS_LN_LeftTop, &txtLPS_LN_Left, &txtLPS_LN_Top, &lblLPS_LN_Left_Default, &lblLPS_LN_Top_Default},
        {&lblLPS_LN_WidthHeight, &txtLPS_LN_Width, &txtLPS_LN_Height, &lblLPS_LN_Width_Default,
         &llblLPS_LN_Height_Default},
        {&lblLPS_LN_InsideWidthHeight, &txtLPS_LN_WidthGap, &txtLPS_LN_HeightGap, &lblLPS_LN_InsideWidth_Default,
         &lblLPS_LN_InsideHeight_Default},
        {&lblLPS_LN_YokoTateSu, &txtLPS_LN_YokoSu, &txtLPS_LN_TateSu, &lblLPS_LN_YokoSu_Default,
         &lblLPS_LN_TateSu_Default},
    };
    const double firstBoxTop = std::max(670.0, 120 + 2 * line + 60);
    for (int r = 0; r < 4; ++r) {
        const double y = firstBoxTop + r * 800 + (r > 0 ? 300 : 0);
        Move(*rows[r].caption, 120, y + 30, 2400, line);
        Move(*rows[r].a, a, y, value, 300);
        Move(*rows[r].b, b, y, value, 300);
        Move(*rows[r].da, da, y + 30, 950, line);
        Move(*rows[r].db, db, y + 30, 950, line);
    }
    const double rowTwoBoxTop = firstBoxTop + 1100;
    for (int i = 0; i < 2; ++i) {
        Move(lblLPS_LN_Left(i), i == 0 ? a : da, firstBoxTop - line - 30, 1000, line);
        Move(lblLPS_LN_Top(i), i == 0 ? b : db, firstBoxTop - line - 30, 1000, line);
        Move(lblLPS_LN_Width_LastValue(i), i == 0 ? a : da, rowTwoBoxTop - line - 30, 1000, line);
        Move(lblLPS_LN_Height_LastValue(i), i == 0 ? b : db, rowTwoBoxTop - line - 30, 1000, line);
    }
    Move(fraLPS_LN_DisplayUnit, 120, 4000, 2600, 1900);
    for (int i = 0; i < LabelPrtDisplayUnit_Names().size(); ++i)
        Move(optLPS_LN_DisplayUnit(i), 150, 300 + i * 300, 2300, 280);
    Move(lblLPS_LN_DisplayUnit_DefaultValue, 2900, 4100, 1000, line);
    Move(lblLPS_LN_DisplayUnit_Default, 2900, std::max(4400.0, 4130 + line), 1900, line);
    Move(cmdLPS_LN_Paper_NewData, 2900, 5400, 1900, 400);
    Move(lblLPS_LN_PreView, preview, 120, 1500, line);
    picLPS_LNPaper_PreView.canvas().setBackColor(0x00C0FFC0);
    Move(picLPS_LNPaper_PreView, preview, std::max(400.0, 150 + line), 3855, 6195);
    const char16_t *const notes[] = {
        u"※　「用紙設定」はソルテナVer2.1.0から、以下のように変更されています。",
        u"※１　「１枚の横ｻｲｽﾞ・縦ｻｲｽﾞ」　について・・・",
        u" 「１枚の横ｻｲｽﾞ・縦ｻｲｽﾞ」には、単純にラベルのサイズを設定します。　ソルテナ2.0.3までは、隣のラベルとの相対位置を"
        u"設定していましたが、Ver2.1.0より、ラベル用紙メーカの標準的な考え方に合わせました。",
        u"※２　「隣のラベルとの隙間」　について・・・",
        u"ソルテナVer2.1.0より「隙間」を新設しました。　   　「隣のラベルとの相対位置の差 ＝ ラベルサイズ ＋ 隙間」　で計算しています。",
        u"※　”用紙サイズ”の設定・・・",
        u"動作するパソコンの 「プリンタ」の「プロパティ」にて、「用紙サイズ」を正しく設定して下さい。",
    };
    const double noteBox[7][4] = {{120, 6100, 6700, 240},     {120, 6380, 6700, 240},     {300, 6620, 6500, 600},
                                  {120, 7240, 6700, 240},     {300, 7480, 6500, 480},     {preview, 6700, 3900, 240},
                                  {preview, 6940, 3900, 600}};
    double noteBottom = 0;
    for (int i = 0; i < 7; ++i)
        noteBottom = help(lblLPS_LN_WidthHeight_Sub(i), QString::fromUtf16(notes[i]), noteBox[i][0], noteBox[i][1],
                          noteBox[i][2], noteBox[i][3], i == 5 ? 0 : noteBottom);

    // The head of every item tab: the item name, output and print order.
    struct Head {
        int panel;
        ComboBox *combo;
        Frame *output;
        ControlArray<OptionButton> *options;
        Label *outputDefault;
        ControlArray<CommandButton> *order;
        Label *orderCaption, *orderValue, *orderDefault;
    };
    const Head heads[] = {
        {1, &cboLPS_LN_String_ItemName, &fraLPS_LN_String_Output, &optLPS_LN_String_OutPut,
         &lblLPS_LN_String_Output_Default, &cmdLPS_LN_String_PrintOrder, &lblLPS_LN_String_PrintOrder,
         &lblLPS_LN_String_PrintOrder_LastValue, &lblLPS_LN_String_PrintOrder_Default},
        {2, &cboLPS_LN_Line_ItemName, &fraLPS_LN_Line_Output, &optLPS_LN_Line_OutPut, &lblLPS_LN_Line_Output_Default,
         &cmdLPS_LN_Line_PrintOrder, &lblLPS_LN_Line_PrintOrder, &lblLPS_LN_Line_PrintOrder_LastValue,
         &lblLPS_LN_Line_PrintOrder_Default},
        {3, &cboLPS_LN_Circle_ItemName, &fraLPS_LN_Circle_Output, &optLPS_LN_Circle_OutPut,
         &lblLPS_LN_Circle_Output_Default, &cmdLPS_LN_Circle_PrintOrder, &lblLPS_LN_Circle_PrintOrder,
         &lblLPS_LN_Circle_PrintOrder_LastValue, &lblLPS_LN_Circle_PrintOrder_Default},
        {4, &cboLPS_LN_Picture_ItemName, &fraLPS_LN_Picture_Output, &optLPS_LN_Picture_OutPut,
         &lblLPS_LN_Picture_Output_Default, &cmdLPS_LN_Picture_PrintOrder, &lblLPS_LN_Picture_PrintOrder,
         &lblLPS_LN_Picture_PrintOrder_LastValue, &lblLPS_LN_Picture_PrintOrder_Default},
    };
    for (const Head &h : heads) {
        QWidget &panel = picLPSet_LN(h.panel);
        caption(panel, QStringLiteral("項目名を選んで下さい"), 120, 120, 2800);
        Move(*h.combo, 120, 380, 2800, 300);
        Move(*h.output, 3100, 60, 2000, 620);
        Move((*h.options)(0), 120, 280, 850, 280);
        Move((*h.options)(1), 1000, 280, 850, 280);
        Move(*h.outputDefault, 5200, 330, 900);
        Move(*h.orderCaption, 6300, 120, 1000);
        Move(*h.orderValue, 7300, 120, 600);
        Move(*h.orderDefault, 8000, 120, 600);
        Move((*h.order)(0), 6300, 400, 900, 340);
        Move((*h.order)(1), 7300, 400, 900, 340);
    }

    // The shared item preview and its buttons, laid out on the string tab.
    Move(picLPS_LNStringLine_PreView, 120, 4400, 6000, 3000);
    Move(picLPS_LNStringLine_DataSourceDisplay, 6300, 4400, 2800, 300);
    picLPS_LNStringLine_DataSourceDisplay.setBorderStyle(0);
    Move(cmdLPS_LN_Undo, 6300, 4800, 1800, 400);
    Move(cmdLPS_LN_NewData, 8200, 4800, 2000, 400);

    // String tab.
    Move(cmdLPS_LN_String_FontDialog, 120, 800, 1800, 360);
    const char16_t *const fontCaptions[] = {u"フォント", u"スタイル", u"サイズ", u"取り消し線", u"下線", u"色"};
    Label *const fontValues[] = {&lblLPS_LN_String_Font_LastValue,       &lblLPS_LN_String_Style_LastValue,
                                 &lblLPS_LN_String_Size_LastValue,       &lblLPS_LN_String_Strikethru_LastValue,
                                 &lblLPS_LN_String_Underline_LastValue,  &lblLPS_LN_String_ForeColor_LastValue};
    Label *const fontDefaults[] = {&lblLPS_LN_String_Font_Default,      &lblLPS_LN_String_Style_Default,
                                   &lblLPS_LN_String_Size_Default,      &lblLPS_LN_String_Strikethru_Default,
                                   &lblLPS_LN_String_Underline_Default, &lblLPS_LN_String_ForeColor_Default};
    // Three lines of the font high each, so that the colour sample does not paint over the
    // initial value below it.
    const double fontLine = lineHeight(strings) + 15;
    for (int i = 0; i < 6; ++i) {
        caption(strings, QString::fromUtf16(fontCaptions[i]), 120 + i * 1500, 1180, 1450, fontLine - 15);
        Move(*fontValues[i], 120 + i * 1500, 1180 + fontLine, 1450, fontLine - 15);
        Move(*fontDefaults[i], 120 + i * 1500, 1180 + 2 * fontLine, 1450, fontLine - 15);
    }
    Move(lblLPS_LN_String_LeftTop, 120, 2400, 1000);
    const double stringTop = 1300 + value, stringDefaults = stringTop + value + 100;
    caption(strings, QStringLiteral("左から"), 1200, 2150, 1100);
    caption(strings, QStringLiteral("上から"), stringTop, 2150, 1100);
    Move(txtLPS_LN_String_Left, 1200, 2400, value, 300);
    Move(txtLPS_LN_String_Top, stringTop, 2400, value, 300);
    Move(lblLPS_LN_String_Left_Default, stringDefaults, 2430, 900);
    Move(lblLPS_LN_String_Top_Default, stringDefaults + 1000, 2430, 900);
    Move(fraLPS_LN_String_Pack, stringDefaults + 2100, 2050, 2900, 650);
    Move(optLPS_LN_String_Pack(0), 120, 280, 1300, 280);
    Move(optLPS_LN_String_Pack(1), 1450, 280, 1300, 280);
    Move(lblLPS_LN_String_Pack_Default, stringDefaults + 5100, 2380, 1200);
    for (int i = 0; i < 2; ++i) {
        Move(lblLPS_LN_String_String(i), 120, 2950 + i * 400, 1000);
        Move(txtLPS_LN_String_String(i), 1200, 2900 + i * 400, 2400, 300);
        Move(lblLPS_LN_String_String_Default(i), 3700, 2950 + i * 400, 1800);
    }
    mouseNotes(lblMouse_StringSet,
               QStringLiteral("画面上部の「項目名」で、目的のテキストの項目を選択してから、下のプレビューの中で、四角形の形をマウスを使って"
                              "囲むことにより、文字列の開始位置とフォントサイズを設定できます。"),
               QStringLiteral("四角形の「左上」が文字列の開始点となり、「高さ」がフォントサイズとなります　（フォントサイズは200以下に限定）。"
                              "　　　　　ソルテナは、印字する際に文字列の長さを意識しませんので、四角形の横の長さは、設定に関係しません。"
                              "\r\nマウス設定は、「出力有無=有」の場合のみ、実行できます。出力方向=左の場合は、開始点は四角形の「右上」です。"
                              "\r\n"),
               1150);
    // Under the preview: the notes beside it fill the height of the tab.
    help(lblMouse_TxtSet(3),
         QStringLiteral("微調整、及び、200を超えるフォントサイズは、数値で設定して下さい。「元に戻す」ボタンは、位置に関して１回のみ有効です。"),
         120, 7450, 6000, 480);

    // Line tab.
    Move(fraLPS_LN_Line_BoxF, 120, 800, 6900, 650);
    Move(optLPS_LN_Line_BoxF(0), 120, 280, 700, 280);
    Move(optLPS_LN_Line_BoxF(1), 900, 280, 2600, 280);
    Move(optLPS_LN_Line_BoxF(2), 3600, 280, 3200, 280);
    Move(lblLPS_LN_Line_BoxF_Default, 7200, 1080, 3000);
    layOutStrokeAndFill(strokeAndFill(2), 1600);
    caption(lines, QStringLiteral("開始点"), 120, 3300, 1700);
    caption(lines, QStringLiteral("開始点からの長さ"), 120, 3700, 1700);
    for (int i = 0; i < 2; ++i) {
        Move(txtLPS_LN_Line_X(i), 1900, 3250 + i * 400, value, 300);
        Move(txtLPS_LN_Line_Y(i), 2000 + value, 3250 + i * 400, value, 300);
        Move(lblLPS_LN_Line_X_Default(i), 2100 + 2 * value, 3300 + i * 400, 900);
        Move(lblLPS_LN_Line_Y_Default(i), 3100 + 2 * value, 3300 + i * 400, 900);
    }
    mouseNotes(lblMouse_LineSet,
               QStringLiteral("画面上部の「項目名」で、目的の「線・長方形」を選択してから、下のプレビューの中で、四角形の形をマウスを使って"
                              "囲むことにより、線・長方形の位置とサイズを設定できます。"),
               QStringLiteral("マウス設定は、「出力有無＝有」の場合のみ、実行できます。位置の微調整、その他は、数値で設定して下さい。"
                              "\r\n「元に戻す」ボタンは、位置とサイズに関して１回のみ有効です。"),
               1150);

    // Circle tab.
    layOutStrokeAndFill(strokeAndFill(3), 850);
    caption(circles, QStringLiteral("中心点"), 120, 2600, 1100);
    for (int i = 0; i < 2; ++i) {
        Move(txtLPS_LN_Circle_CenterXY(i), 1300 + i * (value + 100), 2550, value, 300);
        Move(lblLPS_LN_Circle_CenterXY_Default(i), 1500 + 2 * value + i * 1000, 2600, 900);
    }
    caption(circles, QStringLiteral("半径"), 120, 3000, 1100);
    Move(txtLPS_LN_Circle_Radius, 1300, 2950, value, 300);
    Move(lblLPS_LN_Circle_Radius_Default, 1400 + value, 3000, 1000);
    // The aspect frame right of the centre's initial values; each initial value under its box.
    const double aspect = 3600 + 2 * value, aspectY = 1000 + value;
    Move(fraLPS_LN_Circle_AspectR, aspect, 2450, aspectY + 870 + value, 800);
    caption(fraLPS_LN_Circle_AspectR, QStringLiteral("横（X）"), 120, 330, 750);
    caption(fraLPS_LN_Circle_AspectR, QStringLiteral("縦（Y）"), aspectY, 330, 750);
    Move(txtLPS_LN_Circle_AspectXY(0), 900, 300, value, 300);
    Move(txtLPS_LN_Circle_AspectXY(1), aspectY + 750, 300, value, 300);
    Move(lblLPS_LN_Circle_AspectXY_Default(0), aspect + 900, 3350, 900);
    Move(lblLPS_LN_Circle_AspectXY_Default(1), aspect + aspectY + 750, 3350, 900);
    mouseNotes(lblMouse_CircleSet,
               QStringLiteral("画面上部の「項目名」で、目的の「円・楕円」を選択してから、下のプレビューの中で、四角形の形をマウスを使って"
                              "囲むことにより、円・楕円の位置とサイズを設定できます。"),
               QStringLiteral("マウス設定は、「出力有無＝有」の場合のみ、実行できます。位置の微調整、その他は、数値で設定して下さい。"
                              "\r\n「真円」にするには、アスペクト比(縦/横)を１：１に微調整して下さい。"
                              "\r\n「元に戻す」ボタンは、位置とサイズに関して１回のみ有効です。"),
               1400);

    // Picture tab.
    Move(lblLPS_LN_Picture_Path, 120, 850, 600);
    Move(txtLPS_LN_Picture_Path, 800, 800, 5200, 300);
    Move(cmdLPS_LN_Picture_PathDialog, 6100, 780, 1800, 340);
    Move(cmdLPS_LN_Picture_PathDelete, 8000, 780, 1800, 340);
    caption(pictures, QStringLiteral("開始点"), 120, 1300, 1100);
    caption(pictures, QStringLiteral("幅"), 120, 1700, 1100);
    caption(pictures, QStringLiteral("高さ"), 120, 2100, 1100);
    const double second = 1400 + value; // the second column: Y, or the initial value of a size
    Move(txtLPS_LN_Picture_X(0), 1300, 1250, value, 300);
    Move(txtLPS_LN_Picture_Y(0), second, 1250, value, 300);
    Move(lblLPS_LN_Picture_X_Default(0), second + value + 100, 1300, 900);
    Move(lblLPS_LN_Picture_Y_Default(0), second + value + 1100, 1300, 900);
    for (int i = 0; i < 2; ++i) {
        TextBox &size = i == 0 ? txtLPS_LN_Picture_X(1) : txtLPS_LN_Picture_Y(1);
        Label &sizeDefault = i == 0 ? lblLPS_LN_Picture_X_Default(1) : lblLPS_LN_Picture_Y_Default(1);
        TextBox &ratio = i == 0 ? txtLPS_LN_Picture_X_Ratio : txtLPS_LN_Picture_Y_Ratio;
        Label &ratioDefault = i == 0 ? lblLPS_LN_Picture_X_Ratio_Default : lblLPS_LN_Picture_Y_Ratio_Default;
        const double y = 1650 + i * 400;
        Move(size, 1300, y, value, 300);
        Move(sizeDefault, second, y + 50, 900);
        Move(ratio, second + 1000, y, value, 300);
        caption(pictures, QStringLiteral("%"), second + 1050 + value, y + 50, 300);
        Move(ratioDefault, second + 1400 + value, y + 50, 900);
    }
    Move(chkLPS_LN_Picture_XY_DifferentRatio, 120, 2500, 3500, 300);
    Move(lblLPS_LN_Picture_XY_DifferentRatio_Default, 3700, 2530, 1400);
    Move(fraLPS_LN_PictureClip, 120, 2900, 3900 + 2 * value, 1300);
    Move(chkLPS_LN_PictureClip_Use, 120, 250, 3000, 280);
    Move(lblLPS_LN_PictureClip, 120, 600, 1300);
    caption(fraLPS_LN_PictureClip, QStringLiteral("幅・高さ"), 120, 950, 1300);
    for (int i = 0; i < 2; ++i) {
        Move(txtLPS_LN_PictureClip_X(i), 1500, 550 + i * 350, value, 300);
        Move(txtLPS_LN_PictureClip_Y(i), 1600 + value, 550 + i * 350, value, 300);
        Move(lblLPS_LN_PictureClip_X_Default(i), 1700 + 2 * value, 580 + i * 350, 1000, 300);
        Move(lblLPS_LN_PictureClip_Y_Default(i), 2800 + 2 * value, 580 + i * 350, 1000, 300);
    }
    Move(picLPS_LN_Picture_PreView, 8000, 1300, 3800, 2800);
    Move(lblLPS_LN_Picture_PreView_Ratio, 8000, 4150, 2000);
    help(txtLPS_LN_Picture_PreView_Error, PictureNotHeldText(false), 8300, 2000, 3000, 900);
    txtLPS_LN_Picture_PreView_Error.setVisible(false);
    for (int i = 0; i < 4; ++i)
        picLPS_LN_Picture(i).setVisible(false);
    help(lblMouse_Picture, lblMouse_Picture.text(), 6300, 5350, 4600, 400);
}

} // namespace soltena
