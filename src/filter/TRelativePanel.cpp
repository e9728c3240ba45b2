#include "filter/TRelativePanel.h"

#include "filter/TNumEdit.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"

#include <QLabel>

TRelativePanel::TRelativePanel(const TPanelArgs& args)
    : TFilterValuePanel(args, NarrowColumnWidth) {
    QWidget* column = LeftColumn();
    QString format =
        HigherThan() ? QStringLiteral("Higher than %s by") : QStringLiteral("Lower than %s by");
    const QString reference = TranslateText(qb::FromAnsi(Def().RelativeCaption));
    FRelativeLabel = new QLabel(format.replace(QLatin1String("%s"), reference), column);
    FRelativeLabel->setFont(LabelFont());
    FRelativeLabel->setGeometry(6, 110, 180, FRelativeLabel->sizeHint().height());

    FPercentEdit = new TNumEdit(0, TRelativeValue::MaxPercentage, column);
    FPercentEdit->setGeometry(6, 130, 105, 22);
    auto* percentLabel = new QLabel(TranslateText(QStringLiteral("Percent")).toLower(), column);
    percentLabel->setFont(LabelFont());
    percentLabel->adjustSize();
    // Centred on the edit's text line.
    percentLabel->move(FPercentEdit->geometry().right() + 1 + 8,
                       130 + (FPercentEdit->height() - percentLabel->height()) / 2);

    connect(FPercentEdit, &TNumEdit::ValueChanged, this, [this](double value) {
        if (!Showing())
            Filter().SetPercentage(Field(), value);
    });
    ShowField();
}

void TRelativePanel::EnableControls(TFilterUsage usage) {
    TFilterValuePanel::EnableControls(usage);
    FPercentEdit->setEnabled(usage == fuUseFilter);
}

void TRelativePanel::ShowValue() {
    const double percentage = Percentage();
    if (FPercentEdit->Value() != percentage)
        FPercentEdit->SetValue(percentage);
}

double TRelativePanel::Percentage() const {
    return Filter().ValueAs<TRelativeValue>(Field()).Percentage;
}
void TRelativePanel::SetPercentage(double value) {
    Filter().SetPercentage(Field(), value);
}
