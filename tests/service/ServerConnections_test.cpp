// The service's network side on its own, with a handler the test controls:
// what connections cost, what bounds the calls, and how the time-outs count.
#include "service/TlsServer.h"

#include "common/tls/HandshakeDripper.h"
#include "support/TlsTestClient.h"
#include "xmlrpc/MethodCall.h"
#include "xmlrpc/XrValues.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;
using testing::HasSubstr;

TServiceOptions ShortOptions() {
    TServiceOptions options;
    options.IdleTimeout = 1000ms;
    options.RequestTimeout = 3000ms;
    return options;
}

std::string Answer() {
    return BuildResponse(TXrString("done"));
}

// The log lines of one server.
class TLog {
public:
    TTlsServer::TLogger Sink() {
        return [this](const std::string& line) {
            std::lock_guard guard(FLock);
            FLines.push_back(line);
        };
    }
    std::vector<std::string> Lines() {
        std::lock_guard guard(FLock);
        return FLines;
    }

private:
    std::mutex FLock;
    std::vector<std::string> FLines;
};

int ConnectSilently(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Answered(const TRawExchange& exchange) {
    return exchange.Received.rfind("HTTP/1.0 200 OK\r\n", 0) == 0 &&
           exchange.Received.find("done") != std::string::npos;
}

TEST(ServerConnections, MaxConnectionsBoundsCallsNotSockets) {
    // Forty silent sockets, and room for one call at a time: every client is
    // still served, one after the other, long before a silent one times out.
    TServiceOptions options = ShortOptions();
    options.IdleTimeout = 5000ms;
    options.MaxConnections = 1;
    std::atomic<int> running{0}, most{0};
    TLog log;
    TTlsServer server(
        options,
        [&](std::string_view) {
            most = std::max(most.load(), ++running);
            std::this_thread::sleep_for(100ms);
            --running;
            return Answer();
        },
        log.Sink());
    server.Start();
    std::vector<int> silent;
    for (int i = 0; i < 40; ++i)
        silent.push_back(ConnectSilently(server.Port()));
    const auto start = TClock::now();
    std::vector<std::future<TRawExchange>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(std::async(std::launch::async, [port = server.Port()] {
            return TlsExchange(port, HttpRequestFor("<call/>"), 10s);
        }));
    for (auto& client : clients)
        EXPECT_TRUE(Answered(client.get()));
    const auto took = TClock::now() - start;
    EXPECT_EQ(most, 1);
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, options.IdleTimeout);
    EXPECT_GE(server.Statistics().Open, 40u);
    for (int fd : silent)
        ::close(fd);
    EXPECT_EQ(server.Statistics().Accepted, 44u);
}

TEST(ServerConnections, ALargeBodyWaitsForRoomAndTheWaitIsNoSilence) {
    // Room for one large body: the second waits until the first is cut off at
    // the request deadline, which is longer than the idle time-out; a small
    // request meanwhile goes straight through.
    TServiceOptions options = ShortOptions();
    options.MaxConnections = 1;
    options.MaxRequestBytes = 128 * 1024;
    TLog log;
    TTlsServer server(
        options, [](std::string_view) { return Answer(); }, log.Sink());
    server.Start();
    const std::string head = "POST HTTP/1.0\r\nContent-length: 102400\r\n\r\n";
    const std::string large = head + std::string(102400, 'x');

    std::promise<void> firstShaken;
    auto first = std::async(std::launch::async, [&, port = server.Port()] {
        // The head and a little, then a byte every half second: never silent
        // for the idle time, so only the request deadline ends it.
        return TlsExchange(
            port, large.substr(0, head.size() + 100), 10s, 500ms, [&] { firstShaken.set_value(); },
            head.size() + 10);
    });
    firstShaken.get_future().wait();
    std::this_thread::sleep_for(300ms);
    const auto secondStarted = TClock::now();
    auto second = std::async(std::launch::async,
                             [&, port = server.Port()] { return TlsExchange(port, large, 10s); });
    std::this_thread::sleep_for(200ms);
    const TRawExchange small = TlsExchange(server.Port(), HttpRequestFor("<call/>"));
    EXPECT_TRUE(Answered(small));
    EXPECT_LT(small.Elapsed, 1000ms);

    const TRawExchange cut = first.get();
    const TRawExchange waited = second.get();
    EXPECT_TRUE(cut.Received.empty());
    EXPECT_TRUE(cut.ClosedByServer);
    EXPECT_GE(cut.Elapsed, options.RequestTimeout);
    EXPECT_TRUE(Answered(waited)) << waited.Received.substr(0, 60);
    EXPECT_GE(TClock::now() - secondStarted, 2000ms);
    server.Stop();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_THAT(lines[0], HasSubstr("connection ended: read: timed out"));
}

TEST(ServerConnections, AHandshakeThatTricklesInEndsAtTheRequestDeadline) {
    // A byte every 300 ms is never a second's silence: the handshake goes on
    // until the request deadline, as a request that trickles in does.
    TLog log;
    TTlsServer server(
        ShortOptions(), [](std::string_view) { return Answer(); }, log.Sink());
    server.Start();
    THandshakeDripper dripper(server.Port());
    const auto start = TClock::now();
    THandshakeDripper::TState state = THandshakeDripper::TState::stDripping;
    while (state == THandshakeDripper::TState::stDripping && TClock::now() - start < 10s) {
        state = dripper.Step();
        std::this_thread::sleep_for(300ms);
    }
    const auto took = TClock::now() - start;
    EXPECT_EQ(state, THandshakeDripper::TState::stClosed);
    EXPECT_GE(took, ShortOptions().RequestTimeout);
    EXPECT_LT(took, ShortOptions().RequestTimeout + 2000ms);
    EXPECT_GE(dripper.BytesSent(), 9u);
    server.Stop();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_THAT(lines[0], HasSubstr("connection ended: handshake: timed out"));
}

} // namespace
