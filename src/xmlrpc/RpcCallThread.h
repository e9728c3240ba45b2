#pragma once
// A remote call on a short-lived worker thread while the calling
// (user-interface) thread waits for it in a way of its choosing.
#include "xmlrpc/Transport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TXrArray;
class TXrValue;

// The outcome of one threaded call.  Written by the worker before it sets its
// terminated flag, read by the waiting side only after it has seen the flag.
class TCallHelper {
public:
    void Complete(std::unique_ptr<TXrValue> result, std::exception_ptr failure);

    std::unique_ptr<TXrValue> Result;
    std::exception_ptr Failure; // null when the call succeeded
};

class TRpcCallThread {
public:
    // The result, or null and what the call raised.
    using TCompletion = std::function<void(std::unique_ptr<TXrValue>, std::exception_ptr)>;

    // Created suspended: set the fields, then Start.
    TRpcCallThread(std::string host, std::uint16_t port, bool useTls);
    // Waits for the worker if it still runs.
    ~TRpcCallThread();
    TRpcCallThread(const TRpcCallThread&) = delete;
    TRpcCallThread& operator=(const TRpcCallThread&) = delete;

    std::string Host;
    std::uint16_t Port;
    bool UseTLS;
    std::string MethodName;
    const TXrArray* Params = nullptr; // borrowed, read only while the call runs
    TCompletion OnComplete;
    TTransportLimits Limits = DefaultTransportLimits();
    TTlsOptions Tls; // applies when UseTLS is set

    void Start();
    // True once the outcome has been delivered (acquire).
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    // Waits until terminated or the timeout has passed; answers Terminated().
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    void Execute();

    std::atomic<bool> FTerminated{false};
    std::mutex FWakeLock;
    std::condition_variable FWake;
    std::thread FThread;
};

// How the calling thread waits for a started call: it returns once
// `thread.Terminated()`.  A window waits in its event loop, so painting and
// timers go on; the call cannot be abandoned, since it borrows the
// parameters.
using TCallWait = std::function<void(const TRpcCallThread& thread)>;

// Runs RpcCall on a TRpcCallThread and waits for it with `wait`, or, when
// that is empty (or returns early), blocks until the worker is done.  A
// failure of the call is raised again on the waiting thread as it was raised
// (ETransportError, ERpcFault, ...), so callers tell an unreachable service
// from a refusal.  The caller owns the result and keeps the parameter array.
std::unique_ptr<TXrValue> RpcCallInThread(const std::string& host, std::uint16_t port, bool useTls,
                                          const std::string& methodName, const TXrArray& params,
                                          const TCallWait& wait,
                                          const TTransportLimits& limits = DefaultTransportLimits(),
                                          const TTlsOptions& tls = {});
