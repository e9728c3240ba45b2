#pragma once
// Makes the demo market and hands its rows to a sink.  The same options
// give the same rows.
#include "service/demo/DemoOptions.h"
#include "service/demo/DemoSink.h"

void GenerateDemoData(const TDemoDataOptions& options, IDemoSink& sink);
