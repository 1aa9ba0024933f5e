// Edits typed into the item tabs reach the loaded format only through OK, are recorded as
// changes, and a changed common format saves and reads back with them.
#include "designer_fixture.h"

#include "common/CommandLine.h"
#include "common/LabeliniKeys.h"
#include "common/LSub_Bas.h"
#include "formats/LabelPrtini.h"

#include <QTimer>

using namespace soltena;

namespace {

class OkFlowTest : public DesignerFileTest {
protected:

    // Types into the string and line tabs of the label designer, then presses `button`.
    void edit(bool ok)
    {
        open([&](FrmLPSet_LN &w) {
            w.tbsLPSet_LN.select("LN_String");
            enter(w.txtLPS_LN_String_Left, "720");
            w.txtLPS_LN_String_String(1).setText("様");
            w.tbsLPSet_LN.select("LN_Line");
            w.cboLPS_LN_Line_ItemName.setText("線２");
            w.Combo_Click(w.cboLPS_LN_Line_ItemName);
            enter(w.txtLPS_LN_Line_DrawWidth, "15");
            (ok ? w.cmdLPS_OK : w.cmdLPS_Cancel).click();
        });
    }
    void expectNotice(const QString &text) { boxes.expect(text, platform::vbOK, MsgTitleNormal); }
    static QStringList records()
    {
        QStringList out;
        for (const auto &[key, r] : colLabelPrtRenew)
            out << r->LabelPrtini_Key + "=" + r->LabelPrtini_LastValue + "/" + r->LabelPrtini_DefaultValue;
        return out;
    }
};

TEST_F(OkFlowTest, CancelLeavesTheFormatAsItWas)
{
    edit(false);
    EXPECT_EQ(colLabelPrtString.Item("201")->Left, 0);
    EXPECT_EQ(colLabelPrtLine.Item("261")->DrawWidth, 1);
    EXPECT_EQ(records(), QStringList());
}

// A restricted access level may look at the format, but its OK changes nothing, says why and
// leaves the window open.
TEST_F(OkFlowTest, OkOfARestrictedLevelChangesNothing)
{
    UpdateMode = 0;
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_String");
        enter(w.txtLPS_LN_String_Left, "720");
        expectNotice(QStringLiteral("現在の利用レベルでは、印刷フォーマットの変更は確定できません。\r\n"
                                    "「ｷｬﾝｾﾙ」で画面を閉じて下さい。"));
        w.cmdLPS_OK.click();
        boxes.verifyAllShown();
        EXPECT_TRUE(w.isVisible());
        w.cmdLPS_Cancel.click();
    });
    UpdateMode = -1;
    EXPECT_EQ(colLabelPrtString.Item("201")->Left, 0);
    EXPECT_EQ(records(), QStringList());
}

// After a failed item selection the tab shows no item: a position typed then reaches no item,
// and OK commits nothing of it.
TEST_F(OkFlowTest, AValueTypedAfterAFailedSelectionLandsInNoItem)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_String");
        w.cboLPS_LN_String_ItemName.setText("氏名");
        w.Combo_Click(w.cboLPS_LN_String_ItemName);
        ASSERT_EQ(LN_String_Key2[2], "03");
        w.cboLPS_LN_String_ItemName.setText("ｼﾒｲ");
        expectNotice(QStringLiteral("入力した「項目名」は存在しません"));
        int enter = platform::vbKeyReturn;
        platform::fire(w.cboLPS_LN_String_ItemName.KeyDown, enter, 0);
        expectNotice(QStringLiteral("「項目名」を選択して下さい"));
        OkFlowTest::enter(w.txtLPS_LN_String_Left, "720");
        boxes.verifyAllShown();
        w.cmdLPS_OK.click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(colLabelPrtString.Item("203")->Left, 0);
    EXPECT_EQ(records(), QStringList());
}

TEST_F(OkFlowTest, OkFoldsTheEditsInAndTheSavedFormatReadsBack)
{
    edit(true);
    EXPECT_EQ(colLabelPrtString.Item("201")->Left, 720);
    EXPECT_EQ(colLabelPrtString.Item("201")->String2, "様");
    EXPECT_EQ(colLabelPrtLine.Item("261")->DrawWidth, 15);
    EXPECT_EQ(records(), (QStringList{"20111=720/0", "20115=様/", "26105=15/1"}));
    EXPECT_EQ(LN_Line_Key2[2], "61");

    // The tabs show the values the fields had before as their initial values.
    open([&](FrmLPSet_LN &w) {
        EXPECT_EQ(w.lblLPS_LN_String_Left_Default.text(), "0");
        EXPECT_EQ(w.txtLPS_LN_String_Left.text(), "720");
        EXPECT_EQ(w.lblLPS_LN_Line_DrawWidth_Default.text(), "1");
        w.cmdLPS_Cancel.click();
    });

    ASSERT_TRUE(LabelPrtini_Write());
    EXPECT_EQ(records(), QStringList());
    LSubPrt_Init();
    LSubPrt_Default_Set();
    ASSERT_TRUE(LabelPrtini_Read(0));
    EXPECT_EQ(colLabelPrtString.Item("201")->Left, 720);
    EXPECT_EQ(colLabelPrtString.Item("201")->String2, "様");
    EXPECT_EQ(colLabelPrtLine.Item("261")->DrawWidth, 15);
    EXPECT_EQ(colLabelPrtString.Item("101")->Left, 0);
}

TEST_F(OkFlowTest, ClicksDeliveredWhileOkOrAChangeLetsEventsRunWaitForIt)
{
    // A second OK, a Cancel and a close of the window arrive while OK lets events run: OK folds the
    // edit in and closes the designer itself; nothing it needs is taken away meanwhile.
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_String");
        enter(w.txtLPS_LN_String_Left, "720");
        QTimer::singleShot(0, &w, [&w] {
            w.cmdLPS_OK.click();
            w.cmdLPS_Cancel.click();
            w.close();
            EXPECT_TRUE(w.isVisible());
        });
        w.cmdLPS_OK.click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(colLabelPrtString.Item("201")->Left, 720);
    EXPECT_EQ(records(), QStringList({"20111=720/0"}));

    // A suffix typed and a Cancel delivered while the prefix's change is checked: both boxes are
    // taken, and the window stays open until the user cancels again.
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_String");
        QTimer::singleShot(0, &w, [&w] {
            w.txtLPS_LN_String_String(1).setText("様");
            w.cmdLPS_Cancel.click();
        });
        w.txtLPS_LN_String_String(0).setText("No.");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(colLabelPrtStringLN.Item("201")->String1, "No.");
        EXPECT_EQ(colLabelPrtStringLN.Item("201")->String2, "様");
        w.cmdLPS_Cancel.click();
    });
    EXPECT_EQ(colLabelPrtString.Item("201")->String2, "");
}

} // namespace

namespace {

// The name an item list shows for a code of the designed kind.
template <class Listed>
QString listedName(const platform::Collection<Listed> &list, const QString &key2)
{
    for (const auto &[key, entry] : list)
        if (entry->LP_Key2 == key2)
            return entry->JName;
    return {};
}

} // namespace

// OK checks the whole working copy against its paper, not only the items its tabs show: for each
// item kind, an item no tab shows that lies beyond its bounds (a line or circle whose width a
// smaller label no longer takes; a string or picture holding a value from elsewhere) is named by the
// captions the clerk sees (its tab, its name in the list, its field) and
// OK takes nothing; mended, OK takes the format and a save of it reads back whole.
TEST_F(OkFlowTest, OkChecksEveryItemOfTheWorkingCopyAgainstItsPaper)
{
    struct Case {
        const char *tabKey;
        const char *key2;
        const char *field; // as the tab shows it, after the tab's caption and the item's name
        std::function<void()> spoil; // puts the unshown item beyond its bounds
        std::function<void()> mend;
    };
    const Case cases[] = {
        {"LN_Line", "67", "「線・長方形」の「%1」の「線幅」", [] { colLabelPrtLineLN.Item("267")->DrawWidth = 3000; },
         [] { colLabelPrtLineLN.Item("267")->DrawWidth = 20; }},
        {"LN_Circle", "73", "「円・楕円」の「%1」の「線幅」", [] { colLabelPrtCircleLN.Item("273")->DrawWidth = 3000; },
         [] { colLabelPrtCircleLN.Item("273")->DrawWidth = 20; }},
        {"LN_String", "50", "「文字列」の「%1」の「サイズ」", [] { colLabelPrtStringLN.Item("250")->FontSize = 9999; },
         [] { colLabelPrtStringLN.Item("250")->FontSize = 9; }},
        {"LN_Picture", "93", "「画像」の「%1」の「幅」", [] { colLabelPrtPictureLN.Item("293")->Width1 = 99999; },
         [] { colLabelPrtPictureLN.Item("293")->Width1 = 1440; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tabKey);
        const float widthBefore = colLabelPrtPaper.Item("200")->Width;
        open([&](FrmLPSet_LN &w) {
            c.spoil();
            // The paper tab: a label of 2000 by 2000 twips takes lines no wider than 2000.
            w.tbsLPSet_LN.select("LN_Paper");
            enter(w.txtLPS_LN_Width, "2000");
            enter(w.txtLPS_LN_Height, "2000");
            const QString name = QString::fromLatin1(c.tabKey) == "LN_Line"     ? listedName(colLNLineItem, c.key2)
                                 : QString::fromLatin1(c.tabKey) == "LN_Circle" ? listedName(colLNCircleItem, c.key2)
                                 : QString::fromLatin1(c.tabKey) == "LN_String" ? listedName(colLNStringItem, c.key2)
                                                                                : listedName(colLNPictureItem, c.key2);
            ASSERT_FALSE(name.isEmpty());
            expectNotice(QString::fromUtf8(c.field).arg(name) +
                         QStringLiteral("が、用紙の設定に対して扱える範囲を超えています。\r\nその項目か用紙の設定を直して下さい。"));
            w.cmdLPS_OK.click();
            boxes.verifyAllShown();
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(colLabelPrtPaper.Item("200")->Width, widthBefore);
            EXPECT_EQ(records(), QStringList());
            c.mend();
            w.cmdLPS_OK.click();
        });
        EXPECT_EQ(colLabelPrtPaper.Item("200")->Width, 2000);
        // What OK took is stored and read back as it is.
        ASSERT_TRUE(LabelPrtini_Write());
        ASSERT_TRUE(LabelPrtini_Read(1));
        EXPECT_EQ(colLabelPrtPaper.Item("200")->Width, 2000);
        colLabelPrtPaper.Item("200")->Width = widthBefore;
        colLabelPrtPaper.Item("200")->Height = 2400;
    }
}
