#pragma once
// Demo databases of the tests, benchmarks and fuzz targets, made once per
// build folder (<build>/demo-databases) and shared by all its programs.  A
// file is named after its options and a stamp of the sources that generate
// it, so a changed generator or size never serves old data; a file of the
// same options with another stamp is removed.  Programs running side by side
// make a file once: the others wait for it.
#include "service/DemoData.h"

#include <string>

// A demo market of `stockCount` stocks (default seed) up to 30 June 2026,
// the last day of every test's data.
TDemoDataOptions DemoMarketOptions(int stockCount);

// The SQLite file of `options`, made on first use.  The last day must be
// given: "today" would make other data every day.
std::string CachedDemoDatabase(const TDemoDataOptions& options);
std::string CachedDemoDatabase(int stockCount);

// The whole demo market (default size and seed) up to 30 June 2026.
const std::string& FullDemoMarket();
