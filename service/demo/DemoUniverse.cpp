#include "service/demo/DemoUniverse.h"

#include "service/demo/DemoIndustry.h"
#include "service/demo/DemoRandom.h"
#include "support/Require.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

const char* const NameFirst[] = {
    "Amber",     "Arbor",     "Atlas",      "Aurora",   "Beacon",   "Birch",       "Blue Ridge",
    "Boreal",    "Bright",    "Cardinal",   "Cedar",    "Century",  "Clear",       "Coastal",
    "Copper",    "Crescent",  "Crown",      "Delta",    "Eagle",    "Eastern",     "Emerald",
    "Evergreen", "Falcon",    "First",      "Frontier", "Garnet",   "Golden",      "Granite",
    "Harbor",    "Heritage",  "Highland",   "Horizon",  "Iron",     "Juniper",     "Keystone",
    "Lakeshore", "Liberty",   "Lighthouse", "Maple",    "Meridian", "Midland",     "Monarch",
    "Northern",  "Northstar", "Oak",        "Orchard",  "Pacific",  "Pinnacle",    "Pioneer",
    "Prairie",   "Quarry",    "Redwood",    "Ridge",    "River",    "Sable",       "Sagebrush",
    "Silver",    "Sterling",  "Summit",     "Tamarack", "Titan",    "Great Lakes", "Union",
    "Valley",    "Vanguard",  "Western",    "Willow",   "Zenith",   "Apex",        "Bayview",
    "Cobalt",    "Dominion",  "Fairway",    "Glacier",  "Ironwood", "Lantern",     "Mosaic",
    "Nova",      "Onyx",      "Polaris",    "Regal",    "Sentinel", "Trident",     "Vertex"};
const char* const NameSuffix[] = {"Inc.", "Corp.", "Ltd.", "Holdings Inc.", "Group", "Co."};

int PickExchange(int slot, int slotCount) {
    // Exchanges in proportion to their weights, whatever the number of slotCount.
    const auto& exchanges = DemoExchanges();
    int total = 0;
    for (const auto& exchange : exchanges)
        total += exchange.Weight;
    int place = static_cast<int>((static_cast<long long>(slot) * total) / slotCount), e = 0;
    while (place >= exchanges[static_cast<std::size_t>(e)].Weight)
        place -= exchanges[static_cast<std::size_t>(e++)].Weight;
    return e;
}

int PickIndustry(const TDemoExchange& exchange, TDemoRandom& random) {
    const auto& industries = DemoIndustryTable();
    bool canada = std::string(exchange.Country) == "CA";
    bool venture = std::string(exchange.Name) == "TSX-V" || std::string(exchange.Name) == "OTC";
    bool nasdaq = std::string(exchange.Name) == "NASDAQ";
    auto weight = [&](const TDemoIndustry& industry) {
        double w = industry.Weight;
        if (industry.Tilt == 'R')
            w *= canada ? (venture ? 10 : 3) : (venture ? 1.5 : 1);
        if (industry.Tilt == 'T')
            w *= nasdaq ? 2 : (venture ? 1.3 : 1);
        return w;
    };
    double total = 0;
    for (const auto& industry : industries)
        total += weight(industry);
    double place = random.Uniform() * total;
    for (std::size_t i = 0; i < industries.size(); ++i) {
        place -= weight(industries[i]);
        if (place < 0)
            return static_cast<int>(i);
    }
    return static_cast<int>(industries.size()) - 1;
}

std::string MakeSymbol(const TDemoExchange& exchange, TDemoRandom& random) {
    int total = 0;
    for (int w : exchange.SymbolLengths)
        total += w;
    int place = random.Below(total), letters = 1;
    for (int w : exchange.SymbolLengths) {
        if (place < w)
            break;
        place -= w;
        ++letters;
    }
    std::string symbol;
    for (int i = 0; i < letters; ++i)
        symbol += static_cast<char>('A' + random.Below(26));
    return symbol;
}

bool TradesOnASnapshot(const TDemoCompany& company, const TDemoCalendar& calendar) {
    for (int k = std::max(company.ListNode, calendar.FirstSnapshotNode()); k <= company.LastNode;
         ++k)
        if (calendar.IsSnapshot(k))
            return true;
    return false;
}

} // namespace

std::vector<TDemoCompany> MakeDemoUniverse(std::uint64_t seed, int slotCount,
                                           const TDemoCalendar& calendar) {
    Require(slotCount > 0, "The demo data set needs at least one stock");
    const int last = calendar.LastNode();
    std::vector<TDemoCompany> companies;
    std::vector<std::pair<int, int>> order; // (list node, slot) of each company
    for (int slot = 0; slot < slotCount; ++slot) {
        TDemoRandom random =
            TDemoRandom::Stream(seed, 0x534C4F54ull, static_cast<std::uint64_t>(slot));
        const TDemoExchange& exchange =
            DemoExchanges()[static_cast<std::size_t>(PickExchange(slot, slotCount))];
        double monthly = 1 - std::pow(1 - exchange.YearlyDelisting, 1.0 / 12);
        for (int list = 0, sequence = 0; list <= last; ++sequence) {
            TDemoCompany company;
            company.Exchange = &exchange;
            company.Key =
                (static_cast<std::uint64_t>(slot) << 16) | static_cast<std::uint64_t>(sequence);
            company.ListNode = list;
            company.FirstNode = std::max(0, list - TDemoCalendar::HistoryMonths);
            int life = 1 + static_cast<int>(std::log(1 - random.Uniform()) / std::log(1 - monthly));
            company.LastNode = list + life - 1;
            if (company.LastNode < last)
                company.Fate = random.Chance(exchange.FailedShare) ? TDemoFate::dfFailed
                                                                   : TDemoFate::dfTakenOver;
            else
                company.LastNode = last;
            list = company.LastNode + 2 + random.Below(12);
            if (TradesOnASnapshot(company, calendar))
                companies.push_back(std::move(company));
        }
    }
    std::stable_sort(companies.begin(), companies.end(),
                     [](const auto& a, const auto& b) { return a.ListNode < b.ListNode; });
    std::map<std::string, std::set<std::string>> symbols; // per country
    const std::size_t nFirst = std::size(NameFirst), nSuffix = std::size(NameSuffix);
    for (std::size_t i = 0; i < companies.size(); ++i) {
        TDemoCompany& c = companies[i];
        c.Id = static_cast<long long>(i) + 1;
        TDemoRandom random = TDemoRandom::Stream(seed, 0x4E414D45ull, c.Key); // "NAME"
        c.Industry = PickIndustry(*c.Exchange, random);
        const TDemoIndustry& industry = DemoIndustryTable()[static_cast<std::size_t>(c.Industry)];
        c.Name = std::string(NameFirst[random.Below(static_cast<int>(nFirst))]) + " " +
                 industry.Words[static_cast<std::size_t>(random.Below(3))] + " " +
                 NameSuffix[random.Below(static_cast<int>(nSuffix))];
        do
            c.Symbol = MakeSymbol(*c.Exchange, random);
        while (!symbols[c.Exchange->Country].insert(c.Symbol).second);
    }
    return companies;
}
