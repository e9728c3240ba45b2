#pragma once
// Where the demo generator's rows go.  All stocks come first, in order of
// Id; then the snapshots, day after day, each day in order of stock Id.
#include "service/demo/DemoRows.h"

class IDemoSink {
public:
    virtual ~IDemoSink() = default;
    virtual void AddStock(const TDemoStockRow& row) = 0;
    virtual void AddSnapshot(const TDemoSnapshotRow& row) = 0;
    // After the last row: the data is complete.  A sink destroyed without
    // Finish leaves nothing behind that could pass for a whole data set.
    virtual void Finish() = 0;
};
