#include "app/TableOutput.h"

#include "app/SearchRequest.h"
#include "grid/CsvText.h"
#include "grid/ExcelExport.h"
#include "model/FieldCatalogue.h"
#include "support/Exception.h"
#include "support/ReplaceFile.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

[[noreturn]] void FileError(const char* format, const QString& fileName, const QString& reason) {
    throw Exception(qb::ToAnsi(TranslateText(QString::fromLatin1(format)).arg(fileName, reason)));
}

} // namespace

std::string TableCsvText(const TTextTable& table) {
    std::string text;
    for (const auto& row : table) {
        text += CsvLine(row, ',', '"');
        text += "\r\n";
    }
    return text;
}

void WriteTable(const TTextTable& table, const QString& outputPath, std::FILE* out) {
    if (outputPath.isEmpty()) {
        const std::string text = TableCsvText(table);
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
            FileError("Cannot write file \"%1\". %2", QStringLiteral("standard output"),
                      QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const bool excel = outputPath.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
    qb::ReplaceFile(outputPath, [&](const QString& path) {
        if (excel) {
            qb::SaveAsExcel(table, std::filesystem::path(QFile::encodeName(path).toStdString()));
            return;
        }
        const std::string text = TableCsvText(table);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FileError("Cannot create file \"%1\". %2", path, file.errorString());
        if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
            FileError("Cannot write file \"%1\". %2", path, file.errorString());
    });
}

TTextTable ResultTextTable(const TFindStocksResult& result) {
    TTextTable table;
    auto& captions = table.emplace_back();
    for (const auto& name : result.ColumnNames)
        captions.push_back(ColumnCaption(name));
    for (const auto& row : result.Rows) {
        auto& cells = table.emplace_back(row);
        for (std::size_t i = 0; i < cells.size() && i < result.ColumnNames.size(); ++i)
            if (IsDateColumn(result.ColumnNames[i]))
                cells[i] = qb::ToAnsi(ResultDateText(cells[i]));
    }
    return table;
}
