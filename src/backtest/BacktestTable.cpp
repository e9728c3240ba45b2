#include "backtest/BacktestTable.h"

#include <charconv>

namespace {

std::string Count(int value) {
    return std::to_string(value);
}

void AddNote(std::string& note, const TPeriodOutcome& outcome, const char* prefix) {
    auto add = [&](const char* text) {
        note += (note.empty() ? "" : "; ") + std::string(prefix) + text;
    };
    if (outcome.Truncated)
        add("truncated");
    if (outcome.HeldAsCash())
        add("no priced stock");
}

} // namespace

std::string FixedText(double value, int decimals) {
    char buffer[400]; // room for any finite double in fixed form
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return {};
    std::string text(buffer, end);
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::vector<std::string> BacktestCaptions(bool withBenchmark) {
    std::vector<std::string> captions{"Start", "End", "Stocks", "Priced", "Return %", "Growth"};
    if (withBenchmark)
        captions.insert(captions.end(), {"Benchmark stocks", "Benchmark priced",
                                         "Benchmark return %", "Benchmark growth"});
    captions.push_back("Note");
    return captions;
}

std::vector<std::string> BacktestRow(const TBacktestPeriod& period) {
    std::vector<std::string> row{period.Start.toString(Qt::ISODate).toStdString(),
                                 period.End.toString(Qt::ISODate).toStdString(),
                                 Count(period.Filter.Stocks),
                                 Count(period.Filter.Priced),
                                 FixedText(period.Filter.Return * 100, 2),
                                 FixedText(period.Growth, 4)};
    std::string note;
    AddNote(note, period.Filter, "");
    if (period.Benchmark) {
        row.insert(row.end(), {Count(period.Benchmark->Stocks), Count(period.Benchmark->Priced),
                               FixedText(period.Benchmark->Return * 100, 2),
                               FixedText(period.BenchmarkGrowth, 4)});
        AddNote(note, *period.Benchmark, "benchmark ");
    }
    row.push_back(note);
    return row;
}

TTextTable BacktestTable(const TBacktestResult& result) {
    TTextTable table{BacktestCaptions(result.WithBenchmark())};
    for (const auto& period : result.Periods())
        table.push_back(BacktestRow(period));
    return table;
}
