// The JSON form of the records of SceneDocument.h and SceneData.h.

#include "project/SceneJson.h"

#include "clipmodel/Saturate.h"
#include "project/SceneData.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <sstream>

using Json = nlohmann::json;

namespace {

template <class Value>
void ReadValue(const Json& json, Value& value)
{
    if constexpr (std::signed_integral<Value>) {
        // The library would take a boolean for an int, and cast a float whatever its size.
        value = json.is_number_float() ? TruncateTo<Value>(json.get<double>())
                                       : static_cast<Value>(json.get<std::int64_t>());
    } else {
        json.get_to(value);
    }
}

template <class Value>
void ReadField(const Json& json, const char* key, Value& value)
{
    if (json.is_null())
        return;
    const auto& object = json.get_ref<const Json::object_t&>();
    if (const auto found = object.find(key); found != object.end())
        ReadValue(found->second, value);
}

} // namespace

#define WRITE_FIELD(field) json[#field] = record.field;
#define READ_FIELD(field) ReadField(json, #field, record.field);
#define JSON_RECORD(Record, ...)                                                                                       \
    void to_json(Json& json, const Record& record)                                                                     \
    {                                                                                                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(WRITE_FIELD, __VA_ARGS__))                                            \
    }                                                                                                                  \
    void from_json(const Json& json, Record& record)                                                                   \
    {                                                                                                                  \
        record = {};                                                                                                   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(READ_FIELD, __VA_ARGS__))                                             \
    }

JSON_RECORD(ClipData, id, type, subType, duration, scaledDuration, trackPos, materialStartPos, refStartPos,
            refMaterialPos, media_path, media_label, resource_id, customizeAttrs, properties)
JSON_RECORD(TransitionData, id1, id2, transitionType, firstClipIndex, secClipIndex, timeLength, transitionName,
            properties)
JSON_RECORD(TrackData, index, type, curPos, enable, enableVideo, enableAudio, clips, transitions)
JSON_RECORD(PreviewSettings, width, height, fps)
JSON_RECORD(ExportSetting, export_resolution, export_bitrate, export_customized_bitrate, export_encode, export_format,
            export_frame_rate)
JSON_RECORD(SceneDocument, preview_settings, original_preview_settings, preview_ratio, export_setting, tracks)
JSON_RECORD(GlobalSettings, update_time, create_time, version, user, creator, playerhead_time, projectDir_path)
JSON_RECORD(WindowSettings, height, width, scale)
JSON_RECORD(UISettings, timeline_window, library_window, play_window, attribute_window)
JSON_RECORD(AssetData, id, filepath, type, subtype, duration, width, height)
JSON_RECORD(SceneData, global_settings, ui_settings, doc, medias)

namespace {

template <class Record>
std::optional<Record> RecordFromText(std::string_view text)
{
    try {
        if (const auto json = SceneJson::Parse(text))
            return json->get<Record>();
    } catch (const Json::exception& error) {
        qWarning("U7Scene: not a scene: %s", error.what());
    }
    return std::nullopt;
}

bool HasArea(const PreviewSettings& canvas)
{
    return canvas.width > 0 && canvas.height > 0;
}

} // namespace

std::optional<Json> SceneJson::Parse(std::string_view text)
{
    try {
        std::istringstream stream{std::string(text)};
        Json json;
        stream >> json;
        return std::optional<Json>(std::in_place, std::move(json));
    } catch (const Json::exception& error) {
        // Without the parser's message: it quotes the text, and the session file holds the access token.
        qWarning("[U7Scene::readJsonFile] not JSON (error %d)", error.id);
        return std::nullopt;
    }
}

std::string SceneJson::ToText(const Json& json)
{
    // A stray byte in one text must not make a draft impossible to save.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<SceneData> SceneJson::SceneFromText(std::string_view text)
{
    // Older drafts are loaded without their original canvas, whatever it says.
    constexpr std::string_view kLastVersionWithoutRatio = "20250517";
    auto scene = RecordFromText<SceneData>(text);
    const bool usable =
        scene && HasArea(scene->doc.preview_settings) &&
        (HasArea(scene->doc.original_preview_settings) || scene->global_settings.version <= kLastVersionWithoutRatio);
    return usable ? std::move(scene) : std::nullopt;
}

std::string SceneDocumentToText(const SceneDocument& document)
{
    return SceneJson::ToText(document);
}

std::optional<SceneDocument> SceneDocumentFromText(std::string_view text)
{
    auto document = RecordFromText<SceneDocument>(text);
    const bool usable = document && HasArea(document->preview_settings) && HasArea(document->original_preview_settings);
    return usable ? std::move(document) : std::nullopt;
}
