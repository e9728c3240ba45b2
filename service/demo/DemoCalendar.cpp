#include "service/demo/DemoCalendar.h"

#include "support/Require.h"

TDemoCalendar::TDemoCalendar(const QDate& firstSnapshot, const QDate& lastDay) {
    Require(firstSnapshot.isValid() && lastDay.isValid() && firstSnapshot <= lastDay,
            "The demo data needs a first day on or before its last day");
    // Each node counts from the first day, so that the 30th stays the 30th
    // after February.
    for (int k = 0;; ++k) {
        QDate date = firstSnapshot.addMonths(k - HistoryMonths);
        if (date > lastDay)
            break;
        bool quarter = k >= HistoryMonths && (k - HistoryMonths) % 3 == 0;
        FNodes.push_back({date, TradingDayOnOrBefore(date), quarter, true});
    }
    if (FNodes.back().Date != lastDay)
        FNodes.push_back({lastDay, TradingDayOnOrBefore(lastDay), true, false});
    FNodes.back().Snapshot = true;
    for (TNode& node : FNodes) {
        node.Month = node.Date.month();
        node.Before[0] = TradingDayOnOrBefore(node.Date.addMonths(-1));
        node.Before[1] = TradingDayOnOrBefore(node.Date.addMonths(-3));
        node.Before[2] = TradingDayOnOrBefore(node.Date.addYears(-1));
    }
}

double TDemoCalendar::StepMonths(int node) const {
    if (node <= 0)
        return 0;
    return static_cast<double>(NodeTradingDay(node) - NodeTradingDay(node - 1)) /
           TradingDaysPerMonth;
}

long long TDemoCalendar::TradingDayOnOrBefore(const QDate& date) {
    // Julian day numbers that are multiples of 7 fall on a Monday.
    long long jd = date.toJulianDay(), week = jd / 7, weekday = jd % 7;
    return week * 5 + std::min(weekday, 4LL);
}
