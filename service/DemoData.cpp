#include "service/DemoData.h"

#include "service/demo/DemoGenerator.h"
#include "service/demo/DemoIndustry.h"
#include "service/demo/SqliteDemoSink.h"

void CreateDemoDatabase(const std::string& path, const TDemoDataOptions& options) {
    TSqliteDemoSink sink(path);
    GenerateDemoData(options, sink);
}

const std::vector<std::string>& DemoIndustries() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& industry : DemoIndustryTable())
            list.push_back(industry.Name);
        return list;
    }();
    return names;
}
