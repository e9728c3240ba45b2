// Both storage engines behind the same service: the same calls over the
// same data answered in the same bytes, and sessions that end alike.
#include "protocol/FindStocksValues.h"
#include "service/ServiceColumns.h"
#include "service/ServiceRefusal.h"
#include "service/StockSchema.h"
#include "service/StockService.h"
#include "service/store/MemorySessionStore.h"
#include "service/store/PgConnection.h"
#include "service/store/PgPool.h"
#include "service/store/PgSessionStore.h"
#include "service/store/SqliteDb.h"
#include "support/DayNumbers.h"
#include "support/PgTestDatabases.h"
#include "support/ServiceFixture.h"
#include "xmlrpc/BuildRequest.h"
#include "xmlrpc/ParseResponse.h"
#include "xmlrpc/XrValues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

const QDate kTradeDate(2012, 4, 17);

using C = TCriterion;

int32_t Day(const QDate& date) {
    return qb::QDateToDayNumber(date);
}

// The first difference of two answers, with some text around it.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    std::size_t from = at > 80 ? at - 80 : 0;
    return "at byte " + std::to_string(at) + ":\n  SQLite:     " + a.substr(from, 160) +
           "\n  PostgreSQL: " + b.substr(from, 160);
}

TEST(Engines, EveryMethodAnswersInTheSameBytesOnBoth) {
    QB_REQUIRE_PG_SERVER();
    TServiceOptions options;
    options.Accounts = {DemoAccount()};
    options.LogCalls = false;
    options.MaxRows = 40; // some answers are cut short
    options.DatabasePath = TestDatabasePath();
    TStockService sqlite(options);
    options.DatabasePath = PgTestDatabase();
    TStockService postgres(options);
    const std::string sqliteToken = sqlite.Sessions().Open("demo", "demo");
    const std::string postgresToken = postgres.Sessions().Open("demo", "demo");

    // Each call is made with the service's own token in place of "TOKEN".
    struct TCase {
        std::string Name;
        std::string Method;
        std::function<std::unique_ptr<TXrArray>(const std::string& token)> Params;
        bool Rows = false; // the answer must hold rows
    };
    auto find = [](QDate date, std::vector<TCriterion> criteria,
                   std::vector<TSymbolRef> symbols = {}) {
        return [=](const std::string& token) {
            auto params = std::make_unique<TXrArray>();
            params->AddString(token);
            params->Add(FindStocksRequestValue({Day(date), criteria, symbols}));
            return params;
        };
    };
    std::vector<TCriterion> everyColumn;
    for (const auto& column : ServiceColumns())
        everyColumn.push_back(C::DisplayOnly(column.Name));
    auto strings = [](std::vector<std::string> items) {
        return [items](const std::string& token) {
            auto params = std::make_unique<TXrArray>();
            for (const auto& item : items)
                params->AddString(item == "TOKEN" ? token : item);
            return params;
        };
    };
    std::vector<TCase> cases{
        {"range", "StockService.FindStocks", find(kTradeDate, {C::Range("CLOSINGPRICE", 10, 50)}),
         true},
        {"relative higher", "StockService.FindStocks",
         find(kTradeDate, {C::Relative("PRICE52WEEKHIGH", true, 25, "CLOSINGPRICE")}), true},
        {"relative lower", "StockService.FindStocks",
         find(kTradeDate, {C::Relative("PRICE52WEEKLOW", false, 5, "CLOSINGPRICE")}), true},
        {"value list", "StockService.FindStocks",
         find(kTradeDate, {C::ValueList("EXCHANGE", {"TSX", "TSX-V"})}), true},
        {"date range", "StockService.FindStocks",
         find(kTradeDate, {C::DateRange("DIVIDENDDATE", Day({2012, 1, 1}), Day({2012, 2, 15}))}),
         true},
        {"five together", "StockService.FindStocks",
         find(kTradeDate, {C::Range("MARKETCAP", 1e8, 1e13),
                           C::Relative("MOVINGAVERAGE200DAY", false, 0, "CLOSINGPRICE"),
                           C::ValueList("EXCHANGE", {"NYSE", "NASDAQ", "TSX"}),
                           C::DateRange("EXDIVIDENDDATE", Day({1900, 1, 1}), Day({2999, 12, 31})),
                           C::Range("PETRAILING12MONTHS", 0, 40)}),
         true},
        // Every column, numbers of every size and sign, empty cells, dates;
        // cut at 40 rows of the sort order.
        {"every column, cut short", "StockService.FindStocks", find({2026, 12, 11}, everyColumn),
         true},
        {"negative and tiny bounds", "StockService.FindStocks",
         find(kTradeDate, {C::Range("PERCENTCHANGEFROMPREVIOUSDAY", -1e-300, 0.5)}), true},
        {"symbols as typed", "StockService.FindStocks",
         find(kTradeDate, {C::DisplayOnly("INDUSTRY")}, {{"us", "a"}, {"US", "NOSUCHSYMBOL"}})},
        {"texts outside ASCII and built to inject", "StockService.FindStocks",
         find(kTradeDate,
              {C::ValueList("INDUSTRY", {"Caf\xE9", "x' OR '1'='1", "\\N", "tab\there"})})},
        {"before the first snapshot", "StockService.FindStocks",
         find({2006, 8, 29}, {C::DisplayOnly("BETA")})},
        {"unknown column", "StockService.FindStocks",
         find(kTradeDate, {C::Range("NOSUCHFIELD", 0, 1)})},
        {"percentage beyond reason", "StockService.FindStocks",
         find(kTradeDate, {C::Relative("MARKETCAP", true, 1e300, "MARKETCAP")})},
        {"stale session", "StockService.FindStocks",
         [&](const std::string&) {
             return find(kTradeDate, {C::DisplayOnly("BETA")})("0123456789abcdef0123456789abcdef");
         }},
        {"sites", "StockService.GetStockInfoSites", strings({"TOKEN"})},
        {"address", "StockService.GetStockInfoURL",
         strings({"TOKEN", "CA", "AB&C D", "TSX-V", "Charts"})},
        {"unknown site", "StockService.GetStockInfoURL",
         strings({"TOKEN", "US", "A", "NYSE", "nowhere"})},
        {"close", "StockService.CloseSession", strings({"TOKEN"})},
        {"close again", "StockService.CloseSession", strings({"TOKEN"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCallOutcome outcome;
        std::string fromSqlite =
            sqlite.Handle(BuildRequest(c.Method, *c.Params(sqliteToken)), outcome);
        std::string fromPostgres =
            postgres.Handle(BuildRequest(c.Method, *c.Params(postgresToken)), outcome);
        EXPECT_TRUE(fromSqlite == fromPostgres) << FirstDifference(fromSqlite, fromPostgres);
        if (c.Rows) {
            auto answer = ParseResponse(fromSqlite);
            auto* result = dynamic_cast<TXrStruct*>(answer.get());
            ASSERT_TRUE(result);
            EXPECT_GT(result->GetArray("Results").Count(), 0) << fromSqlite.substr(0, 300);
        }
    }
}

TEST(Engines, TextsCompareAndSortAsBytesOnBoth) {
    QB_REQUIRE_PG_SERVER();
    // Symbols a language's collation would order otherwise, and exchanges
    // it might take for equal; the test database has such a collation.
    const std::vector<std::string> symbols{"ab", "AB", "A-B",       "A.B", "a",
                                           "B1", "_X", "\xC3\x89T", "Z"};
    const long long day = Day({2020, 1, 1});
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("qb-texts-" + std::to_string(::getpid()) + ".sqlite"))
                                 .string();
    const std::string uri = NewPgDatabase();
    {
        TSqliteDb sqlite(file, TSqliteDb::omCreate);
        sqlite.Exec(StockSchemaSql(SqliteDialect()));
        TPgConnection postgres(uri, std::chrono::seconds(60));
        postgres.Script(StockSchemaSql(PostgresDialect()));
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            std::vector<TSqlParam> stock{static_cast<long long>(i + 1), symbols[i],
                                         i % 2 ? "nyse" : "NYSE"};
            std::vector<TSqlParam> snapshot{day, static_cast<long long>(i + 1), 10.0 + i};
            TSqliteStatement insert(sqlite,
                                    "INSERT INTO stocks VALUES (?, 'US', ?, ?, 'Co', 'Banks')");
            TSqliteStatement quote(sqlite, "INSERT INTO snapshots (SNAPDAY, STOCKID, CLOSINGPRICE) "
                                           "VALUES (?, ?, ?)");
            for (std::size_t p = 0; p < 3; ++p) {
                insert.Bind(static_cast<int>(p) + 1, stock[p]);
                quote.Bind(static_cast<int>(p) + 1, snapshot[p]);
            }
            insert.Step();
            quote.Step();
            postgres.Exec("INSERT INTO stocks VALUES ($1, 'US', $2, $3, 'Co', 'Banks')", stock);
            postgres.Exec("INSERT INTO snapshots (SNAPDAY, STOCKID, CLOSINGPRICE) "
                          "VALUES ($1, $2, $3)",
                          snapshot);
        }
    }
    TServiceOptions options;
    options.Accounts = {DemoAccount()};
    options.LogCalls = false;
    options.DatabasePath = file;
    TStockService sqlite(options);
    options.DatabasePath = uri;
    TStockService postgres(options);

    auto ask = [](TStockService& service, bool onlyUpperCase) {
        TFindStocksRequest request{Day({2020, 6, 1})};
        request.Criteria = {onlyUpperCase ? C::ValueList("EXCHANGE", {"NYSE"})
                                          : C::DisplayOnly("CLOSINGPRICE")};
        TXrArray params;
        params.AddString(service.Sessions().Open("demo", "demo"));
        params.Add(FindStocksRequestValue(request));
        TCallOutcome outcome;
        return service.Handle(BuildRequest("StockService.FindStocks", params), outcome);
    };
    for (bool onlyUpperCase : {false, true}) {
        SCOPED_TRACE(onlyUpperCase ? "exchange NYSE" : "every stock");
        std::string fromSqlite = ask(sqlite, onlyUpperCase);
        std::string fromPostgres = ask(postgres, onlyUpperCase);
        EXPECT_TRUE(fromSqlite == fromPostgres) << FirstDifference(fromSqlite, fromPostgres);
        auto answer = ParseResponse(fromSqlite);
        const TFindStocksResult table = ReadFindStocksResult(dynamic_cast<TXrStruct&>(*answer));
        std::vector<std::string> order;
        for (const auto& row : table.Rows)
            order.push_back(row[1]);
        const std::vector<std::string> upper{"A-B", "Z", "_X", "a", "ab"};
        const std::vector<std::string> every{"A-B", "A.B", "AB", "B1",   "Z",
                                             "_X",  "a",   "ab", "\xC9T"};
        EXPECT_EQ(order, onlyUpperCase ? upper : every);
    }
    std::filesystem::remove(file);
}

// Sessions end alike in this process's memory and in the database.
class SessionStores : public ::testing::TestWithParam<TEngine> {
protected:
    std::unique_ptr<ISessionStore> Make(std::size_t maxSessions,
                                        std::chrono::milliseconds idleLimit) {
        std::vector<TServiceAccount> accounts{{"u", "p"}};
        if (GetParam() == TEngine::Sqlite)
            return std::make_unique<TMemorySessionStore>(accounts, maxSessions, idleLimit);
        auto pool = std::make_shared<TPgPool>(NewPgDatabase(), std::chrono::seconds(60));
        return std::make_unique<TPgSessionStore>(pool, accounts, maxSessions, idleLimit);
    }
    void SetUp() override {
        if (GetParam() == TEngine::Postgres)
            QB_REQUIRE_PG_SERVER();
    }
};

TEST_P(SessionStores, SessionsEndWhenIdleOrCrowdedOut) {
    auto crowded = Make(2, std::chrono::hours(1));
    std::string first = crowded->Open("u", "p"), second = crowded->Open("u", "p");
    EXPECT_TRUE(crowded->Touch(first)); // now the second is the least recently used
    std::string third = crowded->Open("u", "p");
    EXPECT_TRUE(crowded->Touch(first));
    EXPECT_FALSE(crowded->Touch(second));
    EXPECT_TRUE(crowded->Touch(third));
    if (auto* memory = dynamic_cast<TMemorySessionStore*>(crowded.get())) {
        EXPECT_EQ(memory->Count(), 2u);
    }

    auto idle = Make(10, std::chrono::milliseconds(1));
    std::string token = idle->Open("u", "p");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(idle->Touch(token));
    EXPECT_FALSE(idle->Close(token));
    EXPECT_THROW(idle->Open("u", "P"), EServiceRefusal);
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionStores,
                         ::testing::Values(TEngine::Sqlite, TEngine::Postgres), EngineName);

} // namespace
