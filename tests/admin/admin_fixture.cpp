/*
 * Gives each test a management program in a known state and the files, databases and processes it
 * needs. SetUp and TearDown reset the globals that outlive a test within one process, and startUp
 * and restart load the window on top of them. The helpers share the member `database`: useEngine
 * sets it, and the parameter file writers and databaseNamed read it, so an engine has to be chosen
 * first. Helpers that produce files of another version lend that version to ProgramVersion while
 * they write.
 */
#include "admin_fixture.h"

#include <algorithm>
#include "support/desk.h"
#include "support/parameter_file.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "admin/FrmLDataInit.h"
#include "admin/LabelMdbCreate.h"
#include "admin/LabelMdbOldVersions.h"
#include "common/CommandLine.h"
#include "common/FrmLVersion.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LKanjaRockStore.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "datastore/LtblSystem.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

using namespace soltena;

// The columns come from the current definition and the single row carries the version, so the
// table is old by its version number alone.
testing_support::JetTable oldSystemTable(const QString &version)
{
    testing_support::JetTable system = testing_support::jetTableOf(TblSystem_Definition(QStringLiteral("tblSystem")));
    system.rows = {{SystemVersionManageNo, version}};
    return system;
}

testing_support::JetTable anotherSystemsTable()
{
    testing_support::JetTable customers;
    customers.name = QStringLiteral("Customers");
    customers.columns = {{QStringLiteral("Name"), testing_support::JetType::Text, 50}};
    customers.rows = {{QStringLiteral("山田商店㈱")}};
    return customers;
}

void AdminTest::SetUp()
{
    SoltenaTest::SetUp();
    MessageTitle_Init();
    Parameter_Values_Reset();
    CommandLine_Init();
    Labelini_Init();
    LabeliniSave_Init();
    LabelMdb_Init();
    LtblSystem_Init();
    LtblKanja_Init();
    LtblLabel01_Init();
    LSubPrt_Init();
    LabelPrtini_Init();
    Admintra_Init();
    LKanjaRock_Init(); // no slot, confirmation or running mark of another test
    // Set after the Init calls so that none of them can replace it. It matches the suffix of the
    // files that copyShippedFiles looks for.
    ProgramVersion = QStringLiteral("2.1.5");
    platform::setProgramName(QStringLiteral("Admintra"));
}

void AdminTest::TearDown()
{
    FrmLDataInit_Release();
    FrmLVersion_Init();
    window.reset();
    // Comes after the window is gone, so that nothing the window did on closing is left for the
    // next test.
    LKanjaRock_Init();
    platform::setProgramName({});
    SoltenaTest::TearDown();
}

bool AdminTest::startUp(const QStringList &arguments)
{
    // The start-up builds the built-in format into empty collections, as in a fresh program.
    LSubPrt_Init();
    window = std::make_unique<FrmAdmintra>();
    // The value -1 stands for a Form_Load that returned without ending the program, so true means
    // the window is loaded. The window object is kept in either case.
    return expectEnd([&] { window->Form_Load(arguments); }) == -1;
}

bool AdminTest::restart(const QStringList &arguments)
{
    // The window goes before the database engine is reset under it. Unlike SetUp, this does not
    // reset the parameter values or the command line, so the next start-up begins with what the
    // last one left there.
    window.reset();
    FrmLDataInit_Release();
    platform::DBEngine::reset();
    LabelMdb_Init();
    LabelMdbOldVersions_Init();
    return startUp(arguments);
}

void AdminTest::writeParameterFile(const QString &name, const QString &version, const QStringList &more)
{
    QStringList lines{QStringLiteral("fixParameterVersion= ") + version};
    // The default database gets no line of its own: version 2.0.2 with .\Label_db.mdb passes on
    // just "fixParameterVersion= 2.0.2" and whatever `more` holds.
    if (database != QStringLiteral(".\\Label_db.mdb"))
        lines << QStringLiteral("FileLabelDB= ") + database;
    writeText(name, testing_support::wholeParameterFile(lines + more));
}

// An empty name means the engine cannot be used in this run, and the false result lets the test
// stop there. The program's own setting is changed together with the member so that both name the
// same database.
bool AdminTest::useEngine(Engine engine)
{
    database = EngineDatabase(engine);
    iniFileLabelDB = database;
    return !database.isEmpty();
}

void AdminTest::nameDatabaseIn(const QString &parameterFile)
{
    QStringList lines = readText(parameterFile);
    // Only a line that already begins with the key is replaced; a file without one is written back
    // with no database added.
    for (QString &line : lines)
        if (line.startsWith(QStringLiteral("FileLabelDB=")))
            line = QStringLiteral("FileLabelDB= ") + database;
    writeText(parameterFile, lines);
}

QString AdminTest::dataConfirmation(const QString &what, const QString &named) const
{
    const QString first = QStringLiteral("「データ」の") + what + QStringLiteral("を行います。");
    return named.isEmpty() ? first : first + QStringLiteral("\r\n    データベース= ") + named;
}

QString AdminTest::databaseNamed(const QString &named) const
{
    const QString location = named.isEmpty() ? database : named;
    // A server as its own naming shows it, which leaves every password out (the platform's tests).
    if (platform::isServerDatabase(location))
        return platform::databaseShownName(location);
    // ".\" is the program folder, the working folder of the test's start-up.
    QString inFolder = location;
    if (inFolder.startsWith(QStringLiteral(".\\")))
        inFolder.remove(0, 2);
    // With /tmp/t as working folder, .\sub\a.mdb becomes /tmp/t/sub/a.mdb. QDir::filePath returns
    // an absolute name as it is and does not ask whether the file exists.
    return QDir::current().filePath(inFolder.replace(u'\\', u'/'));
}

void AdminTest::writeFormatFile(const QString &name, const QString &version)
{
    const QString program = ProgramVersion;
    LSubPrt_Init();
    LSubPrt_Default_Set();
    ProgramVersion = version;
    TmpFileLabelPrtIni = name;
    const bool written = LabelPrtiniTmp_Write();
    // Put back before the assertion, because a failing ASSERT_TRUE leaves the function at once.
    ProgramVersion = program;
    LSubPrt_Init();
    ASSERT_TRUE(written);
}

// The program's own creation functions are used, so the tables have the current layout whatever
// `version` says. The database has to come first, as the tables are created in it.
void AdminTest::writeDatabase(const QString &version)
{
    const QString program = ProgramVersion;
    ProgramVersion = version;
    ASSERT_EQ(CreateLabelDB_Func(), platform::True);
    ASSERT_EQ(CreateTblKanja_Func(TableNoKanja), platform::True);
    ASSERT_EQ(CreateTblLabel01_Func(TableNoLabel01), platform::True);
    ASSERT_EQ(CreateTblLabelPrt_Func(TableNoLabelPrt), platform::True);
    ASSERT_EQ(CreateTblSystem_Func(), platform::True);
    ProgramVersion = program;
}

void AdminTest::emptyFolder()
{
    QDir folder(path({}));
    // The folder itself stays, so it remains valid as the working folder. Hidden entries are not
    // listed by this filter and are left in place.
    for (const QFileInfo &fi : folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        fi.isDir() ? QDir(fi.filePath()).removeRecursively() : QFile::remove(fi.filePath());
}

void AdminTest::startMainProgram(QProcess &program, const QString &folder)
{
    const QString soltena = path(folder.isEmpty() ? QStringLiteral("Soltena") : folder + QStringLiteral("/Soltena"));
    // QFile::copy does not overwrite and creates no folders, so the target folder must exist and a
    // second start in the same one fails here.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SOLTENA_PROGRAM), soltena));
    ASSERT_TRUE(testing_support::startProgram(program, soltena, {}, nullptr));
}

bool AdminTest::mainProgramRunning(QProcess &program, const QString &database)
{
    QElapsedTimer waited;
    waited.start();
    // The program's own mark, by its process: a hold this test process took itself is no sign of it.
    const auto marked = [&] {
        const std::vector<RunningProgram> held = RunningMarks_For(database)->held();
        return std::any_of(held.begin(), held.end(), [&](const RunningProgram &r) { return r.pid == program.processId(); });
    };
    while (!marked() && waited.elapsed() < 60000 && program.state() == QProcess::Running)
        QThread::msleep(100);
    // Asked once more because the loop also ends on the 60-second limit or the process state, not
    // just on a mark.
    const bool running = marked();
    EXPECT_TRUE(running) << program.readAllStandardError().toStdString();
    return running;
}

void AdminTest::useProgramFolder(const QString &name)
{
    ASSERT_TRUE(QDir().mkpath(path(name)));
    platform::setProgramFolder(path(name));
    // The working folder moves along with the program folder, since databaseNamed resolves
    // relative names against it.
    QDir::setCurrent(path(name));
}

void AdminTest::copyShippedFiles(const QString &folder)
{
    const QDir ship(QStringLiteral(SOLTENA_SHIP_DIR));
    const QStringList names = ship.entryList({QStringLiteral("*.org.2.1.5")}, QDir::Files);
    // Checked before copying, so a missing or additional shipped file fails the test instead of
    // giving an incomplete set.
    ASSERT_EQ(names.size(), 14);
    for (const QString &n : names)
        ASSERT_TRUE(QFile::copy(ship.filePath(n), path(folder.isEmpty() ? n : folder + u'/' + n))) << n.toStdString();
}
