#include "compositor/text/TextPicture.h"

#include "clips/FrameDecodes.h"
#include "clips/U7DecoratedLetterClip.h"
#include "compositor/FrameContext.h"
#include "compositor/text/CpuTextLayers.h"
#include "compositor/text/DecoratedLetterPicture.h"
#include "compositor/text/GlyphPainter.h"
#include "foundation/SceneLock.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace {

using Part = GlyphLayerAtlas::Part;

/// The layout runs upward, so it starts with the last line, and a column with its last character. Animations bring
/// the glyphs in as they are listed, and must start where the reader does.
void PutInReadingOrder(std::vector<LineLayout>& lines, bool horizontal)
{
    std::ranges::reverse(lines);
    if (horizontal)
        return;
    for (LineLayout& column : lines)
        std::ranges::reverse(column.characters);
}

int ClipFrameAt(const U7TextClip& clip, std::int64_t timeMs)
{
    return clip.GetOffsetFrame(U7Time(timeMs, true));
}

DecoratedLetterParam ParamOf(const U7TextClip& clip, std::int64_t timeMs, QSize size)
{
    const int clipFrame = ClipFrameAt(clip, timeMs);
    const bool onPath = clip.IsPathTextEnabled();
    DecoratedLetterParam param{
        .size = size,
        .lines = clip.GetLineLayout(),
        .characterGlyph = clip.GetCharacterGlyph(),
        .centerOffset = onPath ? QPoint() : clip.GetCenterOffset(),
        .horizontal = clip.Style().GetTextDirection() == TextDirection::Horizontal,
        .bold = clip.Style().IsBold(),
        .italic = clip.Style().IsItalic(),
        .underLine = clip.Style().IsUnderline() && !onPath,
        .underLineThick = clip.GetUnderLineThick(),
        .color = clip.Style().GetFontColor(clipFrame),
        .fontTexture =
            clip.Style().GetFillMode() == TextFillMode::Texture ? clip.Style().GetFontTextureImage() : QImage(),
        .stretchFontTexture = clip.Style().GetFontTileType() == TextureTileType::Stretch,
    };
    GlyphCache::Instance().MeasureBoxes(param.characterGlyph);
    if (onPath)
        clip.WarpLineLayoutToPath(timeMs, param.lines);
    PutInReadingOrder(param.lines, param.horizontal);
    if (clip.Style().GetFillMode() == TextFillMode::Gradient) {
        param.gradient = {static_cast<float>(clip.Style().GetGradientAngle(clipFrame)),
                          clip.Style().GetLinearGradient().stops};
        param.gradientContentRect =
            clip.GradientContentRect(param.lines, param.centerOffset.x(), param.centerOffset.y());
    }
    return param;
}

TextEffects EffectsOf(const TextStyle& style, int frame)
{
    TextEffects effects;
    if (style.IsEnableShadow() && style.GetShadowAlpha(frame) > 0)
        effects.shadow = {style.GetShadowColor(frame), style.GetShadowAlpha(frame), style.GetShadowDis(frame),
                          style.GetShadowRotation(frame), style.GetShadowBlur(frame)};
    if (style.IsEnableExtrude() && style.GetExtrudeThickness(frame) > 0)
        effects.extrusion = {style.GetExtrudeColor(frame), style.GetExtrudeThickness(frame),
                             style.GetExtrudeAngle(frame), style.IsOutlineOutsideExtrude()};
    if (style.IsEnableBloom() && style.GetBloomBlur(frame) > 0) {
        const int range = style.GetBloomRange(frame);
        effects.bloom = {.color = style.GetBloomColor(frame),
                         .blur = style.GetBloomBlur(frame),
                         .rays = style.GetBloomStyle() == TextStyle::kRayBloom,
                         .range = range < 0 ? style.GetBloomBlur(frame) : range,
                         .angleH = style.GetBloomAngleH(frame),
                         .angleV = style.GetBloomAngleV(frame),
                         .fontSize = style.GetFontSize(frame)};
    }
    for (int layer = 0; style.IsEnableOutLine() && layer < TextStyle::kOutlineLayerCount; ++layer) {
        if (const int width = style.GetOutLineWidth(layer, frame); width > 0)
            effects.outlines.push_back({style.GetOutLineColor(layer, frame), width});
    }
    return effects;
}

TextLayer PaintPart(TextLayerPasses& passes, const GlyphPainter& painter, const GlyphPainter::Lines& lines,
                    const Part& part)
{
    if (part.face == Part::Face::Silhouette)
        return painter.Silhouette(lines, Qt::white).Finish();
    const TextCanvas canvas(passes);
    painter.DrawDecoratedLetterOutline(canvas, lines, part.outlines);
    if (part.face == Part::Face::Fill)
        painter.DrawDecoratedLetter(canvas, lines);
    return canvas.Finish();
}

/// Paints parts of the glyphs: with OpenGL's text programs, or on the CPU where the backend has none, where the parts
/// painted ahead by the frame's work are taken when they are there.
class PartPainter {
public:
    PartPainter(TextLayerPasses& passes, const DecoratedLetterParam& param,
                std::shared_ptr<const CpuGlyphParts> ahead = nullptr)
        : m_passes(passes), m_param(param), m_ahead(std::move(ahead))
    {
        if (!DrawsTextOnCpu(passes))
            m_painter.emplace(passes, param);
    }

    TextLayer operator()(int group, const GlyphPainter::Lines& lines, const Part& part) const
    {
        if (m_painter)
            return PaintPart(m_passes, *m_painter, lines, part);
        if (const QImage* picture = m_ahead ? m_ahead->Find(group, part) : nullptr)
            return UploadRasterLayer(m_passes, *picture);
        scene_waits::MayWorkSlowly("a text's glyphs painted on the processor for their animation");
        return RasterTextPart(m_passes, m_param, lines, part);
    }

private:
    TextLayerPasses& m_passes;
    const DecoratedLetterParam& m_param;
    std::shared_ptr<const CpuGlyphParts> m_ahead;
    std::optional<GlyphPainter> m_painter;
};

/// The text's background plate, or its plates per character or per line, at a time.
struct Background {
    PlateLook look;
    QRect area;
    bool perPart = false;
    std::vector<TextCharBackgroundPlate> plates;
};

Background BackgroundOf(const U7TextClip& clip, std::int64_t timeMs, const DecoratedLetterParam& param)
{
    const int frame = ClipFrameAt(clip, timeMs);
    Background background{
        .look = {clip.GetBackgroundImageAt(timeMs),
                 clip.Style().GetBackgroundTextureTileType() == TextureTileType::Tile,
                 clip.Style().GetBackgroundColor(frame), clip.Style().GetBackgroundAlpha(frame),
                 clip.Style().GetBackgroundRadius(frame)},
        .area = QRect(QPoint(clip.GetBackgroundOffsetPixelX(frame), clip.GetBackgroundOffsetPixelY(frame)),
                      clip.GetBackgroundSize()),
        .perPart = clip.Style().BackgroundTexturePerChar() || clip.Style().GetBackgroundPerLine()};
    if (background.perPart) {
        const auto collect = clip.Style().BackgroundTexturePerChar() ? &U7TextClip::CollectPerCharBackgroundPlates
                                                                     : &U7TextClip::CollectPerLineBackgroundPlates;
        (clip.*collect)(param.lines, param.centerOffset.x(), param.centerOffset.y(), frame, background.plates);
    }
    return background;
}

u7_vout_detail::RasterPlate ForegroundOf(const U7TextClip& clip, std::int64_t timeMs)
{
    const int frame = ClipFrameAt(clip, timeMs);
    const QPoint corner(clip.GetFrontgroundOffsetPixelX(frame), clip.GetFrontgroundOffsetPixelY(frame));
    return {.look = {.image = clip.GetFrontgroundImageAt(timeMs),
                     .tiled = clip.Style().GetFrontgroundTextureTileType() == TextureTileType::Tile,
                     .alpha = clip.Style().GetFrontgroundAlpha(frame),
                     .radius = clip.Style().GetFrontgroundRadius(frame)},
            .box = QRect(corner, clip.GetFrontgroundSize())};
}

bool HasForeground(const U7TextClip& clip)
{
    return clip.Style().IsEnableFrontground() && clip.Style().HasFrontgroundMedia();
}

TextLayer PaintBackground(TextLayerPasses& passes, const U7TextClip& clip, const DecoratedLetterParam& param)
{
    const Background background = BackgroundOf(clip, passes.Frame().timeMs, param);
    const TextCanvas canvas(passes);
    if (background.perPart)
        canvas.DrawPerCharTextBackground(background.look, background.plates);
    else
        canvas.DrawDecoratedLetterBackground(background.look, background.area);
    return canvas.Finish();
}

TextLayer PaintForeground(TextLayerPasses& passes, const U7TextClip& clip)
{
    const u7_vout_detail::RasterPlate foreground = ForegroundOf(clip, passes.Frame().timeMs);
    const TextCanvas canvas(passes);
    canvas.DrawDecoratedLetterDecals(foreground.look, foreground.box);
    return canvas.Finish();
}

/// Copies of all that the still layers of `clip` are painted from at that time, read under the scene's lock.
CpuTextStill StillOf(const U7TextClip& clip, std::int64_t timeMs, QSize size)
{
    CpuTextStill still{.param = ParamOf(clip, timeMs, size),
                       .effects = EffectsOf(clip.Style(), ClipFrameAt(clip, timeMs))};
    if (clip.Style().IsEnableBackground()) {
        Background background = BackgroundOf(clip, timeMs, still.param);
        still.background = u7_vout_detail::RasterPlate{background.look, background.area};
        still.plates = std::move(background.plates);
    }
    if (HasForeground(clip))
        still.foreground = ForegroundOf(clip, timeMs);
    return still;
}

bool HasGlyphLayerAnim(const U7TextClip& clip, std::int64_t timeMs)
{
    return GlyphLayerAtlas::IsGlyphLayerAnim(clip.EvalTextAnimFrame(ClipFrameAt(clip, timeMs)));
}

/// Lets go of what the frames of this thread asked for when the thread ends, once it asked for any.
class HeldByThisThread {
public:
    HeldByThisThread() = default;
    HeldByThisThread(const HeldByThisThread&) = delete;
    HeldByThisThread& operator=(const HeldByThisThread&) = delete;
    ~HeldByThisThread();

    void Arm() { m_armed = true; }

private:
    bool m_armed = false;
};
thread_local HeldByThisThread t_heldHere;

/// The layers of texts painted on the CPU by the work of a frame, one slot a clip, for the frame's composer and any
/// other that draws the clip as it stands. A text standing still asks for nothing more. Besides the slots kept within
/// the bound, each thread holds those that its latest two frames asked for, so that a frame of more texts than the
/// bound still finds all of its own, and the next frame those that stand still.
class LayersAhead {
public:
    static LayersAhead& Instance()
    {
        // Never destroyed: a play thread's own end still lets go of its slots through `HeldByThisThread` after the
        // thread has been waited for, which may be while the program's statics are torn down.
        static LayersAhead& ahead = *new LayersAhead;
        return ahead;
    }

    /// Asks `frame` to paint the layers of `clip` at `timeMs` unless they are painted already, and the parts of its
    /// glyphs when its animation moves them one by one.
    void Ask(U7TextClip& clip, std::int64_t timeMs, FrameDecodes& frame)
    {
        const TextPicture::RasterKey key = TextPicture::RasterKey::Of(clip, timeMs);
        if (key.size.isEmpty())
            return;
        const bool glyphParts = HasGlyphLayerAnim(clip, timeMs);
        const QString id = clip.GetIDString();
        t_heldHere.Arm();
        const std::scoped_lock lock(m_mutex);
        std::shared_ptr<Slot>& slot = SlotAsked(id, key, frame);
        slot->glyphPartsWanted |= glyphParts;
        if (slot->Done())
            return;
        if (!slot->still)
            slot->still = std::make_shared<const CpuTextStill>(StillOf(clip, timeMs, key.size));
        // The work holds only the slot and its copies: the clip may be edited or deleted while it runs.
        frame.WantWork([slot = slot, this] { Paint(*slot); });
        KeepBound();
    }

    /// Asks `frame` to paint the picture of a decorated letter from `key` unless it is painted already.
    void AskLetter(U7DecoratedLetterClip& clip, std::int64_t timeMs, FrameDecodes& frame)
    {
        const std::int64_t clipMs = clip.ConvertToClipTime(U7Time(timeMs, true));
        const TextPicture::RasterKey key = DecoratedLetterPicture::KeyOf(clip, clipMs);
        if (key.size.isEmpty())
            return;
        const QString id = clip.GetIDString();
        t_heldHere.Arm();
        const std::scoped_lock lock(m_mutex);
        std::shared_ptr<Slot>& slot = SlotAsked(id, key, frame);
        if (slot->Done())
            return;
        slot->wholeLetter = true;
        if (!slot->still)
            slot->still = std::make_shared<const CpuTextStill>(DecoratedLetterPicture::StillOf(clip, clipMs));
        frame.WantWork([slot = slot, this] { Paint(*slot); });
        KeepBound();
    }

    /// The picture painted for a decorated letter from `key`; null when it is not.
    std::shared_ptr<const QImage> FindLetter(const U7TrackClip& clip, const TextPicture::RasterKey& key)
    {
        const std::scoped_lock lock(m_mutex);
        const std::shared_ptr<Slot> slot = FindSlot(clip.GetIDString(), key);
        return slot ? slot->letter : nullptr;
    }

    /// The layers painted for `clip` from `key`; null when they are not.
    std::shared_ptr<const CpuTextPictures> Find(const U7TextClip& clip, const TextPicture::RasterKey& key)
    {
        const std::scoped_lock lock(m_mutex);
        const std::shared_ptr<Slot> slot = FindSlot(clip.GetIDString(), key);
        return slot ? slot->pictures : nullptr;
    }
    /// The parts of the glyphs of `clip` painted from `key`; null when they are not.
    std::shared_ptr<const CpuGlyphParts> FindGlyphParts(const U7TextClip& clip, const TextPicture::RasterKey& key)
    {
        const std::scoped_lock lock(m_mutex);
        const std::shared_ptr<Slot> slot = FindSlot(clip.GetIDString(), key);
        return slot ? slot->glyphParts : nullptr;
    }

    /// The clip is gone: what was painted for it goes too, but for what a work under way still holds.
    void LetGo(const QString& clipId)
    {
        const std::scoped_lock lock(m_mutex);
        m_slots.erase(clipId);
        for (auto& [thread, held] : m_held) {
            held.current.erase(clipId);
            held.previous.erase(clipId);
        }
        std::erase_if(m_held, [](const auto& entry) { return entry.second.Empty(); });
    }

    /// This thread ends: what its frames asked for goes, as no frame of it will ask again.
    void ThreadEnds()
    {
        const std::scoped_lock lock(m_mutex);
        m_held.erase(std::this_thread::get_id());
    }

    qsizetype Bytes() const
    {
        const std::scoped_lock lock(m_mutex);
        std::set<const Slot*> counted;
        qsizetype bytes = 0;
        const auto count = [&](const std::shared_ptr<Slot>& slot) {
            if (counted.insert(slot.get()).second)
                bytes += slot->Bytes();
        };
        for (const auto& [id, slot] : m_slots)
            count(slot);
        for (const auto& [thread, held] : m_held) {
            for (const Slots* slots : {&held.current, &held.previous}) {
                for (const auto& [id, slot] : *slots)
                    count(slot);
            }
        }
        return bytes;
    }

private:
    struct Slot {
        explicit Slot(TextPicture::RasterKey made) : key(made) {}

        const TextPicture::RasterKey key;
        std::shared_ptr<const CpuTextStill> still;
        std::shared_ptr<const CpuTextPictures> pictures;
        bool glyphPartsWanted = false;
        std::shared_ptr<const CpuGlyphParts> glyphParts;
        /// A decorated letter's, painted whole from `still`.
        bool wholeLetter = false;
        std::shared_ptr<const QImage> letter;
        std::uint64_t asked = 0;

        bool Done() const { return wholeLetter ? bool(letter) : pictures && (!glyphPartsWanted || glyphParts); }
        qsizetype Bytes() const
        {
            qsizetype bytes = glyphParts ? glyphParts->Bytes() : 0;
            if (letter)
                bytes += letter->sizeInBytes();
            if (pictures) {
                bytes += pictures->background.sizeInBytes() + pictures->glyphMask.sizeInBytes() +
                         pictures->glyphs.sizeInBytes() + pictures->foreground.sizeInBytes();
            }
            return bytes;
        }
    };
    /// By the clip's id.
    using Slots = std::map<QString, std::shared_ptr<Slot>>;
    /// What a thread's frame asked for, and the frame before it: a frame finds at least what the one before it had.
    struct Held {
        /// Of the latest frame, which asked for `current`.
        std::uint64_t frame = 0;
        Slots current;
        Slots previous;

        std::shared_ptr<Slot> Find(const QString& id, const TextPicture::RasterKey& key) const
        {
            for (const Slots* slots : {&current, &previous}) {
                if (const auto found = slots->find(id); found != slots->end() && found->second->key == key)
                    return found->second;
            }
            return nullptr;
        }
        bool Empty() const { return current.empty() && previous.empty(); }
    };
    /// Texts on show at once, and the pictures that they keep; a slot asked for least lately goes first.
    static constexpr std::size_t kMostSlots = 64;
    static constexpr qsizetype kMostBytes = qsizetype{256} << 20;

    /// Under `m_mutex`: the slot of the clip `id` painted from `key`, made when there is none, which this thread's
    /// frame now asks for.
    std::shared_ptr<Slot>& SlotAsked(const QString& id, const TextPicture::RasterKey& key, const FrameDecodes& frame)
    {
        Held& held = m_held[std::this_thread::get_id()];
        if (std::exchange(held.frame, frame.Serial()) != frame.Serial())
            held.previous = std::exchange(held.current, {});
        std::shared_ptr<Slot>& slot = m_slots[id];
        if (!slot || slot->key != key)
            slot = held.Find(id, key);
        if (!slot)
            slot = std::make_shared<Slot>(key);
        held.current[id] = slot;
        slot->asked = ++m_clock;
        return slot;
    }

    /// Under `m_mutex`: in the bound, else among those that the latest frames of any thread asked for, as the frame
    /// of an export is gathered on its thread and composed on the play thread. What was painted from the same key is
    /// right for any of them.
    std::shared_ptr<Slot> FindSlot(const QString& id, const TextPicture::RasterKey& key) const
    {
        if (const auto found = m_slots.find(id); found != m_slots.end() && found->second->key == key)
            return found->second;
        for (const auto& [thread, held] : m_held) {
            if (std::shared_ptr<Slot> slot = held.Find(id, key))
                return slot;
        }
        return nullptr;
    }

    void Paint(Slot& slot)
    {
        std::shared_ptr<const CpuTextStill> still;
        bool stillWanted = false;
        bool partsWanted = false;
        {
            const std::scoped_lock lock(m_mutex);
            if (slot.Done())
                return;
            still = slot.still;
            stillWanted = !slot.pictures;
            partsWanted = slot.glyphPartsWanted && !slot.glyphParts;
        }
        if (slot.wholeLetter)
            return PaintLetter(slot, *still);
        scene_waits::MayWorkSlowly("a text's layers painted on the processor");
        std::shared_ptr<const CpuTextPictures> pictures;
        if (stillWanted)
            pictures = std::make_shared<const CpuTextPictures>(PaintCpuTextStill(*still));
        std::shared_ptr<const CpuGlyphParts> parts;
        if (partsWanted)
            parts = std::make_shared<const CpuGlyphParts>(PaintCpuGlyphParts(*still));
        const std::scoped_lock lock(m_mutex);
        if (pictures)
            slot.pictures = std::move(pictures);
        if (parts)
            slot.glyphParts = std::move(parts);
        if (slot.Done())
            slot.still.reset();
        KeepBound();
    }

    void PaintLetter(Slot& slot, const CpuTextStill& still)
    {
        scene_waits::MayWorkSlowly("a decorated letter painted on the processor");
        auto letter = std::make_shared<const QImage>(PaintCpuLetter(still));
        const std::scoped_lock lock(m_mutex);
        slot.letter = std::move(letter);
        slot.still.reset();
        KeepBound();
    }

    qsizetype BoundBytes() const
    {
        qsizetype bytes = 0;
        for (const auto& [id, slot] : m_slots)
            bytes += slot->Bytes();
        return bytes;
    }

    /// Under `m_mutex`. The slot asked for last stays, whatever its size.
    void KeepBound()
    {
        while (m_slots.size() > 1 && (m_slots.size() > kMostSlots || BoundBytes() > kMostBytes)) {
            const auto oldest = std::ranges::min_element(
                m_slots, [](const auto& one, const auto& other) { return one.second->asked < other.second->asked; });
            m_slots.erase(oldest);
        }
    }

    mutable std::mutex m_mutex;
    std::map<QString, std::shared_ptr<Slot>> m_slots;
    std::map<std::thread::id, Held> m_held;
    std::uint64_t m_clock = 0;
};

HeldByThisThread::~HeldByThisThread()
{
    // The store was made before the first ask and is never destroyed, so it outlives this on every thread.
    if (m_armed)
        LayersAhead::Instance().ThreadEnds();
}

void AskForLayersAhead(U7TextClip& clip, std::int64_t timeMs)
{
    if (FrameDecodes* frame = FrameDecodes::Collecting())
        LayersAhead::Instance().Ask(clip, timeMs, *frame);
}

void AskForLetterAhead(U7DecoratedLetterClip& clip, std::int64_t timeMs)
{
    if (FrameDecodes* frame = FrameDecodes::Collecting())
        LayersAhead::Instance().AskLetter(clip, timeMs, *frame);
}

void LetGoOfLayersAhead(const QString& clipId)
{
    LayersAhead::Instance().LetGo(clipId);
}

} // namespace

U7GpuHandle TextPicture::DrawCacheTexture(const FrameContext& frame, U7TrackClip& trackClip)
{
    auto& clip = dynamic_cast<U7TextClip&>(trackClip);
    const RasterKey rasterKey = RasterKey::Of(clip, frame.timeMs);
    const std::int64_t animKey = clip.GetTextAnimSampleKey(frame.timeMs);
    if (rasterKey == m_rasterKey && animKey == m_animKey) {
        // It stands still, and may do so for long.
        m_scratch.Trim();
        return TextureOf(m_output);
    }

    m_output.reset();
    ++m_version;
    TextLayerPasses passes(frame, m_scratch, rasterKey.size);
    if (rasterKey != m_rasterKey)
        PaintLayers(passes, clip, rasterKey);
    m_output = Compose(passes, clip, rasterKey, clip.EvalTextAnimFrame(frame.ClipFrame(clip)));
    m_rasterKey = rasterKey;
    m_animKey = animKey;
    return TextureOf(m_output);
}

void TextPicture::PaintLayersWhileFramesGather()
{
    U7TextClip::SetFrameWork(&AskForLayersAhead, &LetGoOfLayersAhead);
    U7DecoratedLetterClip::SetFrameWork(&AskForLetterAhead, &LetGoOfLayersAhead);
}

std::shared_ptr<const QImage> TextPicture::LetterPaintedAhead(const U7TrackClip& clip, const RasterKey& key)
{
    return LayersAhead::Instance().FindLetter(clip, key);
}

qsizetype TextPicture::BytesPaintedAhead()
{
    return LayersAhead::Instance().Bytes();
}

TextPicture::RasterKey TextPicture::RasterKey::Of(U7TextClip& clip, std::int64_t timeMs)
{
    const auto [width, height] = clip.GetImageSize(0, 0);
    return {clip.GetSyncCount(), clip.GetTextRasterCacheKey(timeMs), {width, height}};
}

void TextPicture::PaintLayers(TextLayerPasses& passes, const U7TextClip& clip, const RasterKey& key)
{
    const FrameContext& frame = passes.Frame();
    m_param = ParamOf(clip, frame.timeMs, passes.Size());
    m_effects = EffectsOf(clip.Style(), frame.ClipFrame(clip));
    m_atlasIsCurrent = false;
    m_layers = {};

    const bool aroundSolid = m_effects.OutlineOutsideExtrude();
    const int maxOutLineWidth = WidestOutline(m_effects.outlines) + (aroundSolid ? m_effects.extrusion->thickness : 0);
    m_glyphs.Upload(frame.device, PackTextAnimGlyphBytes(m_param, maxOutLineWidth));

    if (DrawsTextOnCpu(passes)) {
        std::shared_ptr<const CpuTextPictures> pictures = LayersAhead::Instance().Find(clip, key);
        if (!pictures) {
            scene_waits::MayWorkSlowly("a text's layers painted on the processor");
            pictures =
                std::make_shared<const CpuTextPictures>(PaintCpuTextStill(StillOf(clip, frame.timeMs, key.size)));
        }
        m_layers.background = UploadRasterLayer(passes, pictures->background);
        m_layers.glyphMask = UploadRasterLayer(passes, pictures->glyphMask);
        m_layers.glyphs = UploadRasterLayer(passes, pictures->glyphs);
        m_layers.foreground = UploadRasterLayer(passes, pictures->foreground);
        return;
    }

    // The device paints them: no tile of an atlas is looked for.
    constexpr int kNoTile = -1;
    const PartPainter paint(passes, m_param);
    m_layers.glyphs = paint(kNoTile, m_param.lines,
                            aroundSolid ? Part{Part::Face::Fill} : Part{Part::Face::Fill, m_effects.outlines});
    if (m_effects.NeedsMask())
        m_layers.glyphMask = paint(kNoTile, m_param.lines, {Part::Face::Silhouette});
    if (clip.Style().IsEnableBackground())
        m_layers.background = PaintBackground(passes, clip, m_param);
    if (HasForeground(clip))
        m_layers.foreground = PaintForeground(passes, clip);
}

TextLayer TextPicture::Compose(TextLayerPasses& passes, const U7TextClip& clip, const RasterKey& key,
                               const U7TextClip::TextAnimFrame& animation)
{
    if (GlyphLayerAtlas::IsGlyphLayerAnim(animation)) {
        if (!std::exchange(m_atlasIsCurrent, true)) {
            const PartPainter paint(
                passes, m_param, DrawsTextOnCpu(passes) ? LayersAhead::Instance().FindGlyphParts(clip, key) : nullptr);
            m_atlas.BuildGlyphLayerAtlas(passes, m_param, m_effects, m_glyphs.table, std::cref(paint));
        }
        const TextLayer picture = m_atlas.ComposeGlyphAnimLayersRhi(passes, m_layers, animation);
        if (!passes.TakeFailure() && picture)
            return picture;
    }
    const TextLayer picture = ComposeTextLayersRhi(passes, m_layers, m_effects, animation, m_glyphs);
    // The bare words are better than none.
    return passes.TakeFailure() ? passes.Flipped(m_layers.glyphs) : picture;
}
