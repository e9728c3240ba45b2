// The window's backtest and "what changed" dialogs against the reference
// service on the tiny market.
#include "support/HeadlessFixture.h"
#include "support/TinyMarket.h"

#include "common/ui/ScriptedDialogs.h"
#include "app/BacktestDialog.h"
#include "app/ChangesDialog.h"
#include "app/ServiceScreeningSession.h"
#include "filter/TFilterFm.h"
#include "filter/TFilterObject.h"
#include "grid/TStringGridEx.h"
#include "model/FilterRequest.h"
#include "service/ServiceOptions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <condition_variable>
#include <mutex>

namespace {

// Holds the service's answer to the first search until released, and counts
// the calls.
struct TGate {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Hold = false, Held = false, Released = false;
    int FindCalls = 0, Closed = 0;

    void OnLine(const std::string& line) {
        std::unique_lock lock(Lock);
        if (line.rfind("StockService.CloseSession ", 0) == 0)
            ++Closed;
        if (line.rfind("StockService.FindStocks ", 0) != 0)
            return;
        if (++FindCalls == 1 && Hold) {
            Held = true;
            Changed.notify_all();
            Changed.wait(lock, [this] { return Released; });
        }
    }
};

TGate& Gate() {
    static TGate gate;
    return gate;
}

void Cheap(TFilterFm& editor) {
    UseRange(editor, "CLOSINGPRICE", 0, 15);
}

void Everything(TFilterFm& editor) {
    UseRange(editor, "CLOSINGPRICE", 0, 1000);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Where the pictures of the dialogs go, to be looked at.
QString Picture(const char* name) {
    return QStringLiteral(QB_BINARY_DIR "/tests/cli/%1.png").arg(QLatin1String(name));
}

class ScreeningWindow : public HeadlessFixture {
protected:
    static void SetUpTestSuite() {
        HeadlessFixture::SetUpTestSuite();
        RestartService([](TServiceOptions& options) {
            options.DatabasePath = TinyMarketPath();
            options.LogCalls = true;
            options.LogSink = [](const std::string& line) { Gate().OnLine(line); };
        });
    }

    void SetUp() override {
        HeadlessFixture::SetUp();
        std::lock_guard lock(Gate().Lock);
        Gate().Hold = Gate().Held = Gate().Released = false;
        Gate().FindCalls = Gate().Closed = 0;
    }

    TStockServiceClient Service() {
        return TStockServiceClient::ForWindow(nullptr, "127.0.0.1", Port(),
                                              TAccount{"demo", "demo"});
    }

    // The dialog set to the months from 31 January to 30 April 2010.
    std::unique_ptr<TBacktestDialog> Dialog(TFilterObject& tested, TFilterObject* benchmark) {
        std::vector<TBenchmarkTab> tabs;
        if (benchmark)
            tabs.push_back({QStringLiteral("Everything"), &benchmark->FilterFm()->Filter()});
        auto dialog = std::make_unique<TBacktestDialog>(nullptr, Service(), *tested.FilterFm(),
                                                        std::move(tabs), QDate(2010, 4, 30));
        dialog->FromEdit->setDate(QDate(2010, 1, 31));
        dialog->EveryBox->setCurrentIndex(0);
        dialog->BenchmarkBox->setCurrentIndex(benchmark ? 1 : 0);
        dialog->show();
        return dialog;
    }

    static void Edit(TFilterObject& document, void (*edit)(TFilterFm&)) {
        edit(*document.FilterFm());
    }
};

TEST_F(ScreeningWindow, BacktestDrawsItsChartAndExportsItsTable) {
    TFilterObject cheap(nullptr, {}), all(nullptr, {});
    Edit(cheap, Cheap);
    Edit(all, Everything);
    auto dialog = Dialog(cheap, &all);
    EXPECT_EQ(dialog->ToEdit->date(), QDate(2010, 4, 30));
    dialog->RunBtnClick();
    EXPECT_FALSE(dialog->RunBtn->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(dialog->RunBtn->isEnabled(), 30000);

    // Growth of 1 from the first start, one point per period end.
    const QList<QPointF> filter = dialog->FilterSeries->points();
    const QList<QPointF> benchmark = dialog->BenchmarkSeries->points();
    ASSERT_EQ(filter.size(), 4);
    ASSERT_EQ(benchmark.size(), 4);
    const double growth[] = {1, 1.2, 2, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(filter[i].y(), growth[i], 1e-9) << i;
    EXPECT_NEAR(benchmark[3].y(), 1.111574, 1e-6);
    EXPECT_EQ(filter[1].x(), QDate(2010, 2, 28).startOfDay().toMSecsSinceEpoch());
    EXPECT_EQ(dialog->Table->RowCount(), 4);
    EXPECT_EQ(dialog->Table->Cells(5, 2), QStringLiteral("2.0000"));
    EXPECT_TRUE(dialog->SummaryLbl->text().contains(
        QStringLiteral("The filter beat the benchmark in 3 of 3 periods.")));
    EXPECT_EQ(Gate().Closed, 1);
    dialog->grab().save(Picture("backtest-dialog"));

    const QString csv = Path(QStringLiteral("backtest.csv"));
    const QString xls = Path(QStringLiteral("backtest.xls"));
    {
        TScriptedDialogs dialogs;
        dialogs.ExpectSaveFile(csv);
        dialog->ExportToTextClick();
        dialogs.ExpectSaveFile(xls);
        dialog->ExportToExcelClick();
        dialogs.VerifyAllShown();
    }
    const QByteArray text = ReadAll(csv);
    EXPECT_TRUE(text.startsWith("Start,End,Stocks,Priced,Return %,Growth,Benchmark stocks,"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\r\n2010-02-28,2010-03-31,2,2,66.67,2.0000,3,3,36.11,1.2704,\r\n"))
        << text.toStdString();
    const std::string cmd = "/usr/bin/python3 '" QB_SOURCE_DIR "/tests/xls/xls_dump.py' cells '" +
                            xls.toStdString() + "' 2>&1";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    std::string cells;
    char chunk[4096];
    std::size_t n;
    while (pipe && (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        cells.append(chunk, n);
    ASSERT_EQ(pipe ? pclose(pipe) : -1, 0) << cells;
    EXPECT_NE(cells.find("cell 2 4 n 66.67\n"), std::string::npos) << cells;
    EXPECT_NE(cells.find("cell 3 10 s no priced stock\n"), std::string::npos) << cells;
}

TEST_F(ScreeningWindow, CancelStopsTheRunAndClosesTheSessionWhileTheWindowResponds) {
    TFilterObject cheap(nullptr, {});
    Edit(cheap, Cheap);
    auto dialog = Dialog(cheap, nullptr);
    {
        std::lock_guard lock(Gate().Lock);
        Gate().Hold = true;
    }
    dialog->RunBtnClick();
    // The first search is held by the service; the window answers meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(([] {
                                 std::lock_guard lock(Gate().Lock);
                                 return Gate().Held;
                             }()),
                             30000);
    EXPECT_TRUE(dialog->CancelBtn->isEnabled());
    QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog->CancelBtn->isEnabled());
    {
        std::lock_guard lock(Gate().Lock);
        Gate().Released = true;
        Gate().Changed.notify_all();
    }
    QTRY_VERIFY_WITH_TIMEOUT(dialog->RunBtn->isEnabled(), 30000);
    EXPECT_EQ(dialog->ProgressLbl->text(), QStringLiteral("Cancelled after 0 of 3 periods"));
    EXPECT_TRUE(dialog->Result().Periods().empty());
    std::lock_guard lock(Gate().Lock);
    EXPECT_EQ(Gate().FindCalls, 1);
    EXPECT_EQ(Gate().Closed, 1);
}

TEST_F(ScreeningWindow, ChangesDialogShowsEnteredThenLeftAndExports) {
    TFilterObject cheap(nullptr, {});
    Edit(cheap, Cheap);
    TScreenChanges changes;
    {
        auto session = TServiceScreeningSession::Open(Service());
        ASSERT_TRUE(session);
        changes = RunComparison(*session, *CheckFilter(cheap.FilterFm()->Filter(), {}).Request,
                                QDate(2010, 1, 31), QDate(2010, 2, 28));
    }
    TChangesDialog dialog(nullptr, *cheap.FilterFm(), changes, QDate(2010, 1, 31),
                          QDate(2010, 2, 28));
    dialog.show();
    EXPECT_EQ(dialog.CountsLbl->text(), QStringLiteral("1 entered, 1 left, 1 stayed."));
    ASSERT_EQ(dialog.Grid->RowCount(), 3);
    EXPECT_EQ(dialog.Grid->Cells(0, 0), QStringLiteral("Change"));
    EXPECT_EQ(dialog.Grid->Cells(0, 1), QStringLiteral("entered"));
    EXPECT_EQ(dialog.Grid->Cells(2, 1), QStringLiteral("BBB"));
    EXPECT_EQ(dialog.Grid->Cells(0, 2), QStringLiteral("left"));
    dialog.grab().save(Picture("changes-dialog"));

    const QString csv = Path(QStringLiteral("changes.csv"));
    TScriptedDialogs dialogs;
    dialogs.ExpectSaveFile(csv);
    dialog.ExportToTextClick();
    EXPECT_EQ(ReadAll(csv),
              QByteArray("Change,Country,Symbol,Exchange,Company Name,Closing price\r\n"
                         "entered,US,BBB,NYSE,Company BBB,10.00\r\n"
                         "left,US,CCC,NYSE,Company CCC,5.00\r\n"));
}

} // namespace
