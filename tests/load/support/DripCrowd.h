#pragma once
// Clients that each send a TLS handshake a byte at a time at a fixed pace,
// over and over, on one thread: the handshakes the service must carry along
// without letting anyone else wait.
#include "common/tls/HandshakeDripper.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct TDripCrowdReport {
    int Size = 0;
    long long Completed = 0; // handshakes that came to their end
    long long CutOff = 0;    // closed by the service before that
    long long Failures = 0;  // could not even connect
    std::string FirstFailure;
    std::chrono::milliseconds LongestHandshake{0};
};

class TDripCrowd {
public:
    TDripCrowd(std::uint16_t port, int size, std::chrono::milliseconds pace);
    ~TDripCrowd(); // stops
    TDripCrowd(const TDripCrowd&) = delete;
    TDripCrowd& operator=(const TDripCrowd&) = delete;

    void Stop(); // hangs up on every handshake under way
    const TDripCrowdReport& Report() const { return FReport; } // after Stop

private:
    using TClock = std::chrono::steady_clock;
    struct TMember {
        std::unique_ptr<THandshakeDripper> Dripper;
        TClock::time_point Since;
    };
    void Run();
    void Renew(TMember& member);

    std::uint16_t FPort;
    std::chrono::milliseconds FPace;
    std::atomic<bool> FStop{false};
    TDripCrowdReport FReport;
    std::thread FThread;
};
