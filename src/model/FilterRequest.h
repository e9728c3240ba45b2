#pragma once
// The FindStocks request of a filter for a trade date, and the check before a
// search sends anything.
#include "protocol/FindStocks.h"

#include <QDate>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

class TFilterModel;

// A request, or the reason there is none (Windows-1252, for an information
// box).
struct TFilterRequest {
    std::optional<TFindStocksRequest> Request;
    std::string Message;
};

// Fields in tree order: every used field gives a criterion (display only, or
// the criterion of its kind), except SYMBOL, whose items go to Symbols.  A
// used value-list field without values gives no request but the message
// "Please select values in %s filter" ("Please add one or more value in %s
// filter" for a manual list) with its caption.
TFilterRequest BuildFindStocksRequest(const TFilterModel& filter, const QDate& tradeDate);

// BuildFindStocksRequest, and a request without criteria is refused too:
// "Please select at least one filter parameter or display column" (symbols
// alone are no search).
TFilterRequest CheckFilter(const TFilterModel& filter, const QDate& tradeDate);

// Country and symbol of a "US:IBM" item: the first two runs of characters
// other than ":", empty runs not counted; missing runs are empty.
std::pair<std::string, std::string> SplitSymbolItem(std::string_view item);
