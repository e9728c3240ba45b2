#pragma once
// The values of one field's criterion: one type per criterion kind, held in
// TCriterionValue, whose alternatives stand in TPanelKind order.  Each type
// keeps its kind's rules: numbers out of the field's bounds become the nearer
// bound, dates out of them are refused, choices are made among the field's
// fixed items.
#include "model/FieldCatalogue.h"

#include <QDateTime>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct TRangeValue {
    static constexpr TPanelKind Kind = pkRange;
    double Minimum = 0;
    double Maximum = 0;

    // Out of the field's bounds: the nearer bound; NaN: the lower bound.
    static double Bounded(double value, const TFieldDef& field);

    friend bool operator==(const TRangeValue&, const TRangeValue&) = default;
};

// The reference column and the direction are the field's own (TFieldDef).
struct TRelativeValue {
    static constexpr TPanelKind Kind = pkRelative;
    static constexpr double MaxPercentage = 100000;
    double Percentage = 0;

    // Into 0 .. MaxPercentage; NaN: 0.
    static double Bounded(double value);

    friend bool operator==(const TRelativeValue&, const TRelativeValue&) = default;
};

// The field's items, fixed when the filter is made, and which are selected.
struct TChoiceValue {
    static constexpr TPanelKind Kind = pkChoice;
    std::vector<std::string> Items;
    std::vector<bool> Selected; // one per item

    // The first item equal to `text` without regard to case, or -1.
    int IndexOf(std::string_view text) const;
    std::vector<std::string> SelectedItems() const; // in list order

    friend bool operator==(const TChoiceValue&, const TChoiceValue&) = default;
};

// Items typed by the user, in the order they were added.
struct TManualListValue {
    static constexpr TPanelKind Kind = pkManualList;
    std::vector<std::string> Items;

    int IndexOf(std::string_view text) const; // without regard to case, or -1

    friend bool operator==(const TManualListValue&, const TManualListValue&) = default;
};

// Date-times whose time of day carries no meaning: it is the moment the
// filter was made, kept when a date is chosen, and written to filter files.
struct TDateRangeValue {
    static constexpr TPanelKind Kind = pkDateRange;
    QDateTime Minimum;
    QDateTime Maximum;

    // `value` with midnight for a missing time.  Throws Exception for a date
    // outside the field's bounds: "Date is less than minimum of %s" or "Date
    // exceeds maximum of %s", the bound in the user's short date format with
    // a four-digit year.
    static QDateTime Checked(const QDateTime& value, const TFieldDef& field);

    friend bool operator==(const TDateRangeValue&, const TDateRangeValue&) = default;
};

using TCriterionValue =
    std::variant<TRangeValue, TRelativeValue, TChoiceValue, TManualListValue, TDateRangeValue>;

// The values of a new filter: the bounds, the default percentage, no choice,
// no item, the date bounds at `timeOfDay`.
TCriterionValue DefaultValue(const TFieldDef& field, QTime timeOfDay);

inline TPanelKind KindOf(const TCriterionValue& value) {
    return static_cast<TPanelKind>(value.index());
}

// The short date format with a four-digit year, as dates are shown and the
// date bounds named in messages.
QString ShortDateFormat();
