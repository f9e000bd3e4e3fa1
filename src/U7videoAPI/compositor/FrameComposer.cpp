#include "compositor/FrameComposer.h"

#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/U7Track.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7VideoClip.h"
#include "clips/VisualClip.h"
#include "compositor/EffectPainter.h"
#include "compositor/FilterPainter.h"
#include "compositor/FrameShortcuts.h"
#include "compositor/ImagePainter.h"
#include "compositor/TransitionPainter.h"
#include "compositor/overlay/PreviewAids.h"
#include "foundation/SceneLock.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

namespace {

std::atomic<std::chrono::milliseconds> s_testDelay{};

} // namespace

bool ClipFoundAgain(SceneBaseContainer& scene, const U7TrackClip* clip, const QString& id)
{
    return scene.GetContainer(clip) && clip->GetIDString() == id;
}

FrameComposer::FrameComposer(IU7RenderDevice& device, BuiltinTextures& textures, int targetFlip)
    : m_device(device), m_textures(textures), m_targetFlip(targetFlip), m_targets(device)
{
}

void FrameComposer::SetTestDelay(std::chrono::milliseconds perClip)
{
    s_testDelay = perClip;
}

bool FrameComposer::DrawClips(const FrameRequest& request, const std::vector<U7TrackClip*>& clips)
{
    if (!m_targets.Initialize(request.resolution))
        return true;
    const FrameContext frame{request, m_device, m_device.GetShaderCatalog(), m_targets, m_textures, m_targetFlip, {}};
    m_targets.ClearFrame({0, 0, 0, request.transparent ? 0.0f : 1.0f});
    if (request.transparentGrid)
        DrawTransparentGridFboBackground(frame);

    for (auto& [id, cache] : m_clipCaches)
        cache.used = false;
    std::vector<U7TrackClip*> shown;
    std::ranges::copy_if(clips, std::back_inserter(shown), [](const U7TrackClip* clip) {
        return clip && (!clip->GetTrack() || clip->GetTrack()->GetEnableVideo());
    });
    // What an opaque picture over the whole frame hides is neither uploaded nor drawn, and its textures go.
    const auto hiding = std::find_if(shown.rbegin(), shown.rend(), [&](U7TrackClip* clip) {
        return MayHideWhatIsBelow(frame, *clip) && ResolvePicture(frame, *clip).opaque;
    });
    if (hiding != shown.rend())
        shown.erase(shown.begin(), std::prev(hiding.base()));
    UploadVideoFrames(frame, shown);
    const auto lowest = std::ranges::find_if(shown, &U7TrackClip::HasImage);
    // Known by their ids too, for a frame that pauses.
    std::vector<QString> ids;
    if (request.scene)
        std::ranges::transform(shown, std::back_inserter(ids), &U7TrackClip::GetIDString);
    for (auto clip = shown.begin(); clip != shown.end(); ++clip) {
        // Whoever waits for the scene waits for one clip at the most. The caches of the clips drawn so far are whole,
        // and those of the others are kept for the frame drawn again.
        if (FrameGivesWay::ShouldStop())
            return false;
        // A frame that pauses draws on from the clips that are still there. A transition's other clip is found from
        // the clip when it is drawn, and what is kept for a clip goes by its id: nothing else is held across.
        if (request.scene && FrameGivesWay::Pause()) {
            for (auto rest = clip; rest != shown.end(); ++rest) {
                if (*rest && !ClipFoundAgain(*request.scene, *rest, ids[rest - shown.begin()])) {
                    *rest = nullptr;
                    FrameGivesWay::ClipWent();
                }
            }
        }
        if (!*clip)
            continue;
        if (const std::chrono::milliseconds delay = s_testDelay; delay.count() > 0)
            std::this_thread::sleep_for(delay);
        if (clip == lowest && !request.lowestWithin.isEmpty())
            DrawConfined(frame, **clip, request.lowestWithin);
        else
            DrawClip(frame, **clip);
    }
    // A template's frame that gave way has not drawn all of its clips.
    if (FrameGivesWay::Stopping())
        return false;
    std::erase_if(m_clipCaches, [](const auto& entry) { return !entry.second.used; });
    return true;
}

// A device that cannot confine its draws draws the clip whole, which covers the frame with what the film shows there.
void FrameComposer::DrawConfined(const FrameContext& frame, U7TrackClip& clip, const QRect& within)
{
    const QRect frameRect({}, m_targets.Size());
    // The frame's memory rows start at its bottom where the device's y axis points up.
    const bool rowZeroAtBottom = m_device.RowZeroAtBottom();
    const QRect rows = (rowZeroAtBottom ? QRect(within.left(), frameRect.height() - 1 - within.bottom(), within.width(),
                                                within.height())
                                        : within)
                           .intersected(frameRect);
    if (rows.isEmpty() ||
        !m_device.ConfineDraws(U7BlitRect{rows.left(), rows.top(), rows.right() + 1, rows.bottom() + 1})) {
        DrawClip(frame, clip);
        return;
    }
    FrameContext confined = frame;
    confined.confined = rows;
    DrawClip(confined, clip);
    m_device.ConfineDraws(std::nullopt);
}

void FrameComposer::ClearClipCache(const QString& clipId)
{
    m_clipCaches.erase(clipId);
    for (auto& [id, cache] : m_clipCaches) {
        if (cache.subScene)
            cache.subScene->ClearClipCache(clipId);
    }
}

// Software GL carries out every pass drawn so far before it lets a texture that it has sampled be filled, so a video
// frame uploaded between two clips would hold the drawing up by a pass. Drawing a clip later finds its frame uploaded:
// decoded planes carry a serial number.
void FrameComposer::UploadVideoFrames(const FrameContext& frame, const std::vector<U7TrackClip*>& clips)
{
    for (U7TrackClip* clip : clips) {
        if (FrameGivesWay::ShouldStop())
            return;
        auto* video = dynamic_cast<U7VideoClip*>(clip);
        if (video && !video->IsMaterialLost() && video->GetFramePlanes())
            ResolvePicture(frame, *video);
    }
}

void FrameComposer::DrawClip(const FrameContext& frame, U7TrackClip& clip)
{
    const auto drawImage = [&](U7TrackClip& shown) { DrawImage(frame, shown, ResolvePicture(frame, shown)); };
    if (clip.HasImage() && CanDrawTransition(frame.timeMs, clip))
        DrawTransition(frame, *clip.GetTransition(frame.timeMs), clip, drawImage);
    else if (clip.HasImage())
        drawImage(clip);
    else if (clip.GetType() == ResourceType::Filter)
        DrawFilter(frame, clip);
    else if (clip.GetType() == ResourceType::Effect)
        DrawEffectClip(frame, clip);
}

ClipPicture FrameComposer::ResolvePicture(const FrameContext& frame, U7TrackClip& clip)
{
    ClipCache& cache = m_clipCaches[clip.GetIDString()];
    cache.used = true;
    if (auto* visual = dynamic_cast<VisualClip*>(&clip))
        return visual->IsMaterialLost() ? ClipPicture() : cache.textures.ResolveClipColorTexture(frame, *visual);
    if (auto* nested = dynamic_cast<U7TemplateClip*>(&clip))
        return ComposeTemplate(frame, *nested, cache);
    if (!cache.drawn)
        cache.drawn = DrawnPicture::CreateFor(clip);
    return cache.drawn ? ClipPicture{cache.drawn->DrawCacheTexture(frame, clip)} : ClipPicture();
}

ClipPicture FrameComposer::ComposeTemplate(const FrameContext& frame, U7TemplateClip& clip, ClipCache& cache)
{
    if (!cache.subScene)
        cache.subScene = std::make_unique<FrameComposer>(m_device, m_textures, m_targetFlip);

    const U7PreviewSetting& canvas = clip.GetSubSceneContainer()->GetPreviewSettings();
    FrameRequest request = frame;
    request.size = request.resolution = {canvas.width, canvas.height};
    request.transparentGrid = false;
    request.transparent = false;
    request.lowestWithin = {};
    // Its clips are drawn under one hold: a pause there would let the template itself go while it is drawn.
    request.scene = nullptr;
    request.timeMs = clip.ToLocalTime(frame.timeMs);
    cache.subScene->DrawClips(request, clip.GetPreviewClips(U7Time(frame.timeMs, true)));
    return {.texture = cache.subScene->Targets().FrameToRead().Texture(), .bottomRowFirst = !m_targetFlip};
}
