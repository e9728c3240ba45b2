#include "service/demo/DemoMarket.h"

#include "service/demo/DemoIndustry.h"
#include "service/demo/DemoRandom.h"

#include <cmath>
#include <cstring>

namespace {

// The broad North American market at the end of some months, roughly (an
// index level); between them the market wanders and meets the next one.
struct TLevel {
    int Year, Month;
    double Level;
};

const TLevel Levels[] = {
    {2001, 8, 1130},  {2002, 9, 815},   {2003, 12, 1110}, {2005, 12, 1250}, {2007, 10, 1550},
    {2008, 8, 1280},  {2009, 2, 735},   {2009, 12, 1115}, {2010, 6, 1030},  {2011, 4, 1360},
    {2011, 9, 1130},  {2012, 12, 1425}, {2013, 12, 1850}, {2014, 12, 2060}, {2015, 5, 2110},
    {2016, 2, 1930},  {2016, 12, 2240}, {2017, 12, 2670}, {2018, 9, 2910},  {2018, 12, 2500},
    {2019, 12, 3230}, {2020, 2, 2950},  {2020, 3, 2580},  {2020, 12, 3750}, {2021, 12, 4770},
    {2022, 9, 3580},  {2023, 12, 4770}, {2024, 12, 5880}, {2025, 4, 5570},  {2025, 12, 6800},
};

// An industry's own swings, beyond the market's: the whole change from the
// first to the last month, spread evenly.
struct TSwing {
    int FromYear, FromMonth, ToYear, ToMonth;
    double Change; // e.g. -0.45: down 45 %
    const char* Industries[4];
};

// clang-format off
const TSwing Swings[] = {
    {2006,  1, 2008, 12, -0.55, {"Home Builders", "Building Materials"}},
    {2007,  6, 2009,  2, -0.45, {"Banks", "Diversified Financials", "Investment Services",
                                 "Insurance"}},
    {2008,  7, 2009,  2, -0.35, {"Oil & Gas Drilling", "Oil & Gas Production", "Oil & Gas Services",
                                 "Coal"}},
    {2008,  6, 2008, 12, -0.35, {"Metals & Mining", "Steel"}},
    {2005,  9, 2011,  8,  1.10, {"Gold & Silver"}},
    {2011,  9, 2015, 12, -0.65, {"Gold & Silver"}},
    {2011,  4, 2015, 12, -0.40, {"Metals & Mining", "Steel", "Coal"}},
    {2014,  7, 2016,  1, -0.50, {"Oil & Gas Drilling", "Oil & Gas Production", "Oil & Gas Services",
                                 "Coal"}},
    {2020,  2, 2020,  4, -0.35, {"Airlines", "Hotels & Leisure", "Restaurants", "Entertainment"}},
    {2020,  1, 2020,  4, -0.40, {"Oil & Gas Drilling", "Oil & Gas Production",
                                 "Oil & Gas Services"}},
    {2021,  1, 2022,  6,  0.60, {"Oil & Gas Drilling", "Oil & Gas Production",
                                 "Oil & Gas Services"}},
    {2023,  3, 2023,  4, -0.20, {"Banks"}},
    {2023,  1, 2024,  6,  0.60, {"Semiconductors"}},
    {2024,  1, 2025, 10,  0.70, {"Gold & Silver"}},
};
// clang-format on

int MonthNumber(int year, int month) {
    return year * 12 + month - 1;
}

bool Covers(const TSwing& swing, const char* industry) {
    for (const char* name : swing.Industries)
        if (name && std::strcmp(name, industry) == 0)
            return true;
    return false;
}

// The log return a swing adds to the step ending on `date`, and whether one does.
bool SwingStep(const QDate& date, double months, const char* industry, double& step) {
    int month = MonthNumber(date.year(), date.month());
    for (const TSwing& swing : Swings) {
        int from = MonthNumber(swing.FromYear, swing.FromMonth);
        int to = MonthNumber(swing.ToYear, swing.ToMonth);
        if (month < from || month > to || !Covers(swing, industry))
            continue;
        step = std::log1p(swing.Change) / (to - from + 1) * months;
        return true;
    }
    return false;
}

// Log levels of the market, one a calendar month from `first` to `last`
// (month numbers): through the written levels where they reach, a random
// walk before and after them.
std::vector<double> MarketLevels(int first, int last, TDemoRandom& random) {
    const double calmDrift = 0.0065, volatility = TDemoMarket::MonthlyVolatility;
    std::vector<double> levels(static_cast<std::size_t>(last - first + 1));
    auto at = [&](int month) -> double& { return levels[static_cast<std::size_t>(month - first)]; };
    const int firstLevel = MonthNumber(Levels[0].Year, Levels[0].Month);
    const int lastLevel = MonthNumber(std::end(Levels)[-1].Year, std::end(Levels)[-1].Month);
    // Before the written levels: backwards from the first of them.
    double level = std::log(Levels[0].Level);
    for (int month = std::min(firstLevel, last + 1) - 1; month >= first; --month)
        at(month) = level -= calmDrift + volatility * random.Normal();
    // Between two written levels: a Brownian bridge.
    for (std::size_t i = 0; i + 1 < std::size(Levels); ++i) {
        int from = MonthNumber(Levels[i].Year, Levels[i].Month);
        int to = MonthNumber(Levels[i + 1].Year, Levels[i + 1].Month);
        double a = std::log(Levels[i].Level), b = std::log(Levels[i + 1].Level);
        std::vector<double> walk(static_cast<std::size_t>(to - from + 1), 0.0);
        for (int m = from + 1; m <= to; ++m)
            walk[static_cast<std::size_t>(m - from)] =
                walk[static_cast<std::size_t>(m - from - 1)] + volatility * random.Normal();
        for (int m = from; m <= to; ++m) {
            double share = static_cast<double>(m - from) / (to - from);
            if (m >= first && m <= last)
                at(m) = a + (b - a) * share + walk[static_cast<std::size_t>(m - from)] -
                        share * walk.back();
        }
    }
    // After them: onwards from the last.
    level = std::log(std::end(Levels)[-1].Level);
    for (int month = lastLevel + 1; month <= last; ++month) {
        level += calmDrift + volatility * random.Normal();
        if (month >= first)
            at(month) = level;
    }
    return levels;
}

} // namespace

TDemoMarket::TDemoMarket(std::uint64_t seed, const TDemoCalendar& calendar) {
    const auto& industries = DemoIndustryTable();
    TDemoRandom random = TDemoRandom::Stream(seed, 0x4D41524B4554ull); // "MARKET"
    const int nodes = calendar.NodeCount();
    auto monthOf = [&](int k) {
        return MonthNumber(calendar.NodeDate(k).year(), calendar.NodeDate(k).month());
    };
    const int first = monthOf(0), last = monthOf(nodes - 1) + 1;
    const std::vector<double> levels = MarketLevels(first, last, random);
    auto level = [&](int month) { return levels[static_cast<std::size_t>(month - first)]; };
    FMarket.assign(static_cast<std::size_t>(nodes), 0.0);
    FIndustry.assign(industries.size(), FMarket);
    for (int k = 1; k < nodes; ++k) {
        double dt = calendar.StepMonths(k), root = std::sqrt(dt);
        const QDate& date = calendar.NodeDate(k);
        // The last day, when it is off the monthly grid, takes its part of
        // the following month's move.
        int month = monthOf(k - 1) + 1;
        FMarket[static_cast<std::size_t>(k)] = calendar.OnMonthGrid(k)
                                                   ? level(monthOf(k)) - level(monthOf(k - 1))
                                                   : dt * (level(month) - level(month - 1));
        for (std::size_t j = 0; j < industries.size(); ++j) {
            const TDemoIndustry& industry = industries[j];
            double own = industry.Drift / 12 * dt +
                         IndustryVolatility * industry.Volatility * root * random.Normal();
            double swing = 0;
            if (SwingStep(date, dt, industry.Name, swing))
                own += swing;
            FIndustry[j][static_cast<std::size_t>(k)] = own;
        }
    }
}
