#pragma once
// The TLS settings of the service's side of every connection.  Without a
// certificate: TLS 1.2 with anonymous Diffie-Hellman (ADH-AES256-SHA) only.
// With the options' certificate and key: TLS 1.2 or later with the library's
// default ciphers and no anonymous suite.  Either way the service hands out
// session tickets, so that a client's next call can skip the key exchange;
// the ticket key lives and dies with the context, so a restarted service
// turns old tickets down and the client falls back to a full handshake.
#include "service/ServiceOptions.h"

#include <chrono>

struct ssl_ctx_st;

// How long a ticket stays good: the calls of one search, and the next few
// searches of the same user, resume.
constexpr std::chrono::seconds ServerSessionLifetime{300};

// A new context; raises Exception naming the file or setting that is unusable.
ssl_ctx_st* NewServerTlsContext(const TServiceOptions& options);
