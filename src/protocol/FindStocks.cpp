#include "protocol/FindStocks.h"

TCriterion TCriterion::DisplayOnly(std::string column) {
    return {.ColumnName = std::move(column), .Type = ctDisplayOnly};
}

TCriterion TCriterion::Range(std::string column, double min, double max) {
    return {.ColumnName = std::move(column), .Type = ctRange, .MinValue = min, .MaxValue = max};
}

TCriterion TCriterion::Relative(std::string column, bool higherThan, double percent,
                                std::string reference) {
    return {.ColumnName = std::move(column),
            .Type = ctRelative,
            .HigherThan = higherThan,
            .RelativeValue = percent,
            .RelativeColumn = std::move(reference)};
}

TCriterion TCriterion::ValueList(std::string column, std::vector<std::string> values) {
    return {.ColumnName = std::move(column), .Type = ctValueList, .Values = std::move(values)};
}

TCriterion TCriterion::DateRange(std::string column, int32_t minDay, int32_t maxDay) {
    return {
        .ColumnName = std::move(column), .Type = ctDateRange, .MinDate = minDay, .MaxDate = maxDay};
}
