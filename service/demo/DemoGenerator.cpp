#include "service/demo/DemoGenerator.h"

#include "service/demo/DemoCalendar.h"
#include "service/demo/DemoFundamentals.h"
#include "service/demo/DemoIndustry.h"
#include "service/demo/DemoMarket.h"
#include "service/demo/DemoPricePath.h"
#include "service/demo/DemoSnapshotBuilder.h"
#include "service/demo/DemoUniverse.h"

#include <memory>

void GenerateDemoData(const TDemoDataOptions& options, IDemoSink& sink) {
    const QDate last = options.LastDay.isValid() ? options.LastDay : QDate::currentDate();
    const TDemoCalendar calendar(options.FirstDay, last);
    const TDemoMarket market(options.Seed, calendar);
    const std::vector<TDemoCompany> companies =
        MakeDemoUniverse(options.Seed, options.StockCount, calendar);
    const auto& industries = DemoIndustryTable();
    for (const auto& c : companies)
        sink.AddStock({c.Id, c.Exchange->Country, c.Symbol, c.Exchange->Name, c.Name,
                       industries[static_cast<std::size_t>(c.Industry)].Name});

    // Each company's walk is drawn whole first (its level is set by its end);
    // the days between the monthly points and the accounts follow month by
    // month.  Both kept only while the company has figures.
    struct TLive {
        std::unique_ptr<TDemoPricePath> Path;
        std::unique_ptr<TDemoFundamentals> Accounts;
    };
    std::vector<TLive> live(companies.size());
    const QDate origin(1600, 1, 1);
    std::vector<TDemoSnapshotRow> rows;
    std::vector<TDemoIndustryShare> shares;
    for (int node = 0; node < calendar.NodeCount(); ++node) {
        for (std::size_t i = 0; i < companies.size(); ++i) {
            const TDemoCompany& c = companies[i];
            TLive& l = live[i];
            if (node == c.FirstNode) {
                l.Path = std::make_unique<TDemoPricePath>(c, market, calendar, options.Seed);
                l.Accounts =
                    std::make_unique<TDemoFundamentals>(c, *l.Path, calendar, options.Seed);
            }
            if (node < c.FirstNode || node > c.LastNode)
                continue;
            l.Path->AdvanceTo(node);
            l.Accounts->AdvanceTo(node);
        }
        if (!calendar.IsSnapshot(node))
            continue;
        rows.clear();
        shares.clear();
        const long long day = origin.daysTo(calendar.NodeDate(node));
        for (std::size_t i = 0; i < companies.size(); ++i) {
            if (!companies[i].TradesAt(node))
                continue;
            shares.emplace_back();
            rows.push_back(BuildDemoSnapshot(companies[i], *live[i].Path, *live[i].Accounts, node,
                                             day, shares.back()));
        }
        FillDemoIndustryAverages(rows, shares);
        for (const auto& row : rows)
            sink.AddSnapshot(row);
        // Companies that will not trade again are done with.
        for (std::size_t i = 0; i < companies.size(); ++i)
            if (companies[i].LastNode <= node && live[i].Path) {
                live[i].Accounts.reset();
                live[i].Path.reset();
            }
    }
    sink.Finish();
}
