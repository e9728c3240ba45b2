#pragma once
// A stock as a search answer names it: its country and symbol, compared
// without regard to ASCII case, as the service matches them.
#include "protocol/FindStocks.h"

#include <compare>
#include <string>
#include <vector>

struct TStockKey {
    std::string Country; // upper case
    std::string Symbol;  // upper case

    TStockKey() = default;
    TStockKey(std::string_view country, std::string_view symbol);

    friend auto operator<=>(const TStockKey&, const TStockKey&) = default;
};

// Where a search answer keeps what a backtest reads.  Column names compare
// without regard to case; -1 when absent.
struct TResultColumns {
    int Country = -1;
    int Symbol = -1;
    int ClosingPrice = -1;

    static TResultColumns Of(const TFindStocksResult& result);
};

// The country and symbol of each row, in row order.  An answer without a
// COUNTRY or SYMBOL column names no stock: Exception ("The answer of
// StockService.FindStocks has no SYMBOL column.").
std::vector<TStockKey> StockKeys(const TFindStocksResult& result);
