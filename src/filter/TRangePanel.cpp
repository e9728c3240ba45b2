#include "filter/TRangePanel.h"

#include "filter/TNumEdit.h"
#include "support/TranslateText.h"

TRangePanel::TRangePanel(const TPanelArgs& args) : TFilterValuePanel(args, NarrowColumnWidth) {
    QWidget* column = LeftColumn();
    const TFieldDef& field = Def();
    AddColumnLabel(TranslateText(QStringLiteral("Minimum")), 112);
    FMinEdit = new TNumEdit(field.LowerBound, field.UpperBound, column);
    FMinEdit->setGeometry(6, 128, 185, 22);
    AddColumnLabel(TranslateText(QStringLiteral("Maximum")), 158);
    FMaxEdit = new TNumEdit(field.LowerBound, field.UpperBound, column);
    FMaxEdit->setGeometry(6, 173, 185, 22);

    connect(FMinEdit, &TNumEdit::ValueChanged, this, [this](double value) {
        if (!Showing())
            Filter().SetMinimum(Field(), value);
    });
    connect(FMaxEdit, &TNumEdit::ValueChanged, this, [this](double value) {
        if (!Showing())
            Filter().SetMaximum(Field(), value);
    });
    ShowField();
}

void TRangePanel::EnableControls(TFilterUsage usage) {
    TFilterValuePanel::EnableControls(usage);
    FMinEdit->setEnabled(usage == fuUseFilter);
    FMaxEdit->setEnabled(usage == fuUseFilter);
}

void TRangePanel::ShowValue() {
    const TRangeValue& range = Filter().ValueAs<TRangeValue>(Field());
    // An edit that holds the value already keeps the text being typed.
    if (FMinEdit->Value() != range.Minimum)
        FMinEdit->SetValue(range.Minimum);
    if (FMaxEdit->Value() != range.Maximum)
        FMaxEdit->SetValue(range.Maximum);
}

double TRangePanel::Minimum() const {
    return Filter().ValueAs<TRangeValue>(Field()).Minimum;
}
double TRangePanel::Maximum() const {
    return Filter().ValueAs<TRangeValue>(Field()).Maximum;
}
void TRangePanel::SetMinimum(double value) {
    Filter().SetMinimum(Field(), value);
}
void TRangePanel::SetMaximum(double value) {
    Filter().SetMaximum(Field(), value);
}
