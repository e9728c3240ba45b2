#pragma once
// What the demo data set covers.
#include <QDate>
#include <cstdint>

struct TDemoDataOptions {
    int StockCount = 5200;       // companies listed at any one time, roughly
    QDate FirstDay{2006, 8, 30}; // the first snapshot; one every three months after it
    QDate LastDay;               // the last snapshot; invalid: today
    std::uint64_t Seed = 20060830;
};
