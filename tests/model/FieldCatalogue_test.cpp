#include "model/FieldCatalogue.h"

#include "support/AppEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FieldCatalogueTest, CategoriesAndFieldsInTreeOrder) {
    const std::vector<std::pair<std::string, int>> categories = {
        {"Price", 0},  {"Earnings", 1}, {"Dividends", 2}, {"Company", 4}, {"Other fundamentals", 3},
        {"Volume", 5}, {"Analyst", 6}};
    ASSERT_EQ(TFieldCatalogue::Categories().size(), categories.size());
    for (size_t i = 0; i < categories.size(); ++i) {
        EXPECT_EQ(TFieldCatalogue::Categories()[i].Name, categories[i].first);
        EXPECT_EQ(TFieldCatalogue::Categories()[i].IconNumber, categories[i].second);
    }

    struct Row {
        const char *category, *caption, *column;
        TPanelKind kind;
        double lower, upper;
    } rows[] = {
        {"Price", "Closing price", "CLOSINGPRICE", pkRange, 0.0, 9999999.0},
        {"Price", "Change last day %", "PERCENTCHANGEFROMPREVIOUSDAY", pkRange, -9999.0, 9999.0},
        {"Price", "Change last month %", "LASTMONTHCHANGEPERCENT", pkRange, -9999.0, 9999.0},
        {"Price", "Change last 3 months %", "THREEMONTHCHANGEPERCENT", pkRange, -9999.0, 9999.0},
        {"Price", "Change last year %", "YEARCHANGEPERCENT", pkRange, -9999.0, 9999.0},
        {"Price", "52 week high", "PRICE52WEEKHIGH", pkRelative, 0.0, 0.0},
        {"Price", "52 week low", "PRICE52WEEKLOW", pkRelative, 0.0, 0.0},
        {"Price", "Average last 50 days", "MOVINGAVERAGE50DAY", pkRelative, 0.0, 0.0},
        {"Price", "Average last 200 days", "MOVINGAVERAGE200DAY", pkRelative, 0.0, 0.0},
        {"Earnings", "P/E trailing 12 months", "PETRAILING12MONTHS", pkRange, 0.0, 9999999.0},
        {"Earnings", "P/E forward 12 months", "PE1YEARFORWARD", pkRange, 0.0, 9999999.0},
        {"Earnings", "P/E of industry", "PEINDUSTRY", pkRange, 0.0, 9999999.0},
        {"Earnings", "P/E 5 year high", "PE5YEARHIGH", pkRange, 0.0, 9999999.0},
        {"Earnings", "P/E 5 year low", "PE5YEARLOW", pkRange, 0.0, 9999999.0},
        {"Dividends", "Dividend yield %", "DIVIDENDYIELDASOFTRADEDATE", pkRange, 0.0, 1000.0},
        {"Dividends", "Dividend growth 5 year %", "DIVIDENDGROWTH5YEARPERCENT", pkRange, 0.0,
         1000.0},
        {"Dividends", "Ex-Dividend Date", "EXDIVIDENDDATE", pkDateRange, 0.0, 0.0},
        {"Dividends", "Dividend Date", "DIVIDENDDATE", pkDateRange, 0.0, 0.0},
        {"Company", "Sales last year", "SALESLASTANNUAL", pkRange, 0.0, 9999999999999.0},
        {"Company", "Income last year", "INCOMELASTANNUAL", pkRange, 0.0, 9999999999999.0},
        {"Company", "Income growth last year %", "INCOMEGROWTHLASTYEAR", pkRange, -10000.0,
         10000.0},
        {"Company", "Income growth 5 year %", "INCOMEGROWTH5YEARPERCENT", pkRange, -10000.0,
         10000.0},
        {"Company", "Sales growth 5 year %", "SALESGROWTH5YEARPERCENT", pkRange, -10000.0, 10000.0},
        {"Company", "Net profit margin %", "NETPROFITMARGIN", pkRange, -9999999.0, 9999999.0},
        {"Company", "Market capitalization", "MARKETCAP", pkRange, 0.0, 9999999999999.0},
        {"Company", "Shares outstanding", "NUMBEROFSHARES", pkRange, 0.0, 9999999999999.0},
        {"Company", "Industry", "INDUSTRY", pkChoice, 0.0, 0.0},
        {"Company", "Exchange", "EXCHANGE", pkChoice, 0.0, 0.0},
        {"Company", "Symbol", "SYMBOL", pkManualList, 0.0, 0.0},
        {"Other fundamentals", "Dept/Equity ratio", "DEBTEQUITYRATIO", pkRange, 0.0, 10000.0},
        {"Other fundamentals", "Price/Book ratio", "PRICETOBOOK", pkRange, 0.0, 1000000.0},
        {"Other fundamentals", "Price/Book ratio of industry", "PRICETOBOOKINDUSTRY", pkRange, 0.0,
         1000000.0},
        {"Other fundamentals", "Price/Sales ratio", "PRICETOSALES", pkRange, 0.0, 1000000.0},
        {"Other fundamentals", "Price/Sales ratio of industry", "PRICETOSALESINDUSTRY", pkRange,
         0.0, 1000000.0},
        {"Other fundamentals", "Price/Cash flow ratio", "PRICETOCASHFLOW", pkRange, -1000000.0,
         1000000.0},
        {"Other fundamentals", "Price/Cash flow ratio of industry", "PRICETOCASHFLOWINDUSTRY",
         pkRange, -1000000.0, 1000000.0},
        {"Other fundamentals", "Short percentage", "SHORTPERCENTAGE", pkRange, 0.0, 100.0},
        {"Other fundamentals", "Net Cash/Market capitalization ratio", "CASHTOMARKETCAP", pkRange,
         0.0, 1000000.0},
        {"Other fundamentals", "Cash/Market capitalization ratio", "SIMPLECASHTOMARKETCAP", pkRange,
         0.0, 1000000.0},
        {"Other fundamentals", "PEG ratio", "PEGRATIO", pkRange, 0.0, 1000000.0},
        {"Other fundamentals", "Beta", "BETA", pkRange, -100.0, 100.0},
        {"Other fundamentals", "Insider Holdings", "INSIDERHOLDINGS", pkRange, 0.0, 99999.0},
        {"Other fundamentals", "Institutional Holdings", "INSTITUTIONALHOLDINGS", pkRange, 0.0,
         99999.0},
        {"Other fundamentals", "Insider transactions last 6 months", "INSIDERTRANSACTIONS6MONTHS",
         pkRange, -1000.0, 1000.0},
        {"Volume", "Average daily volume", "AVERAGEDAILYVOLUME", pkRange, 0.0, 999999999999.0},
        {"Analyst", "Analyst recommendation", "ANALYSTRECOMMENDATION", pkChoice, 0.0, 0.0},
    };
    const auto& fields = TFieldCatalogue::Fields();
    ASSERT_EQ(fields.size(), std::size(rows));
    int lastCategory = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TFieldDef& f = fields[i];
        const Row& r = rows[i];
        SCOPED_TRACE(r.column);
        EXPECT_EQ(TFieldCatalogue::Categories()[static_cast<size_t>(f.Category)].Name, r.category);
        EXPECT_GE(f.Category, lastCategory); // a category's fields follow each other
        lastCategory = f.Category;
        EXPECT_EQ(f.Caption, r.caption);
        EXPECT_EQ(f.ColumnName, r.column);
        EXPECT_EQ(f.Kind, r.kind);
        if (f.Kind == pkRange) {
            EXPECT_EQ(f.LowerBound, r.lower);
            EXPECT_EQ(f.UpperBound, r.upper);
        }
        if (f.Kind == pkDateRange) {
            EXPECT_EQ(f.LowerDate, QDate(1900, 1, 1));
            EXPECT_EQ(f.UpperDate, QDate(2999, 12, 31));
        }
        EXPECT_EQ(f.Description.empty(),
                  f.ColumnName == "INDUSTRY" || f.ColumnName == "ANALYSTRECOMMENDATION");
    }
}

TEST(FieldCatalogueTest, KindParameters) {
    struct Relative {
        const char* column;
        bool higherThan;
        double percentage;
    } relatives[] = {{"PRICE52WEEKHIGH", true, 25},
                     {"PRICE52WEEKLOW", false, 5},
                     {"MOVINGAVERAGE50DAY", true, 5},
                     {"MOVINGAVERAGE200DAY", true, 5}};
    for (const Relative& r : relatives) {
        const TFieldDef* f = TFieldCatalogue::FindField(r.column);
        ASSERT_NE(f, nullptr) << r.column;
        EXPECT_EQ(f->RelativeColumn, "CLOSINGPRICE");
        EXPECT_EQ(f->RelativeCaption, "Closing price");
        EXPECT_EQ(f->HigherThan, r.higherThan) << r.column;
        EXPECT_EQ(f->DefaultPercentage, r.percentage) << r.column;
    }
    using Values = std::vector<std::string>;
    EXPECT_EQ(TFieldCatalogue::FindField("EXCHANGE")->ChoiceValues,
              (Values{"NYSE", "AMEX", "NASDAQ", "OTC", "TSX", "TSX-V"}));
    EXPECT_EQ(TFieldCatalogue::FindField("ANALYSTRECOMMENDATION")->ChoiceValues,
              (Values{"Strong Sell", "Moderate Sell", "Hold", "Moderate Buy", "Strong Buy"}));
    EXPECT_TRUE(TFieldCatalogue::FindField("SYMBOL")->ChoiceValues.empty());
}

// Every help text, in tree order, exactly (\r is a line break of its own;
// the missing blanks of "earningsfor" and the like are part of the text).
TEST(FieldCatalogueTest, DescriptionsKeepTheirExactTexts) {
    const std::pair<const char*, const char*> expected[] = {
        {"CLOSINGPRICE", "The price of the stock at the closing of the trade day."},
        {"PERCENTCHANGEFROMPREVIOUSDAY",
         "The change in percentage relative to the closing price of the previous day."},
        {"LASTMONTHCHANGEPERCENT",
         "The change in percentage relative to the closing price one month ago."},
        {"THREEMONTHCHANGEPERCENT",
         "The change in percentage relative to the closing price three months ago."},
        {"YEARCHANGEPERCENT",
         "The change in percentage relative to the closing price one year ago."},
        {"PRICE52WEEKHIGH", "The highest closing price in the previous 52 weeks."},
        {"PRICE52WEEKLOW", "The lowest closing price in the previous 52 weeks."},
        {"MOVINGAVERAGE50DAY", "The average of the closing price in the previous 50 days."},
        {"MOVINGAVERAGE200DAY", "The average of the closing price in the previous 200 days."},
        {"PETRAILING12MONTHS",
         "The stock's market capitalization divided by its after-tax earningsfor the trailing 12 "
         "months.\r\rCompanies that currently do not generate earnings don't have a P/E ratio."},
        {"PE1YEARFORWARD", "The stock's market capitalization divided by its estimated after-tax "
                           "earningsfor the next 12 months.\r\rThe forward P/E ratio may not be "
                           "available for companies that do not have aforward earnings estimate."},
        {"PEINDUSTRY", "The average P/E ratio for companies in the same industry."},
        {"PE5YEARHIGH", "The highest value of the P/E ratio in the previous 5 years."},
        {"PE5YEARLOW", "The lowest value of the P/E ratio in the previous 5 years."},
        {"DIVIDENDYIELDASOFTRADEDATE",
         "The amount of dividends paid per share annually, divided by the company'scurrent closing "
         "price.\r\rFor example, if a company pays a dividend of 1$ per share quarterly (4$ "
         "annually),and has a current stock price of 40$, it has a dividend yield of 10%."},
        {"DIVIDENDGROWTH5YEARPERCENT",
         "The growth rate of the company's dividend in the past 5 years."},
        {"EXDIVIDENDDATE", "The date at which you must own a stock in order to receive\rthe "
                           "dividend payment on the dividend date."},
        {"DIVIDENDDATE", "The date at which the dividend is paid to the owner of a stock."},
        {"SALESLASTANNUAL", "The amount of sales in the last year."},
        {"INCOMELASTANNUAL", "The amount of income in the last year."},
        {"INCOMEGROWTHLASTYEAR", "The growth rate of the company's income in the past year."},
        {"INCOMEGROWTH5YEARPERCENT",
         "The growth rate of the company's income in the past 5 years."},
        {"SALESGROWTH5YEARPERCENT", "The growth rate of the company's sales in the past 5 years."},
        {"NETPROFITMARGIN", "The net profit margin is the net profit divided by net revenues."},
        {"MARKETCAP", "The market capitalization is the number of shares outstanding multiplied "
                      "bythe current price per share."},
        {"NUMBEROFSHARES",
         "The number of shares issued by the company and in the hands of the public."},
        {"INDUSTRY", ""},
        {"EXCHANGE",
         "The stock exchange on which the company trades\r\rNYSE = New York Stock Exchange\rAMEX = "
         "American Stock Exchange\rNASDAQ = Nasdaq Stock Market\rOTC = Pink sheets \"Over the "
         "counter\"\rTSX = Toronto Stock Exchange\rTSX-V = Toronto Venture Stock Exchange"},
        {"SYMBOL", "Use this filter to return the information on\rspecific symbols.\rThe symbol "
                   "must be preceeded by the country.\r\rFor example, the symbol for Microsoft is "
                   "US:MSFT\rand the symbol for Petro Canada is CA:PCA"},
        {"DEBTEQUITYRATIO", "The dept to equity ratio is the long-term debt divided by the common "
                            "shareholders' equity."},
        {"PRICETOBOOK", "The price to book ratio is the company's market capitalization divided by "
                        "thebook value of the company indicated on its last financial statement."},
        {"PRICETOBOOKINDUSTRY",
         "The average price to book ratio for companies in the same industry."},
        {"PRICETOSALES", "The price to sales ratio is the market capitalization divided by its "
                         "sales over thetrailing 12 months."},
        {"PRICETOSALESINDUSTRY",
         "The average price to sales ratio for companies in the same industry."},
        {"PRICETOCASHFLOW", "The price to cash flow ratio is the market capitalization divided by "
                            "its cash flowover the trailing 12 months."},
        {"PRICETOCASHFLOWINDUSTRY",
         "The average price to cash flow ratio for companies in the same industry."},
        {"SHORTPERCENTAGE",
         "The percentage of shares \"shorted\" with respect to the total float."},
        {"CASHTOMARKETCAP",
         "The net cash to market capitalzation ratio is the company's cash (cash + receivables "
         "+investments - debt - payables) divided by the company's market capitalization.\r\rFor "
         "example, if a company has no debt, 1 000$ of receivables, 1 000$ of payables, and\r1 000 "
         "000$ of cash and a market capitalization of 10 000 000$, it has a net cash to "
         "market\rcap ratio of 10%."},
        {"SIMPLECASHTOMARKETCAP",
         "The cash to market capitalzation ratio is the company's cash and short-term investments "
         "divided by the company's market capitalization.\r\rFor example, 1 000 000$ of cash and a "
         "market capitalization of 10 000 000$, it has a cash to market\rcap ratio of 10%."},
        {"PEGRATIO",
         "The PEG (PE/Growth) is the trailing P/E ratio divided by the growth rate of earningsfor "
         "the next 12 months.\r\rFor example, if a company has a P/E ratio of 10 and earnings are "
         "estimated to grow by 10%in the next year, the PEG ratio is 1."},
        {"BETA", "Beta is an indicator of the volatility of the price of the stock relative to "
                 "theoverall market.\r\rA beta above 1 is more volatile than the overall market, "
                 "while abeta below 1 is less volatile."},
        {"INSIDERHOLDINGS", "The percentage of shares that are held by insiders of the company"},
        {"INSTITUTIONALHOLDINGS",
         "The percentage of shares that are held by institutations like\rmutual fund companies"},
        {"INSIDERTRANSACTIONS6MONTHS",
         "The percentage of insider shares that have been purchased in the last\r6 months. If the "
         "value is negative, this is the percentage of insider\rshared that have been sold.\r\rFor "
         "example, if the value is 5%, this means 5% off all insider holdings\rwhere purchased in "
         "the last 6 months."},
        {"AVERAGEDAILYVOLUME", "The average number of shares traded on a daily basis."},
        {"ANALYSTRECOMMENDATION", ""},
    };
    const auto& fields = TFieldCatalogue::Fields();
    ASSERT_EQ(fields.size(), std::size(expected));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].ColumnName, expected[i].first);
        EXPECT_EQ(fields[i].Description, expected[i].second) << expected[i].first;
    }
}

TEST(FieldCatalogueTest, LookupIgnoresCase) {
    EXPECT_EQ(TFieldCatalogue::FindField("closingprice"), &TFieldCatalogue::Fields()[0]);
    EXPECT_EQ(TFieldCatalogue::IndexOf("Symbol"), 28);
    EXPECT_EQ(TFieldCatalogue::FindField("COMPANYNAME"), nullptr);
    EXPECT_EQ(TFieldCatalogue::IndexOf(""), -1);
}

TEST(FieldCatalogueTest, IndustriesComeFromTheSettingsFileEachTime) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("quillbrook.ini");
    qb::SetSettingsFilePath(path);
    auto industries = [] {
        for (const TFieldDef& f : TFieldCatalogue::ForEditor())
            if (f.ColumnName == "INDUSTRY")
                return f.ChoiceValues;
        return std::vector<std::string>{"not found"};
    };
    auto write = [&](const char* text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };

    EXPECT_TRUE(industries().empty()); // no settings file
    write("[Server]\r\nServerHost=h\r\n");
    EXPECT_TRUE(industries().empty()); // no section
    write("[Server]\r\nServerHost=h\r\n[industries]\r\n; comment\r\n Banks \r\n"
          "12 = Oil & Gas\r\nAirlines\r\nBanks\r\n\r\n[Other]\r\nX=1\r\n");
    EXPECT_EQ(industries(),
              (std::vector<std::string>{"Banks", "12=Oil & Gas", "Airlines", "Banks"}));
    write("[Industries]\r\nZinc\r\n");
    EXPECT_EQ(industries(), std::vector<std::string>{"Zinc"}); // read again, not cached
    EXPECT_TRUE(TFieldCatalogue::FindField("INDUSTRY")->ChoiceValues.empty());

    qb::SetSettingsFilePath({});
}

TEST(ColumnCaption, CatalogueCaptionsOtherwiseTheNameInWords) {
    struct Case {
        const char* name;
        const char* caption;
    } cases[] = {
        {"companyname", "Company Name"},
        {"CompanyName", "Company Name"},
        {"MARKETCAP", "Market capitalization"},
        {"exchange", "Exchange"},
        {"PRICE52WEEKHIGH", "52 week high"},
        {"COUNTRY", "Country"},
        {"x", "X"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnCaption(c.name), c.caption) << c.name;
    // Date cells are those of the catalogue's date fields, named as it names them.
    for (const char* dates : {"DIVIDENDDATE", "EXDIVIDENDDATE"})
        EXPECT_TRUE(IsDateColumn(dates)) << dates;
    for (const char* other : {"dividenddate", "CLOSINGPRICE", "SYMBOL", "TRADEDATE", ""})
        EXPECT_FALSE(IsDateColumn(other)) << other;
}

} // namespace
