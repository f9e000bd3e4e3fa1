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
#include "plugins/U7Transition.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

namespace {

std::atomic<std::chrono::milliseconds> s_testDelay{};
std::atomic<std::chrono::milliseconds> s_testUploadDelay{};

} // namespace

bool ClipFoundAgain(SceneBaseContainer& scene, const U7TrackClip* clip, const QString& id)
{
    return scene.GetContainer(clip) && clip->GetIDString() == id;
}

namespace {

/// Whether every template that encloses the frame's scene is still where it was, after the frame paused. The
/// outermost's scene is the frame's own, which the caller keeps; each template found holds the scene of the next.
bool EnclosingFoundAgain(const EnclosingTemplate* inner)
{
    return !inner || (EnclosingFoundAgain(inner->outer) && ClipFoundAgain(*inner->scene, inner->clip, inner->id));
}

/// Whether a clip of the frame, known by `id`, is still there after the frame paused.
bool FoundAgainInFrame(const FrameRequest& frame, const U7TrackClip& clip, const QString& id)
{
    return frame.scene && EnclosingFoundAgain(frame.enclosing) && ClipFoundAgain(*frame.scene, &clip, id);
}

/// After the frame paused: false when a template that encloses it went, and nothing of its scene is to be touched;
/// else the clips from `from` on that went are left out.
bool FindAgain(const FrameRequest& frame, std::vector<U7TrackClip*>& clips, const std::vector<QString>& ids,
               std::size_t from)
{
    if (!EnclosingFoundAgain(frame.enclosing))
        return false;
    for (std::size_t at = from; at < clips.size(); ++at) {
        if (clips[at] && !ClipFoundAgain(*frame.scene, clips[at], ids[at])) {
            clips[at] = nullptr;
            FrameGivesWay::ClipWent();
        }
    }
    return true;
}

/// What a frame draws where nothing is to pause: its clips are not found again.
FrameContext WithoutPauses(const FrameContext& frame)
{
    FrameContext steady = frame;
    steady.scene = nullptr;
    steady.enclosing = nullptr;
    return steady;
}

} // namespace

FrameComposer::FrameComposer(IU7RenderDevice& device, BuiltinTextures& textures, int targetFlip)
    : m_device(device), m_textures(textures), m_targetFlip(targetFlip), m_targets(device)
{
}

void FrameComposer::SetTestDelay(std::chrono::milliseconds perClip)
{
    s_testDelay = perClip;
}

void FrameComposer::SetTestUploadDelay(std::chrono::milliseconds perUpload)
{
    s_testUploadDelay = perUpload;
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
    // Known by their ids too, for a frame that pauses.
    std::vector<QString> ids;
    if (request.scene)
        std::ranges::transform(shown, std::back_inserter(ids), &U7TrackClip::GetIDString);
    // A template that holds this scene went while the frame paused: its drawing ends, and it is left out.
    if (!UploadVideoFrames(frame, shown, ids))
        return true;
    const auto lowest = static_cast<std::size_t>(
        std::ranges::find_if(shown, [](const U7TrackClip* clip) { return clip && clip->HasImage(); }) - shown.begin());
    for (std::size_t at = 0; at < shown.size(); ++at) {
        // Whoever waits for the scene waits for one clip at the most. The caches of the clips drawn so far are whole,
        // and those of the others are kept for the frame drawn again.
        if (FrameGivesWay::ShouldStop())
            return false;
        // A frame that pauses draws on from the clips that are still there. A transition's other clip is found from
        // the clip when it is drawn, and what is kept for a clip goes by its id: nothing else is held across.
        if (request.scene && FrameGivesWay::Pause() && !FindAgain(request, shown, ids, at))
            return true;
        U7TrackClip* clip = shown[at];
        if (!clip)
            continue;
        if (const std::chrono::milliseconds delay = s_testDelay; delay.count() > 0)
            std::this_thread::sleep_for(delay);
        // A template's scene pauses between its clips too, and what follows is then found again as well.
        const int pausesBefore = FrameGivesWay::TimesPaused();
        if (at == lowest && !request.lowestWithin.isEmpty())
            DrawConfined(frame, *clip, request.lowestWithin);
        else
            DrawClip(frame, *clip);
        if (request.scene && FrameGivesWay::TimesPaused() != pausesBefore && !FindAgain(request, shown, ids, at + 1))
            return true;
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
bool FrameComposer::UploadVideoFrames(const FrameContext& frame, std::vector<U7TrackClip*>& clips,
                                      const std::vector<QString>& ids)
{
    for (std::size_t at = 0; at < clips.size(); ++at) {
        // A frame that stops does so before its next clip is drawn.
        if (FrameGivesWay::ShouldStop())
            return true;
        // One that pauses lets a waiter in between two uploads, and uploads and draws on from what is still there,
        // those uploaded already included.
        if (frame.scene && FrameGivesWay::Pause() && !FindAgain(frame, clips, ids, 0))
            return false;
        auto* video = dynamic_cast<U7VideoClip*>(clips[at]);
        if (!video || video->IsMaterialLost() || !video->GetFramePlanes())
            continue;
        if (const std::chrono::milliseconds delay = s_testUploadDelay; delay.count() > 0)
            std::this_thread::sleep_for(delay);
        ResolvePicture(frame, *video);
    }
    return true;
}

void FrameComposer::DrawClip(const FrameContext& frame, U7TrackClip& clip)
{
    if (clip.HasImage() && CanDrawTransition(frame.timeMs, clip))
        DrawInTransition(frame, clip);
    else if (clip.HasImage())
        DrawPicture(frame, clip);
    else if (clip.GetType() == ResourceType::Filter)
        DrawFilter(frame, clip);
    else if (clip.GetType() == ResourceType::Effect)
        DrawEffectClip(frame, clip);
}

void FrameComposer::DrawPicture(const FrameContext& frame, U7TrackClip& clip)
{
    // A template's scene may pause while it is composed, and the template go meanwhile.
    const QString id = frame.scene ? clip.GetIDString() : QString();
    const int pausesBefore = FrameGivesWay::TimesPaused();
    const ClipPicture picture = ResolvePicture(frame, clip);
    if (FrameGivesWay::TimesPaused() != pausesBefore && !FoundAgainInFrame(frame, clip, id)) {
        FrameGivesWay::ClipWent();
        return;
    }
    DrawImage(frame, clip, picture);
}

void FrameComposer::DrawInTransition(const FrameContext& frame, U7TrackClip& clip)
{
    // The painter draws both clips of the transition in one go, holding them and the transition, so nothing pauses in
    // between: a template there, which only a video track's transition could hold, is composed under the one hold.
    const FrameContext steady = WithoutPauses(frame);
    DrawTransition(steady, *clip.GetTransition(frame.timeMs), clip,
                   [&](U7TrackClip& shown) { DrawImage(steady, shown, ResolvePicture(steady, shown)); });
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
    // A frame that pauses does so between the template's clips too: its scene's composer finds this template again,
    // and those that hold it, before its own clips.
    const EnclosingTemplate enclosing{frame.scene, &clip, frame.scene ? clip.GetIDString() : QString(),
                                      frame.enclosing};
    request.scene = frame.scene ? clip.GetSubSceneContainer() : nullptr;
    request.enclosing = frame.scene ? &enclosing : nullptr;
    request.timeMs = clip.ToLocalTime(frame.timeMs);
    cache.subScene->DrawClips(request, clip.GetPreviewClips(U7Time(frame.timeMs, true)));
    return {.texture = cache.subScene->Targets().FrameToRead().Texture(), .bottomRowFirst = !m_targetFlip};
}
