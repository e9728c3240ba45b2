#include "results/ResultExport.h"
#include "results/ResultTable.h"

#include "support/Exception.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// The locale a test runs under, restored afterwards.
struct TLocaleScope {
    explicit TLocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TLocaleScope() { QLocale::setDefault(QLocale::system()); }
};

TFindStocksResult SampleResult() {
    TFindStocksResult result;
    result.ColumnNames = {"SYMBOL", "DIVIDENDDATE", "COMPANYNAME", "DividendDate"};
    result.Rows = {{"IBM", "2007-03-15", "International, \"Big\"", "2007-03-15"},
                   {"SAP", "", "S\xe4p", "x"},
                   {"X"}};
    return result;
}

} // namespace

TEST(ResultTable, CaptionsBesideNamesAndDatesOfTheCatalogueInTheShortFormat) {
    TLocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const TResultTable table = ResultTable(SampleResult());
    EXPECT_EQ(table.ColumnNames, SampleResult().ColumnNames);
    ASSERT_EQ(table.Captions.size(), 4u);
    EXPECT_EQ(table.Captions[0], "Symbol");
    EXPECT_EQ(table.Captions[2], "Company Name");
    // Only a date field named exactly as the catalogue names it holds dates.
    EXPECT_EQ(table.Rows[0][1], "3/15/07");
    EXPECT_EQ(table.Rows[0][3], "2007-03-15");
    EXPECT_EQ(table.Rows[1][1], "");
    // A short row is as wide as the captions.
    EXPECT_EQ(table.Rows[2], (std::vector<std::string>{"X", "", "", ""}));

    EXPECT_EQ(table.ColumnOf("symbol"), 0);
    EXPECT_EQ(table.ColumnOf("DIVIDENDDATE"), 1);
    EXPECT_EQ(table.ColumnOf("EXCHANGE"), -1);
}

TEST(ResultTable, DateCellsInTheUsersShortFormatOtherTextsAsTheyCame) {
    const struct {
        QLocale Locale;
        const char* Text;
        const char* Shown;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "2007-03-15", "3/15/07"},
        {QLocale(QLocale::German, QLocale::Germany), "2007-03-15", "15.03.07"},
        {QLocale(QLocale::German, QLocale::Germany), "2007-02-30", "2007-02-30"},
        {QLocale(QLocale::German, QLocale::Germany), "15.03.2007", "15.03.2007"},
        {QLocale(QLocale::German, QLocale::Germany), "", ""},
    };
    for (const auto& c : cases) {
        TLocaleScope locale(c.Locale);
        EXPECT_EQ(ResultDateText(c.Text), c.Shown) << c.Text;
    }
}

TEST(ResultExport, CsvToADeviceIsWhatTheFileGetsAndProgressCountsTheCaptions) {
    TLocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const TResultTable table = ResultTable(SampleResult());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::vector<std::pair<int, int>> steps;
    WriteCsv(table, buffer, QStringLiteral("buffer"), ',', '"',
             [&steps](int row, int count) { steps.emplace_back(row, count); });
    EXPECT_EQ(buffer.data(), QByteArray("Symbol,Dividend Date,Company Name,Dividend Date\r\n"
                                        "IBM,3/15/07,\"International, \"\"Big\"\"\",2007-03-15\r\n"
                                        "SAP,,S\xe4p,x\r\n"
                                        "X,,,\r\n"));
    EXPECT_EQ(steps.front(), std::make_pair(0, 4));
    EXPECT_EQ(steps.back(), std::make_pair(4, 4));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.csv"));
    SaveCsv(table, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), buffer.data());
}

TEST(ResultExport, AFailedWriteNamesTheTargetAndKeepsTheOldFile) {
    const TResultTable table = ResultTable(SampleResult());
    QBuffer closed; // not open: takes nothing
    try {
        WriteCsv(table, closed, QStringLiteral("standard output"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot write file \"standard output\"."),
                  std::string::npos)
            << e.what();
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.xls"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    EXPECT_THROW(SaveWorkbook(table, path,
                              [](int row, int) {
                                  if (row == 2)
                                      throw Exception("stopped");
                              }),
                 Exception);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("results.xls")});
}
