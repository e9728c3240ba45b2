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

void WriteCsv(const TResultTable& table, QIODevice& device, const QString& deviceName,
              char separator, char quote, const TExportProgress& progress) {
    const int rowCount = static_cast<int>(table.Rows.size()) + 1;
    auto notify = [&](int row) {
        if (progress)
            progress(row, rowCount);
    };
    notify(0);
    std::string text;
    for (int r = 0; r < rowCount; ++r) {
        notify(r);
        text += CsvLine(r == 0 ? table.Captions : table.Rows[static_cast<std::size_t>(r - 1)],
                        separator, quote);
        text += "\r\n";
    }
    notify(rowCount);
    if (device.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size()))
        FileError("Cannot write file \"%1\". %2", deviceName, device.errorString());
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && !file->flush())
        FileError("Cannot write file \"%1\". %2", deviceName, file->errorString());
}

void SaveCsv(const TResultTable& table, const QString& path, char separator, char quote,
             const TExportProgress& progress) {
    qb::ReplaceFile(path, [&](const QString& scratch) {
        QFile file(scratch);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FileError("Cannot create file \"%1\". %2", path, file.errorString());
        WriteCsv(table, file, path, separator, quote, progress);
    });
}

void SaveWorkbook(const TResultTable& table, const QString& path, const TExportProgress& progress) {
    qb::ReplaceFile(path, [&](const QString& scratch) {
        // The file's real name: Windows-1252 cannot spell every name a user picks.
        qb::SaveAsExcel(table.WithHeader(), QFile::encodeName(scratch).toStdString(), progress);
    });
}
