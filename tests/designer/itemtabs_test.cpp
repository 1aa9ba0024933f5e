// The item lists, the choice of an item by name, and the string, line and circle tabs: what they
// show of an item and its change records, and the checks of every typed value with their messages.
#include "itemtabs_fixture.h"

#include "common/LabeliniKeys.h"
#include "input/LInputCheck.h"

using namespace soltena;

namespace {

QStringList names(const platform::ComboBox &combo)
{
    QStringList out;
    for (int i = 0; i < combo.listCount(); ++i)
        out << combo.list(i);
    return out;
}

TEST_F(ItemTabTest, ListsFollowTheCaptionsAndThePaperKind)
{
    inilblKanjaNoCaption = QStringLiteral("ＩＤ");
    FrmLPSet_LN &w = openTabs("1");
    const QStringList plates = names(w.cboLPS_LN_String_ItemName);
    EXPECT_EQ(plates.size(), 14);
    EXPECT_EQ(plates.first(), "ＩＤ");
    EXPECT_EQ(plates.mid(11), (QStringList{"固定コメント１", "固定コメント２", "ラベル日付"}));
    EXPECT_EQ(colLNStringItem.Item("ラベル日付")->LP_Key2, "50");
    EXPECT_EQ(names(w.cboLPS_LN_Line_ItemName).size(), 8);
    EXPECT_EQ(names(w.cboLPS_LN_Circle_ItemName), (QStringList{"円・楕円１", "円・楕円２", "円・楕円３", "円・楕円４"}));
    EXPECT_EQ(names(w.cboLPS_LN_Picture_ItemName).last(), "固定画像４");

    LclsLN_String_Item_Set(0, {}, {});
    w.cboLPS_LN_String_ItemName.Clear();
    CurrentPaperKubun = "2";
    cboLPS_LN_String_ItemName_Set();
    fill(w.cboLPS_LN_String_ItemName, colLNStringItem);
    const QStringList labels = names(w.cboLPS_LN_String_ItemName);
    EXPECT_EQ(labels.size(), 23);
    EXPECT_EQ(labels.mid(11, 2), (QStringList{"識別ｺﾒﾝﾄ", "A"}));
    EXPECT_EQ(colLNStringItem.Item("H")->LP_Key2, "38");
}

TEST_F(ItemTabTest, ChoosingAnItemByItsName)
{
    FrmLPSet_LN &w = openTabs("1");
    colLabelPrtStringLN.Item("103")->Left = 300;
    QString name = QStringLiteral("  氏名 ");
    EXPECT_TRUE(w.cboLPS_LN_String_ItemName_Check(name));
    EXPECT_EQ(name, "氏名");
    EXPECT_EQ(LN_String_Key2[1], "03");
    EXPECT_EQ(LN_String_JName[1], "氏名");
    EXPECT_EQ(w.cboLPS_LN_String_ItemName.text(), "氏名");
    EXPECT_EQ(w.txtLPS_LN_String_Left.text(), "300");
    EXPECT_TRUE(w.cmdLPS_LN_String_FontDialog.isEnabled());

    // A name differing in width is not in the list; an empty one is not a choice. Both clear the
    // tab and its choice: what is typed then lands in no item. The name is kept for the next opening.
    struct Case {
        const char *typed;
        const char *message;
    } refused[] = {{"ｶﾅ氏名", "入力した「項目名」は存在しません"}, {"   ", "「項目名」を選択して下さい"}};
    for (const auto &c : refused) {
        expectNotice(QString::fromUtf8(c.message));
        QString typed = QString::fromUtf8(c.typed);
        EXPECT_FALSE(w.cboLPS_LN_String_ItemName_Check(typed));
        EXPECT_EQ(LN_String_Key2[1], "");
        EXPECT_EQ(LN_String_JName[1], "氏名");
        EXPECT_EQ(w.txtLPS_LN_String_Left.text(), "");
        EXPECT_FALSE(w.cmdLPS_LN_String_FontDialog.isEnabled());
        EXPECT_TRUE(w.optLPS_LN_String_OutPut(0).value());
    }
    // The cleared tab's check-all has nothing to take; choosing the item again edits it.
    EXPECT_TRUE(w.LPSet_LN_String_Check(0));
    EXPECT_EQ(colLabelPrtStringLN.Item("103")->Left, 300);
    EXPECT_TRUE(w.cboLPS_LN_String_ItemName_Check(name));
    QString left = "500";
    EXPECT_TRUE(w.txtLPS_LN_String_Left_Check(left, 0));
    EXPECT_EQ(colLabelPrtStringLN.Item("103")->Left, 500);

    // The kinds keep their own choices.
    QString line = "線３";
    EXPECT_TRUE(w.cboLPS_LN_Line_ItemName_Check(line));
    EXPECT_EQ(LN_Line_Key2[1], "62");
    EXPECT_EQ(LN_Line_Key2[2], "60");
}

TEST_F(ItemTabTest, StringTabShowsCurrentAndInitialValues)
{
    FrmLPSet_LN &w = openTabs("1");
    auto item = colLabelPrtStringLN.Item("101");
    item->FontItalic = true;
    item->ForeColor = "&H00FFFFFF";
    item->Left = 1440;
    item->String1 = "[";
    item->String2 = "]";
    workingPaper()->DisplayUnit = 1;
    LclsLabelPrtiniRenew_Add("10106", "-1", "0");     // bold recorded as it was: off
    LclsLabelPrtiniRenew_Add("10111", "1440", "720"); // lengths' initial values stay in twips
    LclsLabelPrtiniRenew_Add("10110", "&H00FFFFFF", "&H000000FF");
    LclsLabelPrtiniRenew_Add("10113", "1", "1");
    LclsLabelPrtiniRenew_Add("20111", "1", "2");      // the other kind's record is not shown

    w.cboLPS_LN_String_ItemName.setText("患者番号");
    w.LPSet_LN_String_Display("01");
    EXPECT_EQ(w.txtLPS_LN_String_Left.text(), "1000");
    EXPECT_EQ(w.lblLPS_LN_String_Left_Default.text(), "720");
    EXPECT_EQ(w.lblLPS_LN_String_Top_Default.text(), "");
    EXPECT_EQ(w.lblLPS_LN_String_Style_LastValue.text(), "斜体");
    EXPECT_EQ(w.lblLPS_LN_String_Style_Default.text(), "斜体"); // recorded bold off, current italic on
    EXPECT_EQ(w.lblLPS_LN_String_Pack_Default.text(), "左側へ出力");
    EXPECT_EQ(w.lblLPS_LN_String_Size_LastValue.text(), "9");
    EXPECT_EQ(w.lblLPS_LN_String_Strikethru_LastValue.text(), "なし");
    // No patient open: the sample is the item's name between prefix and suffix; white is shown on black.
    EXPECT_EQ(w.lblLPS_LN_String_ForeColor_LastValue.text(), "[患者番号]");
    EXPECT_EQ(platform::backColor(w.lblLPS_LN_String_ForeColor_LastValue), 0);
    EXPECT_EQ(platform::foreColor(w.lblLPS_LN_String_ForeColor_Default), 0xFF);
    EXPECT_EQ(platform::backColor(w.lblLPS_LN_String_ForeColor_Default), 0xFFFFFF);
    EXPECT_EQ(w.lblLPS_LN_String_ForeColor_Default.text(), "[患者番号]");
    EXPECT_EQ(w.txtLPS_LN_String_String(0).text(), "[");

    // A patient open: the patient's value; the age on the label date when one is set.
    frmMain().txtKanjaName.setText("山田");
    frmMain().txtKanjaNo.setText(" 0000000123 ");
    w.LPSet_LN_String_Display("01");
    EXPECT_EQ(w.lblLPS_LN_String_ForeColor_LastValue.text(), "[0000000123]");
    KanjaBirthDateNorm = "2000/05/10";
    KanjaAge = 25;
    LDateValue[1] = "2030/05/10";
    w.cboLPS_LN_String_ItemName.setText("年齢");
    w.LPSet_LN_String_Display("06");
    EXPECT_EQ(w.lblLPS_LN_String_ForeColor_LastValue.text(), "30");
    w.cboLPS_LN_String_ItemName.setText("固定コメント１");
    w.LPSet_LN_String_Display("40");
    EXPECT_EQ(w.lblLPS_LN_String_ForeColor_LastValue.text(), "固定コメント１");
}

TEST_F(ItemTabTest, StringTabChecks)
{
    FrmLPSet_LN &w = openTabs("1");
    auto item = colLabelPrtStringLN.Item("101");
    struct Case {
        const char *text;
        const char *message; // null: taken
        float left;
        const char *shown;
    } cases[] = {
        {"", "文字等タブの「出力位置（左から）」を入力して下さい", 0, ""},
        {"12a", "文字等タブの「出力位置（左から）」は、数値を入力して下さい", 0, "12a"},
        {" -150 ", nullptr, -150, "-150"},
        {"1e3", "文字等タブの「出力位置（左から）」は、数値を入力して下さい", -150, "1e3"}, // no exponent
        {"3000000000", "文字等タブの「出力位置（左から）」は、-72000～72000の範囲の数値を入力して下さい", -150, "3000000000"},
    };
    for (const auto &c : cases) {
        if (c.message)
            expectNotice(QString::fromUtf8(c.message));
        w.txtLPS_LN_String_Left.setText(QString::fromUtf8(c.text));
        QString text = w.txtLPS_LN_String_Left.text();
        EXPECT_EQ(w.txtLPS_LN_String_Left_Check(text, 1), c.message == nullptr) << c.text;
        EXPECT_EQ(item->Left, c.left) << c.text;
        EXPECT_EQ(w.txtLPS_LN_String_Left.text(), QString::fromUtf8(c.shown)) << c.text;
    }

    // Below the label's height: stored, with a warning; at the height, no warning.
    QString top = "2400";
    EXPECT_TRUE(w.txtLPS_LN_String_Top_Check(top, 0));
    boxes.expect("文字等タブの「患者番号」項目の「出力位置（上から）」が、ラベルの縦サイズを超えています。\r\n\r\n"
                 "　　出力位置がプリンタの印刷可能領域を超えると、\r\n"
                 "　　改頁が大幅に乱れるおそれがあるため、\r\n"
                 "　　出力位置をラベル内に収める事を強くお勧めします。",
                 platform::vbOK, MsgTitleNormal);
    w.cboLPS_LN_String_ItemName.setText("患者番号");
    top = "2401";
    EXPECT_TRUE(w.txtLPS_LN_String_Top_Check(top, 0));
    EXPECT_EQ(item->Top, 2401);

    // Prefix and suffix: untrimmed, the full-width caret allowed, the half-width one refused.
    QString prefix = " ＾様 ";
    EXPECT_TRUE(w.txtLPS_LN_String_String_Check(prefix, 0, 0));
    EXPECT_EQ(item->String1, " ＾様 ");
    expectNotice("後付文字の中に半角の「^」を含めないで下さい");
    QString suffix = "a^b";
    EXPECT_FALSE(w.txtLPS_LN_String_String_Check(suffix, 1, 0));
    EXPECT_EQ(item->String2, "");
    // A line feed or a tab would split the format line as "^" would.
    for (const char *text : {"a\nb", "a\tb", "a\rb"}) {
        expectNotice("後付文字の中に改行やタブなどの制御文字を含めないで下さい");
        suffix = QString::fromLatin1(text);
        EXPECT_FALSE(w.txtLPS_LN_String_String_Check(suffix, 1, 0));
        EXPECT_EQ(item->String2, "");
    }
    // Typed into the box: each keystroke is checked.
    expectNotice("先付文字の中に半角の「^」を含めないで下さい");
    w.txtLPS_LN_String_String(0).setText("x^");
    EXPECT_EQ(item->String1, " ＾様 ");
    // What the input method types for a character of the code page is taken as the file stores it and
    // shown so, keystroke by keystroke; one blank is the blank prefix it is, as the file holds it. A
    // character the code page has no form for is refused where it is typed, named by its code point
    // (it looks like one that is held) and with what to type instead; a text longer than a patient's
    // row holds is refused whole, never cut.
    const struct {
        const char16_t *typed, *taken;
    } taken[] = {
        {u"No.〜", u"No.～"}, {u"−1", u"－1"}, {u"‖—¢£¬", u"∥―￠￡￢"}, {u" ", u" "}, {u"  ", u"  "},
        {u"　", u"　"}, {u"No.～", u"No.～"},
    };
    for (const auto &t : taken) {
        w.txtLPS_LN_String_String(0).setText(QString::fromUtf16(t.typed));
        EXPECT_EQ(item->String1, QString::fromUtf16(t.taken));
        EXPECT_EQ(w.txtLPS_LN_String_String(0).text(), QString::fromUtf16(t.taken));
    }
    w.txtLPS_LN_String_String(0).setText(" ＾様 ");
    const struct {
        const char16_t *text;
        const char *notice;
    } refused[] = {
        {u"\u00A5100", "先付文字の中に、保存できない文字「\u00A5」(U+00A5)（代わりに「￥」(U+FFE5)）を含めないで下さい"},
        {u"café", "先付文字の中に、保存できない文字「é」(U+00E9)を含めないで下さい"},
    };
    for (const auto &r : refused) {
        expectNotice(QString::fromUtf8(r.notice));
        w.txtLPS_LN_String_String(0).setText(QString::fromUtf16(r.text));
        EXPECT_EQ(item->String1, " ＾様 ");
    }
    expectNotice("先付文字は、全角127文字（半角255文字）以内で入力して下さい");
    w.txtLPS_LN_String_String(0).setText(QString(128, u'あ'));
    EXPECT_EQ(item->String1, " ＾様 ");
    for (const QString &held : {QStringLiteral("No.～"), QStringLiteral("－1"), QString(127, u'髙') + u'ｱ'}) {
        w.txtLPS_LN_String_String(0).setText(held);
        EXPECT_EQ(item->String1, held);
    }
    w.txtLPS_LN_String_String(0).setText(" ＾様 ");

    // The check-all shows each failure in turn.
    w.txtLPS_LN_String_Left.setText("");
    w.txtLPS_LN_String_Top.setText("x");
    w.txtLPS_LN_String_String(0).setText("ok");
    expectNotice("文字等タブの「出力位置（左から）」を入力して下さい");
    expectNotice("文字等タブの「出力位置（上から）」は、数値を入力して下さい");
    EXPECT_FALSE(w.LPSet_LN_String_Check(0));
}

TEST_F(ItemTabTest, LengthsShownInAUnitReadBackUnchanged)
{
    FrmLPSet_LN &w = openTabs("1");
    auto line = colLabelPrtLineLN.Item("160");
    line->X1 = 1000;
    line->Y2 = 2539;
    for (int16_t unit : {1, 2}) {
        workingPaper()->DisplayUnit = unit;
        w.LPSet_LN_Line_Display("60");
        EXPECT_TRUE(w.LPSet_LN_Line_Check(0)) << unit;
        EXPECT_EQ(line->X1, 1000) << unit;
        EXPECT_EQ(line->Y2, 2539) << unit;
    }
    EXPECT_EQ(w.txtLPS_LN_Line_X(0).text(), "1763");
    // A changed text is converted, cut short as the unit converts.
    QString x = "1764";
    EXPECT_TRUE(w.txtLPS_LN_Line_X_Check(x, 0, 0));
    EXPECT_EQ(line->X1, 1000);
    x = "1765";
    EXPECT_TRUE(w.txtLPS_LN_Line_X_Check(x, 0, 0));
    EXPECT_EQ(line->X1, 1000);
    x = "2540";
    EXPECT_TRUE(w.txtLPS_LN_Line_X_Check(x, 0, 0));
    EXPECT_EQ(line->X1, 1440);
}

TEST_F(ItemTabTest, LineTabShowsAndChecks)
{
    FrmLPSet_LN &w = openTabs("1");
    auto line = colLabelPrtLineLN.Item("160");
    LclsLabelPrtiniRenew_Add("16005", "3", "1");
    LclsLabelPrtiniRenew_Add("16010", "0", "567");
    line->DrawStyle = 7;
    w.cboLPS_LN_Line_DrawStyle.setText("点線");
    w.LPSet_LN_Line_Display("60");
    EXPECT_EQ(w.lblLPS_LN_Line_DrawWidth_Default.text(), "1");
    EXPECT_EQ(w.lblLPS_LN_Line_X_Default(0).text(), "567");
    for (platform::Label *l : {&w.lblLPS_LN_Line_Output_Default, &w.lblLPS_LN_Line_BoxF_Default,
                               &w.lblLPS_LN_Line_DrawStyle_Default, &w.lblLPS_LN_Line_Y_Default(0),
                               &w.lblLPS_LN_Line_X_Default(1), &w.lblLPS_LN_Line_PrintOrder_Default})
        EXPECT_EQ(l->text(), "");
    EXPECT_EQ(w.cboLPS_LN_Line_DrawStyle.text(), "点線"); // 7 is beyond the list
    EXPECT_EQ(w.cboLPS_LN_Line_FillStyle.text(), "透明");
    EXPECT_EQ(w.txtLPS_LN_Line_X(1).text(), "1440");
    EXPECT_TRUE(w.cmdLPS_LN_Line_ColorDialog(1).isEnabled());

    struct Case {
        int16_t unit;
        const char *text;
        const char *message;
        float width;
    } widths[] = {
        {0, "0", nullptr, 1},
        {0, "-1", "線・長方形タブの「線幅」は、０以上の数値を入力して下さい", 1},
        {4, "0.5", nullptr, 28},
        {0, "", "線・長方形タブの「線幅」を入力して下さい", 28},
        {0, "abc", "線・長方形タブの「線幅」は、数値を入力して下さい", 28},
        {1, "2000000", "線・長方形タブの「線幅」は、3500以下の数値を入力して下さい", 28},
    };
    for (const auto &c : widths) {
        workingPaper()->DisplayUnit = c.unit;
        if (c.message)
            expectNotice(QString::fromUtf8(c.message));
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(w.txtLPS_LN_Line_DrawWidth_Check(text, 0), c.message == nullptr) << c.text;
        EXPECT_EQ(line->DrawWidth, c.width) << c.text;
    }
    workingPaper()->DisplayUnit = 0;

    struct Style {
        const char *text;
        const char *message;
        int16_t stored;
        bool taken = false;
    } styles[] = {
        {" 実線 ", nullptr, 0, true},
        {"実 線", "「線の種類」が正しく選択されていません", 0},
        {"", "「線の種類」を選択して下さい", 0},
        {"鎖線", "以下の場合は、「線の種類」は「実線」となってしまいます。\r\n\r\n　　１．「線の幅」が太い場合\r\n"
                 "　　２．プレビューで縮小した場合\r\n\r\n選択した「線の種類」の反映に関しては、実際に用紙に印刷して確認して下さい。",
         1, true},
    };
    for (const auto &s : styles) {
        if (s.message)
            expectNotice(QString::fromUtf8(s.message));
        QString text = QString::fromUtf8(s.text);
        EXPECT_EQ(w.cboLPS_LN_Line_DrawStyle_Check(text, 0), s.taken) << s.text;
        EXPECT_EQ(line->DrawStyle, s.stored) << s.text;
    }
    QString fill = "クロス";
    EXPECT_TRUE(w.cboLPS_LN_Line_FillStyle_Check(fill, 0));
    EXPECT_EQ(line->FillStyle, 6);
    expectNotice("「塗りつぶしパターン」が正しく選択されていません");
    fill = "くろす";
    EXPECT_FALSE(w.cboLPS_LN_Line_FillStyle_Check(fill, 0));

    // Confirmed by the user, the width, style and fill clear the undo record; the lengths leave it.
    w.cmdLPS_LN_Undo.setEnabled(true);
    QString x = "-300";
    EXPECT_TRUE(w.txtLPS_LN_Line_X_Check(x, 1, 1));
    EXPECT_EQ(line->X2, -300);
    EXPECT_TRUE(w.cmdLPS_LN_Undo.isEnabled());
    fill = "透明";
    EXPECT_TRUE(w.cboLPS_LN_Line_FillStyle_Check(fill, 1));
    EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());
    expectNotice("線・長方形タブの「開始点からの長さ（Ｙ座標）」は、数値を入力して下さい");
    QString y = "1,000";
    EXPECT_FALSE(w.txtLPS_LN_Line_Y_Check(y, 1, 0));

    // Cleared: line and output chosen, the neutral colours, the colour buttons off.
    w.LPSet_LN_Line_Display("");
    EXPECT_TRUE(w.optLPS_LN_Line_BoxF(0).value());
    EXPECT_EQ(w.cboLPS_LN_Line_DrawStyle.text(), "実線");
    EXPECT_EQ(w.txtLPS_LN_Line_DrawWidth.text(), "");
    EXPECT_EQ(platform::backColor(w.picLPS_LN_Line_Color(0)),
              platform::toColorNumber(platform::toQColor(static_cast<platform::ColorNumber>(0x8000000F))));
    EXPECT_FALSE(w.cmdLPS_LN_Line_ColorDialog(0).isEnabled());
    expectNotice("線・長方形タブの「線幅」を入力して下さい");
    expectNotice("線・長方形タブの「開始点（Ｘ座標）」を入力して下さい");
    expectNotice("線・長方形タブの「開始点からの長さ（Ｘ座標）」を入力して下さい");
    expectNotice("線・長方形タブの「開始点（Ｙ座標）」を入力して下さい");
    expectNotice("線・長方形タブの「開始点からの長さ（Ｙ座標）」を入力して下さい");
    EXPECT_FALSE(w.LPSet_LN_Line_Check(0));
}

TEST_F(ItemTabTest, CircleTabChecks)
{
    FrmLPSet_LN &w = openTabs("1");
    auto circle = colLabelPrtCircleLN.Item("170");
    struct Case {
        int16_t index;
        const char *text;
        const char *message;
        int32_t x, y;
    } aspects[] = {
        {0, "1.5", nullptr, 2, 1},
        {1, "2.5", nullptr, 2, 2},
        {0, "0.9", "円・楕円タブの「アスペクト比の横（X）」は、１以上の数値を入力して下さい", 2, 2},
        {1, "40000", "円・楕円タブの「アスペクト比の縦（Y）」の数値が大きすぎます。", 2, 2},
        {1, "", "円・楕円タブの「アスペクト比の縦（Y）」を入力して下さい", 2, 2},
    };
    workingPaper()->DisplayUnit = 4; // the aspect has no unit
    for (const auto &c : aspects) {
        if (c.message)
            expectNotice(QString::fromUtf8(c.message));
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(w.txtLPS_LN_Circle_AspectXY_Check(text, c.index, 0), c.message == nullptr) << c.text;
        EXPECT_EQ(circle->AspectX, c.x) << c.text;
        EXPECT_EQ(circle->AspectY, c.y) << c.text;
    }
    EXPECT_EQ(w.txtLPS_LN_Circle_AspectXY(1).text(), "2");
    workingPaper()->DisplayUnit = 0;
    QString radius = "0", width = "0", centre = "-200";
    EXPECT_TRUE(w.txtLPS_LN_Circle_Radius_Check(radius, 0));
    EXPECT_EQ(circle->Radius, 0);
    EXPECT_TRUE(w.txtLPS_LN_Circle_DrawWidth_Check(width, 0));
    EXPECT_EQ(circle->DrawWidth, 1);
    EXPECT_TRUE(w.txtLPS_LN_Circle_CenterXY_Check(centre, 1, 0));
    EXPECT_EQ(circle->CenterY, -200);
    expectNotice("円・楕円タブの「半径」は、０以上の数値を入力して下さい");
    radius = "-1";
    EXPECT_FALSE(w.txtLPS_LN_Circle_Radius_Check(radius, 0));

    // The check-all shows the aspect messages first, across before down.
    w.LPSet_LN_Circle_Display("70");
    w.txtLPS_LN_Circle_AspectXY(0).setText("");
    w.txtLPS_LN_Circle_AspectXY(1).setText("");
    w.txtLPS_LN_Circle_Radius.setText("r");
    expectNotice("円・楕円タブの「アスペクト比の横（X）」を入力して下さい");
    expectNotice("円・楕円タブの「アスペクト比の縦（Y）」を入力して下さい");
    expectNotice("円・楕円タブの「半径」は、数値を入力して下さい");
    EXPECT_FALSE(w.LPSet_LN_Circle_Check(0));
}

} // namespace

// Each enumerated field is one list, which the reader's bound and the tab's choices are both built
// from: the line styles and fill patterns in the line and circle tabs' combos, the length unit, the
// line kind, the spacing and every tab's output in option buttons. Every value a format holds is an
// entry the tab shows and takes back, and the value after the last entry is no value a format holds.
TEST_F(ItemTabTest, EveryStyleAFormatHoldsIsAnEntryTheTabsList)
{
    FrmLPSet_LN &w = openTabs("1");
    struct Combo {
        platform::ComboBox &combo;
        const QStringList &names;
        std::function<int16_t &()> member;
        std::function<void()> display;
        std::function<bool(QString &)> check;
        LabelPrtBound bound;
    };
    const auto line = colLabelPrtLineLN.Item("160");
    const auto circle = colLabelPrtCircleLN.Item("170");
    const auto boundOf = [](const auto &fields, const char *name) {
        for (const auto &f : fields)
            if (qstrcmp(f.name, name) == 0)
                return f.bound(nullptr);
        ADD_FAILURE() << name;
        return LabelPrtBound{0, 0};
    };
    const auto fieldOf = [](const auto &fields, const char *name) {
        for (const auto &f : fields)
            if (qstrcmp(f.name, name) == 0)
                return f;
        return fields.front();
    };
    Combo combos[] = {
        {w.cboLPS_LN_Line_DrawStyle, LabelPrtDrawStyle_Names(), [&]() -> int16_t & { return line->DrawStyle; },
         [&] { w.LPSet_LN_Line_Display("60"); }, [&](QString &t) { return w.cboLPS_LN_Line_DrawStyle_Check(t, 0); },
         boundOf(LclsLabelPrtini_Line::fields(), "DrawStyle")},
        {w.cboLPS_LN_Line_FillStyle, LabelPrtFillStyle_Names(), [&]() -> int16_t & { return line->FillStyle; },
         [&] { w.LPSet_LN_Line_Display("60"); }, [&](QString &t) { return w.cboLPS_LN_Line_FillStyle_Check(t, 0); },
         boundOf(LclsLabelPrtini_Line::fields(), "FillStyle")},
        {w.cboLPS_LN_Circle_DrawStyle, LabelPrtDrawStyle_Names(), [&]() -> int16_t & { return circle->DrawStyle; },
         [&] { w.LPSet_LN_Circle_Display("70"); }, [&](QString &t) { return w.cboLPS_LN_Circle_DrawStyle_Check(t, 0); },
         boundOf(LclsLabelPrtini_Circle::fields(), "DrawStyle")},
        {w.cboLPS_LN_Circle_FillStyle, LabelPrtFillStyle_Names(), [&]() -> int16_t & { return circle->FillStyle; },
         [&] { w.LPSet_LN_Circle_Display("70"); }, [&](QString &t) { return w.cboLPS_LN_Circle_FillStyle_Check(t, 0); },
         boundOf(LclsLabelPrtini_Circle::fields(), "FillStyle")},
    };
    for (Combo &c : combos) {
        SCOPED_TRACE(c.combo.objectName().toStdString());
        EXPECT_EQ(names(c.combo), c.names);
        EXPECT_EQ(c.bound.low, 0);
        EXPECT_EQ(c.bound.high, c.names.size() - 1);
        for (int value = int(c.bound.low); value <= int(c.bound.high); ++value) {
            c.member() = int16_t(value);
            c.display();
            EXPECT_EQ(c.combo.text(), c.names[value]);
            // The style notice of the line styles only warns.
            boxes.expectContaining(QString(), platform::vbOK, MsgTitleNormal);
            c.member() = -1;
            QString text = c.combo.text();
            EXPECT_TRUE(c.check(text));
            boxes.clear();
            EXPECT_EQ(c.member(), value);
        }
    }
    struct Options {
        platform::ControlArray<platform::OptionButton> &options;
        const QStringList &names;
        LabelPrtBound bound;
        std::function<int16_t &()> member; // null: the group is shown from the paper
        std::function<void()> display;
    };
    const auto s01 = colLabelPrtStringLN.Item("101");
    const auto picture = colLabelPrtPictureLN.Item("190");
    Options groups[] = {
        {w.optLPS_LN_DisplayUnit, LabelPrtDisplayUnit_Names(), boundOf(LclsLabelPrtini_Paper::fields(), "DisplayUnit")},
        {w.optLPS_LN_Line_BoxF, LabelPrtBoxKind_Names(), boundOf(LclsLabelPrtini_Line::fields(), "BoxF"),
         [&]() -> int16_t & { return line->BoxF; }, [&] { w.LPSet_LN_Line_Display("60"); }},
        {w.optLPS_LN_String_Pack, LabelPrtPack_Names(), boundOf(LclsLabelPrtini_String::fields(), "Pack"),
         [&]() -> int16_t & { return s01->Pack; }, [&] { w.LPSet_LN_String_Display("01"); }},
        {w.optLPS_LN_String_OutPut, LabelPrtOutput_Names(), boundOf(LclsLabelPrtini_String::fields(), "OutputF"),
         [&]() -> int16_t & { return s01->OutputF; }, [&] { w.LPSet_LN_String_Display("01"); }},
        {w.optLPS_LN_Line_OutPut, LabelPrtOutput_Names(), boundOf(LclsLabelPrtini_Line::fields(), "OutputF"),
         [&]() -> int16_t & { return line->OutputF; }, [&] { w.LPSet_LN_Line_Display("60"); }},
        {w.optLPS_LN_Circle_OutPut, LabelPrtOutput_Names(), boundOf(LclsLabelPrtini_Circle::fields(), "OutputF"),
         [&]() -> int16_t & { return circle->OutputF; }, [&] { w.LPSet_LN_Circle_Display("70"); }},
        {w.optLPS_LN_Picture_OutPut, LabelPrtOutput_Names(), boundOf(LclsLabelPrtini_Picture::fields(), "OutputF"),
         [&]() -> int16_t & { return picture->OutputF; }, [&] { w.LPSet_LN_Picture_Display("90"); }},
    };
    for (Options &g : groups) {
        SCOPED_TRACE(g.options(0).objectName().toStdString());
        EXPECT_EQ(g.bound.low, 0);
        EXPECT_EQ(g.bound.high, g.names.size() - 1);
        ASSERT_EQ(g.options.Count(), g.names.size());
        for (int value = 0; value < g.names.size(); ++value) {
            EXPECT_EQ(g.options(value).text(), g.names[value]);
            if (!g.member)
                continue;
            g.member() = int16_t(value);
            g.display();
            boxes.clear();
            EXPECT_TRUE(g.options(value).value()) << value;
        }
    }
    // The value after the last entry is refused by the description every reader judges with.
    const auto lineField = fieldOf(LclsLabelPrtini_Line::fields(), "FillStyle");
    EXPECT_FALSE(LabelPrtFieldText_Refusal(lineField, QString::number(LabelPrtFillStyle_Names().size()), nullptr).isEmpty());
    EXPECT_TRUE(LabelPrtFieldText_Refusal(lineField, QString::number(LabelPrtFillStyle_Names().size() - 1), nullptr).isEmpty());
}
