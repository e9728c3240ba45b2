#pragma once
// The accounts and the followers of one company, month by month.  Sales
// grow at the company's own pace and are drawn slowly towards the market's
// valuation of the company, so that its price to sales strays from what is
// usual for it but comes back; the margin turns with its fortunes;
// book value, cash and debt move with the balance sheet; the dividend is
// raised once a year towards a share of earnings and cut only when earnings
// collapse.
#include "service/demo/DemoCalendar.h"
#include "service/demo/DemoCompany.h"
#include "service/demo/DemoPricePath.h"
#include "service/demo/DemoRandom.h"

#include <cstdint>
#include <optional>
#include <vector>

struct TDemoAccounts {
    double Sales = 0, Income = 0; // last twelve months, dollars
    std::optional<double> SalesYearAgo, IncomeYearAgo, SalesFiveYearsAgo, IncomeFiveYearsAgo;
    double Book = 0, Cash = 0, Debt = 0, CashFlow = 0;
    double WorkingCapital = 0;             // receivables less payables
    std::optional<double> ForwardIncome;   // analysts' estimate; none when not followed
    std::optional<double> PeHigh5, PeLow5; // of the monthly P/E of five years
    // Dividend: yearly amount per share (0: none), five years ago, and the
    // latest ex-dividend and payment dates.
    double Dividend = 0;
    std::optional<double> DividendFiveYearsAgo;
    QDate ExDividend, Payment;
    double ShortPercent = 0, InsiderPercent = 0, InstitutionPercent = 0, InsiderTrading = 0;
    double AverageVolume = 0;
    std::optional<int> Recommendation; // 0 Strong Sell .. 4 Strong Buy
};

class TDemoFundamentals {
public:
    TDemoFundamentals(const TDemoCompany& company, const TDemoPricePath& path,
                      const TDemoCalendar& calendar, std::uint64_t seed);

    // The month that ends at `node`; called for every node from the
    // company's first to its last, in order.
    void AdvanceTo(int node);
    // The figures at a snapshot node where the company trades, for a market
    // capitalisation of `cap`.
    TDemoAccounts Accounts(int node, double cap);

private:
    double History(const std::vector<double>& ring, int monthsAgo) const;
    void Record(std::vector<double>& ring, double value) const;
    double LogReturn(int node, int months) const;
    void SetDividendDates(const QDate& day, TDemoAccounts& a) const;

    const TDemoCompany& FCompany;
    const TDemoPricePath& FPath;
    const TDemoCalendar& FCalendar;
    TDemoRandom FRandom;
    int FNode = -1;
    bool FPreRevenue = false, FPayer = false, FZeroDebt = false;
    double FMarginNorm = 0, FPriceToSales = 0, FPriceToBook = 0, FBurnRate = 0, FSalesGrowth = 0;
    double FLogSales = 0, FMargin = 0, FLogBook = 0, FLogBurn = 0;
    double FCashToBook = 0, FCashNoise = 0, FDebtNorm = 0, FLogDebt = 0;
    double FPayout = 0, FDividend = 0;
    int FRaiseMonth = 1, FPaymentsPerYear = 4, FExDay = 1, FExOffset = 0, FPayDay = 1, FPayLag = 0;
    double FShortNorm = 0, FLogShort = 0, FInsider = 0, FInstitutionFactor = 1;
    double FCoverageCap = 0, FTurnover = 0, FOpinion = 0;
    // Monthly history of the last five years, by node modulo the size.
    std::vector<double> FSales, FIncome, FPe, FDividends;
};
