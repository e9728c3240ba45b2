#include "search/FilterSearch.h"
#include "search/ServiceSession.h"

#include "model/FilterModel.h"
#include "model/FilterRequest.h"
#include "protocol/FindStocksValues.h"
#include "protocol/ServiceResult.h"
#include "support/AppEnvironment.h"
#include "support/DayNumbers.h"
#include "xmlrpc/Transport.h"
#include "xmlrpc/XrValues.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A service that answers FindStocks with `answer` and records what it was sent.
struct TFakeService {
    std::function<std::unique_ptr<TXrValue>(const TFindStocksRequest&)> Answer;
    std::vector<std::string> Log; // "method token"
    std::vector<TFindStocksRequest> Requests;

    TServiceSession Open(const std::string& token) {
        return TServiceSession(
            token,
            [this](const std::string& method, const TXrArray& params) {
                Log.push_back(method + " " + params.StringItem(1));
                Requests.push_back(
                    ReadFindStocksRequest(*dynamic_cast<const TXrStruct*>(params.Item(2))));
                return Answer(Requests.back());
            },
            [this](const std::string& token) {
                Log.push_back("close " + token);
                throw Exception("closing failed"); // never passes on
            });
    }
};

std::unique_ptr<TXrValue> Found(const TFindStocksRequest& request, bool truncated = false) {
    TFindStocksResult result;
    result.ColumnNames = {"SYMBOL", "CLOSINGPRICE"};
    result.Rows = {{"US:IBM", std::to_string(request.TradeDate)}};
    result.Truncated = truncated;
    return FindStocksResultValue(result);
}

class FilterSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        qb::SetSettingsFilePath(QStringLiteral("/nonexistent/quillbrook.ini"));
        Filter.SetUsage(Filter.IndexOf("CLOSINGPRICE"), fuUseFilter);
        Filter.SetMinimum(Filter.IndexOf("CLOSINGPRICE"), 10);
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    TFilterModel Filter;
    TFakeService Service;
};

} // namespace

// Many searches in one session, without a window: each date is one call.
TEST_F(FilterSearchTest, RunsAFilterForManyDatesInOneSession) {
    Service.Answer = [](const TFindStocksRequest& request) { return Found(request); };
    {
        TServiceSession session = Service.Open("tok");
        for (const QDate date : {QDate(2026, 6, 29), QDate(2026, 6, 30)}) {
            const TResultTable table = RunFilter(session, Filter, date);
            EXPECT_EQ(table.ColumnNames, (std::vector<std::string>{"SYMBOL", "CLOSINGPRICE"}));
            EXPECT_EQ(table.Captions[1], "Closing price");
            ASSERT_EQ(table.Rows.size(), 1u);
            EXPECT_EQ(table.Rows[0][1], std::to_string(qb::QDateToDayNumber(date)));
        }
    }
    EXPECT_EQ(Service.Log, (std::vector<std::string>{"StockService.FindStocks tok",
                                                     "StockService.FindStocks tok", "close tok"}));
    ASSERT_EQ(Service.Requests.size(), 2u);
    ASSERT_EQ(Service.Requests[0].Criteria.size(), 1u);
    EXPECT_EQ(Service.Requests[0].Criteria[0].MinValue, 10);
}

TEST_F(FilterSearchTest, FailuresRaiseAsTheyCameAndTheSessionClosesOnce) {
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TXrValue>(const TFindStocksRequest&)> Answer;
        std::string Message; // start of the text
    } cases[] = {
        {"unreachable",
         [](const TFindStocksRequest&) -> std::unique_ptr<TXrValue> {
             throw ETransportError("Connection refused.");
         },
         "Connection refused."},
        {"refused", [](const TFindStocksRequest&) { return ErrorResultValue(17, "Bad symbol"); },
         "17, Bad symbol"},
        {"not a struct",
         [](const TFindStocksRequest&) -> std::unique_ptr<TXrValue> {
             return std::make_unique<TXrArray>();
         },
         "Invalid type conversion"},
        {"a row of the wrong shape",
         [](const TFindStocksRequest& request) {
             std::unique_ptr<TXrValue> answer = Found(request);
             auto& rows = dynamic_cast<TXrStruct&>(*answer).GetArray("Results");
             rows.AddString("not a row");
             return answer;
         },
         ""},
    };
    for (const TCase& c : cases) {
        Service.Log.clear();
        Service.Answer = c.Answer;
        try {
            TServiceSession session = Service.Open("tok");
            RunFilter(session, Filter, QDate(2026, 6, 30));
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const ETransportError& e) {
            EXPECT_STREQ(c.Name, "unreachable") << e.Message();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message().rfind(c.Message, 0), 0u) << c.Name << ": " << e.Message();
        }
        EXPECT_EQ(Service.Log.back(), "close tok") << c.Name;
        EXPECT_EQ(std::count(Service.Log.begin(), Service.Log.end(), "close tok"), 1) << c.Name;
    }
}

TEST_F(FilterSearchTest, OutcomeKeepsWhatWasReadAndTellsNoMatchFromACutList) {
    Service.Answer = [](const TFindStocksRequest& request) {
        std::unique_ptr<TXrValue> answer = Found(request, true);
        dynamic_cast<TXrStruct&>(*answer).GetArray("Results").AddString("not a row");
        return answer;
    };
    TServiceSession session = Service.Open("tok");
    const TFindStocksRequest request = *CheckFilter(Filter, QDate(2026, 6, 30)).Request;
    const TSearchOutcome partial = FindStocks(session, request);
    EXPECT_TRUE(partial.ReadFailure);
    EXPECT_TRUE(partial.Truncated);
    EXPECT_FALSE(partial.NoMatch());
    // The row that failed is there as far as it was read.
    ASSERT_EQ(partial.Table.Rows.size(), 2u);
    EXPECT_EQ(partial.Table.Rows[0][0], "US:IBM");

    Service.Answer = [](const TFindStocksRequest&) { return FindStocksResultValue({}); };
    const TSearchOutcome none = FindStocks(session, request);
    EXPECT_TRUE(none.NoMatch());
    EXPECT_TRUE(RunFilter(session, Filter, QDate(2026, 6, 30)).Rows.empty());

    // A filter the check refuses sends nothing.
    const std::size_t sent = Service.Requests.size();
    TFilterModel empty;
    try {
        RunFilter(session, empty, QDate(2026, 6, 30));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Please select at least one filter parameter or display column");
    }
    EXPECT_EQ(Service.Requests.size(), sent);
}

TEST(ServiceSession, ClosesOnceWhereverItEnds) {
    std::vector<std::string> closed;
    auto open = [&closed](std::string token) {
        return TServiceSession(
            std::move(token), [](const std::string&, const TXrArray&) { return nullptr; },
            [&closed](const std::string& token) { closed.push_back(token); });
    };
    {
        TServiceSession first = open("a");
        TServiceSession moved(std::move(first)); // the moved-from one closes nothing
        moved.Close();
        EXPECT_FALSE(moved.IsOpen());
    }
    try {
        TServiceSession session = open("b");
        throw Exception("stop");
    } catch (const Exception&) {
    }
    EXPECT_EQ(closed, (std::vector<std::string>{"a", "b"}));
}
