#include "ScreenFileWriter.h"

#include "filter/TChoicePanel.h"
#include "filter/TDateRangePanel.h"
#include "filter/TFilterFm.h"
#include "filter/TFilterObject.h"
#include "filter/TRangePanel.h"
#include "filter/TRelativePanel.h"
#include "support/Exception.h"

#include <QTreeWidget>

namespace {

[[noreturn]] void Refuse(const TScreenCriterion& criterion, const std::string& problem) {
    throw Exception(criterion.Column + ": " + problem);
}

template <typename T> T& PanelOf(TFilterValuePanel& panel, const TScreenCriterion& criterion) {
    auto* typed = dynamic_cast<T*>(&panel);
    if (!typed)
        Refuse(criterion, "the field is of another kind");
    return *typed;
}

void SetRangeEnd(TRangePanel& range, const TScreenCriterion& criterion) {
    if (criterion.Minimum)
        range.SetMinimum(*criterion.Minimum);
    if (criterion.Maximum)
        range.SetMaximum(*criterion.Maximum);
    // The panel brings values into the field's bounds; a table value it
    // changed is a mistake in the table.
    if ((criterion.Minimum && range.Minimum() != *criterion.Minimum) ||
        (criterion.Maximum && range.Maximum() != *criterion.Maximum))
        Refuse(criterion, "a value lies outside the field's bounds");
}

TFilterValuePanel& Apply(TFilterFm& editor, const TScreenCriterion& criterion) {
    TFilterValuePanel* panel = editor.FindPanel(criterion.Column);
    if (!panel)
        Refuse(criterion, "no such field");
    panel->SetUsage(criterion.Kind == TScreenCriterion::ckShow ? fuDisplayOnly : fuUseFilter);
    panel->UsageGroupClick();
    switch (criterion.Kind) {
    case TScreenCriterion::ckShow:
        break;
    case TScreenCriterion::ckRange:
        SetRangeEnd(PanelOf<TRangePanel>(*panel, criterion), criterion);
        break;
    case TScreenCriterion::ckRelative: {
        auto& relative = PanelOf<TRelativePanel>(*panel, criterion);
        relative.SetPercentage(criterion.Percentage);
        if (relative.Percentage() != criterion.Percentage)
            Refuse(criterion, "the percentage lies outside the field's bounds");
        break;
    }
    case TScreenCriterion::ckChoice:
        for (const std::string& item : criterion.Items)
            if (!PanelOf<TChoicePanel>(*panel, criterion).SelectItem(item))
                Refuse(criterion, "no item " + item);
        break;
    }
    // The criteria are in view when the file is opened.
    if (QTreeWidgetItem* node = panel->Node(); node && node->parent())
        node->parent()->setExpanded(true);
    return *panel;
}

} // namespace

void WriteScreenFile(const TReadyScreen& screen, const QString& path) {
    TFilterObject document(nullptr, {});
    TFilterFm& editor = *document.FilterFm();
    // A date control keeps the time of day it was made at; files without it
    // do not change from one run to the next.
    for (TFilterValuePanel* panel : editor.Panels())
        if (auto* dates = dynamic_cast<TDateRangePanel*>(panel)) {
            dates->SetMinimum(QDateTime(dates->Minimum().date(), QTime(0, 0)));
            dates->SetMaximum(QDateTime(dates->Maximum().date(), QTime(0, 0)));
        }
    TFilterValuePanel* first = nullptr;
    for (const TScreenCriterion& criterion : screen.Criteria) {
        TFilterValuePanel& panel = Apply(editor, criterion);
        if (!first && criterion.Kind != TScreenCriterion::ckShow)
            first = &panel;
    }
    if (first)
        editor.TreeView()->setCurrentItem(first->Node());
    document.SaveToFile(path);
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
