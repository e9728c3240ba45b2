#include "xmlrpc/TlsSessionCache.h"

#include <openssl/ssl.h>

#include <ctime>

namespace {

// A program talks to one service or a few; a bound keeps a run that tries
// many hosts or ports from collecting sessions without end.
constexpr std::size_t kMaxSessions = 64;

bool Expired(const SSL_SESSION* session) {
    return SSL_SESSION_get_time(session) + SSL_SESSION_get_timeout(session) <=
           static_cast<long>(std::time(nullptr));
}

} // namespace

TTlsSessionCache& TTlsSessionCache::Instance() {
    static TTlsSessionCache cache;
    return cache;
}

TTlsSessionCache::~TTlsSessionCache() {
    Clear();
}

SSL_SESSION* TTlsSessionCache::Find(const TTlsSessionKey& key) {
    std::lock_guard guard(FLock);
    auto it = FSessions.find(key);
    if (it == FSessions.end())
        return nullptr;
    if (Expired(it->second)) {
        SSL_SESSION_free(it->second);
        FSessions.erase(it);
        return nullptr;
    }
    SSL_SESSION_up_ref(it->second);
    return it->second;
}

void TTlsSessionCache::Keep(const TTlsSessionKey& key, SSL_SESSION* session) {
    if (!session || !SSL_SESSION_is_resumable(session))
        return;
    SSL_SESSION_up_ref(session);
    std::lock_guard guard(FLock);
    auto [it, added] = FSessions.try_emplace(key, session);
    if (!added) {
        SSL_SESSION_free(it->second);
        it->second = session;
    } else if (FSessions.size() > kMaxSessions) {
        // Any other one goes; the one just kept is the one in use.
        auto victim = it == FSessions.begin() ? std::next(it) : FSessions.begin();
        SSL_SESSION_free(victim->second);
        FSessions.erase(victim);
    }
}

void TTlsSessionCache::Forget(const TTlsSessionKey& key) {
    std::lock_guard guard(FLock);
    auto it = FSessions.find(key);
    if (it == FSessions.end())
        return;
    SSL_SESSION_free(it->second);
    FSessions.erase(it);
}

void TTlsSessionCache::Clear() {
    std::lock_guard guard(FLock);
    for (auto& [key, session] : FSessions)
        SSL_SESSION_free(session);
    FSessions.clear();
}

std::size_t TTlsSessionCache::Size() {
    std::lock_guard guard(FLock);
    return FSessions.size();
}
