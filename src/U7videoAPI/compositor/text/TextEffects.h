#pragma once

#include "compositor/text/TextLayerPasses.h"
#include "plugins/U7DecoratedLetterPluginManager.h"

#include <QColor>
#include <QPoint>
#include <QPointF>

#include <optional>
#include <vector>

// What grows out of the glyphs. Lengths are pixels, angles are degrees counter-clockwise, and y counts upward.

struct TextShadow {
    static constexpr int kMaxRadius = 64;

    QColor color;
    int alpha = 0; ///< Percent.
    int distance = 0;
    int rotation = 0;
    int blur = 0;

    QPoint Shift() const;
    int Radius() const;
    /// The step of three blur passes that soften as much as `blur` passes of step 1.
    float BlurSpread() const;
};

struct TextExtrusion {
    QColor color;
    int thickness = 0;
    int angle = 0;
    /// The outlines go around the solid; otherwise the solid is swept from the outlined glyphs.
    bool outlineOutside = false;

    int Depth() const;
    QPointF Direction() const;
};

struct TextBloom {
    static constexpr int kBlurIterations = 3;

    QColor color;
    int blur = 0; ///< The strength in percent.
    /// Zoom rays rather than a glow along the contour.
    bool rays = false;
    int range = 0;
    int angleH = 0;
    int angleV = 0;
    int fontSize = 48;

    float Strength() const;
    float BlurSpread() const;
    float ContourGain() const { return 6 * Strength() * Strength(); }
    float RayGain() const { return 0.3f * Strength(); }
    float RimStrength() const { return 0.55f * RayGain(); }
    float RayLength() const;
    /// Where the rays come from, in a picture of that size.
    QPointF RayCentre(QSize size) const;
    /// How far the light can be seen from a glyph.
    double Reach() const;
};

/// The effects of a text at one frame. Those that would not show are absent.
struct TextEffects {
    std::optional<TextShadow> shadow;
    std::optional<TextExtrusion> extrusion;
    std::optional<TextBloom> bloom;
    /// In drawing order.
    std::vector<Outline> outlines;

    bool OutlineOutsideExtrude() const { return extrusion && extrusion->outlineOutside && !outlines.empty(); }
    bool ExtrudeFromOutlined() const { return extrusion && !extrusion->outlineOutside && !outlines.empty(); }
    bool NeedsMask() const { return shadow || bloom || (extrusion && !ExtrudeFromOutlined()); }
};

int WidestOutline(std::span<const Outline> outlines);

// Each of these takes and gives a layer with straight alpha and its top row first.

TextLayer BuildTextShadowLayer(TextLayerPasses& passes, const TextShadow& shadow, const TextLayer& mask);
TextLayer BuildTextGlowLayer(TextLayerPasses& passes, const TextBloom& bloom, const TextLayer& mask);
TextLayer BuildTextExtrudeLayer(TextLayerPasses& passes, const TextExtrusion& extrusion, const TextLayer& source);
/// For every pixel within `reach` of the shape, the nearest pixel of it.
TextLayer BuildTextOutlineField(TextLayerPasses& passes, const TextLayer& shape, int reach);
TextLayer BuildTextOutlineRing(TextLayerPasses& passes, const TextLayer& field, const Outline& outline);
