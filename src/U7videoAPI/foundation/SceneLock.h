#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

/// The lock of one draft's tree of scenes (a sub-scene uses its root's): recursive, and it knows which thread holds
/// it and how many times, so that code anywhere can ask whether the calling thread holds a scene before it waits for
/// another thread, and whether another thread waits for it, so that a long hold can give way (`FrameGivesWay`). It is
/// used as any standard lock is (`const std::scoped_lock lock(scene.Mutex());`).
/// Any thread.
class SceneLock {
public:
    SceneLock() = default;
    SceneLock(const SceneLock&) = delete;
    SceneLock& operator=(const SceneLock&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    /// Whether the calling thread holds this lock.
    bool HeldByThisThread() const { return m_holder.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    /// How many times the calling thread holds it: 0 when it does not.
    int HoldsOfThisThread() const { return HeldByThisThread() ? m_holds : 0; }
    /// Whether the calling thread holds the lock of any scene.
    static bool AnyHeldByThisThread();

    /// How many times the lock has passed from one thread to another: a thread that finds it as many times, plus its
    /// own taking, as when it last held it knows that no other thread held it meanwhile. Read without the lock.
    std::uint64_t Turns() const { return m_turns.load(std::memory_order_relaxed); }
    /// Whether a thread other than the holder is waiting in `lock`. The holder taking it again does not count.
    bool OthersWait() const { return m_waiters.load(std::memory_order_relaxed) > 0; }
    /// Called by a thread that has just let go of the lock because others wait for it: returns once one of them has
    /// taken it (or none waits any more), so that taking it again lines up behind them instead of winning it back at
    /// once. At most `longest`, asleep meanwhile.
    void LetWaitersIn(std::chrono::milliseconds longest = std::chrono::milliseconds(100)) const;
    /// Called by the holder that holds it once, while others wait: lets go of it, lets them in, and the holds that
    /// follow closely on theirs (for a tenth of a second at the most), and takes it again, behind them. It sleeps
    /// meanwhile, woken as the lock is asked for, taken and let go of. What was put off until the thread holds no scene
    /// (`scene_waits::AfterHolds`) stays put off until its hold ends, as the thread is in the middle of its work.
    void LetWaitersInBetween();

private:
    /// Whether another thread holds the lock or waits for it.
    bool Busy() const;
    /// Sleeps until the lock is asked for, taken or let go of, or until `until`. `lock` holds `m_changeMutex`.
    void WaitForChange(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until) const;
    /// Wakes the threads in `LetWaitersIn` and `LetWaitersInBetween`, if any: called after each of those changes.
    void Changed() const;
    void Took();

    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_holder{};
    /// The threads that found the lock taken by another and wait for it.
    std::atomic<int> m_waiters = 0;
    std::atomic<std::uint64_t> m_turns = 0;
    /// Written and read only by the holder.
    int m_holds = 0;
    std::thread::id m_lastHolder;
    /// The threads that let others in and sleep until the lock changes hands; a change wakes them only when there are.
    mutable std::atomic<int> m_lettingIn = 0;
    mutable std::mutex m_changeMutex;
    mutable std::condition_variable m_change;
    /// The changes told to them so far, under `m_changeMutex`.
    mutable std::uint64_t m_changes = 0;
};

/// The rule that keeps an edit and a frame from waiting for each other: a thread that holds a scene's lock never waits
/// for a thread that draws, sounds or exports a scene, as that thread may be waiting for the lock. Each such wait asks
/// first. The answer is cheap in every build; what a wrong wait does depends on `ChecksSceneWaits`.
namespace scene_waits {

inline constexpr char kPlayThread[] = "the play thread";
inline constexpr char kSoundThreads[] = "the sound threads";
inline constexpr char kExportThreads[] = "an export's threads";

/// Whether a wrong wait ends the process: in a build with assertions, and wherever VELDRA_CHECK_SCENE_WAITS is set to
/// anything but "0" (the tests set it). Otherwise a wrong wait is logged, and the caller leaves it out.
bool ChecksSceneWaits();
/// For tests of what a build without the check does: true or false overrides the answer of `ChecksSceneWaits` for the
/// whole process, and no value gives it back.
void SetChecksSceneWaitsForTests(std::optional<bool> checks);
/// True when the calling thread may wait for `threads` in `call`, that is when it holds no scene's lock. When it holds
/// one, the check ends the process with the call, the threads and the calling thread's functions in its message;
/// without the check it logs them and answers false, and the caller does not wait.
bool MayWait(const char* threads, const char* call);
/// Runs `work` on the calling thread once it holds no scene's lock: at once when it holds none, else as its last hold
/// ends, after the lock is free. For what has to wait for those threads, such as ending one or freeing what it uses,
/// on a thread that holds a scene meanwhile. Work that throws is logged, and what else was put off runs all the same.
void AfterHolds(std::function<void()> work);
/// As `AfterHolds`, for the end of a thread, which is waited for: it runs before all that was put off with `AfterHolds`
/// meanwhile, as that may free what the thread still uses.
void EndThreadAfterHolds(std::function<void()> end);

/// True when the calling thread may do slow work of a frame (effects on a picture, a picture read from its file, a
/// text laid out), that is when it holds no scene's lock or a `SlowWorkAllowed` is open on it. Otherwise it ends the
/// process as `MayWait` does, or logs and returns false where checks are off; the caller then does the work anyway,
/// as the frame needs it. Such work is asked for with `FrameDecodes::WantWork` while the frame is gathered.
bool MayWorkSlowly(const char* work);
/// Whether `MayWorkSlowly` would let slow work run here, asking only: for work that is left to a frame's work where
/// not.
bool SlowWorkAllowedHere();

/// Open on a thread for as long as it lives: slow work done there under a scene's lock is meant, as in the last
/// gathering of a frame that edits kept unsettled, which does everything there and then.
class SlowWorkAllowed {
public:
    /// Whether one is open on the calling thread: a frame gathered under it and composed on another thread, as an
    /// export's is, opens one there too.
    static bool OpenHere();

    SlowWorkAllowed();
    ~SlowWorkAllowed();
    SlowWorkAllowed(const SlowWorkAllowed&) = delete;
    SlowWorkAllowed& operator=(const SlowWorkAllowed&) = delete;
};

} // namespace scene_waits

/// Open on the thread that composes a frame under its hold of a scene's lock: the composer asks between the clips it
/// draws whether another thread waits for the lock, such as an edit on the window's thread, so that a waiter waits at
/// most for one clip's drawing. The first `kMostTimes` that a frame gives way, it stops (`ShouldStop`): whoever opened
/// it then lets go of the lock, lets the waiter in (`SceneLock::LetWaitersIn`), and gathers and composes the frame
/// again from the clips as they are then. After that it no longer starts again, so that steady edits cannot starve
/// playback: it pauses between clips instead (`Pause`), letting the waiter in under its own hold, and draws on from the
/// clips that it finds again in the scene, a frame that may mix the draft before and after the edit (a monitor's frame
/// is drawn again after it, and a still drawn again in its place). It never gives way where the thread holds the lock
/// more than once, as letting go of its own hold would then let no one in. Opened again inside, the inner one rules
/// until it closes.
class FrameGivesWay {
public:
    static constexpr int kMostTimes = 8;

    /// A null lock composes the frame to its end; `timesGivenWay` is how often the frame was begun again for a
    /// waiter before, and from `kMostTimes` on the frame pauses rather than stops.
    FrameGivesWay(SceneLock* lock, int timesGivenWay);
    ~FrameGivesWay();
    FrameGivesWay(const FrameGivesWay&) = delete;
    FrameGivesWay& operator=(const FrameGivesWay&) = delete;

    /// Asked by the composer on its thread between clips: true when the frame is to stop, and from then on until the
    /// one open closes.
    static bool ShouldStop();
    /// Whether the frame open on this thread has been stopped, without asking again.
    static bool Stopping();
    /// Asked by the composer between clips where it can find the clips it has still to draw again in their scene:
    /// when the frame pauses and another thread waits, lets that thread in and takes the lock again. True when it
    /// did, and the clips still to draw are to be found again before they are drawn. A clip that the waiter changed
    /// may need work that was not done ahead, such as effects of other settings: from then on the frame does it as it
    /// draws the clip (see `scene_waits::SlowWorkAllowed`).
    static bool Pause();
    /// Told by the composer of a clip that it did not find again after a pause and left out.
    static void ClipWent();
    /// Whether the frame open on this thread has paused, or left out a clip that went meanwhile.
    static bool HasPaused();
    static bool HasLostClips();
    /// How many times the frame open on this thread has paused so far: a composer that drew something that may pause
    /// inside, such as a template's scene, knows by it whether its own clips are to be found again.
    static int TimesPaused();

    /// Whether the frame was stopped: what it drew is to be thrown away.
    bool Stopped() const { return m_stopped; }
    /// Whether the frame paused for a waiter, which may have changed the draft under the frame: a preview that
    /// shows it is to be drawn again.
    bool Paused() const { return m_timesPaused > 0; }
    /// Whether a clip of the frame went while it paused, and it was drawn without it.
    bool LostClips() const { return m_lostClips; }

private:
    SceneLock* m_lock;
    bool m_pauses;
    bool m_stopped = false;
    int m_timesPaused = 0;
    bool m_lostClips = false;
    std::optional<scene_waits::SlowWorkAllowed> m_workLeft;
    FrameGivesWay* m_outer;
};

/// The scene's lock to give way with, where a frame is composed under one; none under any other lock.
inline SceneLock* GivingWayLock(SceneLock& lock)
{
    return &lock;
}
template <typename Lock>
SceneLock* GivingWayLock(Lock& /*lock*/)
{
    return nullptr;
}
