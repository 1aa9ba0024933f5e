// The entry boxes' keys and focus chains, the dialogs and the option controls of the item tabs.
#include "designer_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QVariantMap>

#include "platform/files/paths.h"
#include "platform/files/shown_name.h"

using namespace soltena;
using namespace platform;

namespace {

class ControlsTest : public DesignerTest {
protected:
    static void activate(FrmLPSet_LN &w)
    {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static QWidget *focused() { return QApplication::focusWidget(); }
};

} // namespace

TEST_F(ControlsTest, KeysRunTheBoxCheckAndMoveAlongTheChainOnlyOnSuccess)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Paper");
        activate(w);
        // Refused: the message, nothing stored, the focus stays with the typed text.
        w.txtLPS_LN_Left.SetFocus();
        boxes.expect("用紙タブの「用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄ/ﾗﾍﾞﾙの位置（左端から）」は、数値を入力して下さい", vbOK);
        enter(w.txtLPS_LN_Left, "abc");
        EXPECT_EQ(focused(), &w.txtLPS_LN_Left);
        EXPECT_EQ(w.txtLPS_LN_Left.text(), "abc");
        // Taken: stored, shown again, the next box with its text selected.
        enter(w.txtLPS_LN_Left, " 100 ");
        EXPECT_EQ(workingPaper()->Left, 100);
        EXPECT_EQ(w.txtLPS_LN_Left.text(), "100");
        EXPECT_EQ(focused(), &w.txtLPS_LN_Top);
        EXPECT_EQ(w.txtLPS_LN_Top.selectedText(), w.txtLPS_LN_Top.text());
        // Up from the first box and Down from the last store but keep the focus.
        w.txtLPS_LN_Left.SetFocus();
        enter(w.txtLPS_LN_Left, "200", vbKeyUp);
        EXPECT_EQ(workingPaper()->Left, 200);
        EXPECT_EQ(focused(), &w.txtLPS_LN_Left);
        w.txtLPS_LN_TateSu.SetFocus();
        enter(w.txtLPS_LN_TateSu, "4", vbKeyDown);
        EXPECT_EQ(focused(), &w.txtLPS_LN_TateSu);
        enter(w.txtLPS_LN_TateSu, "4", vbKeyUp);
        EXPECT_EQ(focused(), &w.txtLPS_LN_YokoSu);
        // Other keys do nothing; leaving a box by Tab tests nothing.
        w.txtLPS_LN_Width.setText("x");
        key(w.txtLPS_LN_Width, vbKeyTab);
        EXPECT_EQ(workingPaper()->Width, 5040);
        w.txtLPS_LN_Width.setText("5040");

        // The line tab: Enter from the start Y goes to the length X.
        w.tbsLPSet_LN.select("LN_Line");
        w.txtLPS_LN_Line_Y(0).SetFocus();
        enter(w.txtLPS_LN_Line_Y(0), "300");
        EXPECT_EQ(focused(), &w.txtLPS_LN_Line_X(1));
        // The circle tab: the aspect chain leads into the width, whose Up keeps the focus.
        w.tbsLPSet_LN.select("LN_Circle");
        w.txtLPS_LN_Circle_AspectXY(1).SetFocus();
        enter(w.txtLPS_LN_Circle_AspectXY(1), "1");
        EXPECT_EQ(focused(), &w.txtLPS_LN_Circle_DrawWidth);
        enter(w.txtLPS_LN_Circle_DrawWidth, "15", vbKeyUp);
        EXPECT_EQ(focused(), &w.txtLPS_LN_Circle_DrawWidth);
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(ControlsTest, ColourAndFontDialogsWriteTheItemAndNothingOnCancel)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Line");
        LN_Line_Key2[2] = "60";
        auto line = colLabelPrtLineLN.Item("260");
        const QString before = line->ForeColor;
        boxes.expectDialog("color", QVariant());
        w.cmdLPS_LN_Line_ColorDialog(0).click();
        EXPECT_EQ(line->ForeColor, before);
        boxes.expectDialog("color", 0x00123456);
        w.cmdLPS_LN_Line_ColorDialog(1).click();
        EXPECT_EQ(line->FillColor, "1193046");
        EXPECT_EQ(w.picLPS_LN_Line_Color(1).canvas().BackColor(), 0x00123456);
        EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());

        w.tbsLPSet_LN.select("LN_String");
        LN_String_Key2[2] = "01";
        auto s = colLabelPrtStringLN.Item("201");
        w.LPSet_LN_String_Display("01");
        const QString font = s->FontName;
        boxes.expectDialog("font", QVariant());
        w.cmdLPS_LN_String_FontDialog.click();
        EXPECT_EQ(s->FontName, font);
        boxes.expectDialog("font", QVariantMap{{"size", 10.5}, {"bold", true}, {"color", 0xFFFFFF}});
        w.cmdLPS_LN_String_FontDialog.click();
        EXPECT_EQ(w.lblLPS_LN_String_Size_LastValue.text(), "10.5");
        EXPECT_EQ(s->FontSize, 10);
        EXPECT_TRUE(s->FontBold);
        EXPECT_EQ(w.lblLPS_LN_String_Style_LastValue.text(), "太字");
        EXPECT_EQ(s->ForeColor, "16777215");
        EXPECT_EQ(backColor(w.lblLPS_LN_String_ForeColor_LastValue), 0);
        // A size label that is no number opens no dialog.
        w.lblLPS_LN_String_Size_LastValue.setText("");
        w.cmdLPS_LN_String_FontDialog.click();
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(ControlsTest, GuardedOptionsActOnlyOnTheUsersClick)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Line");
        LN_Line_Key2[2] = "60";
        auto line = colLabelPrtLineLN.Item("260");
        line->BoxF = 0;
        LNClickF.LineBoxF = false;
        w.optLPS_LN_Line_BoxF(2).setValue(true);
        EXPECT_EQ(line->BoxF, 0);
        LNClickF.LineBoxF = true;
        w.optLPS_LN_Line_BoxF(1).setValue(true);
        EXPECT_EQ(line->BoxF, 1);

        LN_String_Key2[2] = "01";
        auto s = colLabelPrtStringLN.Item("201");
        LNClickF.StringPack = true;
        w.optLPS_LN_String_Pack(s->Pack == 0 ? 1 : 0).setValue(true);
        EXPECT_EQ(s->Pack, w.optLPS_LN_String_Pack(1).value() ? 1 : 0);

        LN_Picture_Key2[2] = "90";
        auto p = colLabelPrtPictureLN.Item("290");
        LNClickF.PictureClip = true;
        w.chkLPS_LN_PictureClip_Use.setValue(w.chkLPS_LN_PictureClip_Use.value() ? 0 : 1);
        EXPECT_EQ(p->ClipF, w.chkLPS_LN_PictureClip_Use.value());
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(ControlsTest, PictureFileDialogCancelledAndPathRemovalRefused)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_Picture");
        boxes.expectDialog("openfile", QVariant(), "画像ファイルパスの指定");
        w.txtLPS_LN_Picture_Path_DblClick();
        EXPECT_EQ(QDir::current().absolutePath(), QDir(programFolder()).absolutePath());
        boxes.expect("画像パスを削除しますか？", vbNo, MsgTitleNormal);
        w.cmdLPS_LN_Picture_PathDelete.click();
        w.cmdLPS_Cancel.click();
    });
}

// A path typed into the picture tab is taken however the box is left, as Enter takes it: by Enter,
// by Tab, by a click on another box, and by ＯＫ with the box never left. A file that is there is
// the item's and ＯＫ carries it into the format; one that is not is said once, the focus is back in
// the box with the path as typed, and the designer stays. ｷｬﾝｾﾙ checks nothing.
TEST_F(ControlsTest, APathTypedIsTakenOrRefusedByEveryWayOutOfItsBox)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path(QStringLiteral("scan600.png"))));
    enum class Way { Enter, Tab, Click, Ok, Cancel };
    const struct {
        const char *name;
        Way way;
        const char *typed;
        bool found;
    } cases[] = {
        {"Enter, found", Way::Enter, "scan600.png", true},    {"Enter, missing", Way::Enter, "scan600.jpg", false},
        {"Tab, found", Way::Tab, " scan600.png", true},       {"Tab, missing", Way::Tab, "scan600.jpg", false},
        {"a click, found", Way::Click, "scan600.png", true},  {"a click, missing", Way::Click, "scan600.jpg", false},
        {"ＯＫ, found", Way::Ok, "scan600.png", true},         {"ＯＫ, missing", Way::Ok, "scan600.jpg", false},
        {"ｷｬﾝｾﾙ, missing", Way::Cancel, "scan600.jpg", false},
    };
    const auto missing = [](const QString &file) {
        return QStringLiteral("\r\n画像パスのファイルが存在しません。\r\n    ファイル名＝ ") + platform::shownFileName(file) +
               QStringLiteral("\r\n\r\n画像パスを正しく設定してください｡");
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        colLabelPrtPicture.Item("290")->PicturePath.clear();
        LN_TabKey[2] = QStringLiteral("LN_Picture");
        const QString typed = QString::fromLatin1(c.typed);
        open([&](FrmLPSet_LN &w) {
            activate(w);
            TextBox &box = w.txtLPS_LN_Picture_Path;
            box.SetFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == &box; }));
            QTest::keyClicks(&box, typed);
            if (!c.found && c.way != Way::Cancel)
                boxes.expect(missing(typed.trimmed()), vbOK, MsgTitleNormal);
            switch (c.way) {
            case Way::Enter: QTest::keyClick(&box, Qt::Key_Return); break;
            case Way::Tab: QTest::keyClick(&box, Qt::Key_Tab); break;
            case Way::Click: {
                const QWidget &other = w.txtLPS_LN_Picture_X(0);
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, other.mapTo(&w, other.rect().center()));
                break;
            }
            case Way::Ok: w.cmdLPS_OK.click(); break;
            case Way::Cancel: w.cmdLPS_Cancel.click(); return;
            }
            boxes.verifyAllShown();
            if (!c.found) {
                EXPECT_EQ(focused(), &box);
                EXPECT_EQ(box.text(), typed);
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(colLabelPrtPictureLN.Item("290")->PicturePath, QString());
                w.cmdLPS_Cancel.click();
                return;
            }
            if (c.way != Way::Ok) {
                EXPECT_EQ(colLabelPrtPictureLN.Item("290")->PicturePath, typed.trimmed());
                EXPECT_EQ(box.text(), typed.trimmed());
                EXPECT_EQ(focused() == &box, c.way == Way::Enter); // the box has no chain to follow
                w.cmdLPS_OK.click();
            }
            EXPECT_FALSE(w.isVisible());
        });
        boxes.verifyAllShown();
        EXPECT_EQ(colLabelPrtPicture.Item("290")->PicturePath, c.found ? typed.trimmed() : QString());
    }
}
