#include "LoadDatabase.h"

#include "service/DemoData.h"
#include "service/store/PgConnection.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

const std::string& LoadDatabasePath() {
    static const std::string path = [] {
        TDemoDataOptions options;
        options.StockCount = 300;
        options.LastDay = QDate(2026, 6, 30);
        const char* given = std::getenv("QB_LOAD_DB");
        if (given && IsPostgresUri(given)) {
            CreateDemoDatabase(given, options);
            return std::string(given);
        }
        std::string target = std::string(QB_BINARY_DIR) + "/tests/load/demo-300.sqlite";
        if (!std::filesystem::exists(target)) {
            std::string scratch = target + ".tmp" + std::to_string(::getpid());
            CreateDemoDatabase(scratch, options);
            std::filesystem::rename(scratch, target);
        }
        return target;
    }();
    return path;
}
