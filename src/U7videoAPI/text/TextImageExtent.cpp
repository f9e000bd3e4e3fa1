/*
 * Works out how large the image of a text must be, and where the text lies in it, so that effects,
 * plates, slant and animations find room. The constructor pads the text and then lets one step
 * after another enlarge m_extent, each building on what the last one left, so their order matters.
 * FitToPath is a separate step for text along a path: it is called afterwards, reuses the padding
 * and replaces the image size and path offset.
 */
#include "text/TextImageExtent.h"

#include "clipmodel/Saturate.h"

#include "text/TextAnimTiming.h"
#include "text/TextPath.h"
#include "text/TextStyle.h"
#include "text/U7TextFxMediaCache.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinImageSide = 10;
constexpr int kMaxPathImageSide = 4096;
constexpr int kMinAnimMargin = 8;
/// How far the top of italic text leans, in text heights.
constexpr float kSlant = 0.2f;

// The shipped animations that move or light pixels outside the text, and how far, in text sizes.
constexpr QStringView kArcUp = u"arc_up";
constexpr double kArcUpReach = 0.6;
constexpr int kArcUpExtraPx = 12;
constexpr QStringView kColorRush = u"color_rush";
constexpr double kColorRushReach = 0.7;
constexpr QStringView kLightningGlow = u"lightning_glow";
constexpr double kLightningGlowReach = 0.25;

// Rounds halves away from zero, so shifts to either side are treated alike.
int Nearest(double value)
{
    return static_cast<int>(std::lround(value));
}

int Scaled(int pixels, float factor)
{
    // A plate offset from a damaged record can make the room larger than any image.
    return PicturePx(static_cast<float>(pixels) * factor);
}

/// The room a shifted plate needs, as a multiple of its size. It is shifted one way, but the image grows both ways.
QSizeF RoomFactor(const TextPlate& plate, OptionalFrame frame)
{
    // An offset of 50 moves a plate by half its size. Growing both ways then takes twice the size:
    // 50 gives 2, and -25 gives 1.5.
    const auto room = [&](const U7IntAnimProperty& offset) {
        return std::abs(static_cast<float>(ValueAt(offset, frame)) / 50) + 1;
    };
    return {room(plate.offsetX), room(plate.offsetY)};
}

QSize Scaled(QSize size, QSizeF factor)
{
    return {Scaled(size.width(), static_cast<float>(factor.width())),
            Scaled(size.height(), static_cast<float>(factor.height()))};
}

/// The plate over an area; one that keeps the shape of its media follows the text's width instead.
QSize PlateSize(const TextPlate& plate, OptionalFrame frame, QSize area, int textWidth)
{
    const float widthFactor = plate.WidthFactor(frame);
    const float heightFactor = plate.HeightFactor(frame);
    // The aspect is height over width, and the area's height plays no part. An aspect of 0.5 over
    // a text 200 wide gives 200x100 with both factors at 1.
    if (const std::optional<float> aspect = plate.KeptAspect())
        return {Scaled(textWidth, widthFactor),
                static_cast<int>(*aspect * static_cast<float>(textWidth) * heightFactor)};
    return Scaled(area, {widthFactor, heightFactor});
}

std::shared_ptr<const TextAnimPluginDesc> FirstLayeredAnim(const TextAnimTiming& anims)
{
    // Entrance, exit and loop are asked in this order, and only the first composite animation with
    // layers counts.
    for (const QString& id : {anims.enterId, anims.exitId, anims.loopId}) {
        const auto plugin = id.isEmpty() ? nullptr : U7TextAnimPluginManager::GetInstance()->GetPlugin(id);
        if (plugin && plugin->composite && !plugin->package.layers.empty())
            return plugin;
    }
    return nullptr;
}

} // namespace

// Members are initialised in the order the class declares them, so m_pad has to be declared after
// m_style, m_block and m_frame, which EffectPad reads. Starting from `previous` means that sizes
// no step touches, such as that of a disabled plate, carry over.
TextImageSizer::TextImageSizer(const TextStyle& style, const TextBlock& block, const TextAnimTiming& anims,
                               OptionalFrame frame, const TextImageExtent& previous)
    : m_style(style),
      m_block(block),
      m_anims(anims),
      m_frame(frame),
      m_text(block.Size()),
      m_pad(EffectPad()),
      m_extent(previous)
{
    // The padding goes on both sides: a text of 200x40 with a pad of 12 gives 224x64.
    m_extent.image = QSize(PicturePx(m_text.width() + 2.0 * m_pad), PicturePx(m_text.height() + 2.0 * m_pad))
                         .expandedTo({kMinImageSide, kMinImageSide});
    if (m_style.BackgroundTexturePerChar())
        FitCharacterPlates();
    else if (m_style.IsEnableBackground())
        FitBackground();
    // This follows the background because a frontground that keeps no aspect is measured against
    // the whole image so far.
    if (m_style.IsEnableFrontground())
        FitFrontground();
    FitSlantAndCentre();
    AddBuiltinAnimMargins();
    AddFxLayerMargins();
    // Without a path the two offsets agree; FitToPath replaces this one later.
    m_extent.pathOffset = m_extent.centerOffset;
}

int TextImageSizer::EffectPad() const
{
    // Widths from a damaged record can add up past any image.
    double pad = 0;
    // Outline layers lie over one another, so only the widest counts, while shadow, extrusion and
    // bloom add to it. Outlines of 4 and 10 with a shadow pad of 6 give 16.
    for (int layer = 0; m_style.IsEnableOutLine() && layer < TextStyle::kOutlineLayerCount; ++layer)
        pad = std::max(pad, static_cast<double>(m_style.GetOutLineWidth(layer, m_frame)));
    if (m_style.IsEnableShadow())
        pad += TextStyle::ShadowPadPx(m_style.GetShadowDis(m_frame), m_style.GetShadowBlur(m_frame));
    if (m_style.IsEnableExtrude())
        pad += static_cast<double>(m_block.GlyphBitmapOverflowPx()) +
               TextStyle::ExtrudePadPx(m_style.GetExtrudeThickness(m_frame));
    if (m_style.IsEnableBloom())
        pad += TextStyle::BloomPadPx(m_style.GetBloomStyle(), m_style.GetBloomRange(m_frame),
                                     m_style.GetFontSize(m_frame));
    return PicturePx(pad);
}

void TextImageSizer::FitCharacterPlates()
{
    const TextPlate& plate = m_style.GetBackground();
    // A cell is at least one pixel each way, so an empty block still gives a usable plate.
    const auto cellWidth = static_cast<float>(std::max(m_block.Metrics().characterWidth, 1));
    const auto cellHeight = static_cast<float>(std::max(m_block.Metrics().lineHeight, 1));
    const std::optional<float> aspect = plate.KeptAspect();
    const float width = plate.WidthFactor(m_frame) * cellWidth;
    const float height = (aspect ? cellWidth * *aspect : cellHeight) * plate.HeightFactor(m_frame);
    m_extent.background = QSize(Nearest(width), Nearest(height)).expandedTo({1, 1});

    // Gives the room for one side. In a cell 20 wide, a plate of 30 with offset 10 is shifted by 3
    // and sticks out by 5 more, which makes 8, and the image grows by 16. A plate smaller than its
    // cell and not shifted needs nothing.
    const auto overhang = [&](const U7IntAnimProperty& offset, float size, float cell) {
        const float shift = std::abs(static_cast<float>(ValueAt(offset, m_frame)) / 50) * size * 0.5f;
        return std::max(0, PicturePx(std::ceil(shift + (size - cell) * 0.5f)));
    };
    m_extent.image += 2 * QSize(overhang(plate.offsetX, width, cellWidth), overhang(plate.offsetY, height, cellHeight));
}

void TextImageSizer::FitBackground()
{
    const TextPlate& plate = m_style.GetBackground();
    // The plate is measured against the bare text, without the effects' padding. expandedTo then
    // keeps the larger of the two sizes, so a small plate never shrinks the image.
    m_extent.background = PlateSize(plate, m_frame, m_text, m_text.width());
    m_extent.image = m_extent.image.expandedTo(Scaled(m_extent.background, RoomFactor(plate, m_frame)));
}

void TextImageSizer::FitFrontground()
{
    const TextPlate& plate = m_style.GetFrontground();
    // Without media the size is empty, and the image does not grow for it.
    m_extent.frontground =
        plate.MediaSize().isEmpty() ? QSize(0, 0) : PlateSize(plate, m_frame, m_extent.image, m_text.width());
    m_extent.image = m_extent.image.expandedTo(Scaled(m_extent.frontground, RoomFactor(plate, m_frame)));
}

void TextImageSizer::FitSlantAndCentre()
{
    // A reference into m_extent, so every widening below takes effect at once.
    int& imageWidth = m_extent.image.rwidth();
    if (m_style.IsItalic()) {
        const int slant = std::max(1, Nearest(static_cast<float>(m_text.height()) * kSlant));
        if (const TextPlate& plate = m_style.GetBackground(); plate.enabled) {
            // The background widens with the slanted text, in proportion to its own width factor,
            // and may in turn need a wider image.
            m_extent.background.rwidth() += Nearest(static_cast<float>(slant) * plate.WidthFactor(m_frame));
            imageWidth = std::max(imageWidth, Scaled(m_extent.background, RoomFactor(plate, m_frame)).width());
        }
        imageWidth = std::max(imageWidth, PicturePx(slant + 2.0 * m_pad + m_text.width()));
    }
    // The offset of the text's top left corner. It needs the final width of this step, so it comes
    // after the italic widening.
    m_extent.centerOffset = {(imageWidth - m_text.width()) / 2, (m_extent.image.height() - m_text.height()) / 2};
    // The whole image is sheared, which moves its middle by half the slant of its height.
    if (m_style.IsItalic())
        m_extent.centerOffset.rx() -= Nearest(static_cast<float>(m_extent.image.height()) * (kSlant / 2));
}

void TextImageSizer::AddBuiltinAnimMargins()
{
    const QSize text = m_text.expandedTo({1, 1});
    // At least 8 pixels per side, however small the text is.
    const auto margin = [](int side, double reach) { return std::max(kMinAnimMargin, Nearest(side * reach)); };
    // One margin applies at most, and the loop animation is asked before the entrance. For arc_up,
    // a text 100 high gets 10 pixels at each side and 72 above and below.
    if (m_anims.loopId == kArcUp)
        AddMargins(margin(text.height(), 0.1), std::max(24, Nearest(text.height() * kArcUpReach) + kArcUpExtraPx));
    else if (m_anims.enterId == kColorRush)
        AddMargins(margin(text.width(), kColorRushReach), margin(text.height(), kColorRushReach));
    else if (m_anims.enterId == kLightningGlow)
        AddMargins(margin(text.height(), kLightningGlowReach), margin(text.height(), kLightningGlowReach));
}

void TextImageSizer::AddFxLayerMargins()
{
    const std::shared_ptr<const TextAnimPluginDesc> plugin = FirstLayeredAnim(m_anims);
    if (!plugin)
        return;
    const auto textWidth = static_cast<float>(std::max(m_text.width(), 1));
    const auto textHeight = static_cast<float>(std::max(m_text.height(), 1));

    // All measured from the middle of the text.
    float below = textHeight / 2;
    float above = below;
    for (const TextFxLayer& layer : plugin->package.layers) {
        QSize media;
        // Probe fills in the size of the media through the two references. A layer whose media
        // cannot be probed claims no room.
        if (!U7TextFxMediaCache::Instance().Probe(plugin->folder + u'/' + layer.src, media.rwidth(), media.rheight()))
            continue;
        float width = 0;
        float height = 0;
        TextFxLayerDisplaySize(layer, media.width(), media.height(), textWidth, width, height);
        below = std::max(below, height / 2 + layer.py * textHeight);
        above = std::max(above, height / 2 - layer.py * textHeight);
    }
    const float roomBelow = static_cast<float>(m_extent.centerOffset.y()) + textHeight / 2;
    const float roomAbove = static_cast<float>(m_extent.image.height()) - roomBelow;
    // AddMargins adds the same room at top and bottom, so the larger shortfall decides, and 0 is
    // the floor when there is room enough. The width is left alone.
    AddMargins(0, static_cast<int>(std::ceil(std::max({0.f, below - roomBelow, above - roomAbove}))));
}

// The image grows on both sides while the offset moves by one margin, which keeps the text in its
// place relative to the middle: x = 10 adds 20 to the width and 10 to the offset.
void TextImageSizer::AddMargins(int x, int y)
{
    m_extent.image += QSize(2 * x, 2 * y);
    m_extent.centerOffset += QPoint(x, y);
}

void TextImageSizer::FitToPath(const TextPath& path, int pathFrame)
{
    TextPathSpline spline;
    // Points that make no spline leave the extent as the constructor built it.
    if (!spline.SetPoints(path.points))
        return;
    // When the text covers no area on the path, the curve itself gives the bounds.
    QRectF content = path.ContentBounds(m_block, m_style.GetFlow(), pathFrame);
    if (content.isEmpty())
        content = spline.Bounds();

    const double margin = std::max(16.0, m_block.Metrics().lineHeight * 0.5) + m_pad + PathAnimAllowance(content) +
                          PathPlateAllowance(pathFrame);
    // The path's origin stays in the middle of the image, so the farther side sets both halves:
    // from -50 to 120 with a margin of 30 gives 300. The clamp also bounds a path that runs very
    // far out.
    const auto side = [&](double from, double to) {
        const double half = margin + std::max({std::abs(from), std::abs(to), 8.0});
        return static_cast<int>(std::clamp<double>(std::ceil(half * 2), kMinImageSide, kMaxPathImageSide));
    };
    m_extent.image = {side(content.left(), content.right()), side(content.top(), content.bottom())};
    m_extent.pathOffset = {m_extent.image.width() / 2, m_extent.image.height() / 2};
}

double TextImageSizer::PathAnimAllowance(const QRectF& content) const
{
    // Text on a path can run in any direction, so the longer side is the measure here, unlike in
    // AddBuiltinAnimMargins. The animations are asked in the same order as there.
    const double longerSide = std::max(content.width(), content.height());
    if (m_anims.loopId == kArcUp)
        return longerSide * kArcUpReach + kArcUpExtraPx;
    if (m_anims.enterId == kColorRush)
        return longerSide * kColorRushReach;
    return m_anims.enterId == kLightningGlow ? m_block.Metrics().lineHeight * kLightningGlowReach : 0;
}

double TextImageSizer::PathPlateAllowance(int pathFrame) const
{
    if (!m_style.BackgroundTexturePerChar())
        return 0;
    const TextPlate& plate = m_style.GetBackground();
    // The larger side of the cell is used for both directions, because characters may be turned
    // along the path.
    const int cell = std::max({m_block.Metrics().characterWidth, m_block.Metrics().lineHeight, 1});
    const double factor =
        std::max(plate.WidthFactor(pathFrame), plate.KeptAspect().value_or(1) * plate.HeightFactor(pathFrame));
    // Half the plate reaches past its middle: a cell of 40 with a factor of 1.5 needs 30.
    return std::max(factor * cell * 0.5, 0.0);
}
