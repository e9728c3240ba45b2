#include "service/store/MemorySessionStore.h"

#include <algorithm>

TMemorySessionStore::TMemorySessionStore(std::vector<TServiceAccount> accounts,
                                         std::size_t maxSessions, TClock::duration idleLimit,
                                         TNow now)
    : FAccounts(std::move(accounts)), FMaxSessions(std::max<std::size_t>(1, maxSessions)),
      FIdleLimit(idleLimit), FNow(std::move(now)) {}

std::string TMemorySessionStore::Open(const std::string& userName, const std::string& password) {
    CheckAccount(FAccounts, userName, password);
    std::string token = NewSessionToken();
    std::lock_guard lock(FLock);
    auto now = FNow();
    DropExpired(now);
    if (FSessions.size() >= FMaxSessions) {
        auto oldest = std::min_element(FSessions.begin(), FSessions.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
        FSessions.erase(oldest);
    }
    FSessions[token] = now;
    return token;
}

bool TMemorySessionStore::Touch(const std::string& token) {
    std::lock_guard lock(FLock);
    auto now = FNow();
    DropExpired(now);
    auto it = FSessions.find(token);
    if (it == FSessions.end())
        return false;
    it->second = now;
    return true;
}

bool TMemorySessionStore::Close(const std::string& token) {
    std::lock_guard lock(FLock);
    DropExpired(FNow());
    return FSessions.erase(token) > 0;
}

std::size_t TMemorySessionStore::Count() {
    std::lock_guard lock(FLock);
    DropExpired(FNow());
    return FSessions.size();
}

void TMemorySessionStore::DropExpired(TClock::time_point now) {
    std::erase_if(FSessions, [&](const auto& entry) { return now - entry.second > FIdleLimit; });
}
