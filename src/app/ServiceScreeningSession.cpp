#include "app/ServiceScreeningSession.h"

#include "protocol/FindStocksValues.h"
#include "protocol/StockServiceMethods.h"
#include "xmlrpc/XrValues.h"

std::unique_ptr<TServiceScreeningSession>
TServiceScreeningSession::Open(const TStockServiceClient& service, bool windowHooks) {
    TStockServiceClient opener = service;
    std::string token = opener.OpenSession();
    if (token.empty())
        return nullptr;
    return std::unique_ptr<TServiceScreeningSession>(
        new TServiceScreeningSession(service, std::move(token), windowHooks));
}

TServiceScreeningSession::TServiceScreeningSession(const TStockServiceClient& service,
                                                   std::string token, bool windowHooks)
    : FService(service), FCalls(service), FToken(std::move(token)) {
    if (!windowHooks) {
        FCalls.SetWindowEnabled = nullptr;
        FCalls.PumpMessages = nullptr;
    }
}

TServiceScreeningSession::~TServiceScreeningSession() {
    FService.CloseSession(FToken);
}

TFindStocksResult TServiceScreeningSession::Find(const TFindStocksRequest& request) {
    TXrArray params;
    params.AddString(FToken);
    params.Add(FindStocksRequestValue(request));
    std::unique_ptr<TXrValue> result = FCalls.CallInThread(StockServiceMethod::FindStocks, params);
    TXrStruct& answer = ResultStruct(result.get(), StockServiceMethod::FindStocks);
    CheckResultError(answer);
    return ReadFindStocksResult(answer);
}
