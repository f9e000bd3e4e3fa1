#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

/// The lock of one draft's tree of scenes (a sub-scene uses its root's): recursive, and it knows which thread holds
/// it and how many times, so that code anywhere can ask whether the calling thread holds a scene before it waits for
/// another thread. It is used as any standard lock is (`const std::scoped_lock lock(scene.Mutex());`).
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

private:
    void Took();

    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_holder{};
    /// Written and read only by the holder.
    int m_holds = 0;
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

/// Open on a thread for as long as it lives: slow work done there under a scene's lock is meant, as in the last
/// gathering of a frame that edits kept unsettled, which does everything there and then.
class SlowWorkAllowed {
public:
    SlowWorkAllowed();
    ~SlowWorkAllowed();
    SlowWorkAllowed(const SlowWorkAllowed&) = delete;
    SlowWorkAllowed& operator=(const SlowWorkAllowed&) = delete;
};

} // namespace scene_waits
