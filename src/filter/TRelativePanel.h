#pragma once
#include "filter/TFilterValuePanel.h"

class QLabel;
class TNumEdit;

// A percentage above or below the field's reference field.
class TRelativePanel : public TFilterValuePanel {
    Q_OBJECT
public:
    explicit TRelativePanel(const TPanelArgs& args);

    void EnableControls(TFilterUsage usage) override;

    // Bounded to 0 .. TRelativeValue::MaxPercentage.
    double Percentage() const;
    void SetPercentage(double value);
    const std::string& RelativeColumn() const { return Def().RelativeColumn; }
    bool HigherThan() const { return Def().HigherThan; }

    TNumEdit* PercentEdit() const { return FPercentEdit; }
    QLabel* RelativeLabel() const { return FRelativeLabel; }

protected:
    void ShowValue() override;

private:
    TNumEdit* FPercentEdit;
    QLabel* FRelativeLabel;
};
