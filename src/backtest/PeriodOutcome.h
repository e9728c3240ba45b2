#pragma once
// One period of a backtest for one filter: the stocks its screen held at the
// start, those priced at both ends, and their equal-weight return.
#include "protocol/FindStocks.h"

#include <cstdint>
#include <string>

struct TPeriodOutcome {
    int Stocks = 0;         // rows of the screen at the start
    int Priced = 0;         // of those, with a price above zero at both ends
    double Return = 0;      // mean of p1 / p0 - 1 over the priced stocks; 0 (cash) without any
    bool Truncated = false; // the service cut the screen's list

    int Dropped() const { return Stocks - Priced; }
    bool HeldAsCash() const { return Priced == 0; }

    friend bool operator==(const TPeriodOutcome&, const TPeriodOutcome&) = default;
};

// A price text as the service sends it ("12.50"): a finite number above zero
// written with "." whatever the locale; anything else (empty, "n/a", "0",
// "-3") is no price.
bool ReadPrice(const std::string& text, double& price);

// The closing prices of exactly the stocks of `screen` at `endDay`: their
// countries and symbols, and CLOSINGPRICE as the only column, display only.
// A screen without rows needs no such request: its Symbols would be empty,
// which asks for every stock.
TFindStocksRequest EndPriceRequest(const TFindStocksResult& screen, int32_t endDay);

// The period from the screen at its start (which holds CLOSINGPRICE) and the
// answer of EndPriceRequest.  A stock missing from `endPrices`, or without a
// price at either end, is dropped.  Throws Exception when an answer with rows
// lacks the columns it needs.
TPeriodOutcome MeasurePeriod(const TFindStocksResult& screen, const TFindStocksResult& endPrices);
