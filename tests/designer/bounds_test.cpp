// What a format can hold: every length box of the designer takes values up to the one its range
// message names and refuses the next; a format file holding more is refused when it is opened,
// and nothing of it reaches a drawing.
#include "designer_fixture.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>

#include "designer/LPSet_LN_ItemRules.h"
#include "output/LabelOutput.h"
#include "platform/print/canvas.h"
#include "platform/print/printers.h"
#include "platform/ui/dialogs.h"

using namespace soltena;
using namespace platform;

namespace {

const QRegularExpression RangeMessage(QStringLiteral("は、(?:(-?\\d+)～)?(\\d+)(?:以下|の範囲)の数値を入力して下さい$"));

class BoundsTest : public DesignerFileTest {
protected:
    // Types a text into a box and presses Enter; the refusal it gave, or "" when it took the text.
    // A refusal asks for another value; a notice that only warns (a string below the label) takes it.
    QString typed(TextBox &box, const QString &text)
    {
        const int before = boxes.shownCount();
        boxes.expectContaining(QString(), vbOK, MsgTitleNormal);
        enter(box, text);
        if (boxes.shownCount() == before) {
            boxes.clear();
            return {};
        }
        const QString notice = boxes.log().back().text;
        return notice.endsWith(QStringLiteral("下さい")) || notice.endsWith(QStringLiteral("大きすぎます。")) ? notice
                                                                                                           : QString();
    }

    // The largest whole number of twips a box takes, found by halving between a value it takes
    // and one it refuses; `refusal` gets the message of the smallest value it refuses.
    qint64 largestTaken(TextBox &box, QString &refusal)
    {
        const QString stored = box.text();
        qint64 taken = stored.toLongLong(), refused = 100000000;
        refusal = typed(box, QString::number(refused));
        EXPECT_TRUE(typed(box, stored).isEmpty());
        while (refused - taken > 1) {
            const qint64 middle = (taken + refused) / 2;
            const QString notice = typed(box, QString::number(middle));
            if (notice.isEmpty())
                taken = middle;
            else {
                refused = middle;
                refusal = notice;
            }
        }
        return taken;
    }
};

} // namespace

TEST_F(BoundsTest, EveryLengthBoxTakesTheLargestValueItsRangeNamesAndRefusesTheNext)
{
    everyItemPrinted();
    frmMain().txtKanjaNo.setText(QStringLiteral("123"));
    open([&](FrmLPSet_LN &w) {
        w.chkLPS_LN_PictureClip_Use.setValue(1);
        // The length boxes are the ones that show a length in the display unit: 1440 twips read
        // as one inch. Counts, ratios, percentages and texts stay as typed. (Typed last to first,
        // so a size is typed after the percentage that sets it.)
        std::vector<const FrmLPSet_LN::EntryBox *> lengths;
        const std::vector<FrmLPSet_LN::EntryBox> &entries = w.entryBoxes();
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            typed(*e->box, QStringLiteral("1440"));
        w.optLPS_LN_DisplayUnit(3).setValue(true);
        for (const FrmLPSet_LN::EntryBox &e : w.entryBoxes())
            if (e.box->text() == QLatin1String("1"))
                lengths.push_back(&e);
        w.optLPS_LN_DisplayUnit(0).setValue(true);
        ASSERT_FALSE(lengths.empty());

        for (const FrmLPSet_LN::EntryBox *e : lengths) {
            TextBox &box = *e->box;
            SCOPED_TRACE(box.objectName().toStdString() + " " + std::to_string(e->index));
            QString refusal;
            const qint64 largest = largestTaken(box, refusal);
            // The refusal is the tab's range message and names the largest value taken.
            const QRegularExpressionMatch m = RangeMessage.match(refusal);
            ASSERT_TRUE(m.hasMatch()) << refusal.toStdString();
            EXPECT_EQ(m.captured(2).toLongLong(), largest) << refusal.toStdString();
            EXPECT_EQ(typed(box, QString::number(largest + 1)), refusal);
            // Refused, it is not taken: no working item holds a value beyond its bound.
            EXPECT_TRUE(LNOutOfBounds_Find().tabKey.isEmpty());
            // Each box is left at its largest: every later box and every drawing meets them all.
            EXPECT_TRUE(typed(box, QString::number(largest)).isEmpty());
            EXPECT_EQ(box.text(), QString::number(largest));
        }
        // OK's checks take every value again; a string below the label is only warned of.
        boxes.expectContaining("ラベルの縦サイズを超えています", vbOK, MsgTitleNormal);
        w.cmdLPS_OK.click();
    });
    // The format with every length at its largest is taken and printed to a PDF with no error box
    // (the scripted boxes refuse any box not expected): each kind of item is drawn.
    boxes.verifyAllShown();
    EXPECT_GT(colLabelPrtPaper.Item("200")->Left, 60000);
    QStringList drawn;
    Printer().setLog(&drawn);
    EXPECT_TRUE(LabelOutput_Sub(OutputTarget_Printer, 100, 1));
    Printer().EndDoc();
    Printer().setLog(nullptr);
    for (const char *item : {"Print ", "Line ", "Circle ", "PaintPicture "})
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const QString &l) { return l.startsWith(QLatin1String(item)); }))
            << item << drawn.join('\n').toStdString();
    ASSERT_FALSE(Printer().lastDocument().isEmpty());
    EXPECT_TRUE(QFileInfo(Printer().lastDocument()).size() > 0) << Printer().lastDocument().toStdString();
}

TEST_F(BoundsTest, TheIssuesValuesAreRefusedWhereTyped)
{
    struct Case {
        const char *tab;
        TextBox FrmLPSet_LN::*box;
        const char *typed;
        const char *message;
    };
    const Case cases[] = {
        {"LN_Line", &FrmLPSet_LN::txtLPS_LN_Line_DrawWidth, "99999999",
         "線・長方形タブの「線幅」は、5040以下の数値を入力して下さい"},
        {"LN_Paper", &FrmLPSet_LN::txtLPS_LN_Width, "99999999", "用紙タブの「横間隔」は、36000以下の数値を入力して下さい"},
        {"LN_Paper", &FrmLPSet_LN::txtLPS_LN_Left, "99999999",
         "用紙タブの「用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄ/ﾗﾍﾞﾙの位置（左端から）」は、61920以下の数値を入力して下さい"},
        {"LN_Paper", &FrmLPSet_LN::txtLPS_LN_Top, "99999999",
         "用紙タブの「用紙内の先頭ﾈｰﾑﾌﾟﾚｰﾄ/ﾗﾍﾞﾙの位置（上端から）」は、60000以下の数値を入力して下さい"},
        {"LN_Circle", &FrmLPSet_LN::txtLPS_LN_Circle_DrawWidth, "5041",
         "円・楕円タブの「線幅」は、5040以下の数値を入力して下さい"},
    };
    open([&](FrmLPSet_LN &w) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            w.tbsLPSet_LN.select(c.tab);
            TextBox &box = w.*c.box;
            const QString before = box.text();
            boxes.expect(c.message, vbOK, MsgTitleNormal);
            enter(box, c.typed);
            boxes.verifyAllShown();
            // The text stays as typed for mending; the working value is as it was.
            EXPECT_EQ(box.text(), c.typed);
            box.setText(before);
        }
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(BoundsTest, AFontSizeNoPrinterDrawsIsRefusedFromTheDialog)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_String");
        const auto item = colLabelPrtStringLN.Item("2" + LN_String_Key2[2]);
        const int16_t before = item->FontSize;
        // A size of 0 draws nothing a reader could read (a printer would be given 1 point).
        for (const double refused : {FontSizeMax + 1, 0.0}) {
            boxes.expectDialog("font", QVariantMap{{"size", refused}});
            boxes.expect("文字等タブの「サイズ」は、1～2160の範囲の数値を入力して下さい", vbOK, MsgTitleNormal);
            w.cmdLPS_LN_String_FontDialog.click();
            boxes.verifyAllShown();
            EXPECT_EQ(item->FontSize, before);
        }
        for (const double taken : {1.0, FontSizeMax}) {
            boxes.expectDialog("font", QVariantMap{{"size", taken}});
            w.cmdLPS_LN_String_FontDialog.click();
            EXPECT_EQ(item->FontSize, taken);
        }
        w.cmdLPS_Cancel.click();
    });
}

TEST_F(BoundsTest, AFormatFileHoldingTooMuchIsRefusedWhenReadAndTheFormatInUseStays)
{
    // A common format written elsewhere: a label of 5040 x 2400 twips whose line 62 is ten million
    // twips wide (a width the file can hold, no drawing can).
    writeText("SoltenaPrt.inp", {"0^-1^2.1.5^", "2^00^0^0^5040^2400^0^0^2^5^0^0^1^^^",
                                 "2^62^1^0^10000000^0^1^0^0^0^0^1440^0^^^1"});
    const float width = colLabelPrtLine.Item("262")->DrawWidth;
    boxes.expect(QStringLiteral("「共通フォーマットファイル」に、扱える範囲を超える値があります。\r\n"
                                "    ファイル= .\\SoltenaPrt.inp    3行目\r\n"
                                "したがって、該当するフォーマットは使用できません。"),
                 vbOK, MsgTitleNormal);
    EXPECT_FALSE(LabelPrtini_Read(1));
    boxes.verifyAllShown();
    EXPECT_EQ(colLabelPrtLine.Item("262")->DrawWidth, width);
    EXPECT_EQ(colLabelPrtPaper.Item("200")->Width, 5040);
    // The designer opens on the format in use with no box.
    open([&](FrmLPSet_LN &w) { w.cmdLPS_Cancel.click(); });
}

// Each kind of bounded value, held by a loaded format beyond what the designer takes (as a file
// written elsewhere leaves it): the designer opens on its tab and tells that tab's range once, and
// no drawing shows an error box (the scripted boxes refuse any other).
TEST_F(BoundsTest, EveryKindOfValueBeyondItsBoundIsToldWhenTheDesignerOpens)
{
    const struct {
        const char *tab;
        std::shared_ptr<LclsLabelPrtini_Item> item;
        const char *field;
        int value; // as large as the field holds, or ten million twips
    } cases[] = {
        {"LN_Paper", colLabelPrtPaper.Item("200"), "Left", 10000000},
        {"LN_Paper", colLabelPrtPaper.Item("200"), "Width", 10000000},
        {"LN_String", colLabelPrtString.Item("2" + LN_String_Key2[2]), "Top", 10000000},
        {"LN_String", colLabelPrtString.Item("2" + LN_String_Key2[2]), "FontSize", INT16_MAX},
        {"LN_Line", colLabelPrtLine.Item("2" + LN_Line_Key2[2]), "X2", 10000000},
        {"LN_Circle", colLabelPrtCircle.Item("2" + LN_Circle_Key2[2]), "Radius", 10000000},
        {"LN_Picture", colLabelPrtPicture.Item("2" + LN_Picture_Key2[2]), "Clip_Width2", 10000000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tab) + " " + c.field);
        const QVariant before = c.item->get(QString::fromLatin1(c.field));
        c.item->set(QString::fromLatin1(c.field), c.value);
        boxes.expectContaining(QStringLiteral("の数値を入力して下さい"), vbOK, MsgTitleNormal);
        open([&](FrmLPSet_LN &w) {
            boxes.verifyAllShown();
            EXPECT_TRUE(RangeMessage.match(boxes.log().back().text).hasMatch()) << boxes.log().back().text.toStdString();
            EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), c.tab);
            w.cmdLPS_Cancel.click();
        });
        c.item->set(QString::fromLatin1(c.field), before);
    }
}
