/*
 * Turns the JSON of files and texts into values and parameter declarations, and writes objects
 * back. Files pass through Parse, and ReadEach turns what it or the reader throws into one report
 * per file; ReadQuietly and ReadFile are the same loop with a silent reporter. The lenient lookups
 * rest on MemberIf, whose shared null fails their type tests, while the strict ones let the JSON
 * library's exceptions travel up to ReadEach.
 */
#include "plugins/kit/Manifest.h"

#include "PlatformOpen.h"

#include "AtomicFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QtDebug>

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Manifest {
namespace {

// Throws for a file that cannot be opened and for text that does not begin with a JSON value; both
// errors derive from std::exception, which ReadEach relies on.
Json Parse(const QString& path)
{
    QFile file(path);
    if (!platform::OpenForReading(file))
        throw std::runtime_error(file.errorString().toStdString());
    // Stream extraction ignores whatever follows the first value.
    std::istringstream text(file.readAll().toStdString());
    Json json;
    text >> json;
    return json;
}

// Names are matched with regard to case. An "angle" is stored as a slider, so its declaration
// needs "minValue" and "maxValue" too.
constexpr std::pair<std::string_view, ParamType> kParamTypes[] = {
    {"bool", ParamType::Bool},
    {"int", ParamType::Int},
    {"intSlider", ParamType::IntSlider},
    {"float", ParamType::Float},
    {"floatSlider", ParamType::FloatSlider},
    {"angle", ParamType::FloatSlider},
    {"point", ParamType::Point},
    {"scopedPoint", ParamType::ScopedPoint},
    {"intpoint", ParamType::IntPoint},
    {"intPoint", ParamType::IntPoint},
    {"color", ParamType::Color},
    {"color3", ParamType::Color3},
};

/// A whole number that an int holds.
std::optional<int> WholeInt(const Json& value)
{
    if (value.is_number_integer())
        return value >= INT_MIN && value <= INT_MAX ? std::optional(value.get<int>()) : std::nullopt;
    if (!value.is_number_float())
        return std::nullopt;
    const double number = value.get<double>();
    // 2.0 counts as 2, but 2.5 does not, and NaN fails because it never equals itself. The range
    // is tested before the cast, which is undefined for a double that int cannot hold.
    const bool whole = std::trunc(number) == number && number >= INT_MIN && number <= INT_MAX;
    return whole ? std::optional(static_cast<int>(number)) : std::nullopt;
}

// A type that is missing or no string is looked up as an empty text, which the table lacks, so it
// counts as unknown instead of throwing.
std::optional<ParamType> TypeOf(const Json& declaration)
{
    const std::string name = TextIf(declaration, {"type"}).value_or(QString()).toStdString();
    for (const auto& [typeName, type] : kParamTypes) {
        if (typeName == name)
            return type;
    }
    return std::nullopt;
}

// Needs `param.type` to be set, since it decides which slots are filled. Except for Bool, a
// missing or malformed member throws.
void ReadSlots(const Json& declaration, ParamDef& param)
{
    if (param.type == ParamType::Bool) {
        // The format spells "on" as a string; anything else, the JSON literal included, is off.
        param.Set(0, TextIf(declaration, {"defaultVal"}) == u"true");
        return;
    }

    const Json& initial = declaration.at("defaultVal");
    const auto count = static_cast<std::size_t>(LayoutOf(param.type).valueSlots);
    // A type with one slot takes the value itself; the others take one array element per slot, and
    // an array that is too short throws.
    for (std::size_t slot = 0; slot < count; ++slot)
        param.Set(slot, Number(count == 1 ? initial : initial.at(slot)));

    if (param.type == ParamType::IntSlider || param.type == ParamType::FloatSlider) {
        param.Set(1, Number(declaration.at("minValue")));
        param.Set(2, Number(declaration.at("maxValue")));
    } else if (param.type == ParamType::ScopedPoint) {
        // The limits are stored axis by axis: the first axis has its minimum in slot 2 and maximum
        // in slot 3, the second in slots 4 and 5.
        for (const std::size_t axis : {0u, 1u}) {
            param.Set(2 + 2 * axis, Number(declaration.at("minVal").at(axis)));
            param.Set(3 + 2 * axis, Number(declaration.at("maxVal").at(axis)));
        }
    }
}

} // namespace

void ReadEach(const QFileInfoList& files, const Reporter& report, const Reader& read)
{
    for (const QFileInfo& file : files) {
        try {
            read(file, Parse(file.absoluteFilePath()));
        } catch (const std::exception& error) {
            // The error text belongs to the exception, so a reporter that keeps it must copy it.
            report(file.absoluteFilePath(), error.what());
        }
    }
}

void ReadQuietly(const QString& path, const std::function<void(const Json&)>& read)
{
    ReadEach(
        {QFileInfo(path)}, [](const QString&, const char*) {}, [&](const QFileInfo&, const Json& json) { read(json); });
}

// A file whose value is null cannot be told from one that failed.
Json ReadFile(const QString& path)
{
    Json json;
    ReadQuietly(path, [&](const Json& read) { json = read; });
    return json;
}

std::optional<Json> ParseText(std::string_view text)
{
    // The last argument turns exceptions off; bad text then gives a discarded value.
    Json json = Json::parse(text, nullptr, false);
    return json.is_discarded() ? std::nullopt : std::optional<Json>(std::move(json));
}

bool WriteFile(const QString& path, const QJsonObject& object)
{
    return AtomicFile::Write(path, QJsonDocument(object).toJson());
}

bool WriteFile(const QString& path, const Json& object)
{
    // Bytes that are no valid UTF-8 are replaced, where dump would otherwise throw. The text then
    // passes through Qt so that both overloads write one format. Anything but an object would end
    // up as an empty object here.
    const QByteArray text = QByteArray::fromStdString(object.dump(-1, ' ', false, Json::error_handler_t::replace));
    return WriteFile(path, QJsonDocument::fromJson(text).object());
}

Reporter Warn(const char* logName)
{
    // Only the pointer is captured, so the name must outlive the reporter.
    return [logName](const QString& file, const char* error) {
        qWarning("%s: skip '%s' (%s)", logName, qUtf8Printable(file), error);
    };
}

Reporter Print(const char* prefix)
{
    return [prefix](const QString& file, const char* error) {
        // Both texts go into one arg call, so a "%2" inside the error text is not taken for a
        // placeholder.
        PrintLine(prefix, QStringLiteral("%1 (%2)").arg(QString::fromUtf8(error), file));
    };
}

void PrintLine(const char* prefix, const QString& text)
{
    std::printf("%s%s\n", prefix, qUtf8Printable(text));
    // Shows the line at once, even when the output is a buffered pipe.
    std::fflush(stdout);
}

QString Text(const Json& json, const char* key, const QString& absent)
{
    return QString::fromStdString(json.value(key, absent.toStdString()));
}

double Number(const Json& value)
{
    // The library refuses to read a boolean as a double, so true becomes 1 and false 0 by hand.
    return value.is_boolean() ? static_cast<double>(value.get<bool>()) : value.get<double>();
}

double Number(const Json& json, const char* key, double absent)
{
    // Only a missing member gives `absent`; one that is present but null throws.
    return json.contains(key) ? Number(json.at(key)) : absent;
}

QStringList Texts(const Json& json, const char* key)
{
    QStringList texts;
    for (const std::string& text : json.value(key, std::vector<std::string>()))
        texts << QString::fromStdString(text);
    return texts;
}

std::optional<QString> TextIf(const Json& json, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        // A member of another type does not end the search; the next key is tried.
        if (const Json& member = MemberIf(json, key); member.is_string())
            return QString::fromStdString(member.get<std::string>());
    }
    return std::nullopt;
}

std::optional<double> NumberIf(const Json& json, const char* key)
{
    const Json& member = MemberIf(json, key);
    return member.is_number() ? std::optional(member.get<double>()) : std::nullopt;
}

std::optional<bool> BoolIf(const Json& json, const char* key)
{
    const Json& member = MemberIf(json, key);
    return member.is_boolean() ? std::optional(member.get<bool>()) : std::nullopt;
}

bool IsTrue(const Json& json, const char* key)
{
    return BoolIf(json, key).value_or(false);
}

const Json& MemberIf(const Json& json, const char* key)
{
    // Static, so that the returned reference stays valid. A member that is found lives only as
    // long as `json`, so do not keep the result of a temporary.
    static const Json absent;
    if (!json.is_object())
        return absent;
    const auto found = json.find(key);
    return found == json.end() ? absent : *found;
}

std::optional<int> IntIf(const Json& json, const char* key)
{
    return WholeInt(MemberIf(json, key));
}

float NumberOrText(const Json& value, float absent)
{
    bool isNumber = value.is_number();
    // For a text, toFloat overwrites `isNumber` with its success.
    const float number = isNumber            ? static_cast<float>(value.get<double>())
                         : value.is_string() ? QString::fromStdString(value.get<std::string>()).toFloat(&isNumber)
                                             : 0;
    // Turns away "inf" and "nan", which toFloat accepts.
    return isNumber && std::isfinite(number) ? number : absent;
}

bool FlagOrText(const Json& value, bool absent)
{
    // 2 is on, while 0.5 is off because it is not whole.
    if (value.is_number())
        return WholeInt(value).value_or(0) != 0;
    const QString text =
        value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed().toLower() : QString();
    if (text == u"1" || text == u"true")
        return true;
    // A boolean has left `text` empty and gives its own value here; an unrecognised text or
    // another type gives `absent`.
    return text != u"0" && text != u"false" && (value.is_boolean() ? value.get<bool>() : absent);
}

const Json& ObjectIf(const Json& json, const char* key)
{
    static const Json empty = Json::object();
    const Json& member = MemberIf(json, key);
    return member.is_object() ? member : empty;
}

const Json& ArrayIf(const Json& json, const char* key)
{
    static const Json empty = Json::array();
    const Json& member = MemberIf(json, key);
    return member.is_array() ? member : empty;
}

std::vector<ParamDef> ParseParamDefs(const Json& manifest)
{
    std::vector<ParamDef> params;
    // An object yields its values in key order and null yields nothing; a scalar yields itself, and so fails below.
    for (const Json& declaration : MemberIf(manifest, "params")) {
        ParamDef param;
        param.name = declaration.at("name").get<std::string>();
        param.nameCn = Text(declaration, "name-cn");
        param.shaderName = declaration.at("shaderName").get<std::string>();
        // The type is looked up after the names, so an entry of unknown type still fails the
        // manifest when "name" or "shaderName" is missing.
        const auto type = TypeOf(declaration);
        if (!type)
            continue;
        param.type = *type;
        ReadSlots(declaration, param);
        params.push_back(std::move(param));
    }
    return params;
}

} // namespace Manifest
