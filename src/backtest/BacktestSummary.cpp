#include "backtest/BacktestSummary.h"

#include "support/TranslateText.h"

#include <algorithm>
#include <cmath>

namespace {

template <class Return, class Growth>
TReturnSummary Summarise(const std::vector<TBacktestPeriod>& periods, Return returnOf,
                         Growth growthOf) {
    TReturnSummary summary;
    summary.Total = growthOf(periods.back()) - 1;
    const qint64 days = periods.front().Start.daysTo(periods.back().End);
    const double finalGrowth = growthOf(periods.back());
    if (finalGrowth <= 0)
        summary.Annualised = -1; // a total loss stays a total loss, per year too
    else if (days <= 0)
        summary.Annualised = summary.Total;
    else
        summary.Annualised = std::pow(finalGrowth, 365.25 / double(days)) - 1;
    summary.Worst = returnOf(periods.front());
    summary.WorstStart = periods.front().Start;
    double peak = 1;
    for (const auto& period : periods) {
        if (returnOf(period) < summary.Worst) {
            summary.Worst = returnOf(period);
            summary.WorstStart = period.Start;
        }
        const double growth = growthOf(period);
        peak = std::max(peak, growth);
        summary.MaxDrawdown = std::max(summary.MaxDrawdown, 1 - growth / peak);
    }
    return summary;
}

QString Percent(double fraction, const QLocale& locale) {
    return locale.toString(fraction * 100, 'f', 2) + QStringLiteral(" %");
}

void AddLines(QStringList& lines, const QString& title, const TReturnSummary& summary,
              const QLocale& locale) {
    lines << TranslateText(QStringLiteral("%1: total return %2, annualised %3"))
                 .arg(title, Percent(summary.Total, locale), Percent(summary.Annualised, locale));
    lines << TranslateText(QStringLiteral("%1: worst period %2 (from %3), largest drawdown %4"))
                 .arg(title, Percent(summary.Worst, locale),
                      locale.toString(summary.WorstStart, QLocale::ShortFormat),
                      Percent(summary.MaxDrawdown, locale));
}

} // namespace

std::optional<TBacktestSummary> SummariseBacktest(const TBacktestResult& result) {
    const auto& periods = result.Periods();
    if (periods.empty())
        return std::nullopt;
    TBacktestSummary summary;
    summary.Periods = static_cast<int>(periods.size());
    summary.Filter = Summarise(
        periods, [](const TBacktestPeriod& p) { return p.Filter.Return; },
        [](const TBacktestPeriod& p) { return p.Growth; });
    if (result.WithBenchmark()) {
        summary.Benchmark = Summarise(
            periods, [](const TBacktestPeriod& p) { return p.Benchmark->Return; },
            [](const TBacktestPeriod& p) { return p.BenchmarkGrowth; });
        summary.PeriodsBeaten = static_cast<int>(
            std::count_if(periods.begin(), periods.end(), [](const TBacktestPeriod& p) {
                return p.Filter.Return > p.Benchmark->Return;
            }));
    }
    return summary;
}

QStringList SummaryLines(const TBacktestSummary& summary, const QLocale& locale) {
    QStringList lines;
    AddLines(lines, TranslateText(QStringLiteral("Filter")), summary.Filter, locale);
    if (summary.Benchmark) {
        AddLines(lines, TranslateText(QStringLiteral("Benchmark")), *summary.Benchmark, locale);
        lines << TranslateText(QStringLiteral("The filter beat the benchmark in %1 of %2 periods."))
                     .arg(summary.PeriodsBeaten)
                     .arg(summary.Periods);
    }
    return lines;
}
