// The print previews: opening after the input check, layout by zoom and paper, the texts above
// the boxes, what each box shows, the zoom entry, scrolling, and the buttons.
#include "output/output_fixture.h"

#include <QRegularExpression>
#include <QTest>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "output/FrmPreView.h"
#include "output/OutputSources.h"
#include "platform/ui/forms.h"
#include "platform/ui/msgbox.h"
#include "platform/print/printers.h"

using namespace soltena;
using namespace platform;

namespace {

// Lengths of windows and controls come in whole pixels of 15 twips.
#define EXPECT_PIXELS(actual, twips, pixels) EXPECT_NEAR(actual, twips, 15 * (pixels))

// The top of a text in a canvas log line "Print x,y "text" ...".
double printedTop(const QString &line) { return line.section(' ', 1, 1).section(',', 1, 1).toDouble(); }

// Gives both previews one item to draw per kind and eight label sets, and stands in for the main
// window's two preview buttons and its input window, whose enabled state and pointer the tests
// read back.
class PreviewTest : public OutputTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the print orders and papers changed below belong to the
        // format it sets up.
        OutputTest::SetUp();
        useOrder("2", {30});
        useOrder("1", {3});
        // A width of 3105 stays below the 3110 from which the label window grows, and a height of
        // 600 keeps the four rows low enough for the screen.
        auto paper = colLabelPrtPaper.Item("200");
        paper->Width = 3105;
        paper->Height = 600;
        colLabelPrtPaper.Item("100")->Height = 600;
        outputSources.cmdLBPreView = &lbButton;
        outputSources.cmdNPPreView = &npButton;
        outputSources.frmLabelInput = &input;
        // Index i holds set i + 1, so "set1" to "set8" stand at 0 to 7, each with a count of 2.
        // Clearing OutputUmu at index 1 makes set 2 the one that is not due.
        for (int i = 0; i < 8; ++i)
            LabelRecord.Sets[i] = {QStringLiteral("set%1").arg(i + 1), {}, {}, {}, {}, {}, {}, {}, {}, 0, 2, 1};
        LabelRecord.Sets[1].OutputUmu = 0;
    }
    void TearDown() override
    {
        // The runner holds references to locals of the test body, which has ended by now, so it is
        // emptied before anything else is taken down.
        setModalRunner({});
        OutputTest::TearDown();
    }

    CommandButton lbButton{nullptr}, npButton{nullptr};
    QWidget input;
};

} // namespace

// The checks run in the modal runner, while LPreViewShow_Sub has the window open. The ran flag
// shows that they were reached; without it a preview that never opened would pass them unnoticed.
TEST_F(PreviewTest, TheLabelPreviewShowsEachSetWithItsCountAndKeepsWhereItWasClosed)
{
    // The 0 in third place is an unused entry and is left out of the zoom list, which then has
    // five entries. The box still shows 100, the current zoom, although the list does not offer
    // it.
    iniLPreViewLZoom = {400, 200, 0, 75, 50, 25};
    LPreViewLeft = 300;
    LPreViewTop = 450;
    bool ran = false;
    setModalRunner([&](Form &form) {
        ran = true;
        auto &f = static_cast<FrmLPreView &>(form);
        EXPECT_EQ(&f, frmLPreView);
        EXPECT_FALSE(lbButton.isEnabled());
        EXPECT_EQ(mousePointer(input), vbArrowHourglass);
        EXPECT_EQ(f.windowTitle(), "ラベル印刷プレビュー");
        QStringList zooms;
        for (int i = 0; i < f.cboLZoom.listCount(); ++i)
            zooms << f.cboLZoom.list(i);
        EXPECT_EQ(zooms, (QStringList{"400", "200", "75", "50", "25"}));
        EXPECT_EQ(f.cboLZoom.text(), "100");
        // A paper of 3105 twips keeps the narrowest window; the rows all fit the screen.
        EXPECT_PIXELS(Width(f.picLabelPreView), 6740, 1);
        EXPECT_PIXELS(Width(f), 7260, 1);
        // Box 1 stands to the right of box 0: a margin of 120, the paper's 3105 plus 60 for the
        // box, and a gap of 120 put it at 3405.
        EXPECT_PIXELS(Left(f.picLbPreView(1)), 120 + 3165 + 120, 1);
        // The texts above a box rise by their height in the sheet's font, at least 160 twips, and
        // rows leave room for them.
        const double rise = std::max(160.0, f.picLabelPreView.canvas().TextHeight("（９９枚）"));
        const double gap = std::max(170.0, rise + 15);
        // Box 6 opens the fourth row, three steps below the first at 240. With a rise of 160 the
        // gap is 175, a step is 660 + 175 = 835, and the box stands at 2745. The slack is three
        // pixels because each step may be rounded.
        EXPECT_PIXELS(Top(f.picLbPreView(6)), 240 + 3 * (660 + gap), 3);
        // Below the last row come 240 of sheet and 980 for the rest of the window. A box at 2745
        // gives 2745 + 660 + 240 + 980 = 4625.
        EXPECT_PIXELS(Height(f), Top(f.picLbPreView(6)) + 660 + 240 + 980, 1);
        // The scroll bar spans the preview, all four rows, not one row of it.
        EXPECT_PIXELS(Top(f.vscLabelPreView), Top(f.picLabelPreView), 1);
        EXPECT_PIXELS(Height(f.vscLabelPreView), Height(f.picLabelPreView), 1);

        QStringList texts, boxLog[2];
        // A log receives just what is drawn after it is set, so the drawing is called by hand once
        // the three logs are in place.
        f.picLabelPreView.canvas().setLog(&texts);
        f.picLbPreView(0).canvas().setLog(&boxLog[0]);
        f.picLbPreView(1).canvas().setLog(&boxLog[1]);
        LPreViewDraw_Sub();
        const QStringList printed = linesStarting(texts, "Print ");
        // Eight sets with a number and a count each make 16 texts. Set i + 1 has its number at 2 *
        // i and its count at 2 * i + 1, so index 3 is the count of set 2.
        ASSERT_EQ(printed.size(), 16);
        EXPECT_TRUE(printed[0].startsWith("Print 240,") && printed[0].contains(" \"１\""));
        EXPECT_TRUE(printed[1].startsWith("Print 600,") && printed[1].contains(" \"（２枚）\""));
        for (int i : {0, 1})
            EXPECT_DOUBLE_EQ(printedTop(printed[i]), Top(f.picLbPreView(0)) - rise);
        EXPECT_TRUE(printed[3].contains("\"（０枚）\"")); // set 2 is not due
        EXPECT_TRUE(linesStarting(boxLog[0], "Print ")[0].contains("\"set1\""));
        // The due set 1 has its text and no lines, while set 2, which is not due, gets a grey
        // ground and the two lines of a cross.
        EXPECT_TRUE(linesStarting(boxLog[0], "Line ").isEmpty());
        EXPECT_EQ(linesStarting(boxLog[1], "BackColor="), QStringList{"BackColor=&H00E0E0E0"});
        EXPECT_EQ(linesStarting(boxLog[1], "Line ").size(), 2);

        // Scrolled to the last row: sets 7 and 8 stand at the top, the rows above keep no texts.
        texts.clear();
        // The bar counts rows of two sets, so value 3 makes index 3 * 2 = 6 the first set.
        // Changing the value redraws by itself: the two sets left give four texts in the emptied
        // log.
        f.vscLabelPreView.setValue(3);
        EXPECT_EQ(LPreViewFirstSet, 6);
        EXPECT_TRUE(f.picLbPreView(0).isHidden());
        EXPECT_FALSE(f.picLbPreView(6).isHidden());
        EXPECT_EQ(Top(f.picLbPreView(6)), 240);
        EXPECT_EQ(linesStarting(texts, "Print ").size(), 4);
        EXPECT_TRUE(f.vscLabelPreView.isEnabled());

        Move(f, 600, 900);
        f.cmdLPreViewUnload.click();
    });
    LPreViewShow_Sub();
    EXPECT_TRUE(ran);
    EXPECT_EQ(frmLPreView, nullptr);
    EXPECT_TRUE(lbButton.isEnabled());
    EXPECT_EQ(mousePointer(input), vbDefault);
    // The place must outlive the window, which no longer exists here. The values are those of the
    // move made just before unloading, not the 300 and 450 set at the start.
    EXPECT_EQ(LPreViewLeft, 600);
    EXPECT_EQ(LPreViewTop, 900);
}

// Two boxes stand side by side, so each twip of paper beyond 3110 counts twice. A width of 3300
// adds 2 * 190 = 380, making the sheet 7120 and the window 7640 wide.
TEST_F(PreviewTest, AWiderPaperWidensTheWindowAndATallOneIsCutToTheScreenByRows)
{
    auto paper = colLabelPrtPaper.Item("200");
    paper->Width = 3300;
    paper->Height = 2400;
    setModalRunner([&](Form &form) {
        auto &f = static_cast<FrmLPreView &>(form);
        EXPECT_PIXELS(Width(f.picLabelPreView), 6740 + 2 * (3300 - 3110), 1);
        EXPECT_PIXELS(Width(f), 7260 + 2 * (3300 - 3110), 1);
        // Candidates: every row, then down to the row of box 6, 4, 2, and the first row in any case.
        std::vector<double> candidates = {Height(f.picLabelPreView) + 980};
        for (int row : {6, 4, 2, 0})
            candidates.push_back(Height(f.picLbPreView(row)) + Top(f.picLbPreView(row)) + 240 + 170 + 480);
        // The candidates run from tallest to lowest. The first one below the screen height wins,
        // and the loop stops short of the last, because the first row is shown even on a screen
        // too low for it.
        double expected = candidates.back();
        for (size_t i = 0; i + 1 < candidates.size(); ++i)
            if (ScreenHeight() > candidates[i]) {
                expected = candidates[i];
                break;
            }
        EXPECT_PIXELS(Height(f), expected, 1);
        // The scroll bar spans what the window shows of the preview.
        EXPECT_PIXELS(Top(f.vscLabelPreView), Top(f.picLabelPreView), 1);
        // The bar ends at the sheet's bottom or at the window's, whichever comes first. f.height()
        // is in pixels, unlike the twips of Height, and has to be converted before the two are
        // compared.
        EXPECT_PIXELS(Top(f.vscLabelPreView) + Height(f.vscLabelPreView),
                      std::min(Top(f.picLabelPreView) + Height(f.picLabelPreView), toTwipsY(f.height())), 1);
        EXPECT_GT(Height(f.vscLabelPreView), 2 * Height(f.picLbPreView(0)));
    });
    LPreViewShow_Sub();
}

// The set numbers and counts above the boxes are whole in the sheet's font at every zoom: none
// runs into a box, into another text or off the sheet.
TEST_F(PreviewTest, TheTextsAboveTheLabelBoxesAreNeverCut)
{
    // The texts keep the sheet's font while the boxes shrink with the zoom, so 25 leaves them the
    // least room and 100 is the ordinary case.
    for (int16_t zoom : {int16_t{100}, int16_t{25}}) {
        SCOPED_TRACE(zoom);
        iniLPreViewLZoom = {zoom, 0, 0, 0, 0, 0};
        LPreViewZoom = zoom;
        setModalRunner([&](Form &form) {
            auto &f = static_cast<FrmLPreView &>(form);
            Canvas &sheet = f.picLabelPreView.canvas();
            QStringList log;
            sheet.setLog(&log);
            LPreViewDraw_Sub();
            const QStringList printed = linesStarting(log, "Print ");
            ASSERT_EQ(printed.size(), 16);
            // The groups take x, y and the quoted text. A minus sign is accepted so that a text
            // placed off the left or top edge reaches the check against the sheet instead of
            // failing to match here.
            const QRegularExpression printForm(QStringLiteral("^Print (-?[0-9.]+),(-?[0-9.]+) \"([^\"]*)\""));
            QList<QRectF> texts;
            for (const QString &line : printed) {
                const QRegularExpressionMatch m = printForm.match(line);
                ASSERT_TRUE(m.hasMatch()) << line.toStdString();
                const QString text = m.captured(3);
                // The log gives a text's corner, and its size is measured on the same canvas so
                // that both rest on the same font.
                texts << QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), sheet.TextWidth(text),
                                sheet.TextHeight(text));
            }
            const QRectF whole(0, 0, Width(f.picLabelPreView), Height(f.picLabelPreView));
            // Each text is held against the sheet, the eight boxes and the texts after it, so a
            // pair is compared once. Rectangles that merely touch do not intersect: a text may end
            // exactly where its box begins.
            for (int t = 0; t < texts.size(); ++t) {
                EXPECT_TRUE(whole.contains(texts[t])) << printed[t].toStdString();
                for (int b = 0; b < 8; ++b) {
                    const PictureBoxControl &box = f.picLbPreView(b);
                    const QRectF r(Left(box), Top(box), Width(box), Height(box));
                    EXPECT_FALSE(r.intersects(texts[t])) << printed[t].toStdString() << " box " << b;
                }
                for (int o = t + 1; o < texts.size(); ++o)
                    EXPECT_FALSE(texts[o].intersects(texts[t])) << printed[t].toStdString() << " / " << printed[o].toStdString();
            }
            f.cmdLPreViewUnload.click();
        });
        LPreViewShow_Sub();
    }
}

// An accepted entry is rewritten as a plain number, a refused one stays as typed and leaves the
// zoom alone. The limit itself is allowed, so 400 passes and 401 does not. The order of the cases
// matters, since the refusals after 400 must leave that zoom standing for the width check at the
// end.
TEST_F(PreviewTest, ZoomEntriesAreCheckedAndAnAcceptedOneRedraws)
{
    struct Case {
        QString typed;
        QString message; // empty: accepted
        QString shown;
    } cases[] = {
        {" 150 ", "", "150"},
        {"0150", "", "150"},
        {"400", "", "400"},
        {"401", "400% 以上のﾌﾟﾚﾋﾞｭｰの拡大はできません。", "401"},
        {"150%", "ﾌﾟﾚﾋﾞｭｰの拡大/縮小には「整数値」を入力して下さい。", "150%"},
        {"1.5", "ﾌﾟﾚﾋﾞｭｰの拡大/縮小には「整数値」を入力して下さい。", "1.5"},
        {"", "ﾌﾟﾚﾋﾞｭｰの拡大/縮小には「数字」を入力して下さい。", ""},
        {"000", "ﾌﾟﾚﾋﾞｭｰの拡大/縮小には「 0以外の整数値」を入力して下さい。", "000"},
    };
    setModalRunner([&](Form &form) {
        auto &f = static_cast<FrmLPreView &>(form);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            const int16_t before = LPreViewZoom;
            // The message is announced before the key goes in, because the box comes up during the
            // call to the handler.
            if (!c.message.isEmpty())
                boxes.expect(c.message, vbOK, MsgTitleNormal, vbInformation | vbOKOnly);
            f.cboLZoom.setText(c.typed);
            int key = vbKeyReturn;
            f.cboLZoom_KeyDown(key, 0);
            EXPECT_EQ(f.cboLZoom.text(), c.shown);
            EXPECT_EQ(LPreViewZoom, c.message.isEmpty() ? int16_t(c.shown.toInt()) : before);
            EXPECT_TRUE(f.cboLZoom.isEnabled());
        }
        // The last accepted zoom was 400, so the box is four papers wide plus 60: 3105 * 4 + 60 =
        // 12480.
        EXPECT_PIXELS(Width(f.picLbPreView(0)), 3105 * 4 + 60, 1);

        // Other keys do nothing; a largest zoom of 0 refuses everything.
        iniLPreViewLZoom[0] = 0;
        f.cboLZoom.setText("60");
        int key = 'A';
        f.cboLZoom_KeyDown(key, 0);
        // Announced after the 'A' key, so no message is due for that key. Choosing from the list
        // then goes through the same limit as Enter does, and 60 is refused because it lies above
        // 0.
        boxes.expect("0% 以上のﾌﾟﾚﾋﾞｭｰの拡大はできません。", vbOK);
        f.cboLZoom_Click();
    });
    LPreViewShow_Sub();
}

// Up and Down in the zoom box step its list as a list does, from the entry the box shows, and the
// entry chosen is the zoom; nothing past either end.
TEST_F(PreviewTest, UpAndDownInTheZoomBoxStepItsList)
{
    // The list runs from the largest zoom to the smallest, so Down from 100 gives 75 and Up gives
    // 200. At an end the entry stays but must still be the zoom: the third case expects 400
    // although the second left 200.
    const struct {
        const char *shown;
        Qt::Key key;
        const char *chosen;
    } cases[] = {
        {"100", Qt::Key_Down, "75"},
        {"100", Qt::Key_Up, "200"},
        {"400", Qt::Key_Up, "400"},
        {"25", Qt::Key_Down, "25"},
    };
    setModalRunner([&](Form &form) {
        auto &f = static_cast<FrmLPreView &>(form);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.shown);
            f.cboLZoom.setText(QString::fromLatin1(c.shown));
            f.cboLZoom.SetFocus();
            QTest::keyClick(&f.cboLZoom, c.key);
            EXPECT_EQ(f.cboLZoom.text(), QString::fromLatin1(c.chosen));
            EXPECT_EQ(LPreViewZoom, int16_t(QString::fromLatin1(c.chosen).toInt()));
        }
    });
    LPreViewShow_Sub();
}

// Both previews have to ask InputCheckAll_Sub before opening. After a refusal the buttons must be
// usable and the pointer normal again, or the clerk could not correct the input and retry.
TEST_F(PreviewTest, NoPreviewOpensWhenTheInputIsWrong)
{
    bool ran = false;
    setModalRunner([&](Form &) { ran = true; });
    outputSources.InputCheckAll_Sub = [] { return false; };
    LPreViewShow_Sub();
    NPreViewShow_Sub();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(lbButton.isEnabled());
    EXPECT_TRUE(npButton.isEnabled());
    EXPECT_EQ(mousePointer(input), vbDefault);
}

TEST_F(PreviewTest, TheNamePlatePreviewShowsTheCountOnTheWindowAndPrintsFromThere)
{
    // The source captures count by reference, so a later change to it is seen the next time the
    // preview asks. While it holds "abc", which is no number, the count is shown as 0 and the
    // plate is crossed out.
    QString count = QStringLiteral("abc");
    outputSources.txtNP_OutputSuIn = [&] { return count; };
    outputSources.txtKanjaName = [] { return QStringLiteral("山田"); };
    iniPrNP_DeviceName = PdfPrinterName;
    QStringList printerLog;
    Printer().setLog(&printerLog);
    setModalRunner([&](Form &form) {
        auto &f = static_cast<FrmNPreView &>(form);
        EXPECT_EQ(f.windowTitle(), "ネームプレート印刷プレビュー");
        EXPECT_PIXELS(Width(f), 6740, 1);
        EXPECT_PIXELS(Height(f), 600 + 660 + 600, 1);
        QStringList surface, box;
        f.picForm.canvas().setLog(&surface);
        f.picNPPreView.canvas().setLog(&box);
        NPreViewDraw_Sub();
        EXPECT_EQ(linesStarting(surface, "Print ").size(), 1);
        const double rise = std::max(160.0, f.picForm.canvas().TextHeight("（９９枚）"));
        const QString count0 = linesStarting(surface, "Print ")[0];
        EXPECT_TRUE(count0.startsWith("Print 600,") && count0.contains(" \"（０枚）\""));
        // The box begins at 600 on the window, and the count stands directly above it: a rise of
        // 160 puts its top at 440.
        EXPECT_DOUBLE_EQ(printedTop(count0), 600 - rise);
        EXPECT_EQ(linesStarting(box, "Line ").size(), 2); // grey with a cross

        count = QStringLiteral("2");
        f.cmdNPrePrintLabel.click();
        EXPECT_TRUE(f.cmdNPrePrintLabel.isEnabled());
        EXPECT_EQ(mousePointer(f), vbDefault);
        // Printing leaves the document open, and this second button ends it. The finished document
        // is looked for after the window has closed.
        f.cmdNPrePrinterEndDoc.click();
        f.Unload();
    });
    NPreViewShow_Sub();
    // The name is drawn once on a plate, so counting the lines that contain it counts the plates:
    // two for the count of "2" entered before printing.
    int plates = 0;
    for (const QString &line : linesStarting(printerLog, "Print "))
        plates += line.contains("\"山田\"");
    EXPECT_EQ(plates, 2);
    EXPECT_FALSE(Printer().lastDocument().isEmpty());
    EXPECT_EQ(frmNPreView, nullptr);
}

TEST_F(PreviewTest, APreviewRedrawsAtTheAcceptedZoomNotAtANumberTypedButNotConfirmed)
{
    // The items stand away from the corner, so their place shows the zoom they were drawn at.
    LabelPrtItem_Find("230")->set(QStringLiteral("Left"), 600);
    LabelPrtItem_Find("103")->set(QStringLiteral("Left"), 600);
    outputSources.txtKanjaName = [] { return QStringLiteral("山田"); };
    outputSources.txtNP_OutputSuIn = [] { return QStringLiteral("1"); };
    // The first drawn text of a box, drawn at the accepted zoom of 100 and again after "300" was
    // typed into the zoom box and left unconfirmed.
    struct Case {
        const char *name;
        std::function<void()> show;
        // Draws once into the given log, after typing "300" if asked, and returns what the zoom
        // box then shows. The caller can thus see that the typed number is still there and was not
        // overwritten by the redraw.
        std::function<QString(QStringList &log, bool typed)> draw;
    } cases[] = {
        {"label preview scrolled", LPreViewShow_Sub,
         [](QStringList &log, bool typed) {
             FrmLPreView &f = *frmLPreView;
             // Box 2 is visible at both scroll values: it opens the second row at 0 and the first
             // at 1. Its log has the box's own coordinates, so moving the box on the sheet does
             // not alter them.
             f.picLbPreView(2).canvas().setLog(&log);
             if (typed)
                 f.cboLZoom.setText("300");
             f.vscLabelPreView.setValue(typed ? 1 : 0);
             LPreViewDraw_Sub();
             return f.cboLZoom.text();
         }},
        {"name-plate preview redrawn", NPreViewShow_Sub,
         [](QStringList &log, bool typed) {
             FrmNPreView &f = *frmNPreView;
             f.picNPPreView.canvas().setLog(&log);
             if (typed)
                 f.cboNZoom.setText("300");
             NPreViewDraw_Sub();
             return f.cboNZoom.text();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList accepted, typed;
        setModalRunner([&](Form &form) {
            EXPECT_EQ(c.draw(accepted, false), "100");
            EXPECT_EQ(c.draw(typed, true), "300");
            form.Unload();
        });
        c.show();
        // Without this check two empty logs would give two empty strings and compare as equal. If
        // the typed 300 were used, the item 600 from the corner would move to about three times
        // that distance and the lines would differ.
        ASSERT_FALSE(linesStarting(accepted, "Print ").isEmpty());
        EXPECT_EQ(linesStarting(typed, "Print ").value(0), linesStarting(accepted, "Print ").value(0));
    }
    EXPECT_EQ(LPreViewZoom, 100);
    EXPECT_EQ(NPreViewZoom, 100);
}
