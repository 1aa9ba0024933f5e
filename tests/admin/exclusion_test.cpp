// Running programs and the management runs that replace the database or reset the claims exclude
// each other, whatever moment of its life a program is at: every program a process of its own
// (program_task), every pairing generated from the moments of a main program's life and the
// management actions, in both directions, on both engines, with the parameter file as shipped and
// with the lock file on; each case checks the database's rows, the lock records and the files
// afterwards, not only the boxes.
#include "admin_fixture.h"
#include "program_run.h"
#include "support/bytes_read.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LKanjaRockStore.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblSystem.h"
#include "platform/db/dao.h"
#include "platform/db/server_hold.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "support/database_server.h"
#include "support/unwritable.h"

using namespace soltena;

namespace {

const QStringList MasterFiles = {"LBloodGroup.txt", "LKa.txt", "LByoshitsu.txt", "LShikibetsu.txt", "LComA.txt", "LComB.txt",
                                 "LComC.txt",       "LComD.txt", "LComE.txt",     "LComF.txt",       "LComG.txt", "LComH.txt"};
const QString RunsAlready = QStringLiteral("次の業務が動作中です。");
const QString WaitForTheRun = QStringLiteral("次のプログラムがラベルＤＢの作成／初期化、または排他の解除を実行中です。");
const QString HoldFailed = QStringLiteral("（警告）ラベルＤＢを使用中であることを示す排他を取得できませんでした。");
const QString EncodingRefusal = QStringLiteral("「診療科ファイル」は、シフトJIS（CP932）ではなく");
const QString RecreateQuestion = QStringLiteral("ラベルＤＢを作成／初期化しますか？");
const QString StaleSlotQuestion = QStringLiteral("次の業務は動作していません。");

// A refused management run told the administrator that the main program runs.
bool namesTheMainProgram(const QStringList &boxes)
{
    return std::any_of(boxes.begin(), boxes.end(),
                       [](const QString &b) { return b.startsWith(RunsAlready) && b.contains(QStringLiteral("Soltena")); });
}

// The numbers of the server's advisory locks that the program of process `pid` holds, in order,
// on the sessions that carry its name.
QStringList serverLocksOf(const QString &database, qint64 pid)
{
    QStringList numbers;
    try {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        for (platform::Recordset rs = db.OpenRecordset(
                 QStringLiteral("SELECT l.objid::text AS n FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                                "WHERE l.locktype = 'advisory' AND l.granted AND a.application_name LIKE ? ORDER BY l.objid"),
                 {QStringLiteral("%|%1|%").arg(pid)});
             !rs.Eof(); rs.MoveNext())
            numbers << platform::daoText(rs.Fields(QStringLiteral("n")));
        db.Close();
    } catch (const platform::PlatformError &) {
        numbers << QStringLiteral("(the server cannot be asked)");
    }
    return numbers;
}

// Returns once the server's record of running programs on `database` waits for nobody: each program
// it names holds its hold again after a restart, or has been away as long as a workstation may take
// to take it again (a run cut by the restart). False when it still waits after three times that.
bool nobodyAwaited(const QString &database)
{
    const qint32 running = platform::serverLockKey(database, QStringLiteral("soltena.running."));
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        std::vector<QString> awaited;
        platform::serverHolders(database, running, 1, &awaited);
        if (awaited.empty())
            return true;
        if (waited.elapsed() >= 3000 * platform::serverHoldRetakeSeconds)
            return false;
        QThread::msleep(100);
    }
}

// How many programs the server's record of who runs on `database` waits for: recorded as holding
// the main programs' lock, cut off from it by a restart, holding nothing, taken over by no
// management run, and not yet away as long as a workstation may take to take it again. Read only,
// as the record's own check would count them (a management run's look would start their count).
int awaitedInRecord(const QString &database)
{
    const qint32 key = platform::serverLockKey(database, QStringLiteral("soltena.running."));
    try {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        platform::Recordset rs = db.OpenRecordset(
            QStringLiteral(
                "SELECT count(*)::text AS n FROM public.soltena_running r WHERE r.lock_key = ?::bigint AND r.lock_no = 1 "
                "AND r.taken_by IS NULL AND (r.started IS DISTINCT FROM pg_postmaster_start_time() OR NOT EXISTS "
                "(SELECT 1 FROM public.soltena_running_alive a WHERE a.token = r.token)) AND NOT EXISTS "
                "(SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted AND l.pid = r.pid "
                "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                "AND l.classid = r.lock_key::oid AND l.objid = r.lock_no::oid AND l.objsubid = 2) "
                "AND (r.unheld_since IS NULL OR r.unheld_since > now() - make_interval(secs => ?::int))"),
            {QString::number(quint32(key)), QString::number(platform::serverHoldRetakeSeconds)});
        const int n = platform::daoText(rs.Fields(QStringLiteral("n"))).toInt();
        db.Close();
        return n;
    } catch (const platform::PlatformError &) {
        return -1; // the server cannot be asked: nobody can tell
    }
}

// A moment of a main program's life: how it is brought there, and how it is let go on from there.
struct Moment {
    const char *name;
    bool utf8Departments;                          // the start-up stops at the encoding refusal
    std::function<bool(ProgramRun &)> reach;        // true once the program is there
    std::function<void(ProgramRun &)> release;      // the program is let go on towards its end
};

const std::vector<Moment> &moments()
{
    static const std::vector<Moment> all = {
        {"StartUpBox", true, [](ProgramRun &p) { return p.awaitLine(QStringLiteral("box ") + EncodingRefusal).size() > 0; },
         [](ProgramRun &p) { p.send(QString::number(platform::vbOK)); }},
        {"Idle", false, [](ProgramRun &p) { return p.awaitLine(QStringLiteral("idle")).size() > 0; },
         [](ProgramRun &p) { p.send(QStringLiteral("end")); }},
        {"AtABox", false,
         [](ProgramRun &p) {
             if (p.awaitLine(QStringLiteral("idle")).isEmpty())
                 return false;
             p.send(QStringLiteral("box"));
             return p.awaitLine(QStringLiteral("box 確認")).size() > 0;
         },
         [](ProgramRun &p) { p.send(QString::number(platform::vbOK) + QStringLiteral("\nend")); }},
        {"SearchWindowOpen", false,
         [](ProgramRun &p) {
             if (p.awaitLine(QStringLiteral("idle")).isEmpty())
                 return false;
             p.send(QStringLiteral("find"));
             return p.awaitLine(QStringLiteral("find")).size() > 0;
         },
         [](ProgramRun &p) { p.send(QStringLiteral("close\nend")); }},
        {"Ending", false,
         [](ProgramRun &p) {
             if (p.awaitLine(QStringLiteral("idle")).isEmpty())
                 return false;
             p.send(QStringLiteral("pending\nend"));
             return p.awaitLine(QStringLiteral("box ")).size() > 0; // the shut-down's question
         },
         [](ProgramRun &p) { p.send(QString::number(platform::vbNo)); }},
    };
    return all;
}

// A management action as the administrator starts it: the program, what is chosen before the start,
// and what it finds and does once it goes ahead.
struct Action {
    const char *name;
    QString program;
    QStringList choices;  // program_task commands before "go"
    QString dataVersion;  // the version row it finds: older data are upgraded ("" the current version)
    QString question;     // its own question behind its check; "" when only a slot of a task that is gone asks one
    QString keptCopy;     // the copy of the database it leaves beside it ("" none)
    bool patientsKept;    // the patients are there after it
    bool resetsClaims;    // the lock records are blank after it
};

const std::vector<Action> &actions()
{
    static const std::vector<Action> all = {
        {"Recreate", QStringLiteral("Admintra"), {QStringLiteral("data 3")}, {}, RecreateQuestion, QStringLiteral(".bak.2.1.5.001"), false, true},
        {"TablesAnew", QStringLiteral("Admintra"), {QStringLiteral("data 3"), QStringLiteral("choose 14 15 16 17")}, {}, {}, {}, false, false},
        {"LockResetOfTheManagement", QStringLiteral("Admintra"), {QStringLiteral("data 3"), QStringLiteral("choose 0")}, {}, {}, {}, true, true},
        {"LockReset", QStringLiteral("Wipelatch"), {}, {}, {}, {}, true, true},
        // Data of the version before, as a workstation still running the earlier programs keeps them
        // while the new ones are installed: the start offers the version-up, which carries them over.
        {"VersionUp", QStringLiteral("Admintra"), {}, QStringLiteral("2.1.4"), {}, QStringLiteral(".old.2.1.4.001"), true, true},
    };
    return all;
}

enum class LockFile { AsShipped, On };

// A setting of the tables of moments and actions, and the part of a table one test runs: one moment
// or one action, so the parts of a table run side by side ("" the whole of the test's table).
struct CrossSetting {
    Engine engine;
    LockFile lockFile;
    const char *part = "";
};

void PrintTo(const CrossSetting &s, std::ostream *out)
{
    *out << (s.engine == Engine::File ? "File" : "Server") << (s.lockFile == LockFile::On ? "_LockFileOn" : "_AsShipped")
         << (*s.part ? "_" : "") << s.part;
}

// The one of `all` (moments or actions) named `name`.
template <class Item>
const Item &named(const std::vector<Item> &all, const char *name)
{
    return *std::find_if(all.begin(), all.end(), [&](const Item &i) { return std::strcmp(i.name, name) == 0; });
}

// The installation each case starts from, on the engine of its parameter: the shipped files and one
// patient.
template <class Param>
class ExclusionFixture : public AdminTest, public ::testing::WithParamInterface<Param> {
protected:
    static Engine engineOf(Engine e) { return e; }
    static Engine engineOf(const CrossSetting &s) { return s.engine; }
    bool onServer() const { return engineOf(this->GetParam()) == Engine::Server; }

    void SetUp() override
    {
        AdminTest::SetUp();
        if (!useEngine(engineOf(this->GetParam())))
            GTEST_SKIP() << "no database server is installed";
        copyShippedFiles();
        for (const QString &f : MasterFiles + QStringList{"Soltena.ini", "SoltenaPrt.inp"})
            ASSERT_TRUE(QFile::copy(path(f + QStringLiteral(".org.2.1.5")), path(f)));
        nameDatabaseIn(QStringLiteral("Soltena.ini"));
        writeDatabase(QStringLiteral("2.1.5"));
        ASSERT_EQ(LabelMdb_Open(1), platform::True);
        LtblKanja_Record(RecordOpe_Clear); // a patient as the clerk saves one, its dates stamped
        KanjaRecord.KanjaNo = QStringLiteral("0000000123");
        KanjaRecord.KanjaKanaName = QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ");
        KanjaRecord.KanjaName = QStringLiteral("山田　花子");
        ASSERT_EQ(LtblKanja_Access(DbAccess_Insert, 0, KanjaRecord.KanjaNo, {}, {}, 0), platform::True);
        LabelMdb_Open(6);
    }
    // The installation's state the runs must leave alone: the patients and the version row, the
    // database's tables, the lock records, the files of the folder (copies kept beside the database,
    // temporaries) and on the server the schemas (copies, databases being built).
    QStringList state()
    {
        QStringList s = rowsOf(database, QStringLiteral("tblKanja"));
        s << rowsOf(database, QStringLiteral("tblSystem"));
        {
            platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
            QStringList tables = db.TableNames();
            tables.sort();
            s << tables.join(u' ');
            if (onServer()) {
                platform::Recordset rs = db.OpenRecordset(
                    QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE ? AND nspname <> ? ORDER BY nspname"),
                    {QStringLiteral("pg\\_%"), QStringLiteral("information_schema")});
                for (; !rs.Eof(); rs.MoveNext())
                    s << QStringLiteral("schema ") + rs.Fields(QStringLiteral("nspname")).toString();
                rs.Close();
            }
            db.Close();
        }
        s << lockRecords();
        s << QDir(path({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        return s;
    }
    // The lock records: the lock file's bytes, and on the server its table's rows.
    QStringList lockRecords()
    {
        QStringList s{QString::fromLatin1(readBytes(QStringLiteral("LKanjaRock.dat")).toHex())};
        if (onServer()) {
            try {
                s << rowsOf(database, QStringLiteral("tblKanjaRock"));
            } catch (const platform::PlatformError &) {
                s << QStringLiteral("no lock records yet");
            }
        }
        return s;
    }
    // The slots of the lock records that name a task.
    int tasksInLockRecords()
    {
        iniFileLabelDB = database;
        std::unique_ptr<KanjaRockStore> records = KanjaRockStore_For(database, path(QStringLiteral("LKanjaRock.dat")));
        if (!records->open(KanjaRockOpen::Existing))
            return 0;
        int tasks = 0;
        for (int n = 2; n <= KanjaRockSlotLast; ++n)
            tasks += !records->get(n).ComputerName.replace(QChar(0), u' ').trimmed().isEmpty();
        records->close();
        return tasks;
    }
    // The version row the database holds.
    void dataVersion(const QString &version)
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        db.Execute(QStringLiteral("UPDATE tblSystem SET DataVersion = ? WHERE ManageNo = ?"), {version, SystemVersionManageNo});
        db.Close();
    }
    void departmentsInUtf8()
    {
        const QByteArray bytes = readBytes(QStringLiteral("LKa.txt"));
        writeBytes(QStringLiteral("LKa.txt"), platform::fromCP932(bytes).toUtf8());
    }
    void claimsOn()
    {
        QStringList lines = readText(QStringLiteral("Soltena.ini"));
        for (QString &line : lines)
            if (line.startsWith(QStringLiteral("KanjaRockControl=")))
                line = QStringLiteral("KanjaRockControl=1");
        writeText(QStringLiteral("Soltena.ini"), lines);
    }
    // A slot of the lock records left by a task that is gone, which the reset asks about.
    void staleSlot()
    {
        iniFileLabelDB = database;
        std::unique_ptr<KanjaRockStore> records = KanjaRockStore_For(database, path(QStringLiteral("LKanjaRock.dat")));
        ASSERT_TRUE(records->open(KanjaRockOpen::Create));
        KanjaRockRecord r = KanjaRockRecord_FreeSlot();
        r.ComputerName = QStringLiteral("PC09            ");
        r.TaskSeq = QStringLiteral("0001");
        r.TaskType = QStringLiteral("2");
        records->put(2, r);
        records->close();
    }
    // The parameter file `from` written as `name` with its FileLabelDB line naming `databaseLine`.
    void parameterFileNaming(const QString &name, const QString &from, const QString &databaseLine)
    {
        QStringList lines = this->readText(from);
        for (QString &line : lines)
            if (line.startsWith(QStringLiteral("FileLabelDB=")))
                line = QStringLiteral("FileLabelDB= ") + databaseLine;
        this->writeText(name, lines);
    }
    // A folder of programs in the test folder, with the shipped files, whose parameter file names
    // `databaseLine` (FileLabelDB) and, where given, a database file of its own copied from that one.
    void besideFolder(const QString &folder, const QString &databaseLine, const QString &ownDatabaseFrom = {})
    {
        ASSERT_TRUE(QDir().mkpath(this->path(folder)));
        for (const QString &f : MasterFiles + QStringList{"Soltena.ini", "SoltenaPrt.inp"})
            ASSERT_TRUE(QFile::copy(this->path(f + QStringLiteral(".org.2.1.5")), this->path(folder + u'/' + f)));
        parameterFileNaming(folder + QStringLiteral("/Soltena.ini"), folder + QStringLiteral("/Soltena.ini"), databaseLine);
        if (!ownDatabaseFrom.isEmpty()) {
            ASSERT_TRUE(QFile::copy(ownDatabaseFrom, this->path(folder + QStringLiteral("/Label_db.mdb"))));
        }
    }
    // Data of the version before holding a second row of patient 123 in an older form, which stops
    // the version-up with an error box in the midst of building the new database.
    void versionUpStoppingMidway()
    {
        dataVersion(QStringLiteral("2.1.4"));
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        const QStringList columns = db.TableDefinition(QStringLiteral("tblKanja")).fieldNames();
        const QStringList first = rowsOf(db, QStringLiteral("tblKanja")).first().split(u'|');
        QVariantList row;
        for (int c = 0; c < columns.size(); ++c)
            row << (columns[c] == QStringLiteral("KanjaNo") ? QVariant(QStringLiteral("123"))
                    : columns[c].endsWith(QStringLiteral("Date")) && !first[c].isEmpty()
                        ? QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)))
                        : QVariant(first[c]));
        db.Insert(QStringLiteral("tblKanja"), columns, row);
        db.Close();
    }
    // Runs a management action to its end; every box is answered so that it goes ahead.
    int runAction(const Action &a, QStringList *shown)
    {
        ProgramRun run(a.program, path({}));
        if (run.awaitLine(QStringLiteral("idle")).isEmpty()) {
            *shown = run.boxes;
            return run.finish();
        }
        for (const QString &c : a.choices)
            run.send(c);
        run.send(QStringLiteral("go"));
        const int code = run.finish([](const QString &box) {
            return box.contains(u'？') ? platform::vbYes : platform::vbOK;
        });
        *shown = run.boxes;
        return code;
    }
};

// The tests of the hold itself, on each engine.
using ExclusionTest = ExclusionFixture<Engine>;

// The tables of moments and actions, on each engine with the parameter file as shipped and with the
// lock file on.
class ExclusionTableTest : public ExclusionFixture<CrossSetting> {
protected:
    void SetUp() override
    {
        ExclusionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam().lockFile == LockFile::On)
            claimsOn();
    }
    // A main program, a second management program and the lock reset, each started now, refuse at
    // once with one box that names `holder`, end, and change nothing.
    void everyProgramStartedNowRefuses(const QString &holder)
    {
        const QStringList before = state();
        for (const char *program : {"Soltena", "Admintra", "Wipelatch"}) {
            SCOPED_TRACE(program);
            ProgramRun late(QString::fromLatin1(program), path({}));
            EXPECT_EQ(late.finish(), 0);
            ASSERT_EQ(late.boxes.size(), 1) << late.boxes.join(u'\n').toStdString();
            EXPECT_TRUE(late.boxes.first().startsWith(WaitForTheRun) && late.boxes.first().contains(holder))
                << late.boxes.first().toStdString();
            EXPECT_EQ(state(), before);
        }
    }
    // The server with the lock file on is the slowest setting: there a representative subset of
    // each table is run, the moments before the program has its slot, with a window over it and at
    // its end, and the management actions of each kind (a question of its own, the reset's
    // question, the version-up).
    static bool crossed(const CrossSetting &s, const char *name)
    {
        static const QStringList subset = {"StartUpBox", "SearchWindowOpen", "Ending", "Recreate", "LockReset", "VersionUp"};
        return !(s.engine == Engine::Server && s.lockFile == LockFile::On) || subset.contains(QLatin1String(name));
    }
    bool crossed(const char *name) const { return crossed(GetParam(), name); }

public:
    // Every setting, each with every one of `parts` it crosses.
    template <class Item>
    static std::vector<CrossSetting> settings(const std::vector<Item> &parts)
    {
        std::vector<CrossSetting> all;
        for (const Engine engine : {Engine::File, Engine::Server})
            for (const LockFile lockFile : {LockFile::AsShipped, LockFile::On})
                for (const Item &part : parts)
                    if (crossed({engine, lockFile}, part.name))
                        all.push_back({engine, lockFile, part.name});
        return all;
    }
    static std::string name(const ::testing::TestParamInfo<CrossSetting> &info)
    {
        std::ostringstream out;
        PrintTo(info.param, &out);
        return out.str();
    }
};

// The tests over whole tables.
class ExclusionCrossTest : public ExclusionTableTest {};
// Every moment of a main program's life, each a test of its own.
class ExclusionMomentTest : public ExclusionTableTest {};
// Every management action, each a test of its own.
class ExclusionActionTest : public ExclusionTableTest {};

struct WholeTable {
    const char *name;
};

} // namespace

ON_BOTH_ENGINES(ExclusionTest);
INSTANTIATE_TEST_SUITE_P(Settings, ExclusionCrossTest, ::testing::ValuesIn(ExclusionTableTest::settings(std::vector<WholeTable>{{""}})),
                         ExclusionTableTest::name);
INSTANTIATE_TEST_SUITE_P(Settings, ExclusionMomentTest, ::testing::ValuesIn(ExclusionTableTest::settings(moments())),
                         ExclusionTableTest::name);
INSTANTIATE_TEST_SUITE_P(Settings, ExclusionActionTest, ::testing::ValuesIn(ExclusionTableTest::settings(actions())),
                         ExclusionTableTest::name);

// Every moment of a main program's life crossed with every management action: the action names
// the program and changes nothing, and the program goes on to its end through its shut-down. A
// refused action changes nothing, so one program at one moment meets every action in turn.
TEST_P(ExclusionMomentTest, NoManagementRunActsUnderAMainProgramAtAnyMomentOfItsLife)
{
    const Moment &m = named(moments(), GetParam().part);
    SCOPED_TRACE(m.name);
    if (m.utf8Departments)
        departmentsInUtf8();
    const QStringList patients = rowsOf(database, QStringLiteral("tblKanja"));
    ProgramRun main(QStringLiteral("Soltena"), path({}));
    ASSERT_TRUE(m.reach(main)) << main.boxes.join(u'\n').toStdString();
    // With the lock file on, a program past its start-up has its task's slot in the lock records.
    if (GetParam().lockFile == LockFile::On && !m.utf8Departments) {
        EXPECT_EQ(tasksInLockRecords(), 1);
    }
    for (const Action &a : actions()) {
        SCOPED_TRACE(a.name);
        if (!a.dataVersion.isEmpty())
            dataVersion(a.dataVersion);
        const QStringList before = state();
        QStringList shown;
        EXPECT_EQ(runAction(a, &shown), 0);
        EXPECT_TRUE(namesTheMainProgram(shown)) << shown.join(u'\n').toStdString();
        EXPECT_EQ(state(), before);
        if (!a.dataVersion.isEmpty())
            dataVersion(ProgramVersion);
    }
    m.release(main);
    EXPECT_EQ(main.finish([](const QString &box) { return box.contains(u'？') ? platform::vbNo : platform::vbOK; }), 0);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), patients);
    EXPECT_EQ(tasksInLockRecords(), 0); // its slot signed off
}

// The reverse: while each management action waits at its question (its own, or the one about a
// slot of a task that is gone; the run's check is behind it), a main program, a second management
// program and the lock reset started then refuse at once, naming it, and end without changing
// anything; the run then goes through, and only its own change is made.
TEST_P(ExclusionActionTest, NoProgramStartsWhileAManagementRunWaitsAtItsQuestion)
{
    const auto goAhead = [](const QString &box) { return box.contains(u'？') ? platform::vbYes : platform::vbOK; };
    const Action &a = named(actions(), GetParam().part);
    SCOPED_TRACE(a.name);
    const QString question = a.question.isEmpty() ? StaleSlotQuestion : a.question;
    if (a.question.isEmpty())
        staleSlot();
    if (!a.dataVersion.isEmpty())
        dataVersion(a.dataVersion);
    const QStringList patients = rowsOf(database, QStringLiteral("tblKanja"));
    ProgramRun run(a.program, path({}));
    ASSERT_FALSE(run.awaitLine(QStringLiteral("idle")).isEmpty());
    for (const QString &c : a.choices)
        run.send(c);
    run.send(QStringLiteral("go"));
    ASSERT_FALSE(run.awaitLine(QStringLiteral("box ") + question, goAhead).isEmpty()) << run.boxes.join(u'\n').toStdString();
    everyProgramStartedNowRefuses(a.program);
    run.send(QString::number(platform::vbYes));
    EXPECT_EQ(run.finish(goAhead), 0);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")), QStringList{SystemVersionManageNo + QStringLiteral("|") + ProgramVersion});
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), a.patientsKept ? patients : QStringList{}) << run.boxes.join(u'\n').toStdString();
    if (!a.keptCopy.isEmpty()) {
        EXPECT_EQ(rowsOf(platform::databaseBeside(database, a.keptCopy), QStringLiteral("tblKanja")), patients);
        platform::removeDatabase(platform::databaseBeside(database, a.keptCopy));
    }
    // The gone task's slot (the file's records as hex) is cleared, and nothing half-built is left.
    if (a.resetsClaims) {
        EXPECT_FALSE(lockRecords().join(u' ').contains(onServer() ? QStringLiteral("PC09") : QString::fromLatin1(QByteArray("PC09").toHex())));
    }
    const QStringList after = state();
    EXPECT_TRUE(after.filter(QStringLiteral(".tmp")).isEmpty()) << after.join(u'\n').toStdString();
}

// The other side of the run's check: while the management program waits at the confirmation that
// starts its data group, before its check, nothing holds the database alone yet, and a main
// program started then runs (its start-up's own question, for data that wait for their
// version-up). Confirmed, the run names it and changes nothing; the program ends as it would.
TEST_P(ExclusionCrossTest, AManagementRunConfirmedAfterAMainProgramStartedNamesItAndChangesNothing)
{
    for (const Action &a : actions()) {
        if (a.program != QStringLiteral("Admintra") || !crossed(a.name))
            continue;
        SCOPED_TRACE(a.name);
        if (!a.dataVersion.isEmpty())
            dataVersion(a.dataVersion);
        ProgramRun run(a.program, path({}));
        ASSERT_FALSE(run.awaitLine(QStringLiteral("idle")).isEmpty());
        for (const QString &c : a.choices)
            run.send(c);
        run.send(QStringLiteral("go"));
        ASSERT_FALSE(run.awaitLine(QStringLiteral("box 「データ」の")).isEmpty()) << run.boxes.join(u'\n').toStdString();
        ProgramRun main(QStringLiteral("Soltena"), path({}));
        const QString reached = main.next();
        ASSERT_TRUE(reached == QStringLiteral("idle") || reached.startsWith(QStringLiteral("box "))) << reached.toStdString();
        const QStringList before = state();
        run.send(QString::number(platform::vbOK));
        EXPECT_EQ(run.finish(), 0);
        EXPECT_TRUE(namesTheMainProgram(run.boxes)) << run.boxes.join(u'\n').toStdString();
        EXPECT_EQ(state(), before);
        if (reached == QStringLiteral("idle"))
            main.send(QStringLiteral("end"));
        else
            main.send(QString::number(platform::vbNo));
        EXPECT_EQ(main.finish([](const QString &box) { return box.contains(u'？') ? platform::vbNo : platform::vbOK; }), 0);
        EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), before.mid(0, 1));
        EXPECT_EQ(tasksInLockRecords(), 0);
        if (!a.dataVersion.isEmpty())
            dataVersion(ProgramVersion);
    }
}

// A management run in the midst of its work, past its check and its questions: the version-up of
// data that hold one patient twice (once under the number typed short) stops at the second with a
// step's error box while it builds the new database. Every program started then refuses and changes
// nothing; cancelled, the run leaves the database in use as it was, its old-version copy beside it
// and nothing half-built.
TEST_P(ExclusionCrossTest, NoProgramStartsWhileAVersionUpIsInTheMidstOfItsWork)
{
    versionUpStoppingMidway();
    const QStringList patients = rowsOf(database, QStringLiteral("tblKanja"));
    ProgramRun run(QStringLiteral("Admintra"), path({}));
    ASSERT_FALSE(run.awaitLine(QStringLiteral("idle")).isEmpty());
    run.send(QStringLiteral("go"));
    ASSERT_FALSE(run.awaitLine(QStringLiteral("box (ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100102  ｴﾗｰｺｰﾄﾞ= 3022)")).isEmpty())
        << run.boxes.join(u'\n').toStdString();
    everyProgramStartedNowRefuses(QStringLiteral("Admintra"));
    run.send(QString::number(platform::vbCancel));
    EXPECT_EQ(run.finish(), 0);
    EXPECT_TRUE(run.showed(QStringLiteral("「データ」のバージョンアップを中断しました。"))) << run.boxes.join(u'\n').toStdString();
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")), QStringList{SystemVersionManageNo + QStringLiteral("|2.1.4")});
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), patients);
    EXPECT_EQ(rowsOf(platform::databaseBeside(database, QStringLiteral(".old.2.1.4.001")), QStringLiteral("tblKanja")), patients);
    const QStringList after = state();
    EXPECT_TRUE(after.filter(QStringLiteral(".tmp")).isEmpty()) << after.join(u'\n').toStdString();
}

// The record of who runs beside the database is no lock: removed, emptied, grown to 10 GB (a
// sparse file) or replaced under a running main program, it leaves the program seen, and the
// re-create refuses at once without reading more of it than records can be; nothing changes.
TEST_P(ExclusionTest, WhatIsDoneToTheRecordOfWhoRunsLeavesARunningProgramSeen)
{
    if (onServer())
        GTEST_SKIP() << "the record is the file engine's";
    const QString record = path(QStringLiteral("Label_db.mdb.running"));
    const std::pair<const char *, std::function<bool()>> damages[] = {
        {"removed", [&] { return QFile::remove(record); }},
        {"emptied", [&] { return ::truncate(QFile::encodeName(record).constData(), 0) == 0; }},
        {"grown to 10 GB", [&] { return ::truncate(QFile::encodeName(record).constData(), off_t(10) << 30) == 0; }},
        {"grown to 200 GB", [&] { return ::truncate(QFile::encodeName(record).constData(), off_t(200) << 30) == 0; }},
        {"replaced", [&] {
             QFile other(record + QStringLiteral(".new"));
             return other.open(QIODevice::WriteOnly) && other.write(QByteArray(66 * 300, 'x')) > 0 && other.flush() &&
                    ::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(record).constData()) == 0;
         }},
    };
    for (const auto &[name, damage] : damages) {
        SCOPED_TRACE(name);
        ProgramRun main(QStringLiteral("Soltena"), path({}));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
        const QStringList before = state();
        ASSERT_TRUE(damage());
        // The run ends before the record could be read through: the bytes it read (counted for this
        // process once the run is reaped) stay far below the grown record, and the time is that of
        // a start with a busy machine's margin.
        QElapsedTimer took;
        took.start();
        const qint64 readBefore = testing_support::bytesRead();
        QStringList shown;
        EXPECT_EQ(runAction(actions()[0], &shown), 0);
        if (readBefore >= 0) {
            EXPECT_LT(testing_support::bytesRead() - readBefore, qint64(1) << 30);
        }
        EXPECT_LT(took.elapsed(), 120000);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &b) { return b.startsWith(RunsAlready); }))
            << shown.join(u'\n').toStdString();
        EXPECT_EQ(state(), before);
        main.send(QStringLiteral("end"));
        EXPECT_EQ(main.finish(), 0);
        QFile::remove(record);
    }
}

// Something other than a file under the record's name, or under the lock file's with the claims on,
// stops each program before it opens anything: one box with OK only that names the file, then its
// end through its shut-down; never a window without its hold or its claims.
TEST_P(ExclusionTest, ANameThatIsNoFileStopsEveryProgramWithOneBoxNamingIt)
{
    if (onServer())
        GTEST_SKIP() << "the record and the lock file are the file engine's";
    claimsOn();
    const std::pair<const char *, const char *> names[] = {{"Label_db.mdb.running", "Soltena"},
                                                           {"Label_db.mdb.running", "Admintra"},
                                                           {"Label_db.mdb.running", "Wipelatch"},
                                                           {"LKanjaRock.dat", "Soltena"}};
    for (const auto &[name, program] : names) {
        for (const char *kind : {"folder", "FIFO"}) {
            SCOPED_TRACE(std::string(name) + " as a " + kind + ", " + program);
            const QString file = path(QString::fromLatin1(name));
            QFile::remove(file); // a record left by the fixture's own writes
            ASSERT_EQ(kind[0] == 'f' ? ::mkdir(QFile::encodeName(file).constData(), 0700)
                                     : ::mkfifo(QFile::encodeName(file).constData(), 0600),
                      0);
            const QStringList before = rowsOf(database, QStringLiteral("tblKanja"));
            ProgramRun run(QString::fromLatin1(program), path({}));
            EXPECT_EQ(run.finish(), 0);
            ASSERT_EQ(run.boxes.size(), 1) << run.boxes.join(u'\n').toStdString();
            EXPECT_TRUE(run.boxes.first().contains(file)) << run.boxes.first().toStdString();
            EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), before);
            ::rmdir(QFile::encodeName(file).constData());
            ::unlink(QFile::encodeName(file).constData());
        }
    }
}

// The engine's own files under the database's name (its journal, a write-ahead log and the log's
// index) are looked at as the database is: a FIFO or a folder there stops each program that opens
// the database with its box naming it (75), never a wait in the engine that would hold its lock and
// the program's hold for good; it ends through its shut-down and the patients stay.
TEST_P(ExclusionTest, TheEnginesFilesBesideTheDatabaseStopEveryProgramWithItsBoxNeverAWait)
{
    if (onServer())
        GTEST_SKIP() << "the side files are the file engine's";
    const QStringList before = rowsOf(database, QStringLiteral("tblKanja"));
    const auto answerOf = [](const QString &box) {
        return box.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ")) ? platform::vbCancel : platform::vbOK;
    };
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        for (const char *kind : {"folder", "FIFO"}) {
            const QString side = path(QStringLiteral("Label_db.mdb") + QLatin1String(suffix));
            const QByteArray local = QFile::encodeName(side);
            ASSERT_EQ(kind[0] == 'f' ? ::mkdir(local.constData(), 0700) : ::mkfifo(local.constData(), 0600), 0);
            for (const char *program : {"Soltena", "Admintra"}) {
                SCOPED_TRACE(std::string(suffix) + " as a " + kind + ", " + program);
                ProgramRun run(QString::fromLatin1(program), path({}));
                EXPECT_EQ(run.finish(answerOf), 0);
                EXPECT_TRUE(std::any_of(run.boxes.begin(), run.boxes.end(), [&](const QString &b) {
                    return b.contains(side) && b.contains(QStringLiteral("75)"));
                })) << run.boxes.join(u'\n').toStdString();
            }
            ::rmdir(local.constData());
            ::unlink(local.constData());
            EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), before);
        }
    }
}

// A database name that leads to a file that is no database, through a link to another folder or
// as the file itself: each program is refused (3343) and ends, and nothing of it stays where the
// name leads: no record of who runs beside that file, whose bytes and mode are as they were. A
// record that was there before is another program's, and stays.
TEST_P(ExclusionTest, AFileThatIsNoDatabaseIsLeftAsItWasWithNoRecordOfWhoRuns)
{
    if (onServer())
        GTEST_SKIP() << "links and the record are the file engine's";
    const QByteArray text("this is not a database, only some text that is long enough to fill a header");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    writeBytes(QStringLiteral("elsewhere/text"), text);
    besideFolder(QStringLiteral("linked"), QStringLiteral(".\\Label_db.mdb"));
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("elsewhere/text"))).constData(),
                        QFile::encodeName(path(QStringLiteral("linked/Label_db.mdb"))).constData()),
              0);
    besideFolder(QStringLiteral("plain"), QStringLiteral(".\\Label_db.mdb"));
    writeBytes(QStringLiteral("plain/Label_db.mdb"), text);
    const auto answerOf = [](const QString &box) {
        return box.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ")) ? platform::vbCancel : platform::vbOK;
    };
    for (const bool recordedBefore : {false, true}) {
        for (const auto &[folder, target] : {std::pair{"linked", "elsewhere/text"}, std::pair{"plain", "plain/Label_db.mdb"}}) {
            const QString file = path(QString::fromLatin1(target));
            const QString record = file + QStringLiteral(".running");
            if (recordedBefore)
                writeBytes(QString::fromLatin1(target) + QStringLiteral(".running"), QByteArray());
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
            for (const char *program : {"Soltena", "Admintra"}) {
                SCOPED_TRACE(std::string(program) + " in " + folder + (recordedBefore ? ", recorded before" : ""));
                ProgramRun run(QString::fromLatin1(program), path(QString::fromLatin1(folder)));
                EXPECT_EQ(run.finish(answerOf), 0);
                EXPECT_TRUE(run.showed(QStringLiteral("3343)"))) << run.boxes.join(u'\n').toStdString();
                EXPECT_EQ(QFileInfo::exists(record), recordedBefore);
                EXPECT_EQ(readBytes(QString::fromLatin1(target)), text);
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0644u);
            }
        }
    }
}

// A program folder this user may not write: the program cannot record that it runs and does not
// run; the box names the file and the reason.
TEST_P(ExclusionTest, AProgramThatCannotRecordThatItRunsDoesNotRun)
{
    if (onServer())
        GTEST_SKIP() << "the record is the file engine's";
    iniFileLabelDB = database;
    ComputerName = QStringLiteral("PC01");
    QFile::remove(path(QStringLiteral("Label_db.mdb.running"))); // made when the fixture wrote the database
    testing_support::UnwritableFolder unwritable(path({}));
    if (!unwritable.active())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    boxes.expectContaining(HoldFailed + QStringLiteral("\r\n　場所＝ ") + path(QStringLiteral("Label_db.mdb.running")) +
                               QStringLiteral("\r\n　理由＝ アクセスが拒否されました。"),
                           platform::vbOK);
    EXPECT_FALSE(LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared));
    EXPECT_FALSE(KanjaRunningMark);
}

// A question holds no signal back: a signal at the run's question within its data step (a logout
// while the administrator is away) ends the run and the program at once, nothing of the step done
// and nothing of it left behind. The window's close is refused while the run asks.
TEST_P(ExclusionTest, ASignalEndsARunAtItsQuestionAndTheWindowsCloseIsRefused)
{
    const auto goAhead = [](const QString &box) { return box.contains(u'？') ? platform::vbYes : platform::vbOK; };
    const QStringList patients = rowsOf(database, QStringLiteral("tblKanja"));
    ASSERT_FALSE(patients.isEmpty());
    {
        ProgramRun run(QStringLiteral("Admintra"), path({}));
        ASSERT_FALSE(run.awaitLine(QStringLiteral("idle")).isEmpty());
        run.send(QStringLiteral("data 3"));
        run.send(QStringLiteral("go"));
        ASSERT_FALSE(run.awaitLine(QStringLiteral("box ") + RecreateQuestion, goAhead).isEmpty()) << run.boxes.join(u'\n').toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(run.processId()), SIGTERM), 0);
        ASSERT_TRUE(run.ended()) << "the run went on waiting for its question";
        EXPECT_EQ(run.exitCode(), 0);
    }
    // The database as it was, with no copy made of it and nothing of a build left beside it.
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), patients);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")).size(), 1);
    EXPECT_FALSE(platform::databaseExists(platform::databaseBeside(database, QStringLiteral(".bak.2.1.5.001"))));
    EXPECT_EQ(QDir(path({})).entryList({QStringLiteral("*.tmp*"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden),
              QStringList{});

    // The window closed while the run asks its question: the close is refused and the run goes on.
    ASSERT_TRUE(restart());
    window->Show();
    window->optDataMenu(3).setValue(true);
    bool closedAtQuestion = false;
    platform::setBoxResponder([&](const platform::BoxCall &call) -> QVariant {
        if (!call.text.contains(RecreateQuestion))
            return call.text.contains(u'？') ? platform::vbYes : platform::vbOK;
        window->close();
        closedAtQuestion = window->isVisible();
        return platform::vbYes;
    });
    window->cmdStart_Click();
    EXPECT_TRUE(closedAtQuestion);
    EXPECT_TRUE(platform::databaseExists(platform::databaseBeside(database, QStringLiteral(".bak.2.1.5.001"))));
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")).size(), 1);
}

// The server restarts as a power cut ends it while a main program with a patient claimed waits at
// a box or with a search window open (no step and no tick runs). Within seconds its hold and the
// running mark of its slot are held again by themselves: another main program's open of the
// patient is refused as claimed, and the lock reset names the program and changes nothing. Once
// the clerk goes on, the program's next claim and read of the patient show no box.
TEST_P(ExclusionTest, AfterAServerRestartAWaitingMainProgramKeepsItsHoldAndItsClaim)
{
    if (!onServer())
        GTEST_SKIP() << "a restart of the server";
    struct Waiting {
        const char *name;
        QString command, shown, goOn; // what brings it there, the line that says it is, what lets it go on
        QStringList boxes;             // the boxes and modal windows it shows in all
    };
    const Waiting waits[] = {
        {"AtABox", QStringLiteral("box"), QStringLiteral("box 確認"), QString::number(platform::vbOK), {QStringLiteral("確認")}},
        {"SearchWindowOpen", QStringLiteral("find"), QStringLiteral("find"), QStringLiteral("close"),
         {QStringLiteral("カナ名称　期限付き検索")}}, // the window, told as it opens modal
    };
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    claimsOn();
    const QStringList heldAndSlot{QStringLiteral("1"), QStringLiteral("2")};
    for (const Waiting &w : waits) {
        SCOPED_TRACE(w.name);
        ProgramRun main(QStringLiteral("Soltena"), path({}));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
        main.send(QStringLiteral("open 456"));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty());
        main.send(w.command);
        ASSERT_FALSE(main.awaitLine(w.shown).isEmpty());
        EXPECT_EQ(serverLocksOf(database, main.processId()), heldAndSlot);

        server.stop(true);
        server.start(false);
        ASSERT_TRUE(server.running());
        QElapsedTimer clock;
        clock.start();
        bool heldAgain = false;
        while (!(heldAgain = serverLocksOf(database, main.processId()) == heldAndSlot) &&
               clock.elapsed() < 3000 * platform::serverHoldRetakeSeconds)
            QThread::msleep(100);
        EXPECT_TRUE(heldAgain) << serverLocksOf(database, main.processId()).join(u' ').toStdString();
        EXPECT_LT(clock.elapsed(), 1000 * platform::serverHoldRetakeSeconds);

        {
            ProgramRun other(QStringLiteral("Soltena"), path({}));
            ASSERT_FALSE(other.awaitLine(QStringLiteral("idle")).isEmpty()) << other.boxes.join(u'\n').toStdString();
            other.send(QStringLiteral("open 456"));
            EXPECT_FALSE(other.awaitLine(QStringLiteral("box 該当患者は他のタスクで使用中です。")).isEmpty())
                << other.boxes.join(u'\n').toStdString();
            other.send(QString::number(platform::vbOK));
            EXPECT_EQ(other.finish(), 0);
        }
        const QStringList before = state();
        // Management looks once the holds are taken again.
        EXPECT_TRUE(nobodyAwaited(database));
        QStringList shown;
        EXPECT_EQ(runAction(actions()[3], &shown), 0);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &b) {
            return b.startsWith(RunsAlready) && b.count(QStringLiteral("　Soltena　")) == 1;
        })) << shown.join(u'\n').toStdString();
        EXPECT_EQ(state(), before);

        main.send(w.goOn);
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty());
        main.send(QStringLiteral("open 456"));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty());
        main.send(QStringLiteral("end"));
        EXPECT_EQ(main.finish(), 0);
        EXPECT_EQ(main.boxes.join(u'\n').toStdString(), w.boxes.join(u'\n').toStdString());
    }
}

namespace {

// The lock reset of Wipelatch run from `folder` to its end: true when it reset, false when it was
// refused because programs run (`shown` gets its boxes).
bool resetFrom(const QString &folder, QStringList *shown)
{
    ProgramRun run(QStringLiteral("Wipelatch"), folder);
    if (run.awaitLine(QStringLiteral("idle")).isEmpty()) {
        *shown = run.boxes;
        run.finish();
        return false;
    }
    run.send(QStringLiteral("go"));
    EXPECT_EQ(run.finish([](const QString &box) { return box.contains(u'？') ? platform::vbYes : platform::vbOK; }), 0);
    *shown = run.boxes;
    return run.showed(QStringLiteral("排他は解除されました"));
}

// Refused by the hold: as a program that runs, or (a management run that holds the database alone)
// as a run that must end first.
bool refusedAsRunning(const QStringList &shown)
{
    return std::any_of(shown.begin(), shown.end(),
                       [](const QString &b) { return b.startsWith(RunsAlready) || b.startsWith(WaitForTheRun); });
}

// Where the file engine's hold keeps its record lock: one byte of the record of who runs, past the
// records' lock (1 GiB) and the 256 marks of who runs.
constexpr off_t HoldByte = (off_t(1) << 30) + 257;

// A process that honours only record locks (fcntl, of the open file), as the file server does for a
// program of another machine: it sees no flock. It takes the hold's byte of `record` shared, or only
// looks whether it could; its answer comes back at once, and it keeps what it took until released.
class OtherMachine {
public:
    enum class Does { Take, Look };
    OtherMachine(const QString &record, Does does)
    {
        if (::pipe(answer_) != 0 || ::pipe(release_) != 0)
            return;
        const QByteArray name = QFile::encodeName(record);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe after a fork: open, fcntl, read, write, _exit.
            char said = 'e';
            const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0) {
                struct flock fl {};
                fl.l_type = F_RDLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = HoldByte;
                fl.l_len = 1;
                if (does == Does::Take)
                    said = ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 'y' : 'n';
                else
                    said = ::fcntl(fd, F_OFD_GETLK, &fl) != 0 ? 'e' : fl.l_type == F_UNLCK ? 'y' : 'n';
            }
            [[maybe_unused]] ssize_t w = ::write(answer_[1], &said, 1);
            char c;
            [[maybe_unused]] ssize_t r = ::read(release_[0], &c, 1);
            ::_exit(0);
        }
        char said = 'e';
        if (pid_ > 0 && ::read(answer_[0], &said, 1) == 1)
            answer = said;
    }
    ~OtherMachine() { release(); }
    void release()
    {
        if (pid_ <= 0)
            return;
        const char c = 'x';
        [[maybe_unused]] ssize_t w = ::write(release_[1], &c, 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        for (int fd : {answer_[0], answer_[1], release_[0], release_[1]})
            ::close(fd);
    }
    // 'y' taken (or free to take), 'n' refused (or held elsewhere), 'e' the file could not be opened.
    char answer = 'e';

private:
    int answer_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
};

} // namespace

// Every way a program comes to use a database, each checked against a management run from another
// folder (the lock reset of Wipelatch, which holds the database alone): refused while the program
// can use that database, free once it has let go. The way onto another database by パラメータを開く
// starts from a folder working on a database of its own.
TEST_P(ExclusionTest, EveryWayOfComingToADatabaseHoldsItAgainstAManagementRunFromAnotherFolder)
{
    const QString shared = onServer() ? database : path(QStringLiteral("Label_db.mdb"));
    besideFolder(QStringLiteral("management"), shared);
    if (!onServer()) {
        besideFolder(QStringLiteral("F3"), QStringLiteral(".\\Label_db.mdb"), path(QStringLiteral("Label_db.mdb")));
        parameterFileNaming(QStringLiteral("F3/H.ini"), QStringLiteral("F3/Soltena.ini"), shared);
    }
    struct Way {
        const char *name;
        QString program, folder;
        std::function<bool(ProgramRun &)> reach;
        std::function<void(ProgramRun &)> release = [](ProgramRun &p) { p.send(QStringLiteral("end")); };
        bool olderData = false; // the version-up is offered
    };
    const auto idle = [](ProgramRun &p) { return !p.awaitLine(QStringLiteral("idle")).isEmpty(); };
    const std::vector<Way> ways = {
        {"start-up", QStringLiteral("Soltena"), path({}), idle},
        {"パラメータを開く onto a file naming another database", QStringLiteral("Soltena"), path(QStringLiteral("F3")),
         [&](ProgramRun &p) {
             if (!idle(p))
                 return false;
             p.send(QStringLiteral("params"));
             if (p.awaitLine(QStringLiteral("file")).isEmpty())
                 return false;
             p.send(path(QStringLiteral("F3/H.ini")));
             return idle(p);
         }},
        {"Admintra's groups", QStringLiteral("Admintra"), path({}), idle},
        {"Wipelatch", QStringLiteral("Wipelatch"), path({}), idle},
        // Stopped in the midst of building the new database beside the one in use.
        {"the version-up's temporary database", QStringLiteral("Admintra"), path({}),
         [&](ProgramRun &p) {
             if (!idle(p))
                 return false;
             p.send(QStringLiteral("go"));
             return !p.awaitLine(QStringLiteral("box (ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= 100102  ｴﾗｰｺｰﾄﾞ= 3022)")).isEmpty();
         },
         [](ProgramRun &p) { p.send(QString::number(platform::vbCancel)); }, true},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        if (onServer() && w.folder != path({}))
            continue; // the folder's own database is a file; the file engine's run covers the way
        if (w.olderData)
            versionUpStoppingMidway();
        ProgramRun user(w.program, w.folder);
        ASSERT_TRUE(w.reach(user)) << user.boxes.join(u'\n').toStdString();
        const QStringList before = state();
        QStringList shown;
        EXPECT_FALSE(resetFrom(path(QStringLiteral("management")), &shown)) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(refusedAsRunning(shown) && shown.join(u'\n').contains(w.program)) << shown.join(u'\n').toStdString();
        EXPECT_EQ(state(), before);
        w.release(user);
        EXPECT_EQ(user.finish(), 0);
        EXPECT_TRUE(resetFrom(path(QStringLiteral("management")), &shown)) << shown.join(u'\n').toStdString();
    }
}

// The way onto another database, with the programs a ward uses: a main program of folder F3
// opens a parameter file naming the database of this folder (G3); Admintra's data initialisation in
// G3 is then refused and moves nothing aside, and the main program's patient goes on being saved
// there. While G3 is held alone (Wipelatch at its question), the same file is refused with the
// hold's box and the main program stays on its own database: G3 is free as soon as the run ends.
TEST_P(ExclusionTest, AParameterFileNamingAnotherDatabaseIsTakenOnlyWithItsHold)
{
    if (onServer())
        GTEST_SKIP() << "the folder's own database is a file; the way onto the server is that of the file";
    const QString shared = path(QStringLiteral("Label_db.mdb"));
    besideFolder(QStringLiteral("F3"), QStringLiteral(".\\Label_db.mdb"), path(QStringLiteral("Label_db.mdb")));
    parameterFileNaming(QStringLiteral("F3/H.ini"), QStringLiteral("F3/Soltena.ini"), shared);
    const auto openH = [&](ProgramRun &p) {
        p.send(QStringLiteral("params"));
        ASSERT_FALSE(p.awaitLine(QStringLiteral("file")).isEmpty());
        p.send(path(QStringLiteral("F3/H.ini")));
    };
    {
        staleSlot();
        ProgramRun reset(QStringLiteral("Wipelatch"), path({}));
        ASSERT_FALSE(reset.awaitLine(QStringLiteral("idle")).isEmpty());
        reset.send(QStringLiteral("go"));
        ASSERT_FALSE(reset.awaitLine(QStringLiteral("box ") + StaleSlotQuestion).isEmpty()) << reset.boxes.join(u'\n').toStdString();
        ProgramRun main(QStringLiteral("Soltena"), path(QStringLiteral("F3")));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
        openH(main);
        ASSERT_FALSE(main.awaitLine(QStringLiteral("box ") + WaitForTheRun).isEmpty()) << main.boxes.join(u'\n').toStdString();
        main.send(QString::number(platform::vbOK));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty());
        EXPECT_TRUE(main.boxes.last().contains(QStringLiteral("Wipelatch"))) << main.boxes.last().toStdString();
        reset.send(QString::number(platform::vbNo));
        EXPECT_EQ(reset.finish(), 0);
        // The refused file left the program on its own database: G3 is free for a management run.
        QStringList shown;
        EXPECT_TRUE(resetFrom(path({}), &shown)) << shown.join(u'\n').toStdString();
        main.send(QStringLiteral("end"));
        EXPECT_EQ(main.finish(), 0);
    }
    ProgramRun main(QStringLiteral("Soltena"), path(QStringLiteral("F3")));
    ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
    openH(main);
    ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
    const QStringList before = state();
    QStringList shown;
    EXPECT_EQ(runAction(actions()[0], &shown), 0);
    EXPECT_TRUE(namesTheMainProgram(shown)) << shown.join(u'\n').toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Label_db.mdb.bak.2.1.5.001"))));
    main.send(QStringLiteral("end"));
    EXPECT_EQ(main.finish(), 0);
    EXPECT_TRUE(resetFrom(path({}), &shown)) << shown.join(u'\n').toStdString();
}

// A symbolic link to the database file, or to its folder, reaches the one hold of the real file: a
// management run on the real path is refused while a program works through the link. A second name
// of the file (a hard link) is refused by every program, the management run on the real path too,
// until it is removed.
TEST_P(ExclusionTest, LinksToTheDatabaseShareItsHoldAndASecondNameIsRefused)
{
    if (onServer())
        GTEST_SKIP() << "links are the file engine's";
    const QString real = path(QStringLiteral("Label_db.mdb"));
    besideFolder(QStringLiteral("h2"), QStringLiteral(".\\Label_db.mdb"));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(path(QStringLiteral("h2/Label_db.mdb"))).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(path({})).constData(), QFile::encodeName(path(QStringLiteral("linked"))).constData()), 0);
    besideFolder(QStringLiteral("h4"), path(QStringLiteral("linked/Label_db.mdb")));
    for (const char *folder : {"h2", "h4"}) {
        SCOPED_TRACE(folder);
        ProgramRun main(QStringLiteral("Soltena"), path(QString::fromLatin1(folder)));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
        const QStringList before = state();
        QStringList shown;
        EXPECT_FALSE(resetFrom(path({}), &shown));
        EXPECT_TRUE(namesTheMainProgram(shown)) << shown.join(u'\n').toStdString();
        EXPECT_EQ(state(), before);
        main.send(QStringLiteral("end"));
        EXPECT_EQ(main.finish(), 0);
        EXPECT_TRUE(resetFrom(path({}), &shown)) << shown.join(u'\n').toStdString();
    }
    besideFolder(QStringLiteral("h3"), QStringLiteral(".\\Label_db.mdb"));
    ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(path(QStringLiteral("h3/Label_db.mdb"))).constData()), 0);
    const QStringList patients = rowsOf(database, QStringLiteral("tblKanja"));
    for (const auto &[program, folder] : {std::pair{"Soltena", "h3"}, std::pair{"Wipelatch", ""}}) {
        SCOPED_TRACE(program);
        ProgramRun run(QString::fromLatin1(program), path(QString::fromLatin1(folder)));
        EXPECT_EQ(run.finish(), 0);
        ASSERT_EQ(run.boxes.size(), 1) << run.boxes.join(u'\n').toStdString();
        EXPECT_TRUE(run.boxes.first().startsWith(HoldFailed) && run.boxes.first().contains(QStringLiteral("ハードリンク")))
            << run.boxes.first().toStdString();
    }
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), patients);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("h3/Label_db.mdb"))));
    QStringList shown;
    EXPECT_TRUE(resetFrom(path({}), &shown)) << shown.join(u'\n').toStdString();
}

// A program of another machine that shares the database's folder sees only the record locks the
// file server passes on, never the folder's flock: a management run is seen by it, and it is seen by
// a management run, in both directions.
TEST_P(ExclusionTest, AProgramOfAnotherMachineSeesTheHoldAndIsSeenByIt)
{
    if (onServer())
        GTEST_SKIP() << "the record lock is the file engine's";
    const QString record = path(QStringLiteral("Label_db.mdb.running"));
    {
        staleSlot();
        ProgramRun reset(QStringLiteral("Wipelatch"), path({}));
        ASSERT_FALSE(reset.awaitLine(QStringLiteral("idle")).isEmpty());
        reset.send(QStringLiteral("go"));
        ASSERT_FALSE(reset.awaitLine(QStringLiteral("box ") + StaleSlotQuestion).isEmpty()) << reset.boxes.join(u'\n').toStdString();
        EXPECT_EQ(OtherMachine(record, OtherMachine::Does::Look).answer, 'n');
        EXPECT_EQ(OtherMachine(record, OtherMachine::Does::Take).answer, 'n');
        reset.send(QString::number(platform::vbNo));
        EXPECT_EQ(reset.finish(), 0);
        EXPECT_EQ(OtherMachine(record, OtherMachine::Does::Take).answer, 'y');
    }
    OtherMachine other(record, OtherMachine::Does::Take);
    ASSERT_EQ(other.answer, 'y');
    const QStringList before = state();
    QStringList shown;
    EXPECT_FALSE(resetFrom(path({}), &shown));
    EXPECT_TRUE(refusedAsRunning(shown)) << shown.join(u'\n').toStdString();
    EXPECT_EQ(state(), before);
    other.release();
    EXPECT_TRUE(resetFrom(path({}), &shown)) << shown.join(u'\n').toStdString();
}

// The record of who runs and the lock file are never opened through a symbolic link: a link laid
// under either name in the shared folder stops the program with one box naming it, and the file the
// link names keeps its bytes and its mode.
TEST_P(ExclusionTest, ALinkUnderTheRecordsNameIsNeverFollowed)
{
    if (onServer())
        GTEST_SKIP() << "the record and the lock file are the file engine's";
    claimsOn();
    const QString victim = path(QStringLiteral("victim.txt"));
    writeBytes(QStringLiteral("victim.txt"), "another user's file\n");
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0644), 0);
    for (const char *name : {"Label_db.mdb.running", "LKanjaRock.dat"}) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        QFile::remove(file);
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(file).constData()), 0);
        ProgramRun run(QStringLiteral("Soltena"), path({}));
        EXPECT_EQ(run.finish(), 0);
        ASSERT_EQ(run.boxes.size(), 1) << run.boxes.join(u'\n').toStdString();
        EXPECT_TRUE(run.boxes.first().contains(file)) << run.boxes.first().toStdString();
        EXPECT_EQ(readBytes(QStringLiteral("victim.txt")), QByteArray("another user's file\n"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        ASSERT_TRUE(QFile::remove(file));
    }
}

// With the claims on, a management run refused by a main program names it by its computer, its task
// number and the patient it has open, as well as by program and start.
TEST_P(ExclusionTest, TheRunningListNamesTheTaskAndThePatientWithTheClaimsOn)
{
    claimsOn();
    ProgramRun main(QStringLiteral("Soltena"), path({}));
    ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
    main.send(QStringLiteral("open 123"));
    ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
    QStringList shown;
    EXPECT_FALSE(resetFrom(path({}), &shown));
    const QString box = shown.join(u'\n');
    EXPECT_TRUE(box.startsWith(RunsAlready) && box.contains(QStringLiteral(" (1)")) && box.contains(QStringLiteral("患者番号 ")) &&
                box.contains(QStringLiteral("123")) && box.contains(QStringLiteral("山田　花子")) && box.contains(QStringLiteral("Soltena")))
        << box.toStdString();
    main.send(QStringLiteral("end"));
    EXPECT_EQ(main.finish(), 0);
}

// The server ends a main program's hold session (as it does for a workstation it thinks gone) and a
// management run holds the key before the link is back: whatever the program shows (idle, the
// search window), within seconds it shows one box (OK only) naming the server and the run,
// then ends through its shut-down with status 0; nothing of it is written meanwhile or after, and
// the patients stay as they were.
TEST_P(ExclusionTest, AMainProgramWhoseHoldIsTakenOverEndsWithOneBoxWhateverItShows)
{
    if (!onServer())
        GTEST_SKIP() << "a hold on the server";
    struct Moment {
        const char *name;
        QString command, shown; // what brings it there and the line that says it is ("" idle)
    };
    // (A box of this harness waits for its answer without an event loop, as no real box does: the
    // moment at a box is the desk's.)
    const Moment moments[] = {
        {"Idle", {}, {}},
        {"SearchWindowOpen", QStringLiteral("find"), QStringLiteral("find")},
    };
    claimsOn();
    const qint32 running = platform::serverLockKey(database, QStringLiteral("soltena.running."));
    const QString management = QStringLiteral("Admintra|0000|4321|20261215090000|PC09");
    for (const Moment &m : moments) {
        SCOPED_TRACE(m.name);
        ProgramRun main(QStringLiteral("Soltena"), path({}));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
        main.send(QStringLiteral("open 123"));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty());
        if (!m.command.isEmpty()) {
            main.send(m.command);
            ASSERT_FALSE(main.awaitLine(m.shown).isEmpty());
        }
        const QStringList patients = rowsOf(database, QStringLiteral("tblKanja"));

        platform::Workspace otherSide = platform::DBEngine::CreateWorkspace(QStringLiteral("Other"));
        platform::Database other = otherSide.OpenDatabase(database);
        const auto ask = [](platform::Database &db, const QString &sql, const QVariantList &params = {}) {
            platform::Recordset rs = db.OpenRecordset(sql, params);
            return rs.Eof() ? QString() : platform::daoText(rs.Fields(QStringLiteral("v")));
        };
        ASSERT_TRUE(testing_support::takeHoldOver(other, running, QStringLiteral("Soltena|%|%1|%").arg(main.processId()), management));
        QElapsedTimer clock;
        clock.start();
        const QString box = main.awaitLine(QStringLiteral("box は、サーバーとの接続が切れている間に"));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(box.contains(platform::databaseShownName(database))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("　PC09　Admintra　2026/12/15 09:00:00 起動"))) << box.toStdString();
        main.send(QString::number(platform::vbOK));
        EXPECT_EQ(main.finish(), 0);
        // One box of its own, over whatever it showed; no question and no error box after it.
        EXPECT_EQ(main.boxes.filter(QStringLiteral("は、サーバーとの接続が切れている間に")).size(), 1);
        EXPECT_EQ(main.boxes.size(), m.command.isEmpty() ? 1 : 2) << main.boxes.join(u'\n').toStdString(); // the window, told as it opens
        ask(other, QStringLiteral("SELECT pg_advisory_unlock(?, 1)::text AS v"), {running});
        other.Close();
        EXPECT_EQ(rowsOf(database, QStringLiteral("tblKanja")), patients);
    }
}

namespace {

// The throwaway server takes only `connections` sessions while it lives (the server restarts).
class FewConnections {
public:
    explicit FewConnections(int connections)
    {
        testing_support::ThrowawayServer::instance().restartWithConnections(connections);
    }
    ~FewConnections()
    {
        testing_support::ThrowawayServer::instance().restartWithConnections(testing_support::ThrowawayServer::usualConnections);
    }
};

// One step of a clerk at a running program, given as its commands: each is sent and its boxes are
// answered Cancel (a box that offers OK alone takes that as OK) until it is done; the boxes the step
// showed, the program's windows left out.
QStringList stepBoxes(ProgramRun &p, const QStringList &commands, const QStringList &windows)
{
    const qsizetype before = p.boxes.size();
    for (const QString &command : commands) {
        p.send(command);
        // The search window says so once it shows.
        bool idle = false, shown = command != QStringLiteral("find");
        while (!(idle && shown)) {
            const QString line = p.next();
            if (line.isEmpty())
                break;
            if (line.startsWith(QStringLiteral("box ")))
                p.send(QString::number(platform::vbCancel));
            idle = idle || line == QStringLiteral("idle");
            shown = shown || line == QStringLiteral("find");
        }
    }
    QStringList shown = p.boxes.mid(before);
    shown.removeIf([&](const QString &b) { return windows.contains(b); });
    return shown;
}

} // namespace

// A server that has no connection left for a program's next session (max_connections reached): each
// step that needs one shows one box, which names the server, and stores nothing — the start of
// every program, and in a main program whose sessions the server ended, opening a patient, a
// search, a save and a print that saves (the second setting saves with each print). Once a
// connection is free again the main program saves with no box.
TEST_P(ExclusionTest, AStepThatFindsNoFreeConnectionShowsOneBoxNamingTheServerAndStoresNothing)
{
    if (!onServer())
        GTEST_SKIP() << "the server's connection limit";
    const FewConnections few(12);
    const QString shown = platform::databaseShownName(database);
    const QString databaseName = QUrl(database).path().mid(1);
    const QStringList windows{QStringLiteral("カナ名称　期限付き検索")};
    const auto oneBoxNamingTheServer = [&](const QStringList &boxes) {
        return boxes.size() == 1 && boxes.first().contains(shown);
    };
    const auto patientRows = [&] {
        QStringList rows;
        for (const char *table : {"tblKanja", "tblLabel01", "tblLabelPrt"})
            rows << rowsOf(database, QString::fromLatin1(table));
        return rows.join(u'\n').toStdString();
    };
    struct Setting {
        const char *name;
        QStringList lines; // the parameter file's lines changed from the shipped ones
    };
    const Setting settings[] = {
        {"as shipped", {}},
        {"the lock file on, a print saves", {QStringLiteral("KanjaRockControl= 1"), QStringLiteral("UpdateWithPrint= 1")}},
    };
    for (const Setting &setting : settings) {
        SCOPED_TRACE(setting.name);
        QStringList file = readText(QStringLiteral("Soltena.ini"));
        for (const QString &changed : setting.lines)
            for (QString &line : file)
                if (line.startsWith(changed.left(changed.indexOf(u'=') + 1)))
                    line = changed;
        writeText(QStringLiteral("Soltena.ini"), file);
        const std::string patients = patientRows();
        for (const char *program : {"Soltena", "Admintra", "Wipelatch"}) {
            SCOPED_TRACE(program);
            testing_support::FullServer full;
            ProgramRun started(QString::fromLatin1(program), path({}));
            EXPECT_EQ(started.finish([](const QString &) { return platform::vbCancel; }), 0);
            EXPECT_TRUE(oneBoxNamingTheServer(started.boxes)) << started.boxes.join(u'\n').toStdString();
        }

        ProgramRun main(QStringLiteral("Soltena"), path({}));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
        main.send(QStringLiteral("open 123"));
        ASSERT_FALSE(main.awaitLine(QStringLiteral("idle")).isEmpty()) << main.boxes.join(u'\n').toStdString();
        {
            // The server ends the program's sessions, and every connection they leave is taken at once.
            testing_support::FullServer full;
            ASSERT_TRUE(full.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'")
                                         .arg(databaseName)));
            QElapsedTimer taking;
            taking.start();
            while (taking.elapsed() < 500)
                full.fill();
            const bool printSaves = setting.lines.contains(QStringLiteral("UpdateWithPrint= 1"));
            for (const QStringList &step : {QStringList{QStringLiteral("open 123")},
                                            QStringList{QStringLiteral("find"), QStringLiteral("search"), QStringLiteral("close")},
                                            QStringList{QStringLiteral("save")}, QStringList{QStringLiteral("print")}}) {
                SCOPED_TRACE(step.join(u' ').toStdString());
                const QStringList boxes = stepBoxes(main, step, windows);
                if (step.first() == QStringLiteral("print") && !printSaves)
                    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString(); // its date waits for the next save
                else
                    EXPECT_TRUE(oneBoxNamingTheServer(boxes)) << boxes.join(u'\n').toStdString();
            }
        }
        EXPECT_EQ(patientRows(), patients);
        const QStringList saved = stepBoxes(main, {QStringLiteral("save")}, windows);
        EXPECT_TRUE(saved.isEmpty()) << saved.join(u'\n').toStdString();
        main.send(QStringLiteral("end"));
        EXPECT_EQ(main.finish(), 0);
        EXPECT_EQ(tasksInLockRecords(), 0);
    }
}

// After the server resets every session (one of its processes killed) or takes connections only
// after a recovery of ten seconds, a management run started at once from another folder (the lock
// reset, a process of its own) on an ordinary login that owns the database is refused until every
// workstation (a main program in a folder of its own) holds the database again: it cannot connect
// while the server is away, answers 3218 while a workstation is still taking its hold again, and
// then names both, within seconds of their being back. It never finds the database free, and goes
// ahead once they have ended.
TEST_P(ExclusionTest, AfterACrashOrASlowRecoveryAManagementRunFromAnotherFolderWaitsForEveryWorkstation)
{
    if (!onServer())
        GTEST_SKIP() << "a restart of the server";
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    const testing_support::PasswordFile passwords(path(QStringLiteral("pgpass")), "*:*:*:soltena_owner:s3cret\n");
    const QString owned = server.passwordDatabase(QStringLiteral("soltena_owner"), QStringLiteral("s3cret"));
    ASSERT_FALSE(owned.isEmpty());
    const QStringList workstations{QStringLiteral("W1"), QStringLiteral("W2")};
    for (const QString &folder : workstations + QStringList{QStringLiteral("management")})
        besideFolder(folder, owned);
    for (const QString &shipped : QDir(path({})).entryList({QStringLiteral("*.org.2.1.5")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(path(shipped), path(QStringLiteral("management/") + shipped)));
    {
        // The database's set-up, as a new installation's first folder makes it.
        ProgramRun setUp(QStringLiteral("Admintra"), path(QStringLiteral("management")));
        ASSERT_FALSE(setUp.awaitLine(QStringLiteral("idle")).isEmpty()) << setUp.boxes.join(u'\n').toStdString();
        setUp.send(QStringLiteral("go"));
        ASSERT_EQ(setUp.finish(), 0);
        ASSERT_TRUE(setUp.showed(QStringLiteral("「データ」の初期設定は完了しました。"))) << setUp.boxes.join(u'\n').toStdString();
    }
    struct Restart {
        const char *what;
        std::function<void()> restart; // returns once the server takes connections again
    };
    const Restart restarts[] = {
        {"a server process killed", [&] { server.crashBackend(true); }},
        {"a recovery of 10 seconds",
         [&] {
             server.stop(true);
             server.startRecovering(10);
         }},
    };
    for (const Restart &r : restarts) {
        SCOPED_TRACE(r.what);
        std::vector<std::unique_ptr<ProgramRun>> running;
        for (const QString &folder : workstations) {
            running.push_back(std::make_unique<ProgramRun>(QStringLiteral("Soltena"), path(folder)));
            ASSERT_FALSE(running.back()->awaitLine(QStringLiteral("idle")).isEmpty()) << running.back()->boxes.join(u'\n').toStdString();
        }
        const QStringList held = serverLocksOf(owned, running.front()->processId());
        ASSERT_FALSE(held.isEmpty());
        const auto everyOneHolds = [&] {
            return std::all_of(running.begin(), running.end(),
                               [&](const auto &w) { return serverLocksOf(owned, w->processId()) == held; });
        };
        ASSERT_TRUE(everyOneHolds());
        ASSERT_EQ(awaitedInRecord(owned), 0);

        std::atomic<qint64> restartedAt{-1}; // when the server took connections again
        QElapsedTimer clock;
        clock.start();
        std::thread restarting([&] {
            r.restart();
            restartedAt = clock.elapsed();
        });
        qint64 namedAt = -1;
        qint64 longestRun = 0; // the loop looks once a run: what it sees is up to a run late
        while (namedAt < 0 && clock.elapsed() < 120000) {
            // Once every workstation holds the database again, and the record waits for nobody
            // else (a run the restart cut in its midst), the next run names them.
            const bool back = everyOneHolds() && awaitedInRecord(owned) == 0;
            const qint64 startedAt = clock.elapsed();
            QStringList shown;
            ASSERT_FALSE(resetFrom(path(QStringLiteral("management")), &shown)) << "the management run found the database free";
            longestRun = std::max(longestRun, clock.elapsed() - startedAt);
            const QString boxes = shown.join(u'\n');
            if (boxes.contains(RunsAlready)) {
                // Refused as programs that run: then by every workstation, none still away.
                EXPECT_EQ(boxes.count(QStringLiteral("　Soltena　")), 2) << boxes.toStdString();
                namedAt = startedAt;
            } else {
                // The server cannot be reached yet, or a workstation is still taking its hold again.
                EXPECT_FALSE(back) << boxes.toStdString();
                EXPECT_TRUE(boxes.contains(QStringLiteral("3151)")) || boxes.contains(QStringLiteral("3218)"))) << boxes.toStdString();
            }
        }
        restarting.join();
        ASSERT_GE(namedAt, 0) << "no management run named the workstations";
        // The workstations hold again within the window of the server's taking links, and a run
        // the restart cut is awaited for the window from the first run that saw it: the run that
        // names them comes within that, seen at most two runs late.
        EXPECT_LE(namedAt - restartedAt, 1000 * (platform::serverHoldRetakeSeconds + 3) + 2 * longestRun);
        for (const auto &w : running) {
            w->send(QStringLiteral("end"));
            EXPECT_EQ(w->finish(), 0);
            EXPECT_EQ(w->boxes.join(u'\n').toStdString(), std::string()); // the idle workstations showed no box
        }
        // A management run of the loop that the restart cut in its midst is recorded without its
        // hold, and is waited for as a workstation taking its hold again would be: the next run
        // comes once the server's record waits for nobody.
        EXPECT_TRUE(nobodyAwaited(owned));
        QStringList shown;
        EXPECT_TRUE(resetFrom(path(QStringLiteral("management")), &shown)) << shown.join(u'\n').toStdString();
    }
}
