#include "service/store/PgSessionStore.h"

#include "service/ServiceRefusal.h"
#include "service/store/PgPool.h"

#include <algorithm>

namespace {

// Instances starting together must not both create the table.
const char* const kCreateTable =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(2020202020);"
    "CREATE UNLOGGED TABLE IF NOT EXISTS sessions (TOKEN TEXT COLLATE \"C\" PRIMARY KEY, "
    "ACCOUNT TEXT NOT NULL, LASTUSE TIMESTAMPTZ NOT NULL);"
    "CREATE INDEX IF NOT EXISTS sessions_lastuse ON sessions (LASTUSE);"
    "COMMIT;";

// A session is live while its last use lies within the idle limit ($2 ms).
const std::string kLive = "LASTUSE > now() - $2 * interval '1 millisecond'";

} // namespace

TPgSessionStore::TPgSessionStore(std::shared_ptr<TPgPool> pool,
                                 std::vector<TServiceAccount> accounts, std::size_t maxSessions,
                                 std::chrono::milliseconds idleLimit)
    : FPool(std::move(pool)), FAccounts(std::move(accounts)),
      FMaxSessions(static_cast<long long>(std::max<std::size_t>(1, maxSessions))),
      FIdleMs(idleLimit.count()) {
    FPool->Use([](TPgConnection& connection) { connection.Script(kCreateTable); });
}

long long TPgSessionStore::Change(const std::string& sql, const std::vector<TSqlParam>& params) {
    long long changed = 0;
    try {
        FPool->Use(
            [&](TPgConnection& connection) { changed = connection.Exec(sql, params).Affected(); });
    } catch (const std::exception& e) {
        throw EServiceRefusal(rcInternal, std::string("Sessions unavailable: ") + e.what());
    }
    return changed;
}

std::string TPgSessionStore::Open(const std::string& userName, const std::string& password) {
    const TServiceAccount& account = CheckAccount(FAccounts, userName, password);
    std::string token = NewSessionToken();
    // Expired sessions go, and the least recently used beyond the limit.
    Change("WITH expired AS (DELETE FROM sessions WHERE NOT (" + kLive +
               ")), "
               "crowded AS (DELETE FROM sessions WHERE TOKEN IN (SELECT TOKEN FROM sessions "
               "ORDER BY LASTUSE DESC, TOKEN OFFSET $4)) "
               "INSERT INTO sessions (TOKEN, ACCOUNT, LASTUSE) VALUES ($1, $3, now())",
           {token, FIdleMs, account.UserName, FMaxSessions - 1});
    return token;
}

bool TPgSessionStore::Touch(const std::string& token) {
    return Change("UPDATE sessions SET LASTUSE = now() WHERE TOKEN = $1 AND " + kLive,
                  {token, FIdleMs}) > 0;
}

bool TPgSessionStore::Close(const std::string& token) {
    return Change("DELETE FROM sessions WHERE TOKEN = $1 AND " + kLive, {token, FIdleMs}) > 0;
}
