#pragma once
// A fresh temporary program folder with the shipped files under the names the programs use, and
// its patients' database, shared by the benchmarks and the whole-process runs.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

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

// Ends a benchmark that cannot go on (a box, a row refused, a figure that would measure nothing)
// with status 1, through exit: the throwaway server a run started is stopped and its folder
// removed as at a run's normal end.
[[noreturn]] inline void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::fflush(nullptr);
    std::exit(1);
}

const QString Kana = QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ");

inline QString kanaName(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> length(3, 9), letter(0, static_cast<int>(Kana.size()) - 1);
    QString name;
    for (int i = length(rng); i > 0; --i)
        name += Kana[letter(rng)];
    return name;
}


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
            target.write(source.readAll()) != source.size())
            fail(QStringLiteral("cannot copy ") + name);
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

// The patients of a benchmark's database: `full`, or a thousandth of it (at least 10) when
// SOLTENA_BENCH_SMALLEST is set, as the tests run every benchmark once, in seconds.
inline int patientsAtSize(int full)
{
    return qEnvironmentVariableIsSet("SOLTENA_BENCH_SMALLEST") ? std::max(10, full / 1000) : full;
}

// The database of the current folder (iniFileLabelDB) with the system's tables and the version
// row of `version` (this program's when empty), no patients; left open.
inline void createEmptyDatabase(const QString &version = {})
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
               {SystemVersionManageNo, version.isEmpty() ? ProgramVersion_Make() : version});
    workspace.CommitTrans();
    db.Close();
    LabelMdb_Open(1);
}

// The database of the current folder (iniFileLabelDB) with the system's tables, the version row
// of `version` (this program's when empty), and `patients` patients with their two label rows
// each, stored by the system's own table routines as a clerk's saves store them; left open.
// `patient`, when given, sees each patient's record and label sets just before they are stored.
inline void createPatientDatabase(int patients, const QString &version = {}, const std::function<void(int)> &patient = {})
{
    using namespace soltena;
    createEmptyDatabase(version);

    std::mt19937 rng(42);
    std::uniform_int_distribution<int> section(1, 20), room(1, 30), day(0, 730), comment(0, 3);
    const QDateTime today(QDate::currentDate(), QTime(10, 0));
    LabelMdb_BeginTrans();
    // A server takes the rows by one copy of many, as a version-up sends them.
    LabelMdbDatabase.BeginBulk();
    for (int n = 1; n <= patients; ++n) {
        LtblKanja_Record(RecordOpe_Clear);
        QString no = QString::number(n);
        KanjaRecord.KanjaNo = KanjaNo_Edit(no, 0);
        KanjaRecord.KanjaKanaName = kanaName(rng);
        KanjaRecord.KanjaName = QStringLiteral("患者%1").arg(n);
        KanjaRecord.BumonCode = QStringLiteral("NS%1").arg(section(rng), 2, 10, QLatin1Char('0'));
        KanjaRecord.HeyaNo = QString::number(100 * (1 + room(rng) / 10) + room(rng));
        KanjaRecord.LabelLastOutputDate = today.addDays(-day(rng));
        LabelRecord.KanjaNo = KanjaRecord.KanjaNo;
        LabelRecord.LabelSetSu = 2;
        for (LabelSetType &set : LabelRecord.Sets) {
            set = {};
            set.Shikibetsu = comment(rng) ? QStringLiteral("点滴") : QString();
            set.ComA = QStringLiteral("朝");
            set.OutputSu = 2;
        }
        if (patient)
            patient(n);
        LtblKanja_Access(DbAccess_Insert, 0, no, {}, {}, 0);
        for (int16_t seq = 1; seq <= 2; ++seq) {
            LtblLabel01_Record(RecordOpe_Store, seq);
            LtblLabel01_Access(DbAccess_Insert, 0, no, seq, 0, 0);
        }
    }
    if (!LabelMdbDatabase.EndBulk())
        fail(QStringLiteral("the server refused a patient's row"));
    LabelMdb_CommitTrans();
    // A server's own upkeep goes over new rows within a minute of their coming: it takes their
    // statistics and marks the table's pages as seen by everyone, so a count can be read from an
    // index. Measured as a ward runs, after it. The throwaway server does not wait for its commits
    // to reach the disk, and pages are marked only once they have: a moment later.
    if (platform::isServerDatabase(iniFileLabelDB)) {
        QThread::sleep(1);
        LabelMdbDatabase.Execute(QStringLiteral("VACUUM ANALYZE tblKanja"));
    }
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
