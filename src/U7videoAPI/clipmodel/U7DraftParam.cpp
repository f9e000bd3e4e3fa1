/*
 * Converts parameter values to text and back, one value at a time. The typed Put functions all go
 * through one template, which compares the typed value with its default before making any text.
 * Colours and points are stored as their parts' texts joined by '|', and reading takes them apart
 * again. Nothing here reports a parse error: unusable text yields a plain fallback value.
 */
#include "clipmodel/U7DraftParam.h"

#include "foundation/NumberText.h"

#include <algorithm>

namespace U7DraftParam {

namespace {

// An existing entry under `key` is overwritten when the value is written and left in place when it
// is skipped. The test uses the value itself, not its text, so a float that differs from its
// default only beyond the sixth decimal is still stored.
template <class T>
void PutValue(ParamMap& params, bool onlyIfChanged, const std::string& key, const T& value, const T& defaultValue)
{
    if (!onlyIfChanged || value != defaultValue)
        params[key] = ToText(value);
}

// The fold puts a separator before each part but the first: 255, 0, 0, 128 gives "255|0|0|128".
std::string JoinParts(const auto& first, const auto&... others)
{
    return (ToText(first) + ... + ('|' + ToText(others)));
}

template <class Point, class Coordinate>
Point PointFromText(std::string_view text)
{
    // Exactly two fields, as SplitFields would give them, without making a list for them.
    const std::size_t separator = text.find('|');
    if (separator == std::string_view::npos || text.find('|', separator + 1) != std::string_view::npos)
        return Point();
    // For "5|" the second view is empty, which reads as 0, so the point is (5, 0). "5" and "5|6|7"
    // have been turned away above.
    return Point(FromText<Coordinate>(text.substr(0, separator)), FromText<Coordinate>(text.substr(separator + 1)));
}

} // namespace

void Put(ParamMap& params, bool onlyIfChanged, const std::string& key, const std::string& value,
         const std::string& defaultValue)
{
    PutValue(params, onlyIfChanged, key, value, defaultValue);
}

void PutBool(ParamMap& params, bool onlyIfChanged, const std::string& key, bool value, bool defaultValue)
{
    PutValue(params, onlyIfChanged, key, value, defaultValue);
}

void PutInt(ParamMap& params, bool onlyIfChanged, const std::string& key, int value, int defaultValue)
{
    PutValue(params, onlyIfChanged, key, value, defaultValue);
}

void PutInt64(ParamMap& params, bool onlyIfChanged, const std::string& key, std::int64_t value,
              std::int64_t defaultValue)
{
    PutValue(params, onlyIfChanged, key, value, defaultValue);
}

void PutFloat(ParamMap& params, bool onlyIfChanged, const std::string& key, float value, float defaultValue)
{
    PutValue(params, onlyIfChanged, key, value, defaultValue);
}

std::string ToText(bool value)
{
    return value ? "1" : "0";
}

std::string ToText(int value)
{
    return std::to_string(value);
}

std::string ToText(std::int64_t value)
{
    return std::to_string(value);
}

// Floats land here too, because promotion to double beats a conversion to int or bool: 1.5f is
// stored as "1.500000".
std::string ToText(double value)
{
    return NumberText::Fixed(value);
}

std::string ToText(const std::string& value)
{
    return value;
}

std::string ToText(const QString& value)
{
    return value.toStdString();
}

std::string ToText(const QColor& value)
{
    return JoinParts(value.red(), value.green(), value.blue(), value.alpha());
}

std::string ToText(const QPoint& value)
{
    return JoinParts(value.x(), value.y());
}

std::string ToText(const QPointF& value)
{
    return JoinParts(value.x(), value.y());
}

template <>
bool FromText(std::string_view text)
{
    return text == "1";
}

template <>
int FromText(std::string_view text)
{
    return NumberText::ToInt(text);
}

template <>
std::int64_t FromText(std::string_view text)
{
    return NumberText::ToInt64(text);
}

template <>
float FromText(std::string_view text)
{
    return NumberText::ToFloat(text);
}

template <>
double FromText(std::string_view text)
{
    return NumberText::ToDouble(text);
}

template <>
std::string FromText(std::string_view text)
{
    return std::string(text);
}

// toStdString writes UTF-8, so it is read back as such. The length is passed because a view need
// not end in a zero byte.
template <>
QString FromText(std::string_view text)
{
    return QString::fromUtf8(text.data(), std::ssize(text));
}

template <>
QColor FromText(std::string_view text)
{
    const auto parts = SplitFields(text, '|');
    if (parts.size() != 4)
        return {};
    // A part outside 0 to 255 makes QColor's constructor give an invalid colour as well.
    return {FromText<int>(parts[0]), FromText<int>(parts[1]), FromText<int>(parts[2]), FromText<int>(parts[3])};
}

template <>
QPoint FromText(std::string_view text)
{
    return PointFromText<QPoint, int>(text);
}

template <>
QPointF FromText(std::string_view text)
{
    return PointFromText<QPointF, double>(text);
}

// "a||b" gives "a", "", "b", and "a|" gives "a", "". The text's storage must outlive the views.
std::vector<std::string_view> SplitFields(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    if (!text.empty())
        fields.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1);
    for (bool more = !text.empty(); more;) {
        const std::size_t end = text.find(separator);
        // At the last field `end` is npos, and substr then takes all that is left.
        fields.push_back(text.substr(0, end));
        more = end != std::string_view::npos;
        text.remove_prefix(more ? end + 1 : 0);
    }
    return fields;
}

// The pointer leads into the map, so it must not be used after the entry is erased.
const std::string* Find(const ParamMap& params, std::string_view key)
{
    const auto found = params.find(key);
    return found == params.end() ? nullptr : &found->second;
}

} // namespace U7DraftParam
