#pragma once
// The moves every company shares: the market's and its industry's, one a
// monthly step.  The market passes through rough levels of the North
// American market from 2001 to 2025 (late 2008 falls for everyone) and
// wanders at random between and after them; some industries have their own
// swings (oil in 2014, gold from 2011) besides a random walk.
#include "service/demo/DemoCalendar.h"

#include <cstdint>
#include <vector>

class TDemoMarket {
public:
    TDemoMarket(std::uint64_t seed, const TDemoCalendar& calendar);

    // Log returns of the step that ends at `node` (0 for the first node).
    double Market(int node) const { return FMarket[static_cast<std::size_t>(node)]; }
    double Industry(int industry, int node) const {
        return FIndustry[static_cast<std::size_t>(industry)][static_cast<std::size_t>(node)];
    }
    // Monthly volatility of the market's moves.
    static constexpr double MonthlyVolatility = 0.038;
    // Monthly volatility of an industry's own moves, times the industry's factor.
    static constexpr double IndustryVolatility = 0.022;

private:
    std::vector<double> FMarket;
    std::vector<std::vector<double>> FIndustry;
};
