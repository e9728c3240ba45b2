#pragma once
// Tables of screening over time written as --search writes its results
// (results/ResultExport): CSV text to a stream or a file, or a workbook
// whose number texts become number cells; files replaced only when the
// whole table was written.
#include "backtest/BacktestTable.h"
#include "results/ResultTable.h"

#include <QString>

#include <cstdio>

// A table of texts whose row 0 holds the captions (the backtest's table), as
// a result table whose column names are those captions.
TResultTable TextResultTable(const TTextTable& table);

// To `out` as CSV when `outputPath` is empty; otherwise to the file, as a
// workbook when its name ends in ".xls" (any case).  Throws Exception
// naming the file.
void WriteTable(const TResultTable& table, const QString& outputPath, std::FILE* out);
