#include "service/store/Storage.h"

#include "service/store/MemorySessionStore.h"
#include "service/store/PgPool.h"
#include "service/store/PgSessionStore.h"
#include "service/store/PgStockDatabase.h"
#include "service/store/SqliteStockDatabase.h"

TStorage OpenStorage(const TServiceOptions& options) {
    TStorage storage;
    if (IsPostgresUri(options.DatabasePath)) {
        auto pool = std::make_shared<TPgPool>(options.DatabasePath, options.DatabaseTimeout);
        storage.Stocks = std::make_unique<TPgStockDatabase>(pool);
        storage.Sessions = std::make_unique<TPgSessionStore>(pool, options.Accounts);
    } else {
        storage.Stocks = std::make_unique<TSqliteStockDatabase>(options.DatabasePath);
        storage.Sessions = std::make_unique<TMemorySessionStore>(options.Accounts);
    }
    return storage;
}

std::unique_ptr<IStockDatabase> OpenStockDatabase(const std::string& database,
                                                  std::chrono::milliseconds timeout) {
    if (IsPostgresUri(database))
        return std::make_unique<TPgStockDatabase>(std::make_shared<TPgPool>(database, timeout));
    return std::make_unique<TSqliteStockDatabase>(database);
}
