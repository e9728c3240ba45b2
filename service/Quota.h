#pragma once
// A bounded amount of something the connections of a server share (call
// slots, bytes of large request bodies), with a queue of those waiting for
// it.  Waiters are served in the order they came: a large request is not
// overtaken for ever by small ones.  Used on the network thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

class TQuota {
public:
    using TTicket = std::uint64_t;

    explicit TQuota(std::size_t capacity);

    // Takes `amount` when it is free and nobody waits; an amount above the
    // capacity counts as the whole capacity.
    bool TryTake(std::size_t amount);
    // Queues a waiter; `granted` runs once `amount` has been taken for it.
    TTicket Wait(std::size_t amount, std::function<void()> granted);
    // Leaves the queue (a waiter that went away); no effect once granted.
    void Cancel(TTicket ticket);
    // Returns an amount taken, and serves the waiters it makes room for.
    void Give(std::size_t amount);

    std::size_t Capacity() const { return FCapacity; }
    std::size_t Used() const { return FUsed; }
    std::size_t Waiting() const { return FWaiters.size(); }

private:
    struct TWaiter {
        TTicket Ticket;
        std::size_t Amount;
        std::function<void()> Granted;
    };
    std::size_t Clamp(std::size_t amount) const { return amount < FCapacity ? amount : FCapacity; }
    void Serve();

    std::size_t FCapacity;
    std::size_t FUsed = 0;
    TTicket FNextTicket = 1;
    std::deque<TWaiter> FWaiters;
    bool FServing = false;
};
