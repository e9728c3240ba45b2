#pragma once
// The table of a backtest, one row per period, as the exports write it:
// row 0 the captions, then texts that scripts read in any locale (dates
// YYYY-MM-DD, numbers with "."), so the workbook export makes number cells
// of the numbers.
//
// Columns: "Start", "End", "Stocks", "Priced", "Return %", "Growth"; with a
// benchmark "Benchmark stocks", "Benchmark priced", "Benchmark return %",
// "Benchmark growth"; then "Note": "truncated" when the service cut the
// screen, "no priced stock" when the period was held as cash, each for the
// benchmark with "benchmark " before it, joined by "; ".
#include "backtest/BacktestResult.h"

#include <string>
#include <vector>

using TTextTable = std::vector<std::vector<std::string>>;

std::vector<std::string> BacktestCaptions(bool withBenchmark);
std::vector<std::string> BacktestRow(const TBacktestPeriod& period);
TTextTable BacktestTable(const TBacktestResult& result);

// A number with "." and `decimals` places whatever the locale ("-0.00" is
// written "0.00").
std::string FixedText(double value, int decimals);
