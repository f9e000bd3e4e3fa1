#pragma once

#include "clipmodel/PlayContent.h"
#include "foundation/U7Time.h"

#include <QColor>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

class ImageRingBuffer;
class RenderImageBuffer;
class U7PreviewScene;
class U7TrackClip;
class U7VideoOutputBase;

/// What runs on the play thread: the playback loop and every other kind of drawing. A frame for the monitor or a
/// still holds the scene's lock only to gather its clips and to compose them: their media are decoded and the frame
/// is put on the window without it (see `FrameDecodes`). `U7PlayThread` owns it and queues its requests.
class U7PlayWorker : public QObject {
public:
    /// What the worker is doing and has been asked to do.
    struct State {
        /// From the request to the end of the loop.
        bool playing = false;
        bool announcingEnd = false;
        bool pauseRequested = false;
        bool stopRequested = false;
        bool suspended = false;
        /// The newest time asked for that has not been taken up yet.
        std::optional<U7Time> pendingPreview;
        bool previewQueued = false;
        bool previewRendering = false;

        bool Interrupted() const { return pauseRequested || stopRequested || suspended; }
        bool UsesScene() const { return playing || announcingEnd || previewRendering; }
    };

    explicit U7PlayWorker(U7PreviewScene& scene) : m_scene(&scene) {}

    // Any thread.

    State GetState() const;
    void SwitchScene(U7PreviewScene* scene) { m_scene = scene; }
    /// True when the caller is to queue `startRender`.
    bool Start();
    void Pause();
    void Stop();
    /// True when the caller is to queue `preview`.
    bool RequestPreview(const U7Time& time);
    void SuspendUserPreviewAndPlayback();
    void ResumeUserPreviewAndPlayback();

    // The play thread.

    bool init();
    void uninit();
    void startRender(PlayContent content);
    void preview();
    void playClips(RenderImageBuffer& buffer);
    void setResolution(int width, int height);
    void renderImage(const U7Time& time, ImageRingBuffer& buffer);
    void renderImageSequence(int count, ImageRingBuffer& buffer);
    QColor pickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y);

private:
    using Clock = std::chrono::steady_clock;

    template <typename Change>
    void ChangeState(Change change);
    /// Returns whether the end of the scene was reached.
    bool PlayFrom(U7PreviewScene& scene, const U7Time& start, PlayContent content);
    /// Returns false at once when playback is interrupted.
    bool SleepUntil(Clock::time_point deadline);
    void DrawPlaybackFrame(U7PreviewScene& scene, const U7Time& time);
    void DrawPreviewFrame(U7PreviewScene& scene, const U7Time& time);

    std::atomic<U7PreviewScene*> m_scene;
    /// The one output that all scenes draw through; null outside `init` and `uninit`.
    U7VideoOutputBase* m_output = nullptr;
    /// The film whose frame the output holds aside, if any.
    std::uint64_t m_film = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state;
};
