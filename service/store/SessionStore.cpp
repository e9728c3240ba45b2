#include "service/store/SessionStore.h"

#include "service/ServiceRefusal.h"
#include "support/Exception.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace {

// Compares without an early exit, so the time taken tells nothing.
bool SameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

const TServiceAccount& CheckAccount(const std::vector<TServiceAccount>& accounts,
                                    const std::string& userName, const std::string& password) {
    const TServiceAccount* found = nullptr;
    for (const auto& account : accounts)
        if (account.UserName == userName && SameSecret(account.Password, password) && !found)
            found = &account;
    if (!found)
        throw EServiceRefusal(rcBadCredentials, "Invalid user name or password");
    return *found;
}

std::string NewSessionToken() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw Exception("No random bytes for a session token");
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}
