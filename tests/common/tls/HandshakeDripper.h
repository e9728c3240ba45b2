#pragma once
// A client that sends its TLS handshake (the service's anonymous settings)
// one byte at a time, as a hostile or very slow peer would, and takes in
// whatever the service sends back.  Never blocks: one thread can step many.
#include <cstdint>
#include <string>

struct ssl_st;

class THandshakeDripper {
public:
    enum class TState {
        stDripping,
        stShaken, // the handshake completed
        stClosed, // the service closed the connection first
    };

    // Connects to the loopback port; throws std::runtime_error when it cannot.
    explicit THandshakeDripper(std::uint16_t port);
    ~THandshakeDripper();
    THandshakeDripper(const THandshakeDripper&) = delete;
    THandshakeDripper& operator=(const THandshakeDripper&) = delete;

    int Socket() const { return FSocket; }
    // Takes in what has arrived and sends the next byte due, if any.
    TState Step();
    std::size_t BytesSent() const { return FSent; }

private:
    TState FState = TState::stDripping;
    int FSocket = -1;
    ssl_st* FSsl = nullptr;
    std::string FPending; // handshake bytes not sent yet
    std::size_t FSent = 0;
};
