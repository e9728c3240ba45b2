#pragma once
// The tables of the stock database.  stocks: one row per listed stock;
// snapshots: the fields of every stock as of one day (SNAPDAY: days since
// 1 January 1600, as the protocol counts them).
#include "service/store/SqlDialect.h"

#include <string>

std::string StockSchemaSql(const TSqlDialect& dialect);

// Days since 1 January 1600 of an ISO date "yyyy-mm-dd"; -1 if invalid.
long long DayNumberOfIso(const std::string& isoDate);
// "yyyy-mm-dd" of a day number; empty outside 1600-01-01 .. 3999-12-31.
std::string IsoOfDayNumber(long long dayNumber);
