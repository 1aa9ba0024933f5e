// What the clerk typed or changed is never lost or misplaced between windows: dates read back as
// shown, the label date of the kind printed, unsaved patients and formats at an exit or a change
// of format, and the deletion of an individual format with the save.
#include "main_fixture.h"

#include <QFile>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include "designer/FrmLPSet_LN.h"
#include "mainwindow/FrmLCurrentView.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/PendingWork.h"
#include "mainwindow/KanjaWrite.h"
#include "output/FrmLPrinterSet.h"
#include "output/LabelPrint.h"
#include "platform/files/paths.h"
#include "platform/print/printers.h"

using namespace main_testing;
using platform::True;

namespace {

const QDateTime Noon(QDate::currentDate(), QTime(12, 0));
const QString DeveloperWarning = QStringLiteral("（警告）開発者に連絡して下さい。日付ﾌｫｰﾏｯﾄ変換関数のパラメータエラー");

class KeepingTest : public MainTest {
protected:
    // A new patient saved with the loaded format as its own ("共通 ⇒ 個別", then 保存).
    void storeWithOwnFormat(const QString &no, const QString &kana, const QString &name)
    {
        ASSERT_EQ(openNumber(no), KanjaRead_New);
        frmMain().txtKanjaKanaName.setText(kana);
        frmMain().txtKanjaName.setText(name);
        frmLabelDisplay().cmdPrintPara_Copy(0).click();
        frmMain().cmdWrite_Click();
    }

    // A stored patient with a birth date.
    void storeBorn(const QString &no, const QString &birthDate)
    {
        storePatient(no, QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), Noon);
        QString n = no;
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET KanjaBirthDate = ? WHERE KanjaNo = ?"),
                                 {birthDate, KanjaNo_Edit(n, 0)});
    }
};

} // namespace

// A birth date shown with a two-digit year, or in no form at all, keeps its stored date when the
// patient is saved as shown.
TEST_F(KeepingTest, ABirthDateReadBackAsShownKeepsItsStoredDate)
{
    const struct {
        int16_t code;
        QString shown;
        int warnings; // of the developer: a code without a form, once shown and once read back
    } cases[] = {
        {21, QStringLiteral("25/04/01"), 0},       {22, QStringLiteral("25/4/1"), 0},
        {23, QStringLiteral("25年04月01日"), 0},   {24, QStringLiteral("25年4月1日"), 0},
        {25, QStringLiteral("25年 04月 01日"), 0}, {26, QStringLiteral("25年 4月 1日"), 0},
        {17, QStringLiteral("日付ｴﾗｰ"), 2},
    };
    storeBorn(QStringLiteral("5"), QStringLiteral("1925/04/01"));
    FrmMain &m = frmMain();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        iniKanjaBirthDateType = c.code;
        for (int i = 0; i < c.warnings; ++i)
            boxes.expect(DeveloperWarning, platform::vbOK, MsgTitleNormal);
        ASSERT_EQ(openNumber(QStringLiteral("5")), KanjaRead_Stored);
        EXPECT_EQ(frmLabelInput().txtKanjaBirthDate.text(), c.shown);
        m.txtKanjaName.setText(QStringLiteral("山田") + QString::number(c.code));
        m.cmdWrite_Click();
        EXPECT_EQ(m.txtKanjaNo.text(), QString()); // saved
        EXPECT_EQ(storedField(QStringLiteral("5"), QStringLiteral("KanjaBirthDate")), QStringLiteral("1925/04/01"));
    }

    // A date typed anew is still read as typed.
    iniKanjaBirthDateType = 11;
    ASSERT_EQ(openNumber(QStringLiteral("5")), KanjaRead_Stored);
    frmLabelInput().txtKanjaBirthDate.setText(QStringLiteral("1926/5/2"));
    m.cmdWrite_Click();
    EXPECT_EQ(storedField(QStringLiteral("5"), QStringLiteral("KanjaBirthDate")), QStringLiteral("1926/05/02"));
}

// The label date confirmed for labels is printed on labels only, and the check of a name-plate
// run never takes it over as the name plates' date, whether the date window shows it or not.
TEST_F(KeepingTest, TheLabelDatePrintedAndCheckedIsTheOneOfTheKindPrinted)
{
    storePatient(QStringLiteral("6"), QStringLiteral("ﾀﾅｶ"), QStringLiteral("田中"), Noon);
    printOrder(QStringLiteral("1"), {50});
    printOrder(QStringLiteral("2"), {50});
    LDateOptEventsOn = true;
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLDate &d = frmLDate();
    li.show();
    const struct {
        const char *name;
        bool hideAfterwards; // the window is hidden, then the name-plate tab is chosen
    } cases[] = {{"window hidden, name-plate tab", true}, {"window open on the label tab", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LDateValue = {};
        if (&c != cases)
            boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal); // its output date stamped
        ASSERT_EQ(openNumber(QStringLiteral("6")), KanjaRead_Stored);
        li.txtNP_OutputSuIn.setText(QStringLiteral("1"));
        m.mnuEditDate_Click();
        li.stbTab1.setTab(2);
        d.optLDate(0).setValue(true);
        d.optLDate(2).setValue(true);
        d.txtLDate.setText(QStringLiteral("2026/4/1"));
        d.cmdLDateOK.click();
        ASSERT_EQ(LDateValue[2], QStringLiteral("2026/04/01"));
        if (c.hideAfterwards) {
            d.cmdLDateHide.click();
            li.stbTab1.setTab(1);
        }

        LabelRecord.Sets[0].OutputSu = 1;
        LabelRecord.Sets[0].OutputUmu = 1;
        SetDisplay_Sub(); // the sets print as the display window shows them
        QStringList log;
        platform::Printer().setLog(&log);
        m.mnuFileNamePlatePrint_Click();
        EXPECT_EQ(printedTexts(log), QStringList());
        EXPECT_EQ(LDateValue[1], QString());
        log.clear();
        m.mnuFileLabelPrint_Click();
        EXPECT_EQ(printedTexts(log), QStringList{QStringLiteral("2026/04/01")});
        EXPECT_EQ(LDateValue[2], QStringLiteral("2026/04/01"));
        platform::Printer().setLog(nullptr);
        platform::Printer().KillDoc();
        d.hide();
    }
}

// The display window's deletion of the individual format is part of the save it starts: a save
// that fails keeps the format rows and the choice, and what the clerk typed is what is saved.
TEST_F(KeepingTest, DeletingTheIndividualFormatGoesWithTheSaveOrNotAtAll)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &d = frmLabelDisplay();
    storeWithOwnFormat(QStringLiteral("3"), QStringLiteral("ｻﾄｳ"), QStringLiteral("佐藤"));
    const int formatRows = rowsOf(QStringLiteral("tblLabelPrt"), QStringLiteral("3"));
    ASSERT_GT(formatRows, 0);

    ASSERT_EQ(openNumber(QStringLiteral("3")), KanjaRead_Stored);
    ASSERT_EQ(IndividualFormatExists, 1);
    m.txtKanjaName.setText(QStringLiteral("佐藤花子"));
    const QString question = QStringLiteral("「個別フォーマット」の削除と同時に、本データの現状保存を行ないます。\r\n\r\n"
                                            "「個別フォーマット」を削除しますか？");
    LabelMdbDatabase.Execute(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON tblKanja BEGIN "
                                            "SELECT RAISE(ABORT, 'kept'); END"));
    boxes.expect(question, platform::vbYes, MsgTitleNormal);
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100102"), platform::vbCancel);
    d.cmdPrintPara_Delete.click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabelPrt"), QStringLiteral("3")), formatRows);
    EXPECT_EQ(storedField(QStringLiteral("3"), QStringLiteral("UsePrintPara")), QStringLiteral("1"));
    EXPECT_TRUE(d.optUsePrintPara(1).value());
    EXPECT_EQ(d.lblPrintParaUmu.text(), QStringLiteral("個別フォーマット　有"));
    EXPECT_TRUE(d.cmdPrintPara_Delete.isEnabled());
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("佐藤花子"));

    LabelMdbDatabase.Execute(QStringLiteral("DROP TRIGGER keep"));
    boxes.expect(question, platform::vbYes, MsgTitleNormal);
    d.cmdPrintPara_Delete.click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabelPrt"), QStringLiteral("3")), 0);
    EXPECT_EQ(storedField(QStringLiteral("3"), QStringLiteral("UsePrintPara")), QStringLiteral("0"));
    EXPECT_EQ(storedField(QStringLiteral("3"), QStringLiteral("KanjaName")), QStringLiteral("佐藤花子"));
    EXPECT_EQ(KanjaMode, KanjaMode_None);
}

// An exit the clerk asks for never drops a changed patient without asking: Yes saves and ends,
// No ends, Cancel stays with the patient as typed; a save that fails stays too.
TEST_F(KeepingTest, AnExitWithAChangedPatientAsksWhetherToSaveIt)
{
    storePatient(QStringLiteral("4"), QStringLiteral("ｽｽﾞｷ"), QStringLiteral("鈴木"), Noon);
    FrmMain &m = frmMain();
    m.show();
    const QString question = QStringLiteral("「患者情報」が変更されています。\r\n保存してから終了しますか？");
    // Each way of leaving answers whether the program ended.
    const struct {
        const char *name;
        std::function<bool()> leave;
    } ways[] = {
        {"終了 button", [&] { return expectEnd([&] { m.cmdExit_Click(); }) == 0; }},
        {"menu 終了 (Ctrl+X)", [&] { return expectEnd([&] { m.mnuFileExit_Click(); }) == 0; }},
    };
    // The close box asks the same; Cancel, and Yes with a save that fails, keep the window open with
    // what was typed. (An end through the close box cannot be driven here: ending leaves by a throw.)
    ASSERT_EQ(openNumber(QStringLiteral("4")), KanjaRead_Stored);
    m.txtKanjaName.setText(QStringLiteral("鈴木一郎"));
    boxes.expect(question, platform::vbCancel, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
    m.close();
    EXPECT_TRUE(m.isVisible());
    LabelMdbDatabase.Execute(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON tblKanja BEGIN "
                                            "SELECT RAISE(ABORT, 'kept'); END"));
    boxes.expect(question, platform::vbYes, MsgTitleNormal);
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100102"), platform::vbCancel);
    m.close();
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("鈴木一郎"));
    EXPECT_EQ(storedField(QStringLiteral("4"), QStringLiteral("KanjaName")), QStringLiteral("鈴木"));
    LabelMdbDatabase.Execute(QStringLiteral("DROP TRIGGER keep"));

    // Nothing changed: no question.
    boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
    ASSERT_EQ(openNumber(QStringLiteral("4")), KanjaRead_Stored);
    EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), 0);
    ASSERT_EQ(LabelMdb_Open(1), True);

    int n = 0;
    for (const auto &way : ways) {
        for (int answer : {platform::vbCancel, platform::vbNo, platform::vbYes}) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(answer));
            if (LabelMdbOpenF != True) {
                ASSERT_EQ(LabelMdb_Open(1), True);
            }
            ASSERT_EQ(openNumber(QStringLiteral("4")), KanjaRead_Stored);
            const QString stored = m.txtKanjaName.text();
            const QString typed = QStringLiteral("鈴木") + QString::number(++n);
            m.txtKanjaName.setText(typed);
            boxes.expect(question, answer, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
            EXPECT_EQ(way.leave(), answer != platform::vbCancel);
            if (LabelMdbOpenF != True) {
                ASSERT_EQ(LabelMdb_Open(1), True);
            }
            EXPECT_EQ(storedField(QStringLiteral("4"), QStringLiteral("KanjaName")),
                      answer == platform::vbYes ? typed : stored);
            if (answer == platform::vbCancel) {
                EXPECT_EQ(m.txtKanjaName.text(), typed);
                EXPECT_EQ(KanjaMode, KanjaMode_Stored);
            }
            if (answer != platform::vbYes) // what was typed is still there at the next open
                boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
            m.show();
        }
    }
}

namespace {

QByteArray fileBytes(const QString &file)
{
    QFile f(platform::localPath(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void fileWrite(const QString &file, const QByteArray &bytes)
{
    QFile f(platform::localPath(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Designer changes of the common format in use are settled before a patient's own format takes its
// place, whether a patient with an individual format is opened or the display window's individual
// option is chosen: Cancel keeps everything, No lets them go, Yes saves them into the common file.
TEST_F(KeepingTest, PendingCommonFormatChangesAreSettledBeforeAnotherFormatTakesTheirPlace)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &d = frmLabelDisplay();
    const QString commonFile = CurrentFileLabelPrtIni;
    const QByteArray original = fileBytes(commonFile);
    const float commonWidth = loadedWidth();

    // Patient 2 carries an individual format of its own, 4000 twips wide.
    ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ｲﾄｳ"));
    m.txtKanjaName.setText(QStringLiteral("伊藤"));
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 4000);
    d.cmdPrintPara_Copy(0).click();
    m.cmdWrite_Click();
    ASSERT_GT(rowsOf(QStringLiteral("tblLabelPrt"), QStringLiteral("2")), 0);

    const QString question = QStringLiteral("「共通フォーマット」が変更されています。\r\n新しい設定を上書き保存しますか？　　　  ");
    const struct {
        const char *name;
        std::function<void()> replace;
        bool opensPatient;
    } ways[] = {
        {"opening a patient with an individual format", [&] { openNumber(QStringLiteral("2")); }, true},
        {"choosing the individual option", [&] { d.optUsePrintPara(1).setValue(true); }, false},
    };
    for (const auto &way : ways) {
        for (int answer : {platform::vbCancel, platform::vbNo, platform::vbYes}) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(answer));
            // The common format in use, a new patient on the screen, and one designer change.
            fileWrite(commonFile, original);
            colLabelPrtRenew.Clear();
            CurrentFileLabelPrtIni = CommonFileLabelPrtIni = commonFile;
            ASSERT_TRUE(LabelPrtini_Read(1));
            ASSERT_EQ(openNumber(QStringLiteral("8")), KanjaRead_New);
            ASSERT_TRUE(d.optUsePrintPara(0).value());
            LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 3333);
            LclsLabelPrtiniRenew_Add(LabelPrtRenewKey_Get(QStringLiteral("100"), QStringLiteral("Width")),
                                     QStringLiteral("3333"), QString::number(commonWidth));
            FormatChange_Record(); // as the designer's OK records it
            ParameterToScreen_Sub();
            ASSERT_TRUE(m.mnuLPSet_LN_Write.isEnabled());

            boxes.expect(question, answer, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
            way.replace();
            if (answer == platform::vbCancel) {
                EXPECT_EQ(colLabelPrtRenew.Count(), 1);
                EXPECT_EQ(loadedWidth(), 3333);
                EXPECT_TRUE(d.optUsePrintPara(0).value());
                EXPECT_EQ(KanjaRecord.UsePrintPara, 0);
                EXPECT_EQ(fileBytes(commonFile), original);
                continue;
            }
            EXPECT_EQ(colLabelPrtRenew.Count(), 0);
            EXPECT_TRUE(d.optUsePrintPara(1).value());
            // A patient without a format of its own takes the common format as its file holds it:
            // the changes saved by Yes, not those let go by No.
            EXPECT_EQ(loadedWidth(), way.opensPatient ? 4000 : answer == platform::vbYes ? 3333 : commonWidth);
            // What Yes saved is what the common file gives when it is read again.
            if (answer == platform::vbNo) {
                EXPECT_EQ(fileBytes(commonFile), original);
            }
            ASSERT_TRUE(LabelPrtini_Read(1));
            EXPECT_EQ(loadedWidth(), answer == platform::vbYes ? 3333 : commonWidth);
            // The new patient left on its own format is a changed patient at the next open.
            if (!way.opensPatient && answer == platform::vbNo)
                boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
        }
    }
}

// A common file that cannot be read when the common option is chosen leaves the loaded format, the
// patient's choice and what the next save stores exactly as they were.
TEST_F(KeepingTest, AFailedReloadOfTheCommonFormatKeepsTheIndividualFormatAndChoice)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &d = frmLabelDisplay();
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 4000);
    storeWithOwnFormat(QStringLiteral("2"), QStringLiteral("ｲﾄｳ"), QStringLiteral("伊藤"));
    ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
    ASSERT_EQ(loadedWidth(), 4000);
    const int16_t loadedMark = CommonFormatLoaded;
    const int orders = colLabelPrtPrintOrder.Count();

    // A common file without its version line, 6000 twips wide: read through, then refused.
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 6000);
    CurrentFileLabelPrtIni = path(QStringLiteral("old.inp"));
    ASSERT_TRUE(LabelPrtini_Write());
    QList<QByteArray> lines = fileBytes(CurrentFileLabelPrtIni).split('\n');
    lines.removeIf([](const QByteArray &line) { return line.startsWith("0^"); });
    fileWrite(CurrentFileLabelPrtIni, lines.join('\n'));
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 4000);
    CommonFileLabelPrtIni = CurrentFileLabelPrtIni;

    boxes.expectContaining(QStringLiteral("プログラムの動作を継続しますか？"), platform::vbNo, MsgTitleNormal);
    d.optUsePrintPara(0).setValue(true);
    EXPECT_TRUE(d.optUsePrintPara(1).value());
    EXPECT_EQ(KanjaRecord.UsePrintPara, 1);
    EXPECT_EQ(loadedWidth(), 4000);
    EXPECT_EQ(CommonFormatLoaded, loadedMark);
    EXPECT_EQ(colLabelPrtPrintOrder.Count(), orders);

    // The save stores the patient's own format as it was.
    m.txtKanjaName.setText(QStringLiteral("伊藤一"));
    m.cmdWrite_Click();
    EXPECT_EQ(storedField(QStringLiteral("2"), QStringLiteral("UsePrintPara")), QStringLiteral("1"));
    ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
    EXPECT_EQ(loadedWidth(), 4000);
}

// Closing a side window by its close box or Alt+F4 (the window manager asks the window to close
// either way) does what its own way out does: プリンタ設定 and ラベル日付 go as 戻る takes them and
// come back from the 編集 menu; the input window, the current view and the label-set window, which
// nothing shows again, stay where they are. A text the window would refuse is dealt with as its way
// out deals with it: ラベル日付's 戻る drops it unchecked, and a window that stays keeps it as typed;
// no box either way (the scripted boxes expect none). The program's own unload still unloads.
TEST_F(KeepingTest, ASideWindowClosedByItsCloseBoxIsNeverLost)
{
    FrmMain &m = frmMain();
    m.show();
    LDateOptEventsOn = true;
    CurrentPaperKubun = QStringLiteral("2");
    FrmLDate &d = frmLDate();
    FrmLabelInput &li = frmLabelInput();
    const struct {
        const char *name;
        platform::Form *window;
        std::function<void()> showAgain; // none: the window stays
        platform::TextBox *refusing;      // a box left holding a text it refuses, or none
        const char *typed;
    } cases[] = {
        {"printer settings", &frmLPrinterSet(), [&] { m.mnuEditPrinterSet_Click(); }, nullptr, ""},
        {"label date", &d, [&] { m.mnuEditDate_Click(); }, &d.txtLDate, "x"},
        {"input", &li, {}, &li.txtKanjaBirthDate, "abc"},
        {"current view", &frmLCurrentView(), {}, nullptr, ""},
        {"label sets", &frmLabelDisplay(), {}, nullptr, ""},
    };
    // Twice over: a window shown again is closed as before.
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            if (c.showAgain)
                c.showAgain();
            else
                c.window->show();
            c.window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
            if (&c == &cases[1])
                d.optLDate(2).setValue(true);
            if (c.refusing) {
                c.refusing->SetFocus();
                c.refusing->selectAll();
                QTest::keyClicks(c.refusing, QString::fromLatin1(c.typed));
            }
            // The close box's and Alt+F4's request, as the window system hands it to the window.
            c.window->windowHandle()->close();
            QTest::qWait(50);
            EXPECT_EQ(c.window->isVisible(), !c.showAgain);
            if (c.refusing && !c.showAgain) {
                EXPECT_EQ(c.refusing->text(), QString::fromLatin1(c.typed));
            }
            if (c.showAgain) {
                c.showAgain();
                EXPECT_TRUE(c.window->isVisible());
            }
            EXPECT_TRUE(m.isVisible());
            if (c.refusing)
                c.refusing->setText({});
        }
    }
    EXPECT_EQ(LDateValue[2], QString());
    boxes.verifyAllShown();

    li.Unload();
    EXPECT_FALSE(li.isVisible());
}

// The buttons that discard run no check of the box the clerk leaves for them: after a value its box
// refuses, a press on the label date's 戻る hides the window and a press on the designer's ｷｬﾝｾﾙ
// closes it, its edits dropped, with no box between (the scripted boxes expect none).
TEST_F(KeepingTest, ButtonsThatDiscardLeaveARefusedBoxUnchecked)
{
    FrmMain &m = frmMain();
    m.show();
    const auto press = [](QWidget &button) {
        QWidget *window = button.window();
        // A window larger than the test screen scrolls its content: the button is brought into sight.
        if (auto *form = dynamic_cast<platform::Form *>(window); form && form->contentScroller())
            form->contentScroller()->ensureWidgetVisible(&button);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button.mapTo(window, button.rect().center()));
    };
    const auto typeRefused = [](platform::TextBox &box, const QString &text) {
        box.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.window()));
        box.SetFocus();
        box.selectAll();
        QTest::keyClicks(&box, text);
    };

    LDateOptEventsOn = true;
    CurrentPaperKubun = QStringLiteral("2");
    m.mnuEditDate_Click();
    FrmLDate &d = frmLDate();
    d.optLDate(2).setValue(true);
    typeRefused(d.txtLDate, QStringLiteral("x"));
    press(d.cmdLDateHide);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(LDateValue[2], QString());

    const auto paper = colLabelPrtPaper.Item(QStringLiteral("100"));
    paper->YokoSu = 2;
    paper->TateSu = 5;
    const float left = colLabelPrtString.Item(QStringLiteral("101"))->Left;
    bool closed = false;
    platform::setModalRunner([&](platform::Form &f) {
        auto *designer = dynamic_cast<FrmLPSet_LN *>(&f);
        ASSERT_TRUE(designer);
        typeRefused(designer->txtLPS_LN_String_Left, QStringLiteral("abc"));
        press(designer->cmdLPS_Cancel);
        closed = !frmLPSet_LN || !frmLPSet_LN->isVisible();
    });
    m.mnuLPSet_NamePlateString_Click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(colLabelPrtString.Item(QStringLiteral("101"))->Left, left);
}

// A label date typed, and then a press on the input window's tab of the other paper kind: a text it
// cannot read is refused with its box, the tab, the kind and the typed text staying, the focus back
// in the box; the date then mended and the tab pressed again, it is taken for the kind it was typed
// for before the tab changes, and the window then shows the other kind's date.
TEST_F(KeepingTest, ALabelDateLeftForTheOtherKindsTabIsCheckedForTheKindItWasTypedFor)
{
    FrmMain &m = frmMain();
    m.show();
    FrmLabelInput &input = frmLabelInput();
    input.Show();
    LDateOptEventsOn = true;
    input.stbTab1.setTab(1);
    ASSERT_EQ(CurrentPaperKubun, QStringLiteral("1"));
    m.mnuEditDate_Click();
    FrmLDate &d = frmLDate();
    d.optLDate(2).setValue(true);
    QTabBar &tabs = *input.stbTab1.tabBar();
    const auto typeThenPressLabelTab = [&](const QString &text) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.txtLDate.SetFocus();
        d.txtLDate.setText(text); // as typed: the box holds text not checked yet
        d.txtLDate.setModified(true);
        QTest::mouseClick(input.windowHandle(), Qt::LeftButton, {}, tabs.mapTo(&input, tabs.tabRect(2).center()));
    };

    boxes.expect(QStringLiteral("「ラベル日付」は，'9999/99/99(西暦)'または\r\n'H99/99/99(和暦)'の形式で入力して下さい。"),
                 platform::vbOK, MsgTitleNormal);
    typeThenPressLabelTab(QStringLiteral("x"));
    boxes.verifyAllShown();
    EXPECT_EQ(input.stbTab1.currentIndex(), 1);
    EXPECT_EQ(CurrentPaperKubun, QStringLiteral("1"));
    EXPECT_EQ(d.txtLDate.text(), QStringLiteral("x"));
    EXPECT_EQ(QApplication::focusWidget(), &d.txtLDate);
    EXPECT_EQ(LDateValue[1], QString());

    typeThenPressLabelTab(QStringLiteral("2021/3/4"));
    EXPECT_EQ(LDateValue[1], QStringLiteral("2021/03/04"));
    EXPECT_EQ(LDateValue[2], QString());
    EXPECT_EQ(input.stbTab1.currentIndex(), 2);
    EXPECT_EQ(CurrentPaperKubun, QStringLiteral("2"));
    EXPECT_EQ(d.txtLDate.text(), QString());
}

// A patient whose own format holds a value the reader refuses (a fill style of -1, which a cut to
// the record's one character would read as a solid fill) is never locked away: the refusal names
// the patient and item, No leaves the patient unopened, Yes opens it with the common format chosen,
// so it can be stored on the common format, and deleted with its rows.
TEST_F(KeepingTest, APatientWhoseOwnFormatIsRefusedOpensWithTheCommonFormatWhenAsked)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &d = frmLabelDisplay();
    storeWithOwnFormat(QStringLiteral("6"), QStringLiteral("ﾀﾅｶ"), QStringLiteral("田中"));
    ASSERT_EQ(storedField(QStringLiteral("6"), QStringLiteral("UsePrintPara")), QStringLiteral("1"));
    LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblLabelPrt SET ParaField4 = '-1' WHERE KanjaNo = ? AND "
                                            "PaperKubun = '1' AND ItemCode = '60'"),
                             {QStringLiteral("0000000006")});
    ASSERT_EQ(openNumber(QString()), KanjaRead_Empty);
    const QString refusal = QStringLiteral("「個別フォーマットテーブル」に、扱える範囲を超える値があります。\r\n"
                                           "    患者番号= 0000000006    項目= 160\r\n"
                                           "したがって、該当するフォーマットは使用できません。");
    const QString question = QStringLiteral("この患者の個別フォーマットは使用できません。\r\n    患者番号= 0000000006\r\n"
                                            "共通フォーマットを使用して開きますか？\r\n"
                                            "    （保存すると、この患者は共通フォーマットを使用します。）");
    boxes.expect(refusal, platform::vbOK, MsgTitleNormal);
    boxes.expect(question, platform::vbNo, MsgTitleNormal);
    EXPECT_EQ(openNumber(QStringLiteral("6")), KanjaRead_Refused);
    boxes.verifyAllShown();

    boxes.expect(refusal, platform::vbOK, MsgTitleNormal);
    boxes.expect(question, platform::vbYes, MsgTitleNormal);
    ASSERT_EQ(openNumber(QStringLiteral("6")), KanjaRead_Stored);
    boxes.verifyAllShown();
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("田中"));
    EXPECT_TRUE(d.optUsePrintPara(0).value());
    EXPECT_EQ(CommonFormatLoaded, 1);
    EXPECT_EQ(colLabelPrtLine.Item("160")->FillStyle, 1);

    // Stored so, it opens on the common format without a word.
    m.cmdWrite_Click();
    EXPECT_EQ(storedField(QStringLiteral("6"), QStringLiteral("UsePrintPara")), QStringLiteral("0"));
    ASSERT_EQ(openNumber(QString()), KanjaRead_Empty);
    ASSERT_EQ(openNumber(QStringLiteral("6")), KanjaRead_Stored);

    boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
    m.cmdDelete_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("6")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabelPrt"), QStringLiteral("6")), 0);
}
