#include "app/HeadlessRunner.h"

#include "app/CommandLine.h"
#include "app/ConsoleDialogs.h"
#include "app/HeadlessScreening.h"
#include "app/InterruptSignals.h"
#include "app/QuillbrookApplication.h"
#include "app/SearchRequest.h"
#include "app/StockService.h"
#include "model/FilterFile.h"
#include "model/FilterModel.h"
#include "protocol/StockServiceMethods.h"
#include "results/ResultExport.h"
#include "search/FilterSearch.h"
#include "search/ServiceSession.h"
#include "support/AppEnvironment.h"
#include "support/Exception.h"
#include "support/IniFile.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"
#include "support/ui/ApplicationException.h"
#include "support/ui/Dialogs.h"
#include "xmlrpc/XrValues.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The error as the window's error box would show it.
void ReportCurrentError() {
    ApplicationException(std::current_exception());
}

[[noreturn]] void FileError(const QString& format, const QString& fileName, const QString& reason) {
    throw Exception(qb::ToAnsi(TranslateText(format).arg(fileName, reason)));
}

void ToolkitMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray bytes = (text + u'\n').toLocal8Bit();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    }
}

} // namespace

std::optional<QDate> ParseTradeDate(const QString& text, QString& error) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate date = form.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
    const QDate today = qb::Today();
    if (!date.isValid())
        error = QStringLiteral("Invalid date '%1': give it as YYYY-MM-DD.").arg(text);
    else if (date < EarliestTradeDate())
        error = QStringLiteral("The date %1 is before the first trade date, %2.")
                    .arg(text, EarliestTradeDate().toString(Qt::ISODate));
    else if (date > today)
        error = QStringLiteral("The date %1 is after today, %2.")
                    .arg(text, today.toString(Qt::ISODate));
    else
        return date;
    return std::nullopt;
}

THeadlessRunner::THeadlessRunner(QString settingsFile, std::FILE* out)
    : FSettingsFile(std::move(settingsFile)), FOut(out) {}

bool THeadlessRunner::SettingsReadable() {
    try {
        qb::TIniFile::ReadFile(FSettingsFile);
        return true;
    } catch (...) {
        ReportCurrentError();
        return false;
    }
}

int THeadlessRunner::Search(const QString& filterFile, const QDate& tradeDate,
                            const QString& outputPath) {
    if (!SettingsReadable())
        return hsFileError;
    TFilterModel filter;
    try {
        // A script may hand the filter over a pipe ("<(...)", /dev/stdin).
        ReadFilterFile(filter, filterFile, TFilterValueFormat(), qb::TIniSource::AnyFile);
    } catch (...) {
        ReportCurrentError();
        return hsFileError;
    }
    const std::optional<TFindStocksRequest> request = ValidateFilter(filter, tradeDate);
    if (!request)
        return hsRefused;

    TStockServiceClient service = TStockServiceClient::ForWindow(nullptr, FSettingsFile);
    TSearchOutcome outcome;
    try {
        std::optional<TServiceSession> session = service.OpenServiceSession();
        if (!session)
            return hsService;
        outcome = FindStocks(*session, *request);
        TellOutcome(outcome, nullptr);
        if (outcome.ReadFailure)
            std::rethrow_exception(outcome.ReadFailure);
    } catch (...) {
        ReportCurrentError();
        return hsService;
    }
    if (outcome.NoMatch())
        return hsNoMatch;
    return WriteResults(outcome.Table, outputPath);
}

int THeadlessRunner::WriteResults(const TResultTable& table, const QString& outputPath) {
    try {
        if (outputPath.isEmpty()) {
            QFile out;
            if (!out.open(FOut, QIODevice::WriteOnly | QIODevice::Unbuffered))
                FileError(QStringLiteral("Cannot write file \"%1\". %2"),
                          QStringLiteral("standard output"), out.errorString());
            WriteCsv(table, out, QStringLiteral("standard output"));
        } else if (outputPath.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) {
            SaveWorkbook(table, outputPath);
        } else {
            SaveCsv(table, outputPath);
        }
        return hsDone;
    } catch (...) {
        ReportCurrentError();
        return hsFileError;
    }
}

bool THeadlessRunner::WriteLine(const QString& text) {
    const QByteArray bytes = (text + u'\n').toLocal8Bit();
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), FOut) ==
           std::size_t(bytes.size());
}

int THeadlessRunner::Finish(bool written) {
    if (std::fflush(FOut) == 0 && written)
        return hsDone;
    ShowErrorBox(
        TranslateText(QStringLiteral("Cannot write file \"%1\". %2"))
            .arg(QStringLiteral("standard output"), QString::fromLocal8Bit(std::strerror(errno))));
    return hsFileError;
}

int THeadlessRunner::ListSites() {
    if (!SettingsReadable())
        return hsFileError;
    TStockServiceClient service = TStockServiceClient::ForWindow(nullptr, FSettingsFile);
    std::vector<std::string> names;
    try {
        // The window's start-up goes on silently without sites; here the
        // reason matters, so the call is made in the session directly.
        if (!service.CallInSession(
                StockServiceMethod::GetStockInfoSites, nullptr, [&names](TXrValue& result) {
                    const TXrArray& sites =
                        ResultArray(&result, StockServiceMethod::GetStockInfoSites);
                    for (int i = 1; i <= sites.Count(); ++i)
                        names.push_back(sites.StringItem(i));
                }))
            return hsService;
    } catch (...) {
        ReportCurrentError();
        return hsService;
    }
    bool written = true;
    for (const std::string& name : names)
        written = WriteLine(qb::FromAnsi(name)) && written;
    return Finish(written);
}

int THeadlessRunner::InfoUrl(const QString& siteName, const QString& country, const QString& symbol,
                             const QString& exchange) {
    if (!SettingsReadable())
        return hsFileError;
    TStockServiceClient service = TStockServiceClient::ForWindow(nullptr, FSettingsFile);
    const std::string address = service.GetStockInfoURL(qb::ToAnsi(country), qb::ToAnsi(symbol),
                                                        qb::ToAnsi(exchange), qb::ToAnsi(siteName));
    // An empty address means the failure has been shown already.
    if (address.empty())
        return hsService;
    return Finish(WriteLine(qb::FromAnsi(address)));
}

int RunHeadless(const TCommandLine& line, int& argc, char** argv) {
    // Standard error carries the program's own messages for scripts to read;
    // the toolkit's chatter about the environment would only bury them.
    qInstallMessageHandler(ToolkitMessage);
    // No widget and no display: the application object of a console program.
    QCoreApplication app(argc, argv);
    app.setApplicationName(QString::fromLatin1(QuillbrookTitle));
    app.setApplicationVersion(QString::fromLatin1(QuillbrookVersion));
    if (!line.SettingsFile.isEmpty())
        qb::SetSettingsFilePath(line.SettingsFile);
    TConsoleDialogs dialogs(stderr);
    SetDialogs(&dialogs);
    int status = hsUsage;
    {
        THeadlessRunner runner(qb::SettingsFilePath());
        switch (line.Action) {
        case TCommandLine::caSearch:
            if (!line.ChangesSince.isNull()) {
                THeadlessScreening screening(qb::SettingsFilePath());
                status = screening.Changes(line.SearchFile, line.ChangesSince,
                                           line.TradeDate.isNull() ? qb::Today() : line.TradeDate,
                                           line.OutputFile);
                break;
            }
            status = runner.Search(line.SearchFile,
                                   line.TradeDate.isNull() ? qb::Today() : line.TradeDate,
                                   line.OutputFile);
            break;
        case TCommandLine::caBacktest: {
            TInterruptSignals interrupts;
            THeadlessScreening screening(qb::SettingsFilePath());
            screening.StopSignal = [] { return TInterruptSignals::Received(); };
            status = screening.Backtest({line.BacktestFile, line.BenchmarkFile, line.From, line.To,
                                         line.Every, line.OutputFile});
            break;
        }
        case TCommandLine::caListSites:
            status = runner.ListSites();
            break;
        case TCommandLine::caInfoUrl:
            status = runner.InfoUrl(line.InfoArguments.value(0), line.InfoArguments.value(1),
                                    line.InfoArguments.value(2), line.InfoArguments.value(3));
            break;
        default:
            break;
        }
    }
    SetDialogs(nullptr);
    return status;
}
