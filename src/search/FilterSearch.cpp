#include "search/FilterSearch.h"

#include "model/FilterRequest.h"
#include "protocol/FindStocksValues.h"
#include "protocol/ServiceResult.h"
#include "protocol/StockServiceMethods.h"
#include "search/ServiceSession.h"
#include "support/Exception.h"
#include "xmlrpc/XrValues.h"

TSearchOutcome FindStocks(TServiceSession& session, const TFindStocksRequest& request) {
    std::unique_ptr<TXrValue> answer =
        session.Call(StockServiceMethod::FindStocks,
                     [&request](TXrArray& params) { params.Add(FindStocksRequestValue(request)); });
    const TXrStruct& response = ResultStruct(answer.get(), StockServiceMethod::FindStocks);
    CheckResultError(response);
    return ReadSearchOutcome(response);
}

TSearchOutcome ReadSearchOutcome(const TXrStruct& response) {
    TFindStocksResult result;
    TSearchOutcome outcome;
    try {
        ReadFindStocksResult(response, result);
    } catch (...) {
        outcome.ReadFailure = std::current_exception();
    }
    outcome.Truncated = result.Truncated;
    if (!result.ColumnNames.empty() || !result.Rows.empty())
        outcome.Table = ResultTable(result);
    return outcome;
}

TResultTable RunFilter(TServiceSession& session, const TFilterModel& filter,
                       const QDate& tradeDate) {
    const TFilterRequest built = CheckFilter(filter, tradeDate);
    if (!built.Request)
        throw Exception(built.Message);
    TSearchOutcome outcome = FindStocks(session, *built.Request);
    if (outcome.ReadFailure)
        std::rethrow_exception(outcome.ReadFailure);
    return std::move(outcome.Table);
}
