#pragma once
// A backtest run in one open session: per period the filter's screen at its
// start and the closing prices of those stocks at its end, the same for a
// benchmark, then the period's figures.
#include "backtest/BacktestResult.h"
#include "backtest/ScreenChanges.h"

#include <QDate>

#include <functional>
#include <optional>

class IScreeningSession;
class TFilterModel;
struct TFilterRequest;

// The screen a backtest runs for a filter: its request as a search sends it
// (CheckFilter, refused with the same message), with CLOSINGPRICE displayed
// when the filter does not use it.
TFilterRequest BacktestScreenRequest(const TFilterModel& filter, const QDate& tradeDate);

struct TBacktestPlan {
    TFindStocksRequest Filter;                   // its TradeDate is set per period
    std::optional<TFindStocksRequest> Benchmark; // likewise
    std::vector<QDate> Dates;                    // RebalanceDates; n dates make n - 1 periods
};

struct TBacktestEvents {
    // After each period, with the periods done and their number in all.
    std::function<void(const TBacktestPeriod& period, int done, int total)> PeriodDone;
    // Asked before every call; true ends the run there.
    std::function<bool()> CancelRequested;
};

struct TBacktestRun {
    TBacktestResult Result;
    bool Cancelled = false;
    int Calls = 0; // searches made
};

// Failures of the session pass on; the periods done so far are lost with
// them, the caller's session is closed by its owner.
TBacktestRun RunBacktest(IScreeningSession& session, const TBacktestPlan& plan,
                         const TBacktestEvents& events = {});

// The filter's screen at `since` and at `at`, in this order, compared.
TScreenChanges RunComparison(IScreeningSession& session, const TFindStocksRequest& filter,
                             const QDate& since, const QDate& at);
