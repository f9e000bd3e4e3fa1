#pragma once

#include "clipmodel/SceneBaseContainer.h"

#include <atomic>
#include <chrono>
#include <memory>

class RenderImageBuffer;
class U7PlayThread;

/// A scene that can be played in the monitor. All of them share one play thread, which plays the scene
/// last made current; without that thread the queries answer false and the requests do nothing.
class U7PreviewScene : public SceneBaseContainer {
    Q_OBJECT

public:
    U7PreviewScene() = default;

    /// The play head. Safe to read from any thread.
    U7Time GetCurTime() const;

    /// Starts or resumes playing this scene, unless playback runs already or is suspended.
    void StartPlay(PlayContent content);
    /// Asks playback to end and drops a pending preview, without waiting.
    void StopPlay();
    /// Stops, then waits until the play thread neither plays nor draws a preview: for whoever is about to take a scene
    /// or all its tracks away. False when it still does after `longest`, and at once on a thread that holds a scene's
    /// lock, which the play thread may be waiting for: the caller must then not take the scene away.
    bool StopPlayAndWait(std::chrono::milliseconds longest = std::chrono::seconds(30));
    /// Queues one export frame; without an output, `buffer` is answered at once with no picture.
    void PlayClips(std::shared_ptr<RenderImageBuffer> buffer);
    /// Stops running playback, but lets a pending preview through.
    void StopIfPlaying();
    void Pause();
    bool IsPause() const;
    bool IsPlaying() const;
    /// Makes this the scene of the play thread, without starting anything.
    void SwitchPlayTo();
    /// The one play thread; null while there is no output.
    U7PlayThread* GetPlayThread() const { return _playThread; }
    /// True when frames can be drawn, as they can while there is a play thread. The editor's scene binds its output
    /// here where it put that off.
    virtual bool OutputReady() { return _playThread != nullptr; }
    /// While suspended, the play thread neither previews nor plays what the user asks for, as during an export.
    void SuspendUserPreviewAndPlayback();
    void ResumeUserPreviewAndPlayback();

    static void SetLoopSelectedRange(bool loop);
    static bool IsLoopSelectedRange();

    /// While armed, every frame begun after the arming emits `previewFramePresented`.
    void ArmPreviewPresentedNotify();
    void DisarmPreviewPresentedNotify();

    /// @name For the play thread
    /// @{
    void SetPlayPos(const U7Time& time) override;
    void Play(std::int64_t ms, PlayContent content) override;
    void NotifyPlayTime(const U7Time& time);
    /// Read before a frame is composed, and reported back once it is on the screen.
    int PreviewPresentEpoch() const { return m_presentEpoch; }
    void NotifyPreviewFramePresented(int epoch);
    /// @}

    std::pair<int, int> AdaptToResolution(int width, int height) override;

Q_SIGNALS:
    void startPlay();
    void endPlay();
    /// For the application's own use; the engine never emits it.
    void clickPlay();
    void mediaLengthChanged(const U7Time& length);
    void updateTime(const U7Time& time);
    void previewFramePresented();

protected:
    void SetCurTime(const U7Time& time);

    /// Owned by `U7Cutter`; null while that has no output.
    static U7PlayThread* _playThread;
    /// The scene that the play thread was last switched to. Set on the GUI thread, or by an export's worker while the
    /// GUI thread leaves the draft alone.
    static std::atomic<U7PreviewScene*> s_playedScene;

private:
    std::atomic<std::int64_t> m_curFrame{0};
    std::atomic<bool> m_presentArmed{false};
    std::atomic<int> m_presentEpoch{0};
};
