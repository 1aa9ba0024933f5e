// The label output date of a patient stands only for copies whose document was written: with
// every print saving, the database takes it once the document is written; without, the box shows
// it as the clerk's edit and a save stores it only for a written document.
#include "main_fixture.h"

#include <QDir>
#include <QFile>

#include "mainwindow/KanjaWrite.h"
#include "platform/print/printers.h"

using namespace main_testing;

namespace {

const QDateTime Old(QDate(2020, 1, 1), QTime(9, 0));
const QString OldText = QStringLiteral("2020/01/01 09:00:00");
const QString Form = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// How the document holding the copies ends.
enum class Route {
    Ejected,          // 用紙排出
    FilledByNextPrint, // the next print fills the sheet, whose end ends the document
    WriteFailed,      // the file cannot be written; Cancel in the 482 box gives it up
    ProgramEnded,     // the program ends before the document is written
};
const char *routeName(Route r)
{
    switch (r) {
    case Route::Ejected: return "ejected";
    case Route::FilledByNextPrint: return "filled by the next print";
    case Route::WriteFailed: return "write failed";
    case Route::ProgramEnded: return "program ended";
    }
    return "";
}

class OutputDateTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        if (IsSkipped())
            return;
        printOrder(QStringLiteral("1"), {1});
    }

    static void printOnePlate()
    {
        frmLabelInput().txtNP_OutputSuIn.setText(QStringLiteral("1"));
        frmLabelInput().cmdNP_Print_Click();
    }

    // Patients 1 and 2, each printed with the save at print, in one document; 2 stays open.
    void printTwoWithEverySave()
    {
        iniUpdateWithPrint = 1;
        plateSheet(5);
        storePatient(QStringLiteral("1"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), Old);
        storePatient(QStringLiteral("2"), QStringLiteral("ｽｽﾞｷ"), QStringLiteral("鈴木"), Old);
        ASSERT_EQ(openNumber(QStringLiteral("1")), KanjaRead_Stored);
        printOnePlate();
        ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
        printOnePlate();
    }

    // The open patient left unsaved for a new number.
    void leavePatient()
    {
        if (KanjaChangeCheck_Sub())
            boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
        ASSERT_EQ(openNumber(QStringLiteral("9")), KanjaRead_New);
        boxes.verifyAllShown();
    }

    // A name-plate sheet of two places in one row, or one of many; a full sheet ends the document.
    static void plateSheet(int16_t across)
    {
        const auto paper = LabelPrtItem_Find(QStringLiteral("100"));
        paper->set(QStringLiteral("YokoSu"), across);
        paper->set(QStringLiteral("TateSu"), across == 2 ? 1 : 10);
        paper->set(QStringLiteral("NewPageUmu"), 1);
        NP_NewPageMode = 1;
    }
};

// Every way the document ends, with and without the save at print, for one patient and for two
// with the second opened between the prints: the stored dates, the box of the patient shown, and
// the clerk's save afterwards, which is never refused as another task's change.
TEST_F(OutputDateTest, OnlyAWrittenDocumentGivesItsPatientsAnOutputDate)
{
    for (const int16_t mode : {int16_t(0), int16_t(1)})
        for (const Route route : {Route::Ejected, Route::FilledByNextPrint, Route::WriteFailed, Route::ProgramEnded})
            for (const bool two : {false, true}) {
                SCOPED_TRACE(testing::Message() << "UpdateWithPrint " << mode << ", " << routeName(route) << ", "
                                                << (two ? "two patients" : "one patient"));
                LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblKanja"));
                storePatient(QStringLiteral("1"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), Old);
                storePatient(QStringLiteral("2"), QStringLiteral("ｽｽﾞｷ"), QStringLiteral("鈴木"), Old);
                platform::resetPrinters();
                PrintPosition_Init();
                plateSheet(route == Route::FilledByNextPrint ? 2 : 5);
                iniUpdateWithPrint = mode;
                const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());

                ASSERT_EQ(openNumber(QStringLiteral("1")), KanjaRead_Stored);
                printOnePlate();
                if (two) {
                    // Without the save at print the stamp shown is a change: the clerk saves it.
                    if (mode == 0)
                        boxes.expect(OpenOverChangesQuestion, platform::vbYes, MsgTitleNormal);
                    ASSERT_EQ(openNumber(QStringLiteral("2")), KanjaRead_Stored);
                    printOnePlate();
                } else if (route == Route::FilledByNextPrint) {
                    printOnePlate();
                }
                const QString shown = two ? QStringLiteral("2") : QStringLiteral("1");
                // Until the document is written, nothing is stored.
                if (route != Route::FilledByNextPrint) {
                    EXPECT_EQ(storedOutput(QStringLiteral("1")).toString(Form), OldText);
                    EXPECT_EQ(storedOutput(QStringLiteral("2")).toString(Form), OldText);
                }

                switch (route) {
                case Route::Ejected:
                    frmLabelInput().cmdNP_PrinterEndDoc_Click();
                    break;
                case Route::FilledByNextPrint:
                    break;
                case Route::WriteFailed:
                    QDir(path(QStringLiteral("output"))).removeRecursively();
                    writeText(QStringLiteral("output"), {QStringLiteral("x")}); // no folder for the file
                    boxes.expectContaining(QStringLiteral("ネームプレートの用紙排出ができませんでした。"),
                                           platform::vbCancel, MsgTitleError);
                    frmLabelInput().cmdNP_PrinterEndDoc_Click();
                    QFile::remove(path(QStringLiteral("output")));
                    break;
                case Route::ProgramEnded:
                    platform::resetPrinters(); // the document goes with the program
                    break;
                }
                boxes.verifyAllShown();
                EXPECT_FALSE(platform::documentPending());
                const bool written = route == Route::Ejected || route == Route::FilledByNextPrint;

                // Stored: every patient of a written document whose date was to be stored (by the save
                // at print, or by the clerk's save of the first patient); nobody else.
                for (const QString &no : two ? QStringList{"1", "2"} : QStringList{"1"}) {
                    SCOPED_TRACE(no.toStdString());
                    const QDateTime stored = storedOutput(no);
                    if (written && (mode == 1 || no != shown)) {
                        EXPECT_GE(stored, start);
                        EXPECT_LE(stored, QDateTime::currentDateTime());
                    } else {
                        EXPECT_EQ(stored.toString(Form), OldText);
                    }
                }
                if (route == Route::ProgramEnded) {
                    leavePatient();
                    continue;
                }
                // The box of the patient shown: the stamp of a written document, else what it was.
                FrmLabelDisplay &ld = frmLabelDisplay();
                const QString box = ld.txtLabelLastOutputDate.text();
                if (written) {
                    EXPECT_GE(QDateTime::fromString(box, Form), start) << box.toStdString();
                } else {
                    EXPECT_EQ(box, OldText);
                }
                // With the save at print the box is what is stored.
                if (mode == 1) {
                    EXPECT_FALSE(KanjaChangeCheck_Sub());
                }
                // The clerk's save goes through and stores what the box shows.
                frmMain().cmdWrite_Click();
                EXPECT_EQ(KanjaMode, KanjaMode_None);
                EXPECT_EQ(storedOutput(shown).toString(Form), box);
            }
}

// A stamp stored after a print is no other task's change to the open patient, while another
// task's change made meanwhile still refuses the clerk's save.
TEST_F(OutputDateTest, AStoredStampIsNoOtherTasksChangeButAnotherTasksChangeStillIs)
{
    iniUpdateWithPrint = 1;
    plateSheet(5);
    for (const bool otherTaskSaved : {false, true}) {
        SCOPED_TRACE(otherTaskSaved);
        LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblKanja"));
        storePatient(QStringLiteral("1"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田"), Old);
        ASSERT_EQ(openNumber(QStringLiteral("1")), KanjaRead_Stored);
        printOnePlate();
        if (otherTaskSaved)
            LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET KanjaName = '他端末'"));
        frmLabelInput().cmdNP_PrinterEndDoc_Click();
        EXPECT_NE(storedOutput(QStringLiteral("1")), Old);
        frmMain().txtKanjaName.setText(QStringLiteral("山田一郎"));
        if (otherTaskSaved)
            boxes.expectContaining(QStringLiteral("他のユーザとの競合により"), platform::vbOK, MsgTitleError);
        frmMain().cmdWrite_Click();
        boxes.verifyAllShown();
        EXPECT_EQ(storedField(QStringLiteral("1"), QStringLiteral("KanjaName")),
                  otherTaskSaved ? QStringLiteral("他端末") : QStringLiteral("山田一郎"));
        if (otherTaskSaved)
            leavePatient();
    }
}

// Dates a written document's patients cannot be given are refused in the database's error box and
// none of them is stored: the open patient's box keeps what is stored, and its save goes through.
TEST_F(OutputDateTest, DatesTheDatabaseRefusesAreNoneOfThemStored)
{
    printTwoWithEverySave();
    testing_support::installFault(LabelMdbDatabase, QStringLiteral("refuse"), QStringLiteral("UPDATE"),
                                  QStringLiteral("tblKanja"), testing_support::Fault::Abort);
    boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100102"), platform::vbCancel);
    frmLabelInput().cmdNP_PrinterEndDoc_Click();
    boxes.verifyAllShown();
    testing_support::removeFault(LabelMdbDatabase, QStringLiteral("refuse"), QStringLiteral("tblKanja"));
    EXPECT_FALSE(platform::Printer().lastDocument().isEmpty()); // the document itself was written
    for (const QString &no : {QStringLiteral("1"), QStringLiteral("2")})
        EXPECT_EQ(storedOutput(no).toString(Form), OldText) << no.toStdString();
    EXPECT_EQ(frmLabelDisplay().txtLabelLastOutputDate.text(), OldText);
    EXPECT_FALSE(KanjaChangeCheck_Sub());
    frmMain().cmdWrite_Click();
    EXPECT_EQ(KanjaMode, KanjaMode_None);
}

// A patient deleted by another task before the document is written is passed over; the others of
// the document get their date.
TEST_F(OutputDateTest, APatientDeletedBeforeTheDocumentIsWrittenIsPassedOver)
{
    printTwoWithEverySave();
    QString no = QStringLiteral("1");
    LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblKanja WHERE KanjaNo = ?"), {KanjaNo_Edit(no, 0)});
    frmLabelInput().cmdNP_PrinterEndDoc_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("1")), 0);
    EXPECT_NE(storedOutput(QStringLiteral("2")).toString(Form), OldText);
    EXPECT_EQ(storedOutput(QStringLiteral("2")).toString(Form), frmLabelDisplay().txtLabelLastOutputDate.text());
}

} // namespace
