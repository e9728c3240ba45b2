#include "service/demo/DemoFundamentals.h"

#include "service/demo/DemoIndustry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t HistorySize = 64; // five years of months and this one, and more
const double None = std::numeric_limits<double>::quiet_NaN();

double Clamp(double v, double lo, double hi) {
    return std::min(hi, std::max(lo, v));
}

const TDemoIndustry& IndustryOf(const TDemoCompany& company) {
    return DemoIndustryTable()[static_cast<std::size_t>(company.Industry)];
}

} // namespace

TDemoFundamentals::TDemoFundamentals(const TDemoCompany& company, const TDemoPricePath& path,
                                     const TDemoCalendar& calendar, std::uint64_t seed)
    : FCompany(company), FPath(path), FCalendar(calendar),
      FRandom(TDemoRandom::Stream(seed, 0x41434354ull, company.Key)), // "ACCT"
      FSales(HistorySize, None), FIncome(HistorySize, None), FPe(HistorySize, None),
      FDividends(HistorySize, None) {
    const TDemoIndustry& industry = IndustryOf(company);
    const TDemoExchange& exchange = *company.Exchange;
    TDemoRandom& r = FRandom;
    bool venture = exchange.Venture, small = path.LogCapAtEnd() < std::log(3e8);
    FPreRevenue = r.Chance(industry.PreRevenueOdds * (venture ? 1.3 : (small ? 1.0 : 0.2)));
    FMarginNorm = Clamp(industry.Margin + exchange.MarginShift +
                            industry.MarginSd * (venture ? 1.5 : 1.0) * r.Normal(),
                        -2.0, 0.6);
    double pe = industry.Pe * r.LogNormal(1, 0.3);
    FPriceToSales = FMarginNorm > 0.02
                        ? pe * FMarginNorm
                        : industry.Pe * std::max(industry.Margin, 0.1) * r.LogNormal(1, 0.5);
    FPriceToBook = industry.PriceToBook * r.LogNormal(1, 0.45);
    FSalesGrowth = r.Normal(0, 0.03) / 12;
    FBurnRate = r.LogNormal(0.08, 0.5);
    FZeroDebt = r.Chance((industry.DebtEquity <= 0.3 ? 0.35 : 0.12) + (venture ? 0.25 : 0.0));
    FDebtNorm = std::log(industry.DebtEquity * r.LogNormal(1, 0.7));
    FCashToBook =
        Clamp(industry.CashToBook * r.LogNormal(1, 0.6) * (venture ? 1.5 : 1.0), 0.01, 1.5);
    double payerOdds = industry.PayerOdds * exchange.PayerFactor *
                       (FMarginNorm > 0.01 && !FPreRevenue ? 1.0 : 0.1);
    FPayer = r.Chance(std::min(0.95, payerOdds));
    FPayout = Clamp(industry.Payout * r.LogNormal(1, 0.25), 0.1, 1.5);
    FRaiseMonth = 1 + r.Below(12);
    bool canada = std::strcmp(exchange.Country, "CA") == 0;
    bool realEstate = std::strcmp(industry.Name, "Real Estate") == 0;
    FPaymentsPerYear =
        canada && (realEstate ? r.Chance(0.7) : industry.Payout >= 0.6 && r.Chance(0.3)) ? 12 : 4;
    // Ex-dividend and payment dates fall on fixed days of their months.
    FExOffset = r.Below(3);
    FExDay = 1 + r.Below(28);
    FPayDay = FExDay + 10 + r.Below(25);
    FPayLag = 0;
    if (FPayDay > 28) {
        FPayDay = std::min(28, FPayDay - 28);
        FPayLag = 1;
    }
    FShortNorm = std::log(exchange.ShortMedian * r.LogNormal(1, 0.7));
    FLogShort = FShortNorm;
    FInsider =
        Clamp(exchange.InsiderMedian * std::exp(-0.15 * (path.LogCapAtEnd() - std::log(1e9))) *
                  r.LogNormal(1, 0.8),
              0.05, 85);
    FInstitutionFactor = exchange.InstitutionFactor * r.LogNormal(1, 0.15);
    FCoverageCap = exchange.CoverageCap * r.LogNormal(1, 0.8);
    FTurnover = exchange.Turnover * r.LogNormal(1, 0.5);
    FOpinion = r.Normal();
}

double TDemoFundamentals::History(const std::vector<double>& ring, int monthsAgo) const {
    int node = FNode - monthsAgo;
    if (node < FCompany.FirstNode || monthsAgo >= static_cast<int>(HistorySize))
        return None;
    return ring[static_cast<std::size_t>(node) & (HistorySize - 1)];
}

void TDemoFundamentals::Record(std::vector<double>& ring, double value) const {
    ring[static_cast<std::size_t>(FNode) & (HistorySize - 1)] = value;
}

double TDemoFundamentals::LogReturn(int node, int months) const {
    int from = std::max(FCompany.FirstNode, node - months);
    return std::log(FPath.NodePrice(node) / FPath.NodePrice(from));
}

void TDemoFundamentals::AdvanceTo(int node) {
    const TDemoIndustry& industry = IndustryOf(FCompany);
    TDemoRandom& r = FRandom;
    int previous = FNode;
    FNode = node;
    double shares = FPath.Shares(node);
    double logCap = std::log(FPath.NodePrice(node) * shares);
    if (previous < 0) {
        FLogSales = logCap - std::log(FPriceToSales) + r.Normal(0, 0.15);
        FMargin = FMarginNorm + r.Normal(0, 0.2 * (0.01 + 0.6 * std::abs(FMarginNorm)));
        FLogBook = logCap - std::log(FPriceToBook) + r.Normal(0, 0.15);
        FLogBurn = logCap + std::log(FBurnRate);
        FLogDebt = FDebtNorm;
    } else {
        double dt = FCalendar.StepMonths(node), root = std::sqrt(dt);
        double year = Clamp(LogReturn(node, 12), -1, 1);
        bool ending = FCompany.Fate == TDemoFate::dfFailed && node > FCompany.LastNode - 24;
        FLogSales += FSalesGrowth * dt +
                     0.05 * dt * (logCap - std::log(FPriceToSales) - FLogSales) +
                     0.012 * root * r.Normal();
        // Margins swing in proportion to their size: a grocer's stays thin.
        double scale = 0.01 + 0.6 * std::abs(FMarginNorm);
        double margin =
            FMarginNorm + 0.5 * scale * industry.Cyclical * year - (ending ? 0.25 : 0.0);
        FMargin = Clamp(FMargin + 0.08 * dt * (margin - FMargin) + 0.08 * scale * root * r.Normal(),
                        -3, 0.6);
        FLogBook +=
            0.04 * dt * (logCap - std::log(FPriceToBook) - FLogBook) + 0.01 * root * r.Normal();
        FLogBurn +=
            0.05 * dt * (logCap + std::log(FBurnRate) - FLogBurn) + 0.03 * root * r.Normal();
        FCashNoise += -0.05 * dt * FCashNoise + 0.05 * root * r.Normal();
        FLogDebt += 0.03 * dt * (FDebtNorm - FLogDebt) + 0.04 * root * r.Normal() +
                    (ending ? 0.05 * dt : 0.0);
        FLogShort += 0.1 * dt * (FShortNorm - 0.5 * std::min(year, 0.0) - FLogShort) +
                     0.15 * root * r.Normal();
        FOpinion += -0.05 * dt * FOpinion + std::sqrt(0.1 * dt) * r.Normal();
    }
    double sales = FPreRevenue ? 0.0 : std::exp(FLogSales);
    double income = FPreRevenue ? -std::exp(FLogBurn) : sales * FMargin;

    // The dividend is set once a year, towards its share of earnings.
    int month = FCalendar.NodeMonth(node);
    bool newMonth = previous < 0 || FCalendar.NodeMonth(previous) != month;
    if (FPayer && (previous < 0 || (newMonth && month == FRaiseMonth))) {
        double target = FPayout * std::max(income, 0.0) / shares;
        if (previous < 0)
            FDividend = target * r.LogNormal(1, 0.15);
        else if (target > FDividend)
            FDividend += 0.4 * (target - FDividend);
        else if (target < 0.5 * FDividend)
            FDividend = 0.8 * target;
    }

    Record(FSales, sales);
    Record(FIncome, income);
    Record(FDividends, FDividend);
    Record(FPe,
           node >= FCompany.ListNode && income >= 0.01 * shares ? std::exp(logCap) / income : None);
}

void TDemoFundamentals::SetDividendDates(const QDate& day, TDemoAccounts& a) const {
    // The latest date on or before `day` of a schedule of fixed days of the
    // month, one month (monthly payers) or three months apart.
    auto latest = [&](int dayOfMonth, int monthsAfterEx) {
        for (int back = 0; back <= 3; ++back) {
            QDate month = day.addMonths(-back);
            int exMonth = (month.month() - 1 - monthsAfterEx + 12) % 12;
            if (FPaymentsPerYear == 4 && exMonth % 3 != FExOffset)
                continue;
            QDate candidate(month.year(), month.month(), dayOfMonth);
            if (candidate <= day)
                return candidate;
        }
        return QDate();
    };
    a.ExDividend = latest(FExDay, 0);
    a.Payment = latest(FPayDay, FPayLag);
}

TDemoAccounts TDemoFundamentals::Accounts(int node, double cap) {
    const TDemoIndustry& industry = IndustryOf(FCompany);
    TDemoRandom& r = FRandom;
    TDemoAccounts a;
    auto known = [](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
    a.Sales = History(FSales, 0);
    a.Income = History(FIncome, 0);
    a.SalesYearAgo = known(History(FSales, 12));
    a.IncomeYearAgo = known(History(FIncome, 12));
    a.SalesFiveYearsAgo = known(History(FSales, 60));
    a.IncomeFiveYearsAgo = known(History(FIncome, 60));
    a.Book = std::exp(FLogBook);
    a.Cash = a.Book * FCashToBook * std::exp(FCashNoise);
    a.Debt = FZeroDebt ? 0.0 : a.Book * std::exp(FLogDebt);
    a.WorkingCapital = 0.02 * a.Sales;
    a.CashFlow = FPreRevenue ? 0.9 * a.Income : a.Income + industry.Depreciation * a.Sales;

    for (int back = 0; back < 60; ++back) {
        double pe = History(FPe, back);
        if (std::isnan(pe))
            continue;
        a.PeHigh5 = std::max(a.PeHigh5.value_or(pe), pe);
        a.PeLow5 = std::min(a.PeLow5.value_or(pe), pe);
    }

    if (cap >= FCoverageCap) {
        if (FPreRevenue) {
            a.ForwardIncome = 0.9 * a.Income;
        } else {
            double growth = a.SalesYearAgo && *a.SalesYearAgo > 0
                                ? Clamp(a.Sales / *a.SalesYearAgo - 1, -0.3, 0.5)
                                : 0.0;
            double margin = FMargin + 0.35 * (FMarginNorm - FMargin) + r.Normal(0, 0.01);
            a.ForwardIncome = a.Sales * (1 + 0.6 * growth + 0.03) * margin;
        }
        double opinion = FOpinion + 0.3;
        a.Recommendation = opinion > 1.1     ? 4
                           : opinion > 0.35  ? 3
                           : opinion > -0.95 ? 2
                           : opinion > -1.6  ? 1
                                             : 0;
    }

    if (FDividend > 0) {
        a.Dividend = FDividend;
        a.DividendFiveYearsAgo = known(History(FDividends, 60));
        SetDividendDates(FCalendar.NodeDate(node), a);
    }

    double quarter = std::abs(LogReturn(node, 3)), half = LogReturn(node, 6);
    a.ShortPercent = Clamp(std::exp(FLogShort), 0, 50);
    a.InsiderPercent = FInsider;
    double followed = 1 / (1 + std::exp(-1.3 * (std::log10(cap) - 8.8)));
    a.InstitutionPercent =
        Clamp(88 * followed * FInstitutionFactor, 0, std::max(0.0, 99 - a.InsiderPercent));
    a.InsiderTrading =
        Clamp(r.Normal(-1, cap < 3e8 ? 5 : 2.5) + 10 * std::max(0.0, -half), -100, 100);
    a.AverageVolume = FPath.Shares(node) * FTurnover * (1 + 1.5 * quarter) * r.LogNormal(1, 0.25);
    return a;
}
