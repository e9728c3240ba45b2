#include "app/SearchRequest.h"

#include "app/StockService.h"
#include "filter/TFilterFm.h"
#include "model/FilterRequest.h"
#include "search/FilterSearch.h"
#include "search/ServiceSession.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"
#include "support/ui/Dialogs.h"

#include <QScopeGuard>

std::optional<TFindStocksRequest> ValidateFilter(const TFilterModel& filter,
                                                 const QDate& tradeDate) {
    TFilterRequest check = CheckFilter(filter, tradeDate);
    if (!check.Request)
        ShowInformationBox(qb::FromAnsi(check.Message));
    return std::move(check.Request);
}

void TellOutcome(const TSearchOutcome& outcome, const std::function<void()>& hideProgress) {
    if (!outcome.NoMatch() && !outcome.Truncated)
        return;
    if (hideProgress)
        hideProgress();
    if (outcome.NoMatch())
        ShowInformationBox(TranslateText(QStringLiteral(
            "Your filter does not match any stock.\rPlease make your filter less selective.")));
    else
        ShowInformationBox(TranslateText(QStringLiteral("Please make your filter more selective."
                                                        "\rOnly the first %1 matches will be "
                                                        "displayed."))
                               .arg(static_cast<int>(outcome.Table.Rows.size())));
}

void FillResultsGrid(TFilterFm& editor, const TSearchOutcome& outcome,
                     const std::function<void()>& hideProgress) {
    if (outcome.NoMatch())
        editor.HideResults();
    TellOutcome(outcome, hideProgress);
    if (!outcome.Table.Rows.empty())
        editor.ShowResults(outcome.Table);
    if (outcome.ReadFailure)
        std::rethrow_exception(outcome.ReadFailure);
}

TSearchEnd SearchStocks(TStockServiceClient& service, TFilterFm& editor,
                        const TFindStocksRequest& request, const TSearchProgress& progress) {
    const auto hide = [&progress] {
        if (progress.Hide)
            progress.Hide();
    };
    auto hideOnFailure = qScopeGuard(hide);
    if (progress.Show)
        progress.Show(TranslateText(QStringLiteral("Sending query to server. Please wait...")));
    // OpenServiceSession shows its own failures and raises none.
    std::optional<TServiceSession> session = service.OpenServiceSession();
    hideOnFailure.dismiss();
    // Declared after the session: the progress goes first, then the session
    // closes itself, on every path.
    const auto hideAtEnd = qScopeGuard(hide);
    if (!session)
        return TSearchEnd::NoSession;
    const TSearchOutcome outcome = FindStocks(*session, request);
    FillResultsGrid(editor, outcome, hide);
    return outcome.NoMatch() ? TSearchEnd::NoMatch : TSearchEnd::Found;
}

QDate EarliestTradeDate() {
    return QDate(2006, 8, 30);
}
