#include "app/BusyState.h"
#include "app/SearchRequest.h"

#include "app/StockService.h"
#include "common/ScopedLocale.h"
#include "common/service/TestService.h"
#include "common/ui/ScriptedDialogs.h"
#include "filter/TChoicePanel.h"
#include "filter/TChoicePanelManualList.h"
#include "filter/TDateRangePanel.h"
#include "filter/TFilterFm.h"
#include "filter/TRangePanel.h"
#include "filter/TRelativePanel.h"
#include "grid/TStringGridEx.h"
#include "model/FilterModel.h"
#include "model/FilterRequest.h"
#include "search/FilterSearch.h"
#include "support/AppEnvironment.h"
#include "support/DayNumbers.h"
#include "support/Win1252.h"
#include "xmlrpc/XrValues.h"

#include <QFontMetrics>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        qb::SetSettingsFilePath(QStringLiteral("/nonexistent/quillbrook.ini"));
        Editor.reset(); // before the filter it shows
        Filter = std::make_unique<TFilterModel>();
        Editor = std::make_unique<TFilterFm>(*Filter, nullptr, QStringList{});
        Editor->BuildFieldTree();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    template <class TPanel = TFilterValuePanel>
    TPanel& Use(const char* column, TFilterUsage usage) {
        TFilterValuePanel* panel = Editor->FindPanel(column);
        EXPECT_NE(panel, nullptr) << column;
        panel->SetUsage(usage);
        panel->UsageGroupClick();
        return dynamic_cast<TPanel&>(*panel);
    }

    // The request of the filter as the window sends it.
    TFindStocksRequest Request() const { return *CheckFilter(*Filter, Date).Request; }

    const QDate Date{2026, 6, 30};
    std::unique_ptr<TFilterModel> Filter;
    std::unique_ptr<TFilterFm> Editor;
};

} // namespace

TEST_F(SearchTest, ARefusedFilterIsExplainedInAnInformationBox) {
    Use("CLOSINGPRICE", fuDisplayOnly);
    Use("EXCHANGE", fuUseFilter);
    {
        TScriptedDialogs dialogs;
        dialogs.ExpectInformation();
        EXPECT_FALSE(ValidateFilter(*Filter, Date));
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Messages[0].Text, "Please select values in Exchange filter");
    }
    Use("EXCHANGE", fuDisplayOnly); // display only needs no values
    TScriptedDialogs quiet;
    EXPECT_TRUE(ValidateFilter(*Filter, Date));
}

namespace {

std::unique_ptr<TXrStruct> Response(std::vector<std::string> columns,
                                    std::vector<std::vector<std::string>> rows,
                                    std::optional<bool> truncated = std::nullopt) {
    auto response = std::make_unique<TXrStruct>();
    response->AddBoolean("Error", false);
    TXrArray& results = response->AddArray("Results");
    for (const auto& row : rows) {
        TXrArray& line = results.AddArray();
        for (const auto& cell : row)
            line.AddString(cell);
    }
    if (truncated)
        response->AddBoolean("ResultsTruncated", *truncated);
    TXrArray& names = response->AddArray("ColumnNames");
    for (const auto& name : columns)
        names.AddString(name);
    return response;
}

TSearchOutcome Outcome(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows,
                       std::optional<bool> truncated = std::nullopt) {
    return ReadSearchOutcome(*Response(std::move(columns), std::move(rows), truncated));
}

} // namespace

TEST_F(SearchTest, GridIsFilledWithCaptionsWidthsAndDates) {
    const std::vector<std::string> columns{"SYMBOL", "INDUSTRY", "DIVIDENDDATE", "CLOSINGPRICE"};
    for (std::optional<bool> truncated : {std::optional<bool>(), std::optional<bool>(false)}) {
        TScriptedDialogs dialogs; // no message
        int hidden = 0;
        FillResultsGrid(*Editor,
                        Outcome(columns,
                                {{"US:IBM", "Computers", "2007-03-15", "81.5"},
                                 {"US:KO", "Beverages", "", "40"},
                                 {"DE:SAP", "Software", "2007-02-30", "7"}},
                                truncated),
                        [&] { ++hidden; });
        EXPECT_EQ(hidden, 0);
    }
    TStringGridEx& grid = *Editor->ResultsGrid();
    EXPECT_FALSE(grid.isHidden());
    ASSERT_EQ(grid.RowCount(), 4);
    ASSERT_EQ(grid.ColCount(), 4);
    const QFontMetrics metrics(grid.font());
    for (int i = 0; i < 4; ++i) {
        const QString caption = QString::fromStdString(ColumnCaption(columns[i]));
        EXPECT_EQ(grid.Cells(i, 0), caption);
        EXPECT_EQ(grid.ColWidths(i),
                  columns[i] == "INDUSTRY" ? 100 : metrics.horizontalAdvance(caption) + 5)
            << columns[i];
    }
    EXPECT_EQ(grid.Cells(0, 1), "US:IBM");
    EXPECT_EQ(grid.Cells(2, 1), "3/15/07");    // the short date format of the fixture
    EXPECT_EQ(grid.Cells(2, 2), "");           // no date stays empty
    EXPECT_EQ(grid.Cells(2, 3), "2007-02-30"); // not a date: as it came
    EXPECT_EQ(grid.Cells(3, 3), "7");
}

TEST_F(SearchTest, NoMatchHidesTheGridAndCutListsSaySo) {
    {
        TScriptedDialogs dialogs;
        dialogs.ExpectInformation();
        int hidden = 0;
        FillResultsGrid(*Editor, Outcome({"SYMBOL"}, {{"US:IBM"}}), nullptr);
        FillResultsGrid(*Editor, Outcome({"SYMBOL"}, {}), [&] { ++hidden; });
        EXPECT_TRUE(Editor->ResultsGrid()->isHidden());
        EXPECT_EQ(Editor->ResultsGrid()->Cells(0, 1), "US:IBM"); // hidden, not cleared
        EXPECT_EQ(hidden, 1);
        EXPECT_EQ(dialogs.LastMessage().Text, "Your filter does not match any stock.\rPlease make "
                                              "your filter less selective.");
    }
    {
        TScriptedDialogs dialogs;
        dialogs.ExpectInformation();
        int hidden = 0;
        FillResultsGrid(*Editor, Outcome({"SYMBOL"}, {{"A"}, {"B"}}, true), [&] {
            ++hidden;
            EXPECT_TRUE(dialogs.Messages.empty()); // the progress goes before the box
        });
        EXPECT_EQ(hidden, 1);
        EXPECT_EQ(dialogs.LastMessage().Text, "Please make your filter more selective.\rOnly the "
                                              "first 2 matches will be displayed.");
        EXPECT_FALSE(Editor->ResultsGrid()->isHidden());
        EXPECT_EQ(Editor->ResultsGrid()->RowCount(), 3);
    }
    // A short row fails after the rows before it were shown.
    EXPECT_THROW(
        FillResultsGrid(*Editor, Outcome({"SYMBOL", "INDUSTRY"}, {{"A", "x"}, {"B"}}), nullptr),
        Exception);
    EXPECT_EQ(Editor->ResultsGrid()->Cells(1, 1), "x");
}

TEST_F(SearchTest, SessionIsClosedAfterEveryOutcome) {
    Use("CLOSINGPRICE", fuDisplayOnly);
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TXrValue>()> Answer;
        std::string Error; // empty: success
    } cases[] = {
        {"rows",
         [] {
             return std::unique_ptr<TXrValue>(Response({"CLOSINGPRICE"}, {{"1"}, {"2"}}));
         },
         ""},
        {"refused",
         [] {
             auto r = std::make_unique<TXrStruct>();
             r->AddBoolean("Error", true);
             r->AddInteger("ErrorCode", 17);
             r->AddString("ErrorMessage", "Bad symbol");
             return std::unique_ptr<TXrValue>(std::move(r));
         },
         "17, Bad symbol"},
        {"not a struct", [] { return std::unique_ptr<TXrValue>(std::make_unique<TXrArray>()); },
         "Invalid type conversion"},
        {"crossed error", []() -> std::unique_ptr<TXrValue> { throw Exception("Timed out."); },
         "Timed out."},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> log;
        bool enabled = true;
        TStockServiceClient client("h", 1, {"demo", "demo"});
        client.SetWindowEnabled = [&](bool on) { enabled = on; };
        client.RemoteCall = [&](const std::string& method, const TXrArray& params,
                                bool threaded) -> std::unique_ptr<TXrValue> {
            log.push_back(method.substr(13) + (threaded ? "*" : "") + (enabled ? "" : "-off"));
            if (method == "StockService.OpenSession")
                return std::make_unique<TXrString>("tok");
            if (method == "StockService.CloseSession") {
                EXPECT_EQ(params.StringItem(1), "tok");
                return std::make_unique<TXrBoolean>(true);
            }
            EXPECT_EQ(params.StringItem(1), "tok");
            EXPECT_NE(dynamic_cast<TXrStruct*>(params.Item(2)), nullptr);
            return c.Answer();
        };
        TSearchProgress progress{[&](const QString& text) { log.push_back(text.toStdString()); },
                                 [&] { log.push_back("hide"); }};
        try {
            SearchStocks(client, *Editor, Request(), progress);
            EXPECT_TRUE(c.Error.empty()) << c.Name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message().rfind(c.Error, 0), 0u) << c.Name << ": " << e.Message();
        }
        ASSERT_GE(log.size(), 5u) << c.Name;
        EXPECT_EQ(log[0], "Sending query to server. Please wait...");
        EXPECT_EQ(log[1], "OpenSession");
        EXPECT_EQ(log[2], "FindStocks*-off") << c.Name;
        EXPECT_EQ(log[log.size() - 2], "hide") << c.Name;
        EXPECT_EQ(log.back(), "CloseSession") << c.Name;
        EXPECT_TRUE(enabled) << c.Name;
    }
    EXPECT_EQ(Editor->ResultsGrid()->RowCount(), 3); // from the successful case
}

TEST_F(SearchTest, NoSessionMeansNothingMoreIsSent) {
    Use("CLOSINGPRICE", fuDisplayOnly);
    TScriptedDialogs dialogs;
    dialogs.ExpectError();
    std::vector<std::string> log;
    TStockServiceClient client("h", 1, {});
    client.RemoteCall = [&](const std::string& method, const TXrArray&,
                            bool) -> std::unique_ptr<TXrValue> {
        log.push_back(method);
        throw ETransportError("Connection refused.");
    };
    int hidden = 0;
    SearchStocks(client, *Editor, Request(), {nullptr, [&] { ++hidden; }});
    EXPECT_EQ(log, std::vector<std::string>{"StockService.OpenSession"});
    EXPECT_GE(hidden, 1);
}

// Against the reference service on a free loopback port, over TLS.
namespace {

class ReferenceServiceTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        Service = std::make_unique<TTestService>(300);
    }
    TStockServiceClient Client(TAccount account = {"demo", "demo"}) {
        TStockServiceClient client("127.0.0.1", Service->Port(), std::move(account));
        client.WaitForCall = [this](const TRpcCallThread& thread) { Busy.Wait(thread); };
        return client;
    }
    std::unique_ptr<TTestService> Service;
    TBusyState Busy{nullptr};
};

} // namespace

TEST_F(ReferenceServiceTest, EachCriterionTypeFindsRealRows) {
    struct TCase {
        const char* Name;
        std::function<void()> Setup;
    } cases[] = {
        {"display only", [] {}},
        {"range",
         [&] {
             auto& p = Use<TRangePanel>("CLOSINGPRICE", fuUseFilter);
             p.SetMinimum(1);
             p.SetMaximum(100000);
         }},
        {"relative", [&] { Use<TRelativePanel>("PRICE52WEEKLOW", fuUseFilter).SetPercentage(0); }},
        {"value list",
         [&] {
             auto& p = Use<TChoicePanel>("EXCHANGE", fuUseFilter);
             for (int i = 0; i < p.ItemCount(); ++i)
                 p.SetSelected(i, true);
         }},
        {"date range",
         [&] {
             auto& p = Use<TDateRangePanel>("EXDIVIDENDDATE", fuUseFilter);
             p.SetMinimum(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
             p.SetMaximum(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
         }},
    };
    for (const TCase& c : cases) {
        SearchTest::SetUp();
        Use("CLOSINGPRICE", fuDisplayOnly);
        Use("EXDIVIDENDDATE", fuDisplayOnly);
        c.Setup();
        TScriptedDialogs dialogs; // a match, not truncated: no message
        ASSERT_TRUE(ValidateFilter(*Filter, Date)) << c.Name;
        TStockServiceClient client = Client();
        SearchStocks(client, *Editor, Request(), {});
        const TStringGridEx& grid = *Editor->ResultsGrid();
        EXPECT_FALSE(grid.isHidden()) << c.Name;
        EXPECT_GT(grid.RowCount(), 1) << c.Name;
        EXPECT_GE(grid.ColCount(), 2) << c.Name;
    }
}

TEST_F(ReferenceServiceTest, SymbolsSitesAndRefusals) {
    TScriptedDialogs quiet; // any message before the expected ones fails
    TStockServiceClient client = Client();
    const auto sites = client.GetStockInfoSites();
    ASSERT_TRUE(sites.has_value());
    ASSERT_FALSE(sites->empty());

    // The first stock of an open search, then the same stock by its symbol.
    Use("CLOSINGPRICE", fuDisplayOnly);
    Use("EXCHANGE", fuDisplayOnly);
    SearchStocks(client, *Editor, Request(), {});
    TStringGridEx& grid = *Editor->ResultsGrid();
    auto cell = [&](const char* column, int row) {
        for (int i = 0; i < grid.ColCount(); ++i)
            if (grid.Cells(i, 0) == QString::fromStdString(ColumnCaption(column)))
                return qb::ToAnsi(grid.Cells(i, row));
        ADD_FAILURE() << "no column " << column;
        return std::string();
    };
    const std::string symbol = cell("SYMBOL", 1);
    const std::string exchange = cell("EXCHANGE", 1);
    const std::string country = exchange.rfind("TSX", 0) == 0 ? "CA" : "US";
    Use<TChoicePanelManualList>("SYMBOL", fuUseFilter).AppendItem(country + ":" + symbol);
    SearchStocks(client, *Editor, Request(), {});
    EXPECT_EQ(grid.RowCount(), 2) << country << ":" << symbol;
    EXPECT_EQ(cell("SYMBOL", 1), symbol);

    EXPECT_FALSE(client.GetStockInfoURL("US", "IBM", "NYSE", sites->front()).empty());
    {
        TScriptedDialogs dialogs;
        dialogs.ExpectError();
        EXPECT_EQ(client.GetStockInfoURL("US", "IBM", "NYSE", "No such site"), "");
        EXPECT_TRUE(dialogs.LastMessage().Text.contains("Unknown information site"));
    }
    {
        TScriptedDialogs dialogs;
        dialogs.ExpectError();
        TStockServiceClient stranger = Client({"demo", "wrong"});
        EXPECT_EQ(stranger.OpenSession(), "");
        EXPECT_TRUE(
            dialogs.LastMessage().Text.startsWith("Unable to open session with server.\r\r"));
    }
    Service->Stop();
    {
        TScriptedDialogs dialogs;
        dialogs.ExpectError();
        EXPECT_EQ(client.GetStockInfoSites(), std::nullopt);
        EXPECT_TRUE(dialogs.LastMessage().Text.startsWith(
            "Make sure you are currently connected to the Internet.\r\r"));
    }
}
