// The JSON form of the records of SceneDocument.h and SceneData.h.

#include "project/SceneJson.h"

#include "clipmodel/Saturate.h"
#include "project/JsonPullReader.h"
#include "project/SceneData.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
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

// The same conversions, read straight from the text: a document of a few hundred subtitles would spend most of its
// opening time building and then converting a JSON tree. What they accept and give is what the tree's conversions
// above accept and give; for anything else they give up and leave the answer to those.

bool PullValue(JsonPullReader& in, std::string& value)
{
    return in.Read(value);
}

bool PullValue(JsonPullReader& in, bool& value)
{
    return in.Read(value);
}

bool PullValue(JsonPullReader& in, double& value)
{
    JsonPullReader::Number number;
    if (!in.Read(number))
        return false;
    using enum JsonPullReader::Number::Kind;
    value = number.kind == Float      ? number.floating
            : number.kind == Unsigned ? static_cast<double>(number.unsignedInteger)
                                      : static_cast<double>(number.integer);
    return true;
}

template <std::signed_integral Value>
bool PullValue(JsonPullReader& in, Value& value)
{
    JsonPullReader::Number number;
    if (!in.Read(number))
        return false;
    using enum JsonPullReader::Number::Kind;
    value = number.kind == Float      ? TruncateTo<Value>(number.floating)
            : number.kind == Unsigned ? static_cast<Value>(static_cast<std::int64_t>(number.unsignedInteger))
                                      : static_cast<Value>(number.integer);
    return true;
}

bool PullValue(JsonPullReader& in, ParamMap& map)
{
    if (!in.BeginObject())
        return false;
    // A map that held a record before keeps its nodes for the keys that come again, and their texts keep their
    // memory: the records of one draft mostly have the same keys, written in order. Before `next` are the nodes that
    // this object has set; from it on, those of before.
    auto next = map.begin();
    bool inOrder = true;
    std::string_view key;
    while (in.NextKey(key)) {
        if (inOrder) {
            int order = 1;
            while (next != map.end() && (order = next->first.compare(key)) < 0)
                next = map.erase(next);
            if (next != map.end() && order == 0) {
                if (!in.Read(next++->second))
                    return false;
                continue;
            }
            if (next == map.begin() || std::prev(next)->first < key) {
                const auto entry = map.emplace_hint(next, std::piecewise_construct, std::forward_as_tuple(key),
                                                    std::forward_as_tuple());
                if (!in.Read(entry->second))
                    return false;
                continue;
            }
            // A key out of order, or repeated: what is left of before goes, and the rest is filled as a new map.
            inOrder = false;
            next = map.erase(next, map.end());
        }
        // A repeated key keeps its last value, as in the tree.
        const auto entry = map.try_emplace(std::string(key)).first;
        if (!in.Read(entry->second))
            return false;
    }
    if (inOrder)
        map.erase(next, map.end());
    return in.Ok();
}

bool PullFields(JsonPullReader& in, std::string_view key, ClipData& record);
bool PullFields(JsonPullReader& in, std::string_view key, TransitionData& record);
bool PullFields(JsonPullReader& in, std::string_view key, TrackData& record);
bool PullFields(JsonPullReader& in, std::string_view key, PreviewSettings& record);
bool PullFields(JsonPullReader& in, std::string_view key, ExportSetting& record);
bool PullFields(JsonPullReader& in, std::string_view key, SceneDocument& record);
bool PullFields(JsonPullReader& in, std::string_view key, GlobalSettings& record);
bool PullFields(JsonPullReader& in, std::string_view key, WindowSettings& record);
bool PullFields(JsonPullReader& in, std::string_view key, UISettings& record);
bool PullFields(JsonPullReader& in, std::string_view key, AssetData& record);
bool PullFields(JsonPullReader& in, std::string_view key, SceneData& record);

/// Reads a record as the tree's conversion does; `pullOwn` may take a key before the record's fields are asked.
template <class Record, class OwnKeys>
bool PullRecord(JsonPullReader& in, Record& record, OwnKeys&& pullOwn)
{
    record = {};
    if (in.TakeNull())
        return true;
    if (!in.BeginObject())
        return false;
    std::string_view key;
    while (in.NextKey(key)) {
        if (!pullOwn(key) && !PullFields(in, key, record))
            in.Skip();
    }
    return in.Ok();
}

template <class Record>
bool PullValue(JsonPullReader& in, Record& record)
{
    return PullRecord(in, record, [](std::string_view) { return false; });
}

/// Reads a clip record into one that held a record before, as PullValue does into a new one, but keeping what that
/// one's texts and parameter maps have allocated.
bool PullInPlace(JsonPullReader& in, ClipData& record)
{
    ClipData before = std::move(record);
    record = {};
    const auto keep = [](std::string& text, std::string& from) {
        text = std::move(from);
        text.clear();
    };
    keep(record.id, before.id);
    keep(record.media_path, before.media_path);
    keep(record.media_label, before.media_label);
    record.customizeAttrs = std::move(before.customizeAttrs);
    record.properties = std::move(before.properties);
    bool customizeAttrsRead = false;
    bool propertiesRead = false;
    if (!in.TakeNull()) {
        if (!in.BeginObject())
            return false;
        std::string_view key;
        while (in.NextKey(key)) {
            customizeAttrsRead = customizeAttrsRead || key == "customizeAttrs";
            propertiesRead = propertiesRead || key == "properties";
            if (!PullFields(in, key, record))
                in.Skip();
        }
    }
    if (!customizeAttrsRead)
        record.customizeAttrs.clear();
    if (!propertiesRead)
        record.properties.clear();
    return in.Ok();
}

template <class Record>
bool PullValue(JsonPullReader& in, std::vector<Record>& list)
{
    list.clear();
    if (!in.BeginArray())
        return false;
    while (in.NextElement()) {
        if (!PullValue(in, list.emplace_back()))
            return false;
    }
    return in.Ok();
}

} // namespace

#define WRITE_FIELD(field) json[#field] = record.field;
#define READ_FIELD(field) ReadField(json, #field, record.field);
// Compared over a length known when compiled, which needs no call.
#define PULL_FIELD(field)                                                                                              \
    if (key.size() == sizeof(#field) - 1 && std::memcmp(key.data(), #field, sizeof(#field) - 1) == 0) {                \
        PullValue(in, record.field);                                                                                   \
        return true;                                                                                                   \
    }
#define JSON_RECORD(Record, ...)                                                                                       \
    void to_json(Json& json, const Record& record)                                                                     \
    {                                                                                                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(WRITE_FIELD, __VA_ARGS__))                                            \
    }                                                                                                                  \
    void from_json(const Json& json, Record& record)                                                                   \
    {                                                                                                                  \
        record = {};                                                                                                   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(READ_FIELD, __VA_ARGS__))                                             \
    }                                                                                                                  \
    namespace {                                                                                                        \
    bool PullFields(JsonPullReader& in, std::string_view key, Record& record)                                          \
    {                                                                                                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(PULL_FIELD, __VA_ARGS__))                                             \
        return false;                                                                                                  \
    }                                                                                                                  \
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
    if (auto quick = SceneJson::QuickRead<Record>(text))
        return quick;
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

bool IsUsable(const SceneData& scene)
{
    // Older drafts are loaded without their original canvas, whatever it says.
    constexpr std::string_view kLastVersionWithoutRatio = "20250517";
    return HasArea(scene.doc.preview_settings) &&
           (HasArea(scene.doc.original_preview_settings) || scene.global_settings.version <= kLastVersionWithoutRatio);
}

// The outline of a scene: read as the quick reader reads the whole, except that each track's clip records are only
// stepped over, and where they lie is kept. A key that comes twice keeps its last value, as in the tree, also for the
// clip lists. A list that a later one replaces is never read, but the tree parses it all the same: it is kept in
// `replaced` to be checked.

struct OutlineLists {
    std::vector<std::string_view>& clipLists;
    std::vector<std::string_view> replaced;

    void Replace(std::vector<std::string_view>& lists)
    {
        std::ranges::copy_if(lists, std::back_inserter(replaced), [](std::string_view list) { return !list.empty(); });
        lists.clear();
    }
};

bool PullOutline(JsonPullReader& in, TrackData& track, std::string_view& clips, OutlineLists& lists)
{
    clips = {};
    return PullRecord(in, track, [&](std::string_view key) {
        if (key != "clips")
            return false;
        if (!clips.empty())
            lists.replaced.push_back(clips);
        // Checked as they are read.
        clips = in.Rest();
        in.SkipUnchecked();
        return true;
    });
}

bool PullOutline(JsonPullReader& in, std::vector<TrackData>& tracks, OutlineLists& lists)
{
    tracks.clear();
    lists.Replace(lists.clipLists);
    if (!in.BeginArray())
        return false;
    while (in.NextElement()) {
        if (!PullOutline(in, tracks.emplace_back(), lists.clipLists.emplace_back(), lists))
            return false;
    }
    return in.Ok();
}

bool PullOutline(JsonPullReader& in, SceneDocument& document, OutlineLists& lists)
{
    lists.Replace(lists.clipLists);
    return PullRecord(in, document, [&](std::string_view key) {
        if (key != "tracks")
            return false;
        PullOutline(in, document.tracks, lists);
        return true;
    });
}

bool PullOutline(JsonPullReader& in, SceneJson::SceneOutline& outline)
{
    OutlineLists lists{.clipLists = outline.clipLists, .replaced = {}};
    lists.clipLists.clear();
    const bool read = PullRecord(in, outline.scene, [&](std::string_view key) {
        if (key != "doc")
            return false;
        PullOutline(in, outline.scene.doc, lists);
        return true;
    });
    return read && in.Ok() && std::ranges::all_of(lists.replaced, [](std::string_view list) {
               JsonPullReader replaced(list);
               return replaced.Skip();
           });
}

} // namespace

template <class Record>
std::optional<Record> SceneJson::QuickRead(std::string_view text)
{
    JsonPullReader in(text);
    Record record;
    if (!PullValue(in, record) || !in.Ok())
        return std::nullopt;
    return std::optional<Record>(std::move(record));
}

template std::optional<SceneData> SceneJson::QuickRead(std::string_view);
template std::optional<SceneDocument> SceneJson::QuickRead(std::string_view);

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

namespace {

/// A scene is one object. A record that reads `null` is one of defaults, but a whole file that reads so holds no draft,
/// and taken for an empty one it would take the place of the draft that it had held.
bool IsNull(std::string_view text)
{
    JsonPullReader in(text);
    return in.TakeNull();
}

} // namespace

std::optional<SceneData> SceneJson::SceneFromText(std::string_view text)
{
    if (IsNull(text))
        return std::nullopt;
    auto scene = RecordFromText<SceneData>(text);
    return scene && IsUsable(*scene) ? std::move(scene) : std::nullopt;
}

std::optional<SceneJson::SceneOutline> SceneJson::QuickOutline(std::string_view text)
{
    if (IsNull(text))
        return std::nullopt;
    JsonPullReader in(text);
    SceneOutline outline;
    if (!PullOutline(in, outline) || !in.Ok() || !IsUsable(outline.scene))
        return std::nullopt;
    return std::optional<SceneOutline>(std::move(outline));
}

ClipData* SceneJson::OutlineClipRecords::Next(std::size_t track)
{
    if (m_failed || track >= m_lists.size() || m_lists[track].empty())
        return nullptr;
    if (!m_reader || m_track != track) {
        m_track = track;
        m_atEnd = false;
        m_reader.emplace(m_lists[track]);
        if (!m_reader->BeginArray()) {
            m_failed = true;
            return nullptr;
        }
    }
    if (m_atEnd)
        return nullptr;
    if (!m_reader->NextElement()) {
        m_atEnd = true;
        m_failed = !m_reader->Ok();
        return nullptr;
    }
    if (!PullInPlace(*m_reader, m_record)) {
        m_failed = true;
        return nullptr;
    }
    return &m_record;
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
