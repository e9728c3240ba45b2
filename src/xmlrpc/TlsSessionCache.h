#pragma once
// The TLS session of the last call to each service, offered on the next call
// to the same one so that the service can skip the key exchange (and, with a
// certificate, the signature).  Sessions are kept per host, port and TLS
// choice: a session made with one CA file is never offered under another, nor
// an anonymous one to a verified connection.  The service decides whether it
// resumes; one it no longer knows (a restart, an expired ticket) answers
// with a full handshake in the same connection.  Process-wide, thread-safe.
#include "xmlrpc/TlsOptions.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

struct ssl_session_st;

struct TTlsSessionKey {
    std::string Host;
    std::uint16_t Port = 0;
    TTlsOptions Tls;

    bool operator<(const TTlsSessionKey& other) const {
        return std::tie(Host, Port, Tls.Mode, Tls.CaFile) <
               std::tie(other.Host, other.Port, other.Tls.Mode, other.Tls.CaFile);
    }
};

class TTlsSessionCache {
public:
    static TTlsSessionCache& Instance();

    TTlsSessionCache() = default;
    ~TTlsSessionCache();
    TTlsSessionCache(const TTlsSessionCache&) = delete;
    TTlsSessionCache& operator=(const TTlsSessionCache&) = delete;

    // The session to offer, with a reference the caller frees
    // (SSL_SESSION_free); null when none is kept or it has expired.
    ssl_session_st* Find(const TTlsSessionKey& key);
    // Keeps `session` (with a reference of its own) in place of the last one.
    void Keep(const TTlsSessionKey& key, ssl_session_st* session);
    void Forget(const TTlsSessionKey& key);
    void Clear();
    std::size_t Size();

private:
    std::mutex FLock;
    std::map<TTlsSessionKey, ssl_session_st*> FSessions;
};
