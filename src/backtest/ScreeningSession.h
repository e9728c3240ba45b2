#pragma once
// An open session with a stock service as screening over time needs it: one
// search after another.  Opened by whoever makes it, closed when it is
// destroyed, on every path.
#include "protocol/FindStocks.h"

class IScreeningSession {
public:
    virtual ~IScreeningSession() = default;
    // "StockService.FindStocks" in this session.  A fault, an error answer or
    // a malformed one throws Exception with its message.
    virtual TFindStocksResult Find(const TFindStocksRequest& request) = 0;
};
