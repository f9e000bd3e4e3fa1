/*
 * Passes a scene's requests to play, pause and stop on to the shared play thread, and takes the
 * thread's progress back as play head updates and signals. The thread must be switched to a scene
 * before it plays it, which StartPlay does ahead of Play. The play head and the state of the
 * presented notice are atomics, as they are used across threads.
 */
#include "playback/U7PreviewScene.h"

#include "foundation/SceneLock.h"
#include "playback/U7PlayThread.h"
#include "render/RenderImageBuffer.h"

#include <QDebug>

#include <algorithm>
#include <chrono>

namespace {

std::atomic<bool> s_loopPlayback = false;

} // namespace

U7PlayThread* U7PreviewScene::_playThread = nullptr;
std::atomic<U7PreviewScene*> U7PreviewScene::s_playedScene = nullptr;

U7Time U7PreviewScene::GetCurTime() const
{
    return U7Time::FromFrame(m_curFrame);
}

void U7PreviewScene::SetCurTime(const U7Time& time)
{
    m_curFrame = time.frameNum();
}

void U7PreviewScene::StartPlay(PlayContent content)
{
    // IsPlaying and IsPause ask the shared thread, so running playback of another scene makes this
    // return as well. A paused one passes and goes on with this scene.
    if (!_playThread || _playThread->IsUserPreviewSuspended() || (IsPlaying() && !IsPause()))
        return;
    SwitchPlayTo();
    _playThread->Play(content);
}

void U7PreviewScene::StopPlay()
{
    if (_playThread)
        _playThread->Stop();
}

void U7PreviewScene::PlayClips(std::shared_ptr<RenderImageBuffer> buffer)
{
    if (OutputReady())
        _playThread->PlayClips(std::move(buffer));
    else if (buffer)
        // Nothing will draw it, so the driver is told at once instead of waiting for an answer that never comes.
        buffer->PushImageData(nullptr);
}

bool U7PreviewScene::StopPlayAndWait(std::chrono::milliseconds longest)
{
    if (!_playThread)
        return true;
    if (!scene_waits::MayWait(scene_waits::kPlayThread, "U7PreviewScene::StopPlayAndWait"))
        return false;
    // The end is fixed once, so waiting in several rounds does not stretch `longest`.
    const auto end = std::chrono::steady_clock::now() + longest;
    for (;;) {
        // Rounding up keeps a remainder of 0.4 ms as a wait of 1 ms instead of none. Past the end
        // the value is negative, and the clamp makes it a last check without waiting.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (_playThread->StopAndWait(std::clamp(left, std::chrono::milliseconds(0), U7PlayThread::kLongestWait)))
            return true;
        // The wait just made covered the whole remainder, so no further round is due.
        if (left <= U7PlayThread::kLongestWait) {
            qWarning("U7PreviewScene: the play thread is still drawing; given up waiting");
            return false;
        }
        qWarning("U7PreviewScene: the play thread is still drawing; waiting on");
    }
}

void U7PreviewScene::StopIfPlaying()
{
    if (IsPlaying())
        StopPlay();
}

void U7PreviewScene::Pause()
{
    if (_playThread && _playThread->IsRunning())
        _playThread->Pause();
}

bool U7PreviewScene::IsPause() const
{
    return _playThread && _playThread->IsPause();
}

bool U7PreviewScene::IsPlaying() const
{
    return _playThread && _playThread->IsPlaybackRunning();
}

void U7PreviewScene::SwitchPlayTo()
{
    if (!_playThread)
        return;
    s_playedScene = this;
    _playThread->SwitchScene(this);
}

void U7PreviewScene::SetLoopSelectedRange(bool loop)
{
    s_loopPlayback = loop;
}

bool U7PreviewScene::IsLoopSelectedRange()
{
    return s_loopPlayback;
}

void U7PreviewScene::ArmPreviewPresentedNotify()
{
    // The epoch moves on before the flag is set. In the other order a frame begun under epoch 3
    // could still match between the two steps, though only those of epoch 4 are awaited.
    ++m_presentEpoch;
    m_presentArmed = true;
}

void U7PreviewScene::DisarmPreviewPresentedNotify()
{
    m_presentArmed = false;
}

void U7PreviewScene::NotifyPreviewFramePresented(int epoch)
{
    const auto isAwaited = [this, epoch] { return m_presentArmed && epoch == m_presentEpoch; };
    if (!isAwaited())
        return;
    // Tested again when the queued call runs on this object's thread, because a disarming or a new
    // arming may have come in between.
    const auto announce = [this, isAwaited] {
        if (isAwaited())
            Q_EMIT previewFramePresented();
    };
    QMetaObject::invokeMethod(this, announce, Qt::QueuedConnection);
}

void U7PreviewScene::SetPlayPos(const U7Time& time)
{
    SetCurTime(time);
    SceneBaseContainer::SetPlayPos(time);
}

void U7PreviewScene::Play(std::int64_t ms, PlayContent content)
{
    SceneBaseContainer::Play(ms, content);
    NotifyPlayTime(U7Time(ms, true));
}

void U7PreviewScene::NotifyPlayTime(const U7Time& time)
{
    SetCurTime(time);
    Q_EMIT updateTime(time);
}

std::pair<int, int> U7PreviewScene::AdaptToResolution(int width, int height)
{
    const auto previous = SceneBaseContainer::AdaptToResolution(width, height);
    // An unchanged size leaves running playback alone.
    if (_playThread && previous != std::pair(width, height)) {
        // An edit holds the scene's lock here, so a preview frame that has begun cannot be waited for.
        StopIfPlaying();
        _playThread->SetResolution(width, height);
    }
    return previous;
}

void U7PreviewScene::SuspendUserPreviewAndPlayback()
{
    if (_playThread)
        _playThread->SuspendUserPreviewAndPlayback();
}

void U7PreviewScene::ResumeUserPreviewAndPlayback()
{
    if (_playThread)
        _playThread->ResumeUserPreviewAndPlayback();
}
