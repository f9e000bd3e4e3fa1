// The text clip's binary record: a fixed block, then optional groups. A record may end after any
// group, and a group that cannot be read whole is left out.

#include "clipmodel/ParamTable.h"
#include "clipmodel/StreamIO.h"
#include "text/U7TextClip.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

/// The next group, or nothing when the record ends before it does.
template <class... Types>
std::optional<std::tuple<Types...>> ReadGroup(StreamReader& in)
{
    // std::apply hands the tuple's elements to the reader by reference. They are local, so the
    // values of a half-read group are dropped with the tuple.
    std::tuple<Types...> group;
    if (in.HasMore() && std::apply(in, group))
        return group;
    return std::nullopt;
}

/// Reads the next group into `fields`, all or none.
template <class... Types>
bool ReadGroupInto(StreamReader& in, Types&... fields)
{
    // The fields are assigned only after the whole group has been read. On failure they keep their
    // values, which callers use as defaults.
    const auto group = ReadGroup<Types...>(in);
    if (group)
        std::tie(fields...) = *group;
    return group.has_value();
}

/// Takes `number` as the enumeration's value when it lies in first..last.
template <class Enum>
bool Assign(Enum& value, int number, Enum first, Enum last)
{
    // An unknown number leaves `value` alone and gives false, so the caller can choose a fallback.
    // The enumerators between first and last must be contiguous.
    const bool known = number >= static_cast<int>(first) && number <= static_cast<int>(last);
    if (known)
        value = static_cast<Enum>(number);
    return known;
}

void AssignPlayMode(TextPlate& plate, int number)
{
    Assign(plate.playMode, number, TextBackgroundVideoPlayMode::Loop, TextBackgroundVideoPlayMode::Stretch);
}

} // namespace

// One body serves both directions: `self` is a const clip with a writer, or a mutable one with a
// reader, so the two orders cannot drift apart. This order is the record's layout. A field added
// here would shift everything after it in existing records, so additions belong in a new group at
// the end of serialize.
void U7TextClip::StreamFixedBlock(auto& self, auto& io)
{
    // Only the static values of the properties pass through here.
    const auto values = [&](auto&... properties) { io(properties.StaticValue()...); };
    auto& back = self.m_style.m_background;
    auto& front = self.m_style.m_frontground;

    io(self.m_style.m_text);
    TextStyle::FontParams().Stream(self.m_style, io);
    io(self.m_style.m_fontColor.StaticValue());
    TextStyle::SpacingParams().Stream(self.m_style, io);
    io(self.m_scaleSameRatio, self.m_style.m_outline);
    // The number of layers is not stored, so changing the size of m_outlines changes the layout.
    for (auto& layer : self.m_style.m_outlines)
        values(layer.color, layer.width);
    io(self.m_style.m_shadow);
    values(self.m_style.m_shadowColor, self.m_style.m_shadowAlpha, self.m_style.m_shadowBlur,
           self.m_style.m_shadowDistance, self.m_style.m_shadowAngle);
    io(self.m_style.m_bloom);
    values(self.m_style.m_bloomBlur, self.m_style.m_bloomColor);
    io(back.enabled, self.m_style.m_backgroundColor.StaticValue(), back.texture);
    TextStyle::BackgroundShapeParams().Stream(self.m_style, io);
    io(back.tileType, self.m_style.m_fontTexture, self.m_style.m_fontTile, front.enabled, front.texture,
       front.tileType);
    values(front.alpha, front.width, front.height, front.offsetX, front.offsetY);
}

void U7TextClip::serialize(QDataStream& out) const
{
    // From the blend on, each write is one group, and deserialize reads them in this same order. A
    // group put in the middle would make existing records unreadable from there on.
    U7TrackClip::serialize(out);
    StreamWriter write(out);
    write(m_groupIndex);
    StreamFixedBlock(*this, write);

    write(m_style.m_blend, m_style.GetBlendTransparent());
    PathParams().Stream(*this, write);
    write(m_anims.enterId, m_anims.enterSec, m_anims.exitId, m_anims.exitSec, m_anims.loopId, m_anims.loopCycleSec);
    write(m_style.m_bloomStyle, m_style.GetBloomRange(), m_style.GetBloomAngleH(), m_style.GetBloomAngleV());
    // A plain QDataStream stores no types, so the casts must match the int, float and QString that
    // ReadBloomAndFillGroups asks for.
    write(static_cast<int>(m_style.m_fillMode), static_cast<float>(m_style.GetGradientAngle()),
          TextGradientFill::EncodeStops(m_style.m_gradient.stops));
    write(m_style.m_background.video, m_style.m_background.lumaAlpha);
    write(static_cast<int>(m_style.m_background.source));
    write(static_cast<int>(m_style.m_background.playMode));
    write(m_style.m_frontground.video, m_style.m_frontground.lumaAlpha,
          static_cast<int>(m_style.m_frontground.playMode), static_cast<int>(m_style.m_frontground.source));
    write(m_style.GetFrontgroundRadius());
    write(m_style.m_backgroundPerChar);
    write(m_style.m_backgroundPerLine);
    write(m_style.m_extrude, m_style.GetExtrudeColor(), m_style.GetExtrudeThickness(), m_style.GetExtrudeAngle());
    write(m_style.m_outlineOutsideExtrude);
}

void U7TextClip::deserialize(QDataStream& in)
{
    U7TrackClip::deserialize(in);
    StreamReader read(in);
    SetGroupIndex(read.Next(m_groupIndex));
    StreamFixedBlock(*this, read);

    // Blend mode and transparency form one group. When it is absent, both keep their present
    // values.
    if (int percent = 0; ReadGroupInto(read, m_style.m_blend, percent))
        m_style.SetBlendTransparent(percent);
    ReadMotionGroups(read);
    ReadBloomAndFillGroups(read);
    ReadPlateGroups(read);
    ReadGroupInto(read, m_style.m_extrude, m_style.m_extrudeColor.StaticValue(),
                  m_style.m_extrudeThickness.StaticValue(), m_style.m_extrudeAngle.StaticValue());
    ReadGroupInto(read, m_style.m_outlineOutsideExtrude);
    // This comes last, once every group has been placed, and it also runs for a record that ended
    // early.
    AfterChangeParam();
}

void U7TextClip::ReadMotionGroups(StreamReader& in)
{
    // The path is taken whole or not at all, and its progress curve only with two points at least.
    if (in.HasMore()) {
        // Streaming writes straight into m_path, so a failure halfway can only be undone from this
        // copy.
        const TextPath before = m_path;
        if (PathParams().Stream(*this, in)) {
            // The curve just read is taken out and the former one put back, so a curve of one
            // point or none leaves the former in force. Offset and duration go through their
            // setters again, which gives those a say over the raw values.
            const std::vector<QPointF> curve = std::exchange(m_path.progressCurve, before.progressCurve);
            SetPathOffset(m_path.offset);
            SetPathDurationMs(m_path.durationMs);
            if (curve.size() >= 2)
                SetPathProgressCurve(curve);
        } else {
            m_path = before;
        }
    }
    // Not through the setters: their bounds depend on the present animations, and an undo must be exact.
    if (ReadGroupInto(in, m_anims.enterId, m_anims.enterSec, m_anims.exitId, m_anims.exitSec, m_anims.loopId,
                      m_anims.loopCycleSec)) {
        for (QString* id : {&m_anims.enterId, &m_anims.exitId, &m_anims.loopId})
            *id = TextAnimTiming::IdFromName(*id);
        // Negative times become 0. The constant comes first because std::max then returns it for a
        // NaN as well; the same holds for the loop cycle below.
        for (float* seconds : {&m_anims.enterSec, &m_anims.exitSec})
            *seconds = std::max(0.f, *seconds);
        m_anims.loopCycleSec = std::max(TextAnimTiming::kMinSec, m_anims.loopCycleSec);
    }
}

void U7TextClip::ReadBloomAndFillGroups(StreamReader& in)
{
    const auto bloom = ReadGroup<int, int, int, int>(in);
    // Without the bloom group the range follows the blur. The fill group lies behind it in the
    // record, so reading stops here.
    if (!bloom) {
        m_style.m_bloomRange.SetValue(m_style.GetBloomBlur());
        return;
    }
    const auto [style, range, angleH, angleV] = *bloom;
    m_style.SetBloomStyle(style);
    m_style.SetBloomRange(range);
    m_style.SetBloomAngleH(angleH);
    m_style.SetBloomAngleV(angleV);

    if (const auto fill = ReadGroup<int, float, QString>(in)) {
        const auto& [mode, angle, stops] = *fill;
        // An unknown mode keeps the present one, while the gradient is still taken.
        Assign(m_style.m_fillMode, mode, TextFillMode::Color, TextFillMode::Gradient);
        TextLinearGradient gradient{angle, {}};
        // Decoding also normalises, so the stops are sorted and number at most kMaxStops.
        TextGradientFill::DecodeStops(stops, gradient.stops);
        m_style.SetLinearGradient(gradient);
    }
}

void U7TextClip::ReadPlateGroups(StreamReader& in)
{
    using Source = TextBackgroundSource;
    // Both are scratch values shared by the groups of the two plates; a group that is not read
    // leaves them unchanged.
    int source = 0;
    int playMode = 0;
    ReadGroupInto(in, m_style.m_background.video, m_style.m_background.lumaAlpha);
    // Assign runs only if the group was read, so a missing group and an unknown number both end in
    // the inferred source. The video must be read before this, since the inference looks at the
    // plate.
    if (!ReadGroupInto(in, source) || !Assign(m_style.m_background.source, source, Source::Color, Source::Video))
        m_style.m_background.source = m_style.m_background.InferredSource();
    if (ReadGroupInto(in, playMode))
        AssignPlayMode(m_style.m_background, playMode);

    // Here one group holds what the background spreads over three. An unknown play mode or source
    // keeps the plate's present one.
    if (ReadGroupInto(in, m_style.m_frontground.video, m_style.m_frontground.lumaAlpha, playMode, source)) {
        AssignPlayMode(m_style.m_frontground, playMode);
        Assign(m_style.m_frontground.source, source, Source::Image, Source::Video);
    }
    // In a record without a radius, an opacity of 0 means that none was set.
    if (int radius = 0; ReadGroupInto(in, radius))
        m_style.SetFrontgroundRadius(std::clamp(radius, 0, 100));
    else if (m_style.GetFrontgroundAlpha() == 0)
        m_style.SetFrontgroundAlpha(100);

    // These are two groups, so a record may hold the first flag without the second.
    ReadGroupInto(in, m_style.m_backgroundPerChar);
    ReadGroupInto(in, m_style.m_backgroundPerLine);
}
