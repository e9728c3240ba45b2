#include "backtest/BacktestResult.h"

const TBacktestPeriod& TBacktestResult::Add(const QDate& start, const QDate& end,
                                            const TPeriodOutcome& filter,
                                            const std::optional<TPeriodOutcome>& benchmark) {
    TBacktestPeriod period;
    period.Start = start;
    period.End = end;
    period.Filter = filter;
    const double growth = FPeriods.empty() ? 1 : FPeriods.back().Growth;
    period.Growth = growth * (1 + filter.Return);
    if (FWithBenchmark) {
        const TPeriodOutcome held = benchmark.value_or(TPeriodOutcome{});
        period.Benchmark = held;
        const double benchmarkGrowth = FPeriods.empty() ? 1 : FPeriods.back().BenchmarkGrowth;
        period.BenchmarkGrowth = benchmarkGrowth * (1 + held.Return);
    }
    FPeriods.push_back(period);
    return FPeriods.back();
}
