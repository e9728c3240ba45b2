#include "backtest/RebalanceCalendar.h"

#include <gtest/gtest.h>

namespace {

QDate D(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

std::vector<QDate> Dates(std::initializer_list<const char*> isos) {
    std::vector<QDate> dates;
    for (const char* iso : isos)
        dates.push_back(D(iso));
    return dates;
}

TEST(RebalanceCalendar, StepsFromTheFirstDateWithTheDayClampedToTheMonth) {
    struct TCase {
        const char *From, *To;
        TRebalanceEvery Every;
        std::vector<QDate> Expected;
    };
    const TCase cases[] = {
        // Clamped to February's last day, then back to the 31st.
        {"2008-01-31", "2008-05-30", TRebalanceEvery::Month,
         Dates({"2008-01-31", "2008-02-29", "2008-03-31", "2008-04-30"})},
        {"2007-01-31", "2007-03-31", TRebalanceEvery::Month,
         Dates({"2007-01-31", "2007-02-28", "2007-03-31"})},
        {"2006-11-30", "2007-08-30", TRebalanceEvery::Quarter,
         Dates({"2006-11-30", "2007-02-28", "2007-05-30", "2007-08-30"})},
        {"2008-02-29", "2012-03-01", TRebalanceEvery::Year,
         Dates({"2008-02-29", "2009-02-28", "2010-02-28", "2011-02-28", "2012-02-29"})},
        // The last date is not after To; a step that overshoots ends it.
        {"2010-01-15", "2010-07-14", TRebalanceEvery::Quarter, Dates({"2010-01-15", "2010-04-15"})},
        {"2010-01-15", "2010-01-15", TRebalanceEvery::Month, Dates({"2010-01-15"})},
        {"2010-02-01", "2010-01-01", TRebalanceEvery::Month, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RebalanceDates(D(c.From), D(c.To), c.Every), c.Expected)
            << c.From << " to " << c.To << " every " << RebalanceEveryName(c.Every);
    EXPECT_TRUE(RebalanceDates(QDate(), D("2010-01-01"), TRebalanceEvery::Month).empty());
}

TEST(RebalanceCalendar, EveryIsNamedAsOnTheCommandLine) {
    for (TRebalanceEvery every :
         {TRebalanceEvery::Month, TRebalanceEvery::Quarter, TRebalanceEvery::Year})
        EXPECT_EQ(ParseRebalanceEvery(RebalanceEveryName(every)), every);
    for (const char* wrong : {"", "Month", "week", "quarterly", "3"})
        EXPECT_EQ(ParseRebalanceEvery(wrong), std::nullopt) << wrong;
}

} // namespace
