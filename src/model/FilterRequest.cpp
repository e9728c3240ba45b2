#include "model/FilterRequest.h"

#include "model/FilterModel.h"
#include "support/DayNumbers.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"

#include <vector>

namespace {

template <class... F> struct TOverloaded : F... { using F::operator()...; };
// clang before 17 deduces no aggregate template arguments by itself.
template <class... F> TOverloaded(F...) -> TOverloaded<F...>;

// The criterion of a field used as a filter; the message when a list is empty.
TCriterion FilterCriterion(const TFieldDef& field, const TCriterionValue& value,
                           std::string& message) {
    TCriterion criterion{.ColumnName = field.ColumnName, .Type = CriterionTypeOf(KindOf(value))};
    auto list = [&](const std::vector<std::string>& values, const char* noValues) {
        criterion.Values = values;
        if (values.empty())
            message = qb::ToAnsi(TranslateText(QString::fromLatin1(noValues))
                                     .arg(TranslateText(qb::FromAnsi(field.Caption))));
    };
    std::visit(TOverloaded{
                   [&](const TRangeValue& range) {
                       criterion.MinValue = range.Minimum;
                       criterion.MaxValue = range.Maximum;
                   },
                   [&](const TRelativeValue& relative) {
                       criterion.HigherThan = field.HigherThan;
                       criterion.RelativeValue = relative.Percentage;
                       criterion.RelativeColumn = field.RelativeColumn;
                   },
                   [&](const TDateRangeValue& dates) {
                       criterion.MinDate = qb::QDateToDayNumber(dates.Minimum.date());
                       criterion.MaxDate = qb::QDateToDayNumber(dates.Maximum.date());
                   },
                   // A fixed list sends the selected items, a typed list every item.
                   [&](const TChoiceValue& choice) {
                       list(choice.SelectedItems(), "Please select values in %1 filter");
                   },
                   [&](const TManualListValue& manual) {
                       list(manual.Items, "Please add one or more value in %1 filter");
                   },
               },
               value);
    return criterion;
}

// Every item of a list field, whatever is selected.
const std::vector<std::string>& ListItems(const TCriterionValue& value) {
    if (const auto* manual = std::get_if<TManualListValue>(&value))
        return manual->Items;
    return std::get<TChoiceValue>(value).Items;
}

} // namespace

TFilterRequest BuildFindStocksRequest(const TFilterModel& filter, const QDate& tradeDate) {
    TFilterRequest result;
    TFindStocksRequest request{qb::QDateToDayNumber(tradeDate)};
    for (int field = 0; field < filter.FieldCount(); ++field) {
        const TFilterUsage usage = filter.Usage(field);
        if (usage == fuNotUsed)
            continue;
        const TFieldDef& def = filter.Field(field);
        const TCriterionValue& value = filter.Value(field);
        const bool list = KindOf(value) == pkChoice || KindOf(value) == pkManualList;
        if (list && def.ColumnName == TFieldCatalogue::SymbolColumn) {
            for (const std::string& item : ListItems(value)) {
                auto [country, symbol] = SplitSymbolItem(item);
                request.Symbols.push_back({std::move(country), std::move(symbol)});
            }
        } else if (usage == fuDisplayOnly) {
            request.Criteria.push_back(TCriterion::DisplayOnly(def.ColumnName));
        } else {
            request.Criteria.push_back(FilterCriterion(def, value, result.Message));
            if (!result.Message.empty())
                return result;
        }
    }
    result.Request = std::move(request);
    return result;
}

TFilterRequest CheckFilter(const TFilterModel& filter, const QDate& tradeDate) {
    TFilterRequest result = BuildFindStocksRequest(filter, tradeDate);
    if (result.Request && result.Request->Criteria.empty()) {
        result.Request.reset();
        result.Message = qb::ToAnsi(TranslateText(
            QStringLiteral("Please select at least one filter parameter or display column")));
    }
    return result;
}

std::pair<std::string, std::string> SplitSymbolItem(std::string_view item) {
    std::vector<std::string> runs;
    std::size_t start = 0;
    while (start <= item.size() && runs.size() < 2) {
        std::size_t end = item.find(':', start);
        if (end == std::string_view::npos)
            end = item.size();
        if (end > start)
            runs.emplace_back(item.substr(start, end - start));
        start = end + 1;
    }
    runs.resize(2);
    return {runs[0], runs[1]};
}
