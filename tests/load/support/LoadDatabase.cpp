#include "LoadDatabase.h"

#include "common/service/DemoDatabase.h"
#include "service/store/PgConnection.h"

#include <cstdlib>

const std::string& LoadDatabasePath() {
    static const std::string path = [] {
        const TDemoDataOptions options = DemoMarketOptions(300);
        const char* given = std::getenv("QB_LOAD_DB");
        if (given && IsPostgresUri(given)) {
            CreateDemoDatabase(given, options);
            return std::string(given);
        }
        return CachedDemoDatabase(options);
    }();
    return path;
}
