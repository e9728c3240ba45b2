#include "app/BacktestDialog.h"

#include "app/SearchRequest.h"
#include "app/ServiceScreeningSession.h"
#include "app/TableOutput.h"
#include "backtest/BacktestSummary.h"
#include "backtest/BacktestTable.h"
#include "backtest/RebalanceCalendar.h"
#include "filter/TFilterFm.h"
#include "filter/TWaitCursor.h"
#include "grid/TStringGridEx.h"
#include "model/FilterFile.h"
#include "model/FilterModel.h"
#include "model/FilterRequest.h"
#include "support/AppEnvironment.h"
#include "support/Exception.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"
#include "support/ui/ApplicationException.h"
#include "support/ui/Dialogs.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

qreal ChartTime(const QDate& date) {
    return qreal(date.startOfDay().toMSecsSinceEpoch());
}

QString Tr(const char* text) {
    return TranslateText(QString::fromLatin1(text));
}

// The request of a filter as the backtest sends it, or the reason shown.
std::optional<TFindStocksRequest> ScreenRequest(const TFilterModel& filter, const QDate& date) {
    const TFilterRequest built = BacktestScreenRequest(filter, date);
    if (!built.Request)
        ShowInformationBox(qb::FromAnsi(built.Message));
    return built.Request;
}

} // namespace

TBacktestDialog::TBacktestDialog(QWidget* parent, TStockServiceClient service, TFilterFm& editor,
                                 std::vector<TBenchmarkTab> otherTabs, const QDate& tradeDate)
    : QDialog(parent), FService(std::move(service)), FEditor(editor),
      FOtherTabs(std::move(otherTabs)) {
    CreateControls();
    const QDate to = tradeDate.isValid() ? tradeDate : qb::Today();
    ToEdit->setDate(to);
    FromEdit->setDate(std::max(to.addYears(-5), EarliestTradeDate()));
}

TBacktestDialog::~TBacktestDialog() {
    StopRun();
}

void TBacktestDialog::CreateControls() {
    setObjectName(QStringLiteral("BacktestDialog"));
    setWindowTitle(Tr("Backtest"));
    resize(760, 620);
    auto* layout = new QVBoxLayout(this);

    auto* settings = new QHBoxLayout;
    auto dateEdit = [this](const char* name) {
        auto* edit = new QDateEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setMinimumDate(EarliestTradeDate());
        edit->setMaximumDate(qb::Today());
        return edit;
    };
    FromEdit = dateEdit("FromEdit");
    ToEdit = dateEdit("ToEdit");
    EveryBox = new QComboBox(this);
    EveryBox->setObjectName(QStringLiteral("EveryBox"));
    EveryBox->addItem(Tr("Month"), int(TRebalanceEvery::Month));
    EveryBox->addItem(Tr("Quarter"), int(TRebalanceEvery::Quarter));
    EveryBox->addItem(Tr("Year"), int(TRebalanceEvery::Year));
    EveryBox->setCurrentIndex(1);
    BenchmarkBox = new QComboBox(this);
    BenchmarkBox->setObjectName(QStringLiteral("BenchmarkBox"));
    BenchmarkBox->addItem(Tr("No benchmark"));
    for (const TBenchmarkTab& tab : FOtherTabs)
        BenchmarkBox->addItem(tab.Caption);
    BenchmarkBox->addItem(Tr("Filter file..."));
    settings->addWidget(new QLabel(Tr("From"), this));
    settings->addWidget(FromEdit);
    settings->addWidget(new QLabel(Tr("To"), this));
    settings->addWidget(ToEdit);
    settings->addWidget(new QLabel(Tr("Every"), this));
    settings->addWidget(EveryBox);
    settings->addWidget(new QLabel(Tr("Benchmark"), this));
    settings->addWidget(BenchmarkBox, 1);
    layout->addLayout(settings);

    auto* run = new QHBoxLayout;
    RunBtn = new QPushButton(Tr("Run"), this);
    RunBtn->setObjectName(QStringLiteral("RunBtn"));
    RunBtn->setDefault(true);
    CancelBtn = new QPushButton(Tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setEnabled(false);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 1);
    Progress->setValue(0);
    ProgressLbl = new QLabel(this);
    ProgressLbl->setObjectName(QStringLiteral("ProgressLbl"));
    run->addWidget(RunBtn);
    run->addWidget(CancelBtn);
    run->addWidget(Progress, 1);
    run->addWidget(ProgressLbl);
    layout->addLayout(run);

    FChart = new QChart;
    FChart->setTitle(Tr("Growth of 1 invested"));
    FilterSeries = new QLineSeries(FChart);
    FilterSeries->setName(Tr("Filter"));
    BenchmarkSeries = new QLineSeries(FChart);
    BenchmarkSeries->setName(Tr("Benchmark"));
    FChart->addSeries(FilterSeries);
    FChart->addSeries(BenchmarkSeries);
    FTimeAxis = new QDateTimeAxis(FChart);
    FTimeAxis->setFormat(QStringLiteral("MMM yyyy"));
    FGrowthAxis = new QValueAxis(FChart);
    FGrowthAxis->setLabelFormat(QStringLiteral("%.2f"));
    FChart->addAxis(FTimeAxis, Qt::AlignBottom);
    FChart->addAxis(FGrowthAxis, Qt::AlignLeft);
    for (QLineSeries* series : {FilterSeries, BenchmarkSeries}) {
        series->attachAxis(FTimeAxis);
        series->attachAxis(FGrowthAxis);
    }
    ChartView = new QChartView(FChart, this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumHeight(260);
    layout->addWidget(ChartView, 3);

    Table = new TStringGridEx(this);
    Table->setObjectName(QStringLiteral("Table"));
    layout->addWidget(Table, 2);
    SummaryLbl = new QLabel(this);
    SummaryLbl->setObjectName(QStringLiteral("SummaryLbl"));
    SummaryLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(SummaryLbl);

    auto* buttons = new QHBoxLayout;
    ExportExcelBtn = new QPushButton(Tr("Export to Excel"), this);
    ExportExcelBtn->setObjectName(QStringLiteral("ExportExcelBtn"));
    ExportTextBtn = new QPushButton(Tr("Export to CVS Text"), this);
    ExportTextBtn->setObjectName(QStringLiteral("ExportTextBtn"));
    auto* close = new QPushButton(Tr("Close"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(ExportExcelBtn);
    buttons->addWidget(ExportTextBtn);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    ShowTable();

    connect(RunBtn, &QPushButton::clicked, this, qb::Guarded([this] { RunBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, qb::Guarded([this] { CancelBtnClick(); }));
    connect(ExportExcelBtn, &QPushButton::clicked, this,
            qb::Guarded([this] { ExportToExcelClick(); }));
    connect(ExportTextBtn, &QPushButton::clicked, this,
            qb::Guarded([this] { ExportToTextClick(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(BenchmarkBox, &QComboBox::activated, this,
            [this](int index) { qb::RunGuarded([&] { BenchmarkBoxChange(index); }); });
}

void TBacktestDialog::BenchmarkBoxChange(int index) {
    if (index != BenchmarkBox->count() - 1)
        return;
    TFileDialogOptions options;
    options.Title = Tr("Benchmark");
    options.Filter = Tr("Quillbrook files|*.qbk");
    options.DefaultExt = QStringLiteral("qbk");
    options.FileMustExist = true;
    const QString chosen = Dialogs().OpenFileName(options);
    if (chosen.isEmpty()) {
        if (FBenchmarkFile.isEmpty())
            BenchmarkBox->setCurrentIndex(0);
        return;
    }
    FBenchmarkFile = chosen;
    BenchmarkBox->setItemText(index, QFileInfo(chosen).fileName());
}

void TBacktestDialog::RunBtnClick() {
    if (Running())
        return;
    const TRebalanceEvery every = TRebalanceEvery(EveryBox->currentData().toInt());
    TBacktestPlan plan;
    plan.Dates = RebalanceDates(FromEdit->date(), ToEdit->date(), every);
    if (plan.Dates.size() < 2) {
        ShowInformationBox(Tr("From %1 to %2 there is no room for one period.")
                               .arg(QLocale().toString(FromEdit->date(), QLocale::ShortFormat),
                                    QLocale().toString(ToEdit->date(), QLocale::ShortFormat)));
        return;
    }
    const auto filter = ScreenRequest(FEditor.Filter(), plan.Dates.front());
    if (!filter)
        return;
    plan.Filter = *filter;
    const int benchmark = BenchmarkBox->currentIndex();
    if (benchmark > 0 && benchmark <= int(FOtherTabs.size())) {
        plan.Benchmark =
            ScreenRequest(*FOtherTabs[std::size_t(benchmark - 1)].Filter, plan.Dates.front());
        if (!plan.Benchmark)
            return;
    } else if (benchmark == BenchmarkBox->count() - 1 && !FBenchmarkFile.isEmpty()) {
        TFilterModel file;
        ReadFilterFile(file, FBenchmarkFile, TFilterValueFormat());
        plan.Benchmark = ScreenRequest(file, plan.Dates.front());
        if (!plan.Benchmark)
            return;
    }

    {
        TWaitCursor wait;
        FSession = TServiceScreeningSession::Open(FService);
    }
    if (!FSession)
        return;
    FResult = TBacktestResult(plan.Benchmark.has_value());
    FilterSeries->clear();
    BenchmarkSeries->clear();
    BenchmarkSeries->setVisible(plan.Benchmark.has_value());
    FilterSeries->append(ChartTime(plan.Dates.front()), 1);
    if (plan.Benchmark)
        BenchmarkSeries->append(ChartTime(plan.Dates.front()), 1);
    FTimeAxis->setRange(plan.Dates.front().startOfDay(), plan.Dates.back().startOfDay());
    FGrowthAxis->setRange(0.9, 1.1);
    ShowTable();
    SummaryLbl->clear();
    const int total = int(plan.Dates.size()) - 1;
    Progress->setRange(0, total);
    Progress->setValue(0);
    ProgressLbl->setText(Tr("Period %1 of %2").arg(1).arg(total));
    RunBtn->setEnabled(false);
    CancelBtn->setEnabled(true);
    ExportExcelBtn->setEnabled(false);
    ExportTextBtn->setEnabled(false);
    FCancel = false;

    // The worker touches no widget: what it learns comes back queued.
    IScreeningSession* session = FSession.get();
    FWorker = std::thread([this, session, plan = std::move(plan)] {
        TBacktestEvents events;
        events.PeriodDone = [this](const TBacktestPeriod& period, int done, int total) {
            QMetaObject::invokeMethod(
                this, [this, period, done, total] { AddPeriod(period, done, total); },
                Qt::QueuedConnection);
        };
        events.CancelRequested = [this] { return FCancel.load(); };
        bool cancelled = false;
        std::string error;
        try {
            cancelled = RunBacktest(*session, plan, events).Cancelled;
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = e.what();
        }
        QMetaObject::invokeMethod(
            this, [this, cancelled, error] { Finished(cancelled, error); }, Qt::QueuedConnection);
    });
}

void TBacktestDialog::AddPeriod(const TBacktestPeriod& period, int done, int total) {
    FResult.Add(period.Start, period.End, period.Filter, period.Benchmark);
    FilterSeries->append(ChartTime(period.End), period.Growth);
    if (period.Benchmark)
        BenchmarkSeries->append(ChartTime(period.End), period.BenchmarkGrowth);
    // A little room above and below the lines, so they never run along the frame.
    const double low = std::min({FGrowthAxis->min(), period.Growth * 0.95,
                                 period.Benchmark ? period.BenchmarkGrowth * 0.95 : 1.0});
    const double high = std::max({FGrowthAxis->max(), period.Growth * 1.05,
                                  period.Benchmark ? period.BenchmarkGrowth * 1.05 : 1.0});
    FGrowthAxis->setRange(low, high);
    ShowTable();
    Progress->setValue(done);
    ProgressLbl->setText(done < total ? Tr("Period %1 of %2").arg(done + 1).arg(total)
                                      : Tr("%1 periods").arg(total));
}

void TBacktestDialog::Finished(bool cancelled, const std::string& error) {
    StopRun();
    RunBtn->setEnabled(true);
    CancelBtn->setEnabled(false);
    ExportExcelBtn->setEnabled(!FResult.Periods().empty());
    ExportTextBtn->setEnabled(!FResult.Periods().empty());
    if (cancelled)
        ProgressLbl->setText(Tr("Cancelled after %1 of %2 periods")
                                 .arg(FResult.Periods().size())
                                 .arg(Progress->maximum()));
    if (const auto summary = SummariseBacktest(FResult))
        SummaryLbl->setText(SummaryLines(*summary).join(u'\n'));
    if (!error.empty())
        ShowErrorBox(qb::FromAnsi(error));
}

void TBacktestDialog::CancelBtnClick() {
    FCancel = true;
    CancelBtn->setEnabled(false);
}

void TBacktestDialog::StopRun() {
    FCancel = true;
    if (FWorker.joinable())
        FWorker.join();
    FSession.reset(); // closes the session, here on the user-interface thread
}

void TBacktestDialog::reject() {
    StopRun();
    QDialog::reject();
}

void TBacktestDialog::ShowTable() {
    const TTextTable table = BacktestTable(FResult);
    Table->SetResultTable(TextResultTable(table));
    // Wide enough for the caption and every cell.
    const QFontMetrics metrics(Table->font());
    for (std::size_t i = 0; i < table.front().size(); ++i) {
        int width = 0;
        for (const auto& row : table)
            if (i < row.size())
                width = std::max(width, metrics.horizontalAdvance(qb::FromAnsi(row[i])));
        Table->SetColWidths(int(i), width + 12);
    }
}

void TBacktestDialog::Export(bool excel) {
    QString fileName;
    if (!FEditor.AskExportFileName(excel ? Tr("Export to Excel") : Tr("Export to CVS Text"),
                                   excel ? Tr("Excel files|*.xls") : Tr("CSV text files|*.csv"),
                                   excel ? QStringLiteral(".xls") : QStringLiteral(".csv"),
                                   fileName))
        return;
    TWaitCursor wait;
    // As the results grid exports: what the table shows, in its order.
    if (excel)
        Table->SaveAsExcel(fileName);
    else
        Table->SaveToCsv(fileName, ',', '"');
}

void TBacktestDialog::ExportToExcelClick() {
    Export(true);
}

void TBacktestDialog::ExportToTextClick() {
    Export(false);
}
