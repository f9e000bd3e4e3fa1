#include "foundation/SceneLock.h"

#include "PlatformSystem.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <utility>

namespace {

/// The scene locks that this thread holds, each hold counted.
thread_local int t_sceneHolds = 0;
/// How many `SlowWorkAllowed` are open on this thread.
thread_local int t_slowWorkAllowed = 0;
/// What this thread is to do once it holds no scene's lock: the ends of threads first, in the order they came, as what
/// else was put off may be what those threads still use.
thread_local std::deque<std::function<void()>> t_threadEnds;
thread_local std::deque<std::function<void()>> t_afterHolds;
/// Whether this thread is running what was put off, which then goes on with what that puts off in turn.
thread_local bool t_runningAfterHolds = false;

/// -1 when the tests leave the answer to the build and the environment, else 0 or 1.
std::atomic<int> s_checksForTests = -1;
/// The innermost `FrameGivesWay` open on this thread.
thread_local FrameGivesWay* t_givingWay = nullptr;

void RunAfterHolds()
{
    // What was put off until this thread holds no scene may itself take one and put off more, which runs in turn. Each
    // is taken from its queue before it runs, so that what it puts off finds its place.
    t_runningAfterHolds = true;
    while (t_sceneHolds == 0 && (!t_threadEnds.empty() || !t_afterHolds.empty())) {
        auto& queue = t_threadEnds.empty() ? t_afterHolds : t_threadEnds;
        const std::function<void()> work = std::move(queue.front());
        queue.pop_front();
        // It runs where a lock is let go of, often in a destructor, and what comes after it must run too.
        try {
            work();
        } catch (const std::exception& error) {
            qWarning("SceneLock: work put off until the scene was let go of failed: %s", error.what());
        } catch (...) {
            qWarning("SceneLock: work put off until the scene was let go of failed");
        }
    }
    t_runningAfterHolds = false;
}

} // namespace

void SceneLock::lock()
{
    // The holder takes it again at once; only another thread finds it taken and waits.
    if (!m_mutex.try_lock()) {
        m_waiters.fetch_add(1, std::memory_order_relaxed);
        Changed();
        m_mutex.lock();
        m_waiters.fetch_sub(1, std::memory_order_relaxed);
    }
    Took();
}

bool SceneLock::try_lock()
{
    if (!m_mutex.try_lock())
        return false;
    Took();
    return true;
}

void SceneLock::Took()
{
    if (m_holds++ == 0) {
        const std::thread::id self = std::this_thread::get_id();
        m_holder.store(self, std::memory_order_relaxed);
        if (std::exchange(m_lastHolder, self) != self)
            m_turns.fetch_add(1, std::memory_order_relaxed);
        Changed();
    }
    ++t_sceneHolds;
}

void SceneLock::unlock()
{
    const bool lastOfThread = --t_sceneHolds == 0;
    if (--m_holds == 0) {
        m_holder.store(std::thread::id(), std::memory_order_relaxed);
        // Told while it is still held: once another thread can take it, that one may end it, and this one is to touch
        // nothing of it.
        Changed();
    }
    m_mutex.unlock();
    if (lastOfThread && !t_runningAfterHolds)
        RunAfterHolds();
}

bool SceneLock::AnyHeldByThisThread()
{
    return t_sceneHolds > 0;
}

bool SceneLock::Busy() const
{
    return OthersWait() || m_holder.load(std::memory_order_relaxed) != std::thread::id();
}

void SceneLock::Changed() const
{
    // Either the sleeper, counted in before it looks, sees this change, or this sees the sleeper counted in: then the
    // change is told under the sleeper's mutex, which it holds from its look until it sleeps.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_lettingIn.load(std::memory_order_relaxed) == 0)
        return;
    {
        const std::scoped_lock lock(m_changeMutex);
        ++m_changes;
    }
    m_change.notify_all();
}

void SceneLock::WaitForChange(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until) const
{
    m_change.wait_until(lock, until);
}

namespace {

/// Counts the calling thread in among those that sleep until a lock changes hands, for as long as it lives, and
/// holds the mutex that they sleep on.
class LettingIn {
public:
    LettingIn(std::atomic<int>& count, std::mutex& mutex) : m_count(count)
    {
        m_count.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_lock = std::unique_lock(mutex);
    }
    ~LettingIn()
    {
        m_lock.unlock();
        m_count.fetch_sub(1, std::memory_order_relaxed);
    }
    LettingIn(const LettingIn&) = delete;
    LettingIn& operator=(const LettingIn&) = delete;

    std::unique_lock<std::mutex>& Lock() { return m_lock; }

private:
    std::atomic<int>& m_count;
    std::unique_lock<std::mutex> m_lock;
};

} // namespace

void SceneLock::LetWaitersIn(std::chrono::milliseconds longest) const
{
    const auto deadline = std::chrono::steady_clock::now() + longest;
    LettingIn sleeping(m_lettingIn, m_changeMutex);
    // A waiter woken by the release counts itself out once it holds the lock.
    while (OthersWait() && m_holder.load(std::memory_order_relaxed) == std::thread::id() &&
           std::chrono::steady_clock::now() < deadline)
        WaitForChange(sleeping.Lock(), deadline);
}

void SceneLock::LetWaitersInBetween()
{
    // As `unlock`, but what was put off waits for the end of the hold.
    --t_sceneHolds;
    m_holds = 0;
    m_holder.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
    Changed();
    LetWaitersIn();
    // A waiter often takes the lock a few times in a row, as an edit that changes the draft and then reads what it
    // made: each hold that follows closely gets in before the frame draws on, rather than wait for its next clip.
    constexpr auto kQuiet = std::chrono::milliseconds(2);
    constexpr auto kLongest = std::chrono::milliseconds(100);
    {
        LettingIn sleeping(m_lettingIn, m_changeMutex);
        const auto began = std::chrono::steady_clock::now();
        const auto end = began + kLongest;
        // A hold may have come and gone before this thread woke to look: each change counts as a hold.
        std::uint64_t seen = m_changes;
        for (auto now = began, quietSince = began; now < end; now = std::chrono::steady_clock::now()) {
            const bool busy = Busy();
            const bool changed = std::exchange(seen, m_changes) != m_changes;
            if (busy || changed)
                quietSince = now;
            else if (now - quietSince >= kQuiet)
                break;
            WaitForChange(sleeping.Lock(), busy ? end : std::min(end, quietSince + kQuiet));
        }
    }
    lock();
}

FrameGivesWay::FrameGivesWay(SceneLock* lock, int timesGivenWay)
    : m_lock(lock && lock->HoldsOfThisThread() == 1 ? lock : nullptr),
      m_pauses(timesGivenWay >= kMostTimes),
      m_outer(t_givingWay)
{
    t_givingWay = this;
}

FrameGivesWay::~FrameGivesWay()
{
    t_givingWay = m_outer;
}

bool FrameGivesWay::ShouldStop()
{
    FrameGivesWay* frame = t_givingWay;
    if (!frame || !frame->m_lock || frame->m_pauses)
        return false;
    frame->m_stopped = frame->m_stopped || frame->m_lock->OthersWait();
    return frame->m_stopped;
}

bool FrameGivesWay::Stopping()
{
    return t_givingWay && t_givingWay->m_stopped;
}

bool FrameGivesWay::Pause()
{
    FrameGivesWay* frame = t_givingWay;
    // A hold taken again meanwhile, as a nested frame may, would let no one in.
    if (!frame || !frame->m_lock || !frame->m_pauses || !frame->m_lock->OthersWait() ||
        frame->m_lock->HoldsOfThisThread() != 1)
        return false;
    frame->m_lock->LetWaitersInBetween();
    ++frame->m_timesPaused;
    if (!frame->m_workLeft)
        frame->m_workLeft.emplace();
    return true;
}

void FrameGivesWay::ClipWent()
{
    if (t_givingWay)
        t_givingWay->m_lostClips = true;
}

bool FrameGivesWay::HasPaused()
{
    return TimesPaused() > 0;
}

int FrameGivesWay::TimesPaused()
{
    return t_givingWay ? t_givingWay->m_timesPaused : 0;
}

bool FrameGivesWay::HasLostClips()
{
    return t_givingWay && t_givingWay->m_lostClips;
}

namespace scene_waits {

bool ChecksSceneWaits()
{
    if (const int forTests = s_checksForTests.load(); forTests >= 0)
        return forTests != 0;
#ifdef NDEBUG
    static const bool checks = [] {
        const QByteArray value = qgetenv("VELDRA_CHECK_SCENE_WAITS");
        return !value.isEmpty() && value != "0";
    }();
    return checks;
#else
    return true;
#endif
}

void SetChecksSceneWaitsForTests(std::optional<bool> checks)
{
    s_checksForTests = checks ? int{*checks} : -1;
}

namespace {

bool Refuse(const QString& message)
{
    if (ChecksSceneWaits()) {
        std::fprintf(stderr, "%s", qPrintable(message));
        std::fflush(stderr);
        std::abort();
    }
    qWarning().noquote() << message;
    return false;
}

} // namespace

bool MayWait(const char* threads, const char* call)
{
    if (!SceneLock::AnyHeldByThisThread())
        return true;
    return Refuse(
        QStringLiteral("%1 waits for %2 while this thread holds a scene's lock, which they may be waiting for. "
                       "The calling thread is in:\n%3")
            .arg(QString::fromUtf8(call), QString::fromUtf8(threads), platform::CallStackText()));
}

bool MayWorkSlowly(const char* work)
{
    if (SlowWorkAllowedHere())
        return true;
    return Refuse(QStringLiteral("%1 runs while this thread holds a scene's lock, which an edit on the window's thread "
                                 "may be waiting for. The calling thread is in:\n%2")
                      .arg(QString::fromUtf8(work), platform::CallStackText()));
}

bool SlowWorkAllowedHere()
{
    return !SceneLock::AnyHeldByThisThread() || t_slowWorkAllowed > 0;
}

bool SlowWorkAllowed::OpenHere()
{
    return t_slowWorkAllowed > 0;
}

SlowWorkAllowed::SlowWorkAllowed()
{
    ++t_slowWorkAllowed;
}

SlowWorkAllowed::~SlowWorkAllowed()
{
    --t_slowWorkAllowed;
}

void AfterHolds(std::function<void()> work)
{
    if (!SceneLock::AnyHeldByThisThread())
        return work();
    t_afterHolds.push_back(std::move(work));
}

void EndThreadAfterHolds(std::function<void()> end)
{
    if (!SceneLock::AnyHeldByThisThread())
        return end();
    t_threadEnds.push_back(std::move(end));
}

} // namespace scene_waits
