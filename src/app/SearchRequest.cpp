#include "app/SearchRequest.h"

#include "app/StockService.h"
#include "filter/TFilterFm.h"
#include "model/FilterModel.h"
#include "model/FilterRequest.h"
#include "protocol/FindStocksValues.h"
#include "protocol/ServiceResult.h"
#include "protocol/StockServiceMethods.h"
#include "results/ResultTable.h"
#include "support/DayNumbers.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"
#include "support/ui/Dialogs.h"
#include "xmlrpc/XrValues.h"

bool ValidateFilter(const TFilterModel& filter, const QDate& tradeDate) {
    const TFilterRequest check = CheckFilter(filter, tradeDate);
    if (!check.Request)
        ShowInformationBox(qb::FromAnsi(check.Message));
    return check.Request.has_value();
}

void FillResultsGrid(TFilterFm& editor, const TXrStruct& response,
                     const std::function<void()>& hideProgress) {
    TFindStocksResult result;
    std::exception_ptr failure;
    try {
        ReadFindStocksResult(response, result);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && result.Rows.empty()) {
        editor.HideResults();
        if (hideProgress)
            hideProgress();
        ShowInformationBox(TranslateText(QStringLiteral(
            "Your filter does not match any stock.\rPlease make your filter less selective.")));
        return;
    }
    if (result.Truncated) {
        if (hideProgress)
            hideProgress();
        ShowInformationBox(TranslateText(QStringLiteral("Please make your filter more selective."
                                                        "\rOnly the first %1 matches will be "
                                                        "displayed."))
                               .arg(static_cast<int>(result.Rows.size())));
    }
    // Whatever was read before a failure is shown: once the column names are
    // known the grid is set in any case.
    if (!result.Rows.empty())
        editor.ShowResults(ResultTable(result));
    if (failure)
        std::rethrow_exception(failure);
}

void SearchStocks(TStockServiceClient& service, TFilterFm& editor, const QDate& tradeDate,
                  const TSearchProgress& progress) {
    auto hide = [&] {
        if (progress.Hide)
            progress.Hide();
    };
    std::string token;
    try {
        if (progress.Show)
            progress.Show(TranslateText(QStringLiteral("Sending query to server. Please wait...")));
        token = service.OpenSession();
        if (!token.empty()) {
            TXrArray params;
            params.AddString(token);
            const TFilterRequest built = BuildFindStocksRequest(editor.Filter(), tradeDate);
            if (!built.Request)
                throw Exception(built.Message);
            params.Add(FindStocksRequestValue(*built.Request));
            std::unique_ptr<TXrValue> result =
                service.CallInThread(StockServiceMethod::FindStocks, params);
            const TXrStruct& response = ResultStruct(result.get(), StockServiceMethod::FindStocks);
            CheckResultError(response);
            FillResultsGrid(editor, response, hide);
        }
    } catch (...) {
        hide();
        if (!token.empty()) {
            try {
                service.CloseSession(token);
            } catch (...) {
            }
        }
        throw;
    }
    hide();
    if (!token.empty()) {
        try {
            service.CloseSession(token);
        } catch (...) {
        }
    }
}

QDate EarliestTradeDate() {
    return QDate(2006, 8, 30);
}
