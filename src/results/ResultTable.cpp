#include "results/ResultTable.h"

#include "model/FieldCatalogue.h"
#include "support/DayNumbers.h"
#include "support/IniFile.h"
#include "support/Win1252.h"

#include <QLocale>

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

int TResultTable::ColumnOf(std::string_view name) const {
    for (std::size_t i = 0; i < ColumnNames.size(); ++i)
        if (qb::TIniFile::SameText(ColumnNames[i], name))
            return static_cast<int>(i);
    return -1;
}

std::vector<std::vector<std::string>> TResultTable::WithHeader() const {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(Rows.size() + 1);
    rows.push_back(Captions);
    rows.insert(rows.end(), Rows.begin(), Rows.end());
    return rows;
}

TResultTable ResultTable(const TFindStocksResult& result) {
    TResultTable table;
    table.ColumnNames = result.ColumnNames;
    table.Captions.reserve(result.ColumnNames.size());
    std::vector<std::size_t> dateColumns;
    for (std::size_t i = 0; i < result.ColumnNames.size(); ++i) {
        table.Captions.push_back(ColumnCaption(result.ColumnNames[i]));
        if (IsDateColumn(result.ColumnNames[i]))
            dateColumns.push_back(i);
    }
    table.Rows = result.Rows;
    for (std::vector<std::string>& row : table.Rows) {
        row.resize(table.Captions.size());
        for (std::size_t i : dateColumns)
            row[i] = qb::ToAnsi(ResultDateText(row[i]));
    }
    return table;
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
