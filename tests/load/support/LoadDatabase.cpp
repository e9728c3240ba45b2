#include "LoadDatabase.h"

#include "service/DemoData.h"

#include <unistd.h>

#include <filesystem>

const std::string& LoadDatabasePath() {
    static const std::string path = [] {
        std::string target = std::string(QB_BINARY_DIR) + "/tests/load/demo-300.sqlite";
        if (!std::filesystem::exists(target)) {
            std::string scratch = target + ".tmp" + std::to_string(::getpid());
            TDemoDataOptions options;
            options.StockCount = 300;
            options.LastDay = QDate(2026, 6, 30);
            CreateDemoDatabase(scratch, options);
            std::filesystem::rename(scratch, target);
        }
        return target;
    }();
    return path;
}
