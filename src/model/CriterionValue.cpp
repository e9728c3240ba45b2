#include "model/CriterionValue.h"

#include "support/Exception.h"
#include "support/Win1252.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

template <class T> constexpr bool InKindOrder() {
    return std::is_same_v<std::variant_alternative_t<T::Kind, TCriterionValue>, T>;
}
static_assert(InKindOrder<TRangeValue>() && InKindOrder<TRelativeValue>() &&
              InKindOrder<TChoiceValue>() && InKindOrder<TManualListValue>() &&
              InKindOrder<TDateRangeValue>());

int IndexIn(const std::vector<std::string>& items, std::string_view text) {
    const QString wanted = qb::FromAnsi(text);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (qb::FromAnsi(items[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QString BoundText(QDate date) {
    return QLocale().toString(date, ShortDateFormat());
}

} // namespace

double TRangeValue::Bounded(double value, const TFieldDef& field) {
    if (std::isnan(value))
        return field.LowerBound;
    return std::clamp(value, field.LowerBound, field.UpperBound);
}

double TRelativeValue::Bounded(double value) {
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, MaxPercentage);
}

int TChoiceValue::IndexOf(std::string_view text) const {
    return IndexIn(Items, text);
}

std::vector<std::string> TChoiceValue::SelectedItems() const {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Selected[i])
            result.push_back(Items[i]);
    return result;
}

int TManualListValue::IndexOf(std::string_view text) const {
    return IndexIn(Items, text);
}

QDateTime TDateRangeValue::Checked(const QDateTime& value, const TFieldDef& field) {
    const QDate date = value.date();
    if (!date.isValid() || date < field.LowerDate)
        throw Exception(qb::ToAnsi(
            QStringLiteral("Date is less than minimum of %1").arg(BoundText(field.LowerDate))));
    if (date > field.UpperDate)
        throw Exception(qb::ToAnsi(
            QStringLiteral("Date exceeds maximum of %1").arg(BoundText(field.UpperDate))));
    return QDateTime(date, value.time().isValid() ? value.time() : QTime(0, 0));
}

TCriterionValue DefaultValue(const TFieldDef& field, QTime timeOfDay) {
    switch (field.Kind) {
    case pkRange:
        return TRangeValue{field.LowerBound, field.UpperBound};
    case pkRelative:
        return TRelativeValue{TRelativeValue::Bounded(field.DefaultPercentage)};
    case pkChoice:
        return TChoiceValue{field.ChoiceValues, std::vector<bool>(field.ChoiceValues.size())};
    case pkManualList:
        return TManualListValue{};
    case pkDateRange:
        return TDateRangeValue{QDateTime(field.LowerDate, timeOfDay),
                               QDateTime(field.UpperDate, timeOfDay)};
    }
    return TRangeValue{};
}

QString ShortDateFormat() {
    // "1/1/00" would read as the year 2000.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}
