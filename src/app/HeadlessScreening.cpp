#include "app/HeadlessScreening.h"

#include "app/HeadlessRunner.h"
#include "app/ServiceScreeningSession.h"
#include "app/StockService.h"
#include "app/TableOutput.h"
#include "backtest/BacktestRunner.h"
#include "backtest/BacktestSummary.h"
#include "backtest/BacktestTable.h"
#include "model/FilterFile.h"
#include "model/FilterModel.h"
#include "model/FilterRequest.h"
#include "support/IniFile.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"
#include "support/ui/ApplicationException.h"
#include "support/ui/Dialogs.h"

#include <optional>

namespace {

void ReportCurrentError() {
    ApplicationException(std::current_exception());
}

// The request of a filter file; nothing and `status` set when the file
// cannot be read (shown) or the filter cannot be sent (shown).
template <class Build>
std::optional<TFindStocksRequest> FileRequest(const QString& path, const QDate& date, Build build,
                                              int& status) {
    TFilterModel filter;
    try {
        // A script may hand the filter over a pipe ("<(...)", /dev/stdin).
        ReadFilterFile(filter, path, TFilterValueFormat(), qb::TIniSource::AnyFile);
    } catch (...) {
        ReportCurrentError();
        status = hsFileError;
        return std::nullopt;
    }
    const TFilterRequest built = build(filter, date);
    if (!built.Request) {
        ShowInformationBox(qb::FromAnsi(built.Message));
        status = hsRefused;
    }
    return built.Request;
}

} // namespace

THeadlessScreening::THeadlessScreening(QString settingsFile, std::FILE* out, std::FILE* err)
    : FSettingsFile(std::move(settingsFile)), FOut(out), FErr(err) {}

bool THeadlessScreening::SettingsReadable() {
    try {
        qb::TIniFile::ReadFile(FSettingsFile);
        return true;
    } catch (...) {
        ReportCurrentError();
        return false;
    }
}

void THeadlessScreening::ErrorLine(const QString& text) {
    const QByteArray bytes = (text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), FErr);
    std::fflush(FErr);
}

int THeadlessScreening::Backtest(const TBacktestCommand& command) {
    if (!SettingsReadable())
        return hsFileError;
    int status = hsDone;
    TBacktestPlan plan;
    plan.Dates = RebalanceDates(command.From, command.To, command.Every);
    const auto filter =
        FileRequest(command.FilterFile, command.From, BacktestScreenRequest, status);
    if (!filter)
        return status;
    plan.Filter = *filter;
    if (!command.BenchmarkFile.isEmpty()) {
        plan.Benchmark =
            FileRequest(command.BenchmarkFile, command.From, BacktestScreenRequest, status);
        if (!plan.Benchmark)
            return status;
    }

    int signal = 0;
    TBacktestEvents events;
    events.CancelRequested = [&] {
        signal = StopSignal ? StopSignal() : 0;
        return signal != 0;
    };
    std::optional<TBacktestRun> run;
    {
        std::unique_ptr<TServiceScreeningSession> session =
            TServiceScreeningSession::Open(TStockServiceClient::ForWindow(nullptr, FSettingsFile));
        if (!session)
            return hsService;
        try {
            run = RunBacktest(*session, plan, events);
        } catch (...) {
            session.reset(); // closed before the error is told
            ReportCurrentError();
            return hsService;
        }
    }
    const int periods = static_cast<int>(plan.Dates.size()) - 1;
    if (run->Cancelled) {
        ErrorLine(TranslateText(QStringLiteral("Interrupted by signal %1 after %2 of %3 periods; "
                                               "nothing was written."))
                      .arg(signal)
                      .arg(run->Result.Periods().size())
                      .arg(periods));
        return 128 + signal;
    }
    try {
        WriteTable(TextResultTable(BacktestTable(run->Result)), command.OutputPath, FOut);
    } catch (...) {
        ReportCurrentError();
        return hsFileError;
    }
    if (const auto summary = SummariseBacktest(run->Result))
        for (const QString& line : SummaryLines(*summary))
            ErrorLine(line);
    return hsDone;
}

int THeadlessScreening::Changes(const QString& filterFile, const QDate& since, const QDate& at,
                                const QString& outputPath) {
    if (!SettingsReadable())
        return hsFileError;
    int status = hsDone;
    const auto request = FileRequest(filterFile, at, CheckFilter, status);
    if (!request)
        return status;
    TScreenChanges changes;
    {
        std::unique_ptr<TServiceScreeningSession> session =
            TServiceScreeningSession::Open(TStockServiceClient::ForWindow(nullptr, FSettingsFile));
        if (!session)
            return hsService;
        try {
            changes = RunComparison(*session, *request, since, at);
        } catch (...) {
            session.reset();
            ReportCurrentError();
            return hsService;
        }
    }
    if (changes.Changed()) {
        try {
            WriteTable(ResultTable(changes.Table), outputPath, FOut);
        } catch (...) {
            ReportCurrentError();
            return hsFileError;
        }
    }
    const std::pair<bool, QDate> cuts[] = {{changes.EarlierTruncated, since},
                                           {changes.LaterTruncated, at}};
    for (const auto& [cut, date] : cuts)
        if (cut)
            ErrorLine(TranslateText(QStringLiteral("The service cut the results of %1; stocks "
                                                   "beyond the cut are not compared."))
                          .arg(date.toString(Qt::ISODate)));
    ErrorLine(TranslateText(QStringLiteral("%1 entered, %2 left, %3 stayed."))
                  .arg(changes.Entered)
                  .arg(changes.Left)
                  .arg(changes.Stayed));
    return changes.Changed() ? hsDone : hsNoMatch;
}
