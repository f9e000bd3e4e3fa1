/*
 * Draws the content of timeline blocks by kind of clip: sound levels, strips of pictures, or a
 * line of words. MakeTimelineItem chooses the class, and the scene's repaints then reach its
 * paintItem. The media items paint only the exposed range and work with whatever is ready; sound
 * levels and decal frames that are still being made lead to another repaint a little later. Videos
 * first find their media, then request thumbnails from the shared store and draw the nearest ones
 * it has.
 */
#include "timeline/items/ClipKindItems.h"

#include "Audio/U7AudioClip.h"
#include "clipmodel/CloudMediaManager.h"
#include "clips/U7DecoratedLetterClip.h"
#include "clips/U7EffectLocalPlugin.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7VideoClip.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "media/U7ThumbnailStore.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7FilterLut.h"
#include "plugins/U7LutFilterManager.h"
#include "shell/U7Controller.h"
#include "text/U7TextClip.h"
#include "text/U7TextGroupManager.h"
#include "text/U7TextTemplateClip.h"
#include "timeline/TimelineColors.h"
#include "timeline/TimelineScene.h"
#include "timeline/items/ItemPainting.h"
#include "timeline/items/TimelineTemplateItem.h"

#include <QPainter>

using namespace timeline;

namespace {

constexpr int kStripTop = 20;
constexpr int kStripHeight = 40;
constexpr int kTileGap = 2;
/// How often to look again for what a worker is still making.
constexpr int kPendingRepaintMs = 200;

/// A clip that plays a file.
class MediaItem : public TimelineItem {
public:
    MediaItem(TimelineScene& scene, U7TrackClip& clip, const QColor& color) : TimelineItem(scene, clip, color, true) {}

protected:
    QString MissingText() const override { return IsMediaLost(m_clip) ? Tr("媒体丢失") : QString(); }

    /// From that y down to the bottom of the block.
    void DrawLevels(QPainter* painter, const QRectF& exposed, int top)
    {
        // Leaves 2 free at the bottom: in a body 100 high, a top of 62 gives a band of 36, which
        // ends at 98.
        const QRectF band(exposed.left(), top, exposed.width(), Body().height() - 2 - top);
        // A false result counts as levels still to come, so the scene is asked to paint again
        // until the call succeeds.
        if (!DrawAudioWaveform(painter, m_clip, m_scene.Scale(), band))
            m_scene.RepaintSoon(kPendingRepaintMs);
    }

    /// The left edges of the strip's tiles that touch a range of x. They keep their places as the view scrolls.
    std::vector<int> Tiles(double left, double right, int step) const
    {
        const int origin = static_cast<int>(Inner().left());
        std::vector<int> tiles;
        // Rounds down to a whole step from the origin, so that a tile cut by the left edge of the
        // range is included. With an origin of 4, a step of 73 and a range from 200 to 300, the
        // tiles are 150, 223 and 296. A range that begins before the block starts at the origin,
        // and one that runs past it ends with the block. The step must be above zero.
        for (int x = origin + std::max(0, static_cast<int>(left - origin) / step) * step;
             x < std::min(right, Inner().right()); x += step)
            tiles.push_back(x);
        return tiles;
    }

    std::int64_t OffsetMsAt(int x) const { return static_cast<std::int64_t>(m_scene.Scale().MsIn(x)); }
};

class TimelineAudioItem : public MediaItem {
public:
    TimelineAudioItem(TimelineScene& scene, U7TrackClip& clip) : MediaItem(scene, clip, TimelineColors::kAudioClip) {}

private:
    // There is no strip to leave room for, so the levels start at 18 and take the rest of the
    // height.
    void paintItem(QPainter* painter, const QRectF& exposed) override { DrawLevels(painter, exposed, kStripTop - 2); }
};

class TimeLineDecalItem : public MediaItem {
public:
    TimeLineDecalItem(TimelineScene& scene, U7TrackClip& clip) : MediaItem(scene, clip, TimelineColors::kDecalClip) {}

private:
    void paintItem(QPainter* painter, const QRectF& exposed) override
    {
        const std::vector<QImage>& frames = m_clip.GetPreviewImage(kStripHeight);
        m_clip.GetPreviewImageDone();
        // Asks for repaints until two paints in a row see the same count, and that count is not
        // zero. Counts of 0, 5, 12 and 12 lead to three more repaints, and the fourth paint asks
        // for none.
        if (std::exchange(m_frameCount, frames.size()) != frames.size() || frames.empty())
            m_scene.RepaintSoon(kPendingRepaintMs);
        if (frames.empty())
            return;
        // The width of the first frame sets the step for the whole strip.
        for (const int x : Tiles(exposed.left(), exposed.right(), frames.front().width() + kTileGap)) {
            const U7Time time(m_clip.GetMaterialStartPos() + OffsetMsAt(x));
            // The frames repeat along the clip: with 30 of them, frame number 75 shows the one at
            // index 15. Without the absolute value, a negative number would become a huge unsigned
            // one and land on an unrelated frame.
            painter->drawImage(x, kStripTop, frames[std::abs(time.frameNum()) % frames.size()]);
        }
    }

    /// As many as were there at the last paint.
    std::size_t m_frameCount = 0;
};

/// A video: a film strip over its sound.
class TimelineImageItem : public MediaItem {
public:
    TimelineImageItem(TimelineScene& scene, U7VideoClip& video)
        : MediaItem(scene, video, TimelineColors::kVideoClip), m_video(video)
    {
    }

private:
    void paintItem(QPainter* painter, const QRectF& exposed) override
    {
        // Has to run first: it sets the tile step, the media id and the file that all the steps
        // below use.
        FindMedia();
        const std::vector<int> tiles = Tiles(exposed.left(), exposed.right(), m_tileStep);
        Request(tiles, U7ThumbnailStore::Visible);
        // The play head exposes a sliver many times a second; only a real repaint prepares for scrolling.
        if (exposed.width() > m_tileStep) {
            // Reaches one view width to either side. In a view 1200 wide that is fully exposed
            // from 0 to 1200, this asks for -1200 to 2400, which Tiles then cuts to the block.
            const double reach = m_scene.VisibleRect().width();
            Request(Tiles(exposed.left() - reach, exposed.right() + reach, m_tileStep), U7ThumbnailStore::Nearby);
        }
        for (const int x : tiles) {
            const QImage tile = U7ThumbnailStore::Instance()->TryGetNearest(m_mediaId, TimeOf(x), kStripHeight,
                                                                            m_clip.GetMaxDuration());
            // A picture wider than its place is cut at the right, so that the gap between tiles
            // stays open; a narrower one is drawn at its own width.
            painter->drawImage(x, kStripTop, tile, 0, 0, std::min(tile.width(), m_tileStep - kTileGap));
        }
        // Sound that was split off is no longer drawn in this block. Otherwise the levels begin at
        // 62, just below the strip.
        if (!m_video.AudioSplitted())
            DrawLevels(painter, exposed, kStripTop + kStripHeight + 2);
    }

    /// Looks the media up again when the clip was reversed or relinked. Painting takes the shape of the media as the
    /// clip last opened them and opens nothing: the play thread may be reading the clip's media, and lost media that
    /// come back are found by the library, which checks that the file is theirs.
    void FindMedia()
    {
        const float aspect = m_video.OpenedAspectRatio();
        // The bounds on the aspect keep the step at 42 or more, so Tiles can divide by it. A 4:3
        // picture is 53 wide at this height, which makes the step 55.
        m_tileStep = qRound((aspect >= 1 && aspect < 20 ? aspect : 16.0f / 9) * kStripHeight) + kTileGap;
        // Until the reversed file has a path, a reversed clip still shows its forward media.
        const bool reversed = m_video.IsReversePlay() && !m_video.GetReverseMediaPath().isEmpty();
        const QString path = reversed ? m_video.GetReverseMediaPath() : m_clip.GetFilepath();
        if (path == m_file)
            return;
        const QString local =
            reversed ? path : CloudMediaManager::GetInstance().TryGetLocalFilePath(&m_clip.GetMaterial(), false);
        // Thumbnails are requested from the local file if there is one, else from the path as the
        // clip gives it.
        m_file = local.isEmpty() ? path : local;
        // The reversed file gets its id from its own path, because the material's id already
        // stands for the forward media and the two would share thumbnails.
        m_mediaId = reversed ? U7ThumbnailStore::MediaIdFromPath(path)
                             : U7ThumbnailStore::MediaIdFromMaterial(m_clip.GetMaterial());
    }

    /// The time of a tile is rounded down onto a grid of the tile's span, so that the thumbnails stay the same as the
    /// strip scrolls; but never before the clip's first frame, which would show what a cut took away.
    qint64 TimeOf(int tile) const
    {
        const qint64 start = m_clip.ClipGlobalToLocalTime(OffsetMsAt(tile)).toNormalTime();
        const qint64 end = m_clip.ClipGlobalToLocalTime(OffsetMsAt(tile + m_tileStep)).toNormalTime();
        // The grid must not be negative where local time runs backwards, nor zero where a deep
        // zoom puts both edges of a tile in the same millisecond. For a tile that spans 730 ms and
        // starts at 1000, the grid gives 730; if the clip's first frame is at 900, the result is
        // 900.
        return std::max<qint64>(U7ThumbnailStore::QuantizeTime(start, std::max<qint64>(std::abs(end - start), 1)),
                                m_clip.ToLocalTime(m_clip.GetTrackPos().toNormalTime()));
    }

    // Uses the same TimeOf as the drawing loop, so that the times asked for are the ones looked up
    // later.
    void Request(const std::vector<int>& tiles, U7ThumbnailStore::Priority priority) const
    {
        std::vector<qint64> times;
        for (const int tile : tiles)
            times.push_back(TimeOf(tile));
        U7ThumbnailStore::Instance()->Request(m_mediaId, m_file, times, kStripHeight, priority);
    }

    // Held by reference, so the clip has to outlive the item.
    U7VideoClip& m_video;
    QString m_file;
    QString m_mediaId;
    int m_tileStep = kStripHeight;
};

/// Texts, filters and effects: one line of words.
class TextLineItem : public TimelineItem {
public:
    TextLineItem(TimelineScene& scene, U7TrackClip& clip, const QColor& color) : TimelineItem(scene, clip, color, false)
    {
    }

private:
    QString MissingText() const override
    {
        const auto* effect = dynamic_cast<const U7EffectClip*>(&m_clip);
        return effect && effect->IsPluginMissing() ? Tr("插件丢失") : QString();
    }

    // The first cast that fits decides, so a derived class has to be tested ahead of its base. A
    // clip that fits none of them shows its label.
    QString Words() const
    {
        const bool english = U7Controller::GetU7Controller()->GetUiLanguage();
        if (const auto* text = dynamic_cast<const U7TextClip*>(&m_clip))
            return text->Style().GetText();
        if (const auto* textTemplate = dynamic_cast<const U7TextTemplateClip*>(&m_clip))
            return textTemplate->GetDisplayName();
        if (const auto* letters = dynamic_cast<const U7DecoratedLetterClip*>(&m_clip))
            return letters->GetLabel() + ' ' + letters->GetText();
        if (const auto* shader = dynamic_cast<const U7EffectLocalPlugin*>(&m_clip))
            return U7EffectLocalPluginManager::GetInstance()->GetDisplayName(shader->GetEffectName(), english);
        if (const auto* effect = dynamic_cast<const U7EffectClip*>(&m_clip))
            return U7EffectPluginManager::GetInstance()->GetDisplayName(effect->GetEffectName(), english);
        if (const auto* lut = dynamic_cast<const U7FilterLut*>(&m_clip))
            return U7LutFilterManager::GetInstance()->GetDisplayName(lut->GetFilterName(), english);
        const auto* filter = dynamic_cast<const U7FilterClip*>(&m_clip);
        return filter ? filter->GetFilterName() : m_clip.GetLabel();
    }

    void paintItem(QPainter* painter, const QRectF&) override
    {
        const QFontMetrics metrics = painter->fontMetrics();
        QRectF line = Inner().adjusted(4, 0, 0, 0);
        if (const auto* text = dynamic_cast<const U7TextClip*>(&m_clip); text && text->GetGroupIndex() >= 0) {
            const QString banner = U7TextGroupManager::GetInstance()->GetGroupBanner(text->GetGroupIndex());
            const int width = metrics.horizontalAdvance(banner);
            // A banner that leaves no room is not drawn, and neither are the words.
            if (width >= line.width())
                return;
            painter->setPen(Theme::kDanger);
            painter->drawText(line, Qt::AlignVCenter, banner);
            painter->fillRect(QRectF(line.left() + width + 3, 2, 2, line.height() - 4), Theme::kDanger);
            // Counted from the left of the line, a banner 30 wide has its bar from 33 to 35 and
            // the words from 39. Moving the left edge also narrows the width to which the words
            // are shortened below.
            line.setLeft(line.left() + width + 9);
        }
        painter->setPen(Theme::kText);
        // simplified() turns line breaks and runs of spaces into single spaces, so a text of
        // several lines fits on one.
        painter->drawText(line, Qt::AlignVCenter,
                          metrics.elidedText(Words().simplified(), Qt::ElideRight, static_cast<int>(line.width())));
    }
};

} // namespace

std::unique_ptr<TimelineItem> MakeTimelineItem(TimelineScene& scene, U7TrackClip& clip)
{
    // These two go by class and not by GetType(), because their items need the derived clip.
    if (auto* video = dynamic_cast<U7VideoClip*>(&clip))
        return std::make_unique<TimelineImageItem>(scene, *video);
    if (auto* videoTemplate = dynamic_cast<U7TemplateClip*>(&clip))
        return std::make_unique<TimelineTemplateItem>(scene, *videoTemplate);
    switch (clip.GetType()) {
    case ResourceType::Audio: return std::make_unique<TimelineAudioItem>(scene, clip);
    case ResourceType::Decal: return std::make_unique<TimeLineDecalItem>(scene, clip);
    case ResourceType::Text:
    case ResourceType::TextTemplate: return std::make_unique<TextLineItem>(scene, clip, TimelineColors::kTextClip);
    case ResourceType::Effect: return std::make_unique<TextLineItem>(scene, clip, TimelineColors::kEffectClip);
    // Any other type, including one added later, becomes a line of words in the filter colour.
    default: return std::make_unique<TextLineItem>(scene, clip, TimelineColors::kFilterClip);
    }
}

// A clip that is neither visual nor audio plays no file here, and so is not reported as lost.
bool IsMediaLost(const U7TrackClip& clip)
{
    if (const auto* visual = dynamic_cast<const VisualClip*>(&clip))
        return visual->IsMaterialLost();
    const auto* audio = dynamic_cast<const U7AudioClip*>(&clip);
    return audio && audio->IsMaterialLost();
}
