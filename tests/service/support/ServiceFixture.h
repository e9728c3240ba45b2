#pragma once
// A reference service on a free loopback port over a small demo database
// (about 300 stocks, snapshots from 30 August 2006 to 30 June 2026): the
// cached SQLite file of the build, or the same data in a PostgreSQL database
// made once per run of the test program.
#include "common/service/TestService.h"
#include "service/DemoData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TXrArray;
class TXrStruct;
class TXrValue;

enum class TEngine { Sqlite, Postgres };

// What the shared small database is made of.
TDemoDataOptions TestDataOptions();
// Path of the shared small SQLite database, created on first use.
const std::string& TestDatabasePath();
// URI of the same data in PostgreSQL, created on first use (needs a server).
const std::string& PgTestDatabase();

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Restarts the service with changed options.
    void Restart(const TServiceOptions& options);
    TServiceOptions DefaultOptions() const;
    virtual TEngine Engine() const { return TEngine::Sqlite; }

    std::uint16_t Port() const { return FService->Port(); }
    TReferenceService& Service() { return FService->Service(); }
    std::unique_ptr<TXrValue> Call(const std::string& method, const TXrArray& params);
    std::string OpenSession();
    // FindStocks with a fresh session; the result must be a struct.
    std::unique_ptr<TXrStruct> Find(std::unique_ptr<TXrStruct> request);
    // A count read from the service's database directly.
    long long CountInDatabase(const std::string& sql) const;

private:
    std::unique_ptr<TTestService> FService;
};

// The same tests on every storage engine: TEST_P, then QB_ON_EVERY_ENGINE.
class EngineFixture : public ServiceFixture, public ::testing::WithParamInterface<TEngine> {
protected:
    TEngine Engine() const override { return GetParam(); }
};

std::string EngineName(const ::testing::TestParamInfo<TEngine>& info);

#define QB_ON_EVERY_ENGINE(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                       \
                             ::testing::Values(TEngine::Sqlite, TEngine::Postgres), EngineName)
