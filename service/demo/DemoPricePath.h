#pragma once
// The price of one company: monthly steps made of the market's move times
// its beta, its industry's move and a move of its own that strays and is
// drawn back over a few years, filled in day by day between the monthly
// points.  Its level is set by where it ends:
// at the last day (or its last day of trading) price and market
// capitalisation follow the distributions of its exchange, and the past is
// the walk read backwards, as prices adjusted for splits would show it.
#include "service/demo/DemoCalendar.h"
#include "service/demo/DemoCompany.h"
#include "service/demo/DemoMarket.h"
#include "service/demo/DemoRandom.h"

#include <cstdint>
#include <optional>
#include <vector>

struct TDemoPriceFigures {
    double Close = 0; // in dollars, whole cents
    std::optional<double> DayChange, MonthChange, ThreeMonthChange, YearChange; // percent
    double High52 = 0, Low52 = 0, Average50 = 0, Average200 = 0;
};

class TDemoPricePath {
public:
    TDemoPricePath(const TDemoCompany& company, const TDemoMarket& market,
                   const TDemoCalendar& calendar, std::uint64_t seed);

    // The walk at a monthly point, and its log return over the step ending there.
    double NodePrice(int node) const;
    double NodeReturn(int node) const;
    // Shares outstanding at a node: they grow (or shrink) steadily towards
    // the last number.
    double Shares(int node) const;
    double LogCapAtEnd() const { return FLogCapAtEnd; }

    // The daily closes of the step that ends at `node`; called for every
    // node from the company's first to its last, in order.
    void AdvanceTo(int node);
    // At a node where the company trades.
    TDemoPriceFigures Figures(int node) const;
    // Monthly beta against the market over the last five years of trading;
    // none for less than a year.
    std::optional<double> Beta(int node) const;

private:
    static constexpr std::size_t CloseCount = 512; // over a year of trading days
    std::int32_t& CloseCents(long long day) {
        return FCloses[static_cast<std::size_t>(day) & (CloseCount - 1)];
    }
    std::int32_t CloseCents(long long day) const {
        return FCloses[static_cast<std::size_t>(day) & (CloseCount - 1)];
    }
    std::optional<double> ChangeSince(long long day, int cents) const;

    const TDemoCompany& FCompany;
    const TDemoMarket& FMarket;
    const TDemoCalendar& FCalendar;
    TDemoRandom FDays;        // the moves between the monthly points
    std::vector<double> FLog; // log price at each node from the first
    double FLogCapAtEnd = 0, FSharesAtEnd = 0, FIssuance = 0, FDailySigma = 0;
    int FDailyFrom = 0;
    // Closes in cents of the last trading days, by day modulo the size.
    std::vector<std::int32_t> FCloses;
    long long FFirstClose = -1;
};
