#pragma once
// The numberings of a filter: how a field takes part in it (TFilterUsage,
// "FilterUsage" in filter files), the kind of its criterion (TPanelKind,
// "FilterType" in filter files) and the type its criterion has in a search
// request (TCriterionType, "FilterType" in requests, protocol/FindStocks.h).
#include "protocol/FindStocks.h"

enum TFilterUsage { fuNotUsed = 0, fuDisplayOnly = 1, fuUseFilter = 2 };

enum TPanelKind { pkRange = 0, pkRelative = 1, pkChoice = 2, pkManualList = 3, pkDateRange = 4 };

// The request's type of a criterion that is used as a filter: the two list
// kinds both send a value list.  The one place where the two "FilterType"
// numberings meet.
constexpr TCriterionType CriterionTypeOf(TPanelKind kind) {
    switch (kind) {
    case pkRange:
        return ctRange;
    case pkRelative:
        return ctRelative;
    case pkChoice:
    case pkManualList:
        return ctValueList;
    case pkDateRange:
        return ctDateRange;
    }
    return ctDisplayOnly;
}
