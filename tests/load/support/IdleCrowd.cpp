#include "IdleCrowd.h"

#include "Background.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

TIdleCrowd::TIdleCrowd(std::uint16_t port, int size, std::chrono::milliseconds ramp)
    : FPort(port), FMembers(static_cast<std::size_t>(size)) {
    FReport.Size = size;
    FPoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (FPoll < 0)
        throw std::runtime_error(std::string("epoll_create1: ") + std::strerror(errno));
    FThread = std::thread([this, ramp] {
        RunCallingThreadInBackground();
        Run(ramp);
    });
}

TIdleCrowd::~TIdleCrowd() {
    Stop();
    ::close(FPoll);
}

void TIdleCrowd::Stop() {
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

void TIdleCrowd::Connect(std::size_t index) {
    TMember& member = FMembers[index];
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(FPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ++FReport.Connects;
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (FReport.ConnectFailures++ == 0)
            FReport.FirstFailure = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return;
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = index;
    ::epoll_ctl(FPoll, EPOLL_CTL_ADD, fd, &event);
    member.Fd = fd;
    member.Since = TClock::now();
    ++FOpen;
}

void TIdleCrowd::Run(std::chrono::milliseconds ramp) {
    const auto start = TClock::now();
    const std::size_t size = FMembers.size();
    std::size_t opened = 0;
    epoll_event events[256];
    while (!FStop) {
        // Spread over the ramp, so that the service's time-outs come spread too.
        const double share = ramp.count() > 0
                                 ? std::chrono::duration<double>(TClock::now() - start) /
                                       std::chrono::duration<double>(ramp)
                                 : 1.0;
        const auto due = std::min(size, static_cast<std::size_t>(share * double(size)) + 1);
        for (; opened < due && !FStop; ++opened)
            Connect(opened);

        const int n = ::epoll_wait(FPoll, events, 256, 10);
        for (int k = 0; k < n; ++k) {
            const std::size_t index = events[k].data.u64;
            TMember& member = FMembers[index];
            char byte;
            const ssize_t got = ::recv(member.Fd, &byte, 1, MSG_DONTWAIT);
            if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR)))
                continue; // the service never says anything to a silent client
            if (got == 0) {
                const auto life = std::chrono::duration_cast<std::chrono::milliseconds>(
                    TClock::now() - member.Since);
                FReport.ShortestLife = std::min(FReport.ShortestLife, life);
                ++FReport.ClosedByService;
            } else {
                ++FReport.Reset;
            }
            ::epoll_ctl(FPoll, EPOLL_CTL_DEL, member.Fd, nullptr);
            ::close(member.Fd);
            member.Fd = -1;
            --FOpen;
            if (!FStop)
                Connect(index);
        }
        if (n == 0) {
            // Failed connects are tried again once things are calm.
            for (std::size_t i = 0; i < opened && !FStop; ++i)
                if (FMembers[i].Fd < 0)
                    Connect(i);
        }
    }
    for (TMember& member : FMembers)
        if (member.Fd >= 0) {
            ::close(member.Fd);
            member.Fd = -1;
        }
    FOpen = 0;
}
