#pragma once
// A value bound to a statement: never part of the SQL text.
#include <string>
#include <variant>

using TSqlParam = std::variant<double, std::string, long long>;
