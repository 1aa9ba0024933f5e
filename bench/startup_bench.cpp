// Start-up of the main program on a program folder as system management leaves it: the shipped
// parameter file, common format and master files, and a database of 100,000 patients. Measured:
// the steps outside the windows (reading the parameter file, the common format and every master
// file, opening the database and reading its version row), the master files also at a large
// hospital's size (1,000 rooms in 40 wards, 60 departments, 200 entries in each comment file),
// and the main window's whole start-up up to its windows shown, for 10,000 and 100,000 patients;
// and a search window's first screenful of its list at 100,000 patients, on the file and on a
// database server.
#include "bench_support.h"

#include <QElapsedTimer>

#include <map>
#include <memory>

#include "common/CommandLine.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "common/ProgramStart.h"
#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LComX.h"
#include "datastore/LKa.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LtblSystem.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/FrmLCurrentView.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/MainProgram.h"
#include "mainwindow/MainState.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

using namespace soltena;

namespace {

void fail(const char *what) { bench::fail(QString::fromUtf8(what)); }

// A large hospital's master files: 40 wards of 25 rooms, 60 departments, 200 entries in the
// identification-comment file and in each of the comment files A to H.
void writeLargeMasterFiles(const bench::ProgramFolder &folder)
{
    const QString version = QStringLiteral(";fixVersion = ") + ProgramVersion_Make();
    const auto write = [&](const char *name, const QStringList &data) {
        platform::writeAllLines(folder.path(QString::fromLatin1(name)), QStringList{version, QString()} + data);
    };
    const QStringList kaBase = {QStringLiteral("内科"), QStringLiteral("外科"), QStringLiteral("循環器内科"),
                                QStringLiteral("消化器内科"), QStringLiteral("呼吸器内科"), QStringLiteral("整形外科"),
                                QStringLiteral("脳神経外科"), QStringLiteral("小児科"), QStringLiteral("産婦人科"),
                                QStringLiteral("泌尿器科"), QStringLiteral("眼科"), QStringLiteral("皮膚科")};
    QStringList ka;
    for (int n = 0; n < 60; ++n)
        ka << QStringLiteral("%1/第%2%3/1").arg(n + 1, 2, 10, QLatin1Char('0')).arg(n / 12 + 1).arg(kaBase[n % 12]);
    write("LKa.txt", ka);

    const QString digits = QStringLiteral("０１２３４５６７８９");
    QStringList rooms;
    for (int ward = 0; ward < 40; ++ward) {
        const int floor = 2 + ward / 2;
        const bool west = ward % 2 == 1;
        QString floorText;
        for (QChar c : QString::number(floor))
            floorText += digits[c.digitValue()];
        const QString code = QStringLiteral("%1%2").arg(floor, 2, 10, QLatin1Char('0')).arg(west ? 2 : 1, 2, 10, QLatin1Char('0'));
        const QString name = floorText + (west ? QStringLiteral("階西病棟") : QStringLiteral("階東病棟"));
        for (int r = 1; r <= 25; ++r)
            rooms << QStringLiteral("%1/%2/%3/%4/1").arg(code, name).arg(floor * 100 + (west ? 50 : 0) + r).arg(r % 5 == 1 ? 1 : 4);
    }
    write("LByoshitsu.txt", rooms);

    const char *const comments[] = {"LShikibetsu.txt", "LComA.txt", "LComB.txt", "LComC.txt", "LComD.txt",
                                    "LComE.txt",       "LComF.txt", "LComG.txt", "LComH.txt"};
    const QStringList words = {QStringLiteral("維持液"), QStringLiteral("生理食塩液 100mL"), QStringLiteral("ブドウ糖液 5%"),
                               QStringLiteral("抗生剤 1g"), QStringLiteral("朝食後"), QStringLiteral("側管より"),
                               QStringLiteral("遮光"), QStringLiteral("冷所保存")};
    for (int f = 0; f < 9; ++f) {
        QStringList lines;
        for (int n = 1; n <= 200; ++n)
            lines << QStringLiteral("%1 %2").arg(words[(n + f) % words.size()]).arg(n);
        write(comments[f], lines);
    }
}

// A program folder as system management leaves it, with the shipped files (or a large
// hospital's master files) and `patients` patients in the database, the file or (server) a
// server's database named in the parameter file.
struct Site {
    bench::ProgramFolder folder;
    Site(int patients, bool largeMasters, bool server)
    {
        bench::installShippedFiles(folder);
        if (largeMasters)
            writeLargeMasterFiles(folder);
        MessageTitle_Init();
        Parameter_Values_Reset();
        const QString location = bench::databaseLocation(server);
        if (location.isEmpty())
            fail("no database server can run here");
        if (server) {
            const QString ini = folder.path(QStringLiteral("Soltena.ini"));
            platform::writeAllLines(ini, platform::readAllLines(ini) << QStringLiteral("FileLabelDB= ") + location);
        }
        iniFileLabelDB = location;
        bench::createPatientDatabase(patients);
        LabelMdb_Open(6);
    }
};

// The folder of a size; made once and entered, with the parameters read from it.
Site &site(int patients, bool largeMasters = false, bool server = false)
{
    static std::map<std::tuple<int, bool, bool>, std::unique_ptr<Site>> sites;
    auto &s = sites[{patients, largeMasters, server}];
    if (!s)
        s = std::make_unique<Site>(patients, largeMasters, server);
    s->folder.enter();
    if (!bench::readParameters())
        fail("the parameter file was not read");
    return *s;
}

const int Patients = bench::patientsAtSize(100000);

void BM_ReadParameterFile(benchmark::State &state)
{
    site(Patients);
    for (auto _ : state) {
        Parameter_Default_Set();
        Labelini_Read();
    }
    if (fixParameterVersion != ProgramVersion_Make())
        fail("the parameter file gave no version");
}
BENCHMARK(BM_ReadParameterFile)->Unit(benchmark::kMicrosecond);

void BM_ReadCommonFormat(benchmark::State &state)
{
    site(Patients);
    for (auto _ : state) {
        LSubPrt_Init();
        LSubPrt_Default_Set();
        LabelPrtini_Init();
        if (!LabelPrtini_Read(1))
            fail("the common format was not read");
    }
}
BENCHMARK(BM_ReadCommonFormat)->Unit(benchmark::kMicrosecond);

// Every master file as start-up reads them; large 1 the large hospital's files.
void BM_ReadMasterFiles(benchmark::State &state)
{
    site(Patients, state.range(0) == 1);
    int64_t entries = 0;
    for (auto _ : state) {
        LBloodGroup_Init();
        LKa_Init();
        LByoshitsu_Init();
        if (LBloodGroup_Read() != platform::True || LKa_Read() != platform::True || LByoshitsu_Read() != platform::True)
            fail("a master file was not read");
        entries = colKa.Count() + colByoshitsu.Count();
        for (int16_t x = 0; x <= 8; ++x) {
            if (LComX_Read(x) != platform::True)
                fail("a comment file was not read");
            entries += colComX.Count();
            colComX.Clear();
        }
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_ReadMasterFiles)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The database's presence, its opening and the version row, then its closing.
void BM_OpenDatabase(benchmark::State &state)
{
    site(Patients);
    for (auto _ : state) {
        if (LabelMdb_Open(FileOpe_WaitExists) != platform::True || LabelMdb_Open(FileOpe_Open) != platform::True)
            fail("the database was not opened");
        if (LtblSystem_Access(DbAccess_Select, 1, SystemVersionManageNo) != platform::True)
            fail("the version row was not read");
        LabelMdb_Open(6);
    }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMicrosecond);

// ---- The main window's start-up ----

// The program's end during the shut-down, caught so that the next start can follow.
struct ShutDownEnded {};

// Every module of the main program at its start values, as a fresh process has them.
void mainProgramFresh()
{
    MainProgram_Init();
    platform::clearFatalEndHandlers();
}

// The shut-down as the exit button runs it, then the windows released.
void shutDown()
{
    try {
        frmMain().cmdExit_Click();
    } catch (const ShutDownEnded &) {
    }
    MainWindows_Release();
}

// From a fresh program to the windows shown, with `patients` patients in the database (the
// search lists count them and read their first lines at start-up); the shut-down is not timed.
void BM_MainStartUp(benchmark::State &state)
{
    const int patients = int(state.range(0));
    site(patients);
    setProgramStarter([](const QString &name, const QStringList &) -> qint64 {
        bench::fail(QStringLiteral("start-up started ") + name);
    });
    setMciCommandDevice([](const QString &) { return 0; });
    platform::setModalRunner([](platform::Form &) {});
    platform::setEndHandler([](int) { throw ShutDownEnded{}; });
    for (auto _ : state) {
        state.PauseTiming();
        mainProgramFresh();
        state.ResumeTiming();
        frmMain().Form_Load();

        state.PauseTiming();
        if (!frmMain().tmrTimer0.isEnabled())
            fail("the start-up did not complete");
        shutDown();
        state.ResumeTiming();
    }
    platform::setEndHandler({});
    setMciCommandDevice({});
    setProgramStarter({});
}
BENCHMARK(BM_MainStartUp)->ArgName("patients")->Arg(bench::patientsAtSize(10000))->Arg(Patients)->Unit(benchmark::kMillisecond);

// A search window's list filled by its search without a name (every patient it lists) and its
// first screenful drawn, after the start-up: 0 all patients, 1 kana with the limit, 2 section
// and room; with end 1 the list's last line is then chosen (the End key) and its screenful drawn;
// on the file or (server 1) on a database server. A list longer than a screenful is counted
// after its first screen shows: that count's time is the count_ms counter.
void BM_SearchListFirstScreen(benchmark::State &state)
{
    site(Patients, false, state.range(2) == 1);
    platform::setModalRunner([](platform::Form &) {});
    platform::setEndHandler([](int) { throw ShutDownEnded{}; });
    mainProgramFresh();
    frmMain().Form_Load();
    if (!frmMain().tmrTimer0.isEnabled())
        fail("the start-up did not complete");
    FrmFind *const windows[] = {&frmFindAll(), &frmFindKana(), &frmFindHeya()};
    FrmFind &w = *windows[state.range(0)];
    w.show();
    int lines = 0;
    qint64 counting = 0;
    for (auto _ : state) {
        w.searchBox.setText(QString());
        w.cmdKensaku_Start_Click();
        w.list.viewport()->grab();
        if (state.range(1) == 1) {
            // Reaching the end needs the list's count first.
            lines = w.list.listCount();
            w.list.setListIndex(lines - 1);
            w.list.scrollToBottom();
            w.list.viewport()->grab();
        } else {
            // The count comes once the first screen shows: timed apart.
            state.PauseTiming();
            QElapsedTimer counted;
            counted.start();
            lines = w.list.listCount();
            counting += counted.nsecsElapsed();
            state.ResumeTiming();
        }
    }
    // At least a patient in a hundred: the searches with the limit list those printed within it.
    if (lines < std::max(1, Patients / 100))
        fail("the list showed too few patients");
    state.counters["lines"] = lines;
    if (state.range(1) == 0)
        state.counters["count_ms"] = benchmark::Counter(double(counting) / 1e6, benchmark::Counter::kAvgIterations);
    w.hide();
    shutDown();
    platform::setEndHandler({});
}
BENCHMARK(BM_SearchListFirstScreen)
    ->ArgNames({"window", "end", "server"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

SOLTENA_BENCHMARK_MAIN()
