#pragma once
// The figures that sum up a backtest, and their lines for the user.
#include "backtest/BacktestResult.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

struct TReturnSummary {
    double Total = 0;      // final growth - 1
    double Annualised = 0; // (1 + Total) ^ (365.25 / days from first Start to last End) - 1
    double Worst = 0;      // the lowest period return
    QDate WorstStart;      // its start
    double MaxDrawdown =
        0; // the largest fall of Growth from an earlier peak (1 at the start), >= 0
};

struct TBacktestSummary {
    int Periods = 0;
    TReturnSummary Filter;
    std::optional<TReturnSummary> Benchmark;
    int PeriodsBeaten = 0; // periods whose filter return is above the benchmark's
};

// Nothing without periods.
std::optional<TBacktestSummary> SummariseBacktest(const TBacktestResult& result);

// The summary for standard error or a label, numbers in `locale`'s form:
// total and annualised return, worst period, largest drawdown, and with a
// benchmark the same for it and the periods beaten.
QStringList SummaryLines(const TBacktestSummary& summary, const QLocale& locale = QLocale());
