#pragma once

#include "clipmodel/TrackData.h"

#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The timeline as drafts and templates store it. Fields are named after their JSON keys. Reading gives a missing
// key its default and throws nlohmann::json::exception for a value of the wrong type.

struct PreviewSettings {
    bool operator==(const PreviewSettings&) const = default;

    std::int32_t width = 1920;
    std::int32_t height = 1080;
    double fps = 30.0;
};

struct ExportSetting {
    bool operator==(const ExportSetting&) const = default;

    std::string export_resolution = "1080P";
    std::string export_bitrate = "Recommend";
    std::int32_t export_customized_bitrate = 4000; ///< kbit/s.
    std::string export_encode = "H.264";
    std::string export_format = "mp4";
    std::string export_frame_rate = "30fps";
};

struct SceneDocument {
    bool operator==(const SceneDocument&) const = default;

    PreviewSettings preview_settings;
    PreviewSettings original_preview_settings; ///< The canvas before an aspect ratio was chosen.
    std::int32_t preview_ratio = 0;            ///< A U7PreviewSetting::RatioType.
    ExportSetting export_setting;
    std::vector<TrackData> tracks;
};

/// Whether a reader takes every time and length of the document: the play positions, the clips and the transitions
/// of its tracks (see `FitsADraft` of a clip's record).
inline bool FitsADraft(const SceneDocument& document)
{
    return std::ranges::all_of(document.tracks, [](const TrackData& track) {
        return FitsADraft(track.curPos) &&
               std::ranges::all_of(track.clips, [](const ClipData& clip) { return FitsADraft(clip); }) &&
               std::ranges::all_of(track.transitions,
                                   [](const TransitionData& transition) { return FitsADraft(transition.timeLength); });
    });
}

/// Compact JSON with sorted keys.
std::string SceneDocumentToText(const SceneDocument& document);
/// Nothing when the text is not a document, or its canvas has no area. Never throws.
std::optional<SceneDocument> SceneDocumentFromText(std::string_view text);

void to_json(nlohmann::json& json, const ClipData& record);
void from_json(const nlohmann::json& json, ClipData& record);
void to_json(nlohmann::json& json, const TransitionData& record);
void from_json(const nlohmann::json& json, TransitionData& record);
void to_json(nlohmann::json& json, const TrackData& record);
void from_json(const nlohmann::json& json, TrackData& record);
void to_json(nlohmann::json& json, const PreviewSettings& record);
void from_json(const nlohmann::json& json, PreviewSettings& record);
void to_json(nlohmann::json& json, const ExportSetting& record);
void from_json(const nlohmann::json& json, ExportSetting& record);
void to_json(nlohmann::json& json, const SceneDocument& record);
void from_json(const nlohmann::json& json, SceneDocument& record);
