#pragma once
// A fresh temporary program folder with the shipped files under the names the programs use,
// shared by the benchmarks and the whole-process print run.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "datastore/LtblSystem.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"

namespace bench {

// A temporary folder made the program folder and the working folder; enter() makes it so again
// when a program works in several.
class ProgramFolder {
public:
    ProgramFolder() { enter(); }
    void enter() const
    {
        QDir::setCurrent(dir_.path());
        platform::setProgramFolder(dir_.path());
    }
    QString path(const QString &name) const { return QDir(dir_.path()).filePath(name); }

private:
    QTemporaryDir dir_;
};

// The shipped files copied in under the names the programs use ("Soltena.ini", "LKa.txt", ...).
inline void installShippedFiles(const ProgramFolder &folder)
{
    const QDir ship(QStringLiteral(SOLTENA_SHIP_DIR));
    const QString suffix = QStringLiteral(".org.2.1.5");
    for (const QString &name : ship.entryList(QDir::Files)) {
        if (!name.endsWith(suffix))
            continue;
        // A plain copy: the folder is thrown away at the end, so the copies need not be made
        // durable on the disk as QFile::copy makes them (a wait for the disk per file).
        QFile source(ship.filePath(name)), target(folder.path(name.chopped(suffix.size())));
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            target.write(source.readAll()) != source.size()) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(name));
            std::abort();
        }
    }
}

// The parameters of the current folder read as the programs read them at start; false when the
// parameter file was not read.
inline bool readParameters()
{
    using namespace soltena;
    ProgramVersion = ProgramVersion_Make();
    MessageTitle_Init();
    Parameter_Values_Reset();
    Parameter_Default_Set();
    LabeliniReadMode = 0;
    return Labelini_Read();
}

// The database of the current folder (iniFileLabelDB) with the system's tables and the version
// row of this program's version, no patients; left open.
inline void createEmptyDatabase()
{
    using namespace soltena;
    LabelMdb_Init();
    LtblKanja_Init();
    LtblLabel01_Init();
    platform::Workspace workspace = platform::DBEngine::Workspaces(0);
    platform::Database db = workspace.CreateDatabase(iniFileLabelDB);
    // One transaction, so the tables are written to the disk once.
    workspace.BeginTrans();
    db.AppendTableDef(TblSystem_Definition(LabelMdbTableNames.tblSystem));
    db.AppendTableDef(TblKanja_Definition(LabelMdbTableNames.tblKanja));
    db.AppendTableDef(TblLabel01_Definition(LabelMdbTableNames.tblLabel01));
    db.AppendTableDef(TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt));
    db.Execute(QStringLiteral("INSERT INTO tblSystem (ManageNo, DataVersion) VALUES (?, ?)"),
               {SystemVersionManageNo, ProgramVersion_Make()});
    workspace.CommitTrans();
    db.Close();
    LabelMdb_Open(1);
}

// Runs `make` in a child and waits for it: what the child makes (a folder's files, a large
// database) is on disk afterwards while its memory never was this process's, so the process
// measured afterwards holds only what its own run takes. False when the child could not be
// started or did not end with status 0.
inline bool makeInChild(const std::function<void()> &make)
{
    const pid_t maker = ::fork();
    if (maker < 0)
        return false;
    if (maker == 0) {
        make();
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(maker, &status, 0) == maker && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace bench
