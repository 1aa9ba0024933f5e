// Clerks at several workstations, each a main program of its own (a process), opening, saving,
// deleting and reading the same few patients of one database at once through the main window:
// once with their claims meeting (one shared lock file on the embedded file, the server's table
// for workstations with a program folder each), once with no claims at all, where only the save's
// own check keeps them apart.
#include "support/database_server.h"
#include "support/fixture.h"
#include "support/system_database.h"
#include "support/task_runs.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "platform/db/dao.h"


using namespace soltena;

namespace {

class WorkstationsTest : public testing_support::SharedDatabaseTest {
protected:
    // Runs the clerks, with claims or without, and checks that every change began from the state
    // the one before it left, and that the database holds the last state written, whole.
    void clerksAtOnce(bool claims)
    {
        const bool server = platform::isServerDatabase(location);
        const int tasks = 6, rounds = 30, patients = 5;
        testing_support::TaskRuns runs;
        for (int t = 0; t < tasks; ++t) {
            const QString folder = path(QStringLiteral("ws%1").arg(t));
            const QString lockFile = !claims ? QStringLiteral("-")
                                     : server ? folder + QStringLiteral("/LKanjaRock.dat")
                                              : path(QStringLiteral("LKanjaRock.dat"));
            runs.start(QStringLiteral(CLERK_TASK),
                       {folder, location, lockFile,
                        QString::number(t), path(QStringLiteral("go")), QString::number(rounds),
                        QString::number(patients), QString::number(7919 * (t + 1))});
        }
        // Every clerk is at its window before the first one starts.
        ASSERT_TRUE(runs.await(QStringLiteral("ready"), 300000));
        qint64 elapsed = 0;
        const QStringList lines = runs.finish(path(QStringLiteral("go")), elapsed);
        ASSERT_FALSE(HasFailure());
        int saves = 0, deletes = 0, reads = 0, conflicts = 0, held = 0;
        for (const QString &line : lines) {
            const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
            if (w.value(0) != u"done")
                continue;
            ASSERT_EQ(w.size(), 6) << line.toStdString();
            saves += w[1].toInt();
            deletes += w[2].toInt();
            reads += w[3].toInt();
            conflicts += w[4].toInt();
            held += w[5].toInt();
        }
        const std::vector<testing_support::PatientChange> changes = testing_support::changesOf(lines);

        iniFileLabelDB = location;
        ASSERT_EQ(LabelMdb_Open(1), platform::True);
        int lost = 0;
        for (int n = 1; n <= patients; ++n) {
            const QString no = QString::number(n);
            SCOPED_TRACE(no.toStdString());
            const std::set<QString> left = testing_support::changesLeftOver(changes, no, lost);
            QString key = no;
            key = LabelMdb_KanjaNoKey(key);
            platform::Recordset rs =
                LabelMdbDatabase.OpenRecordset(QStringLiteral("SELECT KanjaName FROM tblKanja WHERE KanjaNo = ?"), {key});
            const QString stored = rs.Eof() ? QString() : platform::Trim(rs.Fields(QStringLiteral("KanjaName")).toString());
            EXPECT_EQ(left, stored.isEmpty() ? std::set<QString>{} : std::set<QString>{stored});
            EXPECT_EQ(LabelMdb_PatientRows(TableNoLabel01, LabelMdbTableNames.tblLabel01, no), stored.isEmpty() ? 0 : 2);
            if (stored.isEmpty()) {
                EXPECT_EQ(LabelMdb_PatientRows(TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt, no), 0);
            }
        }
        LabelMdb_Open(6);
        EXPECT_GT(saves, 0);
        EXPECT_GT(deletes, 0);
        if (claims)
            EXPECT_GT(held, 0) << "the claims never met: the run shows nothing";
        else
            EXPECT_GT(conflicts, 0) << "the clerks never met: the run shows nothing";
        const QString figures =
            QStringLiteral("%1 clerks on %2 with %3: %4 saves, %5 deletes, %6 reads, %7 refused as changed meanwhile, "
                           "%8 refused by the lock file, %9 ms, lost updates %10")
                .arg(tasks)
                .arg(server ? QStringLiteral("the server, a program folder each")
                            : QStringLiteral("the file, one shared program folder"))
                .arg(!claims ? QStringLiteral("no claims") : server ? QStringLiteral("claims in the server's table")
                                                                    : QStringLiteral("claims in the shared lock file"))
                .arg(saves)
                .arg(deletes)
                .arg(reads)
                .arg(conflicts)
                .arg(held)
                .arg(elapsed)
                .arg(lost);
        RecordProperty("figures", figures.toStdString());
        std::printf("%s\n", figures.toUtf8().constData());
    }

};

} // namespace

TEST_F(WorkstationsTest, ClerksWhoseClaimsMeetLoseNoUpdateAndLeaveEveryPatientWhole) { clerksAtOnce(true); }

TEST_F(WorkstationsTest, ClerksWithoutAnyClaimLoseNoUpdateAndLeaveEveryPatientWhole) { clerksAtOnce(false); }
