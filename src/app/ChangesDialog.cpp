#include "app/ChangesDialog.h"

#include "app/TableOutput.h"
#include "filter/TFilterFm.h"
#include "filter/TWaitCursor.h"
#include "grid/TStringGridEx.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"
#include "support/ui/ApplicationException.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Tr(const char* text) {
    return TranslateText(QString::fromLatin1(text));
}

} // namespace

TChangesDialog::TChangesDialog(QWidget* parent, TFilterFm& editor, const TScreenChanges& changes,
                               const QDate& since, const QDate& at)
    : QDialog(parent), FEditor(editor) {
    setObjectName(QStringLiteral("ChangesDialog"));
    const QLocale locale;
    setWindowTitle(Tr("Changes from %1 to %2")
                       .arg(locale.toString(since, QLocale::ShortFormat),
                            locale.toString(at, QLocale::ShortFormat)));
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    CountsLbl = new QLabel(Tr("%1 entered, %2 left, %3 stayed.")
                               .arg(changes.Entered)
                               .arg(changes.Left)
                               .arg(changes.Stayed),
                           this);
    CountsLbl->setObjectName(QStringLiteral("CountsLbl"));
    layout->addWidget(CountsLbl);
    for (const auto& [cut, date] :
         {std::pair{changes.EarlierTruncated, since}, std::pair{changes.LaterTruncated, at}})
        if (cut)
            layout->addWidget(new QLabel(Tr("The service cut the results of %1; stocks beyond "
                                            "the cut are not compared.")
                                             .arg(locale.toString(date, QLocale::ShortFormat)),
                                         this));

    Grid = new TStringGridEx(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    const TResultTable result = ResultTable(changes.Table);
    Grid->SetResultTable(result);
    const auto table = result.WithHeader();
    const QFontMetrics metrics(Grid->font());
    // Wide enough for the caption and every cell.
    for (std::size_t i = 0; i < table.front().size(); ++i) {
        int width = 0;
        for (const auto& row : table)
            if (i < row.size())
                width = std::max(width, metrics.horizontalAdvance(qb::FromAnsi(row[i])));
        Grid->SetColWidths(int(i), width + 12);
    }
    layout->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    ExportExcelBtn = new QPushButton(Tr("Export to Excel"), this);
    ExportExcelBtn->setObjectName(QStringLiteral("ExportExcelBtn"));
    ExportTextBtn = new QPushButton(Tr("Export to CVS Text"), this);
    ExportTextBtn->setObjectName(QStringLiteral("ExportTextBtn"));
    auto* close = new QPushButton(Tr("Close"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(ExportExcelBtn);
    buttons->addWidget(ExportTextBtn);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(ExportExcelBtn, &QPushButton::clicked, this,
            qb::Guarded([this] { ExportToExcelClick(); }));
    connect(ExportTextBtn, &QPushButton::clicked, this,
            qb::Guarded([this] { ExportToTextClick(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TChangesDialog::Export(bool excel) {
    QString fileName;
    if (!FEditor.AskExportFileName(excel ? Tr("Export to Excel") : Tr("Export to CVS Text"),
                                   excel ? Tr("Excel files|*.xls") : Tr("CSV text files|*.csv"),
                                   excel ? QStringLiteral(".xls") : QStringLiteral(".csv"),
                                   fileName))
        return;
    TWaitCursor wait;
    if (excel)
        Grid->SaveAsExcel(fileName);
    else
        Grid->SaveToCsv(fileName, ',', '"');
}

void TChangesDialog::ExportToExcelClick() {
    Export(true);
}

void TChangesDialog::ExportToTextClick() {
    Export(false);
}
