#include "app/SearchRequest.h"

#include "app/StockService.h"
#include "filter/TFilterFm.h"
#include "grid/TStringGridEx.h"
#include "model/FieldCatalogue.h"
#include "model/FilterModel.h"
#include "model/FilterRequest.h"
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

#include <vector>

namespace {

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

bool ValidateFilter(const TFilterModel& filter, const QDate& tradeDate) {
    const TFilterRequest check = CheckFilter(filter, tradeDate);
    if (!check.Request)
        ShowInformationBox(qb::FromAnsi(check.Message));
    return check.Request.has_value();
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
            header.push_back(ColumnCaption(name));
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
            const TFilterRequest built = BuildFindStocksRequest(editor.Filter(), tradeDate);
            if (!built.Request)
                throw Exception(built.Message);
            params.Add(FindStocksRequestValue(*built.Request));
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
