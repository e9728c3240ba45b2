#include "app/CommandLine.h"
#include "app/ConsoleDialogs.h"
#include "app/HeadlessRunner.h"
#include "support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class HeadlessCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        qb::SetTodayProvider([] { return QDate(2026, 12, 11); });
    }
    void TearDown() override { qb::SetTodayProvider({}); }
};

TEST_F(HeadlessCommandLine, Forms) {
    using L = TCommandLine;
    struct TCase {
        QStringList Arguments;
        L::TAction Action;
        QString Search;
        QDate Date;
        QString Output;
        QStringList Info;
        QString Settings;
    };
    const TCase cases[] = {
        {{"--search", "a.qbk"}, L::caSearch, "a.qbk", {}, "", {}, ""},
        {{"--settings", "q.ini", "--search=a.qbk", "--output", "r.xls", "--date", "2026-12-11"},
         L::caSearch,
         "a.qbk",
         QDate(2026, 12, 11),
         "r.xls",
         {},
         "q.ini"},
        {{"--date=2006-08-30", "--search", "-odd.qbk"},
         L::caSearch,
         "-odd.qbk",
         QDate(2006, 8, 30),
         "",
         {},
         ""},
        {{"--list-sites", "--settings=q.ini"}, L::caListSites, "", {}, "", {}, "q.ini"},
        // The stock's values are taken as they come, dashes too.
        {{"--info-url", "Charts", "US", "-", "NYSE"},
         L::caInfoUrl,
         "",
         {},
         "",
         {"Charts", "US", "-", "NYSE"},
         ""},
        {{"--search", "a.qbk", "--help"}, L::caHelp, "a.qbk", {}, "", {}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TCommandLine line = TCommandLine::Parse(c.Arguments);
        EXPECT_EQ(line.Action, c.Action) << line.ErrorText.toStdString();
        EXPECT_EQ(line.SearchFile, c.Search);
        EXPECT_EQ(line.TradeDate, c.Date);
        EXPECT_EQ(line.OutputFile, c.Output);
        EXPECT_EQ(line.InfoArguments, c.Info);
        EXPECT_EQ(line.SettingsFile, c.Settings);
        EXPECT_TRUE(line.Files.isEmpty());
    }
}

TEST_F(HeadlessCommandLine, UsageErrors) {
    struct TCase {
        QStringList Arguments;
        const char* Text; // in the error text
    };
    const TCase cases[] = {
        {{"--search"}, "'--search'"},
        {{"--search="}, "'--search'"},
        {{"--search", "a.qbk", "--date"}, "'--date'"},
        {{"--search", "a.qbk", "--output"}, "'--output'"},
        {{"--search", "a.qbk", "b.qbk"}, "'b.qbk'"},
        {{"--search", "a.qbk", "--list-sites"}, "only one"},
        {{"--list-sites", "--list-sites"}, "only one"},
        {{"--list-sites", "a.qbk"}, "'a.qbk'"},
        {{"--info-url", "Charts", "US", "IBM"}, "four values"},
        {{"--date", "2026-06-30"}, "with '--search' only"},
        {{"a.qbk", "--output", "r.csv"}, "'--output' goes with '--search' or '--backtest' only"},
        {{"--search", "a.qbk", "--date", "2006-08-29"}, "before the first trade date, 2006-08-30"},
        {{"--search", "a.qbk", "--date", "2026-12-12"}, "after today, 2026-12-11"},
        {{"--search", "a.qbk", "--date", "2026-02-30"}, "YYYY-MM-DD"},
        {{"--search", "a.qbk", "--date", "2026-6-30"}, "YYYY-MM-DD"},
        {{"--search", "a.qbk", "--date", " 2026-06-30"}, "YYYY-MM-DD"},
        {{"--search", "a.qbk", "--date", "20260630"}, "YYYY-MM-DD"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TCommandLine line = TCommandLine::Parse(c.Arguments);
        EXPECT_EQ(line.Action, TCommandLine::caError);
        EXPECT_TRUE(line.ErrorText.contains(QLatin1String(c.Text), Qt::CaseInsensitive))
            << line.ErrorText.toStdString();
    }
}

TEST_F(HeadlessCommandLine, BacktestAndChangesSince) {
    using L = TCommandLine;
    const TCommandLine backtest =
        L::Parse({"--backtest", "a.qbk", "--from", "2010-01-31", "--to=2011-01-31", "--every",
                  "month", "--benchmark", "b.qbk", "--output", "r.xls"});
    EXPECT_EQ(backtest.Action, L::caBacktest) << backtest.ErrorText.toStdString();
    EXPECT_EQ(backtest.BacktestFile, "a.qbk");
    EXPECT_EQ(backtest.From, QDate(2010, 1, 31));
    EXPECT_EQ(backtest.To, QDate(2011, 1, 31));
    EXPECT_EQ(backtest.Every, TRebalanceEvery::Month);
    EXPECT_EQ(backtest.BenchmarkFile, "b.qbk");
    EXPECT_EQ(backtest.OutputFile, "r.xls");
    EXPECT_TRUE(backtest.Headless());
    // A quarter by default; one period is enough.
    const TCommandLine quarter =
        L::Parse({"--backtest", "a.qbk", "--from", "2010-01-31", "--to", "2010-04-30"});
    EXPECT_EQ(quarter.Action, L::caBacktest) << quarter.ErrorText.toStdString();
    EXPECT_EQ(quarter.Every, TRebalanceEvery::Quarter);
    EXPECT_EQ(quarter.BenchmarkFile, QString());

    const TCommandLine changes =
        L::Parse({"--search", "a.qbk", "--changes-since", "2026-01-31", "--date", "2026-06-30"});
    EXPECT_EQ(changes.Action, L::caSearch) << changes.ErrorText.toStdString();
    EXPECT_EQ(changes.ChangesSince, QDate(2026, 1, 31));
    EXPECT_EQ(changes.TradeDate, QDate(2026, 6, 30));
    EXPECT_EQ(L::Parse({"--search", "a.qbk"}).ChangesSince, QDate());

    struct TCase {
        QStringList Arguments;
        const char* Text; // in the error text
    };
    const TCase errors[] = {
        {{"--backtest"}, "Missing value after '--backtest'"},
        {{"--backtest", "a.qbk", "--from", "2010-01-31"}, "needs '--from' and '--to'"},
        {{"--backtest", "a.qbk", "--to", "2010-01-31"}, "needs '--from' and '--to'"},
        {{"--backtest", "a.qbk", "--from", "2006-08-29", "--to", "2010-01-31"},
         "before the first trade date"},
        {{"--backtest", "a.qbk", "--from", "2010-01-31", "--to", "2026-12-12"}, "after today"},
        {{"--backtest", "a.qbk", "--from", "2010-01-31", "--to", "2010-01-31"},
         "'--from' 2010-01-31 must be before '--to' 2010-01-31"},
        {{"--backtest", "a.qbk", "--from", "2010-01-31", "--to", "2010-04-29"},
         "From 2010-01-31 to 2010-04-29 there is no room for one period of a quarter"},
        {{"--backtest", "a.qbk", "--from", "2010-01-31", "--to", "2010-12-31", "--every", "year"},
         "no room for one period of a year"},
        {{"--backtest", "a.qbk", "--from", "2010-01-31", "--to", "2011-01-31", "--every", "week"},
         "Invalid '--every' 'week': give month, quarter or year"},
        {{"--backtest", "a.qbk", "--from", "2010-01-31", "--to", "2011-01-31", "--every"},
         "Missing value after '--every'"},
        {{"--backtest", "a.qbk", "--search", "b.qbk"}, "only one"},
        {{"--backtest", "a.qbk", "--from", "2010-01-31", "--to", "2011-01-31", "--date",
          "2011-01-31"},
         "'--date' goes with '--search' only"},
        {{"--search", "a.qbk", "--from", "2010-01-31"}, "go with '--backtest' only"},
        {{"--search", "a.qbk", "--benchmark", "b.qbk"}, "go with '--backtest' only"},
        {{"--list-sites", "--changes-since", "2010-01-31"},
         "'--changes-since' goes with '--search'"},
        {{"--search", "a.qbk", "--changes-since", "2026-06-30", "--date", "2026-06-30"},
         "'--changes-since' 2026-06-30 must be before the trade date 2026-06-30"},
        // Today, the default trade date, is 2026-12-11.
        {{"--search", "a.qbk", "--changes-since", "2026-12-11"}, "must be before the trade date"},
        {{"--search", "a.qbk", "--changes-since", "2026-13-01"}, "YYYY-MM-DD"},
    };
    for (const TCase& c : errors) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TCommandLine line = L::Parse(c.Arguments);
        EXPECT_EQ(line.Action, L::caError);
        EXPECT_TRUE(line.ErrorText.contains(QLatin1String(c.Text))) << line.ErrorText.toStdString();
    }
}

TEST(ConsoleDialogs, BoxesBecomeLinesAndQuestionsAreDeclined) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    ASSERT_NE(stream, nullptr);
    {
        TConsoleDialogs dialogs(stream);
        SetDialogs(&dialogs);
        ShowInformationBox(QStringLiteral("Only the first 5\rmatches"));
        ShowErrorBox(QStringLiteral("Unable.\r\rReason\r\n"));
        EXPECT_FALSE(AskOverwrite(QStringLiteral("File <x.csv> already exists.\rOverwrite ?")));
        EXPECT_EQ(dialogs.MessageBox("Go on?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel,
                                     mbYes, false),
                  mbCancel);
        EXPECT_EQ(dialogs.SaveFileName({}), QString());
        QString value = QStringLiteral("kept");
        EXPECT_FALSE(dialogs.InputQuery("Name", "Name:", value));
        SetDialogs(nullptr);
    }
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, size), "Only the first 5\nmatches\n"
                                         "Unable.\n\nReason\n"
                                         "File <x.csv> already exists.\nOverwrite ?\n"
                                         "Go on?\n");
    std::free(buffer);
}

} // namespace
