#include "app/CommandLine.h"

#include "app/HeadlessRunner.h"
#include "support/AppEnvironment.h"

#include <QSet>

namespace {

// Options the toolkit takes out of the command line itself.
const QSet<QString>& ToolkitOptionsWithValue() {
    static const QSet<QString> options{
        "platform",     "platformpluginpath", "platformtheme", "plugin",  "qmljsdebugger",
        "style",        "stylesheet",         "session",       "display", "qwindowgeometry",
        "qwindowicon",  "qwindowtitle",       "geometry",      "title",   "name",
        "qwindowscreen"};
    return options;
}

const QSet<QString>& ToolkitFlags() {
    static const QSet<QString> options{"reverse", "widgetcount", "nograb",
                                       "dograb",  "sync",        "qwindowalpha"};
    return options;
}

} // namespace

TCommandLine TCommandLine::Parse(const QStringList& arguments) {
    TCommandLine line;
    bool onlyFiles = false;
    QString dateText, sinceText, fromText, toText, everyText;
    bool dateGiven = false, outputGiven = false, sinceGiven = false, fromGiven = false,
         toGiven = false, everyGiven = false, benchmarkGiven = false;
    int forms = 0;
    auto fail = [&line](const QString& text) {
        line.Action = caError;
        line.ErrorText = text;
        return line;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (onlyFiles || argument.size() < 2 || !argument.startsWith(u'-')) {
            line.Files << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        // "--name VALUE" or "--name=VALUE"; false when the value is missing.
        auto valued = [&](const char* name, QString& value, bool& matched) {
            const QString option = QLatin1String(name);
            matched = argument == option || argument.startsWith(option + u'=');
            if (!matched)
                return true;
            if (argument.size() > option.size())
                value = argument.mid(option.size() + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                value.clear();
            return !value.isEmpty();
        };
        bool matched = false;
        if (!valued("--settings", line.SettingsFile, matched))
            return fail(QStringLiteral("Missing value after '--settings'."));
        if (matched)
            continue;
        if (!valued("--search", line.SearchFile, matched))
            return fail(QStringLiteral("Missing value after '--search'."));
        if (matched) {
            ++forms;
            line.Action = caSearch;
            continue;
        }
        if (!valued("--backtest", line.BacktestFile, matched))
            return fail(QStringLiteral("Missing value after '--backtest'."));
        if (matched) {
            ++forms;
            line.Action = caBacktest;
            continue;
        }
        // Options with a value that go with one form; the checks follow below.
        struct TValued {
            const char* Name;
            QString& Value;
            bool& Given;
        };
        const TValued options[] = {{"--changes-since", sinceText, sinceGiven},
                                   {"--from", fromText, fromGiven},
                                   {"--to", toText, toGiven},
                                   {"--every", everyText, everyGiven},
                                   {"--benchmark", line.BenchmarkFile, benchmarkGiven}};
        bool taken = false;
        for (const TValued& option : options) {
            if (!valued(option.Name, option.Value, matched))
                return fail(
                    QStringLiteral("Missing value after '%1'.").arg(QLatin1String(option.Name)));
            if (matched) {
                option.Given = true;
                taken = true;
                break;
            }
        }
        if (taken)
            continue;
        if (!valued("--date", dateText, matched))
            return fail(QStringLiteral("Missing value after '--date'."));
        if (matched) {
            dateGiven = true;
            continue;
        }
        if (!valued("--output", line.OutputFile, matched))
            return fail(QStringLiteral("Missing value after '--output'."));
        if (matched) {
            outputGiven = true;
            continue;
        }
        if (argument == QLatin1String("--list-sites")) {
            ++forms;
            line.Action = caListSites;
            continue;
        }
        if (argument == QLatin1String("--info-url")) {
            if (i + 4 >= arguments.size())
                return fail(QStringLiteral(
                    "'--info-url' needs four values: SITE COUNTRY SYMBOL EXCHANGE."));
            line.InfoArguments = arguments.mid(i + 1, 4);
            i += 4;
            ++forms;
            line.Action = caInfoUrl;
            continue;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            line.Action = caHelp;
            return line;
        }
        if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            line.Action = caVersion;
            return line;
        }
        const QString bare = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (ToolkitOptionsWithValue().contains(bare)) {
            ++i;
            continue;
        }
        if (ToolkitFlags().contains(bare))
            continue;
        return fail(QStringLiteral("Unknown option '%1'.").arg(argument));
    }
    if (forms > 1)
        return fail(QStringLiteral(
            "Give only one of '--search', '--backtest', '--list-sites' and '--info-url'."));
    if (dateGiven && line.Action != caSearch)
        return fail(QStringLiteral("'--date' goes with '--search' only."));
    if (sinceGiven && line.Action != caSearch)
        return fail(QStringLiteral("'--changes-since' goes with '--search' only."));
    if (outputGiven && line.Action != caSearch && line.Action != caBacktest)
        return fail(QStringLiteral("'--output' goes with '--search' or '--backtest' only."));
    if ((fromGiven || toGiven || everyGiven || benchmarkGiven) && line.Action != caBacktest)
        return fail(QStringLiteral(
            "'--from', '--to', '--every' and '--benchmark' go with '--backtest' only."));
    if (line.Headless() && !line.Files.isEmpty())
        return fail(QStringLiteral("Unexpected argument '%1'.").arg(line.Files.constFirst()));
    auto date = [&](const QString& text, QDate& into) {
        QString error;
        const std::optional<QDate> parsed = ParseTradeDate(text, error);
        if (!parsed) {
            fail(error);
            return false;
        }
        into = *parsed;
        return true;
    };
    if (dateGiven && !date(dateText, line.TradeDate))
        return line;
    if (sinceGiven) {
        if (!date(sinceText, line.ChangesSince))
            return line;
        const QDate at = dateGiven ? line.TradeDate : qb::Today();
        if (line.ChangesSince >= at)
            return fail(
                QStringLiteral("'--changes-since' %1 must be before the trade date %2.")
                    .arg(line.ChangesSince.toString(Qt::ISODate), at.toString(Qt::ISODate)));
    }
    if (line.Action == caBacktest) {
        if (!fromGiven || !toGiven)
            return fail(QStringLiteral("'--backtest' needs '--from' and '--to'."));
        if (!date(fromText, line.From) || !date(toText, line.To))
            return line;
        if (everyGiven) {
            const std::optional<TRebalanceEvery> every =
                ParseRebalanceEvery(everyText.toStdString());
            if (!every)
                return fail(QStringLiteral("Invalid '--every' '%1': give month, quarter or year.")
                                .arg(everyText));
            line.Every = *every;
        }
        if (line.From >= line.To)
            return fail(QStringLiteral("'--from' %1 must be before '--to' %2.")
                            .arg(line.From.toString(Qt::ISODate), line.To.toString(Qt::ISODate)));
        if (RebalanceDates(line.From, line.To, line.Every).size() < 2)
            return fail(QStringLiteral("From %1 to %2 there is no room for one period of a %3.")
                            .arg(line.From.toString(Qt::ISODate), line.To.toString(Qt::ISODate),
                                 QLatin1String(RebalanceEveryName(line.Every))));
    }
    return line;
}

QString TCommandLine::UsageText() {
    return QStringLiteral(
        "Usage: quillbrook [--settings PATH] [FILTER.qbk]\n"
        "       quillbrook [--settings PATH] --search FILTER.qbk [--date YYYY-MM-DD]\n"
        "                  [--changes-since YYYY-MM-DD] [--output PATH]\n"
        "       quillbrook [--settings PATH] --backtest FILTER.qbk --from YYYY-MM-DD\n"
        "                  --to YYYY-MM-DD [--every month|quarter|year]\n"
        "                  [--benchmark OTHER.qbk] [--output PATH]\n"
        "       quillbrook [--settings PATH] --list-sites\n"
        "       quillbrook [--settings PATH] --info-url SITE COUNTRY SYMBOL EXCHANGE\n"
        "       quillbrook --help | --version\n"
        "\n"
        "Without options the window starts; FILTER.qbk is a filter file to open.\n"
        "\n"
        "Options:\n"
        "  --settings PATH  use PATH as the settings file instead of the\n"
        "                   executable's path with \".ini\"\n"
        "  --search FILE    run the filter of FILE without a window and write the\n"
        "                   results as CSV text, or as a workbook when the output\n"
        "                   ends in \".xls\"\n"
        "  --date DATE      trade date of the search (default: today)\n"
        "  --changes-since DATE\n"
        "                   write only the stocks that entered or left the results\n"
        "                   since DATE, first column \"Change\"; status 1 when none\n"
        "  --backtest FILE  screen with the filter of FILE on each rebalancing date\n"
        "                   from --from to --to and write one row per period\n"
        "  --every STEP     month, quarter (default) or year between two screens\n"
        "  --benchmark FILE a second filter to measure the first against\n"
        "  --output PATH    write the table to PATH instead of standard output\n"
        "  --list-sites     print the information sites of the service\n"
        "  --info-url SITE COUNTRY SYMBOL EXCHANGE\n"
        "                   print the information address of a stock\n"
        "  -h, --help       show this text and exit\n"
        "  -v, --version    show the version and exit\n"
        "\n"
        "Exit status of the forms without a window: 0 done, 1 no stock matched,\n"
        "2 wrong command line, 3 filter refused, 4 service failed, 5 file error;\n"
        "with --changes-since 0 when a stock entered or left, 1 when none did;\n"
        "128 plus the signal's number when SIGINT or SIGTERM stopped a run.\n");
}
