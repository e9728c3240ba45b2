#include "service/demo/SqliteDemoSink.h"

#include "service/StockSchema.h"
#include "service/store/SqliteDb.h"
#include "support/Exception.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

TSqliteDemoSink::TSqliteDemoSink(std::string path)
    : FPath(std::move(path)), FScratch(FPath + ".part" + std::to_string(::getpid())) {
    std::filesystem::remove(FScratch);
    FDb = std::make_unique<TSqliteDb>(FScratch, TSqliteDb::omCreate);
    // Nothing to recover: an interrupted run throws the file away.
    FDb->Exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA page_size = 8192;");
    FDb->Exec(StockSchemaSql(SqliteDialect()));
    FDb->Exec("BEGIN");
    FStock = std::make_unique<TSqliteStatement>(
        *FDb, "INSERT INTO stocks (ID, COUNTRY, SYMBOL, EXCHANGE, COMPANYNAME, INDUSTRY) "
              "VALUES (?, ?, ?, ?, ?, ?)");
    std::string sql = "INSERT INTO snapshots (SNAPDAY, STOCKID", marks = "?, ?";
    for (const auto& column : DemoSnapshotColumns()) {
        sql += ", " + column;
        marks += ", ?";
    }
    FSnapshot = std::make_unique<TSqliteStatement>(*FDb, sql + ") VALUES (" + marks + ")");
}

TSqliteDemoSink::~TSqliteDemoSink() {
    if (FDb) {
        Close();
        std::error_code ignored;
        std::filesystem::remove(FScratch, ignored);
    }
}

void TSqliteDemoSink::AddStock(const TDemoStockRow& row) {
    FStock->Bind(1, row.Id);
    FStock->Bind(2, row.Country);
    FStock->Bind(3, row.Symbol);
    FStock->Bind(4, row.Exchange);
    FStock->Bind(5, row.CompanyName);
    FStock->Bind(6, row.Industry);
    FStock->Step();
    FStock->Reset();
}

void TSqliteDemoSink::AddSnapshot(const TDemoSnapshotRow& row) {
    FSnapshot->Bind(1, row.Day);
    FSnapshot->Bind(2, row.StockId);
    for (std::size_t c = 0; c < row.Cells.size(); ++c) {
        int index = static_cast<int>(c) + 3;
        const TDemoCell& cell = row.Cells[c];
        if (const double* number = std::get_if<double>(&cell))
            FSnapshot->Bind(index, *number);
        else if (const std::string* text = std::get_if<std::string>(&cell))
            FSnapshot->Bind(index, *text);
        else
            FSnapshot->BindNull(index);
    }
    FSnapshot->Step();
    FSnapshot->Reset();
}

void TSqliteDemoSink::Finish() {
    FDb->Exec("COMMIT");
    Close();
    std::error_code error;
    std::filesystem::rename(FScratch, FPath, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(FScratch, ignored);
        throw Exception("Cannot write the demo database " + FPath + ": " + error.message());
    }
}

void TSqliteDemoSink::Close() {
    FSnapshot.reset();
    FStock.reset();
    FDb.reset();
}
