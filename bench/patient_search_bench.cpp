// Opening and searching patients in a database of 100,000 patients with their label rows:
// a patient by number (with its two label rows, as the main window reads it), the kana-name
// search and the section-and-room list, each listing its first 50 rows as the search window
// shows them first. Each on the file and (server 1) on a database server.
#include "bench_support.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"

#include <memory>

using namespace soltena;
using bench::Kana;

namespace {

const int Patients = bench::patientsAtSize(100000);

// The database of an engine, filled once for every benchmark of the run.
struct Data {
    bench::ProgramFolder folder;
    QString location;
    explicit Data(bool server)
    {
        MessageTitle_Init();
        Parameter_Values_Reset();
        location = bench::databaseLocation(server);
        if (location.isEmpty())
            return;
        iniFileLabelDB = location;
        bench::createPatientDatabase(Patients);
    }
};

// The engine's database, open; false (the benchmark skipped) when no server can run here.
bool data(benchmark::State &state, bool server)
{
    static std::unique_ptr<Data> engines[2];
    std::unique_ptr<Data> &d = engines[server];
    if (!d)
        d = std::make_unique<Data>(server);
    if (d->location.isEmpty()) {
        state.SkipWithError("no database server can run here");
        return false;
    }
    if (iniFileLabelDB != d->location) {
        LabelMdb_Open(6);
        d->folder.enter();
        iniFileLabelDB = d->location;
        LabelMdb_Open(1);
    }
    return true;
}

// Walks a list select for at most `rows` rows; gives the rows loaded.
int walk(int16_t kind, const QString &first, const QString &second, const QDateTime &date, int rows)
{
    QString text = first;
    int loaded = 0;
    int16_t r = LtblKanja_Access(DbAccess_Select, kind, text, second, date, 0);
    while (r == List_More || r == List_Last) {
        if (++loaded >= rows || r == List_Last)
            break;
        r = LtblKanja_Access(DbAccess_Select, kind, text, second, date, 1);
    }
    return loaded;
}

void BM_OpenPatientByNumber(benchmark::State &state)
{
    if (!data(state, state.range(0)))
        return;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> number(1, Patients);
    for (auto _ : state) {
        QString no = QString::number(number(rng));
        int16_t found = LtblKanja_Access(DbAccess_Select, 1, no, {}, {}, 0);
        found &= LtblLabel01_Access(DbAccess_Select, 1, no, 1, 0, 0);
        found &= LtblLabel01_Access(DbAccess_Select, 1, no, 2, 0, 0);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_OpenPatientByNumber)->ArgName("server")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// A kana-name prefix of one or two characters; the first 50 rows in Japanese order.
void BM_KanaSearchFirst50(benchmark::State &state)
{
    if (!data(state, state.range(1)))
        return;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> letter(0, static_cast<int>(Kana.size()) - 1);
    const int length = static_cast<int>(state.range(0));
    int64_t rows = 0;
    for (auto _ : state) {
        QString prefix;
        for (int i = 0; i < length; ++i)
            prefix += Kana[letter(rng)];
        rows += walk(2, prefix, {}, {}, 50);
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KanaSearchFirst50)
    ->ArgNames({"length", "server"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The kana search with a date limit of 30 days (kind 3), first 50 rows.
void BM_KanaSearchSinceFirst50(benchmark::State &state)
{
    if (!data(state, state.range(1)))
        return;
    const QDateTime since = QDateTime::currentDateTime().addDays(-30);
    int64_t rows = 0;
    for (auto _ : state)
        rows += walk(3, state.range(0) ? QStringLiteral("ｶ") : QString(), {}, since, 50);
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KanaSearchSinceFirst50)
    ->ArgNames({"name", "server"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Section and room listing (kind 4): a section, a section and room prefix, or every patient
// by section and room; first 50 rows, and the whole list of one section.
void BM_SectionRoomFirst50(benchmark::State &state)
{
    if (!data(state, state.range(1)))
        return;
    const QString sections[] = {QStringLiteral("NS05"), QStringLiteral("NS05"), QString()};
    const QString rooms[] = {QString(), QStringLiteral("2"), QString()};
    const int c = static_cast<int>(state.range(0));
    const QDateTime since = QDateTime::currentDateTime().addYears(-3);
    int64_t rows = 0;
    for (auto _ : state)
        rows += walk(4, sections[c], rooms[c], since, 50);
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SectionRoomFirst50)
    ->ArgNames({"case", "server"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_SectionWholeList(benchmark::State &state)
{
    if (!data(state, state.range(0)))
        return;
    const QDateTime since = QDateTime::currentDateTime().addYears(-3);
    int64_t rows = 0;
    for (auto _ : state)
        rows += walk(4, QStringLiteral("NS05"), QString(), since, Patients);
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SectionWholeList)->ArgName("server")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace

SOLTENA_BENCHMARK_MAIN()
