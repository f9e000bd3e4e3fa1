/*
 * Holds edited values to the ranges of their declared rows. LimitKeyedValue() cuts a keyed text at
 * its separators, finds the row of each part by id and channel, and hands the part to the text
 * form of Limit(). That form lets the numeric one decide and rewrites the text only when the
 * number moved. Rows without bounds, and text that is not one plain number, come back unchanged.
 */
#include "clipmodel/ParamSpec.h"

#include "foundation/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

/// The whole of `text` is one number: a keyframed point ("1.5,2") or a name is no number to hold to a range.
bool IsOneNumber(const std::string& text)
{
    if (text.empty())
        return false;
    const std::size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // Plain decimals pass, also "-.5" and "5."; a lone sign, a lone point and "1e5" do not.
    return digits;
}

} // namespace

int ParamSpec::StoredDecimals() const
{
    if (range.decimals > 0)
        return 6;
    // A scale of 100 shifts by two places, so a shown 57 is stored as 0.57.
    return scale > 1 ? static_cast<int>(std::lround(std::log10(scale))) : 0;
}

double ParamSpec::Limit(double stored) const
{
    // The range is in shown units: 1 to 500 at scale 100 holds the stored number to 0.01 to 5. A
    // scale of 0 would divide by zero.
    if (!Bounded() || scale <= 0)
        return stored;
    // In this order a NaN becomes the lower bound.
    return std::min(std::max(range.minimum / scale, stored), range.maximum / scale);
}

std::string ParamSpec::Limit(const std::string& text) const
{
    if (!Bounded() || scale <= 0 || !IsOneNumber(text))
        return text;
    const double value = NumberText::ToDouble(text);
    const double limited = Limit(value);
    return limited == value ? text : NumberText::Fixed(limited, StoredDecimals());
}

const ParamSpec* FindParamSpec(std::span<const ParamSpec* const> specs, std::string_view key)
{
    // Keyframed rows may have a null key, which must not reach the comparison with a string_view.
    const auto found =
        std::ranges::find_if(specs, [&](const ParamSpec* spec) { return spec->key && spec->key == key; });
    return found == specs.end() ? nullptr : *found;
}

const ParamSpec* FindParamSpec(std::span<const ParamSpec* const> specs, int id, int channel)
{
    const auto found =
        std::ranges::find_if(specs, [&](const ParamSpec* spec) { return spec->id == id && spec->channel == channel; });
    return found == specs.end() ? nullptr : *found;
}

std::string LimitKeyedValue(std::span<const ParamSpec* const> specs, int id, const std::string& text,
                            std::span<const double> current)
{
    constexpr char kSeparator = '|';
    // A single number is always held: only a point has a part that an edit may leave alone.
    if (text.find(kSeparator) == std::string::npos)
        current = {};
    std::string limited;
    int channel = 0;
    for (std::size_t start = 0;; ++channel) {
        const std::size_t end = text.find(kSeparator, start);
        const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
        const ParamSpec* spec = FindParamSpec(specs, id, channel);
        const bool unchanged = static_cast<std::size_t>(channel) < current.size() && IsOneNumber(part) &&
                               NumberText::ToDouble(part) == current[static_cast<std::size_t>(channel)];
        limited += spec && !unchanged ? spec->Limit(part) : part;
        if (end == std::string::npos)
            return limited;
        limited += kSeparator;
        start = end + 1;
    }
}
