// Response documents as a hostile service could send them.  Whatever the
// bytes, ParseResponse either yields a value tree or raises one of the
// system's exceptions; a tree it yields survives being written and read again,
// unless the writer has to drop control characters where that cannot come
// back (see WrittenBack).
#include "FuzzCheck.h"
#include "support/Exception.h"
#include "xmlrpc/MethodCall.h"
#include "xmlrpc/ParseResponse.h"
#include "xmlrpc/XrFault.h"
#include "xmlrpc/XrValues.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Whether the tree reads back as it is written.  The writer drops control
// characters but TAB, LF and CR; a member name that loses one may meet
// another, and a string left with blanks only reads back empty, as every
// string element of blanks does.
bool WrittenBack(const TXrValue& value) {
    auto dropped = [](unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; };
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (const auto* text = dynamic_cast<const TXrString*>(&value)) {
        std::string kept;
        std::copy_if(text->Value.begin(), text->Value.end(), std::back_inserter(kept),
                     [&](char c) { return !dropped(static_cast<unsigned char>(c)); });
        return kept.empty() || !std::all_of(kept.begin(), kept.end(), [&](char c) {
                   return blank(static_cast<unsigned char>(c));
               });
    }
    if (const auto* array = dynamic_cast<const TXrArray*>(&value)) {
        for (int i = 1; i <= array->Count(); ++i)
            if (!WrittenBack(*array->Item(i)))
                return false;
    }
    if (const auto* members = dynamic_cast<const TXrStruct*>(&value)) {
        for (int i = 1; i <= members->Count(); ++i) {
            const std::string& name = members->NameAt(i);
            if (std::any_of(name.begin(), name.end(),
                            [&](char c) { return dropped(static_cast<unsigned char>(c)); }) ||
                !WrittenBack(*members->Find(name)))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<TXrValue> value;
    try {
        value = ParseResponse(body);
    } catch (const Exception&) {
        return 0; // conversion and check errors are the parser's clear refusals
    }
    FUZZ_CHECK(value != nullptr);
    if (dynamic_cast<TXrFault*>(value.get()) || !WrittenBack(*value))
        return 0;
    // Written back, the tree must read as the same tree.
    const std::string first = value->ToXml();
    std::unique_ptr<TXrValue> again = ParseResponse(BuildResponse(*value));
    FUZZ_CHECK(again != nullptr && !dynamic_cast<TXrFault*>(again.get()));
    FUZZ_CHECK(again->ToXml() == first);
    return 0;
}
