#pragma once
// The process's limit of open files.  Every connection holds one, so the
// service raises the limit as far as the system lets it.
#include <cstdint>
#include <string>

struct TOpenFileLimit {
    std::uint64_t Before = 0; // the soft limit at start
    std::uint64_t Now = 0;    // the soft limit afterwards
    std::string Failure;      // why it could not be raised, if so
};

// Raises the soft limit to the hard limit (to the system's largest allowed
// number when the hard limit is unlimited).
TOpenFileLimit RaiseOpenFileLimit();
// "Open files: at most 20000 (raised from 1024)", for the log.
std::string DescribeOpenFileLimit(const TOpenFileLimit& limit);
