#pragma once
// The exports of a result table, the same for the window and the command
// line: the captions first, then one line or row per stock, in the table's
// order.  A file is written through one atomic writer (qb::ReplaceFile): a
// failure leaves the file it was to replace.
#include "results/ResultTable.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QIODevice;

// (row, rowCount) before each line or row, and (rowCount, rowCount) at the
// end; the captions count as row 0.
using TExportProgress = std::function<void(int row, int rowCount)>;

// Lines given one at a time, row 0 the captions, as a grid holds them; the
// reference stays good until the next call.
using TCsvRowSource = std::function<const std::vector<std::string>&(int row)>;

// CSV text: cells joined by `separator` (CsvLine), CR LF after each line,
// Windows-1252 bytes.  A device that takes less than it is given fails with
// "Cannot write file \"<deviceName>\". <reason>".
void WriteCsv(const TResultTable& table, QIODevice& device, const QString& deviceName,
              char separator = ',', char quote = '"', const TExportProgress& progress = {});
void SaveCsv(const TResultTable& table, const QString& path, char separator = ',', char quote = '"',
             const TExportProgress& progress = {});

// The same for `rowCount` lines from `row`.
void WriteCsv(int rowCount, const TCsvRowSource& row, QIODevice& device, const QString& deviceName,
              char separator = ',', char quote = '"', const TExportProgress& progress = {});
void SaveCsv(int rowCount, const TCsvRowSource& row, const QString& path, char separator = ',',
             char quote = '"', const TExportProgress& progress = {});

// A workbook (ExcelExport.h): number texts become number cells.
void SaveWorkbook(const TResultTable& table, const QString& path,
                  const TExportProgress& progress = {});
