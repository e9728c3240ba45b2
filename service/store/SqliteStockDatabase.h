#pragma once
// The stock database in a SQLite file, opened read-only: a pool of
// connections, one per thread at a time.
#include "service/store/StockDatabase.h"

#include <memory>
#include <mutex>

class TSqliteDb;

class TSqliteStockDatabase : public IStockDatabase {
public:
    // Opens a first connection at once, so a missing file fails here.
    explicit TSqliteStockDatabase(std::string path);
    ~TSqliteStockDatabase() override;

    const TSqlDialect& Dialect() const override { return SqliteDialect(); }
    void Query(const std::string& sql, const std::vector<TSqlParam>& params,
               const std::function<bool(const IStockRow&)>& row) override;

private:
    std::unique_ptr<TSqliteDb> Acquire();
    void Release(std::unique_ptr<TSqliteDb> db);

    std::string FPath;
    std::mutex FLock;
    std::vector<std::unique_ptr<TSqliteDb>> FIdle;
};
