#pragma once

#include "aimodels/U7BeautyRetouchState.h"
#include "clipmodel/ParamMap.h"
#include "clipmodel/ParamSpec.h"
#include "clipmodel/U7IntAnimProperty.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QDataStream;

/// The keyframed beauty settings of a video or sticker clip. A value; the clip's scene lock guards it.
class U7BeautyRetouchParams {
public:
    /// The property id of the first `BeautyParam`; the others follow in order.
    static constexpr int kFirstId = 67;
    static constexpr int kCount = static_cast<int>(kBeautyParams.size());
    /// The stored switches of the face's and the body's settings, "1" or "0".
    static constexpr const char* kFaceSwitchKey = "beauty_enabled";
    static constexpr const char* kBodySwitchKey = "beauty_body_enabled";

    U7BeautyRetouchParams();

    bool IsFaceEnabled() const { return m_faceEnabled; }
    bool IsBodyEnabled() const { return m_bodyEnabled; }

    /// Null for an id that is not a beauty parameter's.
    U7IntAnimProperty* AnimOf(int id);
    void ForEachAnim(const std::function<void(U7AnimPropertyInterface*)>& visit) const;
    bool HasAnimKeys() const;

    /// At a frame offset inside the clip.
    U7BeautyRetouchState Evaluate(std::int64_t frame) const;

    /// Whether the stage may be needed at any frame of the clip.
    bool NeedColor() const { return Extremes().NeedColor(); }
    bool NeedDeform() const { return Extremes().NeedDeform(); }
    bool NeedFace() const { return Extremes().NeedFace(); }
    bool NeedParse() const { return Extremes().NeedParse(); }
    bool NeedBody() const { return Extremes().NeedBody(); }
    bool ShouldApply() const { return Extremes().ShouldApply(); }

    /// A missing key keeps the current value. Maps and streams of older versions are brought up to date.
    void Load(const ParamMap& params);
    void Save(ParamMap& params, bool compact) const;
    void Serialize(QDataStream& stream) const;
    void Deserialize(QDataStream& stream);

    /// For the keys of cached frames.
    std::uint64_t Fingerprint() const;

private:
    U7IntAnimProperty& Property(BeautyParam param) { return m_properties[static_cast<std::size_t>(param)]; }
    const U7IntAnimProperty& Property(BeautyParam param) const { return m_properties[static_cast<std::size_t>(param)]; }

    U7BeautyRetouchState Extremes() const;
    void ReadValues(QDataStream& stream, std::initializer_list<BeautyParam> params);
    void ReadLaterGroups(QDataStream& stream, int version);
    void ResetValues(std::initializer_list<BeautyParam> params);
    void MakeTwoSided(std::initializer_list<BeautyParam> params, int gain = 1);
    void MigrateBrows();
    void MigrateMap(const ParamMap& params);

    bool m_faceEnabled = false;
    bool m_bodyEnabled = false;
    std::vector<U7IntAnimProperty> m_properties;
    /// Of old drafts, where they stood for the brow's width and height.
    int m_legacyBrowThickness = 0;
    int m_legacyBrowPosition = 0;
};

/// The declared row of each beauty parameter, indexed by `BeautyParam`: its keyframed property, the key of its static
/// value and the range of 0 to 100 that every edit is held to. The page adds its captions and its order.
inline constexpr auto kBeautySpecs = [] {
    std::array<ParamSpec, kBeautyParams.size()> specs{};
    for (std::size_t index = 0; index < specs.size(); ++index) {
        specs[index] = {.key = kBeautyParams[index].key,
                        .id = U7BeautyRetouchParams::kFirstId + static_cast<int>(index),
                        .range = {0, 100}};
    }
    return specs;
}();
