#pragma once
#include "filter/TFilterValuePanel.h"

#include <QDateTime>

class TDatePicker;

// A date range.  The values are date-times whose time of day carries no
// meaning (TDateRangeValue).
class TDateRangePanel : public TFilterValuePanel {
    Q_OBJECT
public:
    explicit TDateRangePanel(const TPanelArgs& args);

    void EnableControls(TFilterUsage usage) override;

    QDateTime Minimum() const;
    QDateTime Maximum() const;
    // Throw Exception for a date outside the bounds ("Date is less than
    // minimum of %s", "Date exceeds maximum of %s"); the value is unchanged.
    void SetMinimum(const QDateTime& value);
    void SetMaximum(const QDateTime& value);

    TDatePicker* MinDatePicker() const { return FMinPicker; }
    TDatePicker* MaxDatePicker() const { return FMaxPicker; }

protected:
    void ShowValue() override;

private:
    TDatePicker* FMinPicker;
    TDatePicker* FMaxPicker;
};
