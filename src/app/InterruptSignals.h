#pragma once
// SIGINT and SIGTERM turned into a request to stop, for runs without a
// window that hold a session: the run ends at its next step, closes the
// session and reports, instead of dying with the session left open.  The
// previous handlers come back when the guard ends.  One guard at a time.
#include <csignal>

class TInterruptSignals {
public:
    TInterruptSignals();
    ~TInterruptSignals();
    TInterruptSignals(const TInterruptSignals&) = delete;
    TInterruptSignals& operator=(const TInterruptSignals&) = delete;

    // The signal that arrived, 0 for none.
    static int Received();

private:
    struct sigaction FPreviousInt {
    }, FPreviousTerm{};
};
