/*
 * Turns effect settings into pass parameters and runs the passes that build shadow, glow,
 * extrusion and outline layers. The small methods limit and scale the settings, and the Build
 * functions pack the results for the shader programs. Settings count y upward while the layers
 * have their top row first, so vertical values are negated or mirrored as they are packed.
 */
#include "compositor/text/TextEffects.h"

#include "text/TextStyle.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

QPointF UnitVector(int degrees)
{
    const double radians = qDegreesToRadians(static_cast<double>(degrees));
    return {std::cos(radians), std::sin(radians)};
}

/// At the steepest angle the rays come from one and a half lengths away.
QPointF U7BloomRayCenterOffset(int angleH, int angleV, float length)
{
    constexpr int kSteepest = TextStyle::kMaxBloomAngle;
    const auto slope = [&](int angle) {
        return std::tan(qDegreesToRadians(static_cast<double>(std::clamp(angle, -kSteepest, kSteepest))));
    };
    // The offset runs against the angle: at the steepest positive angle and a length of 200 it is
    // -300, and at angle 0 the centre stays in the middle.
    return QPointF(slope(angleH), slope(angleV)) / slope(kSteepest) * -1.5 * length;
}

} // namespace

QPoint TextShadow::Shift() const
{
    // Rounds to whole pixels: a distance of 10 at 45 degrees gives 7.07 each way, so (7, 7).
    return (UnitVector(rotation) * distance).toPoint();
}

int TextShadow::Radius() const
{
    return std::clamp(blur, 0, kMaxRadius);
}

float TextShadow::BlurSpread() const
{
    // Variances of successive blurs add up, so three passes need a step near sqrt(blur / 3). For a
    // blur of 12 the step is about 1.97, and 3 * 1.97 * 1.97 is close to 12.
    return std::sqrt(static_cast<float>(std::max(blur, 0))) * 0.57f;
}

int TextExtrusion::Depth() const
{
    // Even a thickness of 0 gives a depth of 1.
    return std::clamp(thickness, 1, 100);
}

QPointF TextExtrusion::Direction() const
{
    return UnitVector(angle);
}

float TextBloom::Strength() const
{
    return static_cast<float>(std::clamp(blur, 0, 100)) / 100;
}

float TextBloom::BlurSpread() const
{
    // The lower bounds keep the step from shrinking to nothing at a small range. A ray softness of
    // 30 pixels gives 2, and so does a contour blur of 14.
    return rays ? std::max(static_cast<float>(TextStyle::BloomRaySoftPx(range, fontSize)) / 15, 1.0f)
                : std::max(static_cast<float>(TextStyle::BloomContourBlurPx(range, fontSize)) / 7, 0.25f);
}

float TextBloom::RayLength() const
{
    return static_cast<float>(TextStyle::BloomRayLengthPx(range, fontSize));
}

QPointF TextBloom::RayCentre(QSize size) const
{
    return QPointF(size.width(), size.height()) / 2 + U7BloomRayCenterOffset(angleH, angleV, RayLength());
}

double TextBloom::Reach() const
{
    return rays ? RayLength() + 3.0 * TextStyle::BloomRaySoftPx(range, fontSize)
                : 3.5 * TextStyle::BloomContourBlurPx(range, fontSize) + 2;
}

int WidestOutline(std::span<const Outline> outlines)
{
    // The maximum of an empty range is undefined, hence the separate case.
    return outlines.empty() ? 0 : std::ranges::max(outlines, {}, &Outline::width).width;
}

TextLayer BuildTextShadowLayer(TextLayerPasses& passes, const TextShadow& shadow, const TextLayer& mask)
{
    const QColor& color = shadow.color;
    const auto params =
        PackTextLayerParams(shadow.Radius(), shadow.Shift().x(), -shadow.Shift().y(),
                            std::clamp(shadow.alpha, 0, 100) / 100.0, color.redF(), color.greenF(), color.blueF());
    TextLayer layer = passes.Run(TextProgram::ShadowDilateH, TextureOf(mask), params);
    // Works on the result of the horizontal pass with the same parameters, so both passes must
    // stay in step.
    layer = passes.Run(TextProgram::ShadowDilateV, TextureOf(layer), params);
    // Without a blur no iterations are asked for, and the shadow keeps its hard edge.
    return passes.BlurTextLayerPingPong(std::move(layer), shadow.blur > 0 ? 3 : 0, shadow.BlurSpread());
}

TextLayer BuildTextGlowLayer(TextLayerPasses& passes, const TextBloom& bloom, const TextLayer& mask)
{
    const TextLayer blurred = passes.BlurTextLayerPingPong(mask, TextBloom::kBlurIterations, bloom.BlurSpread());
    const QPointF centre = bloom.RayCentre(passes.Size());
    const QColor& color = bloom.color;
    // The centre is mirrored for rows that count downward: y = 300 in a picture 1080 high is sent
    // as 780. The gain depends on the kind of bloom: at half strength it is 0.15 for rays and 6 *
    // 0.25 = 1.5 for the contour.
    return passes.Run(TextProgram::GlowFinalize, TextureOf(blurred),
                      PackTextLayerParams(bloom.rays, bloom.rays ? bloom.RayGain() : bloom.ContourGain(), color.redF(),
                                          color.greenF(), color.blueF(), bloom.RayLength(), centre.x(),
                                          passes.Size().height() - centre.y(), bloom.RimStrength()));
}

TextLayer BuildTextExtrudeLayer(TextLayerPasses& passes, const TextExtrusion& extrusion, const TextLayer& source)
{
    const QPointF direction = extrusion.Direction();
    const QColor& color = extrusion.color;
    return passes.Run(TextProgram::Extrude, TextureOf(source),
                      PackTextLayerParams(extrusion.Depth(), direction.x(), -direction.y(), color.redF(),
                                          color.greenF(), color.blueF()));
}

TextLayer BuildTextOutlineField(TextLayerPasses& passes, const TextLayer& shape, int reach)
{
    TextLayer field = passes.Run(TextProgram::OutlineSeed, shape);
    // Each jump reads the field left by the one before, so the jumps cannot be reordered or run
    // apart.
    for (const int jump : FloodJumps(reach, passes.Size()))
        field = passes.Run(TextProgram::OutlineJump, TextureOf(field), PackTextLayerParams(jump));
    return field;
}

TextLayer BuildTextOutlineRing(TextLayerPasses& passes, const TextLayer& field, const Outline& outline)
{
    const QColor& color = outline.color;
    // Only width and colour differ between rings, so one field serves several outlines, provided
    // its reach covers the widest.
    return passes.Run(TextProgram::OutlineRing, TextureOf(field),
                      PackTextLayerParams(outline.width, color.redF(), color.greenF(), color.blueF()));
}
