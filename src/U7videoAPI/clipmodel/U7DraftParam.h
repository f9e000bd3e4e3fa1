#pragma once

#include "clipmodel/ParamMap.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// The text forms of parameter values, and single reads and writes of a parameter map. Independent of the locale.
/// For more than a few keys, declare a ParamTable.
namespace U7DraftParam {

/// Each stores the value's text under `key`, unless `onlyIfChanged` is set and the value equals its default.
void Put(ParamMap& params, bool onlyIfChanged, const std::string& key, const std::string& value,
         const std::string& defaultValue);
void PutBool(ParamMap& params, bool onlyIfChanged, const std::string& key, bool value, bool defaultValue);
void PutInt(ParamMap& params, bool onlyIfChanged, const std::string& key, int value, int defaultValue);
void PutInt64(ParamMap& params, bool onlyIfChanged, const std::string& key, std::int64_t value,
              std::int64_t defaultValue);
void PutFloat(ParamMap& params, bool onlyIfChanged, const std::string& key, float value, float defaultValue);

std::string ToText(bool value); ///< "1" or "0".
std::string ToText(int value);
std::string ToText(std::int64_t value);
std::string ToText(double value); ///< Six decimals.
std::string ToText(const std::string& value);
std::string ToText(const char*) = delete; // Would be taken for a bool.
std::string ToText(const QString& value);
std::string ToText(const QColor& value);  ///< "red|green|blue|alpha".
std::string ToText(const QPoint& value);  ///< "x|y".
std::string ToText(const QPointF& value); ///< "x|y", six decimals each.
template <class Enum>
    requires std::is_enum_v<Enum>
std::string ToText(Enum value)
{
    return ToText(static_cast<int>(value));
}

/// The reverse of ToText. A number is the text's longest numeric prefix, else 0; a bool is true only for "1"; the
/// wrong count of parts gives an invalid colour or the point (0, 0).
template <class T>
T FromText(std::string_view text);
template <>
bool FromText(std::string_view text);
template <>
int FromText(std::string_view text);
template <>
std::int64_t FromText(std::string_view text);
template <>
float FromText(std::string_view text);
template <>
double FromText(std::string_view text);
template <>
std::string FromText(std::string_view text);
template <>
QString FromText(std::string_view text);
template <>
QColor FromText(std::string_view text);
template <>
QPoint FromText(std::string_view text);
template <>
QPointF FromText(std::string_view text);
template <class T>
T FromText(std::string_view text)
{
    static_assert(std::is_enum_v<T>, "this type has no text form");
    return static_cast<T>(FromText<int>(text));
}

/// Views into `text`. Empty fields count; an empty text has no fields.
std::vector<std::string_view> SplitFields(std::string_view text, char separator);

/// The text under `key`, or null.
const std::string* Find(const ParamMap& params, std::string_view key);

/// Reads `key` into `value`. False, leaving it alone, when the key is missing.
template <class T>
bool Get(const ParamMap& params, std::string_view key, T& value)
{
    const std::string* text = Find(params, key);
    if (text)
        value = FromText<T>(*text);
    return text != nullptr;
}

template <class T>
T GetOr(const ParamMap& params, std::string_view key, T fallback)
{
    Get(params, key, fallback);
    return fallback;
}

} // namespace U7DraftParam
