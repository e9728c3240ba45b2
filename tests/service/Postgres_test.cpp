// What only the PostgreSQL engine has: instances that share sessions, a
// server that goes away and comes back, statement time-outs, loads that
// replace the tables whole, and URIs whose passwords stay out of messages.
#include "common/service/DemoDatabase.h"
#include "protocol/FindStocksValues.h"
#include "service/demo/PgDemoSink.h"
#include "service/store/PgConnection.h"
#include "support/DayNumbers.h"
#include "support/DbOracle.h"
#include "support/PgTestDatabases.h"
#include "support/ServiceFixture.h"
#include "support/TestCluster.h"
#include "support/TlsTestClient.h"
#include "xmlrpc/XrValues.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

std::unique_ptr<TXrArray> Strings(std::initializer_list<std::string> items) {
    auto params = std::make_unique<TXrArray>();
    for (const auto& item : items)
        params->AddString(item);
    return params;
}

int FaultCode(const std::unique_ptr<TXrValue>& value) {
    auto* fault = dynamic_cast<const TXrFault*>(value.get());
    return fault ? fault->FaultCode : 0;
}

std::string OpenSession(std::uint16_t port) {
    auto token = CallService(port, "StockService.OpenSession", *Strings({"demo", "demo"}));
    auto* text = dynamic_cast<TXrString*>(token.get());
    return text ? text->Value : "";
}

// FindStocks for the closing price of every stock; the struct answered.
std::unique_ptr<TXrStruct> FindAll(std::uint16_t port, const std::string& token) {
    TXrArray params;
    params.AddString(token);
    params.Add(FindStocksRequestValue(
        {qb::DateToDayNumber(2026, 1, 15), {TCriterion::DisplayOnly("CLOSINGPRICE")}}));
    auto answer = CallService(port, "StockService.FindStocks", params);
    if (!dynamic_cast<TXrStruct*>(answer.get()))
        return nullptr;
    return std::unique_ptr<TXrStruct>(static_cast<TXrStruct*>(answer.release()));
}

TEST(PostgresUri, PasswordsStayOutOfMessages) {
    struct TCase {
        const char* Given;
        const char* Shown;
    };
    const TCase cases[] = {
        {"postgresql://quill:s3cret@db.example.com:5433/stocks",
         "postgresql://quill:***@db.example.com:5433/stocks"},
        {"postgres://quill@db/stocks?sslmode=require&password=s3cret",
         "postgres://quill@db/stocks?sslmode=require&password=***"},
        {"postgresql://quill@db/stocks?host=/run/postgresql",
         "postgresql://quill@db/stocks?host=/run/postgresql"},
        {"/var/lib/quillbrook-service/stocks.db", "/var/lib/quillbrook-service/stocks.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedactedUri(c.Given), c.Shown);

    for (const char* uri : {"postgresql://h/db", "postgres://h/db"})
        EXPECT_TRUE(IsPostgresUri(uri)) << uri;
    for (const char* path : {"stocks.sqlite", "./postgresql://h/db", "", "postgresql:/h/db"})
        EXPECT_FALSE(IsPostgresUri(path)) << path;

    try {
        TPgConnection("postgresql://quill:s3cret@/stocks?host=/nonexistent-qb", 1s);
        FAIL() << "connected to nothing";
    } catch (const std::exception& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("postgresql://quill:***@/stocks"), std::string::npos) << message;
        EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(PgConnection, AStatementPastTheTimeOutIsCancelledAndTheConnectionServesOn) {
    QB_REQUIRE_PG_SERVER();
    TPgConnection connection(TestPgServer(), 300ms);
    auto start = std::chrono::steady_clock::now();
    try {
        connection.Exec("SELECT pg_sleep(30)");
        FAIL() << "the statement ran to its end";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("statement timeout"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(connection.Broken());
    EXPECT_EQ(connection.Exec("SELECT 41 + $1", {1LL}).Int(0, 0), 42);
}

TEST(SharedSessions, TwoInstancesServeOneClientAlternately) {
    QB_REQUIRE_PG_SERVER();
    TServiceOptions options;
    options.DatabasePath = PgTestDatabase();
    options.Accounts = {DemoAccount()};
    options.LogCalls = false;
    TReferenceService first(options), second(options);
    first.Start();
    second.Start();
    const std::uint16_t a = first.Port(), b = second.Port();

    std::string token = OpenSession(a);
    ASSERT_EQ(token.size(), 32u);
    auto found = FindAll(b, token);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->GetBoolean("Error"));
    EXPECT_GT(found->GetArray("Results").Count(), 0);
    EXPECT_TRUE(dynamic_cast<TXrArray*>(
        CallService(b, "StockService.GetStockInfoSites", *Strings({token})).get()));
    EXPECT_EQ(FaultCode(CallService(a, "StockService.CloseSession", *Strings({token}))), 0);

    // Closed on one: refused by both.
    auto afterClose = FindAll(b, token);
    ASSERT_TRUE(afterClose);
    EXPECT_EQ(afterClose->GetInteger("ErrorCode"), 1);
    EXPECT_EQ(FaultCode(CallService(b, "StockService.CloseSession", *Strings({token}))), 1);
    EXPECT_EQ(FaultCode(CallService(a, "StockService.GetStockInfoSites", *Strings({token}))), 1);

    // Expired: by the database's clock, the last use was two hours ago.
    std::string idle = OpenSession(b);
    ASSERT_FALSE(FindAll(a, idle)->GetBoolean("Error"));
    PgQueryValue(options.DatabasePath,
                 "UPDATE sessions SET LASTUSE = LASTUSE - interval '2 hours' WHERE TOKEN = '" +
                     idle + "'");
    for (std::uint16_t port : {a, b}) {
        SCOPED_TRACE(port == a ? "first" : "second");
        EXPECT_EQ(FindAll(port, idle)->GetInteger("ErrorCode"), 1);
        EXPECT_EQ(FaultCode(CallService(port, "StockService.GetStockInfoSites", *Strings({idle}))),
                  1);
    }
}

TEST(PostgresOutage, CallsFailWhileTheServerIsDownAndTheInstanceRecoversWhenItReturns) {
    QB_REQUIRE_PG_SERVER();
    TTestCluster cluster;
    PgQueryValue(cluster.Uri(), "CREATE DATABASE outage");
    const std::string uri = UriWithDatabase(cluster.Uri(), "outage");
    TDemoDataOptions data;
    data.StockCount = 40;
    data.LastDay = QDate(2026, 6, 30);
    CreateDemoDatabase(uri, data);

    TServiceOptions options;
    options.DatabasePath = uri;
    options.DatabaseTimeout = 3s;
    options.Accounts = {DemoAccount()};
    options.LogCalls = false;
    TReferenceService service(options);
    service.Start();
    const std::uint16_t port = service.Port();
    std::string token = OpenSession(port);
    ASSERT_FALSE(FindAll(port, token)->GetBoolean("Error"));

    cluster.Pause();
    auto start = std::chrono::steady_clock::now();
    auto failed = FindAll(port, token);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->GetBoolean("Error"));
    EXPECT_EQ(failed->GetInteger("ErrorCode"), 9);
    EXPECT_NE(failed->GetString("ErrorMessage").find("PostgreSQL"), std::string::npos)
        << failed->GetString("ErrorMessage");
    EXPECT_EQ(FaultCode(CallService(port, "StockService.OpenSession", *Strings({"demo", "demo"}))),
              9);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "a call waited for the server";

    cluster.Resume();
    token = OpenSession(port);
    ASSERT_EQ(token.size(), 32u);
    auto recovered = FindAll(port, token);
    EXPECT_FALSE(recovered->GetBoolean("Error"));
    EXPECT_GT(recovered->GetArray("Results").Count(), 0);

    // Restarted between two calls: the connections kept from before are
    // dead, and the next call is served all the same.
    cluster.Pause();
    cluster.Resume();
    auto afterRestart = FindAll(port, token);
    EXPECT_FALSE(afterRestart->GetBoolean("Error")) << afterRestart->GetString("ErrorMessage");
    EXPECT_EQ(OpenSession(port).size(), 32u);
}

TEST(PostgresDemoData, ALoadCutShortLeavesTheTablesAsTheyWere) {
    QB_REQUIRE_PG_SERVER();
    TDemoDataOptions data;
    data.StockCount = 40;
    data.LastDay = QDate(2026, 6, 30);
    const std::string uri = NewPgDatabase();
    CreateDemoDatabase(uri, data);
    auto counts = [&] {
        return PgQueryValue(uri, "SELECT COUNT(*) FROM stocks") + "/" +
               PgQueryValue(uri, "SELECT COUNT(*) FROM snapshots");
    };
    const std::string whole = counts();
    // The same rows as the SQLite file of the same options.
    const std::string file = CachedDemoDatabase(data);
    EXPECT_EQ(whole, QueryValue("SELECT COUNT(*) FROM stocks", file) + "/" +
                         QueryValue("SELECT COUNT(*) FROM snapshots", file));
    {
        TPgDemoSink sink(uri);
        sink.AddStock({1, "US", "NEW", "NYSE", "New Company", "Banks"});
        TDemoSnapshotRow row;
        row.Day = 150000;
        row.StockId = 1;
        sink.AddSnapshot(row);
        // Given up before Finish.
    }
    EXPECT_EQ(counts(), whole);
}

} // namespace
