#pragma once
// A stock database small enough that every figure of a screen over time is
// known: four stocks and their closing prices on four month ends of 2010.
//
//            31 Jan  28 Feb  31 Mar  30 Apr
//   US AAA     10      12      16       8
//   US BBB     20      10      20      20
//   US CCC      5       -      30      30    (no price on 28 Feb)
//   CA DDD     40      44      33      33
#include <string>

// Made once per run of the test program; removed when it ends.
const std::string& TinyMarketPath();
