#include "ServiceFixture.h"

#include "PgTestDatabases.h"
#include "TlsTestClient.h"
#include "common/service/DemoDatabase.h"
#include "service/store/Storage.h"
#include "xmlrpc/XrValues.h"

TDemoDataOptions TestDataOptions() {
    return DemoMarketOptions(300);
}

const std::string& TestDatabasePath() {
    static const std::string path = CachedDemoDatabase(TestDataOptions());
    return path;
}

const std::string& PgTestDatabase() {
    static const std::string uri = [] {
        std::string made = NewPgDatabase();
        CreateDemoDatabase(made, TestDataOptions());
        return made;
    }();
    return uri;
}

std::string EngineName(const ::testing::TestParamInfo<TEngine>& info) {
    return info.param == TEngine::Sqlite ? "SQLite" : "PostgreSQL";
}

TServiceOptions ServiceFixture::DefaultOptions() const {
    TServiceOptions options =
        TestServiceOptions(Engine() == TEngine::Sqlite ? TestDatabasePath() : PgTestDatabase());
    options.Accounts.push_back({"alice", "s3cret:with colon"});
    return options;
}

void ServiceFixture::SetUp() {
    if (Engine() == TEngine::Postgres)
        QB_REQUIRE_PG_SERVER();
    Restart(DefaultOptions());
}

void ServiceFixture::TearDown() {
    FService.reset();
}

void ServiceFixture::Restart(const TServiceOptions& options) {
    if (FService)
        FService->Restart(options);
    else
        FService = std::make_unique<TTestService>(options);
}

std::unique_ptr<TXrValue> ServiceFixture::Call(const std::string& method, const TXrArray& params) {
    return CallService(Port(), method, params);
}

std::string ServiceFixture::OpenSession() {
    TXrArray params;
    params.AddString("demo");
    params.AddString("demo");
    auto result = Call("StockService.OpenSession", params);
    auto* token = dynamic_cast<TXrString*>(result.get());
    if (!token)
        throw std::runtime_error("OpenSession gave no token");
    return token->Value;
}

std::unique_ptr<TXrStruct> ServiceFixture::Find(std::unique_ptr<TXrStruct> request) {
    TXrArray params;
    params.AddString(OpenSession());
    params.Add(std::move(request));
    auto result = Call("StockService.FindStocks", params);
    if (!dynamic_cast<TXrStruct*>(result.get()))
        throw std::runtime_error("FindStocks gave no struct");
    return std::unique_ptr<TXrStruct>(static_cast<TXrStruct*>(result.release()));
}

long long ServiceFixture::CountInDatabase(const std::string& sql) const {
    auto database = OpenStockDatabase(DefaultOptions().DatabasePath, std::chrono::seconds(60));
    long long count = -1;
    database->Query(sql, {}, [&](const IStockRow& row) {
        count = row.Int(0);
        return false;
    });
    return count;
}
