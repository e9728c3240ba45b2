#pragma once
// One client connection of the service: it waits for the first byte, shakes
// hands, reads one HTTP/1.0 POST (the head up to CR LF CR LF, then a body of
// the announced Content-length), runs the call on a worker, writes the
// answer and closes.  Everything but the call runs on the network thread and
// never blocks it.  Reads are bounded in size and time: a silence longer than
// the idle time-out, or a request not received within the request time-out
// (counted from the connect), ends the connection; so does an answer the
// client has not taken within the idle time-out.
#include "service/ConnectionContext.h"
#include "service/WatchedSocket.h"

#include <asio/ip/tcp.hpp>
#include <asio/ssl/stream.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class TServerConnection : public std::enable_shared_from_this<TServerConnection> {
public:
    TServerConnection(TConnectionContext& context, asio::ip::tcp::socket socket);
    TServerConnection(const TServerConnection&) = delete;
    TServerConnection& operator=(const TServerConnection&) = delete;

    void Start();
    // Ends the connection at once: the server stops.
    void Abort();

private:
    using TClock = std::chrono::steady_clock;
    using TStream = asio::ssl::stream<TWatchedSocket>;
    enum class TPhase {
        phHandshake, // including the wait for the first byte
        phRead,
        phWaiting, // for room for a large body, or for a call slot; no time-out
        phCall,    // on a worker
        phWrite,
        phClose,
        phDone,
    };

    asio::ip::tcp::socket::lowest_layer_type& Socket();
    void OnFirstBytes(const asio::error_code& error);
    void OnHandshake(const asio::error_code& error);
    void ReadMore();
    void OnRead(std::size_t before, const asio::error_code& error, std::size_t count);
    void OnHead();
    void ReadBody();
    void Admit();
    void Run();
    void Answer(std::string answer, const std::string& failure);
    void Refuse(const char* status, const std::string& why);
    template <class TThen> void Write(TThen then);
    void Close();
    void Drain();

    void SetPhase(TPhase phase);
    TClock::time_point Expiry() const;
    void ArmWatchdog();
    void OnWatchdog(const asio::error_code& error);

    void Log(const std::string& what) const;
    void End(const std::string& why); // logs "connection ended" and finishes
    void Finish();
    void ReleaseSlot();
    void ReleaseBody();

    TConnectionContext& FContext;
    asio::ip::tcp::socket FSocket; // until the first byte; then inside FStream
    std::unique_ptr<TStream> FStream;
    asio::steady_timer FWatchdog;
    TPhase FPhase = TPhase::phHandshake;
    TClock::time_point FStarted;
    TClock::time_point FPhaseStarted;
    TClock::time_point FDeadline; // of the handshake and the request
    TClock::time_point FWaitStarted;

    std::string FData; // request head and body
    std::size_t FHeadEnd = std::string::npos;
    std::size_t FBodyStart = 0;
    std::size_t FLength = 0;
    std::size_t FReservedBytes = 0; // of the large-body budget
    std::optional<TQuota::TTicket> FBodyTicket;
    std::optional<TQuota::TTicket> FSlotTicket;
    bool FHoldsSlot = false;
    std::string FAnswer;
};
