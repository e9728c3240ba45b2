#pragma once
// Many TCP connections to the service that never send a byte, held the way
// an attacker would hold them: opened over a ramp, each one the service
// closes opened again at once, all closed on Stop.  One thread of its own,
// waiting on all of them at once (epoll), so that the crowd costs the
// machine little besides what it costs the service.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct TIdleCrowdReport {
    int Size = 0;
    long long Connects = 0;
    long long ClosedByService = 0; // orderly, after its time-out
    long long Reset = 0;           // dropped with a reset, counted apart
    long long ConnectFailures = 0;
    std::string FirstFailure;
    // The shortest time the service let a connection stay before closing
    // it: never less than its idle time-out, however many wait.
    std::chrono::milliseconds ShortestLife = std::chrono::milliseconds::max();
};

class TIdleCrowd {
public:
    TIdleCrowd(std::uint16_t port, int size, std::chrono::milliseconds ramp);
    ~TIdleCrowd(); // stops
    TIdleCrowd(const TIdleCrowd&) = delete;
    TIdleCrowd& operator=(const TIdleCrowd&) = delete;

    int Open() const { return FOpen.load(); }
    // Closes every connection and ends the thread.
    void Stop();
    const TIdleCrowdReport& Report() const { return FReport; } // after Stop

private:
    using TClock = std::chrono::steady_clock;
    struct TMember {
        int Fd = -1;
        TClock::time_point Since;
    };
    void Run(std::chrono::milliseconds ramp);
    void Connect(std::size_t index);

    std::uint16_t FPort;
    int FPoll = -1;
    std::vector<TMember> FMembers;
    std::atomic<int> FOpen{0};
    std::atomic<bool> FStop{false};
    TIdleCrowdReport FReport;
    std::thread FThread;
};
