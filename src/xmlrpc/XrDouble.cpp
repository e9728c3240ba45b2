#include "xmlrpc/XrDouble.h"

#include "support/Require.h"
#include "xmlrpc/ConvertError.h"

#include <charconv>
#include <cmath>
#include <string_view>

std::unique_ptr<TXrDouble> TXrDouble::FromText(std::string_view text) {
    // The decimal point is "." on the wire whatever the user's settings, so
    // it is read as such directly.  No exponent: the character test refuses
    // it before conversion.
    for (char c : text)
        Require(c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'));
    std::string_view number = text;
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    double value = 0;
    const char* end = number.data() + number.size();
    auto [ptr, ec] = std::from_chars(number.data(), end, value, std::chars_format::fixed);
    if (number.empty() || number.front() == '-' || ec != std::errc() || ptr != end)
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return std::make_unique<TXrDouble>(negative ? -value : value);
}

void TXrDouble::AppendXml(std::string& out) const {
    Require(std::isfinite(Value));
    // Correctly rounded to 18 significant digits, d.ddddddddddddddddde[+-]x,
    // and never in the user's number format: the decimal point is "." on
    // the wire, where a locale's "," would cut every value short.
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(Value),
                                       std::chars_format::scientific, 17);
    const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
    const size_t e = text.find('e');
    std::string digits;
    digits += text[0];
    digits.append(text.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    ++exponent;
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        exponent = 0;

    out += "<double>";
    out += std::signbit(Value) && Value != 0 ? '-' : '+';
    if (exponent > 0) {
        for (int i = 0; i < static_cast<int>(digits.size()); ++i) {
            if (i == exponent)
                out += '.';
            out += digits[static_cast<size_t>(i)];
        }
        for (int i = static_cast<int>(digits.size()); i < exponent; ++i)
            out += '0';
    } else {
        out += digits.empty() ? "0" : "0.";
        out.append(static_cast<size_t>(-exponent), '0');
        out += digits;
    }
    out += "</double>";
}
