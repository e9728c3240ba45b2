#include "service/OpenFileLimit.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// The kernel's ceiling for a process (fs.nr_open).
rlim_t SystemCeiling() {
    std::ifstream file("/proc/sys/fs/nr_open");
    unsigned long long value = 0;
    if (file >> value && value > 0)
        return static_cast<rlim_t>(value);
    return 1024 * 1024;
}

} // namespace

TOpenFileLimit RaiseOpenFileLimit() {
    TOpenFileLimit result;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        result.Failure = std::strerror(errno);
        return result;
    }
    result.Before = result.Now = limit.rlim_cur;
    rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? SystemCeiling() : limit.rlim_max;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= wanted)
        return result;
    limit.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        result.Failure = std::strerror(errno);
        return result;
    }
    result.Now = wanted;
    return result;
}

std::string DescribeOpenFileLimit(const TOpenFileLimit& limit) {
    std::string text = "Open files: at most " + std::to_string(limit.Now);
    if (!limit.Failure.empty())
        return text + " (cannot raise the limit: " + limit.Failure + ")";
    if (limit.Now != limit.Before)
        return text + " (raised from " + std::to_string(limit.Before) + ")";
    return text;
}
