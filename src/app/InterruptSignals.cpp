#include "app/InterruptSignals.h"

#include <atomic>

namespace {

// Lock-free, so the handler may store it.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
    received.store(signal, std::memory_order_relaxed);
}

} // namespace

TInterruptSignals::TInterruptSignals() {
    received.store(0);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &FPreviousInt);
    sigaction(SIGTERM, &action, &FPreviousTerm);
}

TInterruptSignals::~TInterruptSignals() {
    sigaction(SIGINT, &FPreviousInt, nullptr);
    sigaction(SIGTERM, &FPreviousTerm, nullptr);
}

int TInterruptSignals::Received() {
    return received.load(std::memory_order_relaxed);
}
