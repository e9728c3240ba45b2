#pragma once
// The six exchanges of the demo market and what sets their listings apart.
#include <array>

struct TDemoExchange {
    const char* Name;
    const char* Country;
    int Weight;   // share of the listings
    bool Venture; // small and speculative companies
    // Today's price and market capitalisation: log-normal around the median.
    double PriceMedian, PriceSigma;
    double CapMedian, CapSigma;
    double Volatility;      // of a company's own monthly moves
    double YearlyDelisting; // chance of leaving the exchange in a year
    double FailedShare;     // of the delistings: failures rather than takeovers
    double MarginShift;     // added to the industry's typical margin
    double PayerFactor;     // times the industry's share of dividend payers
    double CoverageCap;     // analysts follow companies worth about this much
    double InsiderMedian;   // percent of the shares
    double InstitutionFactor;
    double ShortMedian;               // percent of the float
    double Turnover;                  // shares traded a day, as a share of those outstanding
    std::array<int, 5> SymbolLengths; // weights of symbols of 1 to 5 letters
};

const std::array<TDemoExchange, 6>& DemoExchanges();
