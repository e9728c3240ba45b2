#pragma once
// The demo data set: a made-up market of US and Canadian stocks on six
// exchanges, with a snapshot of every field each quarter from 30 August
// 2006 and one on the last day.  docs/demo-data.md describes its shapes.
#include "service/demo/DemoOptions.h"

#include <string>
#include <vector>

// Writes a new database at `path` (an existing file is replaced once the new
// one is complete).
void CreateDemoDatabase(const std::string& path, const TDemoDataOptions& options = {});

// The industry names of the demo data, in the order of the default settings
// file's "Industries" section.
const std::vector<std::string>& DemoIndustries();
