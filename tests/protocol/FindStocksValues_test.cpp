#include "protocol/FindStocksValues.h"
#include "protocol/ServiceResult.h"

#include "support/DayNumbers.h"
#include "xmlrpc/XrValues.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using C = TCriterion;

std::vector<std::string> Names(const TXrStruct& s) {
    std::vector<std::string> names;
    for (int i = 1; i <= s.Count(); ++i)
        names.push_back(s.NameAt(i));
    return names;
}

const TXrStruct& StructAt(const TXrArray& array, int index) {
    return dynamic_cast<const TXrStruct&>(*array.Item(index));
}

TFindStocksRequest EveryKind() {
    return {qb::DateToDayNumber(2026, 6, 30),
            {C::Range("CLOSINGPRICE", 1, 5.25), C::DisplayOnly("PERCENTCHANGEFROMPREVIOUSDAY"),
             C::Relative("PRICE52WEEKLOW", false, 12.5, "CLOSINGPRICE"),
             C::DateRange("DIVIDENDDATE", qb::DateToDayNumber(2007, 3, 15),
                          qb::DateToDayNumber(2008, 1, 2)),
             C::ValueList("EXCHANGE", {"NYSE", "NASDAQ"}), C::ValueList("INDUSTRY", {})},
            {{"US", "IBM"}, {"DE", "SAP"}}};
}

TEST(FindStocksRequestValue, MembersInTheOrderTheServiceReadsAndBackAgain) {
    const TFindStocksRequest request = EveryKind();
    const std::unique_ptr<TXrStruct> value = FindStocksRequestValue(request);
    EXPECT_EQ(Names(*value), (std::vector<std::string>{"TradeDate", "Columns", "Symbols"}));
    EXPECT_EQ(dynamic_cast<TXrDateTime&>(*value->Find("TradeDate")).Time, 0);

    const TXrArray& columns = value->GetArray("Columns");
    const std::vector<std::vector<std::string>> members = {
        {"ColumnName", "FilterType", "MinValue", "MaxValue"},
        {"ColumnName", "FilterType"},
        {"ColumnName", "FilterType", "HigherThan", "RelativeValue", "RelativeColumn"},
        {"ColumnName", "FilterType", "MinDate", "MaxDate"},
        {"ColumnName", "FilterType", "ValueList", "ValueListDataType"},
        {"ColumnName", "FilterType", "ValueList", "ValueListDataType"},
    };
    ASSERT_EQ(columns.Count(), static_cast<int>(members.size()));
    for (int i = 1; i <= columns.Count(); ++i) {
        const TXrStruct& criterion = StructAt(columns, i);
        EXPECT_EQ(Names(criterion), members[i - 1]) << i;
        EXPECT_EQ(criterion.GetInteger("FilterType"), request.Criteria[i - 1].Type) << i;
    }
    EXPECT_EQ(StructAt(columns, 5).GetInteger("ValueListDataType"), 1);
    const TXrArray& values = StructAt(columns, 5).GetArray("ValueList");
    ASSERT_EQ(values.Count(), 2);
    EXPECT_EQ(Names(StructAt(values, 2)), std::vector<std::string>{"StringValue"});
    EXPECT_EQ(StructAt(values, 2).GetString("StringValue"), "NASDAQ");
    EXPECT_EQ(dynamic_cast<TXrDateTime&>(*StructAt(columns, 4).Find("MinDate")).Time, 0);
    EXPECT_EQ(Names(StructAt(value->GetArray("Symbols"), 1)),
              (std::vector<std::string>{"Country", "Symbol"}));

    EXPECT_EQ(ReadFindStocksRequest(*value), request);
    const TFindStocksRequest bare{qb::DateToDayNumber(2006, 8, 30)};
    EXPECT_EQ(ReadFindStocksRequest(*FindStocksRequestValue(bare)), bare);
}

TEST(ReadFindStocksRequest, LenientWhereClientsDifferStrictOtherwise) {
    // Integer bounds, no "Symbols" and members the service does not use.
    TXrStruct lenient;
    lenient.AddDateTime("TradeDate", qb::DateToDayNumber(2010, 1, 1), 3600);
    TXrStruct& range = lenient.AddArray("Columns").AddStruct();
    range.AddString("ColumnName", "BETA");
    range.AddInteger("FilterType", ctRange);
    range.AddInteger("MinValue", -1);
    range.AddDouble("MaxValue", 2.5);
    range.AddString("Comment", "ignored");
    const TFindStocksRequest read = ReadFindStocksRequest(lenient);
    EXPECT_EQ(read,
              (TFindStocksRequest{qb::DateToDayNumber(2010, 1, 1), {C::Range("BETA", -1, 2.5)}}));

    struct TCase {
        const char* Message;
        std::function<void(TXrStruct& request, TXrStruct& criterion)> Spoil;
    } cases[] = {
        {"Malformed request: member TradeDate holds no valid date",
         [](TXrStruct& r, TXrStruct&) { r.AddDateTime("TradeDate", -1, 0); }},
        {"Malformed request: member FilterType is not of type i4",
         [](TXrStruct&, TXrStruct& c) { c.AddString("FilterType", "1"); }},
        {"Malformed request: unknown FilterType 5 for BETA",
         [](TXrStruct&, TXrStruct& c) { c.AddInteger("FilterType", 5); }},
        {"Malformed request: member MaxValue is missing",
         [](TXrStruct&, TXrStruct& c) {
             c.AddInteger("FilterType", ctRange);
             c.AddDouble("MinValue", 1);
         }},
        {"Malformed request: an element of ValueList is not a struct",
         [](TXrStruct&, TXrStruct& c) {
             c.AddInteger("FilterType", ctValueList);
             c.AddArray("ValueList").AddString("NYSE");
         }},
        {"Malformed request: member MaxDate holds no valid date",
         [](TXrStruct&, TXrStruct& c) {
             c.AddInteger("FilterType", ctDateRange);
             c.AddDateTime("MinDate", 0, 0);
             c.AddDateTime("MaxDate", qb::kLastDayNumber + 1, 0);
         }},
        {"Malformed request: an element of Symbols is not a struct",
         [](TXrStruct& r, TXrStruct& c) {
             c.AddInteger("FilterType", ctDisplayOnly);
             r.AddArray("Symbols").AddString("US:IBM");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        TXrStruct request;
        TXrStruct& criterion = request.AddArray("Columns").AddStruct();
        criterion.AddString("ColumnName", "BETA");
        c.Spoil(request, criterion);
        if (!request.Find("TradeDate"))
            request.AddDateTime("TradeDate", 0, 0);
        try {
            ReadFindStocksRequest(request);
            ADD_FAILURE() << "read without an error";
        } catch (const EMalformedRequest& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

std::unique_ptr<TXrStruct> Answer(const std::vector<std::string>* names,
                                  const std::vector<std::vector<std::string>>& rows,
                                  const TXrValue* truncated = nullptr) {
    auto answer = std::make_unique<TXrStruct>();
    answer->AddBoolean("Error", false);
    TXrArray& results = answer->AddArray("Results");
    for (const auto& row : rows) {
        TXrArray& cells = results.AddArray();
        for (const auto& cell : row)
            cells.AddString(cell);
    }
    if (truncated)
        answer->Add("ResultsTruncated", std::make_unique<TXrBoolean>(
                                            dynamic_cast<const TXrBoolean&>(*truncated).Value));
    if (names) {
        TXrArray& list = answer->AddArray("ColumnNames");
        for (const auto& name : *names)
            list.AddString(name);
    }
    return answer;
}

TEST(FindStocksResultValue, RoundTripsAndReadsAsFarAsItCan) {
    const TFindStocksResult result{
        {"COUNTRY", "SYMBOL", "CLOSINGPRICE"}, {{"US", "IBM", "81.50"}, {"CA", "PCA", ""}}, true};
    const std::unique_ptr<TXrStruct> value = FindStocksResultValue(result);
    EXPECT_EQ(Names(*value),
              (std::vector<std::string>{"Error", "ColumnNames", "Results", "ResultsTruncated"}));
    EXPECT_EQ(ReadFindStocksResult(*value), result);

    const std::vector<std::string> names{"SYMBOL", "INDUSTRY"};
    const TXrBoolean yes(true);
    // No rows: the column names are not even looked for.
    EXPECT_EQ(ReadFindStocksResult(*Answer(nullptr, {})), TFindStocksResult{});
    // A missing "ResultsTruncated" is false.
    EXPECT_FALSE(ReadFindStocksResult(*Answer(&names, {{"A", "x"}})).Truncated);

    struct TCase {
        const char* Name;
        std::unique_ptr<TXrStruct> Answer;
        TFindStocksResult Partial; // what is known when reading fails
    } cases[] = {
        {"short row", Answer(&names, {{"A", "x"}, {"B"}}), {names, {{"A", "x"}, {"B", ""}}, false}},
        {"cut list without names", Answer(nullptr, {{"A"}}, &yes), {{}, {}, true}},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFindStocksResult read;
        EXPECT_THROW(ReadFindStocksResult(*c.Answer, read), Exception);
        EXPECT_EQ(read, c.Partial);
    }
}

TEST(CheckResultError, ServiceRefusalsAndMissingStatus) {
    EXPECT_NO_THROW(CheckResultError(*FindStocksResultValue({})));
    try {
        CheckResultError(*ErrorResultValue(17, "Bad symbol"));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "17, Bad symbol");
    }
    try {
        CheckResultError(TXrStruct());
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Key Error not found in Struct.", 0), 0u) << e.Message();
    }
    TXrArray array;
    EXPECT_THROW(ResultStruct(&array, "StockService.FindStocks"), Exception);
    EXPECT_THROW(ResultArray(nullptr, "StockService.GetStockInfoSites"), Exception);
}

} // namespace
