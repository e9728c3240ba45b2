#pragma once
// Screening over time without a window, for scripts and schedulers: the
// backtest of a filter file, and the stocks that entered or left a filter's
// results between two dates.  Both run in one session of the stock service
// that is closed on every path; tables are written as --search writes its
// results, the summary goes to standard error.
#include "backtest/RebalanceCalendar.h"

#include <QDate>
#include <QString>

#include <cstdio>
#include <functional>

struct TBacktestCommand {
    QString FilterFile;
    QString BenchmarkFile; // empty: none
    QDate From, To;
    TRebalanceEvery Every = TRebalanceEvery::Quarter;
    QString OutputPath; // empty: standard output
};

class THeadlessScreening {
public:
    THeadlessScreening(QString settingsFile, std::FILE* out = stdout, std::FILE* err = stderr);

    // Answers a signal's number when the run was asked to stop, 0 otherwise;
    // asked before every call.
    std::function<int()> StopSignal;

    // The statuses of --search (THeadlessStatus); 128 plus the signal's
    // number when StopSignal ended the run, nothing written then.
    int Backtest(const TBacktestCommand& command);
    // hsDone when a stock entered or left, hsNoMatch (nothing written) when
    // none did, otherwise as --search.
    int Changes(const QString& filterFile, const QDate& since, const QDate& at,
                const QString& outputPath);

private:
    bool SettingsReadable();
    void ErrorLine(const QString& text);

    QString FSettingsFile;
    std::FILE* FOut;
    std::FILE* FErr;
};
