#include "model/FilterModel.h"

#include "support/AppEnvironment.h"
#include "support/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FilterModelTest : ::testing::Test {
    void SetUp() override {
        qb::SetSettingsFilePath(QStringLiteral("/nonexistent/quillbrook.ini"));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Counts the announcements of a filter.
    struct TSignals {
        explicit TSignals(TFilterModel& filter) {
            QObject::connect(&filter, &TFilterModel::UsageChanged, [this](int) { ++Usages; });
            QObject::connect(&filter, &TFilterModel::ValueChanged, [this](int) { ++Values; });
            QObject::connect(&filter, &TFilterModel::ViewStateChanged, [this] { ++Views; });
            QObject::connect(&filter, &TFilterModel::Reset, [this] { ++Resets; });
        }
        int Usages = 0, Values = 0, Views = 0, Resets = 0;
    };
};

TEST_F(FilterModelTest, ANewFilterHoldsTheCatalogueDefaults) {
    const QTime created(10, 42, 7);
    const TFilterModel filter(created);
    const auto& fields = TFieldCatalogue::Fields();
    ASSERT_EQ(filter.FieldCount(), static_cast<int>(fields.size()));
    EXPECT_FALSE(filter.Modified());
    EXPECT_EQ(filter.SelectedField(), -1);
    for (int i = 0; i < filter.FieldCount(); ++i) {
        const TFieldDef& def = fields[static_cast<std::size_t>(i)];
        SCOPED_TRACE(def.ColumnName);
        EXPECT_EQ(filter.Field(i).ColumnName, def.ColumnName);
        EXPECT_EQ(filter.Usage(i), fuNotUsed);
        EXPECT_EQ(KindOf(filter.Value(i)), def.Kind);
        EXPECT_FALSE(filter.CategoryExpanded(def.Category));
    }
    auto at = [&](const char* column) { return filter.IndexOf(column); };
    EXPECT_EQ(filter.ValueAs<TRangeValue>(at("salesLastAnnual")), (TRangeValue{0, 9999999999999}));
    EXPECT_EQ(filter.ValueAs<TRelativeValue>(at("PRICE52WEEKHIGH")).Percentage, 25);
    EXPECT_EQ(filter.ValueAs<TRelativeValue>(at("PRICE52WEEKLOW")).Percentage, 5);
    EXPECT_EQ(filter.ValueAs<TDateRangeValue>(at("DIVIDENDDATE")),
              (TDateRangeValue{QDateTime(QDate(1900, 1, 1), created),
                               QDateTime(QDate(2999, 12, 31), created)}));
    const TChoiceValue& exchange = filter.ValueAs<TChoiceValue>(at("EXCHANGE"));
    EXPECT_EQ(exchange.Items.size(), 6u);
    EXPECT_TRUE(exchange.SelectedItems().empty());
    EXPECT_TRUE(filter.ValueAs<TChoiceValue>(at("INDUSTRY")).Items.empty()); // no settings file
    EXPECT_TRUE(filter.ValueAs<TManualListValue>(at("SYMBOL")).Items.empty());
    EXPECT_THROW(filter.ValueAs<TRangeValue>(at("SYMBOL")), Exception);
    EXPECT_EQ(at("NOSUCHFIELD"), -1);
}

TEST_F(FilterModelTest, ValuesKeepTheirKindsRules) {
    TFilterModel filter;
    struct Case {
        const char* column;
        double set, expected;
    } ranges[] = {
        {"CLOSINGPRICE", 12345678, 9999999},
        {"CLOSINGPRICE", -1, 0},
        {"PERCENTCHANGEFROMPREVIOUSDAY", -12345, -9999},
        {"SALESLASTANNUAL", 99999999999999, 9999999999999},
        {"SALESLASTANNUAL", 1234567890123, 1234567890123},
        {"SALESLASTANNUAL", 9999999999998.5, 9999999999998.5},
        {"BETA", 0.000123456789, 0.000123456789},
        {"BETA", NAN, -100},
    };
    for (const Case& c : ranges) {
        SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.set));
        const int field = filter.IndexOf(c.column);
        filter.SetMinimum(field, c.set);
        filter.SetMaximum(field, c.set);
        EXPECT_EQ(filter.ValueAs<TRangeValue>(field), (TRangeValue{c.expected, c.expected}));
    }
    const int high = filter.IndexOf("PRICE52WEEKHIGH");
    for (auto [set, expected] : {std::pair{-3.0, 0.0}, {1e9, 100000.0}, {NAN, 0.0}, {12.5, 12.5}}) {
        filter.SetPercentage(high, set);
        EXPECT_EQ(filter.ValueAs<TRelativeValue>(high).Percentage, expected) << set;
    }

    // Dates out of the bounds are refused, named in the short date format
    // with a four-digit year; the value stays.
    const int dates = filter.IndexOf("EXDIVIDENDDATE");
    filter.SetMaximumDate(dates, QDateTime(QDate(2010, 5, 6), QTime()));
    const QDateTime kept(QDate(2010, 5, 6), QTime(0, 0));
    EXPECT_EQ(filter.ValueAs<TDateRangeValue>(dates).Maximum, kept);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale germany(QLocale::German, QLocale::Germany);
    struct DateCase {
        QLocale locale;
        QDateTime value;
        const char* message;
    } refused[] = {
        {us, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "Date is less than minimum of 1/1/1900"},
        {us, QDateTime(), "Date is less than minimum of 1/1/1900"},
        {us, QDateTime(QDate(3000, 1, 1), QTime(0, 0)), "Date exceeds maximum of 12/31/2999"},
        {germany, QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
         "Date is less than minimum of 01.01.1900"},
        {germany, QDateTime(QDate(3000, 1, 1), QTime(0, 0)), "Date exceeds maximum of 31.12.2999"},
    };
    for (const DateCase& c : refused) {
        SCOPED_TRACE(c.message);
        QLocale::setDefault(c.locale);
        try {
            filter.SetMaximumDate(dates, c.value);
            ADD_FAILURE() << "accepted " << c.value.toString().toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(filter.ValueAs<TDateRangeValue>(dates).Maximum, kept);
    }

    // Choices among the field's items only, without regard to case.
    const int exchange = filter.IndexOf("EXCHANGE");
    EXPECT_TRUE(filter.SelectItem(exchange, "tsx-v"));
    EXPECT_FALSE(filter.SelectItem(exchange, "LSE"));
    EXPECT_EQ(filter.ValueAs<TChoiceValue>(exchange).SelectedItems(),
              std::vector<std::string>{"TSX-V"});
    EXPECT_THROW(filter.SetMinimum(exchange, 1), Exception);
    EXPECT_THROW(filter.AppendItem(exchange, "X"), Exception);
}

TEST_F(FilterModelTest, ChangesSetModifiedAndAreAnnouncedOnce) {
    TFilterModel filter;
    TSignals seen(filter);
    const int closing = filter.IndexOf("CLOSINGPRICE"), symbol = filter.IndexOf("SYMBOL");

    filter.SetMinimum(closing, 0); // the value it has
    EXPECT_FALSE(filter.Modified());
    filter.SetMinimum(closing, 3);
    filter.AppendItem(symbol, "US:IBM");
    filter.RemoveItem(symbol, 0);
    EXPECT_TRUE(filter.Modified());
    EXPECT_EQ(seen.Values, 3);

    // Setting a usage is a change even when it stays the same.
    filter.SetModified(false);
    filter.SetUsage(closing, fuNotUsed);
    EXPECT_TRUE(filter.Modified());
    EXPECT_EQ(seen.Usages, 0);
    filter.SetUsage(closing, fuUseFilter);
    EXPECT_EQ(seen.Usages, 1);

    // Open categories and the selection are view state, not changes.
    filter.SetModified(false);
    filter.SetCategoryExpanded(0, true);
    filter.SetSelectedField(closing);
    filter.SetSelectedField(closing);
    EXPECT_FALSE(filter.Modified());
    EXPECT_EQ(seen.Views, 2);

    // A batch is announced once, when the outermost one ends, also by an error.
    try {
        const TFilterModel::TBatch outer(filter);
        {
            const TFilterModel::TBatch inner(filter);
            filter.SetMaximum(closing, 7);
            filter.SetUsage(symbol, fuDisplayOnly);
        }
        EXPECT_EQ(seen.Resets, 0);
        throw Exception("stop");
    } catch (const Exception&) {
    }
    EXPECT_EQ(seen.Resets, 1);
    EXPECT_EQ(seen.Values, 3);
    EXPECT_EQ(seen.Usages, 1);
    EXPECT_EQ(filter.ValueAs<TRangeValue>(closing).Maximum, 7);
}

} // namespace
