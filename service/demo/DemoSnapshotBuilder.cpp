#include "service/demo/DemoSnapshotBuilder.h"

#include "service/demo/DemoIndustry.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const Recommendations[] = {"Strong Sell", "Moderate Sell", "Hold", "Moderate Buy",
                                       "Strong Buy"};

double Round(double value, int decimals = 2) {
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

double Clamp(double v, double lo, double hi) {
    return std::min(hi, std::max(lo, v));
}

// Yearly growth in percent from `then` to `now` over `years`, when both are positive.
std::optional<double> Growth(double now, std::optional<double> then, double years) {
    if (!then || *then <= 0 || now <= 0)
        return std::nullopt;
    return Clamp((std::pow(now / *then, 1 / years) - 1) * 100, -10000, 10000);
}

class TRowWriter {
public:
    explicit TRowWriter(TDemoSnapshotRow& row) : FRow(row) {}
    void Number(TDemoField field, double value) { FRow.Cells[field] = value; }
    void Number(TDemoField field, std::optional<double> value) {
        if (value)
            FRow.Cells[field] = Round(*value);
    }
    void Text(TDemoField field, std::string text) { FRow.Cells[field] = std::move(text); }
    void Date(TDemoField field, const QDate& date) {
        if (date.isValid())
            FRow.Cells[field] = date.toString(Qt::ISODate).toStdString();
    }

private:
    TDemoSnapshotRow& FRow;
};

} // namespace

TDemoSnapshotRow BuildDemoSnapshot(const TDemoCompany& company, const TDemoPricePath& path,
                                   TDemoFundamentals& fundamentals, int node, long long day,
                                   TDemoIndustryShare& share) {
    TDemoSnapshotRow row;
    row.Day = day;
    row.StockId = company.Id;
    TRowWriter w(row);

    const TDemoPriceFigures price = path.Figures(node);
    const double shares = path.Shares(node);
    const double cap = std::round(price.Close * shares);
    const TDemoAccounts a = fundamentals.Accounts(node, cap);
    const double sales = std::round(a.Sales), income = std::round(a.Income);

    w.Number(sfClosingPrice, price.Close);
    w.Number(sfDayChange, price.DayChange);
    w.Number(sfMonthChange, price.MonthChange);
    w.Number(sfThreeMonthChange, price.ThreeMonthChange);
    w.Number(sfYearChange, price.YearChange);
    w.Number(sfHigh52, price.High52);
    w.Number(sfLow52, price.Low52);
    w.Number(sfAverage50, price.Average50);
    w.Number(sfAverage200, price.Average200);

    // No P/E without earnings of at least a cent a share (as reported), nor
    // beyond what the client can ask for.
    auto ratio = [](double value, double most) {
        return value > 0 && value <= most ? std::optional<double>(value) : std::nullopt;
    };
    const std::optional<double> pe =
        income >= 0.01 * shares ? ratio(cap / income, 9999999) : std::nullopt;
    w.Number(sfPe, pe);
    std::optional<double> forward;
    if (a.ForwardIncome && std::round(*a.ForwardIncome) >= 0.01 * shares)
        forward = ratio(cap / std::round(*a.ForwardIncome), 9999999);
    w.Number(sfForwardPe, forward);
    std::optional<double> high = a.PeHigh5, low = a.PeLow5;
    if (pe) {
        high = std::max(high.value_or(*pe), *pe);
        low = std::min(low.value_or(*pe), *pe);
    }
    w.Number(sfPeHigh5, high ? ratio(*high, 9999999) : std::nullopt);
    w.Number(sfPeLow5, low ? ratio(*low, 9999999) : std::nullopt);

    // Dividends: a payer has a yield of at least 0.01 % and both dates;
    // the others 0 and none.  A dividend cut shows no growth rather than a
    // negative one, as the client asks from 0 up.
    double yield = Round(a.Dividend / price.Close * 100);
    if (yield > 0 && a.ExDividend.isValid() && a.Payment.isValid()) {
        w.Number(sfDividendYield, yield);
        w.Number(sfDividendGrowth5,
                 Round(std::max(0.0, Growth(a.Dividend, a.DividendFiveYearsAgo, 5).value_or(0))));
        w.Date(sfExDividendDate, a.ExDividend);
        w.Date(sfDividendDate, a.Payment);
    } else {
        w.Number(sfDividendYield, 0.0);
        w.Number(sfDividendGrowth5, 0.0);
    }

    w.Number(sfSales, sales);
    w.Number(sfIncome, income);
    if (a.IncomeYearAgo && *a.IncomeYearAgo > 0)
        w.Number(sfIncomeGrowth,
                 std::optional(Clamp((income / *a.IncomeYearAgo - 1) * 100, -10000, 10000)));
    w.Number(sfIncomeGrowth5, Growth(income, a.IncomeFiveYearsAgo, 5));
    w.Number(sfSalesGrowth5, Growth(sales, a.SalesFiveYearsAgo, 5));
    if (sales > 0)
        w.Number(sfMargin, std::optional(Clamp(income / sales * 100, -9999999, 9999999)));
    w.Number(sfMarketCap, cap);
    w.Number(sfShares, shares);

    w.Number(sfDebtEquity, std::optional(std::min(10000.0, a.Debt / a.Book)));
    w.Number(sfPriceToBook, std::optional(std::min(1000000.0, cap / a.Book)));
    if (sales > 0)
        w.Number(sfPriceToSales, std::optional(std::min(1000000.0, cap / sales)));
    if (std::abs(std::round(a.CashFlow)) >= 0.01 * shares)
        w.Number(sfPriceToCashFlow,
                 std::optional(Clamp(cap / std::round(a.CashFlow), -1000000, 1000000)));
    w.Number(sfShortPercent, std::optional(a.ShortPercent));
    // Net cash of a company in debt is shown as none: 0.
    double netCash = std::max(0.0, a.Cash + a.WorkingCapital - a.Debt);
    w.Number(sfNetCashToCap, std::optional(std::min(1000000.0, netCash / cap * 100)));
    w.Number(sfCashToCap, std::optional(std::min(1000000.0, a.Cash / cap * 100)));
    if (pe && a.ForwardIncome && *a.ForwardIncome > income)
        w.Number(sfPeg,
                 std::optional(std::min(1000000.0, *pe / ((*a.ForwardIncome / income - 1) * 100))));
    w.Number(sfBeta, path.Beta(node));
    w.Number(sfInsiders, std::optional(a.InsiderPercent));
    w.Number(sfInstitutions, std::optional(a.InstitutionPercent));
    w.Number(sfInsiderTrading, std::optional(a.InsiderTrading));
    w.Number(sfVolume, std::round(a.AverageVolume));
    if (a.Recommendation)
        w.Text(sfRecommendation, Recommendations[*a.Recommendation]);

    share = {company.Industry, cap, income, sales, a.Book, a.CashFlow};
    return row;
}

void FillDemoIndustryAverages(std::vector<TDemoSnapshotRow>& rows,
                              const std::vector<TDemoIndustryShare>& shares) {
    struct TSums {
        double Cap[4] = {0, 0, 0, 0}, Base[4] = {0, 0, 0, 0};
    };
    std::vector<TSums> sums(DemoIndustryTable().size());
    auto bases = [](const TDemoIndustryShare& s) {
        return std::array<double, 4>{s.Income, s.Book, s.Sales, std::round(s.CashFlow)};
    };
    for (const auto& s : shares) {
        auto base = bases(s);
        for (int i = 0; i < 4; ++i)
            if (base[static_cast<std::size_t>(i)] > 0) {
                sums[static_cast<std::size_t>(s.Industry)].Cap[i] += s.Cap;
                sums[static_cast<std::size_t>(s.Industry)].Base[i] +=
                    base[static_cast<std::size_t>(i)];
            }
    }
    const TDemoField fields[4] = {sfIndustryPe, sfIndustryPriceToBook, sfIndustryPriceToSales,
                                  sfIndustryPriceToCashFlow};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TSums& sum = sums[static_cast<std::size_t>(shares[r].Industry)];
        for (int i = 0; i < 4; ++i)
            if (sum.Base[i] > 0)
                rows[r].Cells[fields[i]] = Round(sum.Cap[i] / sum.Base[i]);
    }
}
