#pragma once
// The demo data set: a made-up market of US and Canadian stocks on six
// exchanges, with a snapshot of every field each quarter from 30 August
// 2006 and one on the last day.  docs/demo-data.md describes its shapes.
#include "service/demo/DemoOptions.h"

#include <string>
#include <vector>

// Writes a new SQLite database at a path (an existing file is replaced once
// the new one is complete), or the stock tables of a PostgreSQL database
// given as a postgresql:// URI (replaced in one transaction).
void CreateDemoDatabase(const std::string& database, const TDemoDataOptions& options = {});

// The industry names of the demo data, in the order of the default settings
// file's "Industries" section.
const std::vector<std::string>& DemoIndustries();
