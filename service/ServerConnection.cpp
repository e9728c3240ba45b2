#include "service/ServerConnection.h"

#include "service/HttpRequestHead.h"
#include "service/ServiceRefusal.h"
#include "xmlrpc/MethodCall.h"

#include <asio/post.hpp>
#include <asio/ssl/error.hpp>
#include <asio/write.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <sys/socket.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMaxHeadBytes = 16 * 1024;
constexpr std::size_t kReadChunk = 16 * 1024;
// How long a closing connection waits for the client to close too, so that
// unread bytes do not turn into a reset that could destroy the answer on its
// way.
constexpr auto kCloseGrace = 500ms;

std::string HttpAnswer(const char* status, const std::string& document) {
    return std::string("HTTP/1.0 ") + status +
           "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(document.size()) +
           "\r\nConnection: close\r\n\r\n" + document;
}

// Answers the stock client can read: it parses the body whatever the status.
std::string FaultAnswer(const char* status, int code, const std::string& text) {
    return HttpAnswer(status, BuildFaultResponse(code, text));
}

bool ClosedByPeer(const asio::error_code& error) {
    return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}

// "read failed: <why>", in the TLS library's words where it has some.
std::string Failure(const char* what, const asio::error_code& error) {
    if (ClosedByPeer(error))
        return std::string(what) + ": client closed the connection";
    if (error.category() == asio::error::get_ssl_category()) {
        char text[256];
        ERR_error_string_n(static_cast<unsigned int>(error.value()), text, sizeof text);
        return std::string(what) + " failed: " + text;
    }
    return std::string(what) + " failed: " + error.message();
}

} // namespace

TServerConnection::TServerConnection(TConnectionContext& context, asio::ip::tcp::socket socket)
    : FContext(context), FSocket(std::move(socket)), FWatchdog(context.Network) {}

asio::ip::tcp::socket::lowest_layer_type& TServerConnection::Socket() {
    return FStream ? FStream->lowest_layer() : FSocket.lowest_layer();
}

void TServerConnection::Start() {
    FStarted = TClock::now();
    FDeadline = FStarted + FContext.Options.RequestTimeout;
    asio::error_code ignored;
    FSocket.set_option(asio::ip::tcp::no_delay(true), ignored);
    FContext.Open.insert(this);
    ++FContext.OpenCount;
    ++FContext.Accepted;
    SetPhase(TPhase::phHandshake);
    // A connection costs its TLS state only once the client says something:
    // a crowd of silent connections holds a socket each and little more.
    FSocket.async_wait(
        asio::socket_base::wait_read,
        [self = shared_from_this()](const asio::error_code& error) { self->OnFirstBytes(error); });
}

void TServerConnection::OnFirstBytes(const asio::error_code& error) {
    if (FPhase == TPhase::phDone)
        return;
    if (error)
        return End(Failure("handshake", error));
    asio::error_code failed;
    if (FSocket.available(failed) == 0 || failed)
        return End("handshake: client closed the connection");
    try {
        FStream = std::make_unique<TStream>(std::move(FSocket), FContext.Tls);
    } catch (const std::exception& e) {
        Log(std::string("connection failed: ") + e.what());
        return Finish();
    }
    FStream->async_handshake(
        asio::ssl::stream_base::server,
        [self = shared_from_this()](const asio::error_code& error) { self->OnHandshake(error); });
}

void TServerConnection::OnHandshake(const asio::error_code& error) {
    if (FPhase == TPhase::phDone)
        return;
    if (error)
        return End(Failure("handshake", error));
    ++FContext.Handshakes;
    if (SSL_session_reused(FStream->native_handle()))
        ++FContext.Resumed;
    SetPhase(TPhase::phRead);
    ReadMore();
}

void TServerConnection::ReadMore() {
    std::size_t chunk = kReadChunk;
    if (FHeadEnd == std::string::npos) {
        if (FData.size() > kMaxHeadBytes)
            return Refuse("431 Request Header Fields Too Large", "Request head too large");
    } else {
        chunk = std::min(chunk, FBodyStart + FLength - FData.size());
    }
    const std::size_t before = FData.size();
    FData.resize(before + chunk);
    FStream->async_read_some(
        asio::buffer(FData.data() + before, chunk),
        [self = shared_from_this(), before](const asio::error_code& error, std::size_t count) {
            self->OnRead(before, error, count);
        });
}

void TServerConnection::OnRead(std::size_t before, const asio::error_code& error,
                               std::size_t count) {
    if (FPhase == TPhase::phDone)
        return;
    FData.resize(before + count);
    if (error)
        return End(Failure("read", error));
    if (FHeadEnd != std::string::npos)
        return ReadBody();
    FHeadEnd = FData.find("\r\n\r\n", before < 3 ? 0 : before - 3);
    if (FHeadEnd == std::string::npos)
        return ReadMore();
    OnHead();
}

void TServerConnection::OnHead() {
    THttpRequestHead head = ParseHttpRequestHead(std::string_view(FData).substr(0, FHeadEnd));
    if (head.Method != "POST")
        return Refuse("405 Method Not Allowed", "Only POST requests are served");
    if (!head.ContentLength)
        return Refuse("411 Length Required", "Content-length missing or malformed");
    if (*head.ContentLength > FContext.Options.MaxRequestBytes)
        return Refuse("413 Payload Too Large",
                      "Request too large (at most " +
                          std::to_string(FContext.Options.MaxRequestBytes) + " bytes)");
    FLength = *head.ContentLength;
    FBodyStart = FHeadEnd + 4;
    if (FLength <= SmallBodyBytes || FContext.LargeBodies.TryTake(FLength)) {
        FReservedBytes = FLength > SmallBodyBytes ? FLength : 0;
        return ReadBody();
    }
    // Room for this body comes as others are answered or time out; the wait
    // does not count against this client's time-outs.
    SetPhase(TPhase::phWaiting);
    FWaitStarted = TClock::now();
    // The queue holds the connection; Finish takes it out.
    FBodyTicket = FContext.LargeBodies.Wait(FLength, [self = shared_from_this(), length = FLength] {
        self->FBodyTicket.reset();
        self->FReservedBytes = length;
        self->FDeadline += TClock::now() - self->FWaitStarted;
        self->SetPhase(TPhase::phRead);
        self->ReadBody();
    });
}

void TServerConnection::ReadBody() {
    if (FData.size() < FBodyStart + FLength) {
        FData.reserve(FBodyStart + FLength);
        return ReadMore();
    }
    Admit();
}

void TServerConnection::Admit() {
    SetPhase(TPhase::phWaiting);
    if (FContext.CallSlots.TryTake(1))
        return Run();
    FSlotTicket = FContext.CallSlots.Wait(1, [self = shared_from_this()] {
        self->FSlotTicket.reset();
        self->Run();
    });
}

void TServerConnection::Run() {
    FHoldsSlot = true;
    SetPhase(TPhase::phCall);
    // The worker reads the body in place; nothing on the network thread
    // touches it until the answer comes back.
    asio::post(FContext.Workers, [self = shared_from_this(),
                                  body = std::string_view(FData).substr(FBodyStart, FLength)] {
        std::string answer, failure;
        try {
            answer = HttpAnswer("200 OK", self->FContext.Handler(body));
        } catch (const std::exception& e) {
            failure = e.what();
        }
        asio::post(self->FContext.Network,
                   [self, answer = std::move(answer), failure = std::move(failure)]() mutable {
                       self->Answer(std::move(answer), failure);
                   });
    });
}

void TServerConnection::Answer(std::string answer, const std::string& failure) {
    ReleaseBody();
    if (FPhase == TPhase::phDone)
        return ReleaseSlot();
    if (!failure.empty()) {
        Log("connection failed: " + failure);
        return Finish();
    }
    FAnswer = std::move(answer);
    Write([this] {
        ReleaseSlot();
        Close();
    });
}

void TServerConnection::Refuse(const char* status, const std::string& why) {
    FAnswer = FaultAnswer(status, rcBadParameters, why);
    Write([this, why] {
        Log("refused: " + why);
        Close();
    });
}

template <class TThen> void TServerConnection::Write(TThen then) {
    SetPhase(TPhase::phWrite);
    asio::async_write(
        *FStream, asio::buffer(FAnswer),
        [self = shared_from_this(), then](const asio::error_code& error, std::size_t) {
            if (self->FPhase == TPhase::phDone)
                return;
            if (error)
                return self->End(Failure("write", error));
            self->FAnswer.clear();
            self->FAnswer.shrink_to_fit();
            then();
        });
}

void TServerConnection::Close() {
    ReleaseBody();
    SetPhase(TPhase::phClose);
    // Sends close_notify and waits for the client's, or for its end.
    FStream->async_shutdown([self = shared_from_this()](const asio::error_code& error) {
        if (self->FPhase == TPhase::phDone)
            return;
        if (!error || ClosedByPeer(error))
            return self->Finish();
        self->Drain(); // the client still sends: read on until it stops
    });
}

void TServerConnection::Drain() {
    Socket().async_wait(
        asio::socket_base::wait_read, [self = shared_from_this()](const asio::error_code& error) {
            if (self->FPhase == TPhase::phDone)
                return;
            char sink[4096];
            const auto count =
                error ? 0 : ::recv(self->Socket().native_handle(), sink, sizeof sink, MSG_DONTWAIT);
            if (count <= 0)
                return self->Finish();
            self->Drain();
        });
}

void TServerConnection::SetPhase(TPhase phase) {
    FPhase = phase;
    FPhaseStarted = TClock::now();
    ArmWatchdog();
}

TServerConnection::TClock::time_point TServerConnection::Expiry() const {
    const auto idle = FContext.Options.IdleTimeout;
    switch (FPhase) {
    case TPhase::phHandshake:
    case TPhase::phRead: {
        // The longest silence counts from the last bytes received.
        TClock::time_point last = FPhaseStarted;
        if (FStream)
            last = std::max(last, FStream->next_layer().LastReceived());
        return std::min(FDeadline, last + idle);
    }
    case TPhase::phWrite:
        // The answer has its own deadline: the request's may be near.
        return FPhaseStarted + idle;
    case TPhase::phClose:
        return FPhaseStarted + kCloseGrace;
    default:
        return TClock::time_point::max();
    }
}

void TServerConnection::ArmWatchdog() {
    const TClock::time_point expiry = Expiry();
    if (expiry == TClock::time_point::max()) {
        FWatchdog.cancel();
        return;
    }
    FWatchdog.expires_at(expiry);
    FWatchdog.async_wait(
        [self = shared_from_this()](const asio::error_code& error) { self->OnWatchdog(error); });
}

void TServerConnection::OnWatchdog(const asio::error_code& error) {
    if (error == asio::error::operation_aborted || FPhase == TPhase::phDone)
        return;
    if (TClock::now() < Expiry())
        return ArmWatchdog(); // bytes came meanwhile
    switch (FPhase) {
    case TPhase::phHandshake:
        return End("handshake: timed out");
    case TPhase::phRead:
        return End("read: timed out");
    case TPhase::phWrite:
        return End("write: timed out");
    case TPhase::phClose:
        return Finish();
    default:
        return;
    }
}

void TServerConnection::Log(const std::string& what) const {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - FStarted).count();
    FContext.Logger("- " + std::to_string(ms) + " ms " + what);
}

void TServerConnection::End(const std::string& why) {
    Log("connection ended: " + why);
    Finish();
}

void TServerConnection::Abort() {
    if (FPhase == TPhase::phDone)
        return;
    if (FPhase != TPhase::phClose)
        Log("connection ended: the service stopped");
    Finish();
}

void TServerConnection::Finish() {
    if (FPhase == TPhase::phDone)
        return;
    // A queue that lets go of this connection may hold its last reference.
    const auto keep = shared_from_this();
    const bool onWorker = FPhase == TPhase::phCall;
    FPhase = TPhase::phDone;
    FWatchdog.cancel();
    if (FBodyTicket)
        FContext.LargeBodies.Cancel(*FBodyTicket);
    if (FSlotTicket)
        FContext.CallSlots.Cancel(*FSlotTicket);
    FBodyTicket.reset();
    FSlotTicket.reset();
    asio::error_code ignored;
    Socket().close(ignored);
    // A call under way keeps its slot and its body until the worker is done.
    if (!onWorker) {
        ReleaseSlot();
        ReleaseBody();
    }
    FContext.Open.erase(this);
    --FContext.OpenCount;
}

void TServerConnection::ReleaseSlot() {
    if (!FHoldsSlot)
        return;
    FHoldsSlot = false;
    FContext.CallSlots.Give(1);
}

void TServerConnection::ReleaseBody() {
    FData.clear();
    FData.shrink_to_fit();
    if (FReservedBytes == 0)
        return;
    FContext.LargeBodies.Give(FReservedBytes);
    FReservedBytes = 0;
}
