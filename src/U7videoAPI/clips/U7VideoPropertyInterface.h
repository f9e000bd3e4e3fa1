#pragma once

#include "clipmodel/U7ColorAnimProperty.h"
#include "clips/ToneCurve.h"
#include "clips/U7BackgroundFill.h"
#include "clips/U7MaskProperty.h"
#include "foundation/ffmpeg/PictureBlend.h"

#include <QColor>

#include <array>
#include <vector>

/// Everything that changes how the picture of a video or sticker clip looks, apart from its placement. It is data:
/// commands write it through parameter maps and keyframed properties, and the compositor reads it for every frame,
/// both under the scene's lock. A `frame` is an offset from the clip's first frame.
class U7VideoPropertyInterface : public U7MaskProperty {
public:
    static constexpr int kAdjustmentCount = 15;
    static constexpr int kCurveCount = 4;
    static constexpr int kHslBandCount = 8;
    static constexpr int kWheelCount = 3;

    /// The basic adjustments; 0 leaves the picture as it is.
    enum class Adjustment {
        Temperature,
        Tint,
        Saturation,
        Light,
        Contrast,
        HighLight,
        Shadow,
        White,
        Black,
        LightSensation,
        Sharpen,
        Definition,
        Particle,
        Fade,
        Corner,
    };
    /// Indexed by `Adjustment`.
    using AdjustParam = std::array<U7FloatAnimProperty, kAdjustmentCount>;

    /// A colour key: pixels closer to `color` than `intensity` lose the share `transparent` of their alpha.
    struct FilterColorParam {
        /// Alpha 0 switches the key off.
        QColor color{0, 0, 0, 0};
        float intensity = 0.2f;
        U7FloatAnimProperty transparent{VisualPropertyId::FilterColorTransparent, 1.0f};
    };

    struct AdjustCurveParam {
        bool enabled = false;
        /// Luma, red, green, blue.
        std::array<ToneCurve, kCurveCount> channels;
    };

    /// Hue, saturation and lightness (or luma) of each hue band (or wheel) in turn.
    template <int Count>
    struct ColorShifts {
        bool enabled = false;
        std::array<U7IntAnimProperty, Count * 3> values;
    };
    using AdjustHSLParam = ColorShifts<kHslBandCount>;
    using AdjustWheelParam = ColorShifts<kWheelCount>;

    /// Stored as read; any other number draws as `Normal`.
    using BlendMode = u7video::av::PictureBlend;
    struct BlendParam {
        bool enabled = false;
        BlendMode mode = BlendMode::Normal;
        /// 100 is opaque.
        U7IntAnimProperty transparent{VisualPropertyId::Transparent, 100};
    };

    enum class BackgroundFillType : std::int32_t { Blur, Color, Pattern };
    /// What fills the canvas around the clip.
    struct BackgroundFillParam {
        bool enabled = false;
        BackgroundFillType type = BackgroundFillType::Blur;
        int blurLevel = 40;
        QColor color{0, 0, 0};
        QString patternId = U7BackgroundFillPatterns().front().id;
    };

    enum class DropShadowKind : std::int32_t { Outer, Inner };
    enum class DropShadowType : std::int32_t { Default, Soft, Spread, Cast };
    struct DropShadowTypeDefaults {
        int distance;
        int blur;
        int opacity;
    };
    /// The values as stored; the `GetDropShadow` functions give them within their ranges.
    struct DropShadowParam {
        bool enabled = false;
        U7IntAnimProperty kind{VisualPropertyId::DropShadowKind, 0};
        U7IntAnimProperty type{VisualPropertyId::DropShadowType, 0};
        U7ColorAnimProperty color{VisualPropertyId::DropShadowColor,
                                  GetDropShadowKindDefaultColor(DropShadowKind::Outer)};
        U7IntAnimProperty angle{VisualPropertyId::DropShadowAngle, 135};
        U7IntAnimProperty distance{VisualPropertyId::DropShadowDistance, 10};
        U7IntAnimProperty blur{VisualPropertyId::DropShadowBlur, 20};
        U7IntAnimProperty opacity{VisualPropertyId::DropShadowOpacity, 80};
    };

    U7VideoPropertyInterface();
    virtual ~U7VideoPropertyInterface() = default;

    const AdjustParam& Adjustments() const { return m_adjustments; }
    const FilterColorParam& FilterColor() const { return m_filterColor; }
    const AdjustCurveParam& Curves() const { return m_curves; }
    const AdjustHSLParam& Hsl() const { return m_hsl; }
    const AdjustWheelParam& Wheels() const { return m_wheels; }
    const BlendParam& Blend() const { return m_blend; }
    const BackgroundFillParam& BackgroundFill() const { return m_backgroundFill; }
    const DropShadowParam& DropShadow() const { return m_dropShadow; }

    float GetAdjustment(Adjustment adjustment, int frame) const;
    /// The lookup table of a channel (0 luma, 1 red, 2 green, 3 blue); see `ToneCurve::Table`.
    const std::vector<float>& GetAdjustCurveParam(int channel, int count) const;
    /// 24 and 9 values, in the order of `ColorShifts`.
    std::vector<int> GetAdjustHSLParamData(int frame) const;
    std::vector<int> GetAdjustWheelParamData(int frame) const;
    /// In percent; 100 is opaque.
    virtual int GetTransparent(int frame) const;

    void SetBackgroundFillBlurLevel(int level);
    /// An unknown id gives the default pattern.
    void SetBackgroundFillPatternId(const QString& id);

    DropShadowKind GetDropShadowKind(int frame) const;
    DropShadowType GetDropShadowType(int frame) const;
    QColor GetDropShadowColor(int frame) const;
    /// -180 to 180 degrees.
    int GetDropShadowAngle(int frame) const;
    /// Each 0 to 100.
    int GetDropShadowDistance(int frame) const;
    int GetDropShadowBlur(int frame) const;
    int GetDropShadowOpacity(int frame) const;
    /// What the property page sets along with a kind or a type.
    static int GetDropShadowKindDefaultAngle(DropShadowKind kind);
    static QColor GetDropShadowKindDefaultColor(DropShadowKind kind);
    static DropShadowTypeDefaults GetDropShadowTypeDefaults(DropShadowType type);

    /// The switches and static values of every section. Keyframes travel with the clip's property table.
    void GetAdjustParameters(ParamMap& params, bool onlyIfChanged) const;
    void SetAdjustParameters(const ParamMap& params);

    /// The switches and static values, for the clip's own record. HSL and wheel values are not part of it.
    void serialize(QDataStream& stream, bool withMask) const;
    void deserialize(QDataStream& stream, bool withMask);
    /// The record without the mask, then the colour sections with their keyframes: one clip's look, for another clip.
    void serializeParam(QDataStream& stream) const;
    void deserializeParam(QDataStream& stream);

protected:
    /// Every keyframed property of the block, for the clip's property table.
    std::vector<U7AnimPropertyInterface*> VisualAnimProperties();

    /// Has its place in the table here, but only the video clip uses it.
    U7FloatAnimProperty m_volume{VisualPropertyId::Volume, 1.0f};

private:
    void NormalizeBackgroundFill();
    static void StreamFields(auto& self, auto& io, bool withMask);

    AdjustParam m_adjustments;
    FilterColorParam m_filterColor;
    AdjustCurveParam m_curves;
    AdjustHSLParam m_hsl;
    AdjustWheelParam m_wheels;
    BlendParam m_blend;
    BackgroundFillParam m_backgroundFill;
    DropShadowParam m_dropShadow;
};
