#include "TestService.h"

#include "DemoDatabase.h"

#include <cstdlib>

TServiceOptions TestServiceOptions(const std::string& database) {
    TServiceOptions options;
    options.DatabasePath = database;
    options.Accounts = {DemoAccount()};
    options.LogCalls = std::getenv("QB_SERVICE_LOG") != nullptr;
    return options;
}

TTestService::TTestService(int stockCount)
    : TTestService(TestServiceOptions(CachedDemoDatabase(stockCount))) {}

TTestService::TTestService(TServiceOptions options) : FFirst(options) {
    Restart(std::move(options));
}

void TTestService::Restart(TServiceOptions options) {
    FService.reset();
    FOptions = std::move(options);
    FService = std::make_unique<TReferenceService>(FOptions);
    FService->Start();
}

void TTestService::Restart(const std::function<void(TServiceOptions&)>& change) {
    TServiceOptions options = FFirst;
    if (change)
        change(options);
    Restart(std::move(options));
}
