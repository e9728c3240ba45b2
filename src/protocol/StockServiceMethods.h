#pragma once
// The remote methods of the stock service, each "StockService." followed by
// the method.
namespace StockServiceMethod {

// (user name, password) -> string: the session token.
inline constexpr const char* OpenSession = "StockService.OpenSession";
// (token) -> examined for a fault only.
inline constexpr const char* CloseSession = "StockService.CloseSession";
// (token) -> array of strings: the information-site names.
inline constexpr const char* GetStockInfoSites = "StockService.GetStockInfoSites";
// (token, country, symbol, exchange, site name) -> struct with "Error" and "URL".
inline constexpr const char* GetStockInfoURL = "StockService.GetStockInfoURL";
// (token, request struct) -> result struct (protocol/FindStocksValues.h).
inline constexpr const char* FindStocks = "StockService.FindStocks";

} // namespace StockServiceMethod
