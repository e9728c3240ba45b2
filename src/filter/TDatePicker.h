#pragma once
// A date control bounded to [MinDate, MaxDate] that holds a date-time: the
// time of day it is given is kept when a date is chosen.  Only the date
// carries meaning.
#include <QDateEdit>
#include <QDateTime>

class TDatePicker : public QDateEdit {
    Q_OBJECT
public:
    TDatePicker(QDate minDate, QDate maxDate, QWidget* parent = nullptr);

    QDateTime DateTime() const;
    // The date (within the bounds) and the time of day to hold.
    void SetDateTime(const QDateTime& value);
    // Sets the date and keeps the held time of day.
    void SetDate(QDate value);
    QTime TimeOfDay() const { return FTime; }

signals:
    // On every change of the date or the time held.
    void DateTimeChanged(const QDateTime& value);

private:
    QTime FTime{0, 0};
};
