#include "ReadyScreen.h"

TScreenCriterion Show(std::string column) {
    TScreenCriterion criterion;
    criterion.Column = std::move(column);
    return criterion;
}

TScreenCriterion Between(std::string column, double minimum, double maximum) {
    TScreenCriterion criterion = AtLeast(std::move(column), minimum);
    criterion.Maximum = maximum;
    return criterion;
}

TScreenCriterion AtLeast(std::string column, double minimum) {
    TScreenCriterion criterion;
    criterion.Kind = TScreenCriterion::ckRange;
    criterion.Column = std::move(column);
    criterion.Minimum = minimum;
    return criterion;
}

TScreenCriterion AtMost(std::string column, double maximum) {
    TScreenCriterion criterion;
    criterion.Kind = TScreenCriterion::ckRange;
    criterion.Column = std::move(column);
    criterion.Maximum = maximum;
    return criterion;
}

TScreenCriterion Relative(std::string column, double percentage) {
    TScreenCriterion criterion;
    criterion.Kind = TScreenCriterion::ckRelative;
    criterion.Column = std::move(column);
    criterion.Percentage = percentage;
    return criterion;
}

TScreenCriterion OneOf(std::string column, std::vector<std::string> items) {
    TScreenCriterion criterion;
    criterion.Kind = TScreenCriterion::ckChoice;
    criterion.Column = std::move(column);
    criterion.Items = std::move(items);
    return criterion;
}

// The thresholds are those of docs/demo-data.md ("Classic screens"), where
// their match counts in the demo market over the years are listed.
const std::vector<TReadyScreen>& ReadyScreens() {
    constexpr double Million = 1e6, Billion = 1e9;
    static const std::vector<TReadyScreen> screens = {
        {"High dividend yield",
         "companies worth $1 B or more paying a dividend yield of 5 % or more.",
         {AtLeast("DIVIDENDYIELDASOFTRADEDATE", 5), AtLeast("MARKETCAP", 1 * Billion),
          Show("CLOSINGPRICE"), Show("DIVIDENDGROWTH5YEARPERCENT"), Show("PETRAILING12MONTHS"),
          Show("INDUSTRY")}},
        {"Low PE value",
         "cheap on earnings and on book value: P/E up to 10, price/book up to 1.5, worth "
         "$300 M or more.",
         {Between("PETRAILING12MONTHS", 0, 10), Between("PRICETOBOOK", 0, 1.5),
          AtLeast("MARKETCAP", 300 * Million), Show("CLOSINGPRICE"),
          Show("DIVIDENDYIELDASOFTRADEDATE"), Show("INDUSTRY")}},
        {"Growth at a reasonable price",
         "sales growing 10 % a year or more over 5 years at a PEG up to 1 and a P/E up to 20, "
         "worth $1 B or more.",
         {Between("PEGRATIO", 0, 1), Between("PETRAILING12MONTHS", 0, 20),
          AtLeast("SALESGROWTH5YEARPERCENT", 10), AtLeast("MARKETCAP", 1 * Billion),
          Show("CLOSINGPRICE"), Show("INCOMEGROWTH5YEARPERCENT"), Show("INDUSTRY")}},
        {"Near the 52-week high",
         "strong climbers: 30 % or more above the 52-week low, up 10 % or more in 3 months and "
         "3 % or more in the last month, worth $1 B or more.",
         {Relative("PRICE52WEEKLOW", 30), AtLeast("THREEMONTHCHANGEPERCENT", 10),
          AtLeast("LASTMONTHCHANGEPERCENT", 3), AtLeast("MARKETCAP", 1 * Billion),
          Show("CLOSINGPRICE"), Show("PRICE52WEEKHIGH"), Show("YEARCHANGEPERCENT")}},
        {"Large caps",
         "the giants: companies worth $100 B or more.",
         {AtLeast("MARKETCAP", 100 * Billion), Show("CLOSINGPRICE"), Show("PETRAILING12MONTHS"),
          Show("DIVIDENDYIELDASOFTRADEDATE"), Show("INDUSTRY")}},
        {"Small-cap value",
         "small companies ($300 M to $2 B) at a P/E up to 12 and a price/book up to 1.5.",
         {Between("MARKETCAP", 300 * Million, 2 * Billion), Between("PETRAILING12MONTHS", 0, 12),
          Between("PRICETOBOOK", 0, 1.5), Show("CLOSINGPRICE"), Show("INDUSTRY")}},
        {"Low debt",
         "profitable companies worth $2 B or more with almost no debt: debt/equity up to 0.1, "
         "P/E up to 30.",
         {Between("DEBTEQUITYRATIO", 0, 0.1), AtLeast("MARKETCAP", 2 * Billion),
          Between("PETRAILING12MONTHS", 0, 30), Show("CLOSINGPRICE"), Show("INDUSTRY")}},
        {"Net cash",
         "companies whose net cash is 30 % of their value or more, worth $100 M or more.",
         {AtLeast("CASHTOMARKETCAP", 30), AtLeast("MARKETCAP", 100 * Million), Show("CLOSINGPRICE"),
          Show("PETRAILING12MONTHS"), Show("INDUSTRY")}},
        {"Analyst favourites",
         "companies worth $10 B or more that analysts rate a strong buy.",
         {OneOf("ANALYSTRECOMMENDATION", {"Strong Buy"}), AtLeast("MARKETCAP", 10 * Billion),
          Show("CLOSINGPRICE"), Show("PE1YEARFORWARD"), Show("INDUSTRY")}},
        {"Canadian dividend payers",
         "TSX and TSX-V companies worth $500 M or more paying a yield of 3 % or more.",
         {OneOf("EXCHANGE", {"TSX", "TSX-V"}), AtLeast("DIVIDENDYIELDASOFTRADEDATE", 3),
          AtLeast("MARKETCAP", 500 * Million), Show("CLOSINGPRICE"),
          Show("DIVIDENDGROWTH5YEARPERCENT"), Show("INDUSTRY")}},
        {"Falling knives",
         "down 40 % or more in a year and 15 % or more in 3 months, worth $300 M or more: "
         "bargains or traps.",
         {AtMost("YEARCHANGEPERCENT", -40), AtMost("THREEMONTHCHANGEPERCENT", -15),
          AtLeast("MARKETCAP", 300 * Million), Show("CLOSINGPRICE"), Show("PETRAILING12MONTHS"),
          Show("INDUSTRY")}},
        {"Steady dividend growers",
         "dividends grown 8 % a year or more over 5 years, a yield of 2.5 % or more, income "
         "growing too, worth $2 B or more.",
         {AtLeast("DIVIDENDGROWTH5YEARPERCENT", 8), AtLeast("DIVIDENDYIELDASOFTRADEDATE", 2.5),
          AtLeast("INCOMEGROWTH5YEARPERCENT", 3), AtLeast("MARKETCAP", 2 * Billion),
          Show("CLOSINGPRICE"), Show("INDUSTRY")}},
    };
    return screens;
}
