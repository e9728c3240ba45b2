#include "service/TlsServer.h"

#include "service/ServerConnection.h"
#include "service/ServerTlsContext.h"
#include "support/Exception.h"

#include <asio/post.hpp>

#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// How long accepting rests when the process has no file descriptor left.
constexpr auto kAcceptPause = 100ms;

// Failures of one incoming connection that say nothing about the next.
bool OneConnectionFailed(const asio::error_code& error) {
    return error == asio::error::connection_aborted || error.value() == EPROTO ||
           error.value() == EPERM || error == asio::error::interrupted ||
           error == asio::error::would_block;
}

std::string OpenFileLimitText() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return "unknown";
    return std::to_string(limit.rlim_cur);
}

} // namespace

TTlsServer::TTlsServer(const TServiceOptions& options, THandler handler, TLogger logger)
    : FOptions(options), FHandler(std::move(handler)), FLogger(std::move(logger)) {}

TTlsServer::~TTlsServer() {
    Stop();
}

int TTlsServer::WorkerCount() {
    return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
}

void TTlsServer::Start() {
    Stop();
    // A client that hangs up while we write must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    FNetwork = std::make_unique<asio::io_context>(1);
    FTls = std::make_unique<asio::ssl::context>(NewServerTlsContext(FOptions));
    FWorkers = std::make_unique<asio::thread_pool>(WorkerCount());
    FContext = std::make_unique<TConnectionContext>(FOptions, *FNetwork, *FTls, *FWorkers, FHandler,
                                                    FLogger);
    FAcceptPause = std::make_unique<asio::steady_timer>(*FNetwork);
    try {
        Listen();
    } catch (...) {
        Stop();
        throw;
    }
    FKeepRunning.emplace(FNetwork->get_executor());
    Accept();
    FNetworkThread = std::thread([this] { FNetwork->run(); });
}

void TTlsServer::Listen() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(FOptions.Port);
    if (int rc = getaddrinfo(FOptions.ListenAddress.c_str(), port.c_str(), &hints, &found))
        throw Exception("Cannot resolve listen address " + FOptions.ListenAddress + ": " +
                        gai_strerror(rc));
    std::string failure;
    for (addrinfo* a = found; a && !FAcceptor; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            failure = std::strerror(errno);
            continue;
        }
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // A crowd connecting at once waits in a backlog as long as the system allows.
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            const auto protocol =
                a->ai_family == AF_INET6 ? asio::ip::tcp::v6() : asio::ip::tcp::v4();
            FAcceptor = std::make_unique<asio::ip::tcp::acceptor>(*FNetwork, protocol, fd);
            break;
        }
        failure = std::strerror(errno);
        ::close(fd);
    }
    freeaddrinfo(found);
    if (!FAcceptor)
        throw Exception("Cannot listen on " + FOptions.ListenAddress + " port " + port + ": " +
                        failure);
    FPort = FAcceptor->local_endpoint().port();
}

void TTlsServer::Accept() {
    FAcceptor->async_accept(*FNetwork,
                            [this](const asio::error_code& error, asio::ip::tcp::socket socket) {
                                OnAccepted(error, std::move(socket));
                            });
}

void TTlsServer::OnAccepted(const asio::error_code& error, asio::ip::tcp::socket socket) {
    if (error == asio::error::operation_aborted || !FAcceptor->is_open())
        return;
    if (error) {
        if (OneConnectionFailed(error))
            return Accept();
        // Out of descriptors, or worse: trying again at once would spin.
        return PauseAccepting(error);
    }
    try {
        std::make_shared<TServerConnection>(*FContext, std::move(socket))->Start();
    } catch (const std::exception& e) {
        FLogger(std::string("- connection failed: ") + e.what()); // the socket closes with it
    }
    Accept();
}

void TTlsServer::PauseAccepting(const asio::error_code& error) {
    // New clients wait in the backlog meanwhile; those connected go on.
    ++FPausesUnlogged;
    const auto now = TClock::now();
    if (FPauseLogged == TClock::time_point{} || now - FPauseLogged >= 60s) {
        std::string line = "- accepting paused: " + error.message() + " (open-file limit " +
                           OpenFileLimitText() + ")";
        if (FPausesUnlogged > 1)
            line += "; " + std::to_string(FPausesUnlogged) + " pauses since the last report";
        FLogger(line);
        FPauseLogged = now;
        FPausesUnlogged = 0;
    }
    FAcceptPause->expires_after(kAcceptPause);
    FAcceptPause->async_wait([this](const asio::error_code& error) {
        if (!error && FAcceptor->is_open())
            Accept();
    });
}

void TTlsServer::AbortAll() {
    asio::error_code ignored;
    FAcceptor->close(ignored);
    FAcceptPause->cancel();
    std::vector<TServerConnection*> open(FContext->Open.begin(), FContext->Open.end());
    for (TServerConnection* connection : open)
        connection->Abort();
}

void TTlsServer::Stop() {
    if (FNetworkThread.joinable()) {
        asio::post(*FNetwork, [this] { AbortAll(); });
        // Calls under way finish (their answers find their connections
        // closed); calls not yet begun are dropped.
        FWorkers->stop();
        FWorkers->join();
        FKeepRunning.reset();
        FNetworkThread.join();
    }
    FKeepRunning.reset();
    FWorkers.reset(); // before the connections that dropped calls still hold
    FAcceptor.reset();
    FAcceptPause.reset();
    FContext.reset();
    FTls.reset();
    FNetwork.reset();
}

TServerStatistics TTlsServer::Statistics() const {
    TServerStatistics s;
    if (FContext) {
        s.Accepted = FContext->Accepted;
        s.Handshakes = FContext->Handshakes;
        s.Resumed = FContext->Resumed;
        s.Open = FContext->OpenCount;
    }
    return s;
}
