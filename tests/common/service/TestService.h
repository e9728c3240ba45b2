#pragma once
// The reference service as the tests run it: on a free port of 127.0.0.1,
// with the demo account, over a cached demo database unless told otherwise.
// Calls are logged only when the environment variable QB_SERVICE_LOG is set
// (for debugging).
#include "service/ReferenceService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Those options over `database`, a SQLite file or a postgresql:// URI.
TServiceOptions TestServiceOptions(const std::string& database);

// A running service; it stops when destroyed.
class TTestService {
public:
    // Over the cached demo market of `stockCount` stocks.
    explicit TTestService(int stockCount);
    explicit TTestService(TServiceOptions options);
    TTestService(const TTestService&) = delete;
    TTestService& operator=(const TTestService&) = delete;

    // Stops, then starts again with other options; the port changes.
    void Restart(TServiceOptions options);
    // The same from the options it was made with as `change` leaves them
    // (none: those options unchanged).
    void Restart(const std::function<void(TServiceOptions&)>& change);

    void Stop() { FService->Stop(); }

    std::uint16_t Port() const { return FService->Port(); }
    const TServiceOptions& Options() const { return FOptions; }
    TReferenceService& Service() { return *FService; }

private:
    TServiceOptions FFirst;
    TServiceOptions FOptions;
    std::unique_ptr<TReferenceService> FService;
};
