#pragma once
// A TCP socket that notes when bytes last arrived.  The TLS stream reads
// through it, so the time-out of a handshake that arrives a byte at a time
// can tell a slow client from a silent one, as it can while reading.
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/bind_executor.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <utility>

class TWatchedSocket {
public:
    using TClock = std::chrono::steady_clock;
    using executor_type = asio::ip::tcp::socket::executor_type;
    using lowest_layer_type = asio::ip::tcp::socket::lowest_layer_type;

    explicit TWatchedSocket(asio::ip::tcp::socket socket)
        : FSocket(std::move(socket)), FLastReceived(TClock::now()) {}

    executor_type get_executor() { return FSocket.get_executor(); }
    lowest_layer_type& lowest_layer() { return FSocket.lowest_layer(); }
    const lowest_layer_type& lowest_layer() const { return FSocket.lowest_layer(); }
    TClock::time_point LastReceived() const { return FLastReceived; }

    template <class TBuffers, class TToken>
    auto async_read_some(const TBuffers& buffers, TToken&& token) {
        return asio::async_initiate<TToken, void(asio::error_code, std::size_t)>(
            [this](auto handler, const TBuffers& buffers) {
                auto executor = asio::get_associated_executor(handler, FSocket.get_executor());
                FSocket.async_read_some(
                    buffers, asio::bind_executor(
                                 executor, [this, handler = std::move(handler)](
                                               asio::error_code error, std::size_t count) mutable {
                                     if (count > 0)
                                         FLastReceived = TClock::now();
                                     std::move(handler)(error, count);
                                 }));
            },
            token, buffers);
    }

    template <class TBuffers, class TToken>
    auto async_write_some(const TBuffers& buffers, TToken&& token) {
        return FSocket.async_write_some(buffers, std::forward<TToken>(token));
    }

private:
    asio::ip::tcp::socket FSocket;
    TClock::time_point FLastReceived;
};
