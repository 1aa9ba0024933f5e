// Nothing the clerk typed is lost and no patient number stands for two patients: the label-set
// rows after a save or delete, a format file that cannot be read, numbers wider than the stored
// width, the state a new patient is compared with, the buttons after a print run, the current view
// after a delete, a task's own print-save in the lock file, and format changes that a change of
// format or an exit would drop.
#include "main_fixture.h"

#include <QFile>

#include "mainwindow/KanjaRead.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/PendingWork.h"
#include "mainwindow/FindList.h"
#include "platform/files/paths.h"
#include "platform/print/printers.h"

using namespace main_testing;
using platform::True;

namespace {

const QDateTime Noon(QDate::currentDate(), QTime(12, 0));

class WorkKeptTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        if (IsSkipped())
            return;
        InputEventsOn_Set();
        UsePrintParaEventsOn = true;
        frmMain().show();
    }

    // One copy of label set 1 due, with the patient's name on the label.
    void oneLabelDue()
    {
        printOrder(QStringLiteral("2"), {3});
        LabelRecord.Sets[0].OutputSu = 1;
        LabelRecord.Sets[0].OutputUmu = 1;
        SetDisplay_Sub();
    }

    // The label run of the file menu; the printed document is given up.
    void labelPrint()
    {
        frmMain().mnuFileLabelPrint_Click();
        platform::Printer().KillDoc();
    }

    // The label sets stand in one consistent state: the current set in a shown row, shown by the
    // scroll bar and the set-number box.
    static void rowsConsistent()
    {
        EXPECT_GE(DisplaySetTop, 0);
        EXPECT_LE(DisplaySetTop, 4);
        EXPECT_GE(DisplaySetRow, 0);
        EXPECT_LE(DisplaySetRow, 3);
        EXPECT_EQ(CurrentSetIndex, DisplaySetTop + DisplaySetRow);
        EXPECT_EQ(frmLabelDisplay().vscSetNo.value(), DisplaySetTop);
        EXPECT_EQ(frmLabelInput().txtSetNoIn.text(), QString::number(CurrentSetIndex + 1));
    }

    // A designer change of the loaded format: its paper 100 made `width` twips wide.
    static void designerChange(float width)
    {
        colLabelPrtRenew.Clear();
        const QString was = QString::number(loadedWidth());
        LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), width);
        LclsLabelPrtiniRenew_Add(LabelPrtRenewKey_Get(QStringLiteral("100"), QStringLiteral("Width")),
                                 QString::number(width), was);
        FormatChange_Record(); // as the designer's OK records it
        ParameterToScreen_Sub();
    }
};

} // namespace

// After 保存 or 削除 on sets 5 to 8 the display goes back to sets 1 to 4 with set 1, and scrolling
// from there shows sets that exist: no false message, and the count arrows and 出力 act on a set.
TEST_F(WorkKeptTest, TheLabelSetRowsStayOneStateAfterASaveOrADelete)
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLabelDisplay &d = frmLabelDisplay();
    storePatient(QStringLiteral("3"), QStringLiteral("ｻﾄｳ"), QStringLiteral("佐藤"), Noon);
    const struct {
        const char *name;
        std::function<void()> clear;
    } ways[] = {
        {"保存", [&] { m.cmdWrite_Click(); }},
        {"削除",
         [&] {
             boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
             m.cmdDelete_Click();
         }},
    };
    for (const auto &way : ways) {
        for (int set : {5, 6}) {
            SCOPED_TRACE(std::string(way.name) + " set " + std::to_string(set));
            if (rowsOf(QStringLiteral("tblKanja"), QStringLiteral("3")) == 0)
                storePatient(QStringLiteral("3"), QStringLiteral("ｻﾄｳ"), QStringLiteral("佐藤"), Noon);
            ASSERT_EQ(openNumber(QStringLiteral("3")), KanjaRead_Stored);
            li.txtSetNoIn.setText(QString::number(set));
            int enter = platform::vbKeyReturn;
            li.txtSetNoIn_KeyDown(enter, 0);
            ASSERT_EQ(CurrentSetIndex, set - 1);
            ASSERT_GE(DisplaySetTop, 2);
            way.clear();
            ASSERT_EQ(KanjaMode, KanjaMode_None);
            EXPECT_EQ(CurrentSetIndex, 0);
            EXPECT_EQ(DisplaySetTop, 0);
            rowsConsistent();

            // The scroll bar's arrows and pages from every state; no box is expected.
            for (int v : {2, 4, 2, 0, 4, 0}) {
                d.vscSetNo.setValue(v);
                rowsConsistent();
            }
            ASSERT_NE(openNumber(QStringLiteral("3")), KanjaRead_Refused);
            d.vscSetNo.setValue(4);
            rowsConsistent();
            const int current = CurrentSetIndex;
            li.cmdOutPutSuUp.click();
            EXPECT_EQ(LabelRecord.Sets[current].OutputSu, OutputSuIniEffective + 1);
            li.chkOutputUmuIn.click();
            EXPECT_EQ(LabelRecord.Sets[current].OutputUmu, 1);
            rowsConsistent();
            boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
            openNumber(QString());
        }
    }
}

// 「共通フォーマット」 opened from the menu that is refused by the clerk, or cannot be read, is
// reported; the program goes on with the format in use, the typed patient and the pending parameters.
TEST_F(WorkKeptTest, AFormatFileNotReadFromTheMenuKeepsTheProgramAndTheWork)
{
    FrmMain &m = frmMain();
    const QString inUse = CurrentFileLabelPrtIni;
    const float width = loadedWidth();
    // A format file without its version line (6000 twips wide), and one that cannot be opened.
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 6000);
    CurrentFileLabelPrtIni = path(QStringLiteral("noversion.inp"));
    ASSERT_TRUE(LabelPrtini_Write());
    CurrentFileLabelPrtIni = inUse;
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), width);
    QList<QByteArray> lines = readBytes(QStringLiteral("noversion.inp")).split('\n');
    lines.removeIf([](const QByteArray &line) { return line.startsWith("0^"); });
    writeBytes(QStringLiteral("noversion.inp"), lines.join('\n'));
    const struct {
        const char *name;
        QString file;
        QString readerBox;
        int answer;
    } cases[] = {
        {"answered No", path(QStringLiteral("noversion.inp")), QStringLiteral("プログラムの動作を継続しますか？"), platform::vbNo},
        {"not readable", path(QStringLiteral("gone.inp")), QStringLiteral("ﾌｧｲﾙNo= 103"), platform::vbCancel},
    };
    ASSERT_EQ(openNumber(QStringLiteral("4")), KanjaRead_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ｽｽﾞｷ"));
    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
    ParameterToScreen_Sub();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.expectDialog(QStringLiteral("openfile"), c.file);
        boxes.expectContaining(c.readerBox, c.answer);
        EXPECT_EQ(expectEnd([&] { m.mnuLPSet_LN_Read_Click(); }), -1);
        EXPECT_EQ(CurrentFileLabelPrtIni, inUse);
        EXPECT_EQ(CommonFileLabelPrtIni, inUse);
        EXPECT_EQ(loadedWidth(), width);
        EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ｽｽﾞｷ"));
        EXPECT_EQ(KanjaMode, KanjaMode_New);
        EXPECT_EQ(colLabeliniRenew.Count(), 1);
    }
}

// No number longer than the stored width is taken, whatever KanjaNoLen says; a listed patient
// stored before the width was lowered opens from the search list by its stored number.
TEST_F(WorkKeptTest, ANumberWiderThanTheStoredWidthIsRefusedAndAListedPatientOpensByItsOwn)
{
    FrmMain &m = frmMain();
    inilblKanjaNoCaption = QStringLiteral("患者番号");
    storePatient(QStringLiteral("1234567890"), QStringLiteral("ﾀｶﾊｼ"), QStringLiteral("高橋"), Noon);
    iniKanjaNoLen = 12; // as a parameter file without bounds once gave it
    for (const char *typed : {"123456789012", "123456789099"}) {
        boxes.expect(QStringLiteral("患者番号は 10桁以内の数字を入力して下さい"), platform::vbOK, MsgTitleNormal);
        EXPECT_EQ(openNumber(QString::fromLatin1(typed)), KanjaRead_Refused);
        EXPECT_EQ(KanjaMode, KanjaMode_None);
    }

    // The width lowered to 3: the number box refuses the stored number, the search list opens it.
    iniKanjaNoLen = 3;
    FindListRefresh_Sub();
    boxes.expect(QStringLiteral("患者番号は 3桁以内の数字を入力して下さい"), platform::vbOK, MsgTitleNormal);
    EXPECT_EQ(openNumber(QStringLiteral("1234567890")), KanjaRead_Refused);
    FrmFindAll &all = frmFindAll();
    all.cmdKensaku_Start_Click();
    ASSERT_EQ(all.lstKanjaAll.listCount(), 1);
    all.lstKanjaAll.setListIndex(0);
    all.cmdOK_Click();
    EXPECT_EQ(KanjaMode, KanjaMode_Stored);
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("高橋"));
    EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("1234567890"));
    // Saved as it stands, it stays the one patient.
    m.txtKanjaName.setText(QStringLiteral("高橋一"));
    m.cmdWrite_Click();
    EXPECT_EQ(storedField(QStringLiteral("1234567890"), QStringLiteral("KanjaName")), QStringLiteral("高橋一"));
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("1234567890")), 1);

    // Letters and digits: shown whole, not cut to today's width.
    iniKanjaNoAttri = 1;
    iniKanjaNoLen = 10;
    storePatient(QStringLiteral("AB12345"), QStringLiteral("ｲﾄｳ"), QStringLiteral("伊藤"), Noon);
    iniKanjaNoLen = 3;
    FindListRefresh_Sub();
    all.txtKensakuAll_Start.setText(QStringLiteral("ｲﾄｳ"));
    all.cmdKensaku_Start_Click();
    ASSERT_EQ(all.lstKanjaAll.listCount(), 1);
    all.lstKanjaAll.setListIndex(0);
    all.cmdOK_Click();
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("伊藤"));
    EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("AB12345"));
}

// A new number is compared with the cleared record, not with the patient shown before: its first
// print stamps its output date, its save stamps the last-modified date, and an exit after typing
// only the number asks nothing. After the run the buttons follow the patient's mode.
TEST_F(WorkKeptTest, ANewPatientIsComparedWithTheClearedRecord)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &d = frmLabelDisplay();
    storePatient(QStringLiteral("3"), QStringLiteral("ｻﾄｳ"), QStringLiteral("佐藤"), Noon);
    LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LastModifiedDate = ?"), {Noon});
    ASSERT_EQ(openNumber(QStringLiteral("3")), KanjaRead_Stored);

    ASSERT_EQ(openNumber(QStringLiteral("7")), KanjaRead_New);
    EXPECT_FALSE(KanjaChangeCheck_Sub());
    m.txtKanjaKanaName.setText(QStringLiteral("ﾀﾅｶ"));
    m.txtKanjaName.setText(QStringLiteral("田中"));
    oneLabelDue();
    labelPrint();
    EXPECT_TRUE(QDateTime::fromString(d.txtLabelLastOutputDate.text(), QStringLiteral("yyyy/MM/dd HH:mm:ss")).isValid());
    EXPECT_TRUE(QDateTime::fromString(d.txtLastModifiedDate.text(), QStringLiteral("yyyy/MM/dd HH:mm:ss")).isValid());
    EXPECT_TRUE(m.cmdWrite.isEnabled());
    EXPECT_FALSE(m.cmdDelete.isEnabled()); // a new patient has nothing to delete
    EXPECT_FALSE(m.tbrBar0.button(QStringLiteral("tbrDelete")).isEnabled());
    m.cmdWrite_Click();
    ASSERT_EQ(KanjaMode, KanjaMode_None);
    EXPECT_NE(storedField(QStringLiteral("7"), QStringLiteral("LabelLastOutputDate")), QString());
    EXPECT_NE(storedField(QStringLiteral("7"), QStringLiteral("LastModifiedDate")), QString());

    // A run that saves makes a new patient a stored one, which may be deleted.
    iniUpdateWithPrint = 1;
    ASSERT_EQ(openNumber(QStringLiteral("8")), KanjaRead_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ｷﾑﾗ"));
    m.txtKanjaName.setText(QStringLiteral("木村"));
    oneLabelDue();
    labelPrint();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("8")), 1);
    EXPECT_EQ(KanjaMode, KanjaMode_Stored);
    EXPECT_TRUE(m.cmdDelete.isEnabled());
    iniUpdateWithPrint = 0;

    // Only the number typed: the exit asks nothing.
    ASSERT_EQ(openNumber(QStringLiteral("3")), KanjaRead_Stored);
    ASSERT_EQ(openNumber(QStringLiteral("9")), KanjaRead_New);
    EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), 0);
}

// After 削除 the current view no longer shows the deleted patient.
TEST_F(WorkKeptTest, ADeletedPatientLeavesTheCurrentView)
{
    FrmLCurrentView &cv = currentViewShown({"1", "2"});
    printOrder(QStringLiteral("2"), {3});
    storePatient(QStringLiteral("9"), QStringLiteral("ﾀﾅｶ"), QStringLiteral("田中"), Noon);
    QStringList log;
    cv.picLCurrentView.canvas().setLog(&log);
    ASSERT_EQ(openNumber(QStringLiteral("9")), KanjaRead_Stored);
    ASSERT_TRUE(log.join(u'\n').contains(QStringLiteral("田中")));

    log.clear();
    boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
    frmMain().cmdDelete_Click();
    ASSERT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("9")), 0);
    EXPECT_FALSE(log.isEmpty()); // drawn again
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("田中")));
    cv.picLCurrentView.canvas().setLog(nullptr);
}

// With the lock file in use and every print saving, a task's own print-save is not shown to it as
// another task's change; another task's save made meanwhile still is.
TEST_F(WorkKeptTest, ATasksOwnPrintSaveIsNoOtherTasksChange)
{
    FrmMain &m = frmMain();
    lockFileTaskStart();
    iniUpdateWithPrint = 1;
    storePatient(QStringLiteral("5"), QStringLiteral("ｵｶﾞﾜ"), QStringLiteral("小川"), Noon);
    const QDateTime now = QDateTime::currentDateTime();
    for (bool otherTaskSaved : {false, true}) {
        SCOPED_TRACE(otherTaskSaved);
        m.sbrBar0.setPanelText(1, QString());
        ASSERT_EQ(openNumber(QStringLiteral("5")), KanjaRead_Stored);
        // The task last looked a minute ago (its lock was written then).
        QString no = KanjaRecord.KanjaNo;
        ASSERT_EQ(LKanjaRock_Control(3, now.addSecs(-60), no, KanjaRecord.KanjaName), True);
        if (otherTaskSaved) {
            KanjaRockSlot = KanjaRockRecord_HeaderForm(now.addSecs(-30));
            ASSERT_EQ(LKanjaRock_Put(0, KanjaRockHeaderNo), True);
        }
        m.txtKanjaName.setText(QStringLiteral("小川") + QString::number(otherTaskSaved));
        oneLabelDue();
        labelPrint();
        EXPECT_EQ(storedField(QStringLiteral("5"), QStringLiteral("KanjaName")),
                  QStringLiteral("小川") + QString::number(otherTaskSaved));
        m.tmrTimer0_Timer();
        EXPECT_EQ(m.sbrBar0.panelText(1), otherTaskSaved ? iniKanjaUpdateMessage : QString());
    }
}

// Format changes that a change of format or an exit would drop are asked about as the system asks
// elsewhere: Yes saves, No gives up, Cancel stays.
TEST_F(WorkKeptTest, PendingFormatChangesAreAskedAboutBeforeTheyAreDropped)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &d = frmLabelDisplay();
    const QString commonFile = CurrentFileLabelPrtIni;
    const float commonWidth = loadedWidth();
    const QString individualQuestion =
        QStringLiteral("「個別フォーマット」が変更されています。\r\n新しい設定を上書き保存しますか？　　　  ");
    const QString commonQuestion =
        QStringLiteral("「共通フォーマット」が変更されています。\r\n新しい設定を上書き保存しますか？　　　  ");

    // The common option chosen while the patient's own format has designer changes.
    for (int answer : {platform::vbCancel, platform::vbNo, platform::vbYes}) {
        SCOPED_TRACE(answer);
        colLabelPrtRenew.Clear();
        ASSERT_TRUE(LabelPrtini_Read(1));
        ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_New);
        m.txtKanjaKanaName.setText(QStringLiteral("ｲﾄｳ"));
        m.txtKanjaName.setText(QStringLiteral("伊藤"));
        d.cmdPrintPara_Copy(0).click(); // 共通 ⇒ 個別
        designerChange(4100);
        boxes.expect(individualQuestion, answer, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
        d.optUsePrintPara(0).setValue(true);
        if (answer == platform::vbCancel) {
            EXPECT_TRUE(d.optUsePrintPara(1).value());
            EXPECT_EQ(loadedWidth(), 4100);
            EXPECT_EQ(colLabelPrtRenew.Count(), 1);
            EXPECT_EQ(KanjaMode, KanjaMode_New);
            boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
            openNumber(QString());
            continue;
        }
        EXPECT_EQ(loadedWidth(), commonWidth); // the common format in use again
        EXPECT_EQ(colLabelPrtRenew.Count(), 0);
        if (answer == platform::vbYes) {
            // Saved with the patient on its own format as changed; the same patient stays open, now
            // on the common format the clerk chose, which is its change to save.
            EXPECT_EQ(KanjaMode, KanjaMode_Stored);
            EXPECT_EQ(KanjaRecord.KanjaNo.trimmed(), QStringLiteral("0000000002"));
            EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("伊藤"));
            EXPECT_TRUE(d.optUsePrintPara(0).value());
            EXPECT_FALSE(d.optUsePrintPara(1).value());
            EXPECT_EQ(storedField(QStringLiteral("2"), QStringLiteral("UsePrintPara")), QStringLiteral("1"));
            EXPECT_TRUE(KanjaChangeCheck_Sub());
            boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
            openNumber(QString());
            ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
            EXPECT_EQ(loadedWidth(), 4100);
        } else {
            EXPECT_EQ(rowsOf(QStringLiteral("tblLabelPrt"), QStringLiteral("2")), 0);
            boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal); // what was typed
        }
        openNumber(QString());
    }

    // Another common format file opened from the menu while the common format has changes.
    ASSERT_TRUE(LabelPrtini_Read(1));
    const QString other = path(QStringLiteral("other.inp"));
    QFile::copy(platform::localPath(commonFile), other);
    for (int answer : {platform::vbCancel, platform::vbNo}) {
        SCOPED_TRACE(answer);
        designerChange(3300);
        ASSERT_TRUE(m.mnuLPSet_LN_Write.isEnabled());
        boxes.expectDialog(QStringLiteral("openfile"), other);
        boxes.expect(commonQuestion, answer, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
        m.mnuLPSet_LN_Read_Click();
        EXPECT_EQ(CurrentFileLabelPrtIni, answer == platform::vbCancel ? commonFile : other);
        EXPECT_EQ(loadedWidth(), answer == platform::vbCancel ? 3300 : commonWidth);
    }

    // Ending with a common format taken over from a patient's format (共通 ← 個別), no file of its own.
    ASSERT_EQ(openNumber(QStringLiteral("6")), KanjaRead_New);
    d.cmdPrintPara_Copy(0).click();
    d.cmdPrintPara_Copy(1).click();
    ASSERT_TRUE(m.mnuLPSet_LN_NameWrite.isEnabled());
    ASSERT_FALSE(m.mnuLPSet_LN_Write.isEnabled());
    boxes.expect(commonQuestion, platform::vbCancel, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
    EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), -1);
    const QString named = path(QStringLiteral("named.inp"));
    boxes.expect(commonQuestion, platform::vbYes, MsgTitleNormal);
    boxes.expectDialog(QStringLiteral("savefile"), QVariant()); // the save dialog cancelled: stays
    EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), -1);
    boxes.expect(commonQuestion, platform::vbYes, MsgTitleNormal);
    boxes.expectDialog(QStringLiteral("savefile"), named);
    EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), 0);
    EXPECT_TRUE(QFile::exists(named));
}

// An end by any route the clerk takes asks about the open patient's own format changed in the
// designer, as the display window does: Yes stores it with the patient and ends, No ends without
// it, Cancel stays with it.
TEST_F(WorkKeptTest, AnExitAsksAboutTheChangesOfThePatientsOwnFormat)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &d = frmLabelDisplay();
    const QString question =
        QStringLiteral("「個別フォーマット」が変更されています。\r\n新しい設定を上書き保存しますか？　　　  ");
    ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ｲﾄｳ"));
    m.txtKanjaName.setText(QStringLiteral("伊藤"));
    d.cmdPrintPara_Copy(0).click(); // 共通 ⇒ 個別
    m.cmdWrite_Click();
    ASSERT_EQ(storedField(QStringLiteral("2"), QStringLiteral("UsePrintPara")), QStringLiteral("1"));
    const float stored = loadedWidth();

    const struct {
        const char *name;
        std::function<void()> leave;
        bool ends; // the close box cannot be driven to its end here: ending leaves by a throw
    } routes[] = {
        {"終了", [&] { m.cmdExit_Click(); }, true},
        {"menu 終了 (Ctrl+X)", [&] { m.mnuFileExit_Click(); }, true},
        {"menu システム管理", [&] { m.mnuUtilInit_Click(); }, true},
        {"close box", [&] { m.close(); }, false},
    };
    float width = stored;
    for (const auto &route : routes) {
        for (int answer : {platform::vbCancel, platform::vbNo, platform::vbYes}) {
            if (!route.ends && answer != platform::vbCancel)
                continue;
            SCOPED_TRACE(std::string(route.name) + " " + std::to_string(answer));
            if (LabelMdbOpenF != True) {
                ASSERT_EQ(LabelMdb_Open(1), True);
            }
            ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
            ASSERT_TRUE(d.optUsePrintPara(1).value());
            designerChange(width + 100);
            ASSERT_FALSE(KanjaChangeCheck_Sub()); // the patient's fields are as stored
            boxes.expect(question, answer, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
            EXPECT_EQ(expectEnd(route.leave), answer == platform::vbCancel ? -1 : 0);
            if (LabelMdbOpenF != True) {
                ASSERT_EQ(LabelMdb_Open(1), True);
            }
            if (answer == platform::vbCancel) {
                EXPECT_EQ(KanjaMode, KanjaMode_Stored);
                EXPECT_EQ(loadedWidth(), width + 100);
                EXPECT_EQ(colLabelPrtRenew.Count(), 1);
                colLabelPrtRenew.Clear();
                FormatWork_Init();
                m.show();
                continue;
            }
            if (answer == platform::vbYes)
                width += 100;
            // The stored format is the one changed after Yes only.
            m.show();
            colLabelPrtRenew.Clear();
            openNumber(QString());
            ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
            EXPECT_EQ(loadedWidth(), width);
            colLabelPrtRenew.Clear();
        }
    }
    EXPECT_GT(width, stored);
}

// Opening a patient on the common format after one on its own format reads the common format file
// again. A file that is refused there (no version line, another encoding, gone) is said to be so;
// the program goes on with the format in use, the patient shown and the pending parameter changes,
// and the patient opens once the file can be read.
TEST_F(WorkKeptTest, ACommonFormatThatCannotBeReadAgainRefusesTheOpenAndKeepsTheProgram)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &d = frmLabelDisplay();
    const QString commonFile = CurrentFileLabelPrtIni;
    const QString commonPath = platform::localPath(commonFile);
    const auto fileWrite = [&commonPath](const QByteArray &bytes) {
        QFile f(commonPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const float commonWidth = loadedWidth();
    QFile file(commonPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    lockFileTaskStart();
    storePatient(QStringLiteral("3"), QStringLiteral("ｻﾄｳ"), QStringLiteral("佐藤"), Noon);
    ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ｲﾄｳ"));
    m.txtKanjaName.setText(QStringLiteral("伊藤"));
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 4000);
    d.cmdPrintPara_Copy(0).click(); // 共通 ⇒ 個別
    m.cmdWrite_Click();
    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
    ParameterToScreen_Sub();

    QList<QByteArray> lines = original.split('\n');
    lines.removeIf([](const QByteArray &line) { return line.startsWith("0^"); });
    const struct {
        const char *name;
        QByteArray bytes; // empty: the file is gone
        QString readerBox;
        int answer;
    } cases[] = {
        {"no version line", lines.join('\n'), QStringLiteral("プログラムの動作を継続しますか？"), platform::vbNo},
        {"another encoding", QByteArray("\xEF\xBB\xBF") + original, QStringLiteral("シフトJIS（CP932）ではなく"), platform::vbNo},
        {"gone", {}, QStringLiteral("ﾌｧｲﾙNo= 103"), platform::vbCancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
        ASSERT_EQ(loadedWidth(), 4000);
        if (c.bytes.isEmpty())
            QFile::remove(commonPath);
        else
            fileWrite(c.bytes);
        boxes.expectContaining(c.readerBox, c.answer);
        // Typed in the number box as the clerk opens a patient.
        EXPECT_EQ(expectEnd([&] {
                      m.txtKanjaNo.setText(QStringLiteral("3"));
                      int enter = platform::vbKeyReturn;
                      m.txtKanjaNo_KeyDown(enter, 0);
                  }),
                  -1);
        EXPECT_EQ(loadedWidth(), 4000);
        EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("伊藤"));
        EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("0000000002"));
        EXPECT_EQ(KanjaMode, KanjaMode_Stored);
        EXPECT_EQ(claimed(), QStringLiteral("0000000002"));
        EXPECT_TRUE(m.cmdWrite.isEnabled());
        EXPECT_TRUE(m.cmdDelete.isEnabled());
        EXPECT_EQ(CurrentFileLabelPrtIni, commonFile);
        EXPECT_EQ(colLabeliniRenew.Count(), 1);
        fileWrite(original);
    }
    ASSERT_EQ(openNumber(QStringLiteral("3")), KanjaRead_Stored);
    EXPECT_EQ(loadedWidth(), commonWidth);
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("佐藤"));
    EXPECT_EQ(colLabeliniRenew.Count(), 1);
}
