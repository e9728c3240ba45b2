#pragma once
// Demo databases of the test programs, made once per build of the running
// test program: a rebuilt generator is a rebuilt program, so a database from
// an older generator is never taken for a current one.
#include "service/DemoData.h"

#include <string>

// <build>/tests/service/<name>-<stamp of this program>.sqlite; older ones of
// that name are removed.
std::string CachedDemoDatabase(const std::string& name, const TDemoDataOptions& options);

// The whole demo market (default size and seed) up to 30 June 2026.
const std::string& FullDemoMarket();
