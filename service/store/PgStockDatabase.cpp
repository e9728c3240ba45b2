#include "service/store/PgStockDatabase.h"

#include "service/store/PgPool.h"

namespace {

class TPgRow : public IStockRow {
public:
    TPgRow(const TPgResult& result, int row) : FResult(result), FRow(row) {}
    bool IsNull(int column) const override { return FResult.IsNull(FRow, column); }
    double Double(int column) const override { return FResult.Double(FRow, column); }
    long long Int(int column) const override { return FResult.Int(FRow, column); }
    std::string Text(int column) const override { return FResult.Text(FRow, column); }

private:
    const TPgResult& FResult;
    int FRow;
};

} // namespace

void TPgStockDatabase::Query(const std::string& sql, const std::vector<TSqlParam>& params,
                             const std::function<bool(const IStockRow&)>& row) {
    FPool->Use([&](TPgConnection& connection) {
        TPgResult result = connection.Exec(sql, params);
        for (int r = 0; r < result.Rows(); ++r)
            if (!row(TPgRow(result, r)))
                break;
    });
}
