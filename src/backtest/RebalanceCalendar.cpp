#include "backtest/RebalanceCalendar.h"

std::optional<TRebalanceEvery> ParseRebalanceEvery(std::string_view text) {
    if (text == "month")
        return TRebalanceEvery::Month;
    if (text == "quarter")
        return TRebalanceEvery::Quarter;
    if (text == "year")
        return TRebalanceEvery::Year;
    return std::nullopt;
}

const char* RebalanceEveryName(TRebalanceEvery every) {
    switch (every) {
    case TRebalanceEvery::Month:
        return "month";
    case TRebalanceEvery::Year:
        return "year";
    case TRebalanceEvery::Quarter:
        break;
    }
    return "quarter";
}

std::vector<QDate> RebalanceDates(const QDate& from, const QDate& to, TRebalanceEvery every) {
    std::vector<QDate> dates;
    if (!from.isValid() || !to.isValid())
        return dates;
    const int step = static_cast<int>(every);
    // Counted from the first date each time, so a clamped day does not stick:
    // QDate::addMonths clamps to the month's last day.
    for (int k = 0;; ++k) {
        const QDate date = from.addMonths(k * step);
        if (!date.isValid() || date > to)
            break;
        dates.push_back(date);
    }
    return dates;
}
