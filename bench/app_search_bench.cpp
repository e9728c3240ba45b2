// The client's side of a search: the request of a ready screen, and a
// FindStocks answer of 2,000 stocks read and shown in the results grid.
#include "app/SearchRequest.h"
#include "filter/TFilterFm.h"
#include "model/FilterFile.h"
#include "model/FilterModel.h"
#include "model/FilterRequest.h"
#include "protocol/FindStocksValues.h"
#include "search/FilterSearch.h"
#include "xmlrpc/XrValues.h"

#include <QApplication>
#include <QLocale>
#include <benchmark/benchmark.h>

namespace {

const QString Screen =
    QStringLiteral(QB_SOURCE_DIR "/data/screens/Growth at a reasonable price.qbk");

void BM_BuildRequest(benchmark::State& state) {
    TFilterModel filter;
    ReadFilterFile(filter, Screen, TFilterValueFormat());
    const QDate date(2026, 6, 30);
    for (auto _ : state) {
        std::unique_ptr<TXrStruct> request =
            FindStocksRequestValue(*BuildFindStocksRequest(filter, date).Request);
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_BuildRequest)->Unit(benchmark::kMicrosecond);

std::unique_ptr<TXrStruct> Answer() {
    TFindStocksResult result;
    result.ColumnNames = {"SYMBOL",  "COMPANYNAME", "EXCHANGE",     "INDUSTRY",  "CLOSINGPRICE",
                          "PERATIO", "MARKETCAP",   "DIVIDENDDATE", "EPSGROWTH", "COUNTRY"};
    for (int r = 0; r < 2000; ++r)
        result.Rows.push_back({"US:S" + std::to_string(r), "Company " + std::to_string(r), "NYSE",
                               "Software", std::to_string(r % 500) + ".25", std::to_string(r % 40),
                               std::to_string(r * 1000), "2026-03-15", "12.5", "US"});
    return FindStocksResultValue(result);
}

void BM_FillResults(benchmark::State& state) {
    TFilterModel filter;
    TFilterFm editor(filter, nullptr, {});
    const std::unique_ptr<TXrStruct> answer = Answer();
    for (auto _ : state) {
        FillResultsGrid(editor, ReadSearchOutcome(*answer), nullptr);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FillResults)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
