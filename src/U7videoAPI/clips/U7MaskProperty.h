#pragma once

#include "clipmodel/ParamMap.h"
#include "clipmodel/U7FloatAnimProperty.h"
#include "clipmodel/U7IntAnimProperty.h"
#include "clipmodel/U7Vector2AnimProperty.h"
#include "clips/VisualPropertyId.h"

#include <cstdint>
#include <functional>

class QDataStream;

enum class MaskType : std::int32_t { None, Line, Band, Circle, Rectangle, Heart, Star };

/// The mask of a video, sticker or effect clip: a shape and its keyframed placement over the clip.
class U7MaskProperty {
public:
    struct MaskParam {
        /// Stored as read, so it may name no shape.
        MaskType type = MaskType::None;
        /// Output pixels and degrees, added to the clip's own placement.
        U7Vector2AnimProperty position{VisualPropertyId::MaskPosition, QPoint(0, 0)};
        U7IntAnimProperty rotation{VisualPropertyId::MaskRotation, 0};
        U7FloatAnimProperty widthScale{VisualPropertyId::MaskWidth, 1.0f};
        U7FloatAnimProperty heightScale{VisualPropertyId::MaskHeight, 1.0f};
        /// 0 to 100.
        U7FloatAnimProperty feather{VisualPropertyId::MaskFeather, 0.0f};
        /// Tells the property page to change both scales together; the engine only stores it.
        bool sameRatio = true;
        bool invert = false;
    };

    const MaskParam& Mask() const { return m_mask; }

    /// A missing key gives its default. Keyframes are read, or cleared when missing, only `withAnimations`.
    void ReadMaskParameters(const ParamMap& params, bool withAnimations);
    /// The static values.
    void WriteMaskParameters(ParamMap& params, bool onlyIfChanged) const;
    /// The keyframes, for an owner whose property table does not carry them.
    void WriteMaskCurves(ParamMap& params, bool onlyIfChanged) const;

    void SerializeMask(QDataStream& stream) const;
    /// False, with the mask unchanged, when no mask record comes next.
    bool DeserializeMask(QDataStream& stream);

    /// Null for an id that is not the mask's.
    U7AnimPropertyInterface* MaskAnim(int id);
    void ForEachMaskAnim(const std::function<void(U7AnimPropertyInterface*)>& visit) const;
    void SetMaskAnimKeyTimeScalable(bool scalable);

protected:
    MaskParam m_mask;
};
