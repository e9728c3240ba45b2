// methodCall documents as any client could post them to the reference
// service.  The service answers every document with a response its clients
// can read and never throws; the FindStocks request reader only refuses, and
// what it reads is written and read back the same.
#include "FuzzCheck.h"
#include "common/service/DemoDatabase.h"
#include "common/service/TestService.h"
#include "protocol/FindStocksValues.h"
#include "service/StockService.h"
#include "support/Exception.h"
#include "xmlrpc/MethodCall.h"
#include "xmlrpc/ParseResponse.h"
#include "xmlrpc/XrValues.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

TStockService& Service() {
    // A few stocks are enough to run every search path.
    static TStockService* service = new TStockService(TestServiceOptions(CachedDemoDatabase(40)));
    return *service;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TCallOutcome outcome;
    const std::string answer = Service().Handle(text, outcome);
    FUZZ_CHECK(!outcome.Method.empty() && !outcome.Outcome.empty());
    // The record is one line of the log whatever the document held.
    for (const std::string* text : {&outcome.Method, &outcome.Outcome})
        for (char c : *text)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != '\x7F');
    // The answer is a document the client reads: a value or a fault.
    try {
        FUZZ_CHECK(ParseResponse(answer) != nullptr);
    } catch (const Exception& e) {
        std::fprintf(stderr, "unreadable answer: %s\n%s\n", e.what(), answer.c_str());
        FUZZ_CHECK(false);
    }

    // The search reader directly, without needing a session token.
    if (!NestingWithin(text, MaxRequestNesting))
        return 0;
    try {
        TXrMethodCall call = ParseMethodCall(text);
        for (int i = 1; i <= call.Params->Count(); ++i)
            if (auto* request = dynamic_cast<const TXrStruct*>(call.Params->Item(i))) {
                const TFindStocksRequest read = ReadFindStocksRequest(*request);
                // A NaN bound compares unequal to itself; the rest must come back.
                if (read == read)
                    FUZZ_CHECK(ReadFindStocksRequest(*FindStocksRequestValue(read)) == read);
            }
    } catch (const Exception&) {
    }
    return 0;
}
