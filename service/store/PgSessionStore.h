#pragma once
// Sessions in a table of the PostgreSQL database, so that every service
// instance on that database knows every session.  Expiry follows the
// database server's clock, the one clock all instances share.  The table is
// UNLOGGED: sessions last an hour at most and every operation of the client
// opens its own, so a crash of the database may forget them, and no call
// waits for a disk write to keep one.
#include "service/store/SessionStore.h"
#include "service/store/SqlParam.h"

#include <chrono>
#include <memory>

class TPgPool;

class TPgSessionStore : public ISessionStore {
public:
    // Creates the table when it is missing.
    TPgSessionStore(std::shared_ptr<TPgPool> pool, std::vector<TServiceAccount> accounts,
                    std::size_t maxSessions = 10000,
                    std::chrono::milliseconds idleLimit = std::chrono::hours(1));

    std::string Open(const std::string& userName, const std::string& password) override;
    bool Touch(const std::string& token) override;
    bool Close(const std::string& token) override;

private:
    long long Change(const std::string& sql, const std::vector<TSqlParam>& params);

    std::shared_ptr<TPgPool> FPool;
    std::vector<TServiceAccount> FAccounts;
    long long FMaxSessions;
    long long FIdleMs;
};
