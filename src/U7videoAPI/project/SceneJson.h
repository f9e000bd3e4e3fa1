#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

struct SceneData;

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

} // namespace SceneJson
