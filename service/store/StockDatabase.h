#pragma once
// A stock database as the search sees it: one storage engine's connections
// behind a single call that runs a statement and hands over its rows.
// Thread-safe: each call borrows a connection of its own.  Failures throw
// Exception naming the engine and the problem.
#include "service/store/SqlDialect.h"
#include "service/store/SqlParam.h"

#include <functional>
#include <string>
#include <vector>

// One row of a result; valid only during the callback that receives it.
class IStockRow {
public:
    virtual ~IStockRow() = default;
    virtual bool IsNull(int column) const = 0;
    virtual double Double(int column) const = 0;
    virtual long long Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;
};

class IStockDatabase {
public:
    virtual ~IStockDatabase() = default;
    virtual const TSqlDialect& Dialect() const = 0;
    // Runs `sql` with `params` bound in order; `row` is called for each row
    // until it answers false.
    virtual void Query(const std::string& sql, const std::vector<TSqlParam>& params,
                       const std::function<bool(const IStockRow&)>& row) = 0;
};
