#include "HandshakeDripper.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

SSL_CTX* SharedContext() {
    static SSL_CTX* const context = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(c, TLS1_2_VERSION);
        SSL_CTX_set_cipher_list(c, "ADH-AES256-SHA:@SECLEVEL=0");
        SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        return c;
    }();
    return context;
}

} // namespace

THandshakeDripper::THandshakeDripper(std::uint16_t port) {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (FSocket < 0 ||
        ::connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const std::string why = std::strerror(errno);
        if (FSocket >= 0)
            ::close(FSocket);
        throw std::runtime_error("connect failed: " + why);
    }
    // Each byte is its own segment, as a dripping peer's would be.
    int yes = 1;
    ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    FSsl = SSL_new(SharedContext());
    SSL_set_bio(FSsl, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
    BIO_set_mem_eof_return(SSL_get_rbio(FSsl), -1);
    SSL_set_connect_state(FSsl);
}

THandshakeDripper::~THandshakeDripper() {
    SSL_free(FSsl);
    if (FSocket >= 0)
        ::close(FSocket);
}

THandshakeDripper::TState THandshakeDripper::Step() {
    if (FState != TState::stDripping)
        return FState;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            BIO_write(SSL_get_rbio(FSsl), buffer, static_cast<int>(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return FState = TState::stClosed;
        break;
    }
    const int rc = SSL_do_handshake(FSsl);
    if (rc != 1 && SSL_get_error(FSsl, rc) != SSL_ERROR_WANT_READ) {
        ERR_clear_error();
        return FState = TState::stClosed; // the service's alert, or garbage
    }
    while (BIO_ctrl_pending(SSL_get_wbio(FSsl)) > 0) {
        const int n = BIO_read(SSL_get_wbio(FSsl), buffer, sizeof buffer);
        if (n <= 0)
            break;
        FPending.append(buffer, static_cast<std::size_t>(n));
    }
    if (!FPending.empty()) {
        if (::send(FSocket, FPending.data(), 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
            FPending.erase(0, 1);
            ++FSent;
        }
    } else if (rc == 1) {
        return FState = TState::stShaken;
    }
    return FState;
}
