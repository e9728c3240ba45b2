#pragma once
// A table of texts (row 0 the captions, Windows-1252) written as the results
// grid exports it: CSV lines with CR LF, or a workbook whose number texts
// become number cells.
#include "backtest/BacktestTable.h"

#include <QString>

#include <cstdio>

// The CSV text of `table`: cells separated by ",", a cell holding it quoted.
std::string TableCsvText(const TTextTable& table);

// To `out` as CSV when `outputPath` is empty; otherwise replaces the file
// once the whole table is written beside it, as a workbook when its name
// ends in ".xls" (any case).  Throws Exception naming the file.
void WriteTable(const TTextTable& table, const QString& outputPath, std::FILE* out);

// The answer of a search as the results grid shows it: captions of the
// columns, date columns in the user's short date format.
TTextTable ResultTextTable(const TFindStocksResult& result);
