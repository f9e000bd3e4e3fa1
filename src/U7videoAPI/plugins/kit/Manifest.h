#pragma once

#include "plugins/ParamDef.h"

#include <QFileInfo>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <vector>

/// Reading the JSON files of plug-ins. A member of the wrong type either spoils the whole manifest (the functions
/// that throw) or counts as absent (those that end in "If").
namespace Manifest {

using Json = nlohmann::json;
using Reader = std::function<void(const QFileInfo& file, const Json& json)>;
/// Tells about one file that could not be read.
using Reporter = std::function<void(const QString& file, const char* error)>;

/// Parses each file and hands it to `read`. What either throws abandons that file only.
void ReadEach(const QFileInfoList& files, const Reporter& report, const Reader& read);
/// For settings files: what `read` took before a fault stays, and nothing is reported.
void ReadQuietly(const QString& path, const std::function<void(const Json&)>& read);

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
/// The member when it is an object, or an array; otherwise an empty one.
const Json& ObjectIf(const Json& json, const char* key);
const Json& ArrayIf(const Json& json, const char* key);

/// The parameters that "params" declares; those of an unknown type are left out. Throws for a malformed one.
std::vector<ParamDef> ParseParamDefs(const Json& manifest);

} // namespace Manifest
