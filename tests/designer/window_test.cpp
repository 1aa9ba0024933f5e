// The designer window: opening on working copies, captions, the tab switch with its checks,
// OK, Cancel, the display unit and the refresh buttons.
#include "designer_fixture.h"

#include <QApplication>
#include <QTest>

using namespace soltena;
using namespace platform;

TEST_F(DesignerTest, FirstOpeningForLabelsShowsTheStringTabOverTheCommonFormat)
{
    open([&](FrmLPSet_LN &w) {
        EXPECT_EQ(frmLPSet_LN, &w);
        EXPECT_EQ(w.windowTitle(), "印刷フォーマット設定／ラベル     /folder/SoltenaPrt.inp");
        EXPECT_EQ(w.tbsLPSet_LN.tabText(0), "ラベル用紙・長さの単位");
        EXPECT_EQ(w.lblLPS_LN_LeftTop.text(), "用紙内の先頭ラベルの位置");
        EXPECT_EQ(LNTabIndex, 2);
        EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_String");
        EXPECT_TRUE(w.picLPSet_LN(1).isVisible());
        EXPECT_FALSE(w.picLPSet_LN(0).isVisible());
        EXPECT_EQ(w.picLPS_LNStringLine_PreView.parentWidget(), &w.picLPSet_LN(1));
        EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());
        // The working copies hold both kinds; the print order only the designed one.
        EXPECT_EQ(colLabelPrtPaperLN.Count(), 2);
        EXPECT_EQ(colLabelPrtStringLN.Count(), colLabelPrtString.Count());
        for (const auto &[key, entry] : colLabelPrtPrintOrderLN)
            EXPECT_TRUE(key.startsWith(u'2')) << key.toStdString();
        EXPECT_EQ(LNPreViewArea[0], 3855);
        EXPECT_EQ(LNPreViewArea[1], 6195);
        w.cmdLPS_Cancel.click();
    });
    EXPECT_EQ(frmLPSet_LN, nullptr);
    EXPECT_EQ(colLabelPrtPaperLN.Count(), 0);
    EXPECT_EQ(colLabelPrtStringLN.Count(), 0);
    EXPECT_EQ(colLabelPrtPrintOrderLN.Count(), 0);
}

TEST_F(DesignerTest, NamePlatesOverAnIndividualFormatAndTheTabLastShown)
{
    CurrentPaperKubun = "1";
    chooseCommonFormat(false);
    LN_TabKey[1] = "LN_Circle"; // as the circle item of the format menu sets it
    open([&](FrmLPSet_LN &w) {
        EXPECT_EQ(w.windowTitle(), "印刷フォーマット設定／ネームプレート     「個別フォーマット」を表示しています");
        EXPECT_EQ(w.tbsLPSet_LN.tabText(0), "ﾈｰﾑﾌﾟﾚｰﾄ用紙・長さの単位");
        EXPECT_EQ(LNTabIndex, 4);
        EXPECT_TRUE(w.picLPSet_LN(3).isVisible());
        EXPECT_EQ(w.picLPS_LNStringLine_PreView.parentWidget(), &w.picLPSet_LN(3));
        w.tbsLPSet_LN.select("LN_Paper");
        w.cmdLPS_Cancel.click();
    });
    EXPECT_EQ(LN_TabKey[1], "LN_Paper");
    open([&](FrmLPSet_LN &w) {
        EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_Paper");
        EXPECT_TRUE(w.picLPSet_LN(0).isVisible());
        w.Unload(); // the close box
    });
    EXPECT_EQ(colLabelPrtPaperLN.Count(), 0);
}

TEST_F(DesignerTest, APaperWithoutLabelCountsCanBeMendedOnThePaperTab)
{
    // A new format's paper has no counts: every switch to another tab reports them, and the paper tab,
    // where they are mended, opens with no further box.
    colLabelPrtPaper.Item("200")->YokoSu = 0;
    const QString across = QStringLiteral("用紙タブの「横並び数」は、０より大きい数値を入力して下さい");
    boxes.expect(across, vbOK, MsgTitleNormal); // at opening, when the string tab is shown
    open([&](FrmLPSet_LN &w) {
        EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_String");
        boxes.expect(across, vbOK, MsgTitleNormal);
        w.tbsLPSet_LN.select("LN_Line");
        EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_String"); // another tab stays out of reach
        w.tbsLPSet_LN.select("LN_Paper");
        boxes.verifyAllShown();
        EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_Paper");
        EXPECT_EQ(LNTabIndex, 1);
        EXPECT_TRUE(w.picLPSet_LN(0).isVisible());
        boxes.expect(across, vbOK, MsgTitleNormal);
        w.cmdLPS_OK.click(); // OK still refuses the missing count
        EXPECT_TRUE(w.isVisible());
        w.txtLPS_LN_YokoSu.setText("2");
        w.cmdLPS_OK.click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(colLabelPrtPaper.Item("200")->YokoSu, 2);
}

TEST_F(DesignerTest, AnInvalidFieldKeepsItsTabAndOkOpen)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Paper");
        w.txtLPS_LN_Width.setText("");
        boxes.expect("用紙タブの「横間隔」を入力して下さい", vbOK, MsgTitleNormal);
        w.tbsLPSet_LN.select("LN_Line");
        EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_Paper");
        EXPECT_EQ(LNTabIndex, 1);
        EXPECT_TRUE(w.picLPSet_LN(0).isVisible());
        // Choosing the tab shown runs no check.
        w.tbsLPSet_LN.select("LN_Paper");
        boxes.expect("用紙タブの「横間隔」を入力して下さい", vbOK, MsgTitleNormal);
        w.cmdLPS_OK.click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(frmLPSet_LN, &w);
        w.txtLPS_LN_Width.setText("5100");
        w.cmdLPS_OK.click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(colLabelPrtPaperLN.Count(), 0);
}

TEST_F(DesignerTest, OkRebuildsThePrintOrderAndRedrawsTheLabelView)
{
    // A loaded print order out of step with the items is rebuilt from them on OK.
    colLabelPrtString.Item("201")->OutputF = 1;
    colLabelPrtString.Item("201")->PrintOrder = "1";
    colLabelPrtPrintOrder.Clear();
    CurrentViewSignature = "signature";
    open([&](FrmLPSet_LN &w) { w.cmdLPS_OK.click(); });
    EXPECT_EQ(colLabelPrtPrintOrder.Item("201")->PrintValue, "01");
    EXPECT_EQ(CurrentViewSignature, "");
}

TEST_F(DesignerTest, ChoosingAUnitRewritesTheBoxesFromTheStoredTwips)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Paper");
        // The unit the display chose itself stored nothing.
        EXPECT_TRUE(w.optLPS_LN_DisplayUnit(0).value());
        EXPECT_EQ(w.txtLPS_LN_Width.text(), "5040");
        w.txtLPS_LN_Width.setText("1234"); // typed, not confirmed
        const char *shown[] = {"5040", "3500", "8888", "3.5", "88.88889"};
        for (int unit : {1, 2, 3, 4, 0}) {
            w.optLPS_LN_DisplayUnit(unit).setValue(true);
            EXPECT_EQ(workingPaper()->DisplayUnit, unit);
            EXPECT_EQ(w.txtLPS_LN_Width.text(), shown[unit]) << unit;
            EXPECT_EQ(workingPaper()->Width, 5040);
            EXPECT_EQ(w.optLPS_LN_DisplayUnit_Get(), QString::number(unit));
        }
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(DesignerTest, PaperRefreshTakesEveryBoxAndRedraws)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Paper");
        QStringList log;
        w.picLPS_LNPaper_PreView.canvas().setLog(&log);
        w.txtLPS_LN_YokoSu.setText(" 3 ");
        w.cmdLPS_LN_Paper_NewData.click();
        EXPECT_EQ(workingPaper()->YokoSu, 3);
        EXPECT_EQ(w.txtLPS_LN_YokoSu.text(), "3");
        EXPECT_TRUE(log.contains("Cls"));
        w.cmdLPS_Cancel.click();
    });
    EXPECT_EQ(colLabelPrtPaper.Item("200")->YokoSu, 2);
}

TEST_F(DesignerTest, RefreshTakesAnUnconfirmedPositionIntoTheItemAndThePreview)
{
    open([&](FrmLPSet_LN &w) {
        clearPrintOrder("2");
        auto s = colLabelPrtStringLN.Item("201");
        s->OutputF = 1;
        s->PrintOrder = "1";
        LabelPrtini_PrintOrderLN_Make("2");
        LN_String_Key2[2] = "01";
        w.txtLPS_LN_String_Left.setText("1000"); // typed, not confirmed
        QStringList log;
        w.picLPS_LNStringLine_PreView.canvas().setLog(&log);
        w.cmdLPS_LN_NewData.click();
        w.picLPS_LNStringLine_PreView.canvas().setLog(nullptr);
        EXPECT_EQ(s->Left, 1000);
        const QString x = QString::number(1000 * LNPreViewZoom / 100);
        EXPECT_EQ(log.filter("Print " + x + ",").size(), 1) << log.join("\n").toStdString();
        w.cmdLPS_Cancel.click();
    });
    EXPECT_EQ(colLabelPrtString.Item("201")->Left, 0);
}

TEST_F(DesignerTest, TheItemRememberedIsFoundByItsCodeUnderARenamedCaption)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Line");
        w.cboLPS_LN_Line_ItemName.setText(lblLine1Caption);
        w.Combo_Click(w.cboLPS_LN_Line_ItemName);
        w.cmdLPS_Cancel.click();
    });
    // Captions renamed on the parameter screen while the designer is closed.
    const QString kanjaNo = inilblKanjaNoCaption, line1 = lblLine1Caption;
    inilblKanjaNoCaption = QStringLiteral("ID番号");
    lblLine1Caption = QStringLiteral("外枠");
    open([&](FrmLPSet_LN &w) {
        EXPECT_EQ(w.cboLPS_LN_String_ItemName.text(), "ID番号");
        EXPECT_EQ(w.cboLPS_LN_Line_ItemName.text(), "外枠");
        EXPECT_EQ(LN_String_Key2[2], "01");
        EXPECT_EQ(LN_Line_Key2[2], "60");
        EXPECT_EQ(LN_Line_JName[2], "外枠");
        w.cmdLPS_Cancel.click();
    });
    inilblKanjaNoCaption = kanjaNo;
    lblLine1Caption = line1;
}

TEST_F(DesignerTest, LeavingAPositionBoxByTabOrMouseRunsItsCheckAndKeepsAValueThatPasses)
{
    open([&](FrmLPSet_LN &w) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.tbsLPSet_LN.select("LN_String");
        auto type = [](TextBox &box, const char *text) {
            box.SetFocus();
            box.selectAll();
            QTest::keyClicks(&box, QString::fromUtf8(text));
        };
        // Tab out of the box: the value is taken as Enter takes it.
        type(w.txtLPS_LN_String_Left, "720");
        QTest::keyClick(&w.txtLPS_LN_String_Left, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), &w.txtLPS_LN_String_Left);
        EXPECT_EQ(colLabelPrtStringLN.Item("201")->Left, 720);
        // Off to the item list: a value that fails gets its message and is not taken.
        type(w.txtLPS_LN_String_Top, "x");
        boxes.expect("文字等タブの「出力位置（上から）」は、数値を入力して下さい", vbOK, MsgTitleNormal);
        w.cboLPS_LN_String_ItemName.SetFocus();
        boxes.verifyAllShown();
        EXPECT_EQ(colLabelPrtStringLN.Item("201")->Top, 0);
        // A value that passes survives picking another item.
        type(w.txtLPS_LN_String_Top, "360");
        w.cboLPS_LN_String_ItemName.SetFocus();
        w.cboLPS_LN_String_ItemName.setText(inilblKanjaKanaNameCaption);
        w.Combo_Click(w.cboLPS_LN_String_ItemName);
        EXPECT_EQ(colLabelPrtStringLN.Item("201")->Top, 360);
        // Passing through a box without typing takes nothing (and leaves the undo record alone).
        w.txtLPS_LN_String_Left.SetFocus();
        w.cboLPS_LN_String_ItemName.SetFocus();
        w.cmdLPS_OK.click();
    });
    EXPECT_EQ(colLabelPrtString.Item("201")->Left, 720);
    EXPECT_EQ(colLabelPrtString.Item("201")->Top, 360);
}

// A paper change that no longer takes an item of another tab (a line or circle wider than the new
// label) names it as the clerk sees it and leads there: any other page is refused with that name,
// the item's own tab opens on it with no further box, by a click as by the keys that step through
// the tabs (past the pages that would refuse), the paper stays within reach, and once the item is
// mended every page is reachable again. The item shown in its tab or not.
TEST_F(DesignerTest, APaperThatNoLongerTakesAnItemLeadsTheClerkToIt)
{
    struct Case {
        const char *tabKey;
        const char *caption;
        bool shown; // the tab shows the item when the paper changes (else another item)
    };
    for (const Case &c : {Case{"LN_Line", "線・長方形", true}, Case{"LN_Line", "線・長方形", false},
                          Case{"LN_Circle", "円・楕円", true}, Case{"LN_Circle", "円・楕円", false}}) {
        SCOPED_TRACE(std::string(c.tabKey) + (c.shown ? " shown" : " not shown"));
        const QString tabKey = QString::fromLatin1(c.tabKey), caption = QString::fromUtf8(c.caption);
        open([&](FrmLPSet_LN &w) {
            const bool line = tabKey == "LN_Line";
            ComboBox &combo = line ? w.cboLPS_LN_Line_ItemName : w.cboLPS_LN_Circle_ItemName;
            TextBox &width = line ? w.txtLPS_LN_Line_DrawWidth : w.txtLPS_LN_Circle_DrawWidth;
            const auto choose = [&](const QString &name) {
                combo.setText(name);
                w.Combo_Click(combo);
            };
            w.tbsLPSet_LN.select(tabKey);
            const QString item = combo.itemText(0);
            choose(item);
            enter(width, "3000");
            if (!c.shown)
                choose(combo.itemText(1));
            w.tbsLPSet_LN.select("LN_Paper");
            enter(w.txtLPS_LN_Width, "2000");
            enter(w.txtLPS_LN_Height, "2000");
            boxes.verifyAllShown();

            for (const char *elsewhere : {"LN_String", "LN_Picture", line ? "LN_Circle" : "LN_Line"}) {
                boxes.expect(QStringLiteral("「") + caption + QStringLiteral("」の「") + item +
                                 QStringLiteral("」の「線幅」が、用紙の設定に対して扱える範囲を超えています。\r\n「") + caption +
                                 QStringLiteral("」タブでその項目を直すか、用紙の設定を直して下さい。"),
                             vbOK, MsgTitleNormal);
                w.tbsLPSet_LN.select(elsewhere);
                boxes.verifyAllShown();
                EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_Paper") << elsewhere;
                EXPECT_TRUE(w.picLPSet_LN(0).isVisible());
            }
            w.tbsLPSet_LN.select(tabKey);
            boxes.verifyAllShown();
            EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), tabKey);
            EXPECT_EQ(combo.text(), item);
            EXPECT_EQ(width.text(), "3000");
            // The paper is within reach from the item, to undo the paper instead; the keys that step
            // through the tabs go between the two, past the others, either way round.
            w.tbsLPSet_LN.select("LN_Paper");
            boxes.verifyAllShown();
            EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_Paper");
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            for (const auto &[key, then] : {std::pair{Qt::Key_PageUp, tabKey}, std::pair{Qt::Key_Tab, QStringLiteral("LN_Paper")},
                                            std::pair{Qt::Key_PageDown, tabKey}}) {
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : static_cast<QWidget *>(&w), key, Qt::ControlModifier);
                boxes.verifyAllShown();
                EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), then) << key;
            }
            EXPECT_EQ(combo.text(), item);
            enter(width, "20");
            w.tbsLPSet_LN.select("LN_String");
            boxes.verifyAllShown();
            EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_String");
            w.cmdLPS_OK.click();
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(colLabelPrtPaper.Item("200")->Width, 2000);
        colLabelPrtPaper.Item("200")->Width = 5040;
        colLabelPrtPaper.Item("200")->Height = 2400;
    }
}

// The keys that change a page change the designer's: Ctrl+Tab and Ctrl+PgDn the next, Ctrl+Shift+Tab
// and Ctrl+PgUp the one before, round the strip; a page the box being left refuses stays, as at a click.
TEST_F(DesignerTest, TheKeysThatChangeAPageChangeTheDesignersPageUnderTheChecks)
{
    open([&](FrmLPSet_LN &w) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : static_cast<QWidget *>(&w), key, modifiers);
        };
        ASSERT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_String");
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char *then;
        } steps[] = {
            {Qt::Key_Tab, Qt::ControlModifier, "LN_Line"},
            {Qt::Key_PageDown, Qt::ControlModifier, "LN_Circle"},
            {Qt::Key_PageUp, Qt::ControlModifier, "LN_Line"},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "LN_String"},
            {Qt::Key_PageUp, Qt::ControlModifier, "LN_Paper"},
            {Qt::Key_PageUp, Qt::ControlModifier, "LN_Picture"},
            {Qt::Key_Tab, Qt::ControlModifier, "LN_Paper"},
        };
        for (const auto &s : steps) {
            press(s.key, s.modifiers);
            EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), s.then);
            EXPECT_EQ(LNTabIndex, w.tbsLPSet_LN.selectedIndex());
        }
        w.txtLPS_LN_Width.SetFocus();
        w.txtLPS_LN_Width.selectAll();
        QTest::keyClick(&w.txtLPS_LN_Width, Qt::Key_Delete);
        boxes.expect("用紙タブの「横間隔」を入力して下さい", vbOK, MsgTitleNormal);
        press(Qt::Key_Tab, Qt::ControlModifier);
        boxes.verifyAllShown();
        EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), "LN_Paper");
        EXPECT_TRUE(w.picLPSet_LN(0).isVisible());
        w.cmdLPS_Cancel.click();
    });
}
