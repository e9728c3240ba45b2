#pragma once
// Sessions in this process's memory: enough for one instance on SQLite.
#include "service/store/SessionStore.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>

class TMemorySessionStore : public ISessionStore {
public:
    using TClock = std::chrono::steady_clock;
    // The time sessions are aged by; tests give one they move themselves.
    using TNow = std::function<TClock::time_point()>;

    explicit TMemorySessionStore(std::vector<TServiceAccount> accounts,
                                 std::size_t maxSessions = 10000,
                                 TClock::duration idleLimit = std::chrono::hours(1),
                                 TNow now = TClock::now);

    std::string Open(const std::string& userName, const std::string& password) override;
    bool Touch(const std::string& token) override;
    bool Close(const std::string& token) override;
    std::size_t Count();

private:
    void DropExpired(TClock::time_point now);

    std::vector<TServiceAccount> FAccounts;
    std::size_t FMaxSessions;
    TClock::duration FIdleLimit;
    TNow FNow;
    std::mutex FLock;
    std::map<std::string, TClock::time_point> FSessions; // token -> last use
};
