#pragma once
// The time grid of the demo data: one node a month, five years of history
// before the first snapshot, a snapshot every three months from the first day
// and one on the last day.  Prices move on weekdays (trading days).
#include <QDate>
#include <vector>

class TDemoCalendar {
public:
    static constexpr int HistoryMonths = 60;

    TDemoCalendar(const QDate& firstSnapshot, const QDate& lastDay);

    int NodeCount() const { return static_cast<int>(FNodes.size()); }
    int LastNode() const { return NodeCount() - 1; }
    int FirstSnapshotNode() const { return HistoryMonths; }
    const QDate& NodeDate(int node) const { return FNodes[static_cast<std::size_t>(node)].Date; }
    // The last trading day on or before the node's date.
    long long NodeTradingDay(int node) const {
        return FNodes[static_cast<std::size_t>(node)].TradingDay;
    }
    bool IsSnapshot(int node) const { return FNodes[static_cast<std::size_t>(node)].Snapshot; }
    int NodeMonth(int node) const { return FNodes[static_cast<std::size_t>(node)].Month; }
    // The last trading day on or before the node's date one month, three
    // months and a year earlier.
    long long MonthBefore(int node) const {
        return FNodes[static_cast<std::size_t>(node)].Before[0];
    }
    long long ThreeMonthsBefore(int node) const {
        return FNodes[static_cast<std::size_t>(node)].Before[1];
    }
    long long YearBefore(int node) const {
        return FNodes[static_cast<std::size_t>(node)].Before[2];
    }
    // False only for a last day between two monthly points.
    bool OnMonthGrid(int node) const { return FNodes[static_cast<std::size_t>(node)].Grid; }
    // Length of the step that ends at `node`, in average months of trading
    // days (0 for the first node).
    double StepMonths(int node) const;

    // Trading days are weekdays, numbered consecutively.
    static long long TradingDayOnOrBefore(const QDate& date);
    static constexpr double TradingDaysPerMonth = 261.0 / 12;

private:
    struct TNode {
        QDate Date;
        long long TradingDay;
        bool Snapshot;
        bool Grid;
        int Month = 0;
        long long Before[3] = {0, 0, 0};
    };
    std::vector<TNode> FNodes;
};
