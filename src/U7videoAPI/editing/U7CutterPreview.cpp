// The facade's output, and its requests to the play thread.

#include "clipmodel/U7Track.h"
#include "compositor/U7VideoOutputFactory.h"
#include "editing/U7Cutter.h"
#include "foundation/SceneLock.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7PlayThread.h"

#include <QDebug>

#include <system_error>

namespace {

constexpr std::chrono::seconds kThumbnailTimeout(10);

} // namespace

bool U7Cutter::InitializeOutput(const platform::WindowHandle& window)
{
    UninitializeOutput();
    return StartPlayThread(BindOutput(U7VideoOutputFactory::Create(*this), window));
}

void U7Cutter::StartInitializingOutput(const platform::WindowHandle& window)
{
    UninitializeOutput();
    try {
        // Made here, where the scene is read, so that the thread touches only the output.
        m_outputStarting =
            std::async(std::launch::async, &U7Cutter::BindOutput, this, U7VideoOutputFactory::Create(*this), window);
    } catch (const std::system_error& error) {
        // A system out of threads: the output is bound where it is waited for instead, on the caller's thread.
        qWarning("U7Cutter: no thread to start the output on (%s), so it starts when it is waited for", error.what());
        m_outputOnFirstDraw = window;
    }
}

std::unique_ptr<U7VideoOutputBase> U7Cutter::BindOutput(std::unique_ptr<U7VideoOutputBase> output,
                                                        const platform::WindowHandle& window)
{
    if (output->Initialize(window))
        return output;
    if (!output->UsesD3D11Backend())
        return nullptr;
    qWarning("U7Cutter: D3D11 init failed, falling back to OpenGL");
    output = U7VideoOutputFactory::CreateOpenGL(*this);
    return output->Initialize(window) ? std::move(output) : nullptr;
}

bool U7Cutter::StartPlayThread(std::unique_ptr<U7VideoOutputBase> output)
{
    if (!output) {
        m_outputFailure = OutputFailure::Output;
        return false;
    }
    m_output = std::move(output);
    _playThread = new U7PlayThread(*this);
    s_playedScene = this;
    if (!_playThread->Init())
        UninitializeOutput();
    m_outputFailure = _playThread ? OutputFailure::None : OutputFailure::PlayThread;
    return _playThread != nullptr;
}

void U7Cutter::InitializeOutputOnFirstDraw(const platform::WindowHandle& window)
{
    UninitializeOutput();
    m_outputOnFirstDraw = window;
}

bool U7Cutter::OutputReady()
{
    // Only read where the output was bound at once, as an export's thread asks too. Tried once, as a bind at the
    // start would be: a driver that failed is not started again for every frame.
    if (m_outputOnFirstDraw)
        InitializeOutput(*std::exchange(m_outputOnFirstDraw, std::nullopt));
    if (m_outputStarting.valid())
        StartPlayThread(m_outputStarting.get());
    return _playThread != nullptr;
}

void U7Cutter::UninitializeOutput()
{
    m_outputOnFirstDraw.reset();
    // Its thread is not left running, and what it bound is let go of on this one.
    if (m_outputStarting.valid())
        m_outputStarting.get().reset();
    if (!_playThread)
        return;
    s_playedScene = nullptr;
    // Ending the thread waits for it, and it may be waiting for a scene that this thread holds: then the thread and the
    // output that it still uses are ended once the hold is over, before what else is let go of then, such as a material
    // preview that the thread may still be drawing.
    struct Ending {
        std::unique_ptr<U7PlayThread> thread;
        std::unique_ptr<U7VideoOutputBase> output;
        bool ended = false;
    };
    const auto ending = std::make_shared<Ending>(
        Ending{std::unique_ptr<U7PlayThread>(std::exchange(_playThread, nullptr)), std::move(m_output)});
    scene_waits::EndThreadAfterHolds([ending] {
        ending->thread->Uninit();
        ending->thread.reset();
        ending->output.reset();
        ending->ended = true;
    });
    // The thread has served every request, those to delete a closed draft's tracks included, and what those posted
    // here may never be delivered, as at a quit.
    if (ending->ended) {
        for (const auto& tracks : std::vector(m_leftForPlayback))
            DeleteLeftTracks(tracks);
    }
}

void U7Cutter::Preview(const U7Time& time)
{
    if ((_playThread && _playThread->IsUserPreviewSuspended()) || IsPropertyBatchUpdating() || !m_previewEnabled)
        return;
    if (IsPlaying() && !IsPause()) {
        if (time == GetCurTime())
            return;
        StopPlay();
    }
    if (time != GetCurTime())
        NotifyPlayTime(time);
    // Later in the same edit a stop would drop the request.
    if (m_editDepth > 0)
        m_pendingPreview = time;
    else if (OutputReady())
        _playThread->Preview(ShownAt(time));
}

U7Time U7Cutter::ShownAt(const U7Time& time) const
{
    // At the film's end nothing lies under the play head: the monitor keeps the picture that the film ends on.
    const U7Time length = GetTimeLength();
    return length > U7Time() && time >= length ? length - U7Time::FromFrame(1) : time;
}

void U7Cutter::Repreview(U7TrackClip*)
{
    if (!IsPlaying() || IsPause())
        Preview(GetCurTime());
}

void U7Cutter::FrameChanged(bool forward)
{
    U7Time time = GetCurTime();
    // A step on stops at the film's end, as a press on the timeline does.
    if (forward && time >= GetTimeLength())
        return;
    Preview(forward ? ++time : --time);
}

void U7Cutter::EnablePreview(bool enable)
{
    m_previewEnabled = enable;
    if (!enable)
        StopPlay();
}

bool U7Cutter::IsUserMediaBusy() const
{
    return _playThread && _playThread->IsUserMediaBusy();
}

void U7Cutter::RenderImages(int count, std::shared_ptr<ImageRingBuffer> ring)
{
    if (OutputReady())
        _playThread->RenderImageSequence(count, std::move(ring));
}

QColor U7Cutter::PickColor(U7TrackClip* clip, int x, int y)
{
    return OutputReady() && CanWaitForFrame() ? _playThread->PickColor(GetCurTime().toNormalTime(), clip, x, y)
                                              : QColor();
}

QImage U7Cutter::GetThumbnail(const U7Time& time)
{
    if (!OutputReady() || !CanWaitForFrame())
        return {};
    QImage image(m_previewSettings.width, m_previewSettings.height, QImage::Format_RGBA8888);
    const auto ring = std::make_shared<ImageRingBuffer>(1, static_cast<std::size_t>(image.sizeInBytes()));

    // The monitor may be showing a library material instead of the draft.
    U7PreviewScene* shown = s_playedScene;
    StopIfPlaying();
    SwitchPlayTo();
    _playThread->RenderImage(time, ring);
    ring->WaitForFrame(kThumbnailTimeout);
    shown->SwitchPlayTo();

    U7Time rendered;
    const std::uint8_t* pixels = nullptr;
    if (!ring->Pop(rendered, pixels))
        return {};
    std::copy_n(pixels, ring->FrameSize(), image.bits());
    return image;
}

std::vector<U7Image> U7Cutter::GetPlayFrame() const
{
    const std::lock_guard lock(Mutex());
    std::vector<U7Image> frames;
    for (auto track = m_tracks.rbegin(); track != m_tracks.rend(); ++track) {
        if (U7Image frame = (*track)->GetPlayFrame(); !frame.IsEmpty())
            frames.push_back(std::move(frame));
    }
    return frames;
}
