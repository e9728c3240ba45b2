#include "backtest/BacktestSummary.h"
#include "backtest/BacktestTable.h"

#include "common/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TPeriodOutcome Outcome(double ret, int stocks = 2, int priced = 2, bool truncated = false) {
    return {stocks, priced, ret, truncated};
}

// Four quarters: +10 %, -20 %, cash, +50 %; the benchmark +5 % each.
TBacktestResult FourQuarters(bool benchmark) {
    TBacktestResult result(benchmark);
    const QDate dates[] = {
        {2010, 1, 31}, {2010, 4, 30}, {2010, 7, 31}, {2010, 10, 31}, {2011, 1, 31}};
    const TPeriodOutcome filter[] = {Outcome(0.10), Outcome(-0.20), Outcome(0, 3, 0, true),
                                     Outcome(0.50)};
    for (int i = 0; i < 4; ++i)
        result.Add(dates[i], dates[i + 1], filter[i],
                   benchmark ? std::optional(Outcome(0.05, 10, 9)) : std::nullopt);
    return result;
}

TEST(BacktestSummary, GrowthCompoundsFromOnePeriodAfterPeriod) {
    const TBacktestResult result = FourQuarters(true);
    const double growth[] = {1.1, 0.88, 0.88, 1.32};
    ASSERT_EQ(result.Periods().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(result.Periods()[i].Growth, growth[i]) << i;
        EXPECT_DOUBLE_EQ(result.Periods()[i].BenchmarkGrowth, std::pow(1.05, i + 1)) << i;
    }
}

TEST(BacktestSummary, TotalAnnualisedWorstDrawdownAndPeriodsBeaten) {
    const auto summary = SummariseBacktest(FourQuarters(true));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->Periods, 4);
    EXPECT_NEAR(summary->Filter.Total, 0.32, 1e-12);
    // 365 days: almost exactly one year.
    EXPECT_NEAR(summary->Filter.Annualised, std::pow(1.32, 365.25 / 365) - 1, 1e-12);
    EXPECT_DOUBLE_EQ(summary->Filter.Worst, -0.20);
    EXPECT_EQ(summary->Filter.WorstStart, QDate(2010, 4, 30));
    EXPECT_DOUBLE_EQ(summary->Filter.MaxDrawdown, 1 - 0.88 / 1.1); // 20 % from the peak
    ASSERT_TRUE(summary->Benchmark);
    EXPECT_DOUBLE_EQ(summary->Benchmark->Total, std::pow(1.05, 4) - 1);
    EXPECT_DOUBLE_EQ(summary->Benchmark->MaxDrawdown, 0);
    EXPECT_EQ(summary->PeriodsBeaten, 2);

    // A fall in the first period is a drawdown from the starting 1.
    TBacktestResult falling;
    falling.Add({2010, 1, 1}, {2011, 1, 1}, Outcome(-0.25));
    falling.Add({2011, 1, 1}, {2012, 1, 1}, Outcome(-1));
    const auto lost = SummariseBacktest(falling);
    EXPECT_DOUBLE_EQ(lost->Filter.MaxDrawdown, 1);
    EXPECT_DOUBLE_EQ(lost->Filter.Annualised, -1);
    EXPECT_FALSE(lost->Benchmark);
    EXPECT_FALSE(SummariseBacktest(TBacktestResult()));
}

TEST(BacktestSummary, LinesFollowTheUsersLocale) {
    const auto summary = SummariseBacktest(FourQuarters(true));
    const QStringList lines = SummaryLines(*summary, QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Filter: total return 32,00 %, annualised ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Filter: worst period -20,00 % (from 30.04.10")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("largest drawdown 20,00 %")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Benchmark: total return 21,55 %")))
        << lines[2].toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("The filter beat the benchmark in 2 of 4 periods."));
}

TEST(BacktestTable, IsoDatesAndPointNumbersWhateverTheLocale) {
    TScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.Ok()) << german.Missing();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TTextTable plain = BacktestTable(FourQuarters(false));
    const TTextTable withBenchmark = BacktestTable(FourQuarters(true));
    QLocale::setDefault(QLocale::c());

    using R = std::vector<std::string>;
    EXPECT_EQ(plain,
              (TTextTable{R{"Start", "End", "Stocks", "Priced", "Return %", "Growth", "Note"},
                          R{"2010-01-31", "2010-04-30", "2", "2", "10.00", "1.1000", ""},
                          R{"2010-04-30", "2010-07-31", "2", "2", "-20.00", "0.8800", ""},
                          R{"2010-07-31", "2010-10-31", "3", "0", "0.00", "0.8800",
                            "truncated; no priced stock"},
                          R{"2010-10-31", "2011-01-31", "2", "2", "50.00", "1.3200", ""}}));
    EXPECT_EQ(withBenchmark[0],
              (R{"Start", "End", "Stocks", "Priced", "Return %", "Growth", "Benchmark stocks",
                 "Benchmark priced", "Benchmark return %", "Benchmark growth", "Note"}));
    EXPECT_EQ(withBenchmark[4], (R{"2010-10-31", "2011-01-31", "2", "2", "50.00", "1.3200", "10",
                                   "9", "5.00", "1.2155", ""}));
    EXPECT_EQ(withBenchmark[3].back(), "truncated; no priced stock");

    TBacktestResult benchmarkOnly(true);
    benchmarkOnly.Add({2010, 1, 1}, {2010, 2, 1}, Outcome(0.01), Outcome(0, 4, 0, true));
    EXPECT_EQ(BacktestTable(benchmarkOnly)[1].back(),
              "benchmark truncated; benchmark no priced stock");
    EXPECT_EQ(FixedText(-0.001, 2), "0.00");
    EXPECT_EQ(FixedText(-1.005, 1), "-1.0");
}

} // namespace
