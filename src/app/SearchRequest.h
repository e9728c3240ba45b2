#pragma once
// The search as the window and the command line make it: the check before
// anything is sent, which gives the request once; one session that closes
// itself; the FindStocks call; and what the user is told of the outcome.
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class TFilterFm;
class TFilterModel;
class TStockServiceClient;
struct TFindStocksRequest;
struct TSearchOutcome;

// The request of a filter the check allows (CheckFilter); otherwise the
// reason is shown in an information box and there is none.
std::optional<TFindStocksRequest> ValidateFilter(const TFilterModel& filter,
                                                 const QDate& tradeDate);

// The earliest trade date a search accepts, in the window and on the command
// line.
QDate EarliestTradeDate();

struct TSearchProgress {
    std::function<void(const QString& text)> Show; // may be empty
    std::function<void()> Hide;                    // may be empty; must do nothing when hidden
};

// What the user must know of an outcome: no match, or a list the service cut
// short.  `hideProgress` runs before either information box.
void TellOutcome(const TSearchOutcome& outcome, const std::function<void()>& hideProgress);

// Shows an outcome in the editor: the results grid with captions, names and
// widths, or, for no match, the grid out of sight; TellOutcome says the rest.
// Rows read before a failure are shown, then the failure passes on.
void FillResultsGrid(TFilterFm& editor, const TSearchOutcome& outcome,
                     const std::function<void()>& hideProgress);

// How a search ended when it raised nothing.
enum class TSearchEnd {
    NoSession, // no session could be opened (the failure was shown)
    NoMatch,
    Found,
};

// The search of a request ValidateFilter gave: progress while it runs, a
// session, the threaded call, the grid, the progress hidden and then the
// session closed whatever happened.  Errors pass on after that cleanup.
TSearchEnd SearchStocks(TStockServiceClient& service, TFilterFm& editor,
                        const TFindStocksRequest& request, const TSearchProgress& progress);
