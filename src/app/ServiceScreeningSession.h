#pragma once
// A session of the stock service for screening over time: opened when made,
// closed when destroyed, one FindStocks call after another in between.
// Opening and closing show their failures as the window's search does, so
// make and destroy it on the user-interface thread; Find may run on another
// thread, one call at a time.
#include "app/StockService.h"
#include "backtest/ScreeningSession.h"

#include <memory>
#include <string>

class TServiceScreeningSession : public IScreeningSession {
public:
    // Nothing when no session could be opened; the reason has been shown.
    static std::unique_ptr<TServiceScreeningSession> Open(const TStockServiceClient& service);
    ~TServiceScreeningSession() override;
    TServiceScreeningSession(const TServiceScreeningSession&) = delete;
    TServiceScreeningSession& operator=(const TServiceScreeningSession&) = delete;

    TFindStocksResult Find(const TFindStocksRequest& request) override;

private:
    TServiceScreeningSession(const TStockServiceClient& service, std::string token);

    TStockServiceClient FService;
    // The same service without the window's hooks: its calls wait for the
    // call thread without touching widgets or pumping messages.
    TStockServiceClient FCalls;
    std::string FToken;
};
