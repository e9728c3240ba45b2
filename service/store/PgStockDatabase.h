#pragma once
// The stock database on a PostgreSQL server.
#include "service/store/StockDatabase.h"

#include <memory>

class TPgPool;

class TPgStockDatabase : public IStockDatabase {
public:
    explicit TPgStockDatabase(std::shared_ptr<TPgPool> pool) : FPool(std::move(pool)) {}

    const TSqlDialect& Dialect() const override { return PostgresDialect(); }
    void Query(const std::string& sql, const std::vector<TSqlParam>& params,
               const std::function<bool(const IStockRow&)>& row) override;

private:
    std::shared_ptr<TPgPool> FPool;
};
