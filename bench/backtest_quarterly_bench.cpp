// A quarterly backtest of a five-criterion filter over the whole demo history
// (30 August 2006 to 30 June 2026, 79 periods) against the reference service
// on the full demo market, through the window's own session: wall time of the
// run and the calls it made.  The SQLite database is made on first use at
// $QB_BENCH_DB (default /tmp/quillbrook-bench-demo-20260630.sqlite).
#include "app/ServiceScreeningSession.h"
#include "backtest/BacktestRunner.h"
#include "backtest/RebalanceCalendar.h"
#include "service/DemoData.h"
#include "service/ReferenceService.h"
#include "support/DayNumbers.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

namespace {

const std::string& SqlitePath() {
    static const std::string path = [] {
        const char* given = std::getenv("QB_BENCH_DB");
        std::string p = given ? given : "/tmp/quillbrook-bench-demo-20260630.sqlite";
        if (!std::filesystem::exists(p)) {
            TDemoDataOptions options;
            options.LastDay = QDate(2026, 6, 30);
            CreateDemoDatabase(p, options);
        }
        return p;
    }();
    return path;
}

TFindStocksRequest FiveCriteria() {
    using C = TCriterion;
    return {-1,
            {C::Range("MARKETCAP", 1e8, 9999999999999), C::Range("PETRAILING12MONTHS", 0, 30),
             C::Relative("PRICE52WEEKHIGH", true, 10, "CLOSINGPRICE"),
             C::ValueList("EXCHANGE", {"NYSE", "NASDAQ", "TSX"}),
             C::DateRange("EXDIVIDENDDATE", qb::DateToDayNumber(1900, 1, 1),
                          qb::DateToDayNumber(2999, 12, 31)),
             C::DisplayOnly("CLOSINGPRICE")}};
}

void BM_QuarterlyBacktest(benchmark::State& state) {
    std::atomic<long long> calls{0};
    TServiceOptions options;
    options.DatabasePath = SqlitePath();
    options.Accounts = {DemoAccount()};
    options.LogSink = [&calls](const std::string&) { ++calls; };
    TReferenceService service(options);
    service.Start();

    TBacktestPlan plan;
    plan.Filter = FiveCriteria();
    plan.Dates = RebalanceDates({2006, 8, 30}, {2026, 6, 30}, TRebalanceEvery::Quarter);
    const TStockServiceClient client("127.0.0.1", service.Port(),
                                     TAccount{DemoAccount().UserName, DemoAccount().Password});
    long long stocks = 0;
    for (auto _ : state) {
        std::unique_ptr<TServiceScreeningSession> session = TServiceScreeningSession::Open(client);
        if (!session) {
            state.SkipWithError("no session");
            return;
        }
        const TBacktestRun run = RunBacktest(*session, plan);
        for (const auto& period : run.Result.Periods())
            stocks += period.Filter.Stocks;
        benchmark::DoNotOptimize(run.Result.Periods().back().Growth);
    }
    const double runs = double(state.iterations());
    state.counters["periods"] = double(plan.Dates.size() - 1);
    state.counters["calls"] = double(calls.load()) / runs;
    state.counters["stocks_per_period"] = double(stocks) / runs / double(plan.Dates.size() - 1);
}
BENCHMARK(BM_QuarterlyBacktest)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
