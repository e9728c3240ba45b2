#include "backtest/PeriodOutcome.h"

#include "common/ScopedLocale.h"
#include "support/Exception.h"

#include <gtest/gtest.h>

namespace {

TFindStocksResult Answer(std::vector<std::string> columns,
                         std::vector<std::vector<std::string>> rows, bool truncated = false) {
    return {std::move(columns), std::move(rows), truncated};
}

TEST(PeriodOutcome, PricesAreNumbersAboveZeroWithAPointInAnyLocale) {
    TScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.Ok()) << german.Missing();
    const std::pair<const char*, double> good[] = {
        {"12.5", 12.5}, {"0.01", 0.01}, {"7", 7}, {"1e2", 100}};
    for (const auto& [text, expected] : good) {
        double price = -1;
        EXPECT_TRUE(ReadPrice(text, price)) << text;
        EXPECT_DOUBLE_EQ(price, expected) << text;
    }
    for (const char* bad : {"", "0", "0.00", "-3", "12,5", "12.5x", " 12", "n/a", "nan", "inf"}) {
        double price = -1;
        EXPECT_FALSE(ReadPrice(bad, price)) << bad;
        EXPECT_EQ(price, -1) << bad;
    }
}

TEST(PeriodOutcome, EndPricesAreAskedForExactlyTheScreenedStocks) {
    const TFindStocksResult screen =
        Answer({"COUNTRY", "SYMBOL", "CLOSINGPRICE"}, {{"US", "AAA", "10"}, {"CA", "bbb", "20"}});
    const TFindStocksRequest request = EndPriceRequest(screen, 150000);
    EXPECT_EQ(request.TradeDate, 150000);
    EXPECT_EQ(request.Criteria, std::vector<TCriterion>{TCriterion::DisplayOnly("CLOSINGPRICE")});
    EXPECT_EQ(request.Symbols, (std::vector<TSymbolRef>{{"US", "AAA"}, {"CA", "bbb"}}));
}

TEST(PeriodOutcome, EqualWeightMeanOfThePricedStocksOthersDropped) {
    // The screen's own column order, which need not be the service's.
    const TFindStocksResult screen = Answer({"CLOSINGPRICE", "SYMBOL", "PE", "COUNTRY"},
                                            {{"10", "AAA", "1", "US"},
                                             {"20", "BBB", "1", "US"},
                                             {"", "CCC", "1", "US"},    // no start price
                                             {"40", "DDD", "1", "US"},  // gone at the end
                                             {"50", "EEE", "1", "CA"}}, // zero at the end
                                            true);
    const TFindStocksResult end = Answer({"COUNTRY", "SYMBOL", "EXCHANGE", "CLOSINGPRICE"},
                                         {{"us", "bbb", "NYSE", "15"}, // case does not matter
                                          {"US", "AAA", "NYSE", "11"},
                                          {"US", "CCC", "NYSE", "30"},
                                          {"CA", "EEE", "TSX", "0"}});
    const TPeriodOutcome outcome = MeasurePeriod(screen, end);
    EXPECT_EQ(outcome.Stocks, 5);
    EXPECT_EQ(outcome.Priced, 2);
    EXPECT_EQ(outcome.Dropped(), 3);
    EXPECT_TRUE(outcome.Truncated);
    EXPECT_FALSE(outcome.HeldAsCash());
    EXPECT_DOUBLE_EQ(outcome.Return, (0.1 - 0.25) / 2);
}

TEST(PeriodOutcome, APeriodWithoutPricedStocksIsHeldAsCash) {
    const TFindStocksResult empty = Answer({"COUNTRY", "SYMBOL", "CLOSINGPRICE"}, {});
    EXPECT_EQ(MeasurePeriod(empty, {}), (TPeriodOutcome{0, 0, 0, false}));
    const TFindStocksResult one = Answer({"COUNTRY", "SYMBOL", "CLOSINGPRICE"}, {{"US", "A", "5"}});
    const TPeriodOutcome gone = MeasurePeriod(one, empty);
    EXPECT_EQ(gone, (TPeriodOutcome{1, 0, 0, false}));
    EXPECT_TRUE(gone.HeldAsCash());
}

TEST(PeriodOutcome, AnswersThatNameNoStockOrPriceAreRefused) {
    const TFindStocksResult noSymbol = Answer({"COUNTRY", "CLOSINGPRICE"}, {{"US", "5"}});
    EXPECT_THROW(EndPriceRequest(noSymbol, 1), Exception);
    const TFindStocksResult noPrice = Answer({"COUNTRY", "SYMBOL"}, {{"US", "A"}});
    try {
        MeasurePeriod(noPrice, noPrice);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "The answer of StockService.FindStocks has no CLOSINGPRICE column.");
    }
}

} // namespace
