#pragma once
// One snapshot row of one company from its price path and its accounts:
// the figures rounded as they are shown, and every ratio computed from the
// rounded figures, so that the stored columns agree with each other.
#include "service/demo/DemoCompany.h"
#include "service/demo/DemoFundamentals.h"
#include "service/demo/DemoPricePath.h"
#include "service/demo/DemoRows.h"

// What the industry averages are made of.
struct TDemoIndustryShare {
    int Industry = 0;
    double Cap = 0, Income = 0, Sales = 0, Book = 0, CashFlow = 0;
};

TDemoSnapshotRow BuildDemoSnapshot(const TDemoCompany& company, const TDemoPricePath& path,
                                   TDemoFundamentals& fundamentals, int node, long long day,
                                   TDemoIndustryShare& share);

// Sets the four industry ratios of each row: the industry's whole market
// capitalisation over its whole earnings (book value, sales, cash flow) of
// the companies that have positive ones.
void FillDemoIndustryAverages(std::vector<TDemoSnapshotRow>& rows,
                              const std::vector<TDemoIndustryShare>& shares);
