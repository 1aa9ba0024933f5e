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

// Runs the benchmarks named on the command line in an offscreen application.
inline int run(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::setBoxResponder([](const platform::BoxCall &call) -> QVariant {
        bench::fail(QStringLiteral("unexpected %1 \"%2\": %3").arg(call.kind, call.title, call.text));
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#define SOLTENA_BENCHMARK_MAIN()                                                                                       \
    int main(int argc, char **argv) { return bench::run(argc, argv); }
