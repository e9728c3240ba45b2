#pragma once
// The storage engine behind a service instance, chosen by --db: a SQLite
// file with sessions in this process, or a PostgreSQL database (a
// postgresql:// URI) holding the sessions too, so that several instances
// can serve one client alternately.
#include "service/ServiceOptions.h"
#include "service/store/SessionStore.h"
#include "service/store/StockDatabase.h"

#include <memory>

struct TStorage {
    std::unique_ptr<IStockDatabase> Stocks;
    std::unique_ptr<ISessionStore> Sessions;
};

// Connects at once: a missing file or an unreachable server fails here.
TStorage OpenStorage(const TServiceOptions& options);
// The stock database alone.
std::unique_ptr<IStockDatabase> OpenStockDatabase(const std::string& database,
                                                  std::chrono::milliseconds timeout);
