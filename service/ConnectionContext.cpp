#include "service/ConnectionContext.h"

TConnectionContext::TConnectionContext(const TServiceOptions& options, asio::io_context& network,
                                       asio::ssl::context& tls, asio::thread_pool& workers,
                                       THandler handler, TLogger logger)
    : Options(options), Network(network), Tls(tls), Workers(workers), Handler(std::move(handler)),
      Logger(std::move(logger)), CallSlots(static_cast<std::size_t>(options.MaxConnections)),
      LargeBodies(static_cast<std::size_t>(options.MaxConnections) * options.MaxRequestBytes) {}
