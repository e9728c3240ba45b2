#include "backtest/StockKey.h"

#include "protocol/StockServiceMethods.h"
#include "support/AsciiText.h"
#include "support/Exception.h"

namespace {

int IndexOf(const TFindStocksResult& result, std::string_view name) {
    for (std::size_t i = 0; i < result.ColumnNames.size(); ++i)
        if (qb::SameAsciiText(result.ColumnNames[i], name))
            return static_cast<int>(i);
    return -1;
}

[[noreturn]] void MissingColumn(const char* name) {
    throw Exception(std::string("The answer of ") + StockServiceMethod::FindStocks + " has no " +
                    name + " column.");
}

} // namespace

TStockKey::TStockKey(std::string_view country, std::string_view symbol)
    : Country(qb::AsciiUpper(std::string(country))), Symbol(qb::AsciiUpper(std::string(symbol))) {}

TResultColumns TResultColumns::Of(const TFindStocksResult& result) {
    TResultColumns columns;
    columns.Country = IndexOf(result, "COUNTRY");
    columns.Symbol = IndexOf(result, "SYMBOL");
    columns.ClosingPrice = IndexOf(result, "CLOSINGPRICE");
    return columns;
}

std::vector<TStockKey> StockKeys(const TFindStocksResult& result) {
    std::vector<TStockKey> keys;
    if (result.Rows.empty())
        return keys;
    const TResultColumns columns = TResultColumns::Of(result);
    if (columns.Country < 0)
        MissingColumn("COUNTRY");
    if (columns.Symbol < 0)
        MissingColumn("SYMBOL");
    keys.reserve(result.Rows.size());
    for (const auto& row : result.Rows)
        keys.emplace_back(row.at(std::size_t(columns.Country)),
                          row.at(std::size_t(columns.Symbol)));
    return keys;
}
