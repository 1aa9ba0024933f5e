#include "main_fixture.h"

#include "mainwindow/FindList.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/MainOutput.h"
#include "mainwindow/ReadHistory.h"
#include "output/LabelOutput.h"
#include "platform/db/server_hold.h"
#include "platform/print/printers.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using namespace main_testing;
using platform::True;

namespace {

const QDateTime Noon(QDate::currentDate(), QTime(12, 0));

// The box of a save that stored nothing after a database error, named with its number.
class PatientTest : public MainTest {};

// The number rules of the parameters: what the box shows, and the messages of refused numbers.
TEST_F(PatientTest, NumberRulesPadOrRefuseTheTypedNumber)
{
    struct Case {
        int16_t attri;
        int16_t len;
        QString typed;
        int16_t result;
        QString shown;   // box text after the open
        QString message; // "" for none
    };
    const Case cases[] = {
        {0, 6, QStringLiteral(" 12 "), KanjaRead_New, QStringLiteral("000012"), {}},
        {0, 6, QStringLiteral("1234567"), KanjaRead_Refused, {}, QStringLiteral("キー番号は 6桁以内の数字を入力して下さい")},
        {0, 6, QStringLiteral("12a"), KanjaRead_Refused, {}, QStringLiteral("キー番号は 6桁以内の数字を入力して下さい")},
        // The display brings an alphanumeric number to its width with blanks.
        {1, 8, QStringLiteral("AB 1ｱ"), KanjaRead_New, QStringLiteral("AB 1ｱ   "), {}},
        {1, 8, QStringLiteral("A'B"), KanjaRead_Refused, {}, QStringLiteral("「キー番号」の中に半角の「'」を含めないで下さい")},
        {1, 4, QStringLiteral("ABCDE"), KanjaRead_Refused, {}, QStringLiteral("キー番号は 4桁以内のANK文字を入力して下さい")},
        {1, 8, QStringLiteral("患者"), KanjaRead_Refused, {}, QStringLiteral("キー番号は 8桁以内のANK文字を入力して下さい")},
    };
    inilblKanjaNoCaption = QStringLiteral("キー番号");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        iniKanjaNoAttri = c.attri;
        iniKanjaNoLen = c.len;
        frmMain().txtKanjaNo.setText(QStringLiteral("x"));
        if (!c.message.isEmpty())
            boxes.expect(c.message, platform::vbOK, MsgTitleNormal);
        EXPECT_EQ(openNumber(c.typed), c.result);
        if (c.message.isEmpty()) {
            EXPECT_EQ(frmMain().txtKanjaNo.text(), c.shown);
        }
    }
}

TEST_F(PatientTest, StoredPatientIsLockedReadAndShownAndEmptyNumberClearsAll)
{
    iniKanjaNoLen = 6;
    lockFileTaskStart();
    storePatient(QStringLiteral("123"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"), QStringLiteral("山田太郎"), Noon);

    EXPECT_EQ(openNumber(QStringLiteral("123")), KanjaRead_Stored);
    FrmMain &m = frmMain();
    EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("000123"));
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"));
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("山田太郎"));
    EXPECT_EQ(KanjaRecordSaved.KanjaNo, QStringLiteral("0000000123"));
    EXPECT_EQ(KanjaNotFound, platform::False);
    LKanjaRock_Get(KanjaRockSlotNo);
    EXPECT_EQ(KanjaRockSlot.KanjaNo, QStringLiteral("0000000123"));
    EXPECT_EQ(KanjaRockSlot.KanjaName.trimmed(), QStringLiteral("山田太郎"));
    EXPECT_TRUE(m.cmdWrite.isEnabled());
    EXPECT_TRUE(m.cmdDelete.isEnabled());
    EXPECT_FALSE(m.txtKanjaName.isLocked());
    EXPECT_EQ(ReadHistory[0].KanjaNo, QStringLiteral("000123"));
    EXPECT_TRUE(m.mnuFileKanjaReadHistory(0).isChecked());

    EXPECT_EQ(openNumber(QStringLiteral("  ")), KanjaRead_Empty);
    EXPECT_EQ(m.txtKanjaNo.text(), QString());
    EXPECT_EQ(m.txtKanjaName.text(), QString());
    EXPECT_EQ(ReadHistoryPos, -1);
}

// Another full-access task holds the patient: the open is refused and the screen keeps what it showed.
TEST_F(PatientTest, PatientHeldByAnotherTaskIsRefused)
{
    lockFileTaskStart();
    heldByAnotherTask(QStringLiteral("0000000007"));
    frmMain().txtKanjaName.setText(QStringLiteral("前の患者"));

    boxes.expect(QStringLiteral("該当患者は他のタスクで使用中です。"), platform::vbOK, MsgTitleNormal);
    EXPECT_EQ(openNumber(QStringLiteral("7")), KanjaRead_Refused);
    EXPECT_EQ(frmMain().txtKanjaName.text(), QStringLiteral("前の患者"));
}

// A patient held elsewhere, chosen in a search or the history while another is open: the open one
// stays, its own number in the box that prints and saves name it by.
TEST_F(PatientTest, ARefusedOpenLeavesTheOpenPatientsNumberInTheBox)
{
    lockFileTaskStart();
    storePatient(QStringLiteral("5"), QStringLiteral("ｱ"), QStringLiteral("甲"), Noon);
    storePatient(QStringLiteral("7"), QStringLiteral("ｲ"), QStringLiteral("乙"), Noon);
    FrmMain &m = frmMain();
    ASSERT_EQ(openNumber(QStringLiteral("7")), KanjaRead_Stored);
    ASSERT_EQ(openNumber(QStringLiteral("5")), KanjaRead_Stored);
    const QString open = m.txtKanjaNo.text();
    ASSERT_EQ(ReadHistory[1].KanjaName, QStringLiteral("乙"));
    heldByAnotherTask(QStringLiteral("0000000007"));
    ASSERT_TRUE(FindListRefresh_Sub());
    const struct {
        const char *way;
        std::function<void()> choose;
    } ways[] = {
        {"search",
         [] {
             FrmFindAll &all = frmFindAll();
             for (int row = 0; row < all.lstKanjaAll.listCount(); ++row)
                 if (all.lstKanjaAll.list(row).contains(QStringLiteral("乙")))
                     all.lstKanjaAll.setListIndex(row);
             all.cmdOK_Click();
         }},
        {"history", [&m] { m.mnuFileKanjaReadHistory_Click(1); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        boxes.expect(QStringLiteral("該当患者は他のタスクで使用中です。"), platform::vbOK, MsgTitleNormal);
        w.choose();
        EXPECT_EQ(KanjaMode, KanjaMode_Stored);
        EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("甲"));
        EXPECT_EQ(m.txtKanjaNo.text(), open);
    }
}

// Restricted access shows a stored patient read-only; the save refuses in the action itself.
TEST_F(PatientTest, RestrictedAccessShowsButNeverWrites)
{
    storePatient(QStringLiteral("5"), QStringLiteral("ｱ"), QStringLiteral("甲"), Noon);
    UpdateMode = 0;
    EXPECT_EQ(openNumber(QStringLiteral("5")), KanjaRead_Stored);
    FrmMain &m = frmMain();
    EXPECT_FALSE(m.cmdWrite.isEnabled());
    EXPECT_FALSE(m.cmdDelete.isEnabled());
    EXPECT_FALSE(m.tbrBar0.button(QStringLiteral("tbrWrite")).isEnabled());
    EXPECT_TRUE(m.txtKanjaName.isLocked());
    EXPECT_FALSE(frmLabelInput().cboComAIn.isEnabled());
    m.txtKanjaName.setText(QStringLiteral("乙"));
    m.cmdWrite_Click();
    m.cmdDelete_Click();
    EXPECT_FALSE(KanjaWrite_Sub());
    EXPECT_TRUE(KanjaRecordRead_Sub(QStringLiteral("5")));
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("甲"));
}

TEST_F(PatientTest, SaveInsertsThenUpdatesAndLabelRowsFollowTheSetsInUse)
{
    lockFileTaskStart();
    FrmMain &m = frmMain();

    ASSERT_EQ(openNumber(QStringLiteral("42")), KanjaRead_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ｽｽﾞｷ"));
    m.txtKanjaName.setText(QStringLiteral("鈴木"));
    LabelRecord.Sets[4].ComB = QStringLiteral("点滴");
    m.cmdWrite_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("42")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("42")), 2);
    EXPECT_EQ(m.txtKanjaNo.text(), QString()); // the screen is cleared for the next number
    EXPECT_EQ(KanjaReadPending, -1);
    EXPECT_EQ(ReadHistory[0].KanjaName, QStringLiteral("鈴木"));
    EXPECT_EQ(ReadHistoryPos, -1);
    LKanjaRock_Get(KanjaRockSlotNo);
    EXPECT_TRUE(KanjaRockSlot.KanjaNo.trimmed().isEmpty()); // released
    LKanjaRock_Header(0, {});
    EXPECT_FALSE(KanjaRockHeader.TimeStamp.trimmed().isEmpty()); // stamped for the other tasks
    EXPECT_EQ(frmFindAll().lstKanjaAll.listCount(), 1);

    // Reopened, the set comes back; cleared again, the label rows go.
    ASSERT_EQ(openNumber(QStringLiteral("42")), KanjaRead_Stored);
    EXPECT_EQ(LabelRecord.Sets[4].ComB, QStringLiteral("点滴"));
    LabelRecord.Sets[4].ComB.clear();
    m.txtKanjaName.setText(QStringLiteral("鈴木一郎"));
    m.cmdWrite_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("42")), 0);
    ASSERT_TRUE(KanjaRecordRead_Sub(QStringLiteral("42")));
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("鈴木一郎"));
}

// A save refused by a field check leaves the buttons as the patient's mode has them: a new patient,
// never saved, can be saved again but not deleted; a stored one both.
TEST_F(PatientTest, ASaveRefusedByAFieldLeavesTheButtonsOfThePatientsMode)
{
    FrmMain &m = frmMain();
    storePatient(QStringLiteral("43"), QStringLiteral("ﾀﾅｶ"), QStringLiteral("田中"), Noon);
    const struct {
        const char *no;
        int16_t read;
        bool deletable;
    } cases[] = {{"42", KanjaRead_New, false}, {"43", KanjaRead_Stored, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.no);
        // The refused new patient is still on the screen: opening the next one asks, and No lets it go.
        if (c.read == KanjaRead_Stored)
            boxes.expectContaining(QStringLiteral("保存してから開きますか？"), platform::vbNo);
        ASSERT_EQ(openNumber(QString::fromLatin1(c.no)), c.read);
        m.txtKanjaKanaName.setText(QStringLiteral("ｽｽﾞｷ"));
        m.txtKanjaName.clear();
        boxes.expect(QStringLiteral("「") + inilblKanjaNameCaption + QStringLiteral("」を入力して下さい"), platform::vbOK,
                     MsgTitleNormal);
        m.cmdWrite_Click();
        boxes.verifyAllShown();
        EXPECT_TRUE(m.cmdWrite.isEnabled());
        EXPECT_EQ(m.cmdDelete.isEnabled(), c.deletable);
        EXPECT_EQ(m.tbrBar0.button(QStringLiteral("tbrDelete")).isEnabled(), c.deletable);
        EXPECT_TRUE(m.cmdExit.isEnabled());
        EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("42")), 0);
    }
}

// A label row that cannot be written undoes the patient row too; its error box is the one box.
TEST_F(PatientTest, FailedLabelWriteLeavesNothingStored)
{
    ASSERT_EQ(openNumber(QStringLiteral("43")), KanjaRead_New);
    FrmMain &m = frmMain();
    m.txtKanjaKanaName.setText(QStringLiteral("ｻﾄｳ"));
    m.txtKanjaName.setText(QStringLiteral("佐藤"));
    LabelRecord.Sets[0].Shikibetsu = QStringLiteral("内服");
    SetDisplay_Sub(); // the displayed sets are saved as the display window shows them
    testing_support::installFault(LabelMdbDatabase, QStringLiteral("refuse"), QStringLiteral("INSERT"),
                                  QStringLiteral("tblLabel01"), testing_support::Fault::Abort);
    // One box, the error's: the clerk gives up there, and no second box says it again.
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100104"), platform::vbCancel);
    m.cmdWrite_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("43")), 0);
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("佐藤")); // the screen stays as it was
    EXPECT_FALSE(m.cmdWrite.isEnabled());
    EXPECT_TRUE(m.cmdExit.isEnabled());
}

// A save that stored nothing, from 保存 or from a print that saves, takes back the change time it
// put on the screen: the next save stores the time it is made, not the time of the attempt.
TEST_F(PatientTest, ASaveAfterAFailedOneStoresItsOwnTime)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &ld = frmLabelDisplay();
    printOrder(QStringLiteral("1"), {1});
    const QString was = QStringLiteral("2020/01/01 09:00:00");
    const struct {
        const char *name;
        QString changedName; // each attempt changes the name anew
        std::function<void()> attempt;
    } attempts[] = {
        {"保存", QStringLiteral("佐藤一郎"), [&] { m.cmdWrite_Click(); }},
        {"print that saves", QStringLiteral("佐藤二郎"),
         [&] {
             iniUpdateWithPrint = 1;
             frmLabelInput().txtNP_OutputSuIn.setText(QStringLiteral("1"));
             m.mnuFileNamePlatePrint_Click();
             platform::Printer().KillDoc();
             iniUpdateWithPrint = 0;
         }},
    };
    storePatient(QStringLiteral("44"), QStringLiteral("ｻﾄｳ"), QStringLiteral("佐藤"), Noon);
    for (const auto &attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LastModifiedDate = ?"),
                                 {QDateTime(QDate(2020, 1, 1), QTime(9, 0))});
        ASSERT_EQ(openNumber(QStringLiteral("44")), KanjaRead_Stored);
        ASSERT_EQ(ld.txtLastModifiedDate.text(), was);
        m.txtKanjaName.setText(attempt.changedName);
        testing_support::installFault(LabelMdbDatabase, QStringLiteral("refuse"), QStringLiteral("UPDATE"),
                                      QStringLiteral("tblKanja"), testing_support::Fault::Abort);
        boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100102"), platform::vbCancel);
        attempt.attempt();
        testing_support::removeFault(LabelMdbDatabase, QStringLiteral("refuse"), QStringLiteral("tblKanja"));
        EXPECT_EQ(ld.txtLastModifiedDate.text(), was);

        QThread::msleep(1100); // the stamp is to the second
        QDateTime before = QDateTime::currentDateTime();
        before = before.addMSecs(-before.time().msec());
        m.cmdWrite_Click();
        ASSERT_EQ(KanjaMode, KanjaMode_None);
        EXPECT_EQ(storedField(QStringLiteral("44"), QStringLiteral("KanjaName")), attempt.changedName);
        ASSERT_TRUE(KanjaRecordRead_Sub(QStringLiteral("44")));
        EXPECT_GE(KanjaRecord.LastModifiedDate, before);
        LtblKanja_Record(RecordOpe_Clear);
    }
}

TEST_F(PatientTest, DeleteAsksThenRemovesEveryRowOfThePatient)
{
    storePatient(QStringLiteral("9"), QStringLiteral("ﾀﾅｶ"), QStringLiteral("田中"), Noon);
    ASSERT_EQ(openNumber(QStringLiteral("9")), KanjaRead_Stored);
    LabelRecord.Sets[1].ComA = QStringLiteral("朝");
    SetDisplay_Sub();
    frmMain().cmdWrite_Click();
    ASSERT_EQ(openNumber(QStringLiteral("9")), KanjaRead_Stored);
    ASSERT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("9")), 2);

    boxes.expect(DeleteQuestion_Text(), platform::vbNo, MsgTitleNormal);
    frmMain().cmdDelete_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("9")), 1);

    boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
    frmMain().cmdDelete_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("9")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("9")), 0);
    EXPECT_EQ(KanjaMode, KanjaMode_None);
    EXPECT_EQ(ReadHistory[0].KanjaName, QStringLiteral("田中")); // the history keeps it
}

// A delete whose patient row fails keeps the label rows as well.
TEST_F(PatientTest, FailedDeleteLeavesThePatientWhole)
{
    storePatient(QStringLiteral("8"), QStringLiteral("ｲ"), QStringLiteral("乙"), Noon);
    ASSERT_EQ(openNumber(QStringLiteral("8")), KanjaRead_Stored);
    LabelRecord.Sets[0].ComA = QStringLiteral("夜");
    SetDisplay_Sub();
    frmMain().cmdWrite_Click();
    ASSERT_EQ(openNumber(QStringLiteral("8")), KanjaRead_Stored);
    testing_support::installFault(LabelMdbDatabase, QStringLiteral("keep"), QStringLiteral("DELETE"),
                                  QStringLiteral("tblKanja"), testing_support::Fault::Abort);
    boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100102"), platform::vbCancel);
    frmMain().cmdDelete_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("8")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("8")), 2);
    EXPECT_TRUE(frmMain().cmdDelete.isEnabled());
}

} // namespace

namespace {

// The sheet rule moves a started row on (rule 1) or marks a used sheet to be ended (rule 2).
TEST_F(PatientTest, SheetRuleMovesToAFreshRowOrSheet)
{
    struct Case {
        int16_t rule;
        bool shared;
        int16_t row, col;           // label position before
        int16_t wantRow, wantCol;   // after (unless the sheet ended)
        int16_t wantFull;           // DI_SheetFull after
    };
    const Case cases[] = {
        {1, false, 3, 0, 3, 0, 0},
        {1, false, 3, 2, 4, 0, 0},
        {1, true, 3, 2, 4, 0, 0},
        {2, false, 0, 0, 0, 0, 0},
    };
    auto paper = colLabelPrtPaper.Item(QStringLiteral("200"));
    paper->NewPageUmu = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule * 10 + c.col);
        iniPrinterLineControl = c.rule;
        iniPrDI_DeviceName = c.shared ? QString() : QStringLiteral("PDF");
        PrintPosition_Init();
        PrintPositionStateType &p = PrintPositionState;
        (c.shared ? p.Shared_NextRow : p.DI_NextRow) = c.row;
        (c.shared ? p.Shared_NextCol : p.DI_NextCol) = c.col;
        SheetRule_Sub();
        EXPECT_EQ(p.DI_NextRow, c.wantRow);
        EXPECT_EQ(p.DI_NextCol, c.wantCol);
        EXPECT_EQ(p.DI_SheetFull, c.wantFull);
        if (c.shared) {
            EXPECT_EQ(p.NP_NextRow, c.wantRow);
        }
    }
    // A row that reaches the rows of a sheet that ends after them ends the sheet.
    paper->NewPageUmu = 1;
    paper->TateSu = 4;
    iniPrinterLineControl = 1;
    iniPrDI_DeviceName = QStringLiteral("PDF");
    PrintPosition_Init();
    PrintPositionState.DI_NextRow = 3;
    PrintPositionState.DI_NextCol = 2;
    SheetRule_Sub();
    EXPECT_EQ(PrintPositionState.DI_NextRow, 0); // the label engine ended the sheet: a new one starts
    EXPECT_EQ(PrintPositionState.NP_SheetFull, 0);
}

} // namespace

// What the input and label-date windows show is what the sheet output prints, and the print runs
// see the name-plate count, the set being edited and the controls they lock.
TEST_F(PatientTest, ValuesShownInTheInputWindowsReachThePrintedItems)
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    ASSERT_EQ(openNumber(QStringLiteral("7")), KanjaRead_New);
    m.txtKanjaName.setText(QStringLiteral("山田太郎"));
    li.cboKanjaSex.setText(QStringLiteral("男"));
    li.txtKanjaBirthDate.setText(QStringLiteral("1950/01/02"));
    li.cboKanjaBloodGroup.setText(QStringLiteral("A(+)"));
    li.cboKaName.setText(QStringLiteral("内科"));
    li.cboBumonName.setText(QStringLiteral("３階東病棟"));
    li.cboHeyaNo.setText(QStringLiteral("302"));
    li.txtBedNo.setText(QStringLiteral("2"));
    li.txtNP_OutputSuIn.setText(QStringLiteral("3"));
    frmLDate().txtLDate.setText(QStringLiteral("2026/04/01"));
    KanjaBirthDateNorm = QStringLiteral("1950/01/02");
    LDateValue[1] = QStringLiteral("2026/04/01");
    LabelSetRows_Place(5, 4);

    const struct {
        int item;
        QString printed;
    } cases[] = {
        {3, QStringLiteral("山田太郎")},   {4, QStringLiteral("男")},    {5, QStringLiteral("1950/01/02")},
        {6, QStringLiteral("76")},         {7, QStringLiteral("A(+)")},  {21, QStringLiteral("内科")},
        {22, QStringLiteral("３階東病棟")}, {23, QStringLiteral("302")}, {24, QStringLiteral("2")},
        {50, QStringLiteral("2026/04/01")},
    };
    for (const auto &c : cases) {
        QString value;
        EXPECT_TRUE(StringItemValue_Get(QStringLiteral("1"), c.item, 0, value)) << c.item;
        EXPECT_EQ(value, c.printed) << c.item;
    }
    EXPECT_EQ(sourceValue(outputSources.txtNP_OutputSuIn), QStringLiteral("3"));
    EXPECT_EQ(sourceValue(outputSources.CurrentSetIndex), 5);
    EXPECT_TRUE(outputSources.InputCheckAll_Sub);
    EXPECT_EQ(outputSources.cmdNP_Print.data(), &li.cmdNP_Print);
    EXPECT_EQ(outputSources.txtLabelLastOutputDate.data(), &frmLabelDisplay().txtLabelLastOutputDate);
}

// A birth date the check refuses as the clerk leaves its box leaves the current view drawn: the
// other items with their fixed texts, the refused text as typed, and the age of the date held.
TEST_F(PatientTest, WhileTheBirthDateIsRefusedTheCurrentViewShowsWhatItCan)
{
    FrmLabelInput &li = frmLabelInput();
    FrmLCurrentView &cv = currentViewShown({"1"});
    printOrder(QStringLiteral("1"), {4, 5, 6, 7, 23});
    const auto fixed = [](const char *code, const QString &before, const QString &after) {
        colLabelPrtString.Item(QStringLiteral("1") + QString::fromLatin1(code))->String1 = before;
        colLabelPrtString.Item(QStringLiteral("1") + QString::fromLatin1(code))->String2 = after;
    };
    fixed("06", {}, QStringLiteral("歳"));
    fixed("07", QStringLiteral("血液型"), {});
    fixed("23", {}, QStringLiteral("号室"));
    ASSERT_EQ(openNumber(QStringLiteral("7")), KanjaRead_New);
    li.cboKanjaSex.setText(QStringLiteral("男"));
    li.cboHeyaNo.setText(QStringLiteral("302"));
    li.txtNP_OutputSuIn.setText(QStringLiteral("1"));
    li.show();
    li.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&li));
    platform::SetFocus(li.txtKanjaBirthDate);
    QTest::keyClicks(&li.txtKanjaBirthDate, QStringLiteral("S50.4.1"));

    QStringList log;
    cv.picLCurrentView.canvas().setLog(&log);
    boxes.expect(QStringLiteral("「生年月日」を，'9999/99/99(西暦)'または\r\n'H99/99/99(和暦)'の形式で入力して下さい。"),
                 platform::vbOK, MsgTitleNormal);
    QTest::keyClick(&li.txtKanjaBirthDate, Qt::Key_Tab);
    boxes.verifyAllShown();
    cv.picLCurrentView.canvas().setLog(nullptr);
    const QString drawn = log.join(u'\n');
    for (const char *shown : {"男", "S50.4.1", "歳", "血液型", "302号室"})
        EXPECT_TRUE(drawn.contains(QString::fromUtf8(shown))) << shown << "\n" << drawn.toStdString();
}

namespace {

// A database server that goes away in the middle of a save.
class ServerPatientTest : public MainTest {
protected:
    void SetUp() override
    {
        if (!testing_support::serverEngine())
            GTEST_SKIP() << "runs with SOLTENA_TEST_ENGINE=server";
        MainTest::SetUp();
    }
};

} // namespace

// The link goes when the label rows are written, after the patient row: the server has undone the
// transaction. Retry runs the whole save again on a new link; Cancel leaves nothing stored and names
// the cause, and once the server is back and the patient edited, 保存 stores it whole.
TEST_F(ServerPatientTest, ASaveCutOffByTheServerIsRunAgainWholeOrLeavesNothing)
{
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    const auto removeFaultElsewhere = [] {
        platform::Workspace other = platform::DBEngine::CreateWorkspace(QStringLiteral("Other"));
        platform::Database db = other.OpenDatabase(iniFileLabelDB);
        testing_support::removeFault(db, QStringLiteral("cut"), QStringLiteral("tblLabel01"));
        db.Close();
    };
    const QString cutBox = QStringLiteral("ﾃｰﾌﾞﾙNo= 100104  ｴﾗｰｺｰﾄﾞ= 3043)");
    FrmMain &m = frmMain();
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry);
        const QString no = retry ? QStringLiteral("43") : QStringLiteral("44");
        ASSERT_EQ(openNumber(no), KanjaRead_New);
        m.txtKanjaKanaName.setText(QStringLiteral("ｻﾄｳ"));
        m.txtKanjaName.setText(QStringLiteral("佐藤"));
        LabelRecord.Sets[0].Shikibetsu = QStringLiteral("内服");
        SetDisplay_Sub();
        testing_support::installFault(LabelMdbDatabase, QStringLiteral("cut"), QStringLiteral("INSERT"),
                                      QStringLiteral("tblLabel01"), testing_support::Fault::CutLink);
        boxes.expectContaining(cutBox, retry ? platform::vbRetry : platform::vbCancel);
        if (retry) {
            platform::setBoxResponder([&](const platform::BoxCall &c) {
                removeFaultElsewhere(); // the cause is gone when the clerk retries
                return boxes.respond(c);
            });
            m.cmdWrite_Click();
            EXPECT_EQ(KanjaMode, KanjaMode_None); // stored, the screen cleared
            EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), no), 1);
            EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), no), 2);
            continue;
        }
        // The server goes while the clerk looks at the box.
        platform::setBoxResponder([&](const platform::BoxCall &c) {
            if (c.text.contains(cutBox)) {
                removeFaultElsewhere();
                server.stop();
            }
            return boxes.respond(c);
        });
        m.cmdWrite_Click();
        EXPECT_FALSE(m.cmdWrite.isEnabled());
        EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("佐藤")); // the screen stays as it was

        // The server is back: nothing of the save is there, and saving again stores the whole patient.
        server.start();
        ASSERT_TRUE(server.running());
        platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });
        EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), no), 0);
        EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), no), 0);
        QTest::keyClick(&m.txtKanjaName, Qt::Key_End);
        EXPECT_TRUE(m.cmdWrite.isEnabled());
        m.txtKanjaName.setText(QStringLiteral("佐藤一郎"));
        m.cmdWrite_Click();
        EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), no), 1);
        EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), no), 2);
        EXPECT_EQ(KanjaMode, KanjaMode_None);
    }
}

// With claims on, the server restarts as a power cut ends it while the clerk looks at a box (the
// ten-second tick does nothing then). Within seconds the program holds its running mark and the
// mark of its slot again by itself, so a management check finds it and another task finds its
// claim; the clerk's next claim and save then work on links made anew, without a box.
TEST_F(ServerPatientTest, AfterARestartUnderABoxTheWorkstationIsHeldAgainAndItsNextStepsShowNoBox)
{
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    ASSERT_TRUE(LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared));
    lockFileTaskStart();
    FrmMain &m = frmMain();
    ASSERT_EQ(openNumber(QStringLiteral("45")), KanjaRead_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ｻﾄｳ"));
    m.txtKanjaName.setText(QStringLiteral("佐藤"));
    const qint32 key = platform::serverLockKey(iniFileLabelDB, QStringLiteral("soltena.running."));
    int shown = 0;
    bool heldAgain = false;
    platform::setBoxResponder([&](const platform::BoxCall &) -> QVariant {
        ++shown;
        server.stop(true);
        server.start(false);
        QElapsedTimer clock;
        clock.start();
        while (!heldAgain && clock.elapsed() < 3000 * platform::serverHoldRetakeSeconds) {
            QThread::msleep(200);
            try {
                std::unique_ptr<KanjaRockStore> another = KanjaRockStore_For(iniFileLabelDB, iniFileLKanjaRockdat);
                heldAgain = platform::serverHolders(iniFileLabelDB, key, 1).size() == 1 &&
                            another->open(KanjaRockOpen::Existing) && another->marked(KanjaRockSlotNo);
            } catch (const platform::PlatformError &) {
            }
        }
        return platform::vbOK;
    });
    NoticeBox(QStringLiteral("確認"));
    EXPECT_TRUE(heldAgain);
    platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });

    m.tmrTimer0_Timer();
    m.cmdWrite_Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(KanjaMode, KanjaMode_None);
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("45")), 1);
    EXPECT_EQ(openNumber(QStringLiteral("45")), KanjaRead_Stored);
    LKanjaRock_RunningMarkDrop();
}
