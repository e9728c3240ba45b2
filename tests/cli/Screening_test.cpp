// Backtests and "what changed" of the command line against the reference
// service on the tiny market, where every figure is known.
#include "support/HeadlessFixture.h"
#include "support/TinyMarket.h"

#include "filter/TFilterFm.h"
#include "service/ServiceOptions.h"

#include <QFile>
#include <QWidget>

#include <array>
#include <csignal>
#include <mutex>

namespace {

// The service's log lines, one per call.
struct TCallLog {
    std::mutex Lock;
    std::vector<std::string> Lines;
    std::function<void(const std::string&)> OnLine;
};

TCallLog& Log() {
    static TCallLog log;
    return log;
}

void TinyMarket(TServiceOptions& options) {
    options.DatabasePath = TinyMarketPath();
    options.LogCalls = true;
    options.LogSink = [](const std::string& line) {
        std::function<void(const std::string&)> onLine;
        {
            std::lock_guard lock(Log().Lock);
            Log().Lines.push_back(line);
            onLine = Log().OnLine;
        }
        if (onLine)
            onLine(line);
    };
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

// Cells of a workbook as the independent reader sees them.
std::string ReadBack(const QString& file) {
    const std::string cmd = "/usr/bin/python3 '" QB_SOURCE_DIR "/tests/xls/xls_dump.py' cells '" +
                            file.toStdString() + "' 2>&1";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> chunk;
    std::size_t n;
    while (pipe && (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        out.append(chunk.data(), n);
    const int status = pipe ? pclose(pipe) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    return out;
}

class Screening : public HeadlessFixture {
protected:
    static void SetUpTestSuite() {
        HeadlessFixture::SetUpTestSuite();
        RestartService(TinyMarket);
    }

    void SetUp() override {
        HeadlessFixture::SetUp();
        std::lock_guard lock(Log().Lock);
        Log().Lines.clear();
        Log().OnLine = nullptr;
    }
    void TearDown() override {
        std::lock_guard lock(Log().Lock);
        Log().OnLine = nullptr;
    }

    // How many calls of `method` the service answered since SetUp.
    static int Calls(const std::string& method) {
        std::lock_guard lock(Log().Lock);
        int count = 0;
        for (const auto& line : Log().Lines)
            count += line.rfind(method + " ", 0) == 0;
        return count;
    }

    QStringList Monthly(const QString& filter) {
        return {"--backtest", filter,       "--from",  "2010-01-31",
                "--to",       "2010-04-30", "--every", "month"};
    }
};

// 31 Jan: AAA and CCC are cheap; CCC has no price on 28 Feb and is dropped.
// 28 Feb: AAA and BBB, +33.33 % and +100 %.  31 Mar: nothing is cheap.  The
// benchmark holds every priced stock.  The dates step from the 31st to the
// 28th and back to the 31st.
constexpr const char* ExpectedBacktest =
    "Start,End,Stocks,Priced,Return %,Growth,Benchmark stocks,Benchmark priced,"
    "Benchmark return %,Benchmark growth,Note\r\n"
    "2010-01-31,2010-02-28,2,1,20.00,1.2000,4,3,-6.67,0.9333,\r\n"
    "2010-02-28,2010-03-31,2,2,66.67,2.0000,3,3,36.11,1.2704,\r\n"
    "2010-03-31,2010-04-30,0,0,0.00,2.0000,4,4,-12.50,1.1116,no priced stock\r\n";

TEST_F(Screening, BacktestFiguresAreExactInOneSession) {
    const QString cheap = FilterFile(QStringLiteral("cheap.qbk"), Cheap);
    const QString all = FilterFile(QStringLiteral("all.qbk"), Everything);
    const TRun run =
        Run(Monthly(cheap) << "--benchmark" << all, Settings(), {}, QStringLiteral("C.UTF-8"));
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QByteArray(ExpectedBacktest));
    // 89 days: 2 ^ (365.25 / 89) - 1 a year.
    EXPECT_EQ(run.Err.toStdString(),
              std::string("Filter: total return 100.00 %, annualised 1,619.52 %\n"
                          "Filter: worst period 0.00 % (from 31 Mar 2010), "
                          "largest drawdown 0.00 %\n"
                          "Benchmark: total return 11.16 %, annualised 54.36 %\n"
                          "Benchmark: worst period -12.50 % (from 31 Mar 2010), "
                          "largest drawdown 12.50 %\n"
                          "The filter beat the benchmark in 3 of 3 periods.\n"));
    // Three screens and two price look-ups for the filter (the empty screen
    // needs none), three and three for the benchmark.
    EXPECT_EQ(Calls("StockService.OpenSession"), 1);
    EXPECT_EQ(Calls("StockService.FindStocks"), 11);
    EXPECT_EQ(Calls("StockService.CloseSession"), 1);
}

TEST_F(Screening, BacktestTablesReadTheSameInAnyLocale) {
    const QString cheap = FilterFile(QStringLiteral("cheap.qbk"), Cheap);
    const QString all = FilterFile(QStringLiteral("all.qbk"), Everything);
    const QString csv = Path(QStringLiteral("backtest.csv"));
    const QString xls = Path(QStringLiteral("backtest.xls"));
    for (const QString& output : {csv, xls}) {
        const TRun run = Run(Monthly(cheap) << "--benchmark" << all << "--output" << output,
                             Settings(), {}, QStringLiteral("de_DE.UTF-8"));
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out, QByteArray());
        // The summary is for the user: the user's numbers and dates.
        EXPECT_TRUE(run.Err.startsWith("Filter: total return 100,00 %")) << run.Err.toStdString();
    }
    EXPECT_EQ(ReadAll(csv), QByteArray(ExpectedBacktest));
    const std::string cells = ReadBack(xls);
    for (const char* cell :
         {"cell 0 4 s Return %\n", "cell 1 0 s 2010-01-31\n", "cell 1 4 n 20.0\n",
          "cell 2 5 n 2.0\n", "cell 1 8 n -6.67\n", "cell 3 10 s no priced stock\n"})
        EXPECT_NE(cells.find(cell), std::string::npos) << cell << "\n" << cells;
}

TEST_F(Screening, ATruncatedScreenIsMarked) {
    RestartService([](TServiceOptions& options) {
        TinyMarket(options);
        options.MaxRows = 1;
    });
    const QString cheap = FilterFile(QStringLiteral("cheap.qbk"), Cheap);
    const TRun run = Run(Monthly(cheap), Settings());
    RestartService(TinyMarket);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // Only AAA, the first match, is sent each time.
    EXPECT_EQ(run.Out, QByteArray("Start,End,Stocks,Priced,Return %,Growth,Note\r\n"
                                  "2010-01-31,2010-02-28,1,1,20.00,1.2000,truncated\r\n"
                                  "2010-02-28,2010-03-31,1,1,33.33,1.6000,truncated\r\n"
                                  "2010-03-31,2010-04-30,0,0,0.00,1.6000,no priced stock\r\n"));
}

TEST_F(Screening, BacktestExitStatuses) {
    const QString cheap = FilterFile(QStringLiteral("cheap.qbk"), Cheap);
    const QString none = FilterFile(QStringLiteral("none.qbk"), nullptr);
    struct TCase {
        QStringList Arguments;
        QString Settings;
        int Status;
        const char* Err; // in standard error
    };
    const TCase cases[] = {
        {{"--backtest", cheap, "--from", "2010-04-30", "--to", "2010-01-31"},
         Settings(),
         2,
         "'--from' 2010-04-30 must be before '--to' 2010-01-31"},
        {Monthly(none), Settings(), 3,
         "Please select at least one filter parameter or display column"},
        {Monthly(cheap), Settings(QStringLiteral("wrong")), 4,
         "Unable to open session with server"},
        {Monthly(Path(QStringLiteral("missing.qbk"))), Settings(), 5, "missing.qbk"},
        {Monthly(cheap) << "--benchmark" << Path(QStringLiteral("missing.qbk")), Settings(), 5,
         "missing.qbk"},
        {Monthly(cheap) << "--output" << Path(QStringLiteral("no/such/folder/out.csv")), Settings(),
         5, "out.csv"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TRun run = Run(c.Arguments, c.Settings);
        EXPECT_EQ(run.Status, c.Status) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(c.Err)) << run.Err.toStdString();
        EXPECT_EQ(run.Out, QByteArray());
    }
    // Every session that was opened was closed.
    EXPECT_EQ(Calls("StockService.OpenSession"), 2);
    EXPECT_EQ(Calls("StockService.CloseSession"), 1);
}

TEST_F(Screening, AnInterruptedBacktestClosesItsSessionAndWritesNothing) {
    const QString cheap = FilterFile(QStringLiteral("cheap.qbk"), Cheap);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        SetUp();
        // The signal arrives while the first search is answered.
        std::atomic<qint64> pid{0};
        OnStarted = [&pid](qint64 started) { pid = started; };
        {
            std::lock_guard lock(Log().Lock);
            Log().OnLine = [&pid, signal](const std::string& line) {
                if (line.rfind("StockService.FindStocks ", 0) == 0)
                    if (const qint64 target = pid.exchange(0))
                        ::kill(pid_t(target), signal);
            };
        }
        const QString output = Path(QStringLiteral("out.csv"));
        const TRun run = Run(Monthly(cheap) << "--output" << output, Settings());
        EXPECT_EQ(run.Status, 128 + signal) << run.Err.toStdString();
        EXPECT_EQ(run.Err, QStringLiteral("Interrupted by signal %1 after 0 of 3 periods; nothing "
                                          "was written.\n")
                               .arg(signal)
                               .toUtf8());
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_EQ(Calls("StockService.FindStocks"), 1);
        EXPECT_EQ(Calls("StockService.CloseSession"), 1);
    }
}

TEST_F(Screening, ChangesSinceListsEnteredThenLeft) {
    const QString cheap = FilterFile(QStringLiteral("cheap.qbk"), Cheap);
    const TRun changed = Run(
        {"--search", cheap, "--changes-since", "2010-01-31", "--date", "2010-02-28"}, Settings());
    ASSERT_EQ(changed.Status, 0) << changed.Err.toStdString();
    // BBB entered at 10 on 28 February; CCC left, at 5 on 31 January.
    EXPECT_EQ(changed.Out,
              QByteArray("Change,Country,Symbol,Exchange,Company Name,Closing price\r\n"
                         "entered,US,BBB,NYSE,Company BBB,10.00\r\n"
                         "left,US,CCC,NYSE,Company CCC,5.00\r\n"));
    EXPECT_EQ(changed.Err, QByteArray("1 entered, 1 left, 1 stayed.\n"));
    EXPECT_EQ(Calls("StockService.OpenSession"), 1);
    EXPECT_EQ(Calls("StockService.FindStocks"), 2);
    EXPECT_EQ(Calls("StockService.CloseSession"), 1);

    // 15 April searches the snapshot of 31 March: nothing changed, nothing written.
    const QString output = Path(QStringLiteral("changes.csv"));
    const TRun same = Run({"--search", cheap, "--changes-since", "2010-03-31", "--date",
                           "2010-04-15", "--output", output},
                          Settings());
    EXPECT_EQ(same.Status, 1) << same.Err.toStdString();
    EXPECT_EQ(same.Err, QByteArray("0 entered, 0 left, 0 stayed.\n"));
    EXPECT_FALSE(QFile::exists(output));
}

} // namespace
