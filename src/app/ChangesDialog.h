#pragma once
// What changed in a tab's results between an earlier date and the tool bar's
// trade date: the entered and left stocks with the "Change" column, shown as
// the results grid shows a search and exportable like it.
#include "backtest/ScreenChanges.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;
class TFilterFm;
class TStringGridEx;

class TChangesDialog : public QDialog {
    Q_OBJECT
public:
    // `editor`: the tab compared; its export dialogs are used.
    TChangesDialog(QWidget* parent, TFilterFm& editor, const TScreenChanges& changes,
                   const QDate& since, const QDate& at);

    QLabel* CountsLbl;
    TStringGridEx* Grid;
    QPushButton* ExportExcelBtn;
    QPushButton* ExportTextBtn;

    void ExportToExcelClick();
    void ExportToTextClick();

private:
    void Export(bool excel);

    TFilterFm& FEditor;
};
