#pragma once
// Session tokens issued to the configured accounts.  Thread-safe.  A session
// ends with Close, after SessionIdleLimit() without use, or when too many
// are open (the least recently used goes first), so abandoned tokens cannot
// pile up.  A store that cannot be reached fails with EServiceRefusal
// rcInternal.
#include "service/ServiceOptions.h"

#include <string>
#include <vector>

class ISessionStore {
public:
    virtual ~ISessionStore() = default;
    // A new token; EServiceRefusal rcBadCredentials when no account matches.
    virtual std::string Open(const std::string& userName, const std::string& password) = 0;
    // True when the token names a live session (and marks it used).
    virtual bool Touch(const std::string& token) = 0;
    // False when the token named no live session.
    virtual bool Close(const std::string& token) = 0;
};

// The account a user name and password belong to; EServiceRefusal
// rcBadCredentials when none.  Takes the same time whatever matched.
const TServiceAccount& CheckAccount(const std::vector<TServiceAccount>& accounts,
                                    const std::string& userName, const std::string& password);
// 32 hex digits from the system's random source.
std::string NewSessionToken();
