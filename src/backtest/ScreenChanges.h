#pragma once
// What changed in a screen between two dates: the stocks that entered (in the
// later answer, not in the earlier one) and those that left (the other way
// round), a stock being its country and symbol.
#include "protocol/FindStocks.h"

struct TScreenChanges {
    // First column "Change" ("entered" or "left"), then the later answer's
    // columns (the earlier one's when the later has none): the entered stocks
    // with their values of the later answer, in its order, then the left ones
    // with their values of the earlier answer, in its order.
    TFindStocksResult Table;
    int Entered = 0;
    int Left = 0;
    int Stayed = 0;
    // The service cut an answer: a stock beyond its cut is not known to have
    // entered or left.
    bool EarlierTruncated = false;
    bool LaterTruncated = false;

    bool Changed() const { return Entered > 0 || Left > 0; }
};

// Throws Exception when an answer with rows names no stock (StockKeys).
TScreenChanges CompareScreens(const TFindStocksResult& earlier, const TFindStocksResult& later);
