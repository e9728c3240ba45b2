#include "service/demo/DemoPricePath.h"

#include "service/demo/DemoIndustry.h"
#include "support/Require.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Floor = 0.05;  // the lowest price the walk reaches while trading
constexpr int YearOfDays = 260; // 52 weeks of trading days

double Clamp(double v, double lo, double hi) {
    return std::min(hi, std::max(lo, v));
}

} // namespace

TDemoPricePath::TDemoPricePath(const TDemoCompany& company, const TDemoMarket& market,
                               const TDemoCalendar& calendar, std::uint64_t seed)
    : FCompany(company), FMarket(market), FCalendar(calendar),
      FDays(TDemoRandom::Stream(seed, 0x44415953ull, company.Key)), FCloses(CloseCount, 0) {
    TDemoRandom random = TDemoRandom::Stream(seed, 0x50415448ull, company.Key); // "PATH"
    const TDemoExchange& exchange = *company.Exchange;
    const TDemoIndustry& industry = DemoIndustryTable()[static_cast<std::size_t>(company.Industry)];
    bool failed = company.Fate == TDemoFate::dfFailed;

    // Where it ends.  Larger companies tend to have higher prices; the few
    // largest stand further out than a log-normal would put them.
    double zCap = random.Normal(), zPrice = random.Normal();
    FLogCapAtEnd = std::log(exchange.CapMedian) + exchange.CapSigma * zCap +
                   0.3 * std::pow(std::max(0.0, zCap - 1.5), 2);
    double logPrice =
        std::log(exchange.PriceMedian) + exchange.PriceSigma * (0.45 * zCap + 0.893 * zPrice);
    if (failed) {
        FLogCapAtEnd += std::log(0.1);
        logPrice += std::log(0.12);
    }

    // How it moves.
    double beta = Clamp(industry.Beta * random.LogNormal(1, 0.25), 0.1, 2.8);
    double volatility = exchange.Volatility * industry.Volatility *
                        Clamp(std::exp(-0.08 * (FLogCapAtEnd - std::log(2e9))), 0.6, 1.6);
    double alpha = random.Normal(0, 0.0015);
    bool venture = exchange.Venture;
    FIssuance = random.Normal(venture ? 0.07 : (industry.PayerOdds > 0.6 ? -0.01 : 0.015), 0.02);
    FDailySigma = std::sqrt(std::pow(beta * TDemoMarket::MonthlyVolatility, 2) +
                            std::pow(TDemoMarket::IndustryVolatility * industry.Volatility, 2) +
                            volatility * volatility) /
                  std::sqrt(TDemoCalendar::TradingDaysPerMonth);

    // The company's own part strays from the common one and is drawn back
    // over a few years (a random walk would spread a market's companies far
    // wider over twenty-five years than real ones spread).
    const double reversion = 0.015;
    double common = 0, own = random.Normal(0, volatility / std::sqrt(2 * reversion));
    FLog.assign(static_cast<std::size_t>(company.LastNode - company.FirstNode + 1), own);
    for (int k = company.FirstNode + 1; k <= company.LastNode; ++k) {
        double dt = calendar.StepMonths(k);
        common += beta * market.Market(k) + market.Industry(company.Industry, k) + alpha * dt;
        if (failed && k > company.LastNode - 18)
            common -= 0.06 * dt; // the slide before the end
        if (company.Fate == TDemoFate::dfTakenOver && k == company.LastNode)
            common += std::log(1.3); // the bid's premium
        own += -reversion * dt * own + volatility * std::sqrt(dt) * random.Normal();
        FLog[static_cast<std::size_t>(k - company.FirstNode)] = common + own;
    }
    double shift = logPrice - FLog.back();
    double lowest =
        *std::min_element(FLog.begin() + (company.ListNode - company.FirstNode), FLog.end());
    shift = std::max(shift, std::log(Floor) - lowest);
    for (double& value : FLog)
        value += shift;
    FSharesAtEnd = std::max(1e5, std::exp(FLogCapAtEnd - FLog.back()));
    FLogCapAtEnd = std::log(FSharesAtEnd) + FLog.back();
    // Days from a year and a month before the first snapshot on: enough for
    // its 52-week figures.
    FDailyFrom = std::max(1, calendar.FirstSnapshotNode() - 13);
}

double TDemoPricePath::NodePrice(int node) const {
    return std::exp(FLog[static_cast<std::size_t>(node - FCompany.FirstNode)]);
}

double TDemoPricePath::NodeReturn(int node) const {
    if (node <= FCompany.FirstNode)
        return 0;
    std::size_t i = static_cast<std::size_t>(node - FCompany.FirstNode);
    return FLog[i] - FLog[i - 1];
}

double TDemoPricePath::Shares(int node) const {
    double years = static_cast<double>(FCalendar.NodeTradingDay(FCompany.LastNode) -
                                       FCalendar.NodeTradingDay(node)) /
                   261;
    return std::max(1000.0, std::round(FSharesAtEnd * std::exp(-FIssuance * years) / 1000) * 1000);
}

void TDemoPricePath::AdvanceTo(int node) {
    if (node < FDailyFrom || node <= FCompany.FirstNode)
        return;
    long long from = FCalendar.NodeTradingDay(node - 1), to = FCalendar.NodeTradingDay(node);
    long long listed = FCalendar.NodeTradingDay(FCompany.ListNode);
    int n = static_cast<int>(to - from);
    if (n <= 0)
        return;
    // A Brownian bridge between the two monthly points; a month has at most
    // 23 trading days.
    Require(n <= 32, "A monthly step of the demo prices spans too many days");
    double a = FLog[static_cast<std::size_t>(node - 1 - FCompany.FirstNode)];
    double b = FLog[static_cast<std::size_t>(node - FCompany.FirstNode)];
    double walk[32], sum = 0;
    for (int j = 0; j < n; ++j)
        walk[j] = sum += FDailySigma * FDays.Normal();
    for (int j = 1; j <= n; ++j) {
        long long day = from + j;
        double share = static_cast<double>(j) / n;
        double value = j == n ? b : a + (b - a) * share + walk[j - 1] - share * sum;
        if (day < listed)
            continue;
        int cents = static_cast<int>(std::max(1.0, std::round(std::exp(value) * 100)));
        CloseCents(day) = cents;
        if (FFirstClose < 0)
            FFirstClose = day;
    }
}

std::optional<double> TDemoPricePath::ChangeSince(long long day, int cents) const {
    if (day < FFirstClose)
        return std::nullopt;
    int then = CloseCents(day);
    return (static_cast<double>(cents) / then - 1) * 100;
}

TDemoPriceFigures TDemoPricePath::Figures(int node) const {
    long long day = FCalendar.NodeTradingDay(node);
    TDemoPriceFigures f;
    int cents = CloseCents(day);
    f.Close = cents / 100.0;
    f.DayChange = ChangeSince(day - 1, cents);
    f.MonthChange = ChangeSince(FCalendar.MonthBefore(node), cents);
    f.ThreeMonthChange = ChangeSince(FCalendar.ThreeMonthsBefore(node), cents);
    f.YearChange = ChangeSince(FCalendar.YearBefore(node), cents);
    int high = cents, low = cents;
    long long sum50 = 0, sum200 = 0;
    int n50 = 0, n200 = 0;
    for (long long d = day; d >= FFirstClose && d > day - YearOfDays; --d) {
        int c = CloseCents(d);
        high = std::max(high, c);
        low = std::min(low, c);
        if (d > day - 50) {
            sum50 += c;
            ++n50;
        }
        if (d > day - 200) {
            sum200 += c;
            ++n200;
        }
    }
    f.High52 = high / 100.0;
    f.Low52 = low / 100.0;
    f.Average50 = std::round(static_cast<double>(sum50) / n50) / 100;
    f.Average200 = std::round(static_cast<double>(sum200) / n200) / 100;
    return f;
}

std::optional<double> TDemoPricePath::Beta(int node) const {
    int from = std::max(FCompany.ListNode + 1, node - 59);
    int n = node - from + 1;
    if (n < 12)
        return std::nullopt;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int k = from; k <= node; ++k) {
        double x = FMarket.Market(k), y = NodeReturn(k);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double var = sxx - sx * sx / n;
    if (var <= 0)
        return std::nullopt;
    return (sxy - sx * sy / n) / var;
}
