#pragma once
// The periods of a backtest as they complete, with the growth of 1 invested
// at the first start, for the filter and for an optional benchmark.
#include "backtest/PeriodOutcome.h"

#include <QDate>

#include <optional>
#include <vector>

struct TBacktestPeriod {
    QDate Start, End;
    TPeriodOutcome Filter;
    double Growth = 1; // value at End of 1 invested at the first Start
    std::optional<TPeriodOutcome> Benchmark;
    double BenchmarkGrowth = 1;
};

class TBacktestResult {
public:
    explicit TBacktestResult(bool withBenchmark = false) : FWithBenchmark(withBenchmark) {}

    bool WithBenchmark() const { return FWithBenchmark; }
    const std::vector<TBacktestPeriod>& Periods() const { return FPeriods; }

    // The next period; its growth follows from the previous one.  A benchmark
    // outcome is kept only when the result has a benchmark.
    const TBacktestPeriod& Add(const QDate& start, const QDate& end, const TPeriodOutcome& filter,
                               const std::optional<TPeriodOutcome>& benchmark = std::nullopt);

private:
    bool FWithBenchmark;
    std::vector<TBacktestPeriod> FPeriods;
};
