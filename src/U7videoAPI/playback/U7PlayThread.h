#pragma once

#include "clipmodel/PlayContent.h"

#include <QColor>
#include <QThread>

#include <chrono>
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
/// Control of playback (play, pause, stop, previews, the resolution) is posted and never waits. The few calls that
/// wait have an end, and are refused on a thread that holds a scene's lock (see `scene_waits`).
class U7PlayThread {
public:
    explicit U7PlayThread(U7PreviewScene& scene);
    ~U7PlayThread();
    Q_DISABLE_COPY_MOVE(U7PlayThread)

    /// Starts the thread, which takes over the scene's initialised output. False when it cannot.
    bool Init();
    /// Stops playback, uninitialises that output on the thread, and ends the thread, waiting for it as long as it
    /// takes. Never on a thread that holds a scene's lock, which the thread may be waiting for: an owner that may hold
    /// one puts the end off until the hold is over (`scene_waits::EndThreadAfterHolds`), as the destruction is.
    void Uninit();
    bool IsStarted() const { return m_thread.isRunning(); }

    /// The scene that later requests are about. It must stay alive until it has been switched away from and stopped.
    void SwitchScene(U7PreviewScene* scene);

    /// Plays from the scene's current time, or from the start when that is its end.
    void Play(PlayContent content);
    /// Ends playback where it is, without waiting.
    void Pause();
    /// Ends playback and drops a pending preview, without waiting.
    void Stop();
    /// Stops, then waits until the thread is off the scene: for whoever is about to take the scene or its tracks away.
    /// False when it is not, after `longest` or at once on a thread that holds a scene's lock.
    bool StopAndWait(std::chrono::milliseconds longest = kLongestWait);
    /// Shows the frame at a time. A burst of requests draws only the newest.
    void Preview(const U7Time& time);
    /// Refuses playback and previews until resumed; does not wait.
    void SuspendUserPreviewAndPlayback();
    void ResumeUserPreviewAndPlayback();

    /// Draws the buffer's clips at its time; the frame arrives in the buffer, which the request keeps alive.
    void PlayClips(std::shared_ptr<RenderImageBuffer> buffer);
    /// Draws one still, or about `count` stills spread over the timeline, into a ring of frames at the output's size. A
    /// series stops after the still under way when someone waits for the thread to leave the scene (`StopAndWait`), as
    /// the close of a draft does, or while an export holds the user's drawing off it: the ring then holds fewer.
    void RenderImage(const U7Time& time, std::shared_ptr<ImageRingBuffer> buffer);
    void RenderImageSequence(int count, std::shared_ptr<ImageRingBuffer> buffer);
    /// Runs `work` on the thread once it has served every earlier request, without waiting: by then it is off what it
    /// was drawing when asked, a frame that takes long included, as playback told to stop runs no further frame. False,
    /// and nothing runs, when the thread is not started.
    bool AfterRequests(std::function<void()> work);
    /// Returns once every earlier request has been served, or false after the longest wait. Running playback is
    /// stopped, as it would never let them be.
    bool WaitForRequests();

    void SetResolution(int width, int height);
    /// False when the thread is not started.
    bool SetResolutionBlocking(int width, int height);
    /// The clip's colour under a window point; invalid when there is none, or when the thread did not answer in time.
    QColor PickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y);

    bool IsPause() const;
    bool IsPlaybackRunning() const;
    /// Playing, or a preview is pending or being drawn.
    bool IsRunning() const;
    /// Playing, or a preview is being drawn.
    bool IsUserMediaBusy() const;
    bool IsUserPreviewSuspended() const;

    /// The longest that any call here waits for the thread.
    static constexpr std::chrono::milliseconds kLongestWait{5000};

private:
    /// False when the thread is not started.
    bool Post(std::function<void()> request);
    /// Posts, and returns once the request has been served: false when the thread is not started, and when it did not
    /// serve it within `longest` (the request may still run later, so it owns all it uses). `call` names the caller for
    /// the check of waits made holding a scene's lock.
    bool PostAndWait(std::function<void()> request, const char* call, std::chrono::milliseconds longest = kLongestWait);

    QThread m_thread;
    std::unique_ptr<U7PlayWorker> m_worker;
};
