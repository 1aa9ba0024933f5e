// Several tasks, each a process of its own, saving, deleting and reading the same few patients of
// one shared database at once, claiming each patient through the shared lock records: on the
// server each task keeps a program folder of its own, as separate workstations do, and the claims
// meet in the server's table; on the embedded file the tasks share one lock file.
#include "support/database_server.h"
#include "support/fixture.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "platform/dao.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <set>

using namespace soltena;

namespace {

class ConcurrentPatientsTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        MessageTitle_Init();
        Parameter_Values_Reset();
        LabelMdb_Init();
        location = testing_support::testDatabaseLocation();
        if (location.isEmpty())
            GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
        // The tasks work in folders of their own: the shared file is named by its full path.
        if (!platform::isServerDatabase(location))
            location = path(QStringLiteral("Label_db.mdb"));
        platform::Database db = platform::DBEngine::Workspaces(0).CreateDatabase(location);
        db.AppendTableDef(TblSystem_Definition(LabelMdbTableNames.tblSystem));
        db.AppendTableDef(TblKanja_Definition(LabelMdbTableNames.tblKanja));
        db.AppendTableDef(TblLabel01_Definition(LabelMdbTableNames.tblLabel01));
        db.AppendTableDef(TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt));
        db.Close();
    }
    QString location;
};

struct Op {
    QString kind, no, from, to;
};

} // namespace

TEST_F(ConcurrentPatientsTest, NoSaveIsLostEveryPatientStaysWholeAndTheLockFileKeepsOneEditorAPatient)
{
    const int tasks = 6, rounds = 60, patients = 10;
    std::vector<std::unique_ptr<QProcess>> processes;
    const bool server = platform::isServerDatabase(location);
    const auto lockFile = [&](int t) {
        return server ? path(QStringLiteral("task%1/LKanjaRock.dat").arg(t)) : path(QStringLiteral("LKanjaRock.dat"));
    };
    for (int t = 0; t < tasks; ++t) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(PATIENT_TASK),
                 {path(QStringLiteral("task%1").arg(t)), location, lockFile(t),
                  t % 2 ? QStringLiteral("PC01") : QStringLiteral("PC02"), QString::number(t), path(QStringLiteral("go")),
                  QString::number(rounds), QString::number(patients)});
        ASSERT_TRUE(p->waitForStarted(10000));
        processes.push_back(std::move(p));
    }
    QElapsedTimer clock;
    clock.start();
    writeBytes(QStringLiteral("go"), "go");

    std::vector<Op> ops;
    int saves = 0, deletes = 0, reads = 0, refusals = 0;
    for (auto &p : processes) {
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        ASSERT_EQ(p->exitCode(), 0) << out.toStdString();
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
            EXPECT_NE(w.value(0), QStringLiteral("torn")) << line.toStdString();
            if (w.value(0) == u"save")
                ops.push_back({w[0], w[1], w[2], w[3]});
            else if (w.value(0) == u"delete")
                ops.push_back({w[0], w[1], w[2], QStringLiteral("-")});
            if (w.value(0) == u"done") {
                ASSERT_EQ(w.size(), 7) << line.toStdString();
                saves += w[1].toInt();
                deletes += w[2].toInt();
                reads += w[3].toInt();
                refusals += w[4].toInt();
                EXPECT_EQ(w[5], QStringLiteral("0")) << "failed saves or deletes: " << line.toStdString();
                EXPECT_EQ(w[6], QStringLiteral("0")) << "a patient granted to two update tasks: " << line.toStdString();
            }
        }
    }
    const qint64 elapsed = clock.elapsed();
    // On the server no task used a lock file of its folder.
    for (int t = 0; server && t < tasks; ++t)
        EXPECT_FALSE(QFile::exists(lockFile(t)));

    // Each stored state of a patient is the start of at most one change: two changes that began
    // from one state would have lost one of them. Every state begun from was written by a change,
    // and the state left over is the one the database holds.
    iniFileLabelDB = location;
    ASSERT_EQ(LabelMdb_Open(1), platform::True);
    for (int n = 1; n <= patients; ++n) {
        const QString no = QStringLiteral("P%1").arg(n);
        SCOPED_TRACE(no.toStdString());
        std::multiset<QString> from;
        std::set<QString> written;
        int startsFromNothing = 0, endsInNothing = 0;
        for (const Op &op : ops) {
            if (op.no != no)
                continue;
            if (op.from == u"-")
                ++startsFromNothing;
            else
                from.insert(op.from);
            if (op.to == u"-")
                ++endsInNothing;
            else
                written.insert(op.to);
        }
        for (const QString &token : from) {
            EXPECT_EQ(from.count(token), 1u) << "lost update from " << token.toStdString();
            EXPECT_EQ(written.count(token), 1u) << token.toStdString();
        }
        EXPECT_LE(startsFromNothing, 1 + endsInNothing);
        std::set<QString> left;
        for (const QString &token : written)
            if (!from.count(token))
                left.insert(token);
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(QStringLiteral("SELECT * FROM tblKanja WHERE KanjaNo = ?"), {no});
        const QString held = rs.Eof() ? QString() : platform::Trim(platform::daoText(rs.Fields(QStringLiteral("KanjaName"))));
        EXPECT_EQ(left, held.isEmpty() ? std::set<QString>{} : std::set<QString>{held});
        EXPECT_EQ(LabelMdb_PatientRows(TableNoLabel01, LabelMdbTableNames.tblLabel01, no), held.isEmpty() ? 0 : 2);
    }
    LabelMdb_Open(6);
    EXPECT_GT(saves, 0);
    EXPECT_GT(deletes, 0);
    EXPECT_GT(refusals, 0);
    const QString figures = QStringLiteral("%1 processes on %2: %3 saves, %4 deletes, %5 reads, %6 claims refused, %7 ms, lost updates 0")
                                .arg(tasks)
                                .arg(platform::isServerDatabase(location) ? QStringLiteral("the server") : QStringLiteral("the file"))
                                .arg(saves)
                                .arg(deletes)
                                .arg(reads)
                                .arg(refusals)
                                .arg(elapsed);
    RecordProperty("figures", figures.toStdString());
    std::printf("%s\n", figures.toUtf8().constData());
}
