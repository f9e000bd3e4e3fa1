#include "playback/U7PlayWorker.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/FrameDecodes.h"
#include "compositor/FrameComposer.h"
#include "compositor/FrameContext.h"
#include "compositor/FrameShortcuts.h"
#include "compositor/U7VideoOutputBase.h"
#include "foundation/SceneLock.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7PreviewScene.h"
#include "playback/sound/PreviewAudio.h"
#include "render/RenderImageBuffer.h"

#include <algorithm>
#include <functional>
#include <iterator>

using namespace std::chrono_literals;

namespace {

using Frames = std::chrono::duration<std::int64_t, std::ratio<1, U7Time::kFrameRate>>;
using DrawCacheFlag = U7VideoOutputBase::DrawCacheFlag;

/// Left between two frames even when they are late, so that the GUI thread gets the scene's lock.
constexpr auto kBreather = 1ms;

/// False when the frame gave way to a thread waiting for the scene, and is to be gathered again. A frame that pauses
/// for it instead leaves out the clips that went meanwhile.
bool Compose(U7VideoOutputBase& output, U7PreviewScene& scene, const U7Time& time,
             const std::vector<U7TrackClip*>& clips, DrawCacheFlag flag)
{
    if (!clips.empty())
        return output.DrawClips(time.toNormalTime(), clips, flag, &scene);
    output.PrepareOutputFramebuffer();
    return true;
}

/// Whether a clip hides all that lies below it in the output's frame at that time: a draft of thousands of stacked
/// videos would otherwise decode every one of them for each frame, under the scene's lock.
std::function<bool(const U7TrackClip&)> HidesBelow(const U7VideoOutputBase& output, const U7Time& time)
{
    const U7VideoOutputBase::OutputParam size = output.GetOutputParam();
    const FrameRequest frame{
        .size = {size.width, size.height}, .resolution = {size.width, size.height}, .timeMs = time.toNormalTime()};
    return [frame](const U7TrackClip& clip) { return PictureHidesWhatIsBelow(frame, clip); };
}

/// The frame composed, put on the window without the scene's lock: software GL does the drawing's work there. True
/// when it paused for a thread waiting for the scene, and may show some of what that thread changed only.
template <typename Gather>
bool Show(U7VideoOutputBase& output, U7PreviewScene& scene, const U7Time& time, DrawCacheFlag flag, Gather gather,
          const std::function<void()>& composed = {})
{
    FrameDecodes decodes;
    output.SetPreviewBackgroundActive(true);
    const bool paused = GatherDecoded(scene.Mutex(), decodes, gather, [&](const std::vector<U7TrackClip*>& clips) {
        if (Compose(output, scene, time, clips, flag) && composed)
            composed();
        return FrameGivesWay::HasPaused();
    });
    output.UpdateOutput(time.toNormalTime());
    output.SetPreviewBackgroundActive(false);
    return paused;
}

} // namespace

template <typename Change>
void U7PlayWorker::ChangeState(Change change)
{
    const std::scoped_lock lock(m_mutex);
    change(m_state);
    m_changed.notify_all();
}

U7PlayWorker::State U7PlayWorker::GetState() const
{
    const std::scoped_lock lock(m_mutex);
    return m_state;
}

std::uint64_t U7PlayWorker::Start()
{
    const std::scoped_lock lock(m_mutex);
    if (m_state.suspended || (m_state.PlaysOn() && !m_state.pauseRequested))
        return 0;
    m_state.playing = true;
    m_state.pauseRequested = m_state.stopRequested = false;
    m_changed.notify_all();
    return ++m_state.run;
}

void U7PlayWorker::Pause()
{
    ChangeState([](State& state) { state.pauseRequested |= state.playing; });
}

void U7PlayWorker::Stop()
{
    ChangeState([](State& state) {
        state.pendingPreview.reset();
        state.stopRequested = true;
    });
}

bool U7PlayWorker::WaitUntilOffScene(std::chrono::milliseconds longest)
{
    if (!scene_waits::MayWait(scene_waits::kPlayThread, "U7PlayWorker::WaitUntilOffScene"))
        return false;
    std::unique_lock lock(m_mutex);
    ++m_state.offSceneWaiters;
    const bool off = m_changed.wait_for(lock, longest, [this] { return !m_state.UsesScene(); });
    --m_state.offSceneWaiters;
    return off;
}

bool U7PlayWorker::RequestPreview(const U7Time& time)
{
    const std::scoped_lock lock(m_mutex);
    if (m_state.suspended)
        return false;
    m_state.pendingPreview = time;
    return !std::exchange(m_state.previewQueued, true);
}

void U7PlayWorker::SuspendUserPreviewAndPlayback()
{
    ChangeState([](State& state) {
        state.suspended = state.stopRequested = true;
        state.pendingPreview.reset();
    });
}

void U7PlayWorker::ResumeUserPreviewAndPlayback()
{
    ChangeState([](State& state) { state.suspended = false; });
}

bool U7PlayWorker::init()
{
    U7VideoOutputBase* output = m_scene.load()->GetOutput();
    if (!output || !output->InitializeSharedContext())
        return false;
    m_output = output;
    setResolution(output->GetOutputParam().width, output->GetOutputParam().height);
    return true;
}

void U7PlayWorker::uninit()
{
    if (m_output)
        std::exchange(m_output, nullptr)->Uninitialize();
}

void U7PlayWorker::startRender(PlayContent content, std::uint64_t run)
{
    U7PreviewScene& scene = *m_scene;
    bool interrupted = false;
    bool newest = false;
    ChangeState([&](State& state) {
        interrupted = state.Interrupted(run);
        newest = state.run == run;
        // A newer run follows, which plays on; this one only gives way.
        if (interrupted && newest)
            state.announcingEnd = std::exchange(state.playing, false);
    });
    if (interrupted) {
        // A run that gave way to this one told of its start and left its end to this one.
        if (newest)
            AnnounceEnd();
        return;
    }

    if (m_announced != &scene) {
        AnnounceEnd(false);
        m_announced = &scene;
        Q_EMIT scene.startPlay();
    }
    U7Time start = scene.GetCurTime() < scene.GetTimeLength() ? scene.GetCurTime() : U7Time();
    while (PlayFrom(scene, start, content, run) && U7PreviewScene::IsLoopSelectedRange())
        start = U7Time();
    // While it still plays, so that whoever waits until the play thread is off the scene waits for it too.
    RedrawMixedFrame(scene, [run](const State& state) { return state.run == run; });

    // Listeners must find playback ended, yet whoever waits until the play thread is off the scene may delete the
    // scene, and is held until they know. A newer run that follows keeps playback on and tells of the end itself.
    bool ends = false;
    ChangeState([&](State& state) {
        ends = state.run == run;
        if (ends)
            state.announcingEnd = std::exchange(state.playing, false);
    });
    if (ends)
        AnnounceEnd();
}

void U7PlayWorker::AnnounceEnd(bool clearsAnnouncing)
{
    if (U7PreviewScene* scene = std::exchange(m_announced, nullptr))
        Q_EMIT scene->endPlay();
    if (clearsAnnouncing)
        ChangeState([](State& state) { state.announcingEnd = false; });
}

bool U7PlayWorker::PlayFrom(U7PreviewScene& scene, const U7Time& start, PlayContent content, std::uint64_t run)
{
    const auto show = [&](const U7Time& time) {
        if (content == PlayContent::Audio)
            scene.NotifyPlayTime(time);
        else
            DrawPlaybackFrame(scene, time);
    };
    // The first frame opens decoders and compiles programs; the clock and the sound start once it is up.
    scene.SetPlayPos(start);
    show(start);
    if (scene.GetTimeLength() <= U7Time())
        return false;
    std::optional<PreviewAudio> audio;
    if (content != PlayContent::Video && !GetState().Interrupted(run))
        audio.emplace(scene, start);

    const Clock::time_point began = Clock::now();
    std::chrono::milliseconds frameTime{};
    U7Time shown = start;
    const auto dueTime = [&] {
        return began + std::chrono::ceil<Clock::duration>(Frames((shown - start).frameNum() + 1));
    };
    while (SleepUntil(std::max(dueTime(), Clock::now() + kBreather), run)) {
        if (audio)
            audio->PrepareForFrame(frameTime);
        // The clock is wall time: a slow frame makes the next ones be skipped, but never the last one.
        const Clock::time_point now = Clock::now();
        U7Time last = scene.GetTimeLength();
        if (shown >= --last)
            return true;
        shown = std::min(start + U7Time::FromFrame(std::chrono::floor<Frames>(now - began).count()), last);
        show(shown);
        frameTime = std::chrono::floor<std::chrono::milliseconds>(Clock::now() - now);
    }
    return false;
}

bool U7PlayWorker::SleepUntil(Clock::time_point deadline, std::uint64_t run)
{
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_until(lock, deadline, [this, run] { return m_state.Interrupted(run); });
}

void U7PlayWorker::DrawPlaybackFrame(U7PreviewScene& scene, const U7Time& time)
{
    const int epoch = scene.PreviewPresentEpoch();
    const bool paused = Show(
        *m_output, scene, time, DrawCacheFlag::Normal,
        [&] { return scene.PlayVisiblePictures(time.toNormalTime(), HidesBelow(*m_output, time)); },
        [&] { scene.NotifyPlayTime(time); });
    m_mixedFrame = paused ? std::optional(time) : std::nullopt;
    scene.NotifyPreviewFramePresented(epoch);
}

void U7PlayWorker::preview()
{
    std::optional<U7Time> time;
    ChangeState([&](State& state) {
        time = std::exchange(state.pendingPreview, std::nullopt);
        state.previewQueued = false;
        state.previewRendering = time.has_value();
    });
    if (!time)
        return;
    DrawPreviewFrame(*m_scene, *time);
    RedrawMixedFrame(*m_scene, [](const State& state) { return !state.PlaysOn(); });
    ChangeState([](State& state) { state.previewRendering = false; });
}

void U7PlayWorker::DrawPreviewFrame(U7PreviewScene& scene, const U7Time& time)
{
    const int epoch = scene.PreviewPresentEpoch();
    const bool paused = Show(*m_output, scene, time, DrawCacheFlag::SingleFrame,
                             [&] { return scene.PreviewVisibleClips(time, HidesBelow(*m_output, time)); });
    m_mixedFrame = paused ? std::optional(time) : std::nullopt;
    scene.NotifyPreviewFramePresented(epoch);
}

void U7PlayWorker::RedrawMixedFrame(U7PreviewScene& scene, const std::function<bool(const State&)>& nothingFollows)
{
    // A thread that keeps taking the lock lets each frame end all the same; a few are enough for one to find it free.
    constexpr int kMostRedraws = 3;
    for (int redraw = 0; redraw < kMostRedraws && m_mixedFrame; ++redraw) {
        // A frame asked for next shows the draft as it is, and one that waits for the worker to leave the scene, as
        // the close of a draft does, would wait for whole frames that no one sees.
        const State state = GetState();
        if (state.pendingPreview || state.LeavingScene() || !nothingFollows(state))
            return;
        DrawPreviewFrame(scene, *m_mixedFrame);
    }
}

// Each frame is handed over with the next request: software GL draws the new frame while the one before is read back.
void U7PlayWorker::playClips(RenderImageBuffer& buffer)
{
    // A frame left aside by a film that was given up belongs to none.
    if (std::exchange(m_film, buffer.Film()) != buffer.Film())
        m_output->DropFrameAside();
    // The driver may destroy the buffer as soon as it has the answer.
    const bool draws = !buffer.handOverOnly;
    // Software GL waits for everything it was given whenever a frame that it has not finished is read back, so the
    // frame aside is finished before the next is given.
    if (m_output->HasFrameAside())
        m_output->Finish();
    if (draws && !DrawHandedOver(buffer)) {
        buffer.PushImageData(nullptr);
        return;
    }
    if (m_output->HasFrameAside()) {
        // The encoder's copy turns the rows over for nothing.
        const auto rows = m_output->OutputBlitFlipY() ? RenderImageBuffer::RowOrder::TopFirst
                                                      : RenderImageBuffer::RowOrder::BottomFirst;
        // Over transparent black only what was drawn is read back: the rest is the samples below, as they are.
        const std::optional<QRect> within = m_output->FrameAsideDrawn();
        buffer.PushImageData([&](std::span<std::uint8_t> rgba) { return m_output->ReadFrameAside(rgba, within); }, rows,
                             within);
    } else if (draws) {
        buffer.PushNothing();
    } else {
        buffer.PushImageData(nullptr);
    }

    if (draws)
        m_output->SetFrameAside();
    else
        m_output->TakeFrameAside();
}

bool U7PlayWorker::DrawHandedOver(RenderImageBuffer& buffer)
{
    U7PreviewScene& scene = *m_scene;
    for (int gaveWay = 0;; ++gaveWay) {
        {
            const std::scoped_lock lock(scene.Mutex());
            // Asked under the lock, which whoever deletes the clips after the driver gave up takes too.
            if (buffer.GivenUp())
                return false;
            // The clips were the scene's when they were gathered, and were played to the frame's time then. One
            // that went since, before the frame was drawn or while it gave way, leaves a frame that would lack it:
            // the film fails rather than show it. A clip made meanwhile may have the address of one that went, so
            // each is known again by the id it had when it was gathered.
            if (buffer.clipIds.size() != buffer.clips.size() ||
                !std::ranges::equal(buffer.clips, buffer.clipIds, [&](U7TrackClip* clip, const QString& id) {
                    return ClipFoundAgain(scene, clip, id);
                })) {
                qWarning("U7PlayWorker: a clip of the film's frame went while the frame was drawn");
                return false;
            }
            // The clips of a frame that edits kept unsettled were gathered without asking for their work ahead, and
            // those that another thread changed since, even while the frame gave way, ask for what they are now.
            std::optional<scene_waits::SlowWorkAllowed> workLeft;
            if (buffer.slowWorkMeant || scene.Mutex().Turns() != buffer.sceneTurns + 1)
                workLeft.emplace();
            const FrameGivesWay givesWay(&scene.Mutex(), gaveWay);
            const U7PreviewSetting& canvas = scene.GetPreviewSettings();
            m_output->DrawClipsOnCanvas({canvas.width, canvas.height}, buffer.time.toNormalTime(), buffer.clips,
                                        buffer.transparent, buffer.lowestWithin, &scene);
            // A frame that paused rather than begin again drew without them.
            if (givesWay.LostClips()) {
                qWarning("U7PlayWorker: a clip of the film's frame went while the frame was drawn");
                return false;
            }
            if (!givesWay.Stopped()) {
                m_output->Flush();
                return true;
            }
        }
        scene.Mutex().LetWaitersIn();
    }
}

void U7PlayWorker::setResolution(int width, int height)
{
    m_output->SetResolution(width, height);
}

void U7PlayWorker::renderImage(const U7Time& time, ImageRingBuffer& buffer)
{
    ChangeState([](State& state) { state.stillRendering = true; });
    DrawStill(*m_scene, time, buffer);
    ChangeState([](State& state) { state.stillRendering = false; });
}

void U7PlayWorker::DrawStill(U7PreviewScene& scene, const U7Time& time, ImageRingBuffer& buffer)
{
    // A still shows one state of the draft. One that paused between its clips for a thread that then had the scene
    // may show some of what that thread changed: it is drawn again, a few times at the most, the last time under one
    // hold, so that steady edits cannot keep it from its end.
    constexpr int kMostDraws = 3;
    // The canvas may have changed since the ring was made.
    const auto [width, height] = m_output->GetOutputParam();
    if (buffer.FrameSize() != std::size_t{4} * width * height)
        return;
    for (int draw = 1;; ++draw) {
        const bool last = draw == kMostDraws;
        FrameDecodes decodes;
        const bool mixed = GatherDecoded(
            scene.Mutex(), decodes, [&] { return scene.PreviewVisibleClips(time, HidesBelow(*m_output, time)); },
            [&](const std::vector<U7TrackClip*>& clips) {
                // The lock has passed to another thread only if it took it while the still paused.
                const std::uint64_t turns = scene.Mutex().Turns();
                if (clips.empty())
                    m_output->PrepareOutputFramebuffer();
                else
                    m_output->DrawClips(time.toNormalTime(), clips, DrawCacheFlag::SingleFrame,
                                        last ? nullptr : &scene);
                return scene.Mutex().Turns() != turns;
            });
        if (!mixed || last)
            break;
        // One that waits for the worker to leave the scene, as the close of a draft does, waits for this still only.
        if (GetState().LeavingScene())
            break;
    }
    buffer.Push(time, m_output->MapFrameData());
}

void U7PlayWorker::renderImageSequence(int count, ImageRingBuffer& buffer)
{
    // Every still is of the scene of the request, which whoever takes it away waits for, and spread over its length as
    // it stands under the lock: the scene may be switched or edited meanwhile.
    ChangeState([](State& state) { state.stillRendering = true; });
    U7PreviewScene& scene = *m_scene;
    const U7Time length = [&] {
        const std::scoped_lock lock(scene.Mutex());
        return scene.GetTimeLength();
    }();
    const int step = std::max(length.getFrameNo() / std::max(count, 1), 1);
    // One that waits for the worker to leave the scene waits for the still under way, not for the whole series, which
    // no one is to see.
    for (U7Time time; time < length && !GetState().LeavingScene(); time.advance(step))
        DrawStill(scene, time, buffer);
    ChangeState([](State& state) { state.stillRendering = false; });
}

QColor U7PlayWorker::pickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y)
{
    U7PreviewScene& scene = *m_scene;
    const std::scoped_lock lock(scene.Mutex());
    // One who gave up waiting for the answer may have deleted the clip meanwhile.
    if (!scene.GetContainer(clip))
        return {};
    return m_output->PickColor(timeMs, clip, x, y);
}
