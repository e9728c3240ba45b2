#pragma once
// A search in an open session: the FindStocks call of a request and its
// answer as a result table.  The same for the window, the command line and
// anything that runs filters without a window (many dates, one session).
#include "results/ResultTable.h"

#include <QDate>

#include <exception>

class TFilterModel;
class TServiceSession;
class TXrStruct;
struct TFindStocksRequest;

// What a FindStocks answer gave.  A failure while reading the answer keeps
// what was read before it: the table holds the rows read so far once the
// column names were read.
struct TSearchOutcome {
    TResultTable Table;
    bool Truncated = false;         // the service sent only the first matches
    std::exception_ptr ReadFailure; // null when the whole answer was read

    bool NoMatch() const { return !ReadFailure && Table.Rows.empty(); }
};

// A FindStocks answer whose status was checked (CheckResultError).
TSearchOutcome ReadSearchOutcome(const TXrStruct& response);

// Sends `request` once and reads the answer.  Transport failures, faults, an
// answer of the wrong shape and the service's refusal ("Error" true) raise
// the original exception; only a failure inside the result's rows is kept in
// the outcome.
TSearchOutcome FindStocks(TServiceSession& session, const TFindStocksRequest& request);

// A filter for a trade date: its request (a filter the check refuses raises
// Exception with the check's message), the call and the whole table.  Any
// failure raises; no match is an empty table.
TResultTable RunFilter(TServiceSession& session, const TFilterModel& filter,
                       const QDate& tradeDate);
