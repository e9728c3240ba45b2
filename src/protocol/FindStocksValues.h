#pragma once
// The FindStocks request and result as XML-RPC values, member by member in
// the order the documents carry them.
//
// Request struct: "TradeDate" (dateTime, time 0), "Columns" (one struct per
// criterion: "ColumnName", "FilterType", then by type "MinValue" "MaxValue" /
// "HigherThan" "RelativeValue" "RelativeColumn" / "ValueList" (structs of one
// "StringValue") "ValueListDataType" = 1 / "MinDate" "MaxDate"), "Symbols"
// (structs of "Country" and "Symbol").
// Result struct: "Error" false, "ColumnNames", "Results" (one array of
// strings per stock), "ResultsTruncated".
#include "protocol/FindStocks.h"
#include "support/Exception.h"

#include <memory>

class TXrStruct;

// A request of the wrong shape; the text names what is wrong ("Malformed
// request: member TradeDate is missing").
class EMalformedRequest : public Exception {
public:
    using Exception::Exception;
};

std::unique_ptr<TXrStruct> FindStocksRequestValue(const TFindStocksRequest& request);
// Numbers may come as double or, from lenient clients, as integer; "Symbols"
// may be absent; other members are ignored.  Throws EMalformedRequest.
TFindStocksRequest ReadFindStocksRequest(const TXrStruct& request);

std::unique_ptr<TXrStruct> FindStocksResultValue(const TFindStocksResult& result);
// Reads in this order: "Results" (no rows: done, nothing else is read),
// "ResultsTruncated" (absent is false), "ColumnNames", then the rows.  On a
// failure `into` keeps what was read: Truncated once known, and once the
// column names are read, every row sized to them and filled up to the cell
// that failed.  "Error" is not examined (CheckResultError).
void ReadFindStocksResult(const TXrStruct& response, TFindStocksResult& into);
TFindStocksResult ReadFindStocksResult(const TXrStruct& response);
