/*
 * Converts with std::to_chars and std::from_chars, which ignore the locale. Both writers end in
 * Format. The readers end in Parse, which drops what may precede a number and ignores what follows
 * it, so "12px" reads as 12.
 */
#include "foundation/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace NumberText {
namespace {

std::string Format(double value, std::chars_format format, int precision)
{
    // The largest double has 309 digits before the point.
    std::array<char, 400> buffer;
    // At the clamped limit of 64 the longest text is a sign, 309 digits, a point and 64 decimals,
    // 375 characters, so the buffer always suffices.
    const auto result = std::to_chars(buffer.begin(), buffer.end(), value, format, std::clamp(precision, 0, 64));
    return {buffer.begin(), result.ptr};
}

/// from_chars accepts neither leading white space nor a plus sign.
std::string_view SkipLead(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    // "+-5" keeps its plus, so that from_chars finds no number and the result is 0, not -5.
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    return text;
}

template <typename Number>
Number Parse(std::string_view text)
{
    text = SkipLead(text);
    Number value{};
    [[maybe_unused]] const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if constexpr (std::is_integral_v<Number>) {
        // from_chars has left the value at 0 here, so the sign picks the limit: "-3000000000" read
        // as a 32-bit int gives -2147483648.
        if (result.ec == std::errc::result_out_of_range)
            return text.starts_with('-') ? std::numeric_limits<Number>::min() : std::numeric_limits<Number>::max();
    }
    return value;
}

} // namespace

std::string Fixed(double value, int decimals)
{
    return Format(value, std::chars_format::fixed, decimals);
}

std::string General(double value, int digits)
{
    return Format(value, std::chars_format::general, digits);
}

double ToDouble(std::string_view text)
{
    return Parse<double>(text);
}

float ToFloat(std::string_view text)
{
    return static_cast<float>(ToDouble(text));
}

std::int64_t ToInt64(std::string_view text)
{
    return Parse<std::int64_t>(text);
}

int ToInt(std::string_view text)
{
    return Parse<int>(text);
}

} // namespace NumberText
