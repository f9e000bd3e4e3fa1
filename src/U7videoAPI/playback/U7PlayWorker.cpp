#include "playback/U7PlayWorker.h"

#include "clips/FrameDecodes.h"
#include "compositor/FrameContext.h"
#include "compositor/FrameShortcuts.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/U7PreviewScene.h"
#include "playback/ImageRingBuffer.h"
#include "playback/sound/PreviewAudio.h"
#include "render/RenderImageBuffer.h"

#include <functional>

using namespace std::chrono_literals;

namespace {

using Frames = std::chrono::duration<std::int64_t, std::ratio<1, U7Time::kFrameRate>>;
using DrawCacheFlag = U7VideoOutputBase::DrawCacheFlag;

constexpr auto kLongestStop = 5s;
/// Left between two frames even when they are late, so that the GUI thread gets the scene's lock.
constexpr auto kBreather = 1ms;

void Compose(U7VideoOutputBase& output, const U7Time& time, const std::vector<U7TrackClip*>& clips, DrawCacheFlag flag)
{
    if (clips.empty())
        output.PrepareOutputFramebuffer();
    else
        output.DrawClips(time.toNormalTime(), clips, flag);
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

/// The frame composed, put on the window without the scene's lock: software GL does the drawing's work there.
template <typename Gather>
void Show(U7VideoOutputBase& output, const U7PreviewScene& scene, const U7Time& time, DrawCacheFlag flag, Gather gather,
          const std::function<void()>& composed = {})
{
    FrameDecodes decodes;
    output.SetPreviewBackgroundActive(true);
    GatherDecoded(scene.Mutex(), decodes, gather, [&](const std::vector<U7TrackClip*>& clips) {
        Compose(output, time, clips, flag);
        if (composed)
            composed();
    });
    output.UpdateOutput(time.toNormalTime());
    output.SetPreviewBackgroundActive(false);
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

bool U7PlayWorker::Start()
{
    std::unique_lock lock(m_mutex);
    // A loop that has been told to end does so within a frame.
    m_changed.wait_for(lock, kLongestStop, [this] { return !m_state.playing || !m_state.Interrupted(); });
    if (m_state.playing || m_state.suspended)
        return false;
    m_state.playing = true;
    m_state.pauseRequested = m_state.stopRequested = false;
    return true;
}

void U7PlayWorker::Pause()
{
    ChangeState([](State& state) { state.pauseRequested |= state.playing; });
}

void U7PlayWorker::Stop()
{
    std::unique_lock lock(m_mutex);
    m_state.pendingPreview.reset();
    m_state.stopRequested = true;
    m_changed.notify_all();
    if (!m_changed.wait_for(lock, kLongestStop, [this] { return !m_state.UsesScene(); }))
        m_state.playing = m_state.previewRendering = false;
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

void U7PlayWorker::startRender(PlayContent content)
{
    U7PreviewScene& scene = *m_scene;
    if (GetState().Interrupted())
        return ChangeState([](State& state) { state.playing = false; });

    Q_EMIT scene.startPlay();
    U7Time start = scene.GetCurTime() < scene.GetTimeLength() ? scene.GetCurTime() : U7Time();
    while (PlayFrom(scene, start, content) && U7PreviewScene::IsLoopSelectedRange())
        start = U7Time();

    // Listeners must find playback ended, yet whoever waits in Stop may delete the scene and is held until they know.
    ChangeState([](State& state) { state.announcingEnd = std::exchange(state.playing, false); });
    Q_EMIT scene.endPlay();
    ChangeState([](State& state) { state.announcingEnd = false; });
}

bool U7PlayWorker::PlayFrom(U7PreviewScene& scene, const U7Time& start, PlayContent content)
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
    if (content != PlayContent::Video && !GetState().Interrupted())
        audio.emplace(scene, start);

    const Clock::time_point began = Clock::now();
    std::chrono::milliseconds frameTime{};
    U7Time shown = start;
    const auto dueTime = [&] {
        return began + std::chrono::ceil<Clock::duration>(Frames((shown - start).frameNum() + 1));
    };
    while (SleepUntil(std::max(dueTime(), Clock::now() + kBreather))) {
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

bool U7PlayWorker::SleepUntil(Clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_until(lock, deadline, [this] { return m_state.Interrupted(); });
}

void U7PlayWorker::DrawPlaybackFrame(U7PreviewScene& scene, const U7Time& time)
{
    const int epoch = scene.PreviewPresentEpoch();
    Show(
        *m_output, scene, time, DrawCacheFlag::Normal,
        [&] { return scene.PlayVisiblePictures(time.toNormalTime(), HidesBelow(*m_output, time)); },
        [&] { scene.NotifyPlayTime(time); });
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
    ChangeState([](State& state) { state.previewRendering = false; });
}

void U7PlayWorker::DrawPreviewFrame(U7PreviewScene& scene, const U7Time& time)
{
    const int epoch = scene.PreviewPresentEpoch();
    Show(*m_output, scene, time, DrawCacheFlag::SingleFrame,
         [&] { return scene.PreviewVisibleClips(time, HidesBelow(*m_output, time)); });
    scene.NotifyPreviewFramePresented(epoch);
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
    if (draws) {
        U7PreviewScene& scene = *m_scene;
        const std::scoped_lock lock(scene.Mutex());
        const U7PreviewSetting& canvas = scene.GetPreviewSettings();
        m_output->DrawClipsOnCanvas({canvas.width, canvas.height}, buffer.time.toNormalTime(), buffer.clips,
                                    buffer.transparent, buffer.lowestWithin);
        m_output->Flush();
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

void U7PlayWorker::setResolution(int width, int height)
{
    m_output->SetResolution(width, height);
}

void U7PlayWorker::renderImage(const U7Time& time, ImageRingBuffer& buffer)
{
    // The canvas may have changed since the ring was made.
    const auto [width, height] = m_output->GetOutputParam();
    if (buffer.FrameSize() != std::size_t{4} * width * height)
        return;
    U7PreviewScene& scene = *m_scene;
    FrameDecodes decodes;
    GatherDecoded(
        scene.Mutex(), decodes, [&] { return scene.PreviewVisibleClips(time, HidesBelow(*m_output, time)); },
        [&](const std::vector<U7TrackClip*>& clips) { Compose(*m_output, time, clips, DrawCacheFlag::SingleFrame); });
    buffer.Push(time, m_output->MapFrameData());
}

void U7PlayWorker::renderImageSequence(int count, ImageRingBuffer& buffer)
{
    const U7Time length = m_scene.load()->GetTimeLength();
    const int step = std::max(length.getFrameNo() / std::max(count, 1), 1);
    for (U7Time time; time < length; time.advance(step))
        renderImage(time, buffer);
}

QColor U7PlayWorker::pickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y)
{
    const std::scoped_lock lock(m_scene.load()->Mutex());
    return m_output->PickColor(timeMs, clip, x, y);
}
