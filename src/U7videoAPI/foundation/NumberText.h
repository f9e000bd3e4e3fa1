#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Numbers as drafts store them. Unlike printf and atof, nothing here depends on the user's locale.
namespace NumberText {

/// What "%.*f" prints in the C locale.
std::string Fixed(double value, int decimals = 6);
/// What "%.*g" prints in the C locale.
std::string General(double value, int digits = 6);

/// The number at the start of the text, after any white space; 0 when there is none.
double ToDouble(std::string_view text);
float ToFloat(std::string_view text);
/// As above; a number out of range gives the nearest limit.
std::int64_t ToInt64(std::string_view text);
int ToInt(std::string_view text);

} // namespace NumberText
