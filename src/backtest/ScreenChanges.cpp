#include "backtest/ScreenChanges.h"

#include "backtest/StockKey.h"
#include "support/AsciiText.h"

#include <set>

namespace {

// Where each of `names` is in `from`, -1 when it is not there.
std::vector<int> ColumnMap(const std::vector<std::string>& names,
                           const std::vector<std::string>& from) {
    std::vector<int> map;
    for (const auto& name : names) {
        int found = -1;
        for (std::size_t i = 0; i < from.size() && found < 0; ++i)
            if (qb::SameAsciiText(from[i], name))
                found = static_cast<int>(i);
        map.push_back(found);
    }
    return map;
}

void AddRows(TScreenChanges& changes, const TFindStocksResult& answer,
             const std::vector<TStockKey>& keys, const std::set<TStockKey>& other,
             const char* change, int& changed, int* stayed) {
    const std::vector<int> map =
        ColumnMap({changes.Table.ColumnNames.begin() + 1, changes.Table.ColumnNames.end()},
                  answer.ColumnNames);
    for (std::size_t r = 0; r < keys.size(); ++r) {
        if (other.count(keys[r])) {
            if (stayed)
                ++*stayed;
            continue;
        }
        std::vector<std::string> row{change};
        for (int column : map)
            row.push_back(column < 0 ? std::string() : answer.Rows[r].at(std::size_t(column)));
        changes.Table.Rows.push_back(std::move(row));
        ++changed;
    }
}

} // namespace

TScreenChanges CompareScreens(const TFindStocksResult& earlier, const TFindStocksResult& later) {
    const std::vector<TStockKey> earlierKeys = StockKeys(earlier);
    const std::vector<TStockKey> laterKeys = StockKeys(later);
    const std::set<TStockKey> earlierSet(earlierKeys.begin(), earlierKeys.end());
    const std::set<TStockKey> laterSet(laterKeys.begin(), laterKeys.end());

    TScreenChanges changes;
    changes.EarlierTruncated = earlier.Truncated;
    changes.LaterTruncated = later.Truncated;
    changes.Table.ColumnNames.push_back("Change");
    const auto& columns = later.ColumnNames.empty() ? earlier.ColumnNames : later.ColumnNames;
    changes.Table.ColumnNames.insert(changes.Table.ColumnNames.end(), columns.begin(),
                                     columns.end());
    AddRows(changes, later, laterKeys, earlierSet, "entered", changes.Entered, &changes.Stayed);
    AddRows(changes, earlier, earlierKeys, laterSet, "left", changes.Left, nullptr);
    return changes;
}
