#pragma once
// Writes the demo rows to a new SQLite stock database.  The file is made
// beside the target under another name and takes the target's name only
// when complete, so that an interrupted run never leaves a database that
// looks whole.
#include "service/demo/DemoSink.h"

#include <memory>
#include <string>

class TSqliteDb;
class TSqliteStatement;

class TSqliteDemoSink : public IDemoSink {
public:
    explicit TSqliteDemoSink(std::string path);
    ~TSqliteDemoSink() override;

    void AddStock(const TDemoStockRow& row) override;
    void AddSnapshot(const TDemoSnapshotRow& row) override;
    void Finish() override;

private:
    void Close();

    std::string FPath, FScratch;
    std::unique_ptr<TSqliteDb> FDb;
    std::unique_ptr<TSqliteStatement> FStock, FSnapshot;
};
