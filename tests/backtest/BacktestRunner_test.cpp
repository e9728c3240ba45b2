#include "backtest/BacktestRunner.h"

#include "backtest/BacktestTable.h"
#include "backtest/RebalanceCalendar.h"
#include "backtest/ScreeningSession.h"
#include "model/FilterModel.h"
#include "model/FilterRequest.h"
#include "support/AppEnvironment.h"
#include "support/DayNumbers.h"
#include "support/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using R = std::vector<std::string>;

// Prices by day and symbol; a screen answers the symbols whose price at the
// day lies within the request's first criterion, a price request those asked
// for.  Every request is kept.
class TFakeSession : public IScreeningSession {
public:
    TFindStocksResult Find(const TFindStocksRequest& request) override {
        Requests.push_back(request);
        if (FailAt == static_cast<int>(Requests.size()))
            throw Exception("Service down");
        if (OnFind)
            OnFind();
        TFindStocksResult answer{{"COUNTRY", "SYMBOL", "CLOSINGPRICE"}, {}};
        for (const auto& [symbol, price] : Prices[request.TradeDate]) {
            const bool wanted =
                request.Symbols.empty()
                    ? price >= request.Criteria[0].MinValue && price <= request.Criteria[0].MaxValue
                    : std::find(request.Symbols.begin(), request.Symbols.end(),
                                TSymbolRef{"US", symbol}) != request.Symbols.end();
            if (wanted)
                answer.Rows.push_back(
                    {"US", symbol, FixedText(price, 2)}); // as the service, any locale
        }
        return answer;
    }

    std::map<int32_t, std::map<std::string, double>> Prices;
    std::vector<TFindStocksRequest> Requests;
    int FailAt = 0;
    std::function<void()> OnFind;
};

int32_t Day(int y, int m, int d) {
    return qb::QDateToDayNumber(QDate(y, m, d));
}

struct BacktestRunnerTest : ::testing::Test {
    BacktestRunnerTest() {
        // Cheap stocks (below 15) and every stock as the benchmark.
        Plan.Filter.Criteria = {TCriterion::Range("CLOSINGPRICE", 0, 15)};
        Plan.Dates = RebalanceDates({2010, 1, 31}, {2010, 4, 30}, TRebalanceEvery::Month);
        Session.Prices[Day(2010, 1, 31)] = {{"A", 10}, {"B", 20}};
        Session.Prices[Day(2010, 2, 28)] = {{"A", 12}, {"B", 10}};
        Session.Prices[Day(2010, 3, 31)] = {{"A", 16}, {"B", 20}};
        Session.Prices[Day(2010, 4, 30)] = {{"A", 8}, {"B", 20}};
    }

    TBacktestPlan Plan;
    TFakeSession Session;
};

TEST_F(BacktestRunnerTest, ScreensAtTheStartAndPricesThoseStocksAtTheEnd) {
    std::vector<int> progress;
    TBacktestEvents events;
    events.PeriodDone = [&](const TBacktestPeriod&, int done, int total) {
        progress.push_back(done * 10 + total);
    };
    const TBacktestRun run = RunBacktest(Session, Plan, events);
    EXPECT_FALSE(run.Cancelled);
    EXPECT_EQ(progress, (std::vector<int>{13, 23, 33}));

    // 31 Jan: A +20 %; 28 Feb: A and B, +33.3 % and +100 %; 31 Mar: nothing
    // below 15, no price request.
    const auto& periods = run.Result.Periods();
    ASSERT_EQ(periods.size(), 3u);
    EXPECT_EQ(periods[0].Filter.Stocks, 1);
    EXPECT_EQ(periods[0].Filter.Priced, 1);
    EXPECT_DOUBLE_EQ(periods[0].Filter.Return, 0.2);
    EXPECT_DOUBLE_EQ(periods[1].Filter.Return, (16.0 / 12 - 1 + 1.0) / 2);
    EXPECT_EQ(periods[2].Filter, (TPeriodOutcome{0, 0, 0, false}));
    EXPECT_EQ(periods[2].Start, QDate(2010, 3, 31));
    EXPECT_DOUBLE_EQ(periods[2].Growth, 1.2 * (1 + (16.0 / 12 - 1 + 1.0) / 2));

    ASSERT_EQ(run.Calls, 5);
    ASSERT_EQ(Session.Requests.size(), 5u);
    EXPECT_EQ(Session.Requests[0].TradeDate, Day(2010, 1, 31));
    EXPECT_EQ(Session.Requests[0].Criteria, Plan.Filter.Criteria);
    EXPECT_EQ(Session.Requests[1].TradeDate, Day(2010, 2, 28));
    EXPECT_EQ(Session.Requests[1].Symbols, (std::vector<TSymbolRef>{{"US", "A"}}));
    EXPECT_EQ(Session.Requests[1].Criteria,
              std::vector<TCriterion>{TCriterion::DisplayOnly("CLOSINGPRICE")});
    EXPECT_EQ(Session.Requests[4].TradeDate, Day(2010, 3, 31));
}

TEST_F(BacktestRunnerTest, TheBenchmarkRunsBesideTheFilterEachPeriod) {
    TFindStocksRequest everything;
    everything.Criteria = {TCriterion::Range("CLOSINGPRICE", 0, 1000)};
    Plan.Benchmark = everything;
    const TBacktestRun run = RunBacktest(Session, Plan);
    ASSERT_EQ(run.Result.Periods().size(), 3u);
    const TBacktestPeriod& first = run.Result.Periods()[0];
    ASSERT_TRUE(first.Benchmark);
    EXPECT_DOUBLE_EQ(first.Benchmark->Return, (0.2 - 0.5) / 2);
    EXPECT_DOUBLE_EQ(run.Result.Periods()[2].BenchmarkGrowth,
                     0.85 * (1 + (1.0 / 3 + 1) / 2) * 0.75);
    EXPECT_EQ(run.Calls, 11);
    EXPECT_EQ(Session.Requests[2].Criteria, everything.Criteria);
    EXPECT_EQ(Session.Requests[2].TradeDate, Day(2010, 1, 31));
}

TEST_F(BacktestRunnerTest, CancelEndsBeforeTheNextCallAndKeepsThePeriodsDone) {
    int done = 0;
    TBacktestEvents events;
    events.PeriodDone = [&](const TBacktestPeriod&, int, int) { ++done; };
    events.CancelRequested = [&] { return Session.Requests.size() == 3; };
    const TBacktestRun run = RunBacktest(Session, Plan, events);
    EXPECT_TRUE(run.Cancelled);
    EXPECT_EQ(run.Result.Periods().size(), 1u);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Session.Requests.size(), 3u);
}

TEST_F(BacktestRunnerTest, AFailingCallEndsTheRunWithItsError) {
    Session.FailAt = 2;
    EXPECT_THROW(RunBacktest(Session, Plan), Exception);
    EXPECT_EQ(Session.Requests.size(), 2u);
}

TEST_F(BacktestRunnerTest, ComparisonSearchesTheEarlierDateFirst) {
    const TScreenChanges changes =
        RunComparison(Session, Plan.Filter, QDate(2010, 3, 31), QDate(2010, 4, 30));
    ASSERT_EQ(Session.Requests.size(), 2u);
    EXPECT_EQ(Session.Requests[0].TradeDate, Day(2010, 3, 31));
    EXPECT_EQ(Session.Requests[1].TradeDate, Day(2010, 4, 30));
    EXPECT_EQ(changes.Table.Rows, (std::vector<R>{R{"entered", "US", "A", "8.00"}}));
}

TEST(BacktestScreenRequest, IsTheSearchWithClosingPriceDisplayed) {
    qb::SetSettingsFilePath(QStringLiteral("/nonexistent/quillbrook.ini"));
    TFilterModel filter;
    const QDate date(2012, 5, 31);
    EXPECT_EQ(BacktestScreenRequest(filter, date).Message, CheckFilter(filter, date).Message);
    EXPECT_FALSE(BacktestScreenRequest(filter, date).Request);

    filter.SetUsage(filter.IndexOf("PETRAILING12MONTHS"), fuUseFilter);
    const TFindStocksRequest plain = *CheckFilter(filter, date).Request;
    TFindStocksRequest expected = plain;
    expected.Criteria.push_back(TCriterion::DisplayOnly("CLOSINGPRICE"));
    EXPECT_EQ(BacktestScreenRequest(filter, date).Request, expected);

    filter.SetUsage(filter.IndexOf("CLOSINGPRICE"), fuUseFilter);
    EXPECT_EQ(BacktestScreenRequest(filter, date).Request, CheckFilter(filter, date).Request);
}

} // namespace
