#pragma once
// The industries of the demo market and what is typical of each.
#include <array>
#include <string>
#include <vector>

struct TDemoIndustry {
    const char* Name;
    double Weight; // share of the listings
    char Tilt;     // 'R': resources, heavier in Canada; 'T': technology and health, on NASDAQ
    double Pe;     // trailing P/E of a profitable company
    double Margin, MarginSd; // net margin
    double PriceToBook;
    double DebtEquity;
    double PayerOdds; // share of dividend payers
    double Payout;    // of earnings paid out
    double Beta;
    double Volatility;     // of the industry's and its companies' own moves, times the usual
    double Drift;          // yearly, beyond the market
    double Cyclical;       // how much margins follow the company's fortunes
    double Depreciation;   // of sales: cash flow beyond income
    double PreRevenueOdds; // of small companies that sell nothing yet
    double CashToBook;
    std::array<const char*, 3> Words; // for company names
};

const std::vector<TDemoIndustry>& DemoIndustryTable();
