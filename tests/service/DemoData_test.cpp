// The demo data set: a market with the shapes of a real one at its last
// snapshot, figures that agree with each other, prices that follow one path
// from snapshot to snapshot, and the same bytes from the same seed.
#include "common/service/DemoDatabase.h"
#include "service/DemoData.h"
#include "service/ServiceOptions.h"
#include "service/demo/SqliteDemoSink.h"
#include "support/DbOracle.h"
#include "support/IniFile.h"
#include "support/ServiceFixture.h"

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

namespace {

std::string Scratch(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            (name + std::to_string(::getpid()) + ".sqlite"))
        .string();
}

std::string QuotedList(const std::vector<std::string>& items) {
    std::string list;
    for (const auto& item : items)
        list += (list.empty() ? "'" : ", '") + item + "'";
    return list;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Rows of a query over a database, each cell as text ("" for NULL).
std::vector<std::vector<std::string>> QueryRows(const std::string& sql, const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "query failed: " << sql;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

QDate DateOfDay(const std::string& dayNumber) {
    return QDate(1600, 1, 1).addDays(std::stoll(dayNumber));
}

// The last snapshot of the full market, stocks joined.
const std::string Latest = " FROM snapshots q JOIN stocks s ON s.ID = q.STOCKID WHERE q.SNAPDAY = "
                           "(SELECT MAX(SNAPDAY) FROM snapshots) ";

double LatestValue(const std::string& select) {
    return NumberOf(QueryValue("SELECT " + select + Latest, FullDemoMarket()));
}

double Share(const std::string& condition, const std::string& among = "1") {
    return NumberOf(QueryValue("SELECT AVG(CASE WHEN " + condition + " THEN 1.0 ELSE 0 END)" +
                                    Latest + " AND " + among,
                                FullDemoMarket()));
}

double Median(const std::string& column, const std::string& among = "1") {
    const std::string where = Latest + " AND " + column + " IS NOT NULL AND " + among;
    long long n = QueryCount("SELECT COUNT(*)" + where, FullDemoMarket());
    return NumberOf(QueryValue("SELECT " + column + where + " ORDER BY 1 LIMIT 1 OFFSET " +
                                    std::to_string(n / 2),
                                FullDemoMarket()));
}

TEST(DemoData, DefaultSettingsFileMatchesTheDataAndTheDemoAccount) {
    auto ini = qb::TIniFile::LoadFromFile(QString(QB_SOURCE_DIR) + "/data/quillbrook.ini");
    EXPECT_EQ(ini.SectionValues("Industries", qb::TIniEntryForm::WholeLine), DemoIndustries());
    EXPECT_EQ(ini.ReadString("Account", "UserName", ""), DemoAccount().UserName);
    EXPECT_EQ(ini.ReadString("Account", "Password", ""), DemoAccount().Password);
    EXPECT_EQ(ini.ReadString("Server", "ServerHost", ""), "127.0.0.1");
    EXPECT_GT(ini.ReadInteger("Server", "ServerPort", 0), 0);
    // Every industry of the data can be chosen in the client.
    EXPECT_EQ(QueryCount("SELECT COUNT(*) FROM stocks WHERE INDUSTRY NOT IN (" +
                         QuotedList(DemoIndustries()) + ")"),
              0);
}

TEST(DemoData, FullMarketSpansSixExchangesAndFitsInOneDefaultAnswer) {
    const std::string& path = FullDemoMarket();
    const long long listed = QueryCount("SELECT COUNT(*)" + Latest, path);
    EXPECT_GE(listed, 5000);
    EXPECT_EQ(QueryValue("SELECT group_concat(x, ' ') FROM (SELECT DISTINCT COUNTRY || ':' || "
                         "EXCHANGE x FROM stocks ORDER BY 1)",
                         path),
              "CA:TSX CA:TSX-V US:AMEX US:NASDAQ US:NYSE US:OTC");
    EXPECT_EQ(
        QueryCount("SELECT MIN(n) > 250 FROM (SELECT COUNT(*) n" + Latest + " GROUP BY s.EXCHANGE)",
                   path),
        1);
    EXPECT_EQ(QueryCount("SELECT COUNT(DISTINCT INDUSTRY) FROM stocks", path),
              static_cast<long long>(DemoIndustries().size()));
    // A search of the whole market on any day comes back whole.
    EXPECT_GT(
        TServiceOptions().MaxRows,
        QueryCount("SELECT MAX(n) FROM (SELECT COUNT(*) n FROM snapshots GROUP BY SNAPDAY)", path));
    EXPECT_LT(std::filesystem::file_size(path), 300u * 1000 * 1000);
}

TEST(DemoData, StocksListAndDelistAndSnapshotsComeEveryQuarter) {
    EXPECT_EQ(QueryValue("SELECT date(julianday('1600-01-01') + MIN(SNAPDAY)) FROM snapshots"),
              "2006-08-30");
    EXPECT_EQ(QueryValue("SELECT date(julianday('1600-01-01') + MAX(SNAPDAY)) FROM snapshots"),
              "2026-06-30");
    EXPECT_LE(
        QueryCount(
            "SELECT MAX(b.SNAPDAY - a.SNAPDAY) FROM (SELECT DISTINCT SNAPDAY FROM snapshots) a "
            "JOIN (SELECT DISTINCT SNAPDAY FROM snapshots) b ON b.SNAPDAY = "
            "(SELECT MIN(SNAPDAY) FROM snapshots WHERE SNAPDAY > a.SNAPDAY)"),
        92);
    // Each stock trades on one unbroken run of snapshots: it lists once and
    // leaves once.  Some list after the first day and some leave before the last.
    const std::string runs =
        "(SELECT STOCKID, COUNT(*) n, MIN(SNAPDAY) a, MAX(SNAPDAY) b FROM snapshots GROUP BY 1)";
    EXPECT_EQ(QueryCount("SELECT COUNT(*) FROM " + runs +
                         " WHERE n != (SELECT COUNT(DISTINCT SNAPDAY) FROM snapshots "
                         "WHERE SNAPDAY BETWEEN a AND b)"),
              0);
    EXPECT_EQ(QueryCount("SELECT COUNT(*) FROM stocks WHERE ID NOT IN (SELECT STOCKID FROM "
                         "snapshots)"),
              0);
    EXPECT_GT(QueryCount("SELECT COUNT(*) FROM " + runs +
                         " WHERE a > (SELECT MIN(SNAPDAY) FROM snapshots)"),
              20);
    EXPECT_GT(QueryCount("SELECT COUNT(*) FROM " + runs +
                         " WHERE b < (SELECT MAX(SNAPDAY) FROM snapshots)"),
              20);
}

TEST(DemoData, EveryFieldVariesWithinTheBoundsTheClientOffers) {
    struct TBounds {
        const char* Column;
        double Lo, Hi;
    };
    const TBounds bounds[] = {
        {"CLOSINGPRICE", 0, 9999999},
        {"PERCENTCHANGEFROMPREVIOUSDAY", -9999, 9999},
        {"LASTMONTHCHANGEPERCENT", -9999, 9999},
        {"THREEMONTHCHANGEPERCENT", -9999, 9999},
        {"YEARCHANGEPERCENT", -9999, 9999},
        {"PRICE52WEEKHIGH", 0, 9999999},
        {"PRICE52WEEKLOW", 0, 9999999},
        {"MOVINGAVERAGE50DAY", 0, 9999999},
        {"MOVINGAVERAGE200DAY", 0, 9999999},
        {"PETRAILING12MONTHS", 0, 9999999},
        {"PE1YEARFORWARD", 0, 9999999},
        {"PEINDUSTRY", 0, 9999999},
        {"PE5YEARHIGH", 0, 9999999},
        {"PE5YEARLOW", 0, 9999999},
        {"DIVIDENDYIELDASOFTRADEDATE", 0, 1000},
        {"DIVIDENDGROWTH5YEARPERCENT", 0, 1000},
        {"SALESLASTANNUAL", 0, 9999999999999},
        {"INCOMELASTANNUAL", -9999999999999, 9999999999999},
        {"INCOMEGROWTHLASTYEAR", -10000, 10000},
        {"INCOMEGROWTH5YEARPERCENT", -10000, 10000},
        {"SALESGROWTH5YEARPERCENT", -10000, 10000},
        {"NETPROFITMARGIN", -9999999, 9999999},
        {"MARKETCAP", 0, 9999999999999},
        {"NUMBEROFSHARES", 0, 9999999999999},
        {"DEBTEQUITYRATIO", 0, 10000},
        {"PRICETOBOOK", 0, 1000000},
        {"PRICETOBOOKINDUSTRY", 0, 1000000},
        {"PRICETOSALES", 0, 1000000},
        {"PRICETOSALESINDUSTRY", 0, 1000000},
        {"PRICETOCASHFLOW", -1000000, 1000000},
        {"PRICETOCASHFLOWINDUSTRY", -1000000, 1000000},
        {"SHORTPERCENTAGE", 0, 100},
        {"CASHTOMARKETCAP", 0, 1000000},
        {"SIMPLECASHTOMARKETCAP", 0, 1000000},
        {"PEGRATIO", 0, 1000000},
        {"BETA", -100, 100},
        {"INSIDERHOLDINGS", 0, 99999},
        {"INSTITUTIONALHOLDINGS", 0, 99999},
        {"INSIDERTRANSACTIONS6MONTHS", -1000, 1000},
        {"AVERAGEDAILYVOLUME", 0, 999999999999},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.Column);
        std::string c = b.Column;
        EXPECT_EQ(QueryCount("SELECT COUNT(*) FROM snapshots WHERE " + c + " < " + SqlNumber(b.Lo) +
                             " OR " + c + " > " + SqlNumber(b.Hi)),
                  0);
        EXPECT_GT(QueryCount("SELECT COUNT(DISTINCT " + c + ") FROM snapshots"), 20);
    }
    EXPECT_EQ(QueryCount("SELECT COUNT(*) FROM snapshots WHERE ANALYSTRECOMMENDATION NOT IN "
                         "('Strong Sell', 'Moderate Sell', 'Hold', 'Moderate Buy', 'Strong Buy')"),
              0);
    EXPECT_EQ(QueryCount("SELECT COUNT(DISTINCT ANALYSTRECOMMENDATION) FROM snapshots"), 5);
    for (const char* date : {"DIVIDENDDATE", "EXDIVIDENDDATE"}) {
        SCOPED_TRACE(date);
        std::string d = date;
        EXPECT_EQ(QueryCount("SELECT COUNT(*) FROM snapshots WHERE " + d +
                             " IS NOT NULL AND (date(" + d + ") IS NOT " + d + ")"),
                  0);
        EXPECT_GT(QueryCount("SELECT COUNT(DISTINCT " + d + ") FROM snapshots"), 100);
    }
}

TEST(DemoData, LatestSnapshotHasTheShapesOfARealMarket) {
    struct TTarget {
        const char* What;
        std::function<double()> Value;
        double Lo, Hi;
    };
    const std::string venture = "s.EXCHANGE IN ('OTC', 'TSX-V')";
    const std::string payer = "DIVIDENDYIELDASOFTRADEDATE > 0";
    const std::string covered = "ANALYSTRECOMMENDATION IS NOT NULL";
    const TTarget targets[] = {
        {"median price", [] { return Median("CLOSINGPRICE"); }, 15, 40},
        {"prices from $1 to $300", [] { return Share("CLOSINGPRICE BETWEEN 1 AND 300"); }, 0.9, 1},
        {"prices above $1,000", [] { return Share("CLOSINGPRICE > 1000"); }, 0, 0.01},
        {"OTC and TSX-V under $5", [&] { return Share("CLOSINGPRICE < 5", venture); }, 0.6, 1},
        {"OTC and TSX-V under $300 M", [&] { return Share("MARKETCAP < 3e8", venture); }, 0.75, 1},
        {"median capitalisation", [] { return Median("MARKETCAP"); }, 3e8, 3e9},
        {"largest capitalisation", [] { return LatestValue("MAX(MARKETCAP)"); }, 1e12, 5e12},
        {"companies losing money", [] { return Share("INCOMELASTANNUAL <= 0"); }, 0.25, 0.33},
        {"median trailing P/E", [] { return Median("PETRAILING12MONTHS"); }, 12, 25},
        {"forward P/E to trailing",
         [] { return Median("PE1YEARFORWARD") / Median("PETRAILING12MONTHS"); }, 0.8, 1.05},
        {"5-year high P/E to trailing",
         [] { return Median("PE5YEARHIGH") / Median("PETRAILING12MONTHS"); }, 1.1, 2.5},
        {"5-year low P/E to trailing",
         [] { return Median("PE5YEARLOW") / Median("PETRAILING12MONTHS"); }, 0.4, 0.9},
        {"industry P/E to trailing",
         [] { return Median("PEINDUSTRY") / Median("PETRAILING12MONTHS"); }, 0.7, 1.4},
        {"dividend payers", [&] { return Share(payer); }, 0.4, 0.6},
        {"payers' median yield", [&] { return Median("DIVIDENDYIELDASOFTRADEDATE", payer); }, 1.5,
         3.5},
        {"payers yielding over 10 %",
         [&] { return Share("DIVIDENDYIELDASOFTRADEDATE > 10", payer); }, 0, 0.02},
        {"median margin of the profitable",
         [] { return Median("NETPROFITMARGIN", "INCOMELASTANNUAL > 0"); }, 5, 20},
        {"median price/sales", [] { return Median("PRICETOSALES"); }, 1, 4},
        {"median price/book", [] { return Median("PRICETOBOOK"); }, 1.5, 4.5},
        {"median positive price/cash flow",
         [] { return Median("PRICETOCASHFLOW", "PRICETOCASHFLOW > 0"); }, 8, 25},
        {"median debt/equity", [] { return Median("DEBTEQUITYRATIO"); }, 0.2, 1},
        {"median 5-year sales growth", [] { return Median("SALESGROWTH5YEARPERCENT"); }, -5, 20},
        {"median beta", [] { return Median("BETA"); }, 0.8, 1.2},
        {"median short percentage", [] { return Median("SHORTPERCENTAGE"); }, 1, 6},
        {"median insiders", [] { return Median("INSIDERHOLDINGS"); }, 2, 15},
        {"median NYSE institutions",
         [] { return Median("INSTITUTIONALHOLDINGS", "s.EXCHANGE = 'NYSE'"); }, 50, 85},
        {"median daily volume", [] { return Median("AVERAGEDAILYVOLUME"); }, 5e4, 1e6},
        {"followed companies rated buy",
         [&] { return Share("ANALYSTRECOMMENDATION LIKE '%Buy'", covered); }, 0.35, 0.6},
        {"followed companies rated sell",
         [&] { return Share("ANALYSTRECOMMENDATION LIKE '%Sell'", covered); }, 0.03, 0.2},
    };
    for (const TTarget& t : targets) {
        double value = t.Value();
        EXPECT_TRUE(value >= t.Lo && value <= t.Hi)
            << t.What << ": " << value << " is not within " << t.Lo << " to " << t.Hi;
    }
}

TEST(DemoData, FiguresAgreeWithEachOther) {
    struct TRule {
        const char* What;
        std::string Broken; // condition of a row that breaks the rule
    };
    const TRule rules[] = {
        {"capitalisation is price times shares",
         "ABS(MARKETCAP - CLOSINGPRICE * NUMBEROFSHARES) > 1 + 1e-9 * MARKETCAP"},
        {"price and averages within the 52-week range",
         "NOT (PRICE52WEEKLOW <= CLOSINGPRICE AND CLOSINGPRICE <= PRICE52WEEKHIGH AND "
         "MOVINGAVERAGE50DAY BETWEEN PRICE52WEEKLOW AND PRICE52WEEKHIGH AND "
         "MOVINGAVERAGE200DAY BETWEEN PRICE52WEEKLOW AND PRICE52WEEKHIGH)"},
        {"a P/E exactly for earnings of a cent a share, capitalisation over income",
         "(INCOMELASTANNUAL >= 0.01 * NUMBEROFSHARES AND MARKETCAP <= 9999999 * INCOMELASTANNUAL) "
         "!= (PETRAILING12MONTHS IS NOT NULL) OR "
         "ABS(PETRAILING12MONTHS - 1.0 * MARKETCAP / INCOMELASTANNUAL) > 0.005001"},
        {"the P/E within its 5-year range",
         "PE5YEARLOW > PE5YEARHIGH OR PETRAILING12MONTHS IS NOT NULL AND NOT (PE5YEARLOW <= "
         "PETRAILING12MONTHS AND PETRAILING12MONTHS <= PE5YEARHIGH)"},
        {"margin is income over sales",
         "SALESLASTANNUAL > 0 AND "
         "ABS(NETPROFITMARGIN - 100.0 * INCOMELASTANNUAL / SALESLASTANNUAL) > 0.005001"},
        {"price/sales is capitalisation over sales",
         "SALESLASTANNUAL > 0 AND ABS(PRICETOSALES - 1.0 * MARKETCAP / SALESLASTANNUAL) > "
         "0.005001"},
        {"no margin nor price/sales without sales",
         "SALESLASTANNUAL = 0 AND (PRICETOSALES IS NOT NULL OR NETPROFITMARGIN IS NOT NULL)"},
        {"a PEG exactly where earnings are to grow",
         "PEGRATIO IS NOT NULL AND NOT IFNULL(PE1YEARFORWARD <= PETRAILING12MONTHS, 0) OR "
         "PEGRATIO IS NULL AND PE1YEARFORWARD < PETRAILING12MONTHS"},
        {"PEG is P/E over the expected growth",
         "PEGRATIO IS NOT NULL AND PE1YEARFORWARD * 1.1 <= PETRAILING12MONTHS AND "
         "PE1YEARFORWARD >= 5 AND ABS(PEGRATIO - PETRAILING12MONTHS / "
         "(100 * (PETRAILING12MONTHS / PE1YEARFORWARD - 1))) > 0.03 * PEGRATIO + 0.01"},
        {"positive cash flow where there is income",
         "INCOMELASTANNUAL > 0 AND NOT PRICETOCASHFLOW > 0"},
        {"insiders and institutions hold at most everything",
         "INSIDERHOLDINGS + INSTITUTIONALHOLDINGS > 100"},
        {"a yield exactly with both dividend dates",
         "(DIVIDENDYIELDASOFTRADEDATE > 0) != (EXDIVIDENDDATE IS NOT NULL) OR "
         "(EXDIVIDENDDATE IS NULL) != (DIVIDENDDATE IS NULL)"},
    };
    const std::string& path = FullDemoMarket();
    for (const TRule& rule : rules)
        EXPECT_EQ(QueryCount("SELECT COUNT(*) FROM snapshots WHERE " + rule.Broken, path), 0)
            << rule.What;

    // Industry ratios are the industry's whole capitalisation over its whole
    // earnings (sales) of the companies that have them.
    for (const auto& [field, base] : std::map<std::string, std::string>{
             {"PEINDUSTRY", "INCOMELASTANNUAL"}, {"PRICETOSALESINDUSTRY", "SALESLASTANNUAL"}}) {
        EXPECT_EQ(QueryCount("SELECT COUNT(*) FROM (SELECT MIN(" + field + ") lo, MAX(" + field +
                                 ") hi, SUM(CASE WHEN " + base +
                                 " > 0 THEN MARKETCAP END) * 1.0 / "
                                 "SUM(CASE WHEN " +
                                 base + " > 0 THEN " + base +
                                 " END) v FROM snapshots q JOIN stocks s ON s.ID = q.STOCKID "
                                 "GROUP BY q.SNAPDAY, s.INDUSTRY) WHERE ABS(lo - v) > 0.005001 OR "
                                 "ABS(hi - v) > 0.005001",
                             path),
                  0)
            << field;
    }
}

TEST(DemoData, PricesFollowOnePathFromSnapshotToSnapshot) {
    const std::string& path = FullDemoMarket();
    std::map<std::pair<QDate, std::string>, double> closes;
    const auto rows = QueryRows("SELECT SNAPDAY, STOCKID, CLOSINGPRICE, THREEMONTHCHANGEPERCENT, "
                                "YEARCHANGEPERCENT FROM snapshots",
                                path);
    for (const auto& row : rows)
        closes[{DateOfDay(row[0]), row[1]}] = NumberOf(row[2]);
    // The changes over three months and a year are those of the closing
    // prices of the snapshots three months and a year earlier.
    int checked = 0;
    for (const auto& row : rows) {
        const QDate day = DateOfDay(row[0]);
        const double close = NumberOf(row[2]);
        for (const auto& [before, change] :
             {std::pair{day.addMonths(-3), row[3]}, std::pair{day.addYears(-1), row[4]}}) {
            auto earlier = closes.find({before, row[1]});
            if (earlier == closes.end())
                continue;
            ASSERT_FALSE(change.empty()) << row[1] << " on " << row[0];
            ASSERT_NEAR(NumberOf(change), (close / earlier->second - 1) * 100, 0.0051)
                << row[1] << " on " << day.toString(Qt::ISODate).toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 500000);
    // One market under all of them: late 2008 falls broadly.
    const std::string autumn2008 = std::to_string(QDate(1600, 1, 1).daysTo(QDate(2008, 11, 30)));
    EXPECT_GT(NumberOf(QueryValue("SELECT AVG(THREEMONTHCHANGEPERCENT < -15) FROM snapshots "
                                   "WHERE SNAPDAY = " +
                                       autumn2008,
                                   path)),
              0.5);
}

TEST(DemoData, PayersShowTheirLatestDividendDatesOfTheLastThreeMonths) {
    const auto rows = QueryRows("SELECT SNAPDAY, EXDIVIDENDDATE, DIVIDENDDATE FROM snapshots "
                                "WHERE DIVIDENDDATE IS NOT NULL",
                                FullDemoMarket());
    ASSERT_GT(rows.size(), 100000u);
    for (const auto& row : rows) {
        const QDate day = DateOfDay(row[0]);
        for (int c : {1, 2}) {
            const QDate date = QDate::fromString(QString::fromStdString(row[c]), Qt::ISODate);
            ASSERT_TRUE(date > day.addMonths(-3) && date <= day)
                << row[c] << " on " << day.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(DemoData, ClassicScreensFindAHandfulToAFewHundredStocks) {
    // The thresholds of docs/demo-data.md, as the client can ask for them.
    struct TScreen {
        const char* Name;
        std::string Where;
    };
    const TScreen screens[] = {
        {"high dividend yield",
         "DIVIDENDYIELDASOFTRADEDATE BETWEEN 5 AND 1000 AND MARKETCAP >= 1e9"},
        {"low P/E value",
         "PETRAILING12MONTHS BETWEEN 0 AND 10 AND PRICETOBOOK BETWEEN 0 AND 1.5 AND "
         "MARKETCAP >= 3e8"},
        {"growth at a reasonable price",
         "PEGRATIO BETWEEN 0 AND 1 AND PETRAILING12MONTHS BETWEEN 0 AND 20 AND "
         "SALESGROWTH5YEARPERCENT >= 10 AND MARKETCAP >= 1e9"},
        {"near the 52-week high",
         "PRICE52WEEKLOW <= CLOSINGPRICE * 0.7 AND THREEMONTHCHANGEPERCENT >= 10 AND "
         "LASTMONTHCHANGEPERCENT >= 3 AND MARKETCAP >= 1e9"},
        {"large caps", "MARKETCAP >= 1e11"},
        {"small-cap value", "MARKETCAP BETWEEN 3e8 AND 2e9 AND PETRAILING12MONTHS BETWEEN 0 AND 12 "
                            "AND PRICETOBOOK BETWEEN 0 AND 1.5"},
        {"low debt", "DEBTEQUITYRATIO BETWEEN 0 AND 0.1 AND MARKETCAP >= 2e9 AND "
                     "PETRAILING12MONTHS BETWEEN 0 AND 30"},
        {"net cash", "CASHTOMARKETCAP >= 30 AND MARKETCAP >= 1e8"},
        {"analysts' favourites", "ANALYSTRECOMMENDATION = 'Strong Buy' AND MARKETCAP >= 1e10"},
        {"Canadian dividend payers",
         "s.EXCHANGE IN ('TSX', 'TSX-V') AND DIVIDENDYIELDASOFTRADEDATE >= 3 AND MARKETCAP >= 5e8"},
        {"falling knives",
         "YEARCHANGEPERCENT <= -40 AND THREEMONTHCHANGEPERCENT <= -15 AND MARKETCAP >= 3e8"},
        {"steady dividend growers",
         "DIVIDENDGROWTH5YEARPERCENT >= 8 AND DIVIDENDYIELDASOFTRADEDATE >= 2.5 AND "
         "INCOMEGROWTH5YEARPERCENT >= 3 AND MARKETCAP >= 2e9"},
    };
    for (const TScreen& screen : screens) {
        long long found =
            QueryCount("SELECT COUNT(*)" + Latest + " AND " + screen.Where, FullDemoMarket());
        EXPECT_TRUE(found >= 5 && found <= 500) << screen.Name << ": " << found;
    }
}

TEST(DemoData, TheSameSeedGivesTheSameBytes) {
    const std::string a = Scratch("qb-demo-a"), b = Scratch("qb-demo-b");
    TDemoDataOptions options;
    options.StockCount = 40;
    options.LastDay = QDate(2008, 3, 1);
    std::ofstream(b) << "an older file in the way";
    CreateDemoDatabase(a, options);
    CreateDemoDatabase(b, options);
    const std::string bytes = FileBytes(a);
    EXPECT_GT(bytes.size(), 100000u);
    EXPECT_EQ(bytes, FileBytes(b));
    options.Seed += 1;
    CreateDemoDatabase(b, options);
    EXPECT_NE(bytes, FileBytes(b));
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

TEST(DemoData, AnUnfinishedDatabaseNeverTakesTheTargetsName) {
    const std::string path = Scratch("qb-demo-unfinished");
    std::ofstream(path) << "the database of yesterday";
    {
        TSqliteDemoSink sink(path);
        sink.AddStock({1, "US", "ABC", "NYSE", "Abc Inc.", "Banks"});
        // Destroyed without Finish, as when the generator fails half way.
    }
    EXPECT_EQ(FileBytes(path), "the database of yesterday");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_EQ(entry.path().string().rfind(path + ".", 0), std::string::npos)
            << entry.path() << " left behind";
    std::filesystem::remove(path);
}

} // namespace
