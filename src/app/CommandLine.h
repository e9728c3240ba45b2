#pragma once
// The program's command line: [--settings PATH] [FILTER.qbk], --help,
// --version, and the forms without a window: --search FILE.qbk [--date
// YYYY-MM-DD] [--changes-since YYYY-MM-DD] [--output PATH], --backtest
// FILE.qbk --from YYYY-MM-DD --to YYYY-MM-DD [--every month|quarter|year]
// [--benchmark OTHER.qbk] [--output PATH], --list-sites, --info-url SITE
// COUNTRY SYMBOL EXCHANGE.
// It is read before the user-interface toolkit starts, so that --help and a
// wrong option answer without a display; the toolkit's own options
// (-platform NAME, -style NAME, ...) pass through untouched.
#include "backtest/RebalanceCalendar.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct TCommandLine {
    enum TAction {
        caRun,
        caHelp,
        caVersion,
        caError,
        caSearch,
        caListSites,
        caInfoUrl,
        caBacktest
    };
    TAction Action = caRun;
    QString SettingsFile; // empty: the default path
    QStringList Files;    // the arguments that are no options; the first may name a filter file
    QString ErrorText;
    QString SearchFile;   // caSearch: the filter file
    QDate TradeDate;      // caSearch: null for today
    QString OutputFile;   // caSearch, caBacktest: empty for standard output
    QDate ChangesSince;   // caSearch: null for a plain search
    QString BacktestFile; // caBacktest: the filter file
    QDate From, To;       // caBacktest: the first and the last rebalancing date at most
    TRebalanceEvery Every = TRebalanceEvery::Quarter; // caBacktest
    QString BenchmarkFile;                            // caBacktest: empty for none
    QStringList InfoArguments;                        // caInfoUrl: site, country, symbol, exchange

    bool Headless() const {
        return Action == caSearch || Action == caListSites || Action == caInfoUrl ||
               Action == caBacktest;
    }

    // `arguments` without the program name.
    static TCommandLine Parse(const QStringList& arguments);
    static QString UsageText();
};
