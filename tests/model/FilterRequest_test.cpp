#include "model/FilterRequest.h"

#include "common/ScopedLocale.h"
#include "model/FilterModel.h"
#include "protocol/FindStocksValues.h"
#include "support/AppEnvironment.h"
#include "support/DayNumbers.h"
#include "xmlrpc/BuildRequest.h"
#include "xmlrpc/XrValues.h"

#include <gtest/gtest.h>

namespace {

using C = TCriterion;

// The settings file, which holds the industries, before the filter is made.
struct TNoSettings {
    TNoSettings() { qb::SetSettingsFilePath(QStringLiteral("/nonexistent/quillbrook.ini")); }
};

struct FilterRequestTest : ::testing::Test, TNoSettings {

    int Use(const char* column, TFilterUsage usage) {
        const int field = Filter.IndexOf(column);
        EXPECT_GE(field, 0) << column;
        Filter.SetUsage(field, usage);
        return field;
    }
    TFindStocksRequest Build() {
        TFilterRequest built = BuildFindStocksRequest(Filter, Date);
        EXPECT_EQ(built.Message, "");
        return built.Request.value_or(TFindStocksRequest{});
    }

    const QDate Date{2026, 6, 30};
    TFilterModel Filter;
};

TEST_F(FilterRequestTest, CriteriaInTreeOrderWithTheirValues) {
    // Set in reverse tree order: the request still follows the tree.
    const int dates = Use("DIVIDENDDATE", fuUseFilter);
    Filter.SetMinimumDate(dates, QDateTime(QDate(2007, 3, 15), QTime(14, 30)));
    Filter.SetMaximumDate(dates, QDateTime(QDate(2008, 1, 2), QTime(9, 0)));
    const int exchange = Use("EXCHANGE", fuUseFilter);
    Filter.SetSelected(exchange, 2, true); // NASDAQ
    Filter.SetSelected(exchange, 0, true); // NYSE
    Use("PRICE52WEEKLOW", fuUseFilter);
    Use("PERCENTCHANGEFROMPREVIOUSDAY", fuDisplayOnly);
    const int closing = Use("CLOSINGPRICE", fuUseFilter);
    Filter.SetMinimum(closing, 1);
    Filter.SetMaximum(closing, 5);
    Filter.SetMinimum(Use("BETA", fuNotUsed), 2); // not used: not sent

    const TFindStocksRequest request = Build();
    EXPECT_EQ(request.TradeDate, qb::QDateToDayNumber(Date));
    EXPECT_EQ(request.Criteria,
              (std::vector<TCriterion>{
                  C::Range("CLOSINGPRICE", 1, 5), C::DisplayOnly("PERCENTCHANGEFROMPREVIOUSDAY"),
                  C::Relative("PRICE52WEEKLOW", false, 5, "CLOSINGPRICE"),
                  C::DateRange("DIVIDENDDATE", qb::DateToDayNumber(2007, 3, 15),
                               qb::DateToDayNumber(2008, 1, 2)),
                  C::ValueList("EXCHANGE", {"NYSE", "NASDAQ"})}));
    EXPECT_TRUE(request.Symbols.empty());
}

TEST_F(FilterRequestTest, SymbolListGoesToSymbolsNotCriteria) {
    const int symbols = Use("SYMBOL", fuDisplayOnly);
    Filter.AppendItem(symbols, "US:IBM");
    Filter.AppendItem(symbols, "DE:SAP");
    Use("CLOSINGPRICE", fuDisplayOnly);
    TFindStocksRequest request = Build();
    EXPECT_EQ(request.Criteria, std::vector<TCriterion>{C::DisplayOnly("CLOSINGPRICE")});
    EXPECT_EQ(request.Symbols, (std::vector<TSymbolRef>{{"US", "IBM"}, {"DE", "SAP"}}));

    // Used as a filter with an empty list: no message, no symbols.
    Use("SYMBOL", fuUseFilter);
    Filter.RemoveItem(symbols, 1);
    Filter.RemoveItem(symbols, 0);
    EXPECT_TRUE(Build().Symbols.empty());
}

TEST(SplitSymbolItem, RunsBetweenColons) {
    struct TCase {
        std::string Item, Country, Symbol;
    } cases[] = {
        {"US:IBM", "US", "IBM"},     {"::US:::IBM:", "US", "IBM"},
        {"IBM", "IBM", ""},          {"", "", ""},
        {"US:IBM:X", "US", "IBM"},   {":", "", ""},
        {"us:brk.b", "us", "brk.b"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SplitSymbolItem(c.Item), std::make_pair(c.Country, c.Symbol)) << c.Item;
}

TEST_F(FilterRequestTest, RefusedFiltersSayWhy) {
    auto use = [](TFilterModel& filter, const char* column, TFilterUsage usage) {
        filter.SetUsage(filter.IndexOf(column), usage);
        return filter.IndexOf(column);
    };
    struct TCase {
        const char* Name;
        std::function<void(TFilterModel&)> Setup;
        std::string Message;
    } cases[] = {
        {"nothing used", [](TFilterModel&) {},
         "Please select at least one filter parameter or display column"},
        {"only symbols",
         [&](TFilterModel& f) { f.AppendItem(use(f, "SYMBOL", fuUseFilter), "US:IBM"); },
         "Please select at least one filter parameter or display column"},
        {"choice without selection",
         [&](TFilterModel& f) {
             use(f, "CLOSINGPRICE", fuDisplayOnly);
             use(f, "EXCHANGE", fuUseFilter);
         },
         "Please select values in Exchange filter"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFilterModel filter;
        c.Setup(filter);
        const TFilterRequest check = CheckFilter(filter, Date);
        EXPECT_FALSE(check.Request.has_value());
        EXPECT_EQ(check.Message, c.Message);
    }
    Use("EXCHANGE", fuDisplayOnly); // display only needs no values
    EXPECT_TRUE(CheckFilter(Filter, Date).Request.has_value());

    // A typed list other than SYMBOL is a criterion, and says so in its own words.
    TFieldDef watch = TFieldCatalogue::Fields()[static_cast<std::size_t>(Filter.IndexOf("SYMBOL"))];
    watch.ColumnName = "WATCHLIST";
    watch.Caption = "Watch list";
    TFilterModel typed({watch}, QTime(0, 0));
    typed.SetUsage(0, fuUseFilter);
    EXPECT_EQ(CheckFilter(typed, Date).Message,
              "Please add one or more value in Watch list filter");
    typed.AppendItem(0, "US:IBM");
    EXPECT_EQ(CheckFilter(typed, Date).Request->Criteria,
              std::vector<TCriterion>{C::ValueList("WATCHLIST", {"US:IBM"})});
}

// The document sent is the same byte for byte whatever the user's locale:
// with a decimal comma every number once lost all after its first digit.
TEST_F(FilterRequestTest, RequestBytesAreTheSameInEveryLocale) {
    const int closing = Use("CLOSINGPRICE", fuUseFilter);
    Filter.SetMinimum(closing, 10.5);
    Filter.SetMaximum(closing, 9999999);
    Filter.SetPercentage(Use("PRICE52WEEKHIGH", fuUseFilter), 25.5);
    auto document = [this](const char* name) {
        const TScopedLocale locale(name);
        EXPECT_TRUE(locale.Ok()) << locale.Missing();
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
        TXrArray params;
        params.AddString("token");
        params.Add(FindStocksRequestValue(Build()));
        QLocale::setDefault(QLocale::c());
        return BuildRequest("StockService.FindStocks", params);
    };
    const std::string english = document("en_US.UTF-8");
    for (const char* value :
         {"<name>MinValue</name>\r\n        <value>\r\n<double>+10.5</double>",
          "<name>MaxValue</name>\r\n        <value>\r\n<double>+9999999</double>",
          "<name>RelativeValue</name>\r\n        <value>\r\n<double>+25.5</double>"})
        EXPECT_NE(english.find(value), std::string::npos) << value;
    for (const char* name : {"de_DE.UTF-8", "tr_TR.UTF-8"})
        EXPECT_EQ(document(name), english) << name;
}

} // namespace
