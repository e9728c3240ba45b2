#include "TinyMarket.h"

#include "service/demo/SqliteDemoSink.h"
#include "support/DayNumbers.h"

#include <QDate>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

struct TTinyMarketFile {
    TTinyMarketFile()
        : Path(std::string(QB_BINARY_DIR) + "/tests/cli/tiny-market-" + std::to_string(::getpid()) +
               ".sqlite") {
        TSqliteDemoSink sink(Path);
        const char* stocks[][2] = {{"US", "AAA"}, {"US", "BBB"}, {"US", "CCC"}, {"CA", "DDD"}};
        for (long long id = 0; id < 4; ++id)
            sink.AddStock({id + 1, stocks[id][0], stocks[id][1], id == 3 ? "TSX" : "NYSE",
                           std::string("Company ") + stocks[id][1], "Software"});
        const QDate days[] = {{2010, 1, 31}, {2010, 2, 28}, {2010, 3, 31}, {2010, 4, 30}};
        const std::optional<double> prices[4][4] = {
            {10, 12, 16, 8}, {20, 10, 20, 20}, {5, std::nullopt, 30, 30}, {40, 44, 33, 33}};
        for (int day = 0; day < 4; ++day)
            for (int stock = 0; stock < 4; ++stock) {
                TDemoSnapshotRow row;
                row.Day = qb::QDateToDayNumber(days[day]);
                row.StockId = stock + 1;
                if (prices[stock][day])
                    row.Cells[sfClosingPrice] = *prices[stock][day];
                sink.AddSnapshot(row);
            }
        sink.Finish();
    }
    ~TTinyMarketFile() { std::filesystem::remove(Path); }

    std::string Path;
};

} // namespace

const std::string& TinyMarketPath() {
    static const TTinyMarketFile file;
    return file.Path;
}
