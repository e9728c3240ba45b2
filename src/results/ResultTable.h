#pragma once
// The results of a search as they are shown and exported: per column the
// result column's name and its header caption, per stock one row of display
// texts (the dates of the catalogue's date fields in the user's short date
// format, every other cell as the service sent it).  Windows-1252 texts.
#include "protocol/FindStocks.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

struct TResultTable {
    std::vector<std::string> ColumnNames;
    std::vector<std::string> Captions;          // ColumnCaption of each name
    std::vector<std::vector<std::string>> Rows; // as wide as the captions

    // The column of a name, without regard to case; -1 when there is none.
    int ColumnOf(std::string_view name) const;
    // The captions, then the rows: the lines the exports write.
    std::vector<std::vector<std::string>> WithHeader() const;

    friend bool operator==(const TResultTable&, const TResultTable&) = default;
};

TResultTable ResultTable(const TFindStocksResult& result);

// A date cell ("yyyy-mm-dd") in the user's short date format; a text that is
// not such a date, the empty one included, as it came.
QString ResultDateText(const std::string& text);
