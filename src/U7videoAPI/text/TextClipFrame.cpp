// What the text clip shows at a frame, and the keys by which renderers recognise a picture they already have.

#include "text/U7TextClip.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Folds values into one 64-bit key. Each step depends on the key so far, so the order of the
// values counts as well as the values themselves.
class KeyHash {
public:
    explicit KeyHash(std::int64_t seed) : m_key(seed) {}

    // The comma fold mixes the arguments from left to right.
    void Add(const auto&... values) { (Mix(Number(values)), ...); }
    std::int64_t Key() const { return m_key; }

private:
    static std::int64_t Number(const QColor& color) { return color.rgba(); }
    // The cast drops fractions, so callers scale a value whose fraction matters: a stop at 0.25 is
    // added as 2500, where a plain cast would give 0.
    static std::int64_t Number(auto value) { return static_cast<std::int64_t>(value); }

    void Mix(std::int64_t value)
    {
        constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
        const auto bits = [](std::int64_t number) { return static_cast<std::uint64_t>(number); };
        // The sums and the left shift are done unsigned, where wrapping round is defined; signed
        // overflow would not be.
        m_key ^= static_cast<std::int64_t>(bits(value) + kGoldenRatio + (bits(m_key) << 6) + bits(m_key >> 2));
    }

    std::int64_t m_key;
};

// Gradient values count only in gradient mode, so editing an unused gradient leaves the key as it
// was.
void AddFill(KeyHash& hash, const TextStyle& style, int frame)
{
    hash.Add(style.GetFontColor(frame), style.GetFillMode());
    if (style.GetFillMode() != TextFillMode::Gradient)
        return;
    const std::vector<TextGradientStop>& stops = style.GetLinearGradient().stops;
    hash.Add(style.GetGradientAngle(frame), stops.size());
    for (const TextGradientStop& stop : stops)
        hash.Add(std::lround(stop.position * 10000), stop.color);
}

void AddEffects(KeyHash& hash, const TextStyle& style, int frame)
{
    // The switches are hashed even when off, while the values of an effect follow only when it is
    // on. Changing the colour of a hidden shadow therefore keeps the key.
    hash.Add(style.IsUnderline(), style.IsEnableOutLine(), style.IsOutlineOutsideExtrude(), style.IsEnableShadow(),
             style.IsEnableBloom(), style.IsEnableBackground());
    for (int layer = 0; style.IsEnableOutLine() && layer < TextStyle::kOutlineLayerCount; ++layer)
        hash.Add(style.GetOutLineColor(layer, frame), style.GetOutLineWidth(layer, frame));
    if (style.IsEnableShadow())
        hash.Add(style.GetShadowColor(frame), style.GetShadowAlpha(frame), style.GetShadowDis(frame),
                 style.GetShadowRotation(frame), style.GetShadowBlur(frame));
    hash.Add(style.IsEnableExtrude());
    if (style.IsEnableExtrude())
        hash.Add(style.GetExtrudeColor(frame), style.GetExtrudeThickness(frame), style.GetExtrudeAngle(frame));
    if (style.IsEnableBloom())
        hash.Add(style.GetBloomColor(frame), style.GetBloomBlur(frame), style.GetBloomStyle(),
                 style.GetBloomRange(frame), style.GetBloomAngleH(frame), style.GetBloomAngleV(frame));
}

void AddPlate(KeyHash& hash, const TextPlate& plate, const QRect& area, int frame, const TextPlate::Moment& moment)
{
    hash.Add(ValueAt(plate.alpha, frame), ValueAt(plate.radius, frame), area.x(), area.y(), area.width(), area.height(),
             plate.source);
    if (plate.ShowsVideo())
        hash.Add(plate.lumaAlpha, plate.playMode);
    // A plate whose picture changes with time adds the index of the current one, so the key
    // changes when the index does and not at every timestamp.
    if (const std::optional<int> index = plate.FrameIndexAt(moment))
        hash.Add(*index);
}

} // namespace

std::int64_t U7TextClip::GetTextRasterCacheKey(std::int64_t timeMs) const
{
    const int frame = FrameAt(timeMs);
    // Seeding with the path key makes the text's travel along its path part of the result; without
    // a path the seed is 0.
    KeyHash hash(GetPathAnimCacheKey(timeMs));
    AddFill(hash, m_style, frame);
    AddEffects(hash, m_style, frame);
    if (m_style.m_background.enabled) {
        // The plate enters the key by its place in image pixels, so a shift too small to move it
        // by a pixel makes no difference.
        const QPoint corner(GetBackgroundOffsetPixelX(frame), GetBackgroundOffsetPixelY(frame));
        hash.Add(m_style.GetBackgroundColor(frame), m_style.m_backgroundPerChar, m_style.m_backgroundPerLine);
        AddPlate(hash, m_style.m_background, {corner, Extent().background}, frame, MomentAt(timeMs));
    }
    if (m_style.m_frontground.enabled) {
        const QPoint corner(GetFrontgroundOffsetPixelX(frame), GetFrontgroundOffsetPixelY(frame));
        AddPlate(hash, m_style.m_frontground, {corner, Extent().frontground}, frame, MomentAt(timeMs));
    }
    return hash.Key();
}

// The style's value is taken as 0 to 100 and scaled by the enter and exit factor: 80 at a factor
// of 0.5 gives 40. The second clamp keeps the range even for a factor outside 0 to 1.
int U7TextClip::GetTransparent(int frame) const
{
    const float percent =
        static_cast<float>(std::clamp(m_style.GetBlendTransparent(frame), 0, 100)) * EvalEnterExit(frame).value;
    return static_cast<int>(std::clamp(std::lround(percent), 0L, 100L));
}

U7TextClip::TextAnimFrame U7TextClip::EvalTextAnimFrame(int frame) const
{
    const TextAnimTiming::Phase phase = m_anims.PhaseAt(frame, GetDuration().getFrameNo());
    // An id without a registered plugin is treated like no animation at all.
    const auto plugin = phase.id.isEmpty() ? nullptr : U7TextAnimPluginManager::GetInstance()->GetPlugin(phase.id);
    if (!plugin)
        return {};
    return {plugin->name, std::clamp(phase.progress, 0.f, 1.f), true, plugin->composite};
}

U7Time U7TextClip::GetTextAnimPreviewTime(TextAnimSlot slot) const
{
    // PreviewFrame counts from the clip's start, so the clip's position on the track is added.
    return GetTrackPos() + U7Time::FromFrame(m_anims.PreviewFrame(slot, GetDuration().getFrameNo()));
}

std::int64_t U7TextClip::GetTextAnimSampleKey(std::int64_t timeMs) const
{
    const TextAnimFrame state = EvalTextAnimFrame(FrameAt(timeMs));
    if (!state.active)
        return 0;
    KeyHash hash(static_cast<std::int64_t>(qHash(QStringView(state.id), 0)));
    // Progress counts in steps of 1/100000, so 0.5 is added as 50000 and smaller differences share
    // a key.
    hash.Add(std::lround(state.progress * 100000));
    // 0 is reserved for "no animation", so a hash that happens to be 0 is returned as 1.
    return hash.Key() == 0 ? 1 : hash.Key();
}
