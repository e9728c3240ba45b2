#include "DemoDatabase.h"

#include "DemoGeneratorStamp.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

std::string DayText(const QDate& date) {
    return std::to_string(date.year() * 10000 + date.month() * 100 + date.day());
}

// Held while a database is made.  The system lets go of it when the process
// ends, however it ends.
class TFileLock {
public:
    explicit TFileLock(const fs::path& path)
        : FFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (FFd < 0 || ::flock(FFd, LOCK_EX) != 0) {
            if (FFd >= 0)
                ::close(FFd);
            throw std::runtime_error("cannot lock " + path.string());
        }
    }
    ~TFileLock() { ::close(FFd); }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int FFd;
};

} // namespace

TDemoDataOptions DemoMarketOptions(int stockCount) {
    TDemoDataOptions options;
    options.StockCount = stockCount;
    options.LastDay = QDate(2026, 6, 30);
    return options;
}

std::string CachedDemoDatabase(const TDemoDataOptions& options) {
    if (!options.LastDay.isValid())
        throw std::invalid_argument("a cached demo database needs a last day");
    const fs::path folder = QB_DEMO_CACHE_DIR;
    fs::create_directories(folder);
    const std::string key = "demo-" + std::to_string(options.StockCount) + "-" +
                            DayText(options.FirstDay) + "-" + DayText(options.LastDay) + "-" +
                            std::to_string(options.Seed);
    const fs::path target = folder / (key + "-" + QB_DEMO_GENERATOR_STAMP + ".sqlite");
    if (fs::exists(target))
        return target.string();
    TFileLock lock(folder / (key + ".lock"));
    if (!fs::exists(target)) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(key + "-", 0) == 0 && entry.path().extension() == ".sqlite")
                fs::remove(entry.path(), ignored);
        }
        // Written aside and renamed when complete: a program that does not
        // wait for the lock never reads half a database.
        CreateDemoDatabase(target.string(), options);
    }
    return target.string();
}

std::string CachedDemoDatabase(int stockCount) {
    return CachedDemoDatabase(DemoMarketOptions(stockCount));
}

const std::string& FullDemoMarket() {
    static const std::string path =
        CachedDemoDatabase(DemoMarketOptions(TDemoDataOptions{}.StockCount));
    return path;
}
