#include "PgTestDatabases.h"

#include "service/store/PgConnection.h"

#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex lock;
std::vector<std::pair<std::string, std::string>> made; // server, database

class TDropDatabases : public ::testing::Environment {
public:
    void TearDown() override {
        std::lock_guard guard(lock);
        for (const auto& [server, name] : made) {
            try {
                TPgConnection connection(server, std::chrono::seconds(60));
                connection.Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            } catch (const std::exception& e) {
                std::fprintf(stderr, "cannot drop test database %s: %s\n", name.c_str(), e.what());
            }
        }
        made.clear();
    }
};

[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment(new TDropDatabases);

} // namespace

std::string TestPgServer() {
    const char* uri = std::getenv("QB_TEST_PG_URI");
    return uri ? uri : "";
}

std::string UriWithDatabase(const std::string& server, const std::string& database) {
    auto authority = server.find("://");
    auto path = server.find_first_of("/?", authority == std::string::npos ? 0 : authority + 3);
    if (path == std::string::npos)
        return server + "/" + database;
    auto end = server.find('?', path);
    if (end == std::string::npos)
        end = server.size();
    return server.substr(0, path) + "/" + database + server.substr(end);
}

std::string NewPgDatabase() {
    const std::string host = TestPgServer();
    static int counter = 0;
    std::string name;
    {
        std::lock_guard guard(lock);
        name = "qbtest_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        made.emplace_back(host, name);
    }
    TPgConnection connection(host, std::chrono::seconds(60));
    connection.Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    // A language's collation, as most servers have, rather than the plain
    // byte order of the throw-away cluster: the service must not depend on it.
    connection.Exec("CREATE DATABASE " + name +
                    " TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'en-US' "
                    "LOCALE 'C'");
    return UriWithDatabase(host, name);
}

std::string PgQueryValue(const std::string& uri, const std::string& sql) {
    TPgConnection connection(uri, std::chrono::seconds(60));
    TPgResult result = connection.Exec(sql);
    return result.Rows() > 0 && !result.IsNull(0, 0) ? result.Text(0, 0) : std::string();
}
