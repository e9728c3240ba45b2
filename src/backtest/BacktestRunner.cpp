#include "backtest/BacktestRunner.h"

#include "backtest/ScreeningSession.h"
#include "model/FilterRequest.h"
#include "support/AsciiText.h"
#include "support/DayNumbers.h"

#include <algorithm>

namespace {

class TRunCancelled {};

class TPeriodMeter {
public:
    TPeriodMeter(IScreeningSession& session, const TBacktestEvents& events, int& calls)
        : FSession(session), FEvents(events), FCalls(calls) {}

    TPeriodOutcome Measure(TFindStocksRequest request, const QDate& start, const QDate& end) {
        request.TradeDate = DayNumberOf(start);
        const TFindStocksResult screen = Find(request);
        if (screen.Rows.empty())
            return MeasurePeriod(screen, {});
        return MeasurePeriod(screen, Find(EndPriceRequest(screen, DayNumberOf(end))));
    }

    TFindStocksResult Find(const TFindStocksRequest& request) {
        if (FEvents.CancelRequested && FEvents.CancelRequested())
            throw TRunCancelled();
        ++FCalls;
        return FSession.Find(request);
    }

private:
    static int32_t DayNumberOf(const QDate& date) { return qb::QDateToDayNumber(date); }

    IScreeningSession& FSession;
    const TBacktestEvents& FEvents;
    int& FCalls;
};

} // namespace

TFilterRequest BacktestScreenRequest(const TFilterModel& filter, const QDate& tradeDate) {
    TFilterRequest checked = CheckFilter(filter, tradeDate);
    if (!checked.Request)
        return checked;
    auto& criteria = checked.Request->Criteria;
    const bool priced = std::any_of(criteria.begin(), criteria.end(), [](const TCriterion& c) {
        return qb::SameAsciiText(c.ColumnName, "CLOSINGPRICE");
    });
    if (!priced)
        criteria.push_back(TCriterion::DisplayOnly("CLOSINGPRICE"));
    return checked;
}

TBacktestRun RunBacktest(IScreeningSession& session, const TBacktestPlan& plan,
                         const TBacktestEvents& events) {
    TBacktestRun run{TBacktestResult(plan.Benchmark.has_value())};
    TPeriodMeter meter(session, events, run.Calls);
    const int total = std::max(0, static_cast<int>(plan.Dates.size()) - 1);
    try {
        for (int i = 0; i < total; ++i) {
            const QDate& start = plan.Dates[std::size_t(i)];
            const QDate& end = plan.Dates[std::size_t(i) + 1];
            const TPeriodOutcome filter = meter.Measure(plan.Filter, start, end);
            std::optional<TPeriodOutcome> benchmark;
            if (plan.Benchmark)
                benchmark = meter.Measure(*plan.Benchmark, start, end);
            const TBacktestPeriod& period = run.Result.Add(start, end, filter, benchmark);
            if (events.PeriodDone)
                events.PeriodDone(period, i + 1, total);
        }
    } catch (const TRunCancelled&) {
        run.Cancelled = true;
    }
    return run;
}

TScreenChanges RunComparison(IScreeningSession& session, const TFindStocksRequest& filter,
                             const QDate& since, const QDate& at) {
    TFindStocksRequest request = filter;
    request.TradeDate = qb::QDateToDayNumber(since);
    const TFindStocksResult earlier = session.Find(request);
    request.TradeDate = qb::QDateToDayNumber(at);
    const TFindStocksResult later = session.Find(request);
    return CompareScreens(earlier, later);
}
