#pragma once
// What the benchmark programs share: an offscreen application, a fresh program folder, a box
// responder that stops the run at the first box (a box in a benchmark is a fault, never a
// figure), the shipped files, and the patients' database at a ward's realistic size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "datastore/LtblSystem.h"
#include "platform/db/dao.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "program_folder.h"
#include "support/database_server.h"

namespace bench {

const QString Kana = QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ");

inline QString kanaName(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> length(3, 9), letter(0, static_cast<int>(Kana.size()) - 1);
    QString name;
    for (int i = length(rng); i > 0; --i)
        name += Kana[letter(rng)];
    return name;
}

// Where a benchmark's database lies: the file the shipped parameters name, or (server) a new
// database of a throwaway server started once for the run, the one the server tests use; empty
// when no server can run here.
inline QString databaseLocation(bool server)
{
    if (!server)
        return QStringLiteral(".\\Label_db.mdb");
    if (!testing_support::serverUnavailable().isEmpty())
        return {};
    return testing_support::ThrowawayServer::instance().newDatabase();
}

inline const char *engineName(bool server) { return server ? "server" : "file"; }

// The database of the current folder (iniFileLabelDB) with the system's tables, the version row
// of this program's version, and `patients` patients with their two label rows each; left open.
inline void createPatientDatabase(int patients)
{
    using namespace soltena;
    createEmptyDatabase();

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
        LtblKanja_Access(DbAccess_Insert, 0, no, {}, {}, 0);
        LabelRecord.KanjaNo = KanjaRecord.KanjaNo;
        LabelRecord.LabelSetSu = 2;
        for (LabelSetType &set : LabelRecord.Sets) {
            set = {};
            set.Shikibetsu = comment(rng) ? QStringLiteral("点滴") : QString();
            set.ComA = QStringLiteral("朝");
            set.OutputSu = 2;
        }
        for (int16_t seq = 1; seq <= 2; ++seq) {
            LtblLabel01_Record(RecordOpe_Store, seq);
            LtblLabel01_Access(DbAccess_Insert, 0, no, seq, 0, 0);
        }
    }
    if (!LabelMdbDatabase.EndBulk()) {
        std::fprintf(stderr, "the server refused a patient's row\n");
        std::abort();
    }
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

// Runs the benchmarks named on the command line in an offscreen application.
inline int run(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::setBoxResponder([](const platform::BoxCall &call) -> QVariant {
        std::fprintf(stderr, "unexpected %s \"%s\": %s\n", qPrintable(call.kind), qPrintable(call.title),
                     qPrintable(call.text));
        std::abort();
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#define SOLTENA_BENCHMARK_MAIN()                                                                                       \
    int main(int argc, char **argv) { return bench::run(argc, argv); }
