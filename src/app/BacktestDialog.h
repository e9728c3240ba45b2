#pragma once
// The backtest of a tab's filter in the window: From, To, Every and an
// optional benchmark (another tab's filter or a filter file); Run screens
// period by period off the user-interface thread while the window stays
// responsive, and Cancel stops it at the next call.  A line chart shows the
// growth of the filter and the benchmark as periods complete, the period
// table fills below it and exports to a workbook or CSV text.  The session
// is opened and closed on the user-interface thread, closed on every path.
#include "app/StockService.h"
#include "backtest/BacktestResult.h"
#include "backtest/BacktestRunner.h"

#include <QDate>
#include <QDialog>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QValueAxis;
class TFilterFm;
class TFilterModel;
class TServiceScreeningSession;
class TStringGridEx;

// Another open tab whose filter may serve as the benchmark.
struct TBenchmarkTab {
    QString Caption;
    const TFilterModel* Filter;
};

class TBacktestDialog : public QDialog {
    Q_OBJECT
public:
    // `editor`: the tab whose filter is tested; its export dialogs are used.
    // The tool bar's trade date gives the default dates.
    TBacktestDialog(QWidget* parent, TStockServiceClient service, TFilterFm& editor,
                    std::vector<TBenchmarkTab> otherTabs, const QDate& tradeDate);
    ~TBacktestDialog() override;

    QDateEdit* FromEdit;
    QDateEdit* ToEdit;
    QComboBox* EveryBox;
    QComboBox* BenchmarkBox; // none, the other tabs, then "Filter file..."
    QPushButton* RunBtn;
    QPushButton* CancelBtn;
    QProgressBar* Progress;
    QLabel* ProgressLbl;
    QChartView* ChartView;
    QLineSeries* FilterSeries;
    QLineSeries* BenchmarkSeries;
    TStringGridEx* Table;
    QLabel* SummaryLbl;
    QPushButton* ExportExcelBtn;
    QPushButton* ExportTextBtn;

    void RunBtnClick();
    void CancelBtnClick();
    void ExportToExcelClick();
    void ExportToTextClick();
    void BenchmarkBoxChange(int index);

    bool Running() const { return FWorker.joinable(); }
    const TBacktestResult& Result() const { return FResult; }
    // The benchmark file chosen with "Filter file...", empty for none.
    const QString& BenchmarkFile() const { return FBenchmarkFile; }

protected:
    void reject() override; // Close and Escape also stop a run first

private:
    void CreateControls();
    void AddPeriod(const TBacktestPeriod& period, int done, int total);
    void Finished(bool cancelled, const std::string& error);
    void StopRun();
    void ShowTable();
    void Export(bool excel);

    TStockServiceClient FService;
    TFilterFm& FEditor;
    std::vector<TBenchmarkTab> FOtherTabs;
    QString FBenchmarkFile;
    QChart* FChart;
    QDateTimeAxis* FTimeAxis;
    QValueAxis* FGrowthAxis;
    TBacktestResult FResult;
    std::unique_ptr<TServiceScreeningSession> FSession;
    std::thread FWorker;
    std::atomic<bool> FCancel{false};
};
