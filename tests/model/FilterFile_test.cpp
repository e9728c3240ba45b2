#include "model/FilterFile.h"

#include "model/FilterModel.h"
#include "support/AppEnvironment.h"
#include "support/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

std::string ReadFixture(const char* name) {
    QFile file(QStringLiteral(QB_SOURCE_DIR "/tests/model/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return "missing fixture " + std::string(name);
    return file.readAll().toStdString();
}

class FilterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        qb::SetSettingsFilePath(FDir.filePath("quillbrook.ini"));
        QFile settings(qb::SettingsFilePath());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Industries]\r\nBanks\r\n12=Oil & Gas\r\nAirlines\r\n");
        QLocale::setDefault(QLocale("en_US"));
        FFormat = TFilterValueFormat();
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        qb::SetSettingsFilePath({});
    }

    static int At(const TFilterModel& filter, const char* column) {
        const int field = filter.IndexOf(column);
        EXPECT_GE(field, 0) << column;
        return field;
    }
    static int CategoryOf(const TFilterModel& filter, const char* column) {
        return filter.Field(At(filter, column)).Category;
    }
    static std::string Selected(const TFilterModel& filter) {
        return filter.SelectedField() < 0 ? "" : filter.Field(filter.SelectedField()).ColumnName;
    }

    QTemporaryDir FDir;
    TFilterValueFormat FFormat; // of the user's locale, as SetUp sets it
};

TEST_F(FilterFileTest, WritesTheDocumentedExampleByteForByte) {
    qb::SetSettingsFilePath(FDir.filePath("none.ini")); // no industries
    TFilterModel filter(QTime(10, 42, 7));
    const int closing = At(filter, "CLOSINGPRICE"), exchange = At(filter, "EXCHANGE");
    filter.SetUsage(closing, fuUseFilter);
    filter.SetMinimum(closing, 5);
    filter.SetMaximum(closing, 50);
    filter.SetUsage(exchange, fuUseFilter);
    filter.SelectItem(exchange, "NYSE");
    filter.SelectItem(exchange, "NASDAQ");
    filter.SetUsage(At(filter, "SYMBOL"), fuDisplayOnly);
    filter.AppendItem(At(filter, "SYMBOL"), "US:MSFT");
    filter.SetCategoryExpanded(CategoryOf(filter, "CLOSINGPRICE"), true);
    filter.SetCategoryExpanded(CategoryOf(filter, "EXCHANGE"), true);
    filter.SetSelectedField(exchange);
    EXPECT_EQ(WriteFilterText(filter, FFormat), ReadFixture("example_us.qbk"));
}

TEST_F(FilterFileTest, NewFilterRoundTripsToDefaults) {
    const TFilterModel original;
    const std::string text = WriteFilterText(original, FFormat);
    EXPECT_EQ(text.substr(0, 39), "[General]\r\nVersion=1\r\nSelectedNode=\r\n\r\n");

    TFilterModel loaded;
    loaded.SetModified(true);
    ReadFilterText(loaded, text, FFormat);
    EXPECT_FALSE(loaded.Modified());
    EXPECT_EQ(Selected(loaded), "ANALYSTRECOMMENDATION"); // the last field read
    for (int field = 0; field < loaded.FieldCount(); ++field) {
        EXPECT_EQ(loaded.Usage(field), fuNotUsed) << loaded.Field(field).ColumnName;
        EXPECT_FALSE(loaded.CategoryExpanded(loaded.Field(field).Category));
    }
    loaded.SetSelectedField(-1);
    EXPECT_EQ(WriteFilterText(loaded, FFormat), text);
}

// Every kind and every usage, written under one locale and read under another.
TEST_F(FilterFileTest, EveryKindAndUsageSurvivesAChangeOfLocale) {
    auto fill = [](TFilterModel& filter) {
        const int closing = At(filter, "CLOSINGPRICE"), beta = At(filter, "BETA"),
                  low = At(filter, "PRICE52WEEKLOW"), exDate = At(filter, "EXDIVIDENDDATE"),
                  exchange = At(filter, "EXCHANGE"), industry = At(filter, "INDUSTRY"),
                  symbol = At(filter, "SYMBOL");
        filter.SetUsage(closing, fuUseFilter);
        filter.SetMinimum(closing, 2.5);
        filter.SetMaximum(closing, 1234567.125);
        filter.SetUsage(beta, fuDisplayOnly);
        filter.SetMinimum(beta, -0.75);
        filter.SetUsage(low, fuUseFilter);
        filter.SetPercentage(low, 12.5);
        filter.SetUsage(exDate, fuUseFilter);
        filter.SetMinimumDate(exDate, QDateTime(QDate(2000, 2, 1), QTime(23, 59, 59)));
        filter.SetMaximumDate(exDate, QDateTime(QDate(2999, 12, 31), QTime(8, 0, 0)));
        filter.SetUsage(At(filter, "DIVIDENDDATE"), fuDisplayOnly);
        filter.SetUsage(exchange, fuUseFilter);
        filter.SelectItem(exchange, "AMEX");
        filter.SelectItem(exchange, "TSX-V");
        filter.SetUsage(industry, fuUseFilter);
        filter.SelectItem(industry, "12=Oil & Gas");
        filter.SetUsage(At(filter, "ANALYSTRECOMMENDATION"), fuDisplayOnly);
        filter.SetUsage(symbol, fuUseFilter);
        filter.AppendItem(symbol, "US:MSFT");
        filter.AppendItem(symbol, "CA:PCA");
        filter.SetCategoryExpanded(filter.Field(beta).Category, true);
        filter.SetSelectedField(low);
    };
    const std::pair<const char*, const char*> moves[] = {{"en_US", "en_US"}, {"en_US", "de_DE"},
                                                         {"de_DE", "en_US"}, {"en_GB", "en_US"},
                                                         {"fr_FR", "ja_JP"}, {"C", "nl_NL"}};
    for (const auto& [from, to] : moves) {
        SCOPED_TRACE(std::string(from) + " -> " + to);
        const TFilterValueFormat writer{QLocale(from)};
        TFilterModel original;
        fill(original);
        const std::string text = WriteFilterText(original, writer);

        TFilterModel loaded;
        ReadFilterText(loaded, text, TFilterValueFormat(QLocale(to)));
        EXPECT_FALSE(loaded.Modified());
        EXPECT_EQ(Selected(loaded), "PRICE52WEEKLOW");
        for (int field = 0; field < loaded.FieldCount(); ++field) {
            EXPECT_EQ(loaded.Usage(field), original.Usage(field)) << field;
            EXPECT_EQ(loaded.Value(field), original.Value(field)) << field;
        }
        EXPECT_EQ(WriteFilterText(loaded, writer), text);
    }
}

TEST_F(FilterFileTest, FailuresKeepWhatWasReadBefore) {
    const std::string tooEarly = "Date is less than minimum of ";
    const std::string tooLate = "Date exceeds maximum of ";
    struct Case {
        const char* file;
        std::string message;
        bool closingPriceApplied; // the section before the faulty one
        bool modified;            // anything applied before the failure
    } cases[] = {
        {"version2.qbk", "Unsupported file version, 2", false, false},
        {"no_general.qbk", "Unsupported file version, 0", false, false},
        {"filter_type_7.qbk", "Invalid filter type in section BETA, 7", true, true},
        {"no_filter_type.qbk", "Invalid filter type in section PEGRATIO, -1", true, true},
        {"range_no_minimum.qbk", "Value Minimum not found in section BETA", false, false},
        {"range_no_maximum.qbk", "Value Maximum not found in section BETA", true, true},
        {"dates_no_minimum.qbk", "Value Minimum not found in section DIVIDENDDATE", false, false},
        {"relative_no_percentage.qbk", "Value Percentage not found in section PRICE52WEEKLOW",
         false, false},
        {"range_as_dates.qbk", "Invalid class typecast", false, false},
        {"choice_as_manual_list.qbk", "Invalid class typecast", false, false},
        {"filter_usage_3.qbk", "Invalid filter usage in section BETA, 3", true, true},
        {"date_unreadable.qbk", tooEarly, false, false},
        {"date_after_bound.qbk", tooLate, false, true}, // its Minimum was set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TFilterModel filter;
        int resets = 0;
        QObject::connect(&filter, &TFilterModel::Reset, [&] { ++resets; });
        try {
            ReadFilterText(filter, ReadFixture(c.file), FFormat);
            ADD_FAILURE() << "read without an error";
        } catch (const Exception& e) {
            if (c.message == tooEarly || c.message == tooLate)
                EXPECT_EQ(e.Message().substr(0, c.message.size()), c.message);
            else
                EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(resets, 1) << "a view shows what was read";
        const int closing = At(filter, "CLOSINGPRICE");
        EXPECT_EQ(filter.Usage(closing), c.closingPriceApplied ? fuUseFilter : fuNotUsed);
        EXPECT_EQ(filter.ValueAs<TRangeValue>(closing).Minimum, c.closingPriceApplied ? 5 : 0);
        EXPECT_EQ(filter.Modified(), c.modified);
        EXPECT_EQ(filter.Usage(At(filter, "BETA")), fuNotUsed);
    }
}

TEST_F(FilterFileTest, ReadingIsTolerant) {
    TFilterModel filter;
    ReadFilterText(filter, ReadFixture("tolerant.qbk"), FFormat);
    EXPECT_FALSE(filter.Modified());

    const int closing = At(filter, "CLOSINGPRICE"); // from [closingprice]
    EXPECT_EQ(filter.Usage(closing), fuUseFilter);
    EXPECT_EQ(filter.ValueAs<TRangeValue>(closing).Minimum, 0); // "abc"
    EXPECT_EQ(filter.ValueAs<TRangeValue>(closing).Maximum, 50);
    EXPECT_TRUE(filter.CategoryExpanded(CategoryOf(filter, "CLOSINGPRICE")));
    // The last Item1 counts, matched without regard to case; Item3 follows no Item2.
    EXPECT_EQ(filter.ValueAs<TChoiceValue>(At(filter, "EXCHANGE")).SelectedItems(),
              std::vector<std::string>{"TSX"});
    EXPECT_EQ(filter.ValueAs<TManualListValue>(At(filter, "SYMBOL")).Items,
              (std::vector<std::string>{"us:ibm", "us:ibm"}));
    EXPECT_EQ(filter.Usage(At(filter, "SYMBOL")), fuUseFilter);
    // Only the last of two equal sections is consulted, and it is empty.
    EXPECT_EQ(filter.ValueAs<TDateRangeValue>(At(filter, "DIVIDENDDATE")).Minimum.date(),
              QDate(1900, 1, 1));
    EXPECT_EQ(filter.ValueAs<TRangeValue>(At(filter, "BETA")).Minimum, -100);
    // "exchange" is not EXCHANGE: the selection stays on the last field read.
    EXPECT_EQ(Selected(filter), "SYMBOL");
}

TEST_F(FilterFileTest, AFailedWriteLeavesThePreviousFile) {
    const QString path = FDir.filePath("my.screen.qbk");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous content");
    }
    const TFilterModel filter;

    // A file size limit makes the write fail half-way, also for root.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(WriteFilterFile(filter, path, FFormat), Exception);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "previous content");
    kept.close();

    WriteFilterFile(filter, path, FFormat);
    TFilterModel loaded;
    ReadFilterFile(loaded, path, FFormat);
    loaded.SetSelectedField(-1);
    EXPECT_EQ(WriteFilterText(loaded, FFormat), WriteFilterText(filter, FFormat));
    EXPECT_EQ(QDir(FDir.path()).entryList({"*.qbk*"}, QDir::Files | QDir::Hidden),
              QStringList{"my.screen.qbk"});
    try {
        ReadFilterFile(loaded, FDir.filePath("missing.qbk"), FFormat);
        ADD_FAILURE() << "read a missing file";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind(
                      "Cannot open file \"" + FDir.filePath("missing.qbk").toStdString(), 0),
                  0u);
    }
}

} // namespace
