#include "service/DemoData.h"

#include "service/demo/DemoGenerator.h"
#include "service/demo/DemoIndustry.h"
#include "service/demo/PgDemoSink.h"
#include "service/demo/SqliteDemoSink.h"
#include "service/store/PgConnection.h"

void CreateDemoDatabase(const std::string& database, const TDemoDataOptions& options) {
    if (IsPostgresUri(database)) {
        TPgDemoSink sink(database);
        GenerateDemoData(options, sink);
    } else {
        TSqliteDemoSink sink(database);
        GenerateDemoData(options, sink);
    }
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
