#include "service/store/SqliteStockDatabase.h"

#include "service/store/SqliteDb.h"

namespace {

class TSqliteRow : public IStockRow {
public:
    explicit TSqliteRow(const TSqliteStatement& statement) : FStatement(statement) {}
    bool IsNull(int column) const override { return FStatement.IsNull(column); }
    double Double(int column) const override { return FStatement.Double(column); }
    long long Int(int column) const override { return FStatement.Int(column); }
    std::string Text(int column) const override { return FStatement.Text(column); }

private:
    const TSqliteStatement& FStatement;
};

} // namespace

TSqliteStockDatabase::TSqliteStockDatabase(std::string path) : FPath(std::move(path)) {
    Release(Acquire());
}

TSqliteStockDatabase::~TSqliteStockDatabase() = default;

std::unique_ptr<TSqliteDb> TSqliteStockDatabase::Acquire() {
    {
        std::lock_guard lock(FLock);
        if (!FIdle.empty()) {
            auto db = std::move(FIdle.back());
            FIdle.pop_back();
            return db;
        }
    }
    return std::make_unique<TSqliteDb>(FPath, TSqliteDb::omReadOnly);
}

void TSqliteStockDatabase::Release(std::unique_ptr<TSqliteDb> db) {
    std::lock_guard lock(FLock);
    FIdle.push_back(std::move(db));
}

void TSqliteStockDatabase::Query(const std::string& sql, const std::vector<TSqlParam>& params,
                                 const std::function<bool(const IStockRow&)>& row) {
    struct TLease {
        TSqliteStockDatabase& Owner;
        std::unique_ptr<TSqliteDb> Db;
        ~TLease() { Owner.Release(std::move(Db)); }
    } lease{*this, Acquire()};
    TSqliteStatement statement(*lease.Db, sql);
    for (std::size_t i = 0; i < params.size(); ++i)
        statement.Bind(static_cast<int>(i) + 1, params[i]);
    TSqliteRow current(statement);
    while (statement.Step())
        if (!row(current))
            break;
}
