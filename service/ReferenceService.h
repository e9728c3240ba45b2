#pragma once
// The reference stock service: a TLS listener that answers the stock
// service's XML-RPC methods from a SQLite or PostgreSQL database.  Start()
// returns once the socket listens; calls are served by a pool of workers
// until Stop().
#include "service/ServerStatistics.h"
#include "service/ServiceOptions.h"

#include <cstdint>
#include <memory>

class TReferenceService {
public:
    explicit TReferenceService(TServiceOptions options);
    ~TReferenceService(); // stops
    TReferenceService(const TReferenceService&) = delete;
    TReferenceService& operator=(const TReferenceService&) = delete;

    // Fails with Exception: port taken, database missing or unreachable.
    void Start();
    void Stop();                          // closes the listener and waits for running calls
    std::uint16_t Port() const;           // the bound port, also when 0 was asked for
    TServerStatistics Statistics() const; // of the current run; zero when stopped

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
