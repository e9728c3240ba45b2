#pragma once
// What the service's network side has seen since it started.
#include <cstdint>

struct TServerStatistics {
    std::uint64_t Accepted = 0;   // connections
    std::uint64_t Handshakes = 0; // completed TLS handshakes
    std::uint64_t Resumed = 0;    // of those, resumed sessions
    std::uint64_t Open = 0;       // connections open now
};
