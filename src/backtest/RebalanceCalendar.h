#pragma once
// The dates on which a backtest screens again.
#include <QDate>

#include <optional>
#include <string_view>
#include <vector>

// The step between two screens, in calendar months.
enum class TRebalanceEvery { Month = 1, Quarter = 3, Year = 12 };

// "month", "quarter" or "year"; nothing for anything else.
std::optional<TRebalanceEvery> ParseRebalanceEvery(std::string_view text);
const char* RebalanceEveryName(TRebalanceEvery every);

// `from`, then `from` plus 1, 2, 3 ... steps, as long as the date is not after
// `to`.  Each date is counted from `from` itself, the day of month clamped to
// the month's last day: 31 January gives 28 (29) February, then 31 March.
// Empty when `from` is after `to` or either is invalid.
std::vector<QDate> RebalanceDates(const QDate& from, const QDate& to, TRebalanceEvery every);
