#include "service/StockSearch.h"

#include "service/ServiceRefusal.h"
#include "service/StockQuery.h"
#include "service/StockSchema.h"
#include "service/store/StockDatabase.h"
#include "support/DayNumbers.h"
#include "support/Win1252.h"

#include <charconv>
#include <cmath>

TStockSearch::TStockSearch(IStockDatabase& database, int maxRows)
    : FDatabase(database), FMaxRows(maxRows) {
    // Fails at once when the database holds no stock table.
    FDatabase.Query("SELECT COUNT(*) FROM stocks", {}, [](const IStockRow&) { return false; });
}

std::string FormatNumber(double value, int decimals) {
    if (!std::isfinite(value))
        return {};
    // A cell is read by the client, so its decimal point is "." whatever
    // the locale of the process the service runs in.
    char text[400];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string result(text, written.ptr);
    if (result.find_first_not_of("-0.") == std::string::npos && result.front() == '-')
        result.erase(0, 1); // no "-0"
    return result;
}

TFindStocksResult TStockSearch::Find(const TFindStocksRequest& request) {
    const long long tradeDay = request.TradeDate;
    if (tradeDay < 0 || tradeDay > qb::kLastDayNumber)
        throw EServiceRefusal(rcBadParameters, "Bad trade date " + std::to_string(tradeDay));
    const TSqlDialect& dialect = FDatabase.Dialect();
    TStockQuery query = BuildStockQuery(request, 0, FMaxRows + 1, dialect);

    TFindStocksResult result;
    for (const auto* column : query.ResultColumns)
        result.ColumnNames.push_back(column->Name);

    bool found = false;
    FDatabase.Query("SELECT MAX(SNAPDAY) FROM snapshots WHERE SNAPDAY <= " + dialect.Placeholder(1),
                    {tradeDay}, [&](const IStockRow& row) {
                        if (!row.IsNull(0)) {
                            found = true;
                            query.Params[0] = row.Int(0);
                        }
                        return false;
                    });
    if (!found)
        return result;

    FDatabase.Query(query.Sql, query.Params, [&](const IStockRow& row) {
        if (static_cast<int>(result.Rows.size()) == FMaxRows) {
            result.Truncated = true;
            return false;
        }
        std::vector<std::string> cells;
        cells.reserve(query.ResultColumns.size());
        for (std::size_t c = 0; c < query.ResultColumns.size(); ++c) {
            int index = static_cast<int>(c);
            const TServiceColumn& column = *query.ResultColumns[c];
            if (row.IsNull(index))
                cells.emplace_back();
            else if (column.Kind == TColumnKind::ckNumber)
                cells.push_back(FormatNumber(row.Double(index), column.Decimals));
            else
                cells.push_back(qb::Utf8ToWin1252(row.Text(index)));
        }
        result.Rows.push_back(std::move(cells));
        return true;
    });
    return result;
}
