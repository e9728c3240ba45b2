#include "ScreenFileWriter.h"

#include "model/FilterFile.h"
#include "model/FilterModel.h"
#include "support/Exception.h"

namespace {

[[noreturn]] void Refuse(const TScreenCriterion& criterion, const std::string& problem) {
    throw Exception(criterion.Column + ": " + problem);
}

void RequireKind(const TFilterModel& filter, int field, TPanelKind kind,
                 const TScreenCriterion& criterion) {
    if (filter.Field(field).Kind != kind)
        Refuse(criterion, "the field is of another kind");
}

// The model brings values into the field's bounds; a table value it changed
// is a mistake in the table.
void SetRangeEnds(TFilterModel& filter, int field, const TScreenCriterion& criterion) {
    RequireKind(filter, field, pkRange, criterion);
    if (criterion.Minimum)
        filter.SetMinimum(field, *criterion.Minimum);
    if (criterion.Maximum)
        filter.SetMaximum(field, *criterion.Maximum);
    const TRangeValue& range = filter.ValueAs<TRangeValue>(field);
    if ((criterion.Minimum && range.Minimum != *criterion.Minimum) ||
        (criterion.Maximum && range.Maximum != *criterion.Maximum))
        Refuse(criterion, "a value lies outside the field's bounds");
}

int Apply(TFilterModel& filter, const TScreenCriterion& criterion) {
    const int field = filter.IndexOf(criterion.Column);
    if (field < 0)
        Refuse(criterion, "no such field");
    filter.SetUsage(field,
                    criterion.Kind == TScreenCriterion::ckShow ? fuDisplayOnly : fuUseFilter);
    switch (criterion.Kind) {
    case TScreenCriterion::ckShow:
        break;
    case TScreenCriterion::ckRange:
        SetRangeEnds(filter, field, criterion);
        break;
    case TScreenCriterion::ckRelative:
        RequireKind(filter, field, pkRelative, criterion);
        filter.SetPercentage(field, criterion.Percentage);
        if (filter.ValueAs<TRelativeValue>(field).Percentage != criterion.Percentage)
            Refuse(criterion, "the percentage lies outside the field's bounds");
        break;
    case TScreenCriterion::ckChoice:
        RequireKind(filter, field, pkChoice, criterion);
        for (const std::string& item : criterion.Items)
            if (!filter.SelectItem(field, item))
                Refuse(criterion, "no item " + item);
        break;
    }
    // The criteria are in view when the file is opened.
    filter.SetCategoryExpanded(filter.Field(field).Category, true);
    return field;
}

} // namespace

void WriteScreenFile(const TReadyScreen& screen, const QString& path) {
    // Dates at midnight: a new filter's dates hold the time of day it was
    // made at, and files without it do not change from one run to the next.
    TFilterModel filter(QTime(0, 0));
    int first = -1;
    for (const TScreenCriterion& criterion : screen.Criteria) {
        const int field = Apply(filter, criterion);
        if (first < 0 && criterion.Kind != TScreenCriterion::ckShow)
            first = field;
    }
    if (first >= 0)
        filter.SetSelectedField(first);
    WriteFilterFile(filter, path, TFilterValueFormat());
}
std::string ScreensReadme(const std::vector<TReadyScreen>& screens) {
    std::string text = "# Ready screens\n\n"
                       "Filters to start from: open one in Quillbrook and search.  Each is a\n"
                       "classic way of picking stocks; change it and save it under a name of\n"
                       "your own.\n\n";
    for (const TReadyScreen& screen : screens)
        text += "- " + screen.Name + ": " + screen.Description + "\n";
    text += "\nThe files are written by the program's own filter writer (tools/screens\n"
            "in the source), so their bytes are exactly what Quillbrook saves.\n";
    return text;
}
