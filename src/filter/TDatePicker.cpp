#include "filter/TDatePicker.h"

#include "model/CriterionValue.h"

TDatePicker::TDatePicker(QDate minDate, QDate maxDate, QWidget* parent) : QDateEdit(parent) {
    setDateRange(minDate, maxDate);
    // The year always in four digits, so every year of the range shows.
    setDisplayFormat(ShortDateFormat());
    setCalendarPopup(true);
    setDate(minDate);
    connect(this, &QDateEdit::dateChanged, this,
            [this](QDate) { emit DateTimeChanged(DateTime()); });
}

QDateTime TDatePicker::DateTime() const {
    return QDateTime(date(), FTime);
}

void TDatePicker::SetDateTime(const QDateTime& value) {
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    if (time != FTime && value.date() == date()) {
        FTime = time;
        emit DateTimeChanged(DateTime());
        return;
    }
    FTime = time;
    setDate(value.date());
}

void TDatePicker::SetDate(QDate value) {
    setDate(value);
}
