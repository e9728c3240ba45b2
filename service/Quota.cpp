#include "service/Quota.h"

#include <algorithm>

TQuota::TQuota(std::size_t capacity) : FCapacity(std::max<std::size_t>(capacity, 1)) {}

bool TQuota::TryTake(std::size_t amount) {
    amount = Clamp(amount);
    if (!FWaiters.empty() || FUsed + amount > FCapacity)
        return false;
    FUsed += amount;
    return true;
}

TQuota::TTicket TQuota::Wait(std::size_t amount, std::function<void()> granted) {
    const TTicket ticket = FNextTicket++;
    FWaiters.push_back({ticket, Clamp(amount), std::move(granted)});
    Serve();
    return ticket;
}

void TQuota::Cancel(TTicket ticket) {
    auto it = std::find_if(FWaiters.begin(), FWaiters.end(),
                           [&](const TWaiter& w) { return w.Ticket == ticket; });
    if (it == FWaiters.end())
        return;
    const bool first = it == FWaiters.begin();
    FWaiters.erase(it);
    if (first)
        Serve(); // the one behind may fit where the cancelled one did not
}

void TQuota::Give(std::size_t amount) {
    FUsed -= std::min(Clamp(amount), FUsed);
    Serve();
}

void TQuota::Serve() {
    // A granted waiter may give or wait at once; the outer loop serves on.
    if (FServing)
        return;
    FServing = true;
    struct TDone {
        bool& Serving;
        ~TDone() { Serving = false; }
    } done{FServing};
    while (!FWaiters.empty() && FUsed + FWaiters.front().Amount <= FCapacity) {
        TWaiter waiter = std::move(FWaiters.front());
        FWaiters.pop_front();
        FUsed += waiter.Amount;
        waiter.Granted();
    }
}
