#include "backtest/PeriodOutcome.h"

#include "backtest/StockKey.h"
#include "protocol/StockServiceMethods.h"
#include "support/Exception.h"

#include <charconv>
#include <cmath>
#include <map>

namespace {

int PriceColumn(const TFindStocksResult& result) {
    const int column = TResultColumns::Of(result).ClosingPrice;
    if (column < 0 && !result.Rows.empty())
        throw Exception(std::string("The answer of ") + StockServiceMethod::FindStocks +
                        " has no CLOSINGPRICE column.");
    return column;
}

} // namespace

bool ReadPrice(const std::string& text, double& price) {
    // from_chars reads "." whatever the locale and needs the whole text.
    const char* first = text.data();
    const char* last = first + text.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(value) || value <= 0)
        return false;
    price = value;
    return true;
}

TFindStocksRequest EndPriceRequest(const TFindStocksResult& screen, int32_t endDay) {
    TFindStocksRequest request;
    request.TradeDate = endDay;
    request.Criteria.push_back(TCriterion::DisplayOnly("CLOSINGPRICE"));
    const TResultColumns columns = TResultColumns::Of(screen);
    StockKeys(screen); // fails when the screen names no stock
    for (const auto& row : screen.Rows)
        request.Symbols.push_back(
            {row.at(std::size_t(columns.Country)), row.at(std::size_t(columns.Symbol))});
    return request;
}

TPeriodOutcome MeasurePeriod(const TFindStocksResult& screen, const TFindStocksResult& endPrices) {
    TPeriodOutcome outcome;
    outcome.Stocks = static_cast<int>(screen.Rows.size());
    outcome.Truncated = screen.Truncated;
    if (screen.Rows.empty())
        return outcome;

    std::map<TStockKey, double> closing; // the first price of each stock
    const std::vector<TStockKey> endKeys = StockKeys(endPrices);
    const int endColumn = PriceColumn(endPrices);
    for (std::size_t r = 0; r < endKeys.size(); ++r) {
        double price = 0;
        if (ReadPrice(endPrices.Rows[r].at(std::size_t(endColumn)), price))
            closing.emplace(endKeys[r], price);
    }

    const std::vector<TStockKey> keys = StockKeys(screen);
    const int startColumn = PriceColumn(screen);
    double sum = 0;
    for (std::size_t r = 0; r < keys.size(); ++r) {
        double start = 0;
        const auto end = closing.find(keys[r]);
        if (end == closing.end() || !ReadPrice(screen.Rows[r].at(std::size_t(startColumn)), start))
            continue;
        sum += end->second / start - 1;
        ++outcome.Priced;
    }
    if (outcome.Priced > 0)
        outcome.Return = sum / outcome.Priced;
    return outcome;
}
