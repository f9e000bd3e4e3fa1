#pragma once

#include "clipmodel/PlayContent.h"

#include <QColor>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>

class ImageRingBuffer;
class RenderImageBuffer;
class U7PlayWorker;
class U7PreviewScene;
class U7Time;
class U7TrackClip;

/// The one thread on which frames are drawn, as the GUI thread sees it. Requests are served in order, and none while
/// playback runs. Until `Init` and after `Uninit` every request is dropped.
/// The calls that wait must not be made with the scene's lock held.
class U7PlayThread {
public:
    explicit U7PlayThread(U7PreviewScene& scene);
    ~U7PlayThread();
    Q_DISABLE_COPY_MOVE(U7PlayThread)

    /// Starts the thread, which takes over the scene's initialised output. False when it cannot.
    bool Init();
    /// Stops playback, uninitialises that output on the thread, and ends the thread.
    void Uninit();
    bool IsStarted() const { return m_thread.isRunning(); }

    /// The scene that later requests are about. It must stay alive until it has been switched away from and stopped.
    void SwitchScene(U7PreviewScene* scene);

    /// Plays from the scene's current time, or from the start when that is its end.
    void Play(PlayContent content);
    /// Ends playback where it is, without waiting.
    void Pause();
    /// Ends playback, drops a pending preview, and waits until neither runs.
    void Stop();
    /// Shows the frame at a time. A burst of requests draws only the newest.
    void Preview(const U7Time& time);
    /// Refuses playback and previews until resumed; does not wait.
    void SuspendUserPreviewAndPlayback();
    void ResumeUserPreviewAndPlayback();

    /// Draws the buffer's clips at its time; the frame arrives in the buffer.
    void PlayClips(RenderImageBuffer* buffer);
    /// Draws one still, or about `count` stills spread over the timeline, into a ring of frames at the output's size.
    void RenderImage(const U7Time& time, std::shared_ptr<ImageRingBuffer> buffer);
    void RenderImageSequence(int count, std::shared_ptr<ImageRingBuffer> buffer);
    /// Returns once every earlier request has been served. Running playback is stopped, as it would never let them be.
    void WaitForRequests();

    void SetResolution(int width, int height);
    /// False when the thread is not started.
    bool SetResolutionBlocking(int width, int height);
    /// The clip's colour under a window point; invalid when there is none.
    QColor PickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y);

    bool IsPause() const;
    bool IsPlaybackRunning() const;
    /// Playing, or a preview is pending or being drawn.
    bool IsRunning() const;
    /// Playing, or a preview is being drawn.
    bool IsUserMediaBusy() const;
    bool IsUserPreviewSuspended() const;

private:
    /// False when the thread is not started. With `wait`, returns once the request has been served.
    bool Post(std::function<void()> request, bool wait = false);

    QThread m_thread;
    std::unique_ptr<U7PlayWorker> m_worker;
};
