#include "filter/TDateRangePanel.h"

#include "filter/TDatePicker.h"
#include "support/TranslateText.h"

TDateRangePanel::TDateRangePanel(const TPanelArgs& args)
    : TFilterValuePanel(args, NarrowColumnWidth) {
    QWidget* column = LeftColumn();
    const TFieldDef& field = Def();
    AddColumnLabel(TranslateText(QStringLiteral("Minimum")), 112);
    FMinPicker = new TDatePicker(field.LowerDate, field.UpperDate, column);
    FMinPicker->setGeometry(6, 128, 185, 22);
    AddColumnLabel(TranslateText(QStringLiteral("Maximum")), 158);
    FMaxPicker = new TDatePicker(field.LowerDate, field.UpperDate, column);
    FMaxPicker->setGeometry(6, 173, 185, 22);

    connect(FMinPicker, &TDatePicker::DateTimeChanged, this, [this](const QDateTime& value) {
        if (!Showing())
            Filter().SetMinimumDate(Field(), value);
    });
    connect(FMaxPicker, &TDatePicker::DateTimeChanged, this, [this](const QDateTime& value) {
        if (!Showing())
            Filter().SetMaximumDate(Field(), value);
    });
    ShowField();
}

void TDateRangePanel::EnableControls(TFilterUsage usage) {
    TFilterValuePanel::EnableControls(usage);
    FMinPicker->setEnabled(usage == fuUseFilter);
    FMaxPicker->setEnabled(usage == fuUseFilter);
}

void TDateRangePanel::ShowValue() {
    const TDateRangeValue& dates = Filter().ValueAs<TDateRangeValue>(Field());
    if (FMinPicker->DateTime() != dates.Minimum)
        FMinPicker->SetDateTime(dates.Minimum);
    if (FMaxPicker->DateTime() != dates.Maximum)
        FMaxPicker->SetDateTime(dates.Maximum);
}

QDateTime TDateRangePanel::Minimum() const {
    return Filter().ValueAs<TDateRangeValue>(Field()).Minimum;
}
QDateTime TDateRangePanel::Maximum() const {
    return Filter().ValueAs<TDateRangeValue>(Field()).Maximum;
}
void TDateRangePanel::SetMinimum(const QDateTime& value) {
    Filter().SetMinimumDate(Field(), value);
}
void TDateRangePanel::SetMaximum(const QDateTime& value) {
    Filter().SetMaximumDate(Field(), value);
}
