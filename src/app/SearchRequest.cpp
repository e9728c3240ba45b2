#include "app/SearchRequest.h"

#include "app/StockService.h"
#include "filter/TChoicePanel.h"
#include "filter/TChoicePanelManualList.h"
#include "filter/TDateRangePanel.h"
#include "filter/TFilterFm.h"
#include "filter/TRangePanel.h"
#include "filter/TRelativePanel.h"
#include "grid/TStringGridEx.h"
#include "protocol/FindStocksValues.h"
#include "protocol/ServiceResult.h"
#include "protocol/StockServiceMethods.h"
#include "support/DayNumbers.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"
#include "support/ui/Dialogs.h"
#include "xmlrpc/XrValues.h"

#include <QFontMetrics>
#include <QLocale>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <vector>

namespace {

TCriterion Criterion(TFilterValuePanel& panel, QString& message) {
    const std::string& column = panel.ColumnName();
    if (panel.GetUsage() == fuDisplayOnly)
        return TCriterion::DisplayOnly(column);
    switch (panel.Kind()) {
    case pkRange: {
        auto& range = static_cast<TRangePanel&>(panel);
        return TCriterion::Range(column, range.Minimum(), range.Maximum());
    }
    case pkRelative: {
        auto& relative = static_cast<TRelativePanel&>(panel);
        return TCriterion::Relative(column, relative.HigherThan(), relative.Percentage(),
                                    relative.RelativeColumn());
    }
    case pkDateRange: {
        auto& dates = static_cast<TDateRangePanel&>(panel);
        return TCriterion::DateRange(column, qb::QDateToDayNumber(dates.Minimum().date()),
                                     qb::QDateToDayNumber(dates.Maximum().date()));
    }
    case pkChoice:
    case pkManualList:
        break;
    }
    auto& choice = static_cast<TChoicePanel&>(panel);
    const bool manual = panel.Kind() == pkManualList;
    // A typed list counts every item, a fixed list only the selected ones.
    TCriterion criterion =
        TCriterion::ValueList(column, manual ? choice.Items() : choice.SelectedItems());
    if (criterion.Values.empty())
        message = TranslateText(manual ? QStringLiteral("Please add one or more value in %1 filter")
                                       : QStringLiteral("Please select values in %1 filter"))
                      .arg(panel.GetCaption());
    return criterion;
}

bool IsDateColumn(const std::string& name) {
    return name == "DIVIDENDDATE" || name == "EXDIVIDENDDATE";
}

int DigitsAt(const std::string& text, std::size_t start, std::size_t count) {
    int value = 0;
    for (std::size_t i = start; i < start + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::pair<std::string, std::string> SplitSymbolItem(std::string_view item) {
    std::vector<std::string> runs;
    std::size_t start = 0;
    while (start <= item.size() && runs.size() < 2) {
        std::size_t end = item.find(':', start);
        if (end == std::string_view::npos)
            end = item.size();
        if (end > start)
            runs.emplace_back(item.substr(start, end - start));
        start = end + 1;
    }
    runs.resize(2);
    return {runs[0], runs[1]};
}

QString ResultDateText(const std::string& text) {
    // Picture "yyyy-mm-dd".
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        const int year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2),
                  day = DigitsAt(text, 8, 2);
        if (year >= 0 && month >= 0 && day >= 0) {
            const int32_t dayNumber = qb::DateToDayNumber(year, month, day);
            if (dayNumber != qb::kNoDate)
                return QLocale().toString(qb::DayNumberToQDate(dayNumber), QLocale::ShortFormat);
        }
    }
    // Not a date: an empty cell stays empty rather than showing a made-up day.
    return qb::FromAnsi(text);
}

std::unique_ptr<TXrStruct> BuildFindStocksRequest(const TFilterFm& editor, const QDate& tradeDate,
                                                  QString& message) {
    message.clear();
    TFindStocksRequest request{qb::QDateToDayNumber(tradeDate)};
    for (QTreeWidgetItemIterator it(editor.TreeView()); *it; ++it) {
        TFilterValuePanel* panel = TFilterFm::NodePanel(*it);
        if (!panel || panel->GetUsage() == fuNotUsed)
            continue;
        const bool choice = panel->Kind() == pkChoice || panel->Kind() == pkManualList;
        if (choice && panel->ColumnName() == "SYMBOL") {
            for (const std::string& item : static_cast<const TChoicePanel&>(*panel).Items()) {
                const auto [country, symbol] = SplitSymbolItem(item);
                request.Symbols.push_back({country, symbol});
            }
        } else {
            request.Criteria.push_back(Criterion(*panel, message));
        }
        if (!message.isEmpty())
            return nullptr;
    }
    return FindStocksRequestValue(request);
}

bool ValidateFilter(const TFilterFm& editor, const QDate& tradeDate) {
    QString message;
    const std::unique_ptr<TXrStruct> request = BuildFindStocksRequest(editor, tradeDate, message);
    if (!request) {
        ShowInformationBox(message);
        return false;
    }
    if (request->GetArray("Columns").Count() == 0) {
        ShowInformationBox(TranslateText(
            QStringLiteral("Please select at least one filter parameter or display column")));
        return false;
    }
    return true;
}

void FillResultsGrid(TFilterFm& editor, const TXrStruct& response,
                     const std::function<void()>& hideProgress) {
    TStringGridEx* grid = editor.ResultsGrid();
    TFindStocksResult result;
    std::exception_ptr failure;
    try {
        ReadFindStocksResult(response, result);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && result.Rows.empty()) {
        grid->hide();
        if (hideProgress)
            hideProgress();
        ShowInformationBox(TranslateText(QStringLiteral(
            "Your filter does not match any stock.\rPlease make your filter less selective.")));
        return;
    }
    if (result.Truncated) {
        if (hideProgress)
            hideProgress();
        ShowInformationBox(TranslateText(QStringLiteral("Please make your filter more selective."
                                                        "\rOnly the first %1 matches will be "
                                                        "displayed."))
                               .arg(static_cast<int>(result.Rows.size())));
    }
    // Whatever was read before a failure is shown: once the column names are
    // known the grid is set in any case.
    if (!result.Rows.empty()) {
        grid->show();
        const int colCount = static_cast<int>(result.ColumnNames.size());
        const int rowCount = static_cast<int>(result.Rows.size());
        std::vector<std::vector<std::string>> table;
        table.reserve(result.Rows.size() + 1);
        std::vector<std::string>& header = table.emplace_back();
        std::vector<int> widths;
        const QFontMetrics metrics(grid->font());
        for (const std::string& name : result.ColumnNames) {
            header.push_back(editor.ColumnCaption(name));
            widths.push_back(name == "INDUSTRY"
                                 ? 100
                                 : metrics.horizontalAdvance(qb::FromAnsi(header.back())) + 5);
        }
        for (std::vector<std::string>& row : result.Rows) {
            for (int i = 0; i < colCount; ++i)
                if (IsDateColumn(result.ColumnNames[std::size_t(i)]))
                    row[std::size_t(i)] = qb::ToAnsi(ResultDateText(row[std::size_t(i)]));
            table.push_back(std::move(row));
        }
        grid->SetRowCount(rowCount + 1);
        grid->SetColCount(colCount);
        grid->SetTable(table);
        for (int i = 0; i < colCount; ++i)
            grid->SetColWidths(i, widths[std::size_t(i)]);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void SearchStocks(TStockServiceClient& service, TFilterFm& editor, const QDate& tradeDate,
                  const TSearchProgress& progress) {
    auto hide = [&] {
        if (progress.Hide)
            progress.Hide();
    };
    std::string token;
    try {
        if (progress.Show)
            progress.Show(TranslateText(QStringLiteral("Sending query to server. Please wait...")));
        token = service.OpenSession();
        if (!token.empty()) {
            TXrArray params;
            params.AddString(token);
            QString message;
            std::unique_ptr<TXrStruct> request = BuildFindStocksRequest(editor, tradeDate, message);
            if (!request)
                throw Exception(qb::ToAnsi(message));
            params.Add(std::move(request));
            std::unique_ptr<TXrValue> result =
                service.CallInThread(StockServiceMethod::FindStocks, params);
            const TXrStruct& response = ResultStruct(result.get(), StockServiceMethod::FindStocks);
            CheckResultError(response);
            FillResultsGrid(editor, response, hide);
        }
    } catch (...) {
        hide();
        if (!token.empty()) {
            try {
                service.CloseSession(token);
            } catch (...) {
            }
        }
        throw;
    }
    hide();
    if (!token.empty()) {
        try {
            service.CloseSession(token);
        } catch (...) {
        }
    }
}

QDate EarliestTradeDate() {
    return QDate(2006, 8, 30);
}
