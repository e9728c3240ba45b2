#pragma once
// The rows the demo generator hands to its sink: one per stock, and one per
// stock and snapshot day with a cell for every snapshot column.
#include <array>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

struct TDemoStockRow {
    long long Id = 0;
    std::string Country, Symbol, Exchange, CompanyName, Industry;
};

// The snapshot columns, in the order of the table.
enum TDemoField : std::size_t {
    sfClosingPrice,
    sfDayChange,
    sfMonthChange,
    sfThreeMonthChange,
    sfYearChange,
    sfHigh52,
    sfLow52,
    sfAverage50,
    sfAverage200,
    sfPe,
    sfForwardPe,
    sfIndustryPe,
    sfPeHigh5,
    sfPeLow5,
    sfDividendYield,
    sfDividendGrowth5,
    sfExDividendDate,
    sfDividendDate,
    sfSales,
    sfIncome,
    sfIncomeGrowth,
    sfIncomeGrowth5,
    sfSalesGrowth5,
    sfMargin,
    sfMarketCap,
    sfShares,
    sfDebtEquity,
    sfPriceToBook,
    sfIndustryPriceToBook,
    sfPriceToSales,
    sfIndustryPriceToSales,
    sfPriceToCashFlow,
    sfIndustryPriceToCashFlow,
    sfShortPercent,
    sfNetCashToCap,
    sfCashToCap,
    sfPeg,
    sfBeta,
    sfInsiders,
    sfInstitutions,
    sfInsiderTrading,
    sfVolume,
    sfRecommendation,
    sfFieldCount
};

// Empty (SQL NULL), a number or a text.
using TDemoCell = std::variant<std::monostate, double, std::string>;

struct TDemoSnapshotRow {
    long long Day = 0; // days since 1 January 1600
    long long StockId = 0;
    std::array<TDemoCell, sfFieldCount> Cells;
};

// The column name of each field, in field order; the same names and order
// as the snapshot columns of the stock service.
const std::vector<std::string>& DemoSnapshotColumns();
