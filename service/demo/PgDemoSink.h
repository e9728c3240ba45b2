#pragma once
// Writes the demo rows to a PostgreSQL database through COPY, in one
// transaction that replaces the stock tables: until it commits, every
// reader sees the tables as they were, and an interrupted run leaves them
// so.  Sessions are not touched.
#include "service/demo/DemoSink.h"

#include <memory>
#include <string>

class TPgConnection;

class TPgDemoSink : public IDemoSink {
public:
    explicit TPgDemoSink(const std::string& uri);
    ~TPgDemoSink() override;

    void AddStock(const TDemoStockRow& row) override;
    void AddSnapshot(const TDemoSnapshotRow& row) override;
    void Finish() override;

private:
    enum class TTable { tNone, tStocks, tSnapshots };
    void Switch(TTable table);
    void Send(bool all);

    std::unique_ptr<TPgConnection> FConnection;
    TTable FTable = TTable::tNone;
    std::string FBuffer; // COPY text not sent yet
};
