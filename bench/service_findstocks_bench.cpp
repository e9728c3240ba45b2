// Searches over the full demo universe, on each storage engine side by side
// (argument 0: SQLite, 1: PostgreSQL): server time of one FindStocks search
// with five criteria, a whole call without and with TLS, and eight clients
// at once.  The SQLite database is the build's cached full market, or the
// file $QB_BENCH_DB names (made there on first use); the PostgreSQL
// cases need $QB_BENCH_PG_URI, a database that is filled with the same data
// when it does not hold it yet.
#include "common/service/DemoDatabase.h"
#include "common/service/TestService.h"
#include "protocol/FindStocksValues.h"
#include "service/ReferenceService.h"
#include "service/StockSearch.h"
#include "service/StockService.h"
#include "service/store/PgConnection.h"
#include "service/store/Storage.h"
#include "support/DayNumbers.h"
#include "xmlrpc/BuildRequest.h"
#include "xmlrpc/Transport.h"
#include "xmlrpc/XrValues.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

TDemoDataOptions DemoOptions() {
    return DemoMarketOptions(TDemoDataOptions{}.StockCount);
}

const std::string& SqlitePath() {
    static const std::string path = [] {
        const char* given = std::getenv("QB_BENCH_DB");
        if (!given)
            return FullDemoMarket();
        if (!std::filesystem::exists(given))
            CreateDemoDatabase(given, DemoOptions());
        return std::string(given);
    }();
    return path;
}

long long Count(const std::string& database, const std::string& sql) {
    long long count = -1;
    try {
        OpenStockDatabase(database, std::chrono::seconds(60))
            ->Query(sql, {}, [&](const IStockRow& row) {
                count = row.Int(0);
                return false;
            });
    } catch (const std::exception&) {
    }
    return count;
}

// Empty when no PostgreSQL database is given.
const std::string& PostgresUri() {
    static const std::string uri = [] {
        const char* given = std::getenv("QB_BENCH_PG_URI");
        if (!given || !IsPostgresUri(given))
            return std::string();
        const std::string sql = "SELECT COUNT(*) FROM snapshots";
        if (Count(given, sql) != Count(SqlitePath(), sql))
            CreateDemoDatabase(given, DemoOptions());
        return std::string(given);
    }();
    return uri;
}

// The database of the benchmark's engine argument; false when it has none.
bool Database(benchmark::State& state, std::string& database) {
    bool postgres = state.range(0) == 1;
    state.SetLabel(postgres ? "PostgreSQL" : "SQLite");
    database = postgres ? PostgresUri() : SqlitePath();
    if (database.empty())
        state.SkipWithError("QB_BENCH_PG_URI names no PostgreSQL database");
    return !database.empty();
}

TServiceOptions Options(const std::string& database) {
    TServiceOptions options = TestServiceOptions(database);
    options.MaxRows = 2000;
    return options;
}

TFindStocksRequest FiveCriteria() {
    using C = TCriterion;
    return {qb::DateToDayNumber(2026, 1, 15),
            {C::Range("MARKETCAP", 1e8, 9999999999999), C::Range("PETRAILING12MONTHS", 0, 30),
             C::Relative("PRICE52WEEKHIGH", true, 10, "CLOSINGPRICE"),
             C::ValueList("EXCHANGE", {"NYSE", "NASDAQ", "TSX"}),
             C::DateRange("EXDIVIDENDDATE", qb::DateToDayNumber(1900, 1, 1),
                          qb::DateToDayNumber(2999, 12, 31))}};
}

void BM_SearchOnly(benchmark::State& state) {
    std::string path;
    if (!Database(state, path))
        return;
    auto database = OpenStockDatabase(path, std::chrono::seconds(15));
    TStockSearch search(*database, 2000);
    TFindStocksRequest request = FiveCriteria();
    std::size_t rows = 0;
    for (auto _ : state)
        rows = search.Find(request).Rows.size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SearchOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Server time of a whole call: read the document, search, write the answer.
void BM_FindStocksServerTime(benchmark::State& state) {
    std::string database;
    if (!Database(state, database))
        return;
    TStockService service(Options(database));
    std::string token = service.Sessions().Open("demo", "demo");
    TXrArray params;
    params.AddString(token);
    params.Add(FindStocksRequestValue(FiveCriteria()));
    std::string document = BuildRequest("StockService.FindStocks", params);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TCallOutcome outcome;
        bytes = service.Handle(document, outcome).size();
    }
    state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FindStocksServerTime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string OpenSession(std::uint16_t port) {
    TXrArray credentials;
    credentials.AddString("demo");
    credentials.AddString("demo");
    auto token = RpcCall("127.0.0.1", port, true, "StockService.OpenSession", credentials);
    return static_cast<TXrString&>(*token).Value;
}

void BM_FindStocksOverTls(benchmark::State& state) {
    std::string database;
    if (!Database(state, database))
        return;
    TReferenceService service(Options(database));
    service.Start();
    TXrArray params;
    params.AddString(OpenSession(service.Port()));
    params.Add(FindStocksRequestValue(FiveCriteria()));
    for (auto _ : state)
        RpcCall("127.0.0.1", service.Port(), true, "StockService.FindStocks", params);
}
BENCHMARK(BM_FindStocksOverTls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Eight clients, 200 searches each, all at once; every failure is counted.
void BM_EightClientsTwoHundredSearches(benchmark::State& state) {
    std::string database;
    if (!Database(state, database))
        return;
    TReferenceService service(Options(database));
    service.Start();
    std::string token = OpenSession(service.Port());
    std::atomic<int> failures{0}, done{0};
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int c = 0; c < 8; ++c)
            clients.emplace_back([&] {
                TXrArray params;
                params.AddString(token);
                params.Add(FindStocksRequestValue(FiveCriteria()));
                for (int i = 0; i < 200; ++i) {
                    try {
                        auto result = RpcCall("127.0.0.1", service.Port(), true,
                                              "StockService.FindStocks", params);
                        auto* answer = dynamic_cast<TXrStruct*>(result.get());
                        if (!answer || answer->GetBoolean("Error"))
                            ++failures;
                    } catch (const std::exception&) {
                        ++failures;
                    }
                    ++done;
                }
            });
        for (auto& client : clients)
            client.join();
    }
    state.counters["calls"] = done.load();
    state.counters["failures"] = failures.load();
}
BENCHMARK(BM_EightClientsTwoHundredSearches)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
