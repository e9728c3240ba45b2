// The service at the end of its file descriptors, set low on purpose: it
// stops accepting for a moment, says so once, neither crashes nor spins, and
// takes calls again as soon as connections close.
#include "support/LoadDatabase.h"
#include "support/ServiceProcess.h"

#include "xmlrpc/Transport.h"
#include "xmlrpc/XrValues.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

int OpenDescriptors(pid_t pid) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++count;
    return count;
}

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

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string OpenSession(std::uint16_t port) {
    TXrArray credentials;
    credentials.AddString("demo");
    credentials.AddString("demo");
    auto token = RpcCall("127.0.0.1", port, true, "StockService.OpenSession", credentials);
    return dynamic_cast<TXrString&>(*token).Value;
}

TEST(ServiceLimits, AtTheOpenFileLimitAcceptingPausesThenGoesOn) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string logPath = std::string(QB_BINARY_DIR) + "/tests/load/limits.log";
    TServiceProcess service(QB_SERVICE_EXECUTABLE, {"--db", LoadDatabasePath(), "--port", "0"},
                            logPath);
    EXPECT_FALSE(OpenSession(service.Port()).empty());
    // Room for a dozen more descriptors, then forty connections.
    const rlim_t room = static_cast<rlim_t>(OpenDescriptors(service.Pid()) + 12);
    const rlimit low{room, room};
    ASSERT_EQ(::prlimit(service.Pid(), RLIMIT_NOFILE, &low, nullptr), 0);
    std::vector<int> crowd;
    for (int i = 0; i < 40; ++i)
        crowd.push_back(ConnectSilently(service.Port()));
    const std::string paused =
        "accepting paused: Too many open files (open-file limit " + std::to_string(room) + ")";
    const auto until = TClock::now() + 5s;
    while (service.LogText().find(paused) == std::string::npos && TClock::now() < until)
        std::this_thread::sleep_for(20ms);

    // At the limit for two seconds: a pause every 100 ms, and little work.
    const double cpuBefore = ReadProcessFigures(service.Pid()).CpuSeconds;
    std::this_thread::sleep_for(2s);
    const double cpuSpent = ReadProcessFigures(service.Pid()).CpuSeconds - cpuBefore;
    EXPECT_TRUE(service.Running());
    EXPECT_LT(cpuSpent, 0.2);
    const std::string log = service.LogText();
    EXPECT_EQ(Occurrences(log, "accepting paused"), 1) << log;
    EXPECT_EQ(Occurrences(log, paused), 1) << log;

    // The crowd goes, and the next caller is served.
    for (int fd : crowd)
        if (fd >= 0)
            ::close(fd);
    EXPECT_FALSE(OpenSession(service.Port()).empty());
    EXPECT_EQ(service.Stop(), 0) << service.LogText();
}

} // namespace
