#pragma once
// A search of "StockService.FindStocks" as the client sends it and the
// service reads it, and the result the service answers.  Texts are
// Windows-1252, as in every XML-RPC value; dates are day numbers
// (support/DayNumbers.h).
#include <cstdint>
#include <string>
#include <vector>

// "FilterType" of a criterion in a request; numbered unlike the criterion
// kinds that filter files hold (model/FilterKinds.h).
enum TCriterionType {
    ctDisplayOnly = 0,
    ctRange = 1,
    ctRelative = 2,
    ctValueList = 3,
    ctDateRange = 4
};

struct TCriterion {
    std::string ColumnName;
    TCriterionType Type = ctDisplayOnly;
    double MinValue = 0, MaxValue = 0;  // ctRange
    bool HigherThan = true;             // ctRelative
    double RelativeValue = 0;           // ctRelative: percent
    std::string RelativeColumn;         // ctRelative
    std::vector<std::string> Values;    // ctValueList
    int32_t MinDate = -1, MaxDate = -1; // ctDateRange

    static TCriterion DisplayOnly(std::string column);
    static TCriterion Range(std::string column, double min, double max);
    static TCriterion Relative(std::string column, bool higherThan, double percent,
                               std::string reference);
    static TCriterion ValueList(std::string column, std::vector<std::string> values);
    static TCriterion DateRange(std::string column, int32_t minDay, int32_t maxDay);

    friend bool operator==(const TCriterion&, const TCriterion&) = default;
};

struct TSymbolRef {
    std::string Country;
    std::string Symbol;

    friend bool operator==(const TSymbolRef&, const TSymbolRef&) = default;
};

struct TFindStocksRequest {
    int32_t TradeDate = -1;
    std::vector<TCriterion> Criteria; // "Columns"
    std::vector<TSymbolRef> Symbols;  // empty: every stock

    friend bool operator==(const TFindStocksRequest&, const TFindStocksRequest&) = default;
};

// The matching stocks: one row per stock, one text per column, in the order
// of ColumnNames.
struct TFindStocksResult {
    std::vector<std::string> ColumnNames;
    std::vector<std::vector<std::string>> Rows;
    bool Truncated = false; // only the first part of the matches was sent

    friend bool operator==(const TFindStocksResult&, const TFindStocksResult&) = default;
};
