#pragma once
// Answers searches from a stock database, whichever engine holds it: the
// statement, the choice of snapshot and the text of every cell are made
// here once, so both engines answer alike.  Thread-safe.
#include "protocol/FindStocks.h"

#include <string>

class IStockDatabase;

class TStockSearch {
public:
    // Checks at once that the database holds stocks.
    TStockSearch(IStockDatabase& database, int maxRows);

    // Data as of the latest snapshot on or before the trade date; no rows
    // when the database holds none that early.  At most maxRows rows, with
    // Truncated set when more matched; cells in Windows-1252, as the
    // protocol carries them.  Refusals throw EServiceRefusal, database
    // failures Exception.
    TFindStocksResult Find(const TFindStocksRequest& request);

private:
    IStockDatabase& FDatabase;
    int FMaxRows;
};

// A result cell: numbers with the column's decimals, texts as stored, NULL
// as the empty text.
std::string FormatNumber(double value, int decimals);
