// Several tasks, each a process of its own, saving, deleting and reading the same few patients of
// one shared database at once, claiming each patient through the shared lock records: on the
// server each task keeps a program folder of its own, as separate workstations do, and the claims
// meet in the server's table; on the embedded file the tasks share one lock file.
#include "support/database_server.h"
#include "support/fixture.h"
#include "support/system_database.h"
#include "support/task_runs.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "platform/dao.h"

#include <QFile>

using namespace soltena;

namespace {

class ConcurrentPatientsTest : public testing_support::SharedDatabaseTest {};

} // namespace

TEST_F(ConcurrentPatientsTest, NoSaveIsLostEveryPatientStaysWholeAndTheLockFileKeepsOneEditorAPatient)
{
    const int tasks = 6, rounds = 60, patients = 10;
    const bool server = platform::isServerDatabase(location);
    const auto lockFile = [&](int t) {
        return server ? path(QStringLiteral("task%1/LKanjaRock.dat").arg(t)) : path(QStringLiteral("LKanjaRock.dat"));
    };
    testing_support::TaskRuns runs;
    for (int t = 0; t < tasks; ++t)
        runs.start(QStringLiteral(PATIENT_TASK),
                   {path(QStringLiteral("task%1").arg(t)), location, lockFile(t),
                    t % 2 ? QStringLiteral("PC01") : QStringLiteral("PC02"), QString::number(t), path(QStringLiteral("go")),
                    QString::number(rounds), QString::number(patients)});
    qint64 elapsed = 0;
    const QStringList lines = runs.finish(path(QStringLiteral("go")), elapsed);
    ASSERT_FALSE(HasFailure());
    int saves = 0, deletes = 0, reads = 0, refusals = 0;
    for (const QString &line : lines) {
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        if (w.value(0) != u"done")
            continue;
        ASSERT_EQ(w.size(), 7) << line.toStdString();
        saves += w[1].toInt();
        deletes += w[2].toInt();
        reads += w[3].toInt();
        refusals += w[4].toInt();
        EXPECT_EQ(w[5], QStringLiteral("0")) << "failed saves or deletes: " << line.toStdString();
        EXPECT_EQ(w[6], QStringLiteral("0")) << "a patient granted to two update tasks: " << line.toStdString();
    }
    const std::vector<testing_support::PatientChange> changes = testing_support::changesOf(lines);
    // On the server no task used a lock file of its folder.
    for (int t = 0; server && t < tasks; ++t)
        EXPECT_FALSE(QFile::exists(lockFile(t)));

    // The state left over is the one the database holds.
    iniFileLabelDB = location;
    ASSERT_EQ(LabelMdb_Open(1), platform::True);
    int lost = 0;
    for (int n = 1; n <= patients; ++n) {
        const QString no = QStringLiteral("P%1").arg(n);
        SCOPED_TRACE(no.toStdString());
        const std::set<QString> left = testing_support::changesLeftOver(changes, no, lost);
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(QStringLiteral("SELECT * FROM tblKanja WHERE KanjaNo = ?"), {no});
        const QString held = rs.Eof() ? QString() : platform::Trim(platform::daoText(rs.Fields(QStringLiteral("KanjaName"))));
        EXPECT_EQ(left, held.isEmpty() ? std::set<QString>{} : std::set<QString>{held});
        EXPECT_EQ(LabelMdb_PatientRows(TableNoLabel01, LabelMdbTableNames.tblLabel01, no), held.isEmpty() ? 0 : 2);
    }
    LabelMdb_Open(6);
    EXPECT_GT(saves, 0);
    EXPECT_GT(deletes, 0);
    EXPECT_GT(refusals, 0);
    const QString figures = QStringLiteral("%1 processes on %2: %3 saves, %4 deletes, %5 reads, %6 claims refused, %7 ms, lost updates %8")
                                .arg(tasks)
                                .arg(platform::isServerDatabase(location) ? QStringLiteral("the server") : QStringLiteral("the file"))
                                .arg(saves)
                                .arg(deletes)
                                .arg(reads)
                                .arg(refusals)
                                .arg(elapsed)
                                .arg(lost);
    RecordProperty("figures", figures.toStdString());
    std::printf("%s\n", figures.toUtf8().constData());
}
