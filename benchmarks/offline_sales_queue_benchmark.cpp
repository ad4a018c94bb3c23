// Queuing a cash sale: the store's add() (each sale durable before the call returns) beside the
// same inserts made with the bare SQLite C API on the same kind of file, in the same run.
// Goal: the store takes at most twice the time of the bare inserts.
//
//   build/benchmarks/offline_sales_queue_benchmark [--benchmark_filter=...]
//
// The files are made in the folder named by MERCHANT_BENCH_DIR (default: the system's temporary
// folder); put it on the disk the application will use for a meaningful figure.
#include "app/data/models/record.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/preference_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kSales = 1000;

QString benchFolder()
{
    const QString chosen = qEnvironmentVariable("MERCHANT_BENCH_DIR");
    return chosen.isEmpty() ? QDir::tempPath() : chosen;
}

// A cash sale of five lines, as the selling screen queues it (about 1.6 KB of JSON).
rec::Json realisticSale(int number)
{
    rec::Json lines = rec::Json::array();
    for (int line = 0; line < 5; ++line)
        lines.push_back({{"Productid", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                         {"Name", "Riz parfumé sac 5 kg " + std::to_string(line)},
                         {"Quantity", 2},
                         {"ProductAmount", 3500.0},
                         {"IsFromPos", true},
                         {"PromoPrice", nullptr},
                         {"WithConsigne", false}});
    const std::string reference = QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0')).toStdString();
    return {{"transaction",
             {{"BeneficiaryId", "0b9d6c1e-5a43-4f57-9d0e-4c3b8f1e2a77"},
              {"Transactiontypecode", "03"},
              {"Amount", 35000.0},
              {"Reference", reference},
              {"Method", "Cash"},
              {"SalesId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
              {"Storagelocationid", "c2f1d0aa-8e7b-4d2c-b9a1-77f3e5d4c3b2"},
              {"SalesProducts", lines},
              {"TaxeCodes", rec::Json::array({"TVA18"})},
              {"IsGift", false},
              {"IsOffline", true},
              {"Referenceticket", reference}}},
            {"payment", rec::Json::object()},
            {"createdAt", "2024-03-01T14:05:09.123456"}};
}

void StoreAdd(benchmark::State& state)
{
    QTemporaryDir folder(QDir(benchFolder()).filePath(QStringLiteral("queue-bench-XXXXXX")));
    PreferenceStore::openAt(folder.filePath(QStringLiteral("preferences")));
    auto store = std::make_unique<OfflineSalesQueueRepository>(
        OfflineSalesQueueRepository::Locations{folder.filePath(QStringLiteral("store")), {}});
    QCoro::waitFor(store->init());
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rec::Json sale = realisticSale(++number);
        state.ResumeTiming();
        benchmark::DoNotOptimize(QCoro::waitFor(store->add(std::move(sale))));
    }
    state.SetItemsProcessed(state.iterations());
}

void check(int code, sqlite3* db)
{
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void BareSqliteInsert(benchmark::State& state)
{
    QTemporaryDir folder(QDir(benchFolder()).filePath(QStringLiteral("queue-bench-XXXXXX")));
    const QByteArray path = folder.filePath(QStringLiteral("bare.db")).toUtf8();
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db);
    check(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db,
                       "CREATE TABLE offline_sales_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "payload TEXT NOT NULL, created_at TEXT NOT NULL)",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO offline_sales_queue (payload, created_at) VALUES (?1, ?2)", -1, &insert,
                             nullptr),
          db);
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray payload = rec::dumpUtf8(realisticSale(++number));
        state.ResumeTiming();
        sqlite3_bind_text(insert, 1, payload.constData(), int(payload.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, "2024-03-01T14:05:09.123", -1, SQLITE_STATIC);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
        benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BareSqliteInsert)->Iterations(kSales)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreAdd)->Iterations(kSales)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
