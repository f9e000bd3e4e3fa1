/*
 * Keeps the finished picture of a decorated letter as a texture and remakes it when the clip's
 * sync count or the frame of its foreground movie changes. Where the device draws the glyphs, the
 * letters stay in a layer of their own, so a new foreground frame can be laid over them without
 * painting them again. Where text is rastered on the CPU, the whole picture is one image, either
 * painted ahead or painted on the spot, and then uploaded. StillOf collects the settings that this
 * CPU painting works from.
 */
#include "compositor/text/DecoratedLetterPicture.h"

#include "clips/U7DecoratedLetterClip.h"
#include "compositor/FrameContext.h"
#include "compositor/text/CpuTextLayers.h"
#include "compositor/text/GlyphPainter.h"
#include "compositor/text/TextRaster.h"
#include "foundation/SceneLock.h"
#include "text/TextStyle.h"

namespace {

// A background plate is tiled for every type other than kStretch, a foreground plate only for
// kTile. Both ways of drawing keep to this.
constexpr int kStretch = static_cast<int>(TextureTileType::Stretch);
constexpr int kTile = static_cast<int>(TextureTileType::Tile);

DecoratedLetterParam ParamOf(const U7DecoratedLetterClip& clip, QSize size)
{
    // No gradient is set, so the letters are filled with the font texture or else the colour. Any
    // text direction other than 0 counts as vertical.
    const DecoratedLetterPluginDesc& style = clip.GetDesc();
    return {.size = size,
            .lines = clip.GetLineLayout(),
            .characterGlyph = clip.GetCharacterMap(),
            .centerOffset = clip.GetCenterOffset(),
            .horizontal = style.textDirection == 0,
            .bold = style.bold,
            .italic = style.italic,
            .underLine = style.underline,
            .underLineThick = clip.GetUnderLineThick(),
            .color = style.color,
            .fontTexture = clip.GetFontTextureImage(),
            .stretchFontTexture = style.fontTextureTile == kStretch};
}

TextBloom BloomOf(const DecoratedLetterPluginDesc& style)
{
    // A negative range means the same range as the blur: -1 with a blur of 12 gives 12, whereas 0
    // stays 0.
    TextBloom bloom{.color = style.bloomColor,
                    .blur = style.bloomBlur,
                    .rays = style.bloomRayStyle == TextStyle::kRayBloom,
                    .range = style.bloomRange < 0 ? style.bloomBlur : style.bloomRange,
                    .angleH = style.bloomAngleH,
                    .angleV = style.bloomAngleV};
    // A size of zero or less leaves the default of TextBloom in place.
    if (style.fontSize > 0)
        bloom.fontSize = style.fontSize;
    return bloom;
}

/// Every outline of the style that shows, in drawing order.
std::vector<Outline> OutlinesOf(const DecoratedLetterPluginDesc& style)
{
    // Works on a copy, as the style belongs to the clip. With outlines switched off the list is
    // empty, whatever the style still holds.
    std::vector<Outline> outlines = style.enableOutline ? style.outlines : std::vector<Outline>();
    std::erase_if(outlines, [](const Outline& outline) { return outline.width <= 0; });
    return outlines;
}

TextLayer PaintLetters(TextLayerPasses& passes, const U7DecoratedLetterClip& clip)
{
    // The order of the calls is the stacking order: background, shadow, bloom, outlines and the
    // letters on top. The foreground is left out because it can change with every frame, while
    // this layer is kept.
    const DecoratedLetterPluginDesc& style = clip.GetDesc();
    const DecoratedLetterParam param = ParamOf(clip, passes.Size());
    const GlyphPainter painter(passes, param);
    const TextCanvas canvas(passes);

    if (const DecoratedLetterPlate& plate = style.background; plate.enabled) {
        const QPoint corner(clip.GetBackgroundOffsetPixelX(), clip.GetBackgroundOffsetPixelY());
        canvas.DrawDecoratedLetterBackground(
            {clip.GetBackgroundImage(), plate.tileType != kStretch, plate.color, plate.alpha, plate.radius},
            {corner, clip.GetBackgroundSize()});
    }
    if (style.enableShadow)
        painter.DrawDecoratedLetterBlur(
            canvas, {style.shadowColor, style.shadowAlpha, style.shadowDis, style.shadowRotation, style.shadowBlur});
    if (style.enableBloom && style.bloomBlur > 0)
        painter.DrawDecoratedLetterBloom(canvas, BloomOf(style));
    painter.DrawDecoratedLetterOutline(canvas, param.lines, OutlinesOf(style));
    painter.DrawDecoratedLetter(canvas, param.lines);
    return canvas.Premultiplied();
}

} // namespace

U7GpuHandle DecoratedLetterPicture::DrawCacheTexture(const FrameContext& frame, U7TrackClip& trackClip)
{
    // A cast to a reference throws std::bad_cast for any other kind of clip.
    auto& clip = dynamic_cast<U7DecoratedLetterClip&>(trackClip);
    const DecoratedLetterPlate& plate = clip.GetDesc().frontground;
    // The clip must have a movie object even when its plate is off, since the pointer is followed
    // before anything is checked.
    U7Moive& movie = *clip.GetFrontgroundImage();
    const std::int64_t clipMs = clip.ConvertToClipTime(U7Time(frame.timeMs, true));
    // Empty when no foreground shows. Switching the plate on or off therefore changes the value
    // and leads to a redraw, just as a new movie frame does.
    const auto foregroundFrame =
        plate.enabled && movie.IsLoaded() ? std::optional(movie.FrameIndexAt(clipMs)) : std::nullopt;
    if (frame.device.RastersTextOnCpu())
        return DrawOnCpu(frame, clip, foregroundFrame, clipMs);
    // An m_syncCount without a value equals no count, so the picture is then drawn in any case.
    if (clip.GetSyncCount() == m_syncCount && foregroundFrame == m_foregroundFrame)
        return TextureOf(m_output);

    const auto [width, height] = clip.GetImageSize(0, 0);
    TextLayerPasses passes(frame, m_scratch, {width, height});
    // Let go before the new one is drawn, so that the two need not exist side by side.
    m_output.reset();
    // The letters depend on the sync count alone. When only the foreground has moved on, the layer
    // from an earlier call is used again.
    if (clip.GetSyncCount() != m_syncCount) {
        m_letters = PaintLetters(passes, clip);
        m_scratch.Trim();
    }

    const TextCanvas canvas(passes);
    // The letters are sampled onto a fresh canvas, so m_letters itself stays free of the
    // foreground drawn next.
    canvas.DrawTextSample(m_letters, 100);
    if (foregroundFrame) {
        const QPoint corner(clip.GetFrontgroundOffsetPixelX(), clip.GetFrontgroundOffsetPixelY());
        canvas.DrawDecoratedLetterDecals({.image = movie.Play(clipMs), .tiled = plate.tileType == kTile},
                                         {corner, clip.GetFrontgroundSize()});
    }
    // The passes keep the bottom row first, so the flip leaves the output with its top row first.
    m_output = passes.Flipped(canvas.Finish());
    // Stored only now, because the test for repainting the letters needs the old count.
    m_syncCount = clip.GetSyncCount();
    m_foregroundFrame = foregroundFrame;
    return TextureOf(m_output);
}

QImage DecoratedLetterPicture::RasterizeCpu(U7DecoratedLetterClip& clip, std::int64_t clipMs)
{
    return PaintCpuLetter(StillOf(clip, clipMs));
}

TextPicture::RasterKey DecoratedLetterPicture::KeyOf(U7DecoratedLetterClip& clip, std::int64_t clipMs)
{
    const DecoratedLetterPlate& plate = clip.GetDesc().frontground;
    U7Moive& movie = *clip.GetFrontgroundImage();
    const auto [width, height] = clip.GetImageSize(0, 0);
    // Says which picture a paint ahead must have made to be usable now. The foreground frame
    // follows the same rule as in DrawCacheTexture, with -1 standing for none.
    return {clip.GetSyncCount(), plate.enabled && movie.IsLoaded() ? movie.FrameIndexAt(clipMs) : -1, {width, height}};
}

CpuTextStill DecoratedLetterPicture::StillOf(U7DecoratedLetterClip& clip, std::int64_t clipMs)
{
    // Has to follow PaintLetters setting by setting, or the same clip would look different on the
    // two backends.
    const DecoratedLetterPluginDesc& style = clip.GetDesc();
    const auto [width, height] = clip.GetImageSize(0, 0);
    CpuTextStill still{.param = ParamOf(clip, {width, height})};

    // A shadow without alpha would not be seen, so it is left out of the effects.
    if (style.enableShadow && style.shadowAlpha > 0)
        still.effects.shadow = {style.shadowColor, style.shadowAlpha, style.shadowDis, style.shadowRotation,
                                style.shadowBlur};
    if (style.enableBloom && style.bloomBlur > 0)
        still.effects.bloom = BloomOf(style);
    // Every outline of the style, as on OpenGL, however many it has.
    still.effects.outlines = OutlinesOf(style);

    if (const DecoratedLetterPlate& plate = style.background; plate.enabled) {
        const QPoint corner(clip.GetBackgroundOffsetPixelX(), clip.GetBackgroundOffsetPixelY());
        still.background = {
            {clip.GetBackgroundImage(), plate.tileType != kStretch, plate.color, plate.alpha, plate.radius},
            {corner, clip.GetBackgroundSize()}};
    }
    U7Moive& movie = *clip.GetFrontgroundImage();
    if (const DecoratedLetterPlate& plate = style.frontground; plate.enabled && movie.IsLoaded()) {
        const QPoint corner(clip.GetFrontgroundOffsetPixelX(), clip.GetFrontgroundOffsetPixelY());
        // The movie's picture is fetched here, so the painting that follows no longer needs the
        // movie.
        still.foreground = {{.image = movie.Play(clipMs), .tiled = plate.tileType == kTile},
                            {corner, clip.GetFrontgroundSize()}};
    }
    return still;
}

U7GpuHandle DecoratedLetterPicture::DrawOnCpu(const FrameContext& frame, U7DecoratedLetterClip& clip,
                                              const std::optional<int>& foregroundFrame, std::int64_t clipMs)
{
    // DrawCacheTexture branches here ahead of its own test, so the same comparison is made for the
    // uploaded texture.
    if (clip.GetSyncCount() == m_syncCount && foregroundFrame == m_foregroundFrame)
        return m_rastered.Handle();
    QImage picture;
    // Found only under the key of this very state; otherwise the letter is painted here, and the
    // frame waits for it.
    if (const std::shared_ptr<const QImage> ahead = TextPicture::LetterPaintedAhead(clip, KeyOf(clip, clipMs))) {
        // QImage shares its pixels between copies, and constBits does not detach them, so no pixel
        // data is copied before the upload.
        picture = *ahead;
    } else {
        scene_waits::MayWorkSlowly("a decorated letter painted on the processor");
        picture = RasterizeCpu(clip, clipMs);
    }
    if (picture.isNull() || !m_rastered.UpdateRgba(frame.device, picture.size(), picture.constBits())) {
        // Nothing is remembered, so that the next frame tries again.
        m_syncCount.reset();
        return {};
    }
    // Reached only after a successful upload, so the remembered values describe what m_rastered
    // holds.
    m_syncCount = clip.GetSyncCount();
    m_foregroundFrame = foregroundFrame;
    return m_rastered.Handle();
}
