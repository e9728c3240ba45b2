#pragma once
// The search: the check before anything is sent, the "StockService.FindStocks"
// call with the filter's request, and the results grid filled from the
// answer.
#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class TFilterFm;
class TFilterModel;
class TStockServiceClient;
class TXrStruct;

// Whether the filter can be sent (CheckFilter); otherwise the reason is
// shown in an information box.
bool ValidateFilter(const TFilterModel& filter, const QDate& tradeDate);

// The earliest trade date a search accepts, in the window and on the command
// line.
QDate EarliestTradeDate();

struct TSearchProgress {
    std::function<void(const QString& text)> Show; // may be empty
    std::function<void()> Hide;                    // may be empty; must do nothing when hidden
};

// Fills the editor's results grid from a FindStocks answer: header captions
// and widths, one row per stock.  No match hides the grid and says so; a cut
// list says so and is shown.  `hideProgress` runs before either message box.
void FillResultsGrid(TFilterFm& editor, const TXrStruct& response,
                     const std::function<void()>& hideProgress);

// The search of a filter that ValidateFilter allowed: progress window,
// session, the threaded call, the grid, and the session closed whatever
// happened.  Errors pass on after that cleanup.
void SearchStocks(TStockServiceClient& service, TFilterFm& editor, const QDate& tradeDate,
                  const TSearchProgress& progress);
