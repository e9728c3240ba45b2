#include "service/StockService.h"

#include "protocol/FindStocksValues.h"
#include "protocol/ServiceResult.h"
#include "protocol/StockServiceMethods.h"
#include "service/InfoSites.h"
#include "service/ServiceRefusal.h"
#include "support/AsciiText.h"
#include "xmlrpc/BadPayload.h"
#include "xmlrpc/MethodCall.h"
#include "xmlrpc/XrValues.h"

#include <new>

namespace {

constexpr int kBadPayloadFault = 100;

const std::string& StringParam(const TXrArray& params, int index) {
    if (index > params.Count())
        throw EServiceRefusal(rcBadParameters, "Too few parameters (expected at least " +
                                                   std::to_string(index) + ")");
    auto* text = dynamic_cast<const TXrString*>(params.Item(index));
    if (!text)
        throw EServiceRefusal(rcBadParameters,
                              "Parameter " + std::to_string(index) + " must be a string");
    return text->Value;
}

void ExpectCount(const TXrArray& params, int count) {
    if (params.Count() != count)
        throw EServiceRefusal(rcBadParameters, "Expected " + std::to_string(count) +
                                                   " parameters, got " +
                                                   std::to_string(params.Count()));
}

std::unique_ptr<TXrStruct> ErrorStruct(const EServiceRefusal& refusal) {
    return ErrorResultValue(refusal.Code(), refusal.Message());
}

std::string Refused(const EServiceRefusal& refusal) {
    return "refused " + std::to_string(refusal.Code()) + ": " + refusal.Message();
}

// A call's record becomes one line of the log: control characters a request
// brought along (a line break in a method name) would break it or forge
// another.
struct TPrintableRecord {
    TCallOutcome& Outcome;
    ~TPrintableRecord() {
        for (std::string* text : {&Outcome.Method, &Outcome.Outcome})
            for (char& c : *text)
                if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
                    c = '?';
    }
};

} // namespace

TStockService::TStockService(const TServiceOptions& options)
    : FStorage(OpenStorage(options)), FSessions(*FStorage.Sessions),
      FSearch(*FStorage.Stocks, options.MaxRows) {}

std::string TStockService::Handle(std::string_view requestDocument, TCallOutcome& outcome) {
    const TPrintableRecord printable{outcome};
    outcome.Method = "?";
    int faultCode = rcInternal;
    std::string faultText;
    try {
        if (!NestingWithin(requestDocument, MaxRequestNesting))
            throw EBadPayload("values nested deeper than " + std::to_string(MaxRequestNesting) +
                              " levels");
        TXrMethodCall call = ParseMethodCall(requestDocument);
        // The log names every call, also one that names no method.
        outcome.Method = call.MethodName.empty() ? "(no method name)" : call.MethodName;
        std::unique_ptr<TXrValue> result = Dispatch(call.MethodName, *call.Params, outcome);
        return BuildResponse(*result);
    } catch (const EBadPayload& e) {
        faultCode = kBadPayloadFault;
        faultText = e.Message();
    } catch (const EServiceRefusal& e) {
        faultCode = e.Code();
        faultText = e.Message();
    } catch (const std::bad_alloc&) {
        faultText = "Out of memory";
    } catch (const std::exception& e) {
        // Conversion and check errors of the reader: the request is at fault.
        faultCode = rcBadParameters;
        faultText = std::string("Invalid request: ") + e.what();
    }
    outcome.Outcome = "fault " + std::to_string(faultCode) + ": " + faultText;
    try {
        return BuildFaultResponse(faultCode, faultText);
    } catch (const std::exception&) {
        return BuildFaultResponse(rcInternal, "Internal error");
    }
}

std::unique_ptr<TXrValue> TStockService::Dispatch(const std::string& method, const TXrArray& params,
                                                  TCallOutcome& outcome) {
    if (method == StockServiceMethod::OpenSession) {
        ExpectCount(params, 2);
        std::string token = FSessions.Open(StringParam(params, 1), StringParam(params, 2));
        outcome.Outcome = "ok";
        return std::make_unique<TXrString>(token);
    }
    if (method == StockServiceMethod::CloseSession) {
        ExpectCount(params, 1);
        if (!FSessions.Close(StringParam(params, 1)))
            throw EServiceRefusal(rcBadSession, "Invalid session");
        outcome.Outcome = "ok";
        return std::make_unique<TXrBoolean>(true);
    }
    if (method == StockServiceMethod::GetStockInfoSites) {
        ExpectCount(params, 1);
        if (!FSessions.Touch(StringParam(params, 1)))
            throw EServiceRefusal(rcBadSession, "Invalid session");
        auto sites = std::make_unique<TXrArray>();
        for (const auto& site : InfoSites())
            sites->AddString(site.Name);
        outcome.Outcome = "ok";
        return sites;
    }
    if (method == StockServiceMethod::GetStockInfoURL)
        return GetStockInfoURL(params, outcome);
    if (method == StockServiceMethod::FindStocks)
        return FindStocks(params, outcome);
    throw EServiceRefusal(rcUnknownMethod, "Unknown method " + method);
}

std::unique_ptr<TXrValue> TStockService::GetStockInfoURL(const TXrArray& params,
                                                         TCallOutcome& outcome) {
    ExpectCount(params, 5);
    try {
        if (!FSessions.Touch(StringParam(params, 1)))
            throw EServiceRefusal(rcBadSession, "Invalid session");
        std::string url = InfoSiteUrl(StringParam(params, 5), StringParam(params, 2),
                                      StringParam(params, 3), StringParam(params, 4));
        auto result = std::make_unique<TXrStruct>();
        result->AddBoolean("Error", false);
        result->AddString("URL", url);
        outcome.Outcome = "ok";
        return result;
    } catch (const EServiceRefusal& refusal) {
        outcome.Outcome = Refused(refusal);
        auto result = ErrorStruct(refusal);
        result->AddString("URL", "");
        return result;
    }
}

std::unique_ptr<TXrValue> TStockService::FindStocks(const TXrArray& params, TCallOutcome& outcome) {
    try {
        ExpectCount(params, 2);
        if (!FSessions.Touch(StringParam(params, 1)))
            throw EServiceRefusal(rcBadSession, "Invalid session");
        auto* request = dynamic_cast<const TXrStruct*>(params.Item(2));
        if (!request)
            throw EServiceRefusal(rcBadParameters, "Parameter 2 must be a struct");
        TFindStocksRequest search;
        try {
            search = ReadFindStocksRequest(*request);
        } catch (const EMalformedRequest& e) {
            throw EServiceRefusal(rcMalformedCriterion, e.Message());
        }
        const TFindStocksResult found = FSearch.Find(search);
        std::unique_ptr<TXrStruct> result = FindStocksResultValue(found);
        outcome.Outcome = "ok " + std::to_string(found.Rows.size()) + " rows" +
                          (found.Truncated ? " (truncated)" : "");
        return result;
    } catch (const EServiceRefusal& refusal) {
        outcome.Outcome = Refused(refusal);
        return ErrorStruct(refusal);
    } catch (const std::exception& e) {
        // The database failed, not the request.
        EServiceRefusal failure(rcInternal, std::string("Search failed: ") + e.what());
        outcome.Outcome = Refused(failure);
        return ErrorStruct(failure);
    }
}

bool NestingWithin(std::string_view document, int limit) {
    // Counts open minus closed array and struct elements; comments and
    // CDATA cannot hide tags from the reader, which refuses them in values.
    int depth = 0;
    for (std::size_t at = document.find('<'); at != std::string_view::npos;
         at = document.find('<', at + 1)) {
        std::string_view rest = document.substr(at + 1);
        bool closing = !rest.empty() && rest[0] == '/';
        if (closing)
            rest.remove_prefix(1);
        auto starts = [&](std::string_view name) {
            if (rest.size() < name.size())
                return false;
            for (std::size_t i = 0; i < name.size(); ++i)
                if (qb::AsciiLower(rest[i]) != name[i])
                    return false;
            return true;
        };
        if (!starts("array") && !starts("struct"))
            continue;
        depth += closing ? -1 : 1;
        if (depth > limit)
            return false;
    }
    return true;
}
