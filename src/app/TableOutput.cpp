#include "app/TableOutput.h"

#include "results/ResultExport.h"
#include "support/Exception.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"

#include <QFile>

TResultTable TextResultTable(const TTextTable& table) {
    TResultTable result;
    if (table.empty())
        return result;
    result.ColumnNames = table.front();
    result.Captions = table.front();
    result.Rows.assign(table.begin() + 1, table.end());
    return result;
}

void WriteTable(const TResultTable& table, const QString& outputPath, std::FILE* out) {
    if (outputPath.isEmpty()) {
        QFile device;
        if (!device.open(out, QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw Exception(
                qb::ToAnsi(TranslateText(QStringLiteral("Cannot write file \"%1\". %2"))
                               .arg(QStringLiteral("standard output"), device.errorString())));
        WriteCsv(table, device, QStringLiteral("standard output"));
    } else if (outputPath.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) {
        SaveWorkbook(table, outputPath);
    } else {
        SaveCsv(table, outputPath);
    }
}
