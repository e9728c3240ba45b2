// The pieces below the wire: the request head, the query text, the nesting
// guard.
#include "common/ScopedLocale.h"
#include "service/HttpRequestHead.h"
#include "service/ServiceColumns.h"
#include "service/ServiceRefusal.h"
#include "service/StockQuery.h"
#include "service/StockService.h"
#include "support/DayNumbers.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpRequestHead, ContentLengthIsReadStrictly) {
    struct TCase {
        const char* Head;
        std::optional<std::size_t> Length;
    };
    const TCase cases[] = {
        {"POST HTTP/1.0\r\nUser-Agent: KQX-RPC\r\nHost: h\r\nContent-Type: "
         "text/xml\r\nContent-length: 120",
         120},
        {"POST / HTTP/1.0\r\nCONTENT-LENGTH:7", 7},
        {"POST HTTP/1.0\r\nContent-length:  42 \t", 42},
        {"POST HTTP/1.0\r\nContent-length: 5\r\nContent-length: 5", 5},
        {"POST HTTP/1.0\r\nContent-length: 5\r\nContent-length: 6", std::nullopt},
        {"POST HTTP/1.0\r\nContent-length: 0x10", std::nullopt},
        {"POST HTTP/1.0\r\nContent-length: -1", std::nullopt},
        {"POST HTTP/1.0\r\nContent-length: 184467440737095516160", std::nullopt},
        {"POST HTTP/1.0\r\nContent-length:", std::nullopt},
        {"POST HTTP/1.0\r\nX-Content-length: 5", std::nullopt},
        {"POST HTTP/1.0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Head);
        THttpRequestHead head = ParseHttpRequestHead(c.Head);
        EXPECT_EQ(head.Method, "POST");
        EXPECT_EQ(head.ContentLength, c.Length);
    }
}

TEST(StockQuery, RequestValuesNeverEnterTheSqlText) {
    const std::string attack = "x') OR 1=1; DROP TABLE stocks; --";
    TFindStocksRequest request{qb::DateToDayNumber(2010, 1, 1)};
    // Column names compare without regard to case.
    const TCriterion list = TCriterion::ValueList("industry", {attack, "Banks"});
    const TCriterion dates = TCriterion::DateRange("DIVIDENDDATE", qb::DateToDayNumber(2001, 1, 1),
                                                   qb::DateToDayNumber(2002, 1, 1));
    request.Criteria = {list, dates};
    request.Symbols = {{"us", attack}};
    TStockQuery query = BuildStockQuery(request, 150000, 11, SqliteDialect());
    EXPECT_EQ(query.Sql.find("DROP"), std::string::npos) << query.Sql;
    EXPECT_EQ(query.Sql.find("2001"), std::string::npos) << query.Sql;
    EXPECT_EQ(query.Sql.find("Banks"), std::string::npos) << query.Sql;
    EXPECT_EQ(query.Params.size(), 1u + 2 + 2 + 2 + 1);
    EXPECT_EQ(std::get<std::string>(query.Params[5]), "US"); // countries and symbols upper case
    EXPECT_EQ(std::get<long long>(query.Params.back()), 11);

    // A day outside the calendar is refused rather than compared as text.
    request.Criteria[1].MinDate = -5;
    try {
        BuildStockQuery(request, 150000, 11, SqliteDialect());
        FAIL();
    } catch (const EServiceRefusal& refusal) {
        EXPECT_EQ(refusal.Code(), rcMalformedCriterion);
    }
    // Too many values for one statement.
    request.Criteria = {list};
    request.Criteria[0].Values.assign(MaxQueryValues + 1, "v");
    EXPECT_THROW(BuildStockQuery(request, 150000, 11, SqliteDialect()), EServiceRefusal);
}

// A Turkish locale's C library leaves "i" and "I" alone when it changes their
// case (their pairs are the dotted and dotless i); names and symbols that
// machines exchange still match.
TEST(StockQuery, NamesAndSymbolsIgnoreCaseInATurkishLocale) {
    const TScopedLocale turkish("tr_TR.UTF-8");
    ASSERT_TRUE(turkish.Ok()) << turkish.Missing();
    for (const char* name : {"dividendyieldasoftradedate", "Industry", "INDUSTRY"})
        EXPECT_NE(FindServiceColumn(name), nullptr) << name;
    TFindStocksRequest request{qb::DateToDayNumber(2010, 1, 1)};
    request.Criteria = {TCriterion::DisplayOnly("industry")};
    request.Symbols = {{"ci", "ibm"}};
    const TStockQuery query = BuildStockQuery(request, 150000, 11, SqliteDialect());
    EXPECT_EQ(std::get<std::string>(query.Params[1]), "CI");
    EXPECT_EQ(std::get<std::string>(query.Params[2]), "IBM");
}

TEST(NestingGuard, CountsArraysAndStructsOnly) {
    auto nested = [](int depth, const char* open, const char* close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    EXPECT_TRUE(NestingWithin(nested(32, "<array><data><value>", "</value></data></array>"), 32));
    EXPECT_FALSE(NestingWithin(nested(33, "<array><data><value>", "</value></data></array>"), 32));
    EXPECT_FALSE(
        NestingWithin(nested(33, "<STRUCT><member><value>", "</value></member></STRUCT>"), 32));
    EXPECT_TRUE(NestingWithin(nested(100, "<value>", "</value>"), 32));
    // Siblings do not add up.
    std::string siblings;
    for (int i = 0; i < 100; ++i)
        siblings += "<struct></struct>";
    EXPECT_TRUE(NestingWithin(siblings, 32));
}

} // namespace
