#include "service/StockQuery.h"

#include "service/ServiceRefusal.h"
#include "service/StockSchema.h"
#include "support/AsciiText.h"
#include "support/Win1252.h"

#include <algorithm>
#include <cmath>

namespace {

std::string Upper(std::string text) {
    return qb::AsciiUpper(std::move(text));
}

[[noreturn]] void Malformed(const std::string& column, const std::string& why) {
    throw EServiceRefusal(rcMalformedCriterion, "Malformed criterion for " + column + ": " + why);
}

const TServiceColumn& KnownColumn(const std::string& name) {
    const TServiceColumn* column = FindServiceColumn(name);
    if (!column)
        throw EServiceRefusal(rcUnknownColumn, "Unknown column " + name);
    return *column;
}

class TQueryWriter {
public:
    // Values are bound in the order of their places in the text (SQLite's ?
    // counts places): the snapshot day first.
    TQueryWriter(const TSqlDialect& dialect, long long snapshotDay)
        : FDialect(dialect), FSnapshotMark(Mark(snapshotDay)) {}

    void AddResultColumn(const TServiceColumn& column) {
        auto& columns = FQuery.ResultColumns;
        auto same = [&](const TServiceColumn* c) { return c->SqlExpr == column.SqlExpr; };
        if (std::none_of(columns.begin(), columns.end(), same))
            columns.push_back(&column);
    }

    void AddCriterion(const TCriterion& criterion) {
        const TServiceColumn& column = KnownColumn(criterion.ColumnName);
        AddResultColumn(column);
        switch (criterion.Type) {
        case ctDisplayOnly:
            break;
        case ctRange:
            if (column.Kind != TColumnKind::ckNumber)
                Malformed(column.Name, "a range needs a numeric column");
            if (!std::isfinite(criterion.MinValue) || !std::isfinite(criterion.MaxValue))
                Malformed(column.Name, "bounds must be numbers");
            Between(column, criterion.MinValue, criterion.MaxValue);
            break;
        case ctRelative: {
            if (column.Kind != TColumnKind::ckNumber)
                Malformed(column.Name, "a relative criterion needs a numeric column");
            const TServiceColumn& reference = KnownColumn(criterion.RelativeColumn);
            if (reference.Kind != TColumnKind::ckNumber)
                Malformed(column.Name, "the reference column must be numeric");
            if (!std::isfinite(criterion.RelativeValue))
                Malformed(column.Name, "the percentage must be a number");
            if (std::fabs(criterion.RelativeValue) > MaxRelativePercent)
                Malformed(column.Name,
                          "the percentage is beyond " +
                              std::to_string(static_cast<long long>(MaxRelativePercent)));
            // "Higher than the reference by p %": at least reference * (1 + p/100).
            double factor = criterion.HigherThan ? 1 + criterion.RelativeValue / 100
                                                 : 1 - criterion.RelativeValue / 100;
            Where(column.SqlExpr + (criterion.HigherThan ? " >= " : " <= ") + reference.SqlExpr +
                  " * " + Mark(factor));
            break;
        }
        case ctValueList: {
            if (criterion.Values.empty()) {
                Where("FALSE");
                break;
            }
            std::string list;
            // Requests carry Windows-1252 text, the database UTF-8.
            for (const auto& value : criterion.Values)
                list += (list.empty() ? "" : ", ") + Mark(qb::Win1252ToUtf8(value));
            Where(column.SqlExpr + " IN (" + list + ")");
            break;
        }
        case ctDateRange: {
            if (column.Kind != TColumnKind::ckDate)
                Malformed(column.Name, "a date range needs a date column");
            // The database holds dates as ISO text.
            const std::string min = IsoOfDayNumber(criterion.MinDate);
            const std::string max = IsoOfDayNumber(criterion.MaxDate);
            if (min.empty() || max.empty())
                Malformed(column.Name, "the dates are not valid");
            Between(column, min, max);
            break;
        }
        default:
            Malformed(column.Name, "unknown filter type");
        }
    }

    void AddSymbols(const std::vector<TSymbolRef>& symbols) {
        if (symbols.empty())
            return;
        std::string rows;
        for (const auto& symbol : symbols) {
            std::string country = Mark(Upper(qb::Win1252ToUtf8(symbol.Country)));
            std::string code = Mark(Upper(qb::Win1252ToUtf8(symbol.Symbol)));
            rows += (rows.empty() ? "(" : ", (") + country + ", " + code + ")";
        }
        Where("(s.COUNTRY, s.SYMBOL) IN (VALUES " + rows + ")");
    }

    TStockQuery Finish(int limit) {
        // SQLite binds at most 32766 parameters, PostgreSQL 65535; refuse well before that.
        if (FQuery.Params.size() > MaxQueryValues)
            throw EServiceRefusal(rcTooManyValues, "Too many values in the request (at most " +
                                                       std::to_string(MaxQueryValues) + ")");
        std::string sql = "SELECT ";
        bool first = true;
        for (const auto* column : FQuery.ResultColumns) {
            sql += first ? "" : ", ";
            sql += column->SqlExpr;
            first = false;
        }
        sql += " FROM snapshots q JOIN stocks s ON s.ID = q.STOCKID WHERE q.SNAPDAY = " +
               FSnapshotMark;
        sql += FWhere;
        sql += " ORDER BY s.COUNTRY DESC, s.SYMBOL LIMIT " + Mark(static_cast<long long>(limit));
        FQuery.Sql = std::move(sql);
        return std::move(FQuery);
    }

private:
    void Where(const std::string& condition) { FWhere += " AND " + condition; }
    template <class T> void Between(const TServiceColumn& column, const T& low, const T& high) {
        std::string first = Mark(low);
        std::string second = Mark(high);
        Where(column.SqlExpr + " BETWEEN " + first + " AND " + second);
    }
    // Binds a value; the answer is its placeholder.  Values must be bound in
    // the order of their places in the text.
    template <class T> std::string Mark(const T& value) {
        FQuery.Params.emplace_back(std::in_place_type<T>, value);
        return FDialect.Placeholder(FQuery.Params.size());
    }

    const TSqlDialect& FDialect;
    TStockQuery FQuery;
    std::string FSnapshotMark;
    std::string FWhere;
};

} // namespace

TStockQuery BuildStockQuery(const TFindStocksRequest& request, long long snapshotDay, int limit,
                            const TSqlDialect& dialect) {
    TQueryWriter writer(dialect, snapshotDay);
    for (const auto& column : LeadingResultColumns())
        writer.AddResultColumn(column);
    for (const auto& criterion : request.Criteria)
        writer.AddCriterion(criterion);
    writer.AddSymbols(request.Symbols);
    return writer.Finish(limit);
}
