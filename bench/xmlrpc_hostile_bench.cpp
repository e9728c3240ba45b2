// Reading 16 MB answers built to be as slow to read as possible, as a broken
// or hostile server could send them.  Each ends in a fault (the document is
// cut short or breaks the grammar), and each must take time in proportion to
// its size: a reader with a step that looks back over the rest of the text,
// or a table whose chains grow with the answer, shows up here as minutes.
// QB_HOSTILE_MB sets another size, to see how the time grows with it.
#include "xmlrpc/ParseResponse.h"
#include "xmlrpc/XrFault.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

const std::size_t kSize = [] {
    const char* megabytes = std::getenv("QB_HOSTILE_MB");
    return static_cast<std::size_t>((megabytes ? std::atof(megabytes) : 16.0) * 1024 * 1024);
}();

const std::string kHead = "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param><value>";

// `unit` repeated up to 16 MB after the head of a response; no end tags.
std::string Repeated(const std::string& prefix, const std::string& unit) {
    std::string doc = kHead + prefix;
    doc.reserve(kSize + unit.size());
    while (doc.size() < kSize)
        doc += unit;
    return doc;
}

// Distinct member names, so that no member is refused as a duplicate.
std::string ManyMembers() {
    std::string doc = kHead + "<struct>";
    doc.reserve(kSize + 64);
    for (unsigned n = 0; doc.size() < kSize; ++n)
        doc += "<member><name>m" + std::to_string(n) + "</name><value></value></member>";
    return doc;
}

const std::string& Answer(int kind) {
    static const std::string answers[] = {
        Repeated("<string>", "&"),    // references never closed
        Repeated("<string>", "&#"),   // numeric references never closed
        Repeated("<string>", "&amp"), // named references never closed
        ManyMembers(),                // one struct, hundreds of thousands of members
        Repeated("<array><data>", "<value></value>"), // one array, millions of elements
        Repeated("", "<!-- -->"),                     // comments where a value belongs
        Repeated("<string>", "\xC3"),                 // UTF-8 cut after every lead byte
    };
    return answers[kind];
}

const char* const kNames[] = {"ampersands",   "numeric_refs", "named_refs", "struct_members",
                              "array_values", "comments",     "broken_utf8"};

void BM_HostileAnswer(benchmark::State& state) {
    const std::string& doc = Answer(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        auto value = ParseResponse(doc);
        // Read to its end: a fault raised early would time nothing.
        auto* fault = dynamic_cast<TXrFault*>(value.get());
        if (!fault || fault->FaultString.find("unexpected end of payload") == std::string::npos)
            state.SkipWithError("the answer was not read to its end");
        benchmark::DoNotOptimize(value.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_HostileAnswer)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
