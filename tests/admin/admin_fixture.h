#pragma once
// The management program's test base: every module it uses back at its start values, and the
// files of an installation written as the program writes them.
#include "support/fixture.h"
#include "support/jet3_writer.h"
#include "support/table_rows.h"
#include "engines.h"

#include <QProcess>
#include <QStringList>

#include <memory>

#include "admin/Admintra.h"
#include "admin/FrmAdmintra.h"

// Tables of the earlier engine's files: the system table holding the version row of `version`, and
// the one table of another system's database (a shop's customers).
testing_support::JetTable oldSystemTable(const QString &version);
testing_support::JetTable anotherSystemsTable();

using testing_support::rowsOf;

class AdminTest : public SoltenaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Drops the management window and everything the ended program held, as a new start of the
    // program finds it, and starts the management program again.
    bool restart(const QStringList &arguments = {});
    // Makes the management window and runs its start-up with these arguments; false when the
    // start-up ended the program.
    bool startUp(const QStringList &arguments = {});

    // A whole parameter file with its version line (and the lines given after it), the shipped
    // file's lines of the other keys following.
    void writeParameterFile(const QString &name, const QString &version, const QStringList &more = {});
    // The built-in format written as the format writer writes it, with this version.
    void writeFormatFile(const QString &name, const QString &version);
    // A database with all four tables and the version row of this version.
    void writeDatabase(const QString &version);
    // Removes everything from the test folder.
    void emptyFolder();
    // The shipped copies of the program's folder, copied into the test folder (or a folder in it).
    void copyShippedFiles(const QString &folder = {});
    // Makes the folder `name` inside the test folder the program folder and the working folder,
    // so that copies beside the program folder stay inside the test folder.
    void useProgramFolder(const QString &name);

    // Makes FileLabelDB name the engine's database, also in the parameter files the fixture
    // writes; false when no server is installed (the test skips then).
    bool useEngine(Engine engine);
    // Sets the FileLabelDB line of a parameter file of the test folder to the test's database.
    void nameDatabaseIn(const QString &parameterFile);
    // The confirmation of the data group's operation `what` (初期設定, バージョンアップ, 作成/初期化);
    // one that makes the database `named` anew names it on its second line: the file's whole path
    // in the test folder, or the server and database.
    QString dataConfirmation(const QString &what, const QString &named = {}) const;
    // How boxes name the test's database (FileLabelDB `named`, by default the test's).
    QString databaseNamed(const QString &named = {}) const;

    // The main program itself, copied into the folder (a folder of the test folder, or the test
    // folder) and started there offscreen, as the clerk starts it.
    void startMainProgram(QProcess &program, const QString &folder);
    // Whether the started main program runs on the database: its start-up took its running mark
    // (waits up to a minute).
    bool mainProgramRunning(QProcess &program, const QString &database);

    std::unique_ptr<soltena::FrmAdmintra> window;
    // FileLabelDB of the test.
    QString database = QStringLiteral(".\\Label_db.mdb");
};

// The same tests on each engine.
class AdminEngineTest : public AdminTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        if (!useEngine(GetParam()))
            GTEST_SKIP() << "no database server is installed";
    }
    bool onServer() const { return GetParam() == Engine::Server; }
};
