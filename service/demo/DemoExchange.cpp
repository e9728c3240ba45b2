#include "service/demo/DemoExchange.h"

const std::array<TDemoExchange, 6>& DemoExchanges() {
    // Name, country, weight, venture, price median and sigma, capitalisation
    // median and sigma, volatility, delisting, failed share, margin shift;
    // payer factor, coverage, insiders, institutions, short, turnover, symbol
    // lengths.
    // clang-format off
    static const std::array<TDemoExchange, 6> exchanges{{
        {"NYSE",   "US", 1500, false,   48, 0.95, 3.5e9, 1.75, 0.055, 0.030, 0.30,   0.0,
         2.2, 2e8, 2.5,  1.0, 3.0, 0.0045, {2, 20, 78, 0, 0}},
        {"AMEX",   "US",  300, false,    8,  1.0, 1.5e8,  1.3, 0.085, 0.045, 0.45, -0.04,
         1.2, 2e8, 12,  0.6, 3.0,  0.003, {0, 10, 90, 0, 0}},
        {"NASDAQ", "US", 1800, false,   24,  1.1,   9e8, 1.95, 0.075, 0.040, 0.40, -0.02,
         1.7, 2e8,  7, 0.95, 4.5,  0.007, {0, 0, 5, 95, 0}},
        {"OTC",    "US",  700, true,   2.2, 1.25, 2.5e7,  1.6,  0.13, 0.060, 0.60, -0.06,
         0.2, 1e9, 28,  0.1, 0.8, 0.0012, {0, 0, 0, 80, 20}},
        {"TSX",    "CA",  500, false,   19,  1.0,   7e8,  1.8, 0.065, 0.035, 0.35,   0.0,
         2.3, 2e8,  5,  0.6, 1.5, 0.0025, {0, 20, 60, 20, 0}},
        {"TSX-V",  "CA",  400, true,  0.95,  0.8,   2e7,  1.2,  0.12, 0.060, 0.60, -0.06,
         0.12, 1e9, 20, 0.15, 0.5, 0.0015, {0, 15, 70, 15, 0}},
    }};
    // clang-format on
    return exchanges;
}
