#pragma once
// One company of the demo market: who it is and when it trades.
#include "service/demo/DemoExchange.h"

#include <cstdint>
#include <string>

enum class TDemoFate { dfListed, dfTakenOver, dfFailed };

struct TDemoCompany {
    long long Id = 0; // in order of listing
    const TDemoExchange* Exchange = nullptr;
    int Industry = 0; // index into DemoIndustryTable()
    std::string Symbol, Name;
    int FirstNode = 0;                    // its figures begin (up to five years before it lists)
    int ListNode = 0;                     // first node at which it trades
    int LastNode = 0;                     // last node at which it trades
    TDemoFate Fate = TDemoFate::dfListed; // how it leaves after LastNode
    std::uint64_t Key = 0;                // its random streams

    bool TradesAt(int node) const { return node >= ListNode && node <= LastNode; }
};
