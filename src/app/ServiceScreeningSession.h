#pragma once
// A session of the stock service for screening over time: opened when made,
// closed when destroyed (TServiceSession), one FindStocks call after another
// in between.  Opening and closing show their failures as the window's
// search does, so make and destroy it on the user-interface thread; Find may
// run on another thread, one call at a time.
#include "app/StockService.h"
#include "backtest/ScreeningSession.h"

#include <memory>

class TServiceScreeningSession : public IScreeningSession {
public:
    // Nothing when no session could be opened; the reason has been shown.
    // `windowHooks`: Find disables the window and pumps messages as the
    // search does, for calls made on the user-interface thread; without,
    // Find only waits, and may run on any thread.
    static std::unique_ptr<TServiceScreeningSession> Open(const TStockServiceClient& service,
                                                          bool windowHooks = false);
    ~TServiceScreeningSession() override;
    TServiceScreeningSession(const TServiceScreeningSession&) = delete;
    TServiceScreeningSession& operator=(const TServiceScreeningSession&) = delete;

    // The search call of the window and the command line (FindStocks); the
    // table's texts are the ones they show.
    TFindStocksResult Find(const TFindStocksRequest& request) override;

private:
    TServiceScreeningSession() = default;

    // The session's calls go through this client, so it lives at one place
    // for as long as the session.
    std::unique_ptr<TStockServiceClient> FService;
    std::unique_ptr<TServiceSession> FSession;
};
