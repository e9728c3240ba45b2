#pragma once
// What the connections of one server share.  Everything but the counters and
// the worker pool belongs to the network thread.
#include "service/Quota.h"
#include "service/ServerStatistics.h"
#include "service/ServiceOptions.h"

#include <asio/io_context.hpp>
#include <asio/ssl/context.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

class TServerConnection;

struct TConnectionContext {
    // Gets the request body, returns the methodResponse document.  Must not throw.
    using THandler = std::function<std::string(std::string_view body)>;
    using TLogger = std::function<void(const std::string& line)>;

    TConnectionContext(const TServiceOptions& options, asio::io_context& network,
                       asio::ssl::context& tls, asio::thread_pool& workers, THandler handler,
                       TLogger logger);

    const TServiceOptions& Options;
    asio::io_context& Network;
    asio::ssl::context& Tls;
    asio::thread_pool& Workers;
    THandler Handler;
    TLogger Logger;

    TQuota CallSlots;   // --max-connections calls at once
    TQuota LargeBodies; // bytes of bodies above SmallBodyBytes being read
    std::unordered_set<TServerConnection*> Open;

    // Read from any thread.
    std::atomic<std::uint64_t> Accepted{0};
    std::atomic<std::uint64_t> Handshakes{0};
    std::atomic<std::uint64_t> Resumed{0};
    std::atomic<std::uint64_t> OpenCount{0};
};

// Bodies up to this size are read at once; larger ones first reserve their
// length from a budget of --max-connections times --max-request-bytes, the
// most the service held when each connection had a thread of its own.
constexpr std::size_t SmallBodyBytes = 64 * 1024;
