#pragma once
// The simulated users and attackers stand for other machines.  Their threads
// run at a lower priority than the service and the probe, so that on a
// machine of two cores the figures tell how the service answers, not how
// long the scheduler kept it from running while the load took the cores.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

inline void RunCallingThreadInBackground() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
}
