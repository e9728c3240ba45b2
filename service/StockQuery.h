#pragma once
// Turns a search into one parameterised SQL statement.  Only the fixed
// expressions of ServiceColumns() and fixed keywords enter the SQL text; every
// value of the request is a bound parameter.
#include "protocol/FindStocks.h"
#include "service/ServiceColumns.h"
#include "service/store/SqlDialect.h"
#include "service/store/SqlParam.h"

#include <string>
#include <vector>

struct TStockQuery {
    std::string Sql;
    std::vector<TSqlParam> Params; // in the order of their places; the snapshot day first
    std::vector<const TServiceColumn*> ResultColumns; // in result order
};

// The most bound values (bounds, list items, symbols) one search may carry.
constexpr std::size_t MaxQueryValues = 20000;
// The largest percentage of a relative criterion, far beyond any screen: the
// product with the reference then stays finite for every stored figure, on
// every engine.
constexpr double MaxRelativePercent = 1e9;

// `snapshotDay`: the snapshot to search; `limit`: rows to fetch (the caller
// asks for one more than it returns to see whether the list was cut).
// Fails with EServiceRefusal for unknown columns and malformed criteria.
TStockQuery BuildStockQuery(const TFindStocksRequest& request, long long snapshotDay, int limit,
                            const TSqlDialect& dialect);
