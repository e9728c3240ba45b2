// Searches end to end: request struct over TLS, answer checked against the
// stored data.
#include "protocol/FindStocksValues.h"
#include "support/DayNumbers.h"
#include "support/DbOracle.h"
#include "support/ServiceFixture.h"
#include "xmlrpc/XrValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

const QDate kTradeDate(2012, 4, 17); // between the snapshots of 2012-02-29 and 2012-05-30

std::string SnapFilter(const QDate& date) {
    return " FROM snapshots q JOIN stocks s ON s.ID = q.STOCKID WHERE q.SNAPDAY = " +
           std::to_string(SnapshotOnOrBefore(date.toString(Qt::ISODate).toStdString()));
}

int32_t Day(const QDate& date) {
    return qb::QDateToDayNumber(date);
}

std::unique_ptr<TXrStruct> Request(const QDate& tradeDate, std::vector<TCriterion> criteria,
                                   std::vector<TSymbolRef> symbols = {}) {
    return FindStocksRequestValue({Day(tradeDate), std::move(criteria), std::move(symbols)});
}

int ColumnOf(const TFindStocksResult& result, const std::string& name) {
    const auto& names = result.ColumnNames;
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
}

using C = TCriterion;

class FindStocks : public EngineFixture {};

TEST_P(FindStocks, EachCriterionTypeSelectsExactlyTheMatchingStocks) {
    struct TCase {
        const char* Name;
        std::vector<TCriterion> Criteria;
        std::string Where; // the same condition in the oracle's own SQL
    };
    std::vector<TCase> cases{
        {"range",
         {C::Range("CLOSINGPRICE", 10, 50)},
         "q.CLOSINGPRICE >= 10 AND q.CLOSINGPRICE <= 50"},
        {"relative higher",
         {C::Relative("PRICE52WEEKHIGH", true, 25, "CLOSINGPRICE")},
         "q.PRICE52WEEKHIGH >= 1.25 * q.CLOSINGPRICE"},
        {"relative lower",
         {C::Relative("PRICE52WEEKLOW", false, 5, "CLOSINGPRICE")},
         "q.PRICE52WEEKLOW <= 0.95 * q.CLOSINGPRICE"},
        {"value list",
         {C::ValueList("EXCHANGE", {"TSX", "TSX-V"})},
         "s.EXCHANGE IN ('TSX', 'TSX-V')"},
        {"recommendation",
         {C::ValueList("ANALYSTRECOMMENDATION", {"Strong Buy"})},
         "q.ANALYSTRECOMMENDATION = 'Strong Buy'"},
        {"date range",
         {C::DateRange("DIVIDENDDATE", Day({2012, 1, 1}), Day({2012, 2, 15}))},
         "q.DIVIDENDDATE >= '2012-01-01' AND q.DIVIDENDDATE <= '2012-02-15'"},
        {"display only", {C::DisplayOnly("BETA")}, "1"},
        {"five together",
         {C::Range("MARKETCAP", 1e8, 1e13),
          C::Relative("MOVINGAVERAGE200DAY", false, 0, "CLOSINGPRICE"),
          C::ValueList("EXCHANGE", {"NYSE", "NASDAQ", "TSX"}),
          C::DateRange("EXDIVIDENDDATE", Day({1900, 1, 1}), Day({2999, 12, 31})),
          C::Range("PETRAILING12MONTHS", 0, 40)},
         "q.MARKETCAP BETWEEN 1e8 AND 1e13 AND q.MOVINGAVERAGE200DAY <= q.CLOSINGPRICE AND "
         "s.EXCHANGE IN "
         "('NYSE','NASDAQ','TSX') AND q.EXDIVIDENDDATE IS NOT NULL AND q.PETRAILING12MONTHS "
         "BETWEEN 0 AND 40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto result = Find(Request(kTradeDate, c.Criteria));
        ASSERT_FALSE(result->GetBoolean("Error"));
        const TFindStocksResult table = ReadFindStocksResult(*result);
        long long expected =
            QueryCount("SELECT COUNT(*)" + SnapFilter(kTradeDate) + " AND " + c.Where);
        EXPECT_GT(expected, 0) << "the fixture should hold matches";
        EXPECT_EQ(static_cast<long long>(table.Rows.size()), expected);
        EXPECT_FALSE(table.Truncated);
        ASSERT_GE(table.ColumnNames.size(), 4u);
        EXPECT_EQ(
            std::vector<std::string>(table.ColumnNames.begin(), table.ColumnNames.begin() + 4),
            (std::vector<std::string>{"COUNTRY", "SYMBOL", "EXCHANGE", "CompanyName"}));
        for (const auto& row : table.Rows)
            ASSERT_EQ(row.size(), table.ColumnNames.size());
    }
}

TEST_P(FindStocks, ValuesComeFromTheLatestSnapshotOnOrBeforeTheTradeDate) {
    // A stock listed from the first snapshot to the last.
    std::string id =
        QueryValue("SELECT STOCKID FROM snapshots GROUP BY STOCKID HAVING COUNT(*) = "
                   "(SELECT COUNT(DISTINCT SNAPDAY) FROM snapshots) ORDER BY 1 LIMIT 1");
    std::string symbol = QueryValue("SELECT SYMBOL FROM stocks WHERE ID = " + id);
    std::string country = QueryValue("SELECT COUNTRY FROM stocks WHERE ID = " + id);
    struct TCase {
        QDate TradeDate;
        std::string SnapshotDay; // ISO day whose values must come back
    };
    for (const auto& c :
         {TCase{{2012, 4, 17}, "2012-02-29"}, TCase{{2012, 5, 30}, "2012-05-30"},
          TCase{{2026, 12, 11}, "2026-06-30"}, TCase{{2006, 8, 30}, "2006-08-30"}}) {
        SCOPED_TRACE(c.SnapshotDay);
        auto result = Find(Request(c.TradeDate,
                                   {C::DisplayOnly("CLOSINGPRICE"), C::DisplayOnly("DIVIDENDDATE")},
                                   {{country, symbol}}));
        const TFindStocksResult table = ReadFindStocksResult(*result);
        ASSERT_EQ(table.Rows.size(), 1u);
        std::string day = std::to_string(
            QDate(1600, 1, 1)
                .daysTo(QDate::fromString(QString::fromStdString(c.SnapshotDay), Qt::ISODate)));
        std::string stored = QueryValue("SELECT printf('%.2f', CLOSINGPRICE) FROM snapshots WHERE "
                                        "STOCKID = " +
                                        id + " AND SNAPDAY = " + day);
        EXPECT_EQ(table.Rows[0][ColumnOf(table, "CLOSINGPRICE")], stored);
        std::string dividend = table.Rows[0][ColumnOf(table, "DIVIDENDDATE")];
        EXPECT_TRUE(dividend.empty() ||
                    QDate::fromString(QString::fromStdString(dividend), "yyyy-MM-dd").isValid())
            << dividend;
    }
    // Before the first snapshot there is no data: an empty answer, not an error.
    auto early = Find(Request({2006, 8, 29}, {C::DisplayOnly("CLOSINGPRICE")}));
    EXPECT_FALSE(early->GetBoolean("Error"));
    EXPECT_EQ(early->GetArray("Results").Count(), 0);
}

TEST_P(FindStocks, SymbolsRestrictTheAnswerToThoseStocks) {
    auto listed = [](const std::string& country) {
        return QueryValue("SELECT s.SYMBOL" + SnapFilter(kTradeDate) + " AND s.COUNTRY = '" +
                          country + "' ORDER BY s.ID LIMIT 1");
    };
    std::string us = listed("US"), ca = listed("CA");
    QString lower = QString::fromStdString(ca).toLower();
    auto result = Find(Request(kTradeDate, {C::DisplayOnly("INDUSTRY")},
                               {{"US", us},
                                {"ca", lower.toStdString()}, // as typed, in lower case
                                {"US", "NOSUCHSYMBOL"},
                                {"DE", us}})); // right symbol, wrong country
    const TFindStocksResult table = ReadFindStocksResult(*result);
    std::set<std::string> found;
    for (const auto& row : table.Rows)
        found.insert(row[0] + ":" + row[1]);
    EXPECT_EQ(found, (std::set<std::string>{"US:" + us, "CA:" + ca}));
}

TEST_P(FindStocks, ResultsStopAtTheMaximumAndSaySo) {
    TServiceOptions options = DefaultOptions();
    options.MaxRows = 10;
    Restart(options);
    auto cut = ReadFindStocksResult(*Find(Request(kTradeDate, {C::DisplayOnly("BETA")})));
    EXPECT_EQ(cut.Rows.size(), 10u);
    EXPECT_TRUE(cut.Truncated);

    // Exactly as many matches as the maximum is no cut.
    std::string tenth =
        QueryValue("SELECT printf('%.2f', CLOSINGPRICE) FROM (SELECT q.CLOSINGPRICE" +
                   SnapFilter(kTradeDate) + " ORDER BY q.CLOSINGPRICE LIMIT 1 OFFSET 9)");
    auto exact = ReadFindStocksResult(
        *Find(Request(kTradeDate, {C::Range("CLOSINGPRICE", 0, NumberOf(tenth))})));
    EXPECT_EQ(exact.Rows.size(), 10u);
    EXPECT_FALSE(exact.Truncated);
}

TEST_P(FindStocks, NumbersAndDatesAreTextInPlainForm) {
    auto table = ReadFindStocksResult(*Find(Request(
        kTradeDate, {C::DisplayOnly("CLOSINGPRICE"), C::DisplayOnly("MARKETCAP"),
                     C::DisplayOnly("EXDIVIDENDDATE"), C::DisplayOnly("PETRAILING12MONTHS")})));
    ASSERT_FALSE(table.Rows.empty());
    int price = ColumnOf(table, "CLOSINGPRICE"), cap = ColumnOf(table, "MARKETCAP"),
        exDate = ColumnOf(table, "EXDIVIDENDDATE"), pe = ColumnOf(table, "PETRAILING12MONTHS");
    bool someEmptyPe = false, someDate = false;
    for (const auto& row : table.Rows) {
        EXPECT_EQ(row[price].find_first_not_of("0123456789."), std::string::npos) << row[price];
        EXPECT_EQ(row[price].size() - row[price].find('.'), 3u) << row[price];
        EXPECT_EQ(row[cap].find_first_not_of("0123456789"), std::string::npos) << row[cap];
        EXPECT_GT(NumberOf(row[cap]), 0);
        if (!row[exDate].empty()) {
            someDate = true;
            EXPECT_TRUE(
                QDate::fromString(QString::fromStdString(row[exDate]), "yyyy-MM-dd").isValid());
        }
        someEmptyPe |= row[pe].empty(); // companies without earnings have no P/E
    }
    EXPECT_TRUE(someDate);
    EXPECT_TRUE(someEmptyPe);
}

TEST_P(FindStocks, RefusedRequestsAnswerWithErrorAndTheServiceGoesOn) {
    struct TCase {
        const char* Name;
        std::vector<TCriterion> Criteria;
        std::function<void(TXrStruct&)> Malformed; // a criterion made by hand
        int Code;
    };
    std::vector<TCase> cases{
        {"unknown column", {C::Range("NOSUCHFIELD", 0, 1)}, {}, 2},
        {"unknown reference", {C::Relative("PRICE52WEEKHIGH", true, 5, "NOPE")}, {}, 2},
        {"range over text", {C::Range("INDUSTRY", 0, 1)}, {}, 3},
        {"date range over number",
         {C::DateRange("CLOSINGPRICE", Day({2000, 1, 1}), Day({2001, 1, 1}))},
         {},
         3},
        {"unknown filter type",
         {},
         [](TXrStruct& c) {
             c.AddString("ColumnName", "BETA");
             c.AddInteger("FilterType", 9);
         },
         3},
        {"range without maximum",
         {},
         [](TXrStruct& c) {
             c.AddString("ColumnName", "BETA");
             c.AddInteger("FilterType", 1);
             c.AddDouble("MinValue", 1);
         },
         3},
        {"value list of numbers",
         {},
         [](TXrStruct& c) {
             c.AddString("ColumnName", "EXCHANGE");
             c.AddInteger("FilterType", 3);
             c.AddArray("ValueList").AddString("NYSE"); // not a value struct
             c.AddInteger("ValueListDataType", 1);
         },
         3},
        {"column name not a string",
         {},
         [](TXrStruct& c) {
             c.AddInteger("ColumnName", 5);
             c.AddInteger("FilterType", 0);
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TXrStruct> request = Request(kTradeDate, c.Criteria);
        if (c.Malformed)
            c.Malformed(request->GetArray("Columns").AddStruct());
        auto result = Find(std::move(request));
        EXPECT_TRUE(result->GetBoolean("Error"));
        EXPECT_EQ(result->GetInteger("ErrorCode"), c.Code);
        EXPECT_FALSE(result->GetString("ErrorMessage").empty());
    }
    // A stale session is refused the same way.
    TXrArray params;
    params.AddString("0123456789abcdef0123456789abcdef");
    params.Add(Request(kTradeDate, {C::DisplayOnly("BETA")}));
    auto stale = Call("StockService.FindStocks", params);
    auto* staleResult = dynamic_cast<TXrStruct*>(stale.get());
    ASSERT_TRUE(staleResult);
    EXPECT_TRUE(staleResult->GetBoolean("Error"));
    EXPECT_EQ(staleResult->GetInteger("ErrorCode"), 1);

    auto fine = Find(Request(kTradeDate, {C::DisplayOnly("BETA")}));
    EXPECT_FALSE(fine->GetBoolean("Error"));
}

TEST_P(FindStocks, ValuesBuiltToInjectSqlAreOnlyData) {
    long long stocks = CountInDatabase("SELECT COUNT(*) FROM stocks");
    const std::vector<std::string> attacks{"x' OR '1'='1", "NYSE'); DROP TABLE stocks; --",
                                           "\" OR 1=1 --", "%' OR 1=1 /*"};
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack);
        auto listed =
            ReadFindStocksResult(*Find(Request(kTradeDate, {C::ValueList("EXCHANGE", {attack})})));
        EXPECT_TRUE(listed.Rows.empty());
        auto bySymbol = ReadFindStocksResult(
            *Find(Request(kTradeDate, {C::DisplayOnly("BETA")}, {{"US", attack}})));
        EXPECT_TRUE(bySymbol.Rows.empty());
        auto asColumn = Find(Request(kTradeDate, {C::Range("BETA) OR (1=1" + attack, 0, 1)}));
        EXPECT_EQ(asColumn->GetInteger("ErrorCode"), 2);
        auto asReference =
            Find(Request(kTradeDate, {C::Relative("BETA", true, 1, "CLOSINGPRICE OR 1=1")}));
        EXPECT_EQ(asReference->GetInteger("ErrorCode"), 2);
    }
    EXPECT_EQ(CountInDatabase("SELECT COUNT(*) FROM stocks"), stocks);
}

QB_ON_EVERY_ENGINE(FindStocks);

} // namespace
