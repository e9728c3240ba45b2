#pragma once
// A filter: per catalogue field its usage and its criterion value, plus the
// view state a filter file keeps (which categories are open, which field is
// selected) and whether it changed since it was made, loaded or saved.
// Without widgets: the editor shows and edits it, the file functions and the
// request builder read and set it.
//
// Every change of a usage or a value sets Modified and is announced
// (UsageChanged, ValueChanged); setting a usage sets Modified even when it
// stays the same, as a click on the usage group does.  The view state is
// announced (ViewStateChanged) but is no change of the filter.  Within a
// batch nothing is announced one by one; the outermost batch ends with
// Reset, also when it ends by an exception.
#include "model/CriterionValue.h"
#include "model/FieldCatalogue.h"
#include "support/Exception.h"

#include <QObject>
#include <QTime>

#include <string>
#include <string_view>
#include <vector>

class TFilterModel : public QObject {
    Q_OBJECT
public:
    // The catalogue's fields for a new filter (TFieldCatalogue::ForEditor:
    // INDUSTRY's values as the settings file holds them now), none used, at
    // their defaults; date values hold the time of day `created`.
    explicit TFilterModel(QTime created = CurrentTimeOfDay());
    TFilterModel(std::vector<TFieldDef> fields, QTime created);

    // Now, in whole seconds: the time of day a new filter's dates hold.
    static QTime CurrentTimeOfDay();

    // Fields in tree order (a category's fields follow each other).
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    const TFieldDef& Field(int field) const;
    // Column names compare without regard to case; -1 when unknown.
    int IndexOf(std::string_view columnName) const;

    TFilterUsage Usage(int field) const;
    const TCriterionValue& Value(int field) const;
    // The value as its kind; another kind is refused ("Invalid class typecast").
    template <class T> const T& ValueAs(int field) const;

    void SetUsage(int field, TFilterUsage usage);
    // Range fields.  Values become the nearer bound.
    void SetMinimum(int field, double value);
    void SetMaximum(int field, double value);
    // Relative fields: 0 .. TRelativeValue::MaxPercentage.
    void SetPercentage(int field, double value);
    // Date-range fields: dates outside the bounds throw, the value stays.
    void SetMinimumDate(int field, const QDateTime& value);
    void SetMaximumDate(int field, const QDateTime& value);
    // Choice fields.
    void SetSelected(int field, int item, bool selected);
    void SetSelection(int field, const std::vector<bool>& selected);
    // Selects the first item equal to `text` without regard to case; false
    // when there is none.
    bool SelectItem(int field, std::string_view text);
    // Manual-list fields: items as given, no checks.
    void AppendItem(int field, std::string text);
    void RemoveItem(int field, int index);

    // Categories by their index in TFieldCatalogue::Categories().
    bool CategoryExpanded(int category) const;
    void SetCategoryExpanded(int category, bool expanded);
    // The selected field, -1 for none (or a category).
    int SelectedField() const { return FSelectedField; }
    void SetSelectedField(int field);

    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }

    // Changes made while it lives are announced together by Reset.
    class TBatch {
    public:
        explicit TBatch(TFilterModel& model);
        ~TBatch();
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;

    private:
        TFilterModel& FModel;
    };

signals:
    void UsageChanged(int field);
    void ValueChanged(int field);
    // Open categories or the selected field.
    void ViewStateChanged();
    // After a batch: anything may have changed.
    void Reset();

private:
    struct TFieldState {
        TFilterUsage Usage = fuNotUsed;
        TCriterionValue Value;
    };
    template <class T> T& Editable(int field);
    void ValueEdited(int field);
    void CheckField(int field) const;

    std::vector<TFieldDef> FFields;
    std::vector<TFieldState> FStates;
    std::vector<bool> FCategoryExpanded;
    int FSelectedField = -1;
    bool FModified = false;
    int FBatchDepth = 0;
};

template <class T> const T& TFilterModel::ValueAs(int field) const {
    const T* value = std::get_if<T>(&Value(field));
    if (!value)
        throw Exception("Invalid class typecast");
    return *value;
}
