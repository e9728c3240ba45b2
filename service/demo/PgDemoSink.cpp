#include "service/demo/PgDemoSink.h"

#include "service/StockSchema.h"
#include "service/store/PgConnection.h"
#include "support/Exception.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>

namespace {

constexpr std::size_t kChunk = 256 * 1024;

// COPY's text format: tab between fields, \N for NULL, backslash escapes.
void AddText(std::string& line, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

template <class T> void AddNumber(std::string& line, T value) {
    char text[64];
    // Shortest text that reads back as the same value, whatever the locale.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    line.append(text, end);
}

} // namespace

TPgDemoSink::TPgDemoSink(const std::string& uri)
    : FConnection(std::make_unique<TPgConnection>(uri, std::chrono::milliseconds(0))) {
    FConnection->SetBlocking();
    FConnection->Script("BEGIN; DROP TABLE IF EXISTS snapshots, stocks; " +
                        StockSchemaSql(PostgresDialect()));
}

TPgDemoSink::~TPgDemoSink() = default; // closing without COMMIT rolls everything back

void TPgDemoSink::Send(bool all) {
    if (FBuffer.size() < kChunk && !all)
        return;
    if (!FBuffer.empty() &&
        PQputCopyData(FConnection->Handle(), FBuffer.data(), static_cast<int>(FBuffer.size())) != 1)
        throw Exception("Cannot write the demo data: " + FConnection->LastError());
    FBuffer.clear();
}

void TPgDemoSink::Switch(TTable table) {
    if (FTable == table)
        return;
    PGconn* conn = FConnection->Handle();
    if (FTable != TTable::tNone) {
        Send(true);
        if (PQputCopyEnd(conn, nullptr) != 1)
            throw Exception("Cannot write the demo data: " + FConnection->LastError());
        PGresult* result = PQgetResult(conn);
        bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        std::string message = ok ? "" : PQresultErrorMessage(result);
        PQclear(result);
        while ((result = PQgetResult(conn)))
            PQclear(result);
        if (!ok)
            throw Exception("Cannot write the demo data: " + message);
    }
    FTable = table;
    if (table == TTable::tNone)
        return;
    std::string sql = table == TTable::tStocks
                          ? "COPY stocks (ID, COUNTRY, SYMBOL, EXCHANGE, COMPANYNAME, INDUSTRY)"
                          : "COPY snapshots (SNAPDAY, STOCKID";
    if (table == TTable::tSnapshots) {
        for (const auto& column : DemoSnapshotColumns())
            sql += ", " + column;
        sql += ")";
    }
    PGresult* result = PQexec(conn, (sql + " FROM STDIN").c_str());
    bool ok = PQresultStatus(result) == PGRES_COPY_IN;
    PQclear(result);
    if (!ok)
        throw Exception("Cannot write the demo data: " + FConnection->LastError());
}

void TPgDemoSink::AddStock(const TDemoStockRow& row) {
    Switch(TTable::tStocks);
    AddNumber(FBuffer, row.Id);
    for (const std::string* text :
         {&row.Country, &row.Symbol, &row.Exchange, &row.CompanyName, &row.Industry}) {
        FBuffer += '\t';
        AddText(FBuffer, *text);
    }
    FBuffer += '\n';
    Send(false);
}

void TPgDemoSink::AddSnapshot(const TDemoSnapshotRow& row) {
    Switch(TTable::tSnapshots);
    AddNumber(FBuffer, row.Day);
    FBuffer += '\t';
    AddNumber(FBuffer, row.StockId);
    for (const TDemoCell& cell : row.Cells) {
        FBuffer += '\t';
        const double* number = std::get_if<double>(&cell);
        if (const std::string* text = std::get_if<std::string>(&cell))
            AddText(FBuffer, *text);
        else if (number && !std::isnan(*number))
            AddNumber(FBuffer, *number);
        else
            FBuffer += "\\N"; // SQLite keeps no NaN either: it stores NULL
    }
    FBuffer += '\n';
    Send(false);
}

void TPgDemoSink::Finish() {
    Switch(TTable::tNone);
    // Statistics for the planner, before anyone searches.
    FConnection->Script("ANALYZE stocks; ANALYZE snapshots; COMMIT;");
    FConnection.reset();
}
