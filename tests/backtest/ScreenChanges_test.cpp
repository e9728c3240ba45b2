#include "backtest/ScreenChanges.h"

#include "support/Exception.h"

#include <gtest/gtest.h>

namespace {

using R = std::vector<std::string>;

TEST(ScreenChanges, EnteredWithLaterValuesThenLeftWithEarlierOnes) {
    const TFindStocksResult earlier{
        {"COUNTRY", "SYMBOL", "CLOSINGPRICE", "PE"},
        {R{"US", "AAA", "10", "5"}, R{"US", "BBB", "20", "6"}, R{"CA", "AAA", "30", "7"}}};
    // Another column order; US:bbb is US:BBB; CA:AAA differs from US:AAA by country.
    const TFindStocksResult later{{"SYMBOL", "COUNTRY", "PE", "CLOSINGPRICE"},
                                  {R{"ZZZ", "US", "9", "90"}, R{"bbb", "us", "8", "21"},
                                   R{"AAA", "US", "4", "11"}, R{"CCC", "US", "3", "12"}}};
    const TScreenChanges changes = CompareScreens(earlier, later);
    EXPECT_EQ(changes.Entered, 2);
    EXPECT_EQ(changes.Left, 1);
    EXPECT_EQ(changes.Stayed, 2);
    EXPECT_TRUE(changes.Changed());
    EXPECT_EQ(changes.Table.ColumnNames, (R{"Change", "SYMBOL", "COUNTRY", "PE", "CLOSINGPRICE"}));
    EXPECT_EQ(changes.Table.Rows, (std::vector<R>{R{"entered", "ZZZ", "US", "9", "90"},
                                                  R{"entered", "CCC", "US", "3", "12"},
                                                  R{"left", "AAA", "CA", "7", "30"}}));
}

TEST(ScreenChanges, NothingChangedAndEmptyAnswers) {
    const TFindStocksResult one{{"COUNTRY", "SYMBOL"}, {R{"US", "AAA"}}};
    const TScreenChanges same = CompareScreens(one, one);
    EXPECT_FALSE(same.Changed());
    EXPECT_EQ(same.Stayed, 1);
    EXPECT_TRUE(same.Table.Rows.empty());

    // The later answer matched nothing and sent no columns.
    const TScreenChanges gone = CompareScreens(one, TFindStocksResult{});
    EXPECT_EQ(gone.Table.ColumnNames, (R{"Change", "COUNTRY", "SYMBOL"}));
    EXPECT_EQ(gone.Table.Rows, (std::vector<R>{R{"left", "US", "AAA"}}));
    EXPECT_EQ(CompareScreens(TFindStocksResult{}, TFindStocksResult{}).Table.ColumnNames,
              R{"Change"});

    EXPECT_THROW(CompareScreens(one, TFindStocksResult{{"SYMBOL"}, {R{"AAA"}}}), Exception);
}

} // namespace
