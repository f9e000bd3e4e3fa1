#pragma once

#include "plugins/ParamDef.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

/// Reading the JSON files of plug-ins, text templates and style presets among them, and the JSON that template clips
/// keep in drafts. A member of the wrong type either spoils the whole manifest (the functions that throw) or counts as
/// absent (those that end in "If", and those that take what is given when it is absent).
namespace Manifest {

using Json = nlohmann::json;
using Reader = std::function<void(const QFileInfo& file, const Json& json)>;
/// Tells about one file that could not be read.
using Reporter = std::function<void(const QString& file, const char* error)>;

/// Parses each file and hands it to `read`. What either throws abandons that file only.
void ReadEach(const QFileInfoList& files, const Reporter& report, const Reader& read);
/// For settings files: what `read` took before a fault stays, and nothing is reported.
void ReadQuietly(const QString& path, const std::function<void(const Json&)>& read);
/// The file's value; null when it is missing or no JSON.
Json ReadFile(const QString& path);
/// The whole text as one value, nothing after it; nothing when it is no JSON.
std::optional<Json> ParseText(std::string_view text);
/// Indented. On failure an existing file keeps its contents.
bool WriteFile(const QString& path, const QJsonObject& object);
/// An object read by the functions here, written back in the same form.
bool WriteFile(const QString& path, const Json& object);

/// Reports to the message log.
Reporter Warn(const char* logName);
/// Reports to standard output.
Reporter Print(const char* prefix);
void PrintLine(const char* prefix, const QString& text);
inline constexpr const char* kParseFailed = "    解析失败:  ";

/// Throws for a member that is no string, and when `json` is no object.
QString Text(const Json& json, const char* key, const QString& absent = {});
/// Throws unless it is a number or a boolean.
double Number(const Json& value);
double Number(const Json& json, const char* key, double absent);
/// Throws for a member that is no array of strings.
QStringList Texts(const Json& json, const char* key);

/// The first of the members that is a string.
std::optional<QString> TextIf(const Json& json, std::initializer_list<const char*> keys);
std::optional<double> NumberIf(const Json& json, const char* key);
std::optional<bool> BoolIf(const Json& json, const char* key);
bool IsTrue(const Json& json, const char* key);
/// The member; null when it is absent or `json` is no object.
const Json& MemberIf(const Json& json, const char* key);
/// A whole number that an int holds.
std::optional<int> IntIf(const Json& json, const char* key);
/// A number, or a text that holds one, as long as it is finite. Template files write numbers either way.
float NumberOrText(const Json& value, float absent);
/// A boolean; a number, which is on when whole and not zero; or a text: "1" and "true", "0" and "false", in any case
/// and with space around.
bool FlagOrText(const Json& value, bool absent);
/// The member when it is an object, or an array; otherwise an empty one.
const Json& ObjectIf(const Json& json, const char* key);
const Json& ArrayIf(const Json& json, const char* key);

/// The parameters that "params" declares; those of an unknown type are left out. Throws for a malformed one.
std::vector<ParamDef> ParseParamDefs(const Json& manifest);

} // namespace Manifest
