#pragma once
// The main program's state as start-up leaves it, on a temporary database with the system's
// tables: the windows made, the links installed, the parameters at their defaults.
#include "support/database_server.h"
#include "support/fixture.h"
#include "support/system_database.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <initializer_list>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "common/ProgramStart.h"
#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LComX.h"
#include "datastore/LKa.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LKanjaRockStore.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "datastore/LtblSystem.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "input/FrmLDate.h"
#include "platform/files/paths.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/FrmLCurrentView.h"
#include "mainwindow/FrmLPSet.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/MainProgram.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/db/dao.h"
#include "platform/ui/forms.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"

namespace main_testing {

using namespace soltena;

// The question before another patient opens over changes of the open one.
inline const QString OpenOverChangesQuestion = QStringLiteral("「患者情報」が変更されています。\r\n保存してから開きますか？");

// Every module of the main program back at its start values.
inline void mainProgramInit()
{
    MainProgram_Init();
    LSubPrt_Default_Set();
    ProgramVersion = ProgramVersion_Make();
}

inline void mainWindowsRelease() { MainWindows_Release(); }

// The database, the lock file, the windows and the installed stand-ins given up after a test.
inline void mainProgramRelease()
{
    LabelMdb_Open(6);
    LKanjaRock_Open(6);
    mainWindowsRelease();
    setProgramStarter({});
    setMciCommandDevice({});
    ParameterToScreen_Hook = nullptr;
}

class MainTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        mainProgramInit();
        ComputerName = QStringLiteral("PC01");
        setProgramStarter([this](const QString &name, const QStringList &args) {
            started << (QStringList{name} + args);
            return qint64(1234);
        });
        setMciCommandDevice([](const QString &) { return 0; });
        iniFileLabelDB = testing_support::testDatabaseLocation();
        if (iniFileLabelDB.isEmpty())
            GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
        testing_support::systemDatabaseCreate(iniFileLabelDB);
        ASSERT_EQ(LabelMdb_Open(1), platform::True);
        // The common format file, written from the built-in format and read as start-up reads it.
        ASSERT_TRUE(LabelPrtini_Write());
        ASSERT_TRUE(LabelPrtini_Read(1));
        frmMain();
        MainLinks_Install();
        ParameterToScreen_Install();
        frmLabelDisplay().optUsePrintPara(0).setValue(true); // the common format, as start-up chooses it
        KanjaRockUseF = -1;
        KensakuLimitDate = QDate::currentDate().addDays(-iniKensakuKikan);
    }

    void TearDown() override
    {
        anotherTask.reset();
        mainProgramRelease();
        platform::DBEngine::reset();
        SoltenaTest::TearDown();
    }

    // Stores a patient as a save would, the number in its stored form.
    void storePatient(const QString &no, const QString &kana, const QString &name, const QDateTime &output,
                      const QString &bumon = {}, const QString &heya = {})
    {
        LtblKanja_Record(RecordOpe_Clear);
        QString n = no;
        KanjaRecord.KanjaNo = KanjaNo_Edit(n, 0);
        KanjaRecord.KanjaKanaName = kana;
        KanjaRecord.KanjaName = name;
        KanjaRecord.BumonCode = bumon;
        KanjaRecord.HeyaNo = heya;
        KanjaRecord.LabelLastOutputDate = output;
        ASSERT_EQ(LtblKanja_Access(DbAccess_Insert, 0, n, {}, {}, 0), platform::True);
        LtblKanja_Record(RecordOpe_Clear);
    }

    // Opens a number as the main window's number box does with Up, the controls following the result.
    int16_t openNumber(const QString &no) { return PatientOpen_Sub({no, OpenRoute::NumberBoxUp}); }

    // The lock file in use, with this task signed on in it.
    // The shipped parameter file and common format file, read as start-up reads them; the database
    // stays the test's.
    void useShippedFiles()
    {
        const QString database = iniFileLabelDB;
        ASSERT_TRUE(QFile::copy(QStringLiteral(SOLTENA_SHIP_DIR "/Soltena.ini.org.2.1.5"), path(QStringLiteral("Soltena.ini"))));
        CurrentFileLabelIni = path(QStringLiteral("Soltena.ini"));
        ASSERT_TRUE(Labelini_Read());
        iniFileLabelDB = database;
        QFile::remove(platform::localPath(CurrentFileLabelPrtIni));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SOLTENA_SHIP_DIR "/SoltenaPrt.inp.org.2.1.5"),
                                platform::localPath(CurrentFileLabelPrtIni)));
        ASSERT_TRUE(LabelPrtini_Read(1));
    }

    // The shipped files in use, the windows' events on and the main window shown, as a clerk finds
    // the program at start.
    void useShippedWindows()
    {
        ASSERT_NO_FATAL_FAILURE(useShippedFiles());
        InputEventsOn_Set();
        UsePrintParaEventsOn = true;
        frmMain().show();
    }

    // The current view shown at a fixed size, drawing the kinds in `kinds` ("1" name plates, "2"
    // labels), the last of them chosen.
    static FrmLCurrentView &currentViewShown(std::initializer_list<const char *> kinds)
    {
        FrmLCurrentView &cv = frmLCurrentView();
        cv.show();
        CurrentViewState.CurrentViewWidth = 6000;
        CurrentViewState.CurrentViewHeight = 4000;
        for (const char *kind : kinds)
            CurrentViewScale_Sub(int16_t(QByteArray(kind).toInt()));
        CurrentPaperKubun = QString::fromLatin1(*(kinds.end() - 1));
        return cv;
    }

    void lockFileTaskStart()
    {
        iniKanjaRockControl = 1;
        LKanjaRock_Open(1);
        QString none;
        ASSERT_EQ(LKanjaRock_Control(1, QDateTime::currentDateTime(), none, QString()), platform::True);
    }

    // The patient this task claims in the lock file.
    QString claimed()
    {
        LKanjaRock_Get(KanjaRockSlotNo);
        return KanjaRockSlot.KanjaNo.trimmed();
    }

    // Another full-access task on another computer holds the patient (number as the lock file holds it).
    void heldByAnotherTask(const QString &kanjaNo)
    {
        KanjaRockSlot = KanjaRockRecord_FreeSlot();
        KanjaRockSlot.ComputerName = QStringLiteral("PC02");
        KanjaRockSlot.TaskSeq = QStringLiteral("0001");
        KanjaRockSlot.TaskType = QStringLiteral("2");
        KanjaRockSlot.KanjaNo = kanjaNo;
        ASSERT_EQ(LKanjaRock_Put(3, KanjaRockSlotNo + 1), platform::True);
        // That task runs: it holds its slot's mark (through lock records opened apart).
        anotherTask = KanjaRockStore_For(iniFileLabelDB, iniFileLKanjaRockdat);
        ASSERT_TRUE(anotherTask->open(KanjaRockOpen::Existing));
        ASSERT_TRUE(anotherTask->mark(KanjaRockSlotNo + 1));
    }

    // The kind's print order: the items of the codes in turn, each printed.
    static void printOrder(const QString &kind, std::initializer_list<int> codes)
    {
        LabelPrtini_PrintOrder_Set(0, kind, 0, {});
        int16_t order = 0;
        for (int code : codes) {
            const QString itemCode = platform::Digits2(code);
            LabelPrtItem_Find(kind + itemCode)->set(QStringLiteral("OutputF"), 1);
            LabelPrtini_PrintOrder_Set(1, kind, ++order, itemCode);
        }
    }

    // A column of a stored patient; "(none)" when the patient is not stored.
    QString storedField(const QString &no, const QString &field)
    {
        QString n = no;
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT %1 AS v FROM tblKanja WHERE KanjaNo = ?").arg(field), {KanjaNo_Edit(n, 0)});
        return rs.Eof() ? QStringLiteral("(none)") : rs.Fields(QStringLiteral("v")).toString();
    }

    // The texts a printer log printed, trimmed, blank ones left out.
    static QStringList printedTexts(const QStringList &log)
    {
        QStringList texts;
        for (const QString &line : log) {
            const QString text = line.section(QLatin1Char('"'), 1, 1).trimmed();
            if (line.startsWith(QStringLiteral("Print ")) && !text.isEmpty())
                texts << text;
        }
        return texts;
    }

    // The stored label output date of a patient; invalid when none is stored.
    QDateTime storedOutput(const QString &no)
    {
        QString n = no;
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT LabelLastOutputDate AS v FROM tblKanja WHERE KanjaNo = ?"), {KanjaNo_Edit(n, 0)});
        return rs.Eof() ? QDateTime() : ColumnValues{}.date(rs.Fields(QStringLiteral("v")));
    }

    // Width of the loaded name-plate paper.
    static float loadedWidth() { return LabelPrtItem_Find(QStringLiteral("100"))->get(QStringLiteral("Width")).toFloat(); }

    // Rows of a table for a patient number in its stored form.
    int rowsOf(const QString &table, const QString &no)
    {
        QString n = no;
        const QString key = KanjaNo_Edit(n, 0);
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE KanjaNo = ?").arg(table), {key});
        return rs.Fields(QStringLiteral("n")).toInt();
    }


    QList<QStringList> started;
    std::unique_ptr<KanjaRockStore> anotherTask;
};

} // namespace main_testing
