#pragma once
// Every company that trades on at least one snapshot day, in order of Id.
// Each of `slotCount` places on an exchange is held by one company after
// another: a company lists, trades for a random life, is taken over or
// fails, and some months later the next one lists.
#include "service/demo/DemoCalendar.h"
#include "service/demo/DemoCompany.h"

#include <vector>

std::vector<TDemoCompany> MakeDemoUniverse(std::uint64_t seed, int slotCount,
                                           const TDemoCalendar& calendar);
