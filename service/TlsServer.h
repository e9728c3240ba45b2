#pragma once
// The service's network side: a TLS listener that serves one HTTP/1.0 POST per
// connection (see TServerConnection), event-driven on one network thread,
// with the calls themselves run on a fixed pool of workers.  A connection
// costs a socket and a little memory, never a thread: a crowd of idle or
// slow clients cannot keep others waiting.  At most MaxConnections calls run
// or wait for a worker at once; further complete requests wait their turn.
//
// Standalone Asio: one header-only C++ library gives the TLS stream over
// OpenSSL and non-blocking sockets, the steady timers of the time-outs and
// the thread pool of the calls; libevent would add a C callback interface
// and leave the pool to be written here, Boost.Asio the rest of Boost.
#include "service/ConnectionContext.h"
#include "service/ServiceOptions.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class TTlsServer {
public:
    using THandler = TConnectionContext::THandler; // called on the workers
    // One line per connection that ended without a call (time-out, refusal).
    using TLogger = TConnectionContext::TLogger;

    TTlsServer(const TServiceOptions& options, THandler handler, TLogger logger);
    ~TTlsServer();
    TTlsServer(const TTlsServer&) = delete;
    TTlsServer& operator=(const TTlsServer&) = delete;

    void Start();
    // Stops accepting, ends every connection and waits for the calls running.
    void Stop();
    std::uint16_t Port() const { return FPort; }
    TServerStatistics Statistics() const;

    // Threads that run calls: about one a core.
    static int WorkerCount();

private:
    void Listen();
    void Accept();
    void OnAccepted(const asio::error_code& error, asio::ip::tcp::socket socket);
    void PauseAccepting(const asio::error_code& error);
    void AbortAll();

    TServiceOptions FOptions;
    THandler FHandler;
    TLogger FLogger;
    std::uint16_t FPort = 0;

    // Made by Start, in this order; Stop takes them apart backwards.
    std::unique_ptr<asio::io_context> FNetwork;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> FKeepRunning;
    std::unique_ptr<asio::ssl::context> FTls;
    std::unique_ptr<asio::thread_pool> FWorkers;
    std::unique_ptr<TConnectionContext> FContext;
    std::unique_ptr<asio::ip::tcp::acceptor> FAcceptor;
    std::unique_ptr<asio::steady_timer> FAcceptPause;
    std::thread FNetworkThread;

    // Accepting paused for want of file descriptors: logged once a minute at most.
    std::chrono::steady_clock::time_point FPauseLogged{};
    int FPausesUnlogged = 0;
};
