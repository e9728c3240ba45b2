#pragma once
// A ready screen: a classic way of picking stocks, described as the criteria
// and result columns of a filter.  The table of them is ReadyScreens().
#include <optional>
#include <string>
#include <vector>

struct TScreenCriterion {
    enum TKind { ckShow, ckRange, ckRelative, ckChoice };
    TKind Kind = ckShow;
    std::string Column;
    // A range end left open keeps the field's own bound.
    std::optional<double> Minimum, Maximum;
    double Percentage = 0;          // relative: how far from the reference field
    std::vector<std::string> Items; // choice: the values selected
};

// A column of the results only.
TScreenCriterion Show(std::string column);
TScreenCriterion Between(std::string column, double minimum, double maximum);
TScreenCriterion AtLeast(std::string column, double minimum);
TScreenCriterion AtMost(std::string column, double maximum);
// The field lies the percentage above (or below, as the field is defined)
// its reference field.
TScreenCriterion Relative(std::string column, double percentage);
TScreenCriterion OneOf(std::string column, std::vector<std::string> items);

struct TReadyScreen {
    std::string Name;        // the file's name without ".qbk", shown as the tab's caption
    std::string Description; // one line for the README
    // In any order: the file lists the fields in the editor's order; the
    // first criterion is the field selected when the file is opened.
    std::vector<TScreenCriterion> Criteria;
};

const std::vector<TReadyScreen>& ReadyScreens();
