#pragma once
// The status every struct result of the stock service carries ("Error",
// "ErrorCode", "ErrorMessage") and the shape each method's result must have.
#include <cstdint>
#include <memory>
#include <string>

class TXrArray;
class TXrStruct;
class TXrValue;

// Fails with the service's own error ("17, Bad symbol") when "Error" is true;
// a missing or non-boolean "Error" is itself an error.
void CheckResultError(const TXrStruct& result);

// The result of `method` as the shape it must have; anything else, null
// included, fails as an invalid type conversion.
TXrStruct& ResultStruct(TXrValue* result, const std::string& method);
TXrArray& ResultArray(TXrValue* result, const std::string& method);

// A refusal as the service answers it: "Error" true, the code and the text.
std::unique_ptr<TXrStruct> ErrorResultValue(int32_t code, const std::string& message);
