#include "protocol/ServiceResult.h"

#include "support/Exception.h"
#include "xmlrpc/XrValues.h"

namespace {

[[noreturn]] void InvalidResult(const std::string& method, const char* expected) {
    throw Exception("Invalid type conversion: the result of " + method + " is not " + expected +
                    ".");
}

} // namespace

void CheckResultError(const TXrStruct& result) {
    if (!result.GetBoolean("Error"))
        return;
    throw Exception(std::to_string(result.GetInteger("ErrorCode")) + ", " +
                    result.GetString("ErrorMessage"));
}

TXrStruct& ResultStruct(TXrValue* result, const std::string& method) {
    auto* value = dynamic_cast<TXrStruct*>(result);
    if (!value)
        InvalidResult(method, "a struct");
    return *value;
}

TXrArray& ResultArray(TXrValue* result, const std::string& method) {
    auto* value = dynamic_cast<TXrArray*>(result);
    if (!value)
        InvalidResult(method, "an array");
    return *value;
}

std::unique_ptr<TXrStruct> ErrorResultValue(int32_t code, const std::string& message) {
    auto result = std::make_unique<TXrStruct>();
    result->AddBoolean("Error", true);
    result->AddInteger("ErrorCode", code);
    result->AddString("ErrorMessage", message);
    return result;
}
