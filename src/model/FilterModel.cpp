#include "model/FilterModel.h"

#include "support/IniFile.h"
#include "support/Require.h"

#include <utility>

TFilterModel::TFilterModel(QTime created) : TFilterModel(TFieldCatalogue::ForEditor(), created) {}

TFilterModel::TFilterModel(std::vector<TFieldDef> fields, QTime created)
    : FFields(std::move(fields)), FCategoryExpanded(TFieldCatalogue::Categories().size()) {
    FStates.reserve(FFields.size());
    for (const TFieldDef& field : FFields)
        FStates.push_back({fuNotUsed, DefaultValue(field, created)});
}

QTime TFilterModel::CurrentTimeOfDay() {
    const QTime now = QTime::currentTime();
    return QTime(now.hour(), now.minute(), now.second());
}

void TFilterModel::CheckField(int field) const {
    Require(field >= 0 && field < FieldCount(), "Field index out of range");
}

const TFieldDef& TFilterModel::Field(int field) const {
    CheckField(field);
    return FFields[static_cast<std::size_t>(field)];
}

int TFilterModel::IndexOf(std::string_view columnName) const {
    for (std::size_t i = 0; i < FFields.size(); ++i)
        if (qb::TIniFile::SameText(FFields[i].ColumnName, columnName))
            return static_cast<int>(i);
    return -1;
}

TFilterUsage TFilterModel::Usage(int field) const {
    CheckField(field);
    return FStates[static_cast<std::size_t>(field)].Usage;
}

const TCriterionValue& TFilterModel::Value(int field) const {
    CheckField(field);
    return FStates[static_cast<std::size_t>(field)].Value;
}

template <class T> T& TFilterModel::Editable(int field) {
    CheckField(field);
    T* value = std::get_if<T>(&FStates[static_cast<std::size_t>(field)].Value);
    if (!value)
        throw Exception("Invalid class typecast");
    return *value;
}

void TFilterModel::ValueEdited(int field) {
    FModified = true;
    if (FBatchDepth == 0)
        emit ValueChanged(field);
}

void TFilterModel::SetUsage(int field, TFilterUsage usage) {
    CheckField(field);
    FModified = true;
    TFilterUsage& current = FStates[static_cast<std::size_t>(field)].Usage;
    if (current == usage)
        return;
    current = usage;
    if (FBatchDepth == 0)
        emit UsageChanged(field);
}

void TFilterModel::SetMinimum(int field, double value) {
    auto& range = Editable<TRangeValue>(field);
    const double bounded = TRangeValue::Bounded(value, Field(field));
    if (bounded == range.Minimum)
        return;
    range.Minimum = bounded;
    ValueEdited(field);
}

void TFilterModel::SetMaximum(int field, double value) {
    auto& range = Editable<TRangeValue>(field);
    const double bounded = TRangeValue::Bounded(value, Field(field));
    if (bounded == range.Maximum)
        return;
    range.Maximum = bounded;
    ValueEdited(field);
}

void TFilterModel::SetPercentage(int field, double value) {
    auto& relative = Editable<TRelativeValue>(field);
    const double bounded = TRelativeValue::Bounded(value);
    if (bounded == relative.Percentage)
        return;
    relative.Percentage = bounded;
    ValueEdited(field);
}

void TFilterModel::SetMinimumDate(int field, const QDateTime& value) {
    auto& dates = Editable<TDateRangeValue>(field);
    const QDateTime checked = TDateRangeValue::Checked(value, Field(field));
    if (checked == dates.Minimum)
        return;
    dates.Minimum = checked;
    ValueEdited(field);
}

void TFilterModel::SetMaximumDate(int field, const QDateTime& value) {
    auto& dates = Editable<TDateRangeValue>(field);
    const QDateTime checked = TDateRangeValue::Checked(value, Field(field));
    if (checked == dates.Maximum)
        return;
    dates.Maximum = checked;
    ValueEdited(field);
}

void TFilterModel::SetSelected(int field, int item, bool selected) {
    auto& choice = Editable<TChoiceValue>(field);
    Require(item >= 0 && item < static_cast<int>(choice.Items.size()), "Item index out of range");
    if (choice.Selected[static_cast<std::size_t>(item)] == selected)
        return;
    choice.Selected[static_cast<std::size_t>(item)] = selected;
    ValueEdited(field);
}

void TFilterModel::SetSelection(int field, const std::vector<bool>& selected) {
    auto& choice = Editable<TChoiceValue>(field);
    Require(selected.size() == choice.Items.size(), "Selection of another length than the items");
    if (choice.Selected == selected)
        return;
    choice.Selected = selected;
    ValueEdited(field);
}

bool TFilterModel::SelectItem(int field, std::string_view text) {
    const int index = Editable<TChoiceValue>(field).IndexOf(text);
    if (index < 0)
        return false;
    SetSelected(field, index, true);
    return true;
}

void TFilterModel::AppendItem(int field, std::string text) {
    Editable<TManualListValue>(field).Items.push_back(std::move(text));
    ValueEdited(field);
}

void TFilterModel::RemoveItem(int field, int index) {
    auto& list = Editable<TManualListValue>(field);
    Require(index >= 0 && index < static_cast<int>(list.Items.size()), "Item index out of range");
    list.Items.erase(list.Items.begin() + index);
    ValueEdited(field);
}

bool TFilterModel::CategoryExpanded(int category) const {
    Require(category >= 0 && category < static_cast<int>(FCategoryExpanded.size()),
            "Category index out of range");
    return FCategoryExpanded[static_cast<std::size_t>(category)];
}

void TFilterModel::SetCategoryExpanded(int category, bool expanded) {
    Require(category >= 0 && category < static_cast<int>(FCategoryExpanded.size()),
            "Category index out of range");
    if (FCategoryExpanded[static_cast<std::size_t>(category)] == expanded)
        return;
    FCategoryExpanded[static_cast<std::size_t>(category)] = expanded;
    if (FBatchDepth == 0)
        emit ViewStateChanged();
}

void TFilterModel::SetSelectedField(int field) {
    if (field != -1)
        CheckField(field);
    if (field == FSelectedField)
        return;
    FSelectedField = field;
    if (FBatchDepth == 0)
        emit ViewStateChanged();
}

TFilterModel::TBatch::TBatch(TFilterModel& model) : FModel(model) {
    ++FModel.FBatchDepth;
}

TFilterModel::TBatch::~TBatch() {
    if (--FModel.FBatchDepth == 0)
        emit FModel.Reset();
}
