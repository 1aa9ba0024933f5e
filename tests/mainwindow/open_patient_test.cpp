// The open patient is the one every action acts on: searches, list refreshes, print runs that
// save and refused opens never put another patient's record under Save, Delete or a print.
#include "main_fixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QThread>

#include "mainwindow/FindList.h"
#include "mainwindow/FrmLCurrentView.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/ReadHistory.h"
#include "output/CurrentView.h"
#include "platform/files/paths.h"

using namespace main_testing;
using platform::True;

namespace {

const QString PatientNotUpdated = QStringLiteral("★１．患者情報を更新できせんでした★");
const QString LabelNotUpdated = QStringLiteral("★２．ラベル情報を更新できせんでした★");

class OpenPatientTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        iniKanjaNoLen = 4;
        lockFileTaskStart();
        printOrder(QStringLiteral("1"), {1}); // a name plate prints its number
    }

    // Stores a patient through the main window, with a room and one label set in use.
    void savePatient(const QString &no, const QString &kana, const QString &name, const QString &room)
    {
        ASSERT_EQ(openNumber(no), KanjaRead_New);
        frmMain().txtKanjaKanaName.setText(kana);
        frmMain().txtKanjaName.setText(name);
        frmLabelInput().cboHeyaNo.setText(room);
        LabelRecord.Sets[0].ComA = name;
        SetDisplay_Sub();
        frmMain().cmdWrite_Click();
        ASSERT_EQ(rowsOf(QStringLiteral("tblKanja"), no), 1);
    }

    void printNamePlate()
    {
        frmLabelInput().txtNP_OutputSuIn.setText(QStringLiteral("1"));
        frmLabelInput().cmdNP_Print_Click();
    }
};

// Open 1001, look at 1003 in a search window and go back: Delete, Save and a print that saves
// all act on 1001; 1003 and its label rows stay as they were.
TEST_F(OpenPatientTest, SearchesLeaveTheOpenPatientToDeleteSaveAndPrint)
{
    enum class Window { All, Kana, Room };
    enum class Action { Delete, Save, Print, NewPatient };
    struct Case {
        Window window;
        QString search;
        bool start;  // 検索開始 pressed
        bool choose; // a line chosen before 戻る
        Action action;
    };
    const Case cases[] = {
        {Window::All, QStringLiteral("ｽｽ"), true, false, Action::Delete},
        {Window::All, QStringLiteral("ｽｽ"), true, true, Action::Delete},
        {Window::All, QStringLiteral("ｽｽ"), false, true, Action::Delete},
        {Window::Kana, QStringLiteral("ｽｽ"), true, true, Action::Delete},
        {Window::Room, QStringLiteral("-302"), true, true, Action::Delete},
        {Window::All, QStringLiteral("ｽｽ"), true, true, Action::Save},
        {Window::Kana, QString(), true, false, Action::Save},
        {Window::Room, QStringLiteral("-302"), true, true, Action::Print},
        {Window::All, QStringLiteral("ｽｽ"), true, false, Action::Print},
        {Window::All, QStringLiteral("ｽｽ"), true, true, Action::NewPatient},
    };
    iniUpdateWithPrint = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << int(c.window) << " start " << c.start << " choose " << c.choose
                                        << " action " << int(c.action));
        LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblKanja"));
        LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblLabel01"));
        savePatient(QStringLiteral("1001"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), QStringLiteral("301"));
        savePatient(QStringLiteral("1003"), QStringLiteral("ｽｽﾞｷ"), QStringLiteral("鈴木"), QStringLiteral("302"));
        // The hidden fields of each patient, which a save keeps as stored.
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET NyuinDate = KanjaName"));

        ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
        FrmFind &w = c.window == Window::All    ? static_cast<FrmFind &>(frmFindAll())
                     : c.window == Window::Kana ? static_cast<FrmFind &>(frmFindKana())
                                                : static_cast<FrmFind &>(frmFindHeya());
        w.searchBox.setText(c.search);
        if (c.start)
            w.cmdKensaku_Start_Click();
        ASSERT_GE(w.list.listCount(), 1);
        if (c.choose)
            w.list.setListIndex(w.list.listCount() - 1);
        w.cmdCancel_Click();
        EXPECT_EQ(frmMain().txtKanjaName.text(), QStringLiteral("山田"));
        EXPECT_EQ(claimed(), QStringLiteral("0000001001"));

        FrmMain &m = frmMain();
        switch (c.action) {
        case Action::Delete:
            boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
            m.cmdDelete_Click();
            EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("1001")), 0);
            EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("1001")), 0);
            break;
        case Action::Save:
            m.txtKanjaName.setText(QStringLiteral("山田花子"));
            m.cmdWrite_Click();
            EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("KanjaName")), QStringLiteral("山田花子"));
            EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("NyuinDate")), QStringLiteral("山田"));
            break;
        case Action::Print:
            m.txtKanjaName.setText(QStringLiteral("山田花子"));
            printNamePlate();
            EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("KanjaName")), QStringLiteral("山田花子"));
            EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("NyuinDate")), QStringLiteral("山田"));
            EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("山田花子"));
            EXPECT_EQ(KanjaRecord.KanjaNo, QStringLiteral("0000001001"));
            EXPECT_EQ(claimed(), QStringLiteral("0000001001"));
            break;
        case Action::NewPatient:
            ASSERT_EQ(openNumber(QStringLiteral("1005")), KanjaRead_New);
            m.txtKanjaKanaName.setText(QStringLiteral("ｻﾄｳ"));
            m.txtKanjaName.setText(QStringLiteral("佐藤"));
            m.cmdWrite_Click();
            EXPECT_EQ(storedField(QStringLiteral("1005"), QStringLiteral("KanjaName")), QStringLiteral("佐藤"));
            EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("KanjaName")), QStringLiteral("山田"));
            break;
        }
        EXPECT_EQ(storedField(QStringLiteral("1003"), QStringLiteral("KanjaName")), QStringLiteral("鈴木"));
        EXPECT_EQ(storedField(QStringLiteral("1003"), QStringLiteral("NyuinDate")), QStringLiteral("鈴木"));
        EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("1003")), 2);
        openNumber(QString()); // the next case starts with no patient open
    }
}

// An update or delete that reaches no row is a failed save or delete: reported, nothing of it
// kept, the patient still on the screen and still claimed.
TEST_F(OpenPatientTest, AChangeThatReachesNoRowFailsTheWholeSaveOrDelete)
{
    struct Case {
        QString table;   // its updates or deletes reach no row
        bool remove;     // Delete, else Save
        QString message; // the line of the conflict message that names the failure
    };
    const Case cases[] = {
        {QStringLiteral("tblKanja"), false, PatientNotUpdated},
        {QStringLiteral("tblLabel01"), false, LabelNotUpdated},
        {QStringLiteral("tblKanja"), true, PatientNotUpdated},
        {QStringLiteral("tblLabel01"), true, LabelNotUpdated},
    };
    savePatient(QStringLiteral("1001"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), QStringLiteral("301"));
    for (const Case &c : cases) {
        SCOPED_TRACE((c.table + (c.remove ? " delete" : " save")).toStdString());
        ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
        // Another program's rule that silently skips the change: the statement runs and reaches no row.
        const QString event = c.remove ? QStringLiteral("DELETE") : QStringLiteral("UPDATE");
        testing_support::installFault(LabelMdbDatabase, QStringLiteral("skip"), event, c.table, testing_support::Fault::Skip);
        FrmMain &m = frmMain();
        m.txtKanjaName.setText(QStringLiteral("山田花子"));
        LabelRecord.Sets[0].ComA = QStringLiteral("夜");
        SetDisplay_Sub();
        if (c.remove)
            boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
        boxes.expectContaining(c.message, platform::vbOK, MsgTitleError);
        if (c.remove)
            m.cmdDelete_Click();
        else
            m.cmdWrite_Click();
        testing_support::removeFault(LabelMdbDatabase, QStringLiteral("skip"), c.table);

        EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("KanjaName")), QStringLiteral("山田"));
        EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("1001")), 2);
        LtblLabel01_Record(RecordOpe_Clear, 1);
        ASSERT_TRUE(Label01Read_Sub(QStringLiteral("1001"), 0));
        EXPECT_EQ(LabelRecord.Sets[0].ComA, QStringLiteral("山田")); // the label rows were not rewritten
        EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("山田花子"));
        EXPECT_EQ(claimed(), QStringLiteral("0000001001"));
        boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
        openNumber(QString());
    }

    // The table routines themselves answer False for a row that is not there.
    QString none = QStringLiteral("9999");
    LtblKanja_Record(RecordOpe_Clear);
    KanjaRecord.KanjaNo = QStringLiteral("0000009999");
    EXPECT_EQ(LtblKanja_Access(DbAccess_Update, 1, none, {}, {}, 0), platform::False);
    EXPECT_EQ(LtblKanja_Access(DbAccess_Delete, 1, none, {}, {}, 0), platform::False);
    EXPECT_EQ(LtblLabel01_Access(DbAccess_Delete, 1, none, 0, 0, 0), platform::False);
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Delete, 1, none, 0, 0, 0), platform::False);
    LabelPrtRow = {};
    LabelPrtRow.KanjaNo = QStringLiteral("0000009999");
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Update, 0, none, 0, 0, 0), platform::False);
}

// A print run that saves keeps the patient open and claimed, and takes what it stored as the
// state read, so the next print stamps its output date again; the date is stored once the sheet
// is ejected, the document written.
TEST_F(OpenPatientTest, PrintRunsThatSaveKeepThePatientOpenAndClaimed)
{
    iniUpdateWithPrint = 1;
    savePatient(QStringLiteral("1001"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), QStringLiteral("301"));
    ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
    FrmLabelDisplay &ld = frmLabelDisplay();
    ld.txtLabelLastOutputDate.setText(QStringLiteral("2020/01/01 09:00:00"));
    ld.txtLastModifiedDate.setText(QStringLiteral("2020/01/01 09:00:00"));
    KanjaRecordSaved.LabelLastOutputDate = QDateTime(QDate(2020, 1, 1), QTime(9, 0));
    KanjaRecordSaved.LastModifiedDate = QDateTime(QDate(2020, 1, 1), QTime(9, 0));

    QStringList stamps;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (run > 0)
            QThread::msleep(1100); // the stamp is to the second
        printNamePlate();
        // Saved with the date shown before, until the sheet is out.
        const QString beforeEjection = storedField(QStringLiteral("1001"), QStringLiteral("LabelLastOutputDate"));
        if (run == 0)
            EXPECT_TRUE(beforeEjection.startsWith(QStringLiteral("2020"))) << beforeEjection.toStdString();
        else
            EXPECT_EQ(beforeEjection, stamps[run - 1]);
        frmLabelInput().cmdNP_PrinterEndDoc_Click();
        stamps << storedField(QStringLiteral("1001"), QStringLiteral("LabelLastOutputDate"));
        EXPECT_EQ(claimed(), QStringLiteral("0000001001"));
        EXPECT_EQ(frmMain().txtKanjaName.text(), QStringLiteral("山田"));
        EXPECT_EQ(KanjaMode, KanjaMode_Stored);
        EXPECT_EQ(KanjaRecordSaved.LabelLastOutputDate.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                  ld.txtLabelLastOutputDate.text());
        EXPECT_FALSE(KanjaChangeCheck_Sub());
    }
    EXPECT_NE(stamps[0], stamps[1]);
    EXPECT_FALSE(stamps[0].startsWith(QStringLiteral("2020")));

    // A save afterwards is the ordinary one: stored, and the claim released with the cleared screen.
    frmMain().cmdWrite_Click();
    EXPECT_EQ(claimed(), QString());
}

// A database error while a stored patient is read refuses the open: nothing is shown as a new
// patient, and the patient shown before stays open and claimed.
TEST_F(OpenPatientTest, ADatabaseErrorWhileOpeningRefusesTheOpen)
{
    savePatient(QStringLiteral("1001"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), QStringLiteral("301"));
    savePatient(QStringLiteral("1003"), QStringLiteral("ｽｽﾞｷ"), QStringLiteral("鈴木"), QStringLiteral("302"));
    ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);

    LabelMdbDatabase.Execute(QStringLiteral("ALTER TABLE tblKanja RENAME TO tblKanjaAway"));
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100102"), platform::vbCancel);
    frmFindAll().lstKanjaAll.setListIndex(0); // ｽｽﾞｷ, 1003
    frmFindAll().cmdOK_Click();
    LabelMdbDatabase.Execute(QStringLiteral("ALTER TABLE tblKanjaAway RENAME TO tblKanja"));

    FrmMain &m = frmMain();
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("山田"));
    EXPECT_EQ(KanjaMode, KanjaMode_Stored);
    EXPECT_EQ(KanjaRecord.KanjaNo, QStringLiteral("0000001001"));
    EXPECT_EQ(claimed(), QStringLiteral("0000001001"));
    m.cmdWrite_Click();
    EXPECT_EQ(storedField(QStringLiteral("1003"), QStringLiteral("KanjaName")), QStringLiteral("鈴木"));
    EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("KanjaName")), QStringLiteral("山田"));
}

// A chosen line opens the patient it was made from, whatever width KanjaNoLen gives numbers now.
TEST_F(OpenPatientTest, ChoosingAListedPatientOpensItWhateverTheNumberWidthBecame)
{
    struct Case {
        int16_t attri;
        int16_t lenListed, lenChosen;
        QString number;
        QString claimedNo; // as the lock file holds it
    };
    const Case cases[] = {
        {0, 6, 4, QStringLiteral("123"), QStringLiteral("0000000123")},
        {0, 6, 10, QStringLiteral("123"), QStringLiteral("0000000123")},
        {0, 4, 6, QStringLiteral("123"), QStringLiteral("0000000123")},
        {1, 6, 8, QStringLiteral("AB1"), QStringLiteral("AB1")},
        {1, 8, 6, QStringLiteral("AB1"), QStringLiteral("AB1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.attri << " " << c.lenListed << " " << c.lenChosen);
        LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblKanja"));
        iniKanjaNoAttri = c.attri;
        iniKanjaNoLen = c.lenListed;
        storePatient(c.attri == 0 ? QStringLiteral("1") : QStringLiteral("AB"), QStringLiteral("ｱ"), QStringLiteral("甲"),
                     QDateTime::currentDateTime());
        storePatient(c.number, QStringLiteral("ｲ"), QStringLiteral("乙"), QDateTime::currentDateTime());
        ASSERT_TRUE(FindListRefresh_Sub());
        iniKanjaNoLen = c.lenChosen;
        FrmFindAll &all = frmFindAll();
        all.lstKanjaAll.setListIndex(1);
        all.cmdOK_Click();
        EXPECT_EQ(KanjaMode, KanjaMode_Stored);
        EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("乙"));
        EXPECT_EQ(claimed(), c.claimedNo);
        openNumber(QString());
    }
}

// Where numbers hold letters, their case does not make another patient: "ab12" opens, saves and
// claims patient "AB12", whose number stays stored as it was; kana searches ignore the case too.
TEST_F(OpenPatientTest, LettersInNumbersAndKanaNamesMatchInEitherCase)
{
    iniKanjaNoAttri = 1;
    iniKanjaNoLen = 8;
    iniKanjaKanaNameAutoMake = 0; // names and search names as typed
    savePatient(QStringLiteral("AB12"), QStringLiteral("Abc"), QStringLiteral("英"), QStringLiteral("301"));

    ASSERT_EQ(openNumber(QStringLiteral("ab12")), KanjaRead_Stored);
    FrmMain &m = frmMain();
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("英"));
    EXPECT_EQ(LabelRecord.Sets[0].ComA, QStringLiteral("英"));
    EXPECT_EQ(claimed(), QStringLiteral("AB12"));
    m.txtKanjaName.setText(QStringLiteral("英二"));
    m.cmdWrite_Click();
    platform::Recordset rs = LabelMdbDatabase.OpenRecordset(QStringLiteral("SELECT KanjaNo, KanjaName FROM tblKanja"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(QStringLiteral("KanjaNo")).toString().trimmed(), QStringLiteral("AB12"));
    EXPECT_EQ(rs.Fields(QStringLiteral("KanjaName")).toString(), QStringLiteral("英二"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("AB12")), 2);

    // Another full-access task holding "AB12" holds "ab12" as well.
    heldByAnotherTask(QStringLiteral("AB12      "));
    boxes.expect(QStringLiteral("該当患者は他のタスクで使用中です。"), platform::vbOK, MsgTitleNormal);
    EXPECT_EQ(openNumber(QStringLiteral("ab12")), KanjaRead_Refused);

    const struct {
        QString search;
        int listed;
    } searches[] = {{QStringLiteral("abc"), 1}, {QStringLiteral("ABC"), 1}, {QStringLiteral("aB"), 1}, {QStringLiteral("abd"), 0}};
    for (const auto &s : searches) {
        SCOPED_TRACE(s.search.toStdString());
        frmFindAll().txtKensakuAll_Start.setText(s.search);
        frmFindAll().cmdKensaku_Start_Click();
        EXPECT_EQ(frmFindAll().lstKanjaAll.listCount(), s.listed);
        frmFindKana().txtKanjaKanaName_Start.setText(s.search);
        frmFindKana().cmdKensaku_Start_Click();
        EXPECT_EQ(frmFindKana().lstKanjaKanaName.listCount(), s.listed);
    }
}

// Every route that opens a patient, each way the clerk takes it, crossed with what can stop the
// open: one that goes through shows the patient with its number, claim, buttons and history mark;
// one refused by another task's claim, by a patient row or a format file that could not be read,
// or by Cancel at the question about the work on the screen leaves the open patient as it was,
// with all of these and its format.
TEST_F(OpenPatientTest, EveryRouteOpensThePatientOrLeavesTheOpenOneWhole)
{
    FrmMain &m = frmMain();
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    // The current view shows the name plate, whose number is taken from the number box.
    FrmLCurrentView &cv = currentViewShown({"1"});
    iniLabelFirstTab = -1; // as shipped: an open redraws the kind on show
    const QDateTime now = QDateTime::currentDateTime();
    storePatient(QStringLiteral("1001"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木"), now, QStringLiteral("01"), QStringLiteral("301"));
    storePatient(QStringLiteral("1003"), QStringLiteral("ｳｴﾀﾞ"), QStringLiteral("上田"), now, QStringLiteral("01"), QStringLiteral("303"));
    // 1001 prints on a format of its own, so every open of 1003 after it reads the common format file again.
    ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
    frmLabelDisplay().cmdPrintPara_Copy(0).click(); // 共通 ⇒ 個別
    m.cmdWrite_Click();
    ASSERT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("UsePrintPara")), QStringLiteral("1"));
    ASSERT_TRUE(FindListRefresh_Sub());
    const QString commonPath = platform::localPath(CurrentFileLabelPrtIni);
    QFile commonFile(commonPath);
    ASSERT_TRUE(commonFile.open(QIODevice::ReadOnly));
    const QByteArray common = commonFile.readAll();
    commonFile.close();

    const auto settle = [] {
        QTest::qWait(5);
        return QApplication::focusWidget();
    };
    const auto typed = [&](const QString &no) {
        m.txtKanjaNo.SetFocus();
        settle();
        m.txtKanjaNo.setText(no);
    };
    const auto numberKey = [&](int code) {
        typed(QStringLiteral("1003"));
        int k = code;
        m.txtKanjaNo.KeyDown(k, 0);
    };
    const auto choose = [](FrmFind &w) {
        for (int i = 0; i < w.list.listCount(); ++i)
            if (w.list.itemData(i).trimmed().endsWith(QStringLiteral("1003")))
                w.list.setListIndex(i);
        ASSERT_GE(w.list.listIndex(), 0);
        w.cmdOK_Click();
    };
    const auto historyEntry = [](const QString &no) {
        for (int i = 0; i < ReadHistoryMax; ++i)
            if (ReadHistory[i].KanjaNo == no)
                return i;
        return -1;
    };
    // The screen each way starts from: 1001 open and current in the history, 1003 a step away.
    const auto openedBefore = [&] {
        ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
        ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
    };
    const auto openedAfter = [&] {
        ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
        ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
        m.tbrBar0_ButtonClick(QStringLiteral("tbrBefore"));
        ASSERT_EQ(KanjaRecord.KanjaName, QStringLiteral("青木"));
    };
    const struct {
        const char *name;
        OpenRoute route;
        std::function<void()> start;
        std::function<void()> open; // opens 1003
    } ways[] = {
        {"number box Enter", OpenRoute::NumberBoxEnter, openedBefore, [&] { numberKey(platform::vbKeyReturn); }},
        {"number box Down", OpenRoute::NumberBoxEnter, openedBefore, [&] { numberKey(platform::vbKeyDown); }},
        {"number box Up", OpenRoute::NumberBoxUp, openedBefore, [&] { numberKey(platform::vbKeyUp); }},
        {"number box Tab", OpenRoute::NumberBoxLeft, openedBefore,
         [&] {
             typed(QStringLiteral("1003"));
             QTest::keyClick(&m.txtKanjaNo, Qt::Key_Tab);
             settle();
         }},
        {"number box left by a click", OpenRoute::NumberBoxLeft, openedBefore,
         [&] {
             typed(QStringLiteral("1003"));
             QTest::mouseClick(&m.txtKanjaName, Qt::LeftButton);
             settle();
         }},
        {"toolbar 開く", OpenRoute::OpenButton, openedBefore,
         [&] {
             m.txtKanjaNo.setText(QStringLiteral("1003"));
             m.tbrBar0_ButtonClick(QStringLiteral("tbrCurrent"));
         }},
        {"全件検索", OpenRoute::SearchList, openedBefore, [&] { choose(frmFindAll()); }},
        {"カナ名称　期限付き検索", OpenRoute::SearchList, openedBefore, [&] { choose(frmFindKana()); }},
        {"分類順　期限付き検索", OpenRoute::SearchList, openedBefore, [&] { choose(frmFindHeya()); }},
        {"file menu history", OpenRoute::HistoryMenu, openedBefore,
         [&] { m.mnuFileKanjaReadHistory_Click(historyEntry(QStringLiteral("1003"))); }},
        {"toolbar ←", OpenRoute::HistoryStep, openedBefore, [&] { m.tbrBar0_ButtonClick(QStringLiteral("tbrBefore")); }},
        {"toolbar →", OpenRoute::HistoryStep, openedAfter, [&] { m.tbrBar0_ButtonClick(QStringLiteral("tbrNext")); }},
    };
    for (OpenRoute route : OpenRoutes) {
        bool taken = false;
        for (const auto &way : ways)
            taken = taken || way.route == route;
        EXPECT_TRUE(taken) << "a route no way here takes: " << int(route);
    }

    enum class Stop { None, Claim, ReadFails, FormatFails, Cancel };
    for (const auto &way : ways) {
        for (Stop stop : {Stop::None, Stop::Claim, Stop::ReadFails, Stop::FormatFails, Stop::Cancel}) {
            SCOPED_TRACE(testing::Message() << way.name << ", stop " << int(stop));
            ReadHistory.fill({});
            ReadHistoryLast = ReadHistoryPos = -1;
            way.start();
            const int16_t markBefore = ReadHistoryPos;
            ASSERT_GE(markBefore, 0);
            ASSERT_EQ(ReadHistory[markBefore].KanjaNo, QStringLiteral("1001"));
            switch (stop) {
            case Stop::None:
                break;
            case Stop::Claim:
                heldByAnotherTask(QStringLiteral("0000001003"));
                boxes.expect(QStringLiteral("該当患者は他のタスクで使用中です。"), platform::vbOK, MsgTitleNormal);
                break;
            case Stop::ReadFails:
                LabelMdbDatabase.Execute(QStringLiteral("ALTER TABLE tblKanja RENAME TO tblKanjaAway"));
                boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100102"), platform::vbCancel);
                break;
            case Stop::FormatFails:
                ASSERT_TRUE(QFile::remove(commonPath));
                boxes.expectContaining(QStringLiteral("ﾌｧｲﾙNo= 103"), platform::vbCancel);
                break;
            case Stop::Cancel:
                frmLabelInput().txtBedNo.setText(QStringLiteral("7"));
                boxes.expect(OpenOverChangesQuestion, platform::vbCancel, MsgTitleNormal,
                             platform::vbYesNoCancel | platform::vbInformation);
                break;
            }
            frmLabelInput().txtNP_OutputSuIn.setText(QStringLiteral("1")); // a count of 0 only crosses the view out
            printOrder(QStringLiteral("1"), {1});
            printOrder(QStringLiteral("2"), {1});
            QStringList drawn;
            cv.picLCurrentView.canvas().setLog(&drawn);
            way.open();
            cv.picLCurrentView.canvas().setLog(nullptr);
            if (stop == Stop::ReadFails)
                LabelMdbDatabase.Execute(QStringLiteral("ALTER TABLE tblKanjaAway RENAME TO tblKanja"));
            if (stop == Stop::FormatFails) {
                ASSERT_TRUE(commonFile.open(QIODevice::WriteOnly));
                commonFile.write(common);
                commonFile.close();
            }
            anotherTask.reset();

            const bool opened = stop == Stop::None;
            const QString no = opened ? QStringLiteral("1003") : QStringLiteral("1001");
            EXPECT_EQ(m.txtKanjaNo.text(), no);
            EXPECT_EQ(KanjaRecord.KanjaName, opened ? QStringLiteral("上田") : QStringLiteral("青木"));
            EXPECT_EQ(KanjaMode, KanjaMode_Stored);
            EXPECT_EQ(claimed(), QStringLiteral("000000") + no);
            EXPECT_EQ(CommonFormatLoaded != 0, opened); // the format is the shown patient's
            EXPECT_TRUE(m.cmdWrite.isEnabled());
            EXPECT_TRUE(m.cmdDelete.isEnabled());
            EXPECT_TRUE(m.tbrBar0.button(QStringLiteral("tbrWrite")).isEnabled());
            EXPECT_TRUE(m.tbrBar0.button(QStringLiteral("tbrDelete")).isEnabled());
            ASSERT_GE(ReadHistoryPos, 0);
            if (!opened) {
                EXPECT_EQ(ReadHistoryPos, markBefore);
            }
            EXPECT_EQ(ReadHistory[ReadHistoryPos].KanjaNo, no);
            for (int i = 0; i < ReadHistoryMax; ++i)
                EXPECT_EQ(m.mnuFileKanjaReadHistory(i).isChecked(), i == ReadHistoryPos) << i;
            if (stop == Stop::Cancel) {
                EXPECT_EQ(frmLabelInput().txtBedNo.text(), QStringLiteral("7"));
            }
            // A refused open draws the open patient again, never under the number it refused.
            if (!opened) {
                const QString view = drawn.join(u'\n');
                EXPECT_FALSE(view.contains(QStringLiteral("1003"))) << view.toStdString();
                if (stop != Stop::Cancel) {
                    EXPECT_TRUE(view.contains(QStringLiteral("1001"))) << view.toStdString();
                }
            }
            frmLabelInput().txtBedNo.setText(QString());
            openNumber(QString());
        }
    }
}

// 選択 with no line chosen opens nothing: the window and its list stay, and the open patient stays
// with its save and delete, which act on it. An empty number, by any way, closes the patient and
// its save and delete with it.
TEST_F(OpenPatientTest, ChoosingNoLineKeepsThePatientAndAnEmptyNumberLeavesNothingToSave)
{
    FrmMain &m = frmMain();
    savePatient(QStringLiteral("1001"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), QStringLiteral("301"));
    savePatient(QStringLiteral("1003"), QStringLiteral("ｽｽﾞｷ"), QStringLiteral("鈴木"), QStringLiteral("302"));
    ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
    FrmFindAll &all = frmFindAll();
    all.show();
    all.txtKensakuAll_Start.setText(QStringLiteral("ﾔﾏﾀ"));
    int enter = platform::vbKeyReturn;
    all.searchBox_KeyDown(enter, 0);
    ASSERT_EQ(all.lstKanjaAll.listCount(), 1);
    ASSERT_EQ(all.lstKanjaAll.listIndex(), -1);
    all.cmdOK_Click();
    EXPECT_TRUE(all.isVisible());
    EXPECT_EQ(all.lstKanjaAll.listCount(), 1);
    EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("1001"));
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("山田"));
    EXPECT_EQ(claimed(), QStringLiteral("0000001001"));
    EXPECT_TRUE(m.cmdWrite.isEnabled());
    EXPECT_TRUE(m.cmdDelete.isEnabled());
    all.cmdCancel_Click();
    m.txtKanjaName.setText(QStringLiteral("山田花子"));
    m.cmdWrite_Click(); // no box: it stores the open patient
    EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("KanjaName")), QStringLiteral("山田花子"));

    const struct {
        const char *name;
        std::function<void()> empty;
    } ways[] = {
        {"number box Enter",
         [&] {
             m.txtKanjaNo.setText(QString());
             int key = platform::vbKeyReturn;
             m.txtKanjaNo_KeyDown(key, 0);
         }},
        {"number box left",
         [&] {
             m.txtKanjaNo.setText(QString());
             m.txtKanjaNo_LostFocus();
         }},
        {"toolbar 開く",
         [&] {
             m.txtKanjaNo.setText(QString());
             m.tbrBar0_ButtonClick(QStringLiteral("tbrCurrent"));
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
        way.empty();
        EXPECT_EQ(KanjaMode, KanjaMode_None);
        EXPECT_EQ(m.txtKanjaName.text(), QString());
        EXPECT_FALSE(m.cmdWrite.isEnabled());
        EXPECT_FALSE(m.cmdDelete.isEnabled());
        m.cmdWrite_Click();
        m.cmdDelete_Click(); // neither asks nor stores anything
        EXPECT_EQ(storedField(QStringLiteral("1003"), QStringLiteral("KanjaName")), QStringLiteral("鈴木"));
    }
}

} // namespace

// Every way of opening another patient asks first when the patient on the screen has changes: a new
// patient typed (number, kana, name) or a stored one whose bed changed. Yes stores it and opens the
// other, No drops it and opens the other, Cancel stays with it as typed, its number and its claim.
TEST_F(OpenPatientTest, OpeningAnotherPatientByAnyRouteAsksAboutTheWorkOnTheScreen)
{
    FrmMain &m = frmMain();
    const auto historyIndex = [](const QString &no) {
        for (int i = 0; i < ReadHistoryMax; ++i)
            if (ReadHistory[i].KanjaNo == no)
                return i;
        return -1;
    };
    const struct {
        const char *name;
        bool newOnly; // leaving the box opens a number only while a new patient is open
        std::function<void()> open; // each opens patient 1001
    } routes[] = {
        {"number box, Enter", false,
         [&] {
             m.txtKanjaNo.setText(QStringLiteral("1001"));
             int key = platform::vbKeyReturn;
             m.txtKanjaNo_KeyDown(key, 0);
         }},
        {"number box left", true,
         [&] {
             m.txtKanjaNo.setText(QStringLiteral("1001"));
             m.txtKanjaNo_LostFocus();
         }},
        {"search list", false,
         [&] {
             FrmFindAll &all = frmFindAll();
             all.txtKensakuAll_Start.setText(QStringLiteral("ｱｵｷ"));
             all.cmdKensaku_Start_Click();
             all.lstKanjaAll.setListIndex(0);
             all.cmdOK_Click();
         }},
        {"read history menu", false, [&] { m.mnuFileKanjaReadHistory_Click(historyIndex(QStringLiteral("1001"))); }},
        {"toolbar 前のデータを開く", false, [&] { m.tbrBar0_ButtonClick(QStringLiteral("tbrBefore")); }},
        {"toolbar 開く", false,
         [&] {
             m.txtKanjaNo.setText(QStringLiteral("1001"));
             m.tbrBar0_ButtonClick(QStringLiteral("tbrCurrent"));
         }},
    };
    const struct {
        const char *name;
        QString no;
        int16_t mode;
    } works[] = {{"new patient typed", QStringLiteral("1005"), KanjaMode_New},
                 {"stored patient's bed changed", QStringLiteral("1003"), KanjaMode_Stored}};
    savePatient(QStringLiteral("1001"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木"), QStringLiteral("301"));
    savePatient(QStringLiteral("1002"), QStringLiteral("ｲﾄｳ"), QStringLiteral("伊藤"), QStringLiteral("302"));
    for (const auto &route : routes) {
        for (const auto &work : works) {
            if (route.newOnly && work.mode != KanjaMode_New)
                continue;
            for (int answer : {platform::vbCancel, platform::vbNo, platform::vbYes}) {
                SCOPED_TRACE(std::string(route.name) + ", " + work.name + ", " + std::to_string(answer));
                LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblLabel01 WHERE KanjaNo IN ('0000001003', '0000001005')"));
                LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblKanja WHERE KanjaNo IN ('0000001003', '0000001005')"));
                savePatient(QStringLiteral("1003"), QStringLiteral("ｳｴﾀﾞ"), QStringLiteral("上田"), QStringLiteral("303"));
                // The history holds 1001 before the patient worked on, which the clerk opens with Enter.
                ReadHistory.fill({});
                ReadHistoryLast = ReadHistoryPos = -1;
                ASSERT_EQ(openNumber(QStringLiteral("1002")), KanjaRead_Stored);
                ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
                m.txtKanjaNo.setText(work.no);
                int enter = platform::vbKeyReturn;
                m.txtKanjaNo_KeyDown(enter, 0);
                ASSERT_EQ(KanjaMode, work.mode);
                if (work.mode == KanjaMode_New) {
                    m.txtKanjaKanaName.setText(QStringLiteral("ｵｶﾞﾜ"));
                    m.txtKanjaName.setText(QStringLiteral("小川"));
                } else {
                    frmLabelInput().txtBedNo.setText(QStringLiteral("7"));
                }
                const int16_t historyPos = ReadHistoryPos;

                boxes.expect(OpenOverChangesQuestion, answer, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
                route.open();
                const QString stored = work.mode == KanjaMode_New ? storedField(work.no, QStringLiteral("KanjaName"))
                                                                  : storedField(work.no, QStringLiteral("BedNo"));
                if (answer == platform::vbCancel) {
                    EXPECT_EQ(KanjaMode, work.mode);
                    EXPECT_EQ(m.txtKanjaNo.text(), work.no);
                    EXPECT_EQ(KanjaRecord.KanjaNo, QStringLiteral("000000") + work.no);
                    EXPECT_EQ(claimed(), QStringLiteral("000000") + work.no);
                    EXPECT_EQ(ReadHistoryPos, historyPos);
                    EXPECT_EQ(work.mode == KanjaMode_New ? m.txtKanjaName.text() : frmLabelInput().txtBedNo.text(),
                              work.mode == KanjaMode_New ? QStringLiteral("小川") : QStringLiteral("7"));
                    EXPECT_EQ(stored, work.mode == KanjaMode_New ? QStringLiteral("(none)") : QString());
                    boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
                } else {
                    EXPECT_EQ(KanjaMode, KanjaMode_Stored);
                    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("青木"));
                    EXPECT_EQ(claimed(), QStringLiteral("0000001001"));
                    const bool yes = answer == platform::vbYes;
                    if (work.mode == KanjaMode_New)
                        EXPECT_EQ(stored, yes ? QStringLiteral("小川") : QStringLiteral("(none)"));
                    else
                        EXPECT_EQ(stored, yes ? QStringLiteral("7") : QString());
                    // A number enters the history once it is stored, never before.
                    EXPECT_EQ(historyIndex(work.no) >= 0, yes || work.mode == KanjaMode_Stored);
                    EXPECT_TRUE(m.mnuFileKanjaReadHistory(historyIndex(QStringLiteral("1001"))).isChecked());
                }
                openNumber(QString());
            }
        }
    }

    // A number the rules refuse opens nothing and leaves the patient with its work open, asked
    // about at the end.
    inilblKanjaNoCaption = QStringLiteral("キー番号");
    m.txtKanjaNo.setText(QStringLiteral("1005"));
    int enter = platform::vbKeyReturn;
    m.txtKanjaNo_KeyDown(enter, 0);
    m.txtKanjaName.setText(QStringLiteral("小川"));
    m.txtKanjaNo.setText(QStringLiteral("12a"));
    boxes.expect(QStringLiteral("キー番号は 4桁以内の数字を入力して下さい"), platform::vbOK, MsgTitleNormal);
    m.txtKanjaNo_KeyDown(enter, 0);
    EXPECT_EQ(KanjaMode, KanjaMode_New);
    EXPECT_EQ(m.txtKanjaNo.text(), QStringLiteral("1005"));
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("小川"));
    EXPECT_TRUE(m.cmdWrite.isEnabled());
    boxes.expect(QStringLiteral("「患者情報」が変更されています。\r\n保存してから終了しますか？"), platform::vbCancel,
                 MsgTitleNormal);
    EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), -1);
}
