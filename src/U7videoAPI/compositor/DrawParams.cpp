/*
 * Turns placements in canvas pixels into quads in device coordinates, where the target runs from
 * -1 to 1, and answers questions about such quads. Along each axis half the size is `scalar *
 * scale`; the centre is `offset[0] - (1 - scalar[0])` across and `offset[1] + (1 - scalar[1])` up,
 * so a zero offset puts an unscaled quad in the top left corner. The builders start from Placed
 * and MoveBy, and the coverage tests and AreaOf work the same formula backwards, so they have to
 * change together. The adjustment half fills a colour record, from which FeaturesOf picks the
 * stages worth running.
 */
#include "compositor/DrawParams.h"

#include "clips/U7EffectClip.h"
#include "clips/U7VideoPropertyInterface.h"
#include "compositor/FrameContext.h"
#include "text/U7TextClip.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace u7_vout_detail {
namespace {

using Triple = U7VideoAdjustDrawParams::Triple;

/// That of the pictures of the mask shapes.
constexpr float kMaskAspect = 16.0f / 9.0f;

bool MaskKeepsTemplateAspect(MaskType type)
{
    // These shapes are sized by the clip's shorter side in BuildMaskDrawParams; the others stretch
    // with the clip.
    return type == MaskType::Circle || type == MaskType::Rectangle || type == MaskType::Heart || type == MaskType::Star;
}

U7ImageDrawParams Placed(const QRect& box, QSize canvas)
{
    U7ImageDrawParams params{.vf = 1, .f = 1};
    // A box of 960x540 at (480, 270) on 1920x1080 gets scalar (0.5, 0.5) and offset (0.5, -0.5),
    // which puts its centre at (0, 0). The canvas must not be empty, since its sides are divisors.
    params.scalar = {static_cast<float>(box.width()) / canvas.width(),
                     static_cast<float>(box.height()) / canvas.height()};
    MoveBy(params, box.topLeft(), canvas);
    return params;
}

/// The "reveal" animations slide a text in from an edge of the canvas, slowing down as it arrives.
QPoint RevealShift(const FrameRequest& frame, const U7TrackClip& clip, const ImageParam& placement)
{
    const auto* text = dynamic_cast<const U7TextClip*>(&clip);
    if (!text)
        return {};
    const U7TextClip::TextAnimFrame animation = text->EvalTextAnimFrame(frame.ClipFrame(clip));
    // A finished animation must add nothing, so that the text rests exactly at its placement.
    if (!animation.active || animation.progress >= 1)
        return {};

    const QPointF half(placement.width * 0.5, placement.height * 0.5);
    const QPointF centre = TopLeftOf(placement, frame.size) + half;
    // Half the scaled size. The clip's rotation is left out, so the edges below are those of the
    // unturned box.
    const QPointF reach(half.x() * placement.scaleX, half.y() * placement.scaleY);
    const auto remaining = [&](double distance) {
        // The way left shrinks with the square of the remaining progress: of 280 pixels, 70 are
        // left at progress 0.5.
        return static_cast<int>(std::lround(std::pow(1 - animation.progress, 2) * distance));
    };
    // Starts with the text's bottom edge on the canvas's bottom edge and moves up. The other three
    // likewise start flush with the edge they move away from.
    if (animation.id == u"reveal_up")
        return {0, remaining(frame.size.height() - (centre + reach).y())};
    if (animation.id == u"reveal_down")
        return {0, remaining(-(centre - reach).y())};
    if (animation.id == u"reveal_left")
        return {remaining(frame.size.width() - (centre + reach).x()), 0};
    if (animation.id == u"reveal_right")
        return {remaining(-(centre - reach).x()), 0};
    return {};
}

Triple TripleAt(const std::vector<int>& values, std::size_t index)
{
    Triple triple{};
    // A list too short for the whole triple gives zeros, never a partial one: index 2 needs nine
    // values and reads the last three of them.
    if (values.size() >= 3 * (index + 1))
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(3 * index), 3, triple.begin());
    return triple;
}

void FillColorSections(U7VideoAdjustDrawParams& adjust, const U7VideoPropertyInterface& properties, int clipFrame)
{
    // A section that is switched off keeps the record's defaults and its values are not asked for.
    // The same holds for the wheels and curves below.
    adjust.hslEnabled = properties.Hsl().enabled;
    if (adjust.hslEnabled) {
        const std::vector<int> bands = properties.GetAdjustHSLParamData(clipFrame);
        for (std::size_t band = 0; band < adjust.hslParam.size(); ++band)
            adjust.hslParam[band] = TripleAt(bands, band);
    }

    adjust.wheelEnabled = properties.Wheels().enabled;
    if (adjust.wheelEnabled) {
        const std::vector<int> wheels = properties.GetAdjustWheelParamData(clipFrame);
        adjust.wheelShadow = TripleAt(wheels, 0);
        adjust.wheelMid = TripleAt(wheels, 1);
        adjust.wheelHigh = TripleAt(wheels, 2);
    }

    adjust.curveEnabled = properties.Curves().enabled;
    if (adjust.curveEnabled) {
        int channel = 0;
        // The order is the channel numbering of GetAdjustCurveParam: 0 is luma, then red, green
        // and blue.
        for (auto* curve : {&adjust.curveLuma, &adjust.curveR, &adjust.curveG, &adjust.curveB}) {
            const auto& samples = properties.GetAdjustCurveParam(channel++, U7VideoAdjustDrawParams::kCurveSamples);
            // Copies no more than both sides hold; if fewer samples come, the rest of the curve
            // keeps its defaults.
            std::copy_n(samples.begin(), std::min(samples.size(), curve->size()), curve->begin());
        }
    }
}

} // namespace

U7Matrix4 SwitchRotationMatrix(int angleDegrees, float aspect)
{
    if (aspect <= 0)
        aspect = 1;
    // The remainder makes whole turns come out as angle 0, hence as exactly the identity matrix,
    // which the coverage tests compare against. The sine of a float 2π would not be 0.
    const float angle = qDegreesToRadians(static_cast<float>(angleDegrees % 360));
    U7Matrix4 matrix = kIdentityMatrix;
    matrix[0] = std::cos(angle);
    // One device unit is longer in pixels across than up on a wide canvas, so the sine terms carry
    // the ratio. On 1920x1080, a quarter turn takes 0.5625 across (540 pixels) to 1 up (also 540
    // pixels).
    matrix[1] = std::sin(angle) * aspect;
    matrix[4] = -std::sin(angle) / aspect;
    matrix[5] = std::cos(angle);
    return matrix;
}

QPoint TopLeftOf(const ImageParam& placement, QSize canvas)
{
    // `placement.y` counts upwards, hence the minus. The halves are truncated towards zero: a
    // width of 101 on 1920 gives 909, not 909.5.
    return {(canvas.width() - placement.width) / 2 + placement.x,
            (canvas.height() - placement.height) / 2 - placement.y};
}

void MoveBy(U7ImageDrawParams& params, QPointF pixels, QSize canvas)
{
    // The canvas is two units wide, so a pixel is 2 / width. Offsets add up, which lets callers
    // move a quad several times; y is subtracted because device y points up.
    params.offset[0] += static_cast<float>(2 * pixels.x() / canvas.width());
    params.offset[1] -= static_cast<float>(2 * pixels.y() / canvas.height());
}

bool CoversTarget(const U7ImageDrawParams& params)
{
    // Rounding noise; less than half a pixel of any canvas.
    constexpr float kSlack = 1e-5f;
    const auto covers = [&](int axis, float centre) {
        // The half size must reach the farther edge: a centre at 0.25 needs 1.25, which spans -1
        // to 1.5. The absolute value lets a negative scale count like a positive one.
        return std::abs(params.scalar[axis] * params.scale[axis]) + kSlack >= 1 + std::abs(centre);
    };
    // A turned quad is reported as not covering even if it does; that costs the caller a clear but
    // leaves no stale pixels.
    return params.rotation == kIdentityMatrix && covers(0, params.offset[0] - (1 - params.scalar[0])) &&
           covers(1, params.offset[1] + (1 - params.scalar[1]));
}

bool FillsTargetExactly(const U7ImageDrawParams& params)
{
    constexpr float kSlack = 1e-5f;
    const auto fills = [&](int axis, float centre) {
        // Half size 1 about centre 0. The slack is about a hundredth of a pixel on a target 1920
        // wide.
        return std::abs(std::abs(params.scalar[axis] * params.scale[axis]) - 1) <= kSlack && std::abs(centre) <= kSlack;
    };
    return params.rotation == kIdentityMatrix && fills(0, params.offset[0] - (1 - params.scalar[0])) &&
           fills(1, params.offset[1] + (1 - params.scalar[1]));
}

bool LiesOnWholePixels(const U7ImageDrawParams& params, QSize pixels, QSize target)
{
    // A thousandth of a pixel moves no sample across a pixel's centre.
    constexpr double kSlack = 1e-3;
    if (params.rotation != kIdentityMatrix || pixels.isEmpty() || target.isEmpty())
        return false;
    const auto lies = [&](int axis, double centre, int size, int targetSize) {
        const double halfSpan = std::abs(static_cast<double>(params.scalar[axis]) * params.scale[axis]);
        // Twice the half size, over a target two units wide, so the factors of 2 cancel: 0.5 on
        // 1920 is 960 pixels.
        const double span = halfSpan * targetSize;
        // One edge is enough, because a whole span puts the other on a whole pixel too. Centre 0
        // with half size 0.5 on 1920 gives 480; half a pixel aside gives 480.5 and fails.
        const double edge = (centre - halfSpan + 1) / 2 * targetSize;
        return std::abs(span - size) <= kSlack && std::abs(edge - std::round(edge)) <= kSlack;
    };
    return lies(0, params.offset[0] - (1 - params.scalar[0]), pixels.width(), target.width()) &&
           lies(1, params.offset[1] + (1 - params.scalar[1]), pixels.height(), target.height());
}

std::optional<QRectF> AreaOf(const U7ImageDrawParams& params, QSize target, bool rowZeroAtBottom)
{
    const U7Matrix4& m = params.rotation;
    // A projecting matrix would move the corners by their depth; none of ours does.
    if (m[3] != 0 || m[7] != 0 || m[15] != 1)
        return std::nullopt;

    // The corners as the vertex stage places them, in device coordinates.
    const double width = static_cast<double>(params.scalar[0]) * params.scale[0];
    const double height = static_cast<double>(params.scalar[1]) * params.scale[1];
    // Added after the turn, so the quad turns about its own centre and not about the target's.
    const double shiftX = params.offset[0] - (1.0 - params.scalar[0]) + m[12];
    // Without `vf` the vertical placement is mirrored about the middle of the target.
    const double shiftY = (params.offset[1] + 1.0 - params.scalar[1]) * (params.vf > 0 ? 1 : -1) + m[13];
    // Taking extremes over all four corners copes with any turn and with negative sizes, which
    // swap the corners.
    double left = INFINITY, right = -INFINITY, low = INFINITY, high = -INFINITY;
    for (const double x : {-width, width}) {
        for (const double y : {-height, height}) {
            const double deviceX = m[0] * x + m[4] * y + shiftX;
            const double deviceY = m[1] * x + m[5] * y + shiftY;
            left = std::min(left, deviceX);
            right = std::max(right, deviceX);
            low = std::min(low, deviceY);
            high = std::max(high, deviceY);
        }
    }
    // std::min and std::max as called here pass over a NaN and leave the starting infinities,
    // whose sum is again not finite, so one test catches both cases.
    if (!std::isfinite(left + right + low + high))
        return std::nullopt;

    // In pixels, x to the right and rows as in memory.
    const double x0 = (left + 1) / 2 * target.width();
    const double x1 = (right + 1) / 2 * target.width();
    // A quad from 0.5 to 1 on 1080 rows lies in rows 810 to 1080 when row 0 is at the bottom, and
    // in rows 0 to 270 otherwise.
    const double r0 = (rowZeroAtBottom ? low + 1 : 1 - high) / 2 * target.height();
    const double r1 = (rowZeroAtBottom ? high + 1 : 1 - low) / 2 * target.height();
    return QRectF(QPointF(x0, r0), QPointF(x1, r1));
}

QuadPixels PixelsOf(const U7ImageDrawParams& params, QSize target, bool rowZeroAtBottom)
{
    const QRect whole({}, target);
    const std::optional<QRectF> area = AreaOf(params, target, rowZeroAtBottom);
    // With no known box the answer must hold for any quad: it may touch everything and is sure to
    // replace nothing.
    if (!area)
        return {whole, {}};
    const double x0 = area->left(), x1 = area->right(), r0 = area->top(), r1 = area->bottom();
    // A pixel is drawn when its centre lies within the quad. The margin, far above the rasteriser's precision,
    // settles centres on an edge towards reach and away from replaced.
    constexpr double kMargin = 1.0 / 16;
    // Pixel i has its centre at i + 0.5. For edges at 10.5 and 20.5, `reach` takes pixels 10 to 20
    // and `replaced` only 11 to 19.
    const auto first = [](double edge, double margin) { return static_cast<int>(std::ceil(edge - 0.5 - margin)); };
    const auto last = [](double edge, double margin) { return static_cast<int>(std::floor(edge - 0.5 + margin)); };
    const auto span = [&](double from, double to, double margin) {
        // The bounds lie just outside the target on both sides, so a quad wholly beyond an edge
        // stays outside and the intersection is empty.
        return std::pair{std::clamp(first(from, margin), -1, target.width() + target.height()),
                         std::clamp(last(to, margin), -1, target.width() + target.height())};
    };
    const auto [reachX0, reachX1] = span(x0, x1, kMargin);
    const auto [reachR0, reachR1] = span(r0, r1, kMargin);
    QuadPixels pixels{QRect(QPoint(reachX0, reachR0), QPoint(reachX1, reachR1)).intersected(whole), {}};

    const U7Matrix4& m = params.rotation;
    // Compared exactly. The quarter turns in Oriented give true zeros, while the float cosine of
    // 90 degrees is a tiny non-zero number; such a quad simply gets an empty `replaced`.
    const bool square = (m[1] == 0 && m[4] == 0) || (m[0] == 0 && m[5] == 0);
    if (square) {
        // The negative margin pulls the edges inwards, so a pixel whose centre is in doubt is not
        // promised.
        const auto [x0In, x1In] = span(x0, x1, -kMargin);
        const auto [r0In, r1In] = span(r0, r1, -kMargin);
        pixels.replaced = QRect(QPoint(x0In, r0In), QPoint(x1In, r1In)).intersected(whole);
    }
    return pixels;
}

U7ImageDrawParams BuildClipImageDrawParams(const FrameRequest& frame, const U7TrackClip& clip, bool mirror)
{
    const ImageParam placement = clip.GetImageParam(frame.timeMs);
    // The reveal shift is in canvas pixels and is added before scaling, so the scale does not
    // enlarge it.
    const QPoint topLeft = TopLeftOf(placement, frame.size) + RevealShift(frame, clip, placement);
    U7ImageDrawParams params = Placed({topLeft, QSize(placement.width, placement.height)}, frame.size);
    // Scaling leaves the centre where Placed put it, so the clip grows evenly on all sides.
    params.scale = {placement.scaleX, placement.scaleY};
    params.rotation = SwitchRotationMatrix(placement.rotation, frame.AspectRatio());
    params.mirror = mirror;

    if (const auto animation = clip.EvalEnterExit(frame.ClipFrame(clip)); !animation.animId.isEmpty()) {
        const auto width = static_cast<float>(placement.width);
        const auto height = static_cast<float>(placement.height);
        params.progress = animation.progress;
        // The height is raised to at least 1 for the ratio alone, which keeps a clip of no height
        // from dividing by zero.
        params.aux = {width / std::max(height, 1.0f), width, height, 1};
    }
    return params;
}

U7ImageDrawParams BuildMaskDrawParams(const FrameContext& frame, const U7TrackClip& clip, const U7MaskProperty& mask)
{
    const bool overCanvas = dynamic_cast<const U7EffectClip*>(&clip) != nullptr;
    // An effect clip has no box of its own here, so the mask is laid out on the whole canvas.
    const ImageParam base = overCanvas ? ImageParam{.width = frame.size.width(), .height = frame.size.height()}
                                       : clip.GetImageParam(frame.timeMs);
    const U7MaskProperty::MaskParam& shape = mask.Mask();
    const int clipFrame = frame.ClipFrame(clip);

    U7ImageDrawParams params = Placed({TopLeftOf(base, frame.size), QSize(base.width, base.height)}, frame.size);
    // The mask's position moves it from the clip's centre in output pixels, regardless of the
    // clip's scale and turn.
    MoveBy(params, shape.position.GetValueAtTime(clipFrame), frame.size);
    params.rotation =
        SwitchRotationMatrix(base.rotation + shape.rotation.GetValueAtTime(clipFrame), frame.AspectRatio());
    params.feather = std::clamp(shape.feather.GetValueAtTime(clipFrame), 0.0f, 100.0f);

    params.scale = {base.scaleX, base.scaleY};
    if (MaskKeepsTemplateAspect(shape.type) && base.width > 0 && base.height > 0) {
        const float side = std::min(std::abs(base.scaleX * base.width), std::abs(base.scaleY * base.height));
        // Divides out the box already in `scalar`, so the quad is 16:9 whatever the clip's shape.
        // A clip of 1080x1080 gets a quad of 1920x1080, that is scale (1.78, 1).
        params.scale = {side * kMaskAspect / base.width, side / base.height};
    }
    // The program shrinks the shape by as much, which leaves room for the feather around it.
    const float room = params.feather > 0.1f ? 1 + params.feather / 100 : 1;
    params.scale[0] *= shape.widthScale.GetValueAtTime(clipFrame) * room;
    params.scale[1] *= shape.heightScale.GetValueAtTime(clipFrame) * room;
    return params;
}

U7ImageDrawParams BuildCoverImageDrawParams(QSize picture, QSize canvas)
{
    // Fitted inside the canvas first. Each side is kept at 1 or more, before and after, because an
    // empty or very thin picture would lead to a division by zero below.
    const QSize fitted = picture.expandedTo({1, 1}).scaled(canvas, Qt::KeepAspectRatio).expandedTo({1, 1});
    const QPoint topLeft = TopLeftOf({.width = fitted.width(), .height = fitted.height()}, canvas);
    U7ImageDrawParams params = Placed({topLeft, fitted}, canvas);
    // Centred exactly: half a pixel to one side would leave a line of the canvas uncovered.
    MoveBy(params, QPointF((canvas.width() - fitted.width()) % 2, (canvas.height() - fitted.height()) % 2) / 2, canvas);
    // Enlarges both axes alike until the shorter fit reaches 1. A square on 2000x1000 has scalar
    // (0.5, 1), so scale 2 gives half sizes 1 and 2.
    params.scale.fill(1 / std::min(params.scalar[0], params.scalar[1]));
    return params;
}

U7VideoAdjustDrawParams BuildVideoAdjustDrawParams(const U7VideoPropertyInterface& properties, int clipFrame,
                                                   bool withColorKey)
{
    using enum U7VideoPropertyInterface::Adjustment;
    const auto value = [&](auto adjustment) { return properties.GetAdjustment(adjustment, clipFrame); };
    U7VideoAdjustDrawParams adjust{.temperature = value(Temperature),
                                   .tint = value(Tint),
                                   .saturation = value(Saturation),
                                   .light = value(Light),
                                   .contrast = value(Contrast),
                                   .highLight = value(HighLight),
                                   .shadow = value(Shadow),
                                   .white = value(White),
                                   .black = value(Black)};
    // Callers that do not want the key leave the filter fields at the record's defaults.
    if (withColorKey) {
        const auto& key = properties.FilterColor();
        adjust.filterColor = {key.color.redF(), key.color.greenF(), key.color.blueF(), key.color.alphaF()};
        adjust.filterColorIntensity = key.intensity;
        adjust.filterColorTransparent = key.transparent.GetValueAtTime(clipFrame);
    }
    FillColorSections(adjust, properties, clipFrame);
    return adjust;
}

U7VideoFeatures FeaturesOf(const U7VideoAdjustDrawParams& adjust)
{
    const auto anySet = [](std::initializer_list<float> values) {
        return std::ranges::any_of(values, [](float value) { return value != 0; });
    };
    // A wheel's hue does nothing while its saturation and luma are 0.
    const auto isTurned = [](const Triple& wheel) { return wheel[1] != 0 || wheel[2] != 0; };
    // One curve that starts below the threshold is enough to switch on the stage for all four.
    const float lowestCurveStart =
        std::min({adjust.curveLuma[0], adjust.curveR[0], adjust.curveG[0], adjust.curveB[0]});
    return {
        .colorKey = adjust.filterColor[3] > 0,
        .whiteBalance = anySet({adjust.temperature, adjust.tint}),
        .tone = anySet({adjust.saturation, adjust.light, adjust.contrast, adjust.highLight, adjust.shadow, adjust.white,
                        adjust.black}),
        .wheels = adjust.wheelEnabled &&
                  (isTurned(adjust.wheelShadow) || isTurned(adjust.wheelMid) || isTurned(adjust.wheelHigh)),
        .hslBands = adjust.hslEnabled && adjust.hslParam != decltype(adjust.hslParam){},
        .curves = adjust.curveEnabled && lowestCurveStart < U7VideoAdjustDrawParams::kCurveOffThreshold,
    };
}

} // namespace u7_vout_detail
