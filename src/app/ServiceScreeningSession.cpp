#include "app/ServiceScreeningSession.h"

#include "search/FilterSearch.h"

std::unique_ptr<TServiceScreeningSession>
TServiceScreeningSession::Open(const TStockServiceClient& service, bool windowHooks) {
    std::unique_ptr<TServiceScreeningSession> session(new TServiceScreeningSession);
    session->FService = std::make_unique<TStockServiceClient>(service);
    if (!windowHooks) {
        session->FService->SetWindowEnabled = nullptr;
        session->FService->WaitForCall = nullptr;
    }
    std::optional<TServiceSession> opened = session->FService->OpenServiceSession();
    if (!opened)
        return nullptr;
    session->FSession = std::make_unique<TServiceSession>(std::move(*opened));
    return session;
}

TServiceScreeningSession::~TServiceScreeningSession() {
    FSession.reset(); // closes it while the client is still there
}

TFindStocksResult TServiceScreeningSession::Find(const TFindStocksRequest& request) {
    TSearchOutcome outcome = FindStocks(*FSession, request);
    if (outcome.ReadFailure)
        std::rethrow_exception(outcome.ReadFailure);
    return {std::move(outcome.Table.ColumnNames), std::move(outcome.Table.Rows), outcome.Truncated};
}
