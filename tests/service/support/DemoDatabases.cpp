#include "DemoDatabases.h"

#include <filesystem>

std::string CachedDemoDatabase(const std::string& name, const TDemoDataOptions& options) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QB_BINARY_DIR) / "tests" / "service";
    const auto stamp = static_cast<unsigned long long>(
        fs::last_write_time("/proc/self/exe").time_since_epoch().count());
    const fs::path target = folder / (name + "-" + std::to_string(stamp) + ".sqlite");
    if (!fs::exists(target)) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(name + "-", 0) == 0 && file.size() > 7 &&
                file.compare(file.size() - 7, 7, ".sqlite") == 0 && entry.path() != target)
                fs::remove(entry.path(), ignored);
        }
        // Written aside and renamed when complete: programs running side by
        // side never read half a database.
        CreateDemoDatabase(target.string(), options);
    }
    return target.string();
}

const std::string& FullDemoMarket() {
    static const std::string path = [] {
        TDemoDataOptions options;
        options.LastDay = QDate(2026, 6, 30);
        return CachedDemoDatabase("demo-full", options);
    }();
    return path;
}
