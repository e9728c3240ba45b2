#include "results/ResultExport.h"

#include "results/CsvText.h"
#include "results/ExcelExport.h"
#include "support/Exception.h"
#include "support/ReplaceFile.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"

#include <QFile>

namespace {

[[noreturn]] void FileError(const char* format, const QString& name, const QString& reason) {
    throw Exception(qb::ToAnsi(TranslateText(QString::fromLatin1(format)).arg(name, reason)));
}

} // namespace

void WriteCsv(int rowCount, const TCsvRowSource& row, QIODevice& device, const QString& deviceName,
              char separator, char quote, const TExportProgress& progress) {
    auto notify = [&](int position) {
        if (progress)
            progress(position, rowCount);
    };
    notify(0);
    std::string text;
    for (int r = 0; r < rowCount; ++r) {
        notify(r);
        text += CsvLine(row(r), separator, quote);
        text += "\r\n";
    }
    notify(rowCount);
    if (device.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size()))
        FileError("Cannot write file \"%1\". %2", deviceName, device.errorString());
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && !file->flush())
        FileError("Cannot write file \"%1\". %2", deviceName, file->errorString());
}

void SaveCsv(int rowCount, const TCsvRowSource& row, const QString& path, char separator,
             char quote, const TExportProgress& progress) {
    qb::ReplaceFile(path, [&](const QString& scratch) {
        QFile file(scratch);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FileError("Cannot create file \"%1\". %2", path, file.errorString());
        WriteCsv(rowCount, row, file, path, separator, quote, progress);
    });
}

namespace {

TCsvRowSource RowsOf(const TResultTable& table) {
    return [&table](int row) -> const std::vector<std::string>& {
        return row == 0 ? table.Captions : table.Rows[static_cast<std::size_t>(row - 1)];
    };
}

} // namespace

void WriteCsv(const TResultTable& table, QIODevice& device, const QString& deviceName,
              char separator, char quote, const TExportProgress& progress) {
    WriteCsv(static_cast<int>(table.Rows.size()) + 1, RowsOf(table), device, deviceName, separator,
             quote, progress);
}

void SaveCsv(const TResultTable& table, const QString& path, char separator, char quote,
             const TExportProgress& progress) {
    SaveCsv(static_cast<int>(table.Rows.size()) + 1, RowsOf(table), path, separator, quote,
            progress);
}

void SaveWorkbook(const TResultTable& table, const QString& path, const TExportProgress& progress) {
    qb::ReplaceFile(path, [&](const QString& scratch) {
        // The file's real name: Windows-1252 cannot spell every name a user picks.
        qb::SaveAsExcel(table.WithHeader(), QFile::encodeName(scratch).toStdString(), progress);
    });
}
