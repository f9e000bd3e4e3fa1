#pragma once

#include "clipmodel/PlayContent.h"
#include "foundation/U7Time.h"

#include <QColor>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class ImageRingBuffer;
class RenderImageBuffer;
class U7PreviewScene;
class U7TrackClip;
class U7VideoOutputBase;

/// What runs on the play thread: the playback loop and every other kind of drawing. A frame for the monitor or a
/// still holds the scene's lock only to gather its clips and to compose them: their media are decoded and the frame
/// is put on the window without it (see `FrameDecodes`). Every composition, an export's frame's too, gives way to a
/// thread that waits for the lock (see `FrameGivesWay`). `U7PlayThread` owns it and queues its requests. Control
/// (start, pause, stop, previews) only sets the state and never waits for the loop; the one wait is
/// `WaitUntilOffScene`, for whoever is about to take a scene away.
class U7PlayWorker : public QObject {
public:
    /// What the worker is doing and has been asked to do.
    struct State {
        /// From the request to the end of the loop.
        bool playing = false;
        /// Counts the requests to play: a loop that is no longer the newest one ends, and the newest follows it.
        std::uint64_t run = 0;
        bool announcingEnd = false;
        bool pauseRequested = false;
        bool stopRequested = false;
        bool suspended = false;
        /// The newest time asked for that has not been taken up yet.
        std::optional<U7Time> pendingPreview;
        bool previewQueued = false;
        bool previewRendering = false;
        /// A still, or a sequence of them, is being drawn.
        bool stillRendering = false;
        /// Threads waiting for the worker to be off the scene, such as the close of a draft.
        int offSceneWaiters = 0;

        bool Interrupted() const { return pauseRequested || stopRequested || suspended; }
        bool Interrupted(std::uint64_t loop) const { return Interrupted() || run != loop; }
        /// Playing as the user sees it: a loop that has been told to end no longer counts.
        bool PlaysOn() const { return playing && !stopRequested && !suspended; }
        bool UsesScene() const { return playing || announcingEnd || previewRendering || stillRendering; }
        /// Someone waits for the worker to leave the scene, as the close of a draft does, or an export holds the
        /// user's drawing off it: what no one is to see is not drawn again, nor drawn on.
        bool LeavingScene() const { return suspended || offSceneWaiters > 0; }
    };

    explicit U7PlayWorker(U7PreviewScene& scene) : m_scene(&scene) {}

    // Any thread.

    State GetState() const;
    void SwitchScene(U7PreviewScene* scene) { m_scene = scene; }
    /// The run that the caller is to queue `startRender` for, or 0 when playback plays already or is suspended. A loop
    /// that has been told to end and has not yet done so is not waited for: the new run follows it.
    std::uint64_t Start();
    void Pause();
    /// Asks playback to end and drops a pending preview; returns at once.
    void Stop();
    /// Waits, at the most for `longest`, until the play thread neither plays nor draws a preview; false when it still
    /// does. Refused (false at once) on a thread that holds a scene's lock, which the play thread may be waiting for.
    bool WaitUntilOffScene(std::chrono::milliseconds longest);
    /// True when the caller is to queue `preview`.
    bool RequestPreview(const U7Time& time);
    void SuspendUserPreviewAndPlayback();
    void ResumeUserPreviewAndPlayback();

    // The play thread.

    bool init();
    void uninit();
    void startRender(PlayContent content, std::uint64_t run);
    void preview();
    void playClips(RenderImageBuffer& buffer);
    void setResolution(int width, int height);
    void renderImage(const U7Time& time, ImageRingBuffer& buffer);
    /// Stops after the still under way when the worker is asked to leave the scene (`State::LeavingScene`): the ring
    /// then holds fewer stills than the series has, as it does when the canvas changed meanwhile.
    void renderImageSequence(int count, ImageRingBuffer& buffer);
    QColor pickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y);

private:
    using Clock = std::chrono::steady_clock;

    template <typename Change>
    void ChangeState(Change change);
    /// Tells the scene whose start was told last that playback ended; with `clearsAnnouncing`, the state then says
    /// that the end is told.
    void AnnounceEnd(bool clearsAnnouncing = true);
    /// Returns whether the end of the scene was reached.
    bool PlayFrom(U7PreviewScene& scene, const U7Time& start, PlayContent content, std::uint64_t run);
    /// Returns false at once when that run of playback is interrupted.
    bool SleepUntil(Clock::time_point deadline, std::uint64_t run);
    void DrawPlaybackFrame(U7PreviewScene& scene, const U7Time& time);
    void DrawPreviewFrame(U7PreviewScene& scene, const U7Time& time);
    /// A frame for the monitor that paused for a thread waiting for the scene may show part of what that thread
    /// changed: where no frame asked for follows it and `nothingFollows`, it is drawn again. While the worker uses
    /// the scene.
    void RedrawMixedFrame(U7PreviewScene& scene, const std::function<bool(const State&)>& nothingFollows);
    void DrawStill(U7PreviewScene& scene, const U7Time& time, ImageRingBuffer& buffer);
    /// Composes the frame that an export handed over, under the scene's lock, giving way to whoever waits for it; the
    /// frame is then drawn again from its clips as they are. False when the driver gave up, or when a clip of the frame
    /// went while it gave way.
    bool DrawHandedOver(RenderImageBuffer& buffer);

    std::atomic<U7PreviewScene*> m_scene;
    /// The one output that all scenes draw through; null outside `init` and `uninit`.
    U7VideoOutputBase* m_output = nullptr;
    /// The scene that was told that playback started and not yet that it ended; the play thread's own.
    U7PreviewScene* m_announced = nullptr;
    /// The time of the frame last shown on the monitor, where that frame paused for a thread waiting for the scene.
    std::optional<U7Time> m_mixedFrame;
    /// The film whose frame the output holds aside, if any.
    std::uint64_t m_film = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state;
};
