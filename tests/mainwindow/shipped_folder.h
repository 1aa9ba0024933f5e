#pragma once
// A program folder set up as system management leaves it, for the tests that run the main program
// there: the shipped parameter, format and master files under their own names, a database of the
// program's version, and the program itself started as the clerk starts it.
#include "main_fixture.h"
#include "support/desk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace main_testing {

class ShippedFolderTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        mainProgramInit();
        setProgramStarter([this](const QString &name, const QStringList &args) {
            started << (QStringList{name} + args);
            return qint64(4321);
        });
        setMciCommandDevice([](const QString &) { return 0; });
        platform::setModalRunner([](platform::Form &) {});
    }

    void TearDown() override
    {
        mainProgramRelease();
        SoltenaTest::TearDown();
    }

    void installShippedFiles(const QStringList &extraParameters = {})
    {
        const QDir ship(QStringLiteral(SOLTENA_SHIP_DIR));
        for (const QString &name : ship.entryList(QDir::Files)) {
            // The copies lose their ".org" ending; the other shipped files (the chime) keep their names.
            QString target = name;
            if (target.endsWith(QStringLiteral(".org.2.1.5")))
                target.chop(QStringLiteral(".org.2.1.5").size());
            QFile::remove(path(target));
            QFile::copy(ship.filePath(name), path(target));
        }
        if (!extraParameters.isEmpty()) {
            QStringList lines = readText(QStringLiteral("Soltena.ini"));
            lines << extraParameters;
            writeText(QStringLiteral("Soltena.ini"), lines);
        }
    }

    void createDatabase(const QString &dataVersion, bool versionRow = true)
    {
        LabelMdb_Init();
        platform::Database db =
            platform::DBEngine::Workspaces(0).CreateDatabase(QStringLiteral(".\\Label_db.mdb"));
        db.AppendTableDef(TblSystem_Definition(LabelMdbTableNames.tblSystem));
        db.AppendTableDef(TblKanja_Definition(LabelMdbTableNames.tblKanja));
        db.AppendTableDef(TblLabel01_Definition(LabelMdbTableNames.tblLabel01));
        db.AppendTableDef(TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt));
        if (versionRow)
            db.Execute(QStringLiteral("INSERT INTO tblSystem (ManageNo, DataVersion) VALUES (?, ?)"),
                       {SystemVersionManageNo, dataVersion});
        db.Close();
    }

    // Starts the main program itself in the test folder, as the clerk starts it; offscreen unless
    // a desk is given.
    void startProgram(QProcess &program, const testing_support::Desk *desk = nullptr)
    {
        if (!QFile::exists(path(QStringLiteral("Soltena")))) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(SOLTENA_PROGRAM), path(QStringLiteral("Soltena"))));
        }
        ASSERT_TRUE(testing_support::startProgram(program, path(QStringLiteral("Soltena")), {}, desk));
    }

    // Runs start-up in this process; the exit code when it ended the program, -1 when it completed.
    int startUp()
    {
        return expectEnd([] { frmMain().Form_Load(); });
    }

    QList<QStringList> started;
};

} // namespace main_testing
