#pragma once

#include "project/ClipRecordSource.h"
#include "project/JsonPullReader.h"
#include "project/SceneData.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// JSON text as drafts store it. Nothing here throws.
namespace SceneJson {

/// The first value of the text; what follows it is ignored.
std::optional<nlohmann::json> Parse(std::string_view text);
/// Compact UTF-8 with sorted keys.
std::string ToText(const nlohmann::json& json);

/// Nothing when the text is not a scene, or its canvas has no area.
std::optional<SceneData> SceneFromText(std::string_view text);

/// A SceneData or SceneDocument read from the text without building a JSON tree: what the tree would give, or
/// nothing when the text is not plainly a record of that kind. Then only the tree can tell, e.g. whether a key that
/// comes twice, first with a value of the wrong type, is fine after all.
template <class Record>
std::optional<Record> QuickRead(std::string_view text);

/// A scene file read but for its clip records, which are left in the text to be read while the clips are made: a
/// draft of many clips then never holds all their records at once.
struct SceneOutline {
    /// The tracks come without clips.
    SceneData scene;
    /// For each track, the text from its list of clip records on; empty for a track without one.
    std::vector<std::string_view> clipLists;
};

/// What SceneFromText gives, less the clip records, read by the quick reader. Nothing when the quick reader gives up
/// on it, or when SceneFromText would refuse the scene.
std::optional<SceneOutline> QuickOutline(std::string_view text);

/// The clip records of an outline, read by the quick reader one at a time, each into the memory of the one before.
/// `Failed()` when the quick reader gave up on one: only the tree can then tell what the records say.
class OutlineClipRecords final : public ClipRecordSource {
public:
    /// Reads the lists in place: the text must outlive this.
    explicit OutlineClipRecords(const SceneOutline& outline) : m_lists(outline.clipLists) {}

    ClipData* Next(std::size_t track) override;
    bool Failed() const override { return m_failed; }

private:
    const std::vector<std::string_view>& m_lists;
    /// The list being read, and the reader that is in it.
    std::size_t m_track = 0;
    std::optional<JsonPullReader> m_reader;
    bool m_atEnd = false;
    ClipData m_record;
    bool m_failed = false;
};

} // namespace SceneJson
