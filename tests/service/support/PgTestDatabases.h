#pragma once
// PostgreSQL databases of the test programs, on the server that the
// environment variable QB_TEST_PG_URI names (scripts/test.sh starts a
// throw-away one).  A program makes its own databases and drops them when
// it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The server's URI, empty when QB_TEST_PG_URI is not set.
std::string TestPgServer();

// Without a server the PostgreSQL cases skip, saying why; under CI, where
// every test must run, they fail instead.
#define QB_REQUIRE_PG_SERVER()                                                                     \
    do {                                                                                           \
        if (TestPgServer().empty()) {                                                              \
            if (std::getenv("CI"))                                                                 \
                FAIL() << "QB_TEST_PG_URI is not set; CI must run the PostgreSQL cases";           \
            GTEST_SKIP() << "QB_TEST_PG_URI is not set: no PostgreSQL server to test with "        \
                            "(scripts/test.sh starts one)";                                        \
        }                                                                                          \
    } while (0)

// The URI of `server` with another database name.
std::string UriWithDatabase(const std::string& server, const std::string& database);
// A new empty database on the test server, dropped when the program ends;
// its URI.
std::string NewPgDatabase();
// The first value of a statement, as text (empty for NULL or no row).
std::string PgQueryValue(const std::string& uri, const std::string& sql);
