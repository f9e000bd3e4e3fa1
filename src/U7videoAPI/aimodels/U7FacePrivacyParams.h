#pragma once

#include "clipmodel/ParamMap.h"

#include <cstdint>
#include <set>
#include <string>

class QDataStream;

/// Which faces of a video or sticker clip are covered, and how. A plain value.
struct U7FacePrivacyParams {
    static constexpr const char* kEnabled = "face_privacy_enabled";
    static constexpr const char* kStyle = "face_privacy_style";
    static constexpr const char* kStrength = "face_privacy_strength";
    static constexpr const char* kFeather = "face_privacy_feather";
    static constexpr const char* kOpacity = "face_privacy_opacity";
    static constexpr const char* kInvert = "face_privacy_invert";
    static constexpr const char* kSelected = "face_privacy_selected";
    /// Written and read by `U7FacePrivacyAnalyzer`.
    static constexpr const char* kAnalysis = "face_privacy_analysis";

    enum class Style : std::int32_t { Blur, Mosaic, Solid };

    bool enabled = false;
    Style style = Style::Blur;
    /// Each 0 to 100.
    int strength = 70;
    int feather = 25;
    int opacity = 100;
    /// Cover everything but the selected faces.
    bool invert = false;
    bool selectAll = true;
    /// Track ids of the clip's analysis.
    std::set<int> selected;

    bool operator==(const U7FacePrivacyParams&) const = default;

    bool IsFaceSelected(int trackId) const { return selectAll || selected.contains(trackId); }
    /// "*" for all, "none", or the ids joined by ",".
    std::string SelectedToString() const;
    void SelectedFromString(const std::string& text);

    /// A missing key keeps the current value.
    void Load(const ParamMap& params);
    void Save(ParamMap& params, bool skipDefaults) const;
    void Serialize(QDataStream& stream) const;
    void Deserialize(QDataStream& stream);

    /// For the keys of cached frames.
    std::uint64_t Fingerprint() const;
};
