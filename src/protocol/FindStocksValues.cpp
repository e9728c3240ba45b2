#include "protocol/FindStocksValues.h"

#include "support/DayNumbers.h"
#include "xmlrpc/XrValues.h"

namespace {

// --- writing ---

void AddCriterion(TXrArray& columns, const TCriterion& criterion) {
    TXrStruct& c = columns.AddStruct();
    c.AddString("ColumnName", criterion.ColumnName);
    c.AddInteger("FilterType", criterion.Type);
    switch (criterion.Type) {
    case ctDisplayOnly:
        break;
    case ctRange:
        c.AddDouble("MinValue", criterion.MinValue);
        c.AddDouble("MaxValue", criterion.MaxValue);
        break;
    case ctRelative:
        c.AddBoolean("HigherThan", criterion.HigherThan);
        c.AddDouble("RelativeValue", criterion.RelativeValue);
        c.AddString("RelativeColumn", criterion.RelativeColumn);
        break;
    case ctValueList: {
        TXrArray& values = c.AddArray("ValueList");
        c.AddInteger("ValueListDataType", 1);
        for (const std::string& value : criterion.Values)
            values.AddStruct().AddString("StringValue", value);
        break;
    }
    case ctDateRange:
        c.AddDateTime("MinDate", criterion.MinDate, 0);
        c.AddDateTime("MaxDate", criterion.MaxDate, 0);
        break;
    }
}

// --- reading a request ---

[[noreturn]] void Malformed(const std::string& what) {
    throw EMalformedRequest("Malformed request: " + what);
}

template <class T> const T& Member(const TXrStruct& s, const char* name, const char* type) {
    const TXrValue* value = s.Find(name);
    if (!value)
        Malformed(std::string("member ") + name + " is missing");
    auto* typed = dynamic_cast<const T*>(value);
    if (!typed)
        Malformed(std::string("member ") + name + " is not of type " + type);
    return *typed;
}

const std::string& Text(const TXrStruct& s, const char* name) {
    return Member<TXrString>(s, name, "string").Value;
}

double Number(const TXrStruct& s, const char* name) {
    if (auto* i = dynamic_cast<const TXrInt4*>(s.Find(name)))
        return i->Value;
    return Member<TXrDouble>(s, name, "double").Value;
}

int32_t Date(const TXrStruct& s, const char* name) {
    const int32_t day = Member<TXrDateTime>(s, name, "dateTime.iso8601").Date;
    if (day < 0 || day > qb::kLastDayNumber)
        Malformed(std::string("member ") + name + " holds no valid date");
    return day;
}

const TXrStruct& StructItem(const TXrArray& array, int index, const char* what) {
    auto* item = dynamic_cast<const TXrStruct*>(array.Item(index));
    if (!item)
        Malformed(std::string("an element of ") + what + " is not a struct");
    return *item;
}

TCriterion ReadCriterion(const TXrStruct& c) {
    TCriterion criterion;
    criterion.ColumnName = Text(c, "ColumnName");
    const int32_t type = Member<TXrInt4>(c, "FilterType", "i4").Value;
    switch (type) {
    case ctDisplayOnly:
        break;
    case ctRange:
        criterion.MinValue = Number(c, "MinValue");
        criterion.MaxValue = Number(c, "MaxValue");
        break;
    case ctRelative:
        criterion.HigherThan = Member<TXrBoolean>(c, "HigherThan", "boolean").Value;
        criterion.RelativeValue = Number(c, "RelativeValue");
        criterion.RelativeColumn = Text(c, "RelativeColumn");
        break;
    case ctValueList: {
        const auto& list = Member<TXrArray>(c, "ValueList", "array");
        for (int i = 1; i <= list.Count(); ++i)
            criterion.Values.push_back(Text(StructItem(list, i, "ValueList"), "StringValue"));
        break;
    }
    case ctDateRange:
        criterion.MinDate = Date(c, "MinDate");
        criterion.MaxDate = Date(c, "MaxDate");
        break;
    default:
        Malformed("unknown FilterType " + std::to_string(type) + " for " + criterion.ColumnName);
    }
    criterion.Type = static_cast<TCriterionType>(type);
    return criterion;
}

} // namespace

std::unique_ptr<TXrStruct> FindStocksRequestValue(const TFindStocksRequest& request) {
    auto value = std::make_unique<TXrStruct>();
    value->AddDateTime("TradeDate", request.TradeDate, 0);
    TXrArray& columns = value->AddArray("Columns");
    TXrArray& symbols = value->AddArray("Symbols");
    for (const TCriterion& criterion : request.Criteria)
        AddCriterion(columns, criterion);
    for (const TSymbolRef& symbol : request.Symbols) {
        TXrStruct& entry = symbols.AddStruct();
        entry.AddString("Country", symbol.Country);
        entry.AddString("Symbol", symbol.Symbol);
    }
    return value;
}

TFindStocksRequest ReadFindStocksRequest(const TXrStruct& request) {
    TFindStocksRequest search;
    search.TradeDate = Date(request, "TradeDate");
    const auto& columns = Member<TXrArray>(request, "Columns", "array");
    for (int i = 1; i <= columns.Count(); ++i)
        search.Criteria.push_back(ReadCriterion(StructItem(columns, i, "Columns")));
    if (request.Find("Symbols")) {
        const auto& symbols = Member<TXrArray>(request, "Symbols", "array");
        for (int i = 1; i <= symbols.Count(); ++i) {
            const TXrStruct& s = StructItem(symbols, i, "Symbols");
            search.Symbols.push_back({Text(s, "Country"), Text(s, "Symbol")});
        }
    }
    return search;
}

std::unique_ptr<TXrStruct> FindStocksResultValue(const TFindStocksResult& result) {
    auto value = std::make_unique<TXrStruct>();
    value->AddBoolean("Error", false);
    TXrArray& names = value->AddArray("ColumnNames");
    for (const std::string& name : result.ColumnNames)
        names.AddString(name);
    TXrArray& rows = value->AddArray("Results");
    rows.Reserve(static_cast<int>(result.Rows.size()));
    for (const auto& row : result.Rows) {
        TXrArray& cells = rows.AddArray();
        cells.Reserve(static_cast<int>(row.size()));
        for (const std::string& cell : row)
            cells.AddString(cell);
    }
    value->AddBoolean("ResultsTruncated", result.Truncated);
    return value;
}

void ReadFindStocksResult(const TXrStruct& response, TFindStocksResult& into) {
    into = {};
    const TXrArray& results = response.GetArray("Results");
    const int rowCount = results.Count();
    if (rowCount == 0)
        return;
    into.Truncated = response.Find("ResultsTruncated") && response.GetBoolean("ResultsTruncated");
    const TXrArray& names = response.GetArray("ColumnNames");
    std::vector<std::string> columnNames;
    columnNames.reserve(static_cast<std::size_t>(names.Count()));
    for (int i = 1; i <= names.Count(); ++i)
        columnNames.push_back(names.StringItem(i));
    into.ColumnNames = std::move(columnNames);
    const std::size_t colCount = into.ColumnNames.size();
    into.Rows.assign(static_cast<std::size_t>(rowCount), std::vector<std::string>(colCount));
    for (int r = 1; r <= rowCount; ++r) {
        auto* row = dynamic_cast<const TXrArray*>(results.Item(r));
        if (!row)
            throw Exception("Invalid type conversion: result row " + std::to_string(r) +
                            " is not an array.");
        std::vector<std::string>& cells = into.Rows[static_cast<std::size_t>(r - 1)];
        for (std::size_t i = 0; i < colCount; ++i)
            cells[i] = row->StringItem(static_cast<int>(i) + 1);
    }
}

TFindStocksResult ReadFindStocksResult(const TXrStruct& response) {
    TFindStocksResult result;
    ReadFindStocksResult(response, result);
    return result;
}
