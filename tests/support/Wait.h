#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

namespace test {

/// Runs the event loop until the condition holds. False when it never does.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit = std::chrono::seconds(30));

/// Runs the event loop for a while, to show that something does not happen.
void RunEventsFor(std::chrono::milliseconds duration);

/// Runs `work` on a thread of its own, as the application runs a call that waits for the network, while this thread's
/// events go on (an answer queued to an object of this thread arrives meanwhile). Returns when the work has ended,
/// with what it returned; a test fails when it runs longer than `limit`, which it is then let to finish.
void OnWorker(const std::function<void()>& work, std::chrono::milliseconds limit = std::chrono::minutes(4));

template <typename Work>
    requires(!std::is_void_v<std::invoke_result_t<Work&>>)
std::invoke_result_t<Work&> OnWorker(Work work, std::chrono::milliseconds limit = std::chrono::minutes(4))
{
    std::optional<std::invoke_result_t<Work&>> result;
    OnWorker(std::function<void()>([&] { result.emplace(work()); }), limit);
    return std::move(*result);
}

/// Marks, for as long as it lives, a wait of the test's own on the thread that makes it: a question to the stand-in
/// service, a program that makes media, the pause between two looks at a condition. A heartbeat of that thread does not
/// count it as the product's: on a busy machine the other program may take long to answer.
class TestsOwnWait {
public:
    TestsOwnWait();
    ~TestsOwnWait();
    Q_DISABLE_COPY_MOVE(TestsOwnWait)

private:
    QElapsedTimer m_since;
    bool m_outermost;
    qint64 m_waitedAtStartNs;
};

/// The time since it was made, or restarted, that the thread which made it was held up: by a wait, a sleep or work of
/// the product's, but not by waiting for a processor while the machine ran other threads, nor by the test's own waits
/// (TestsOwnWait). So a busy machine does not make a thread that never waits look held up. The kernel's scheduler tells
/// the time a thread waited for a processor. For a call that must end well within some limit, however busy the machine.
class HeldUpTime {
public:
    HeldUpTime();

    std::chrono::milliseconds Elapsed() const;
    /// Starts again, and returns the time until now.
    std::chrono::milliseconds Restart();

private:
    QElapsedTimer m_since;
    QByteArray m_schedulerFile;
    qint64 m_waitedAtStartNs;
    const std::atomic<qint64>* m_ownWaitsNs;
    qint64 m_ownWaitsAtStartNs;
};

/// How long `act` took, by the wall clock, whatever held it up.
std::chrono::milliseconds TimeOf(const std::function<void()>& act);

/// A timer of the thread that makes it, beating at its period from the start, and the longest time between two beats
/// (or since the last one): a GUI thread that never waits inside a call beats at about its period, one that is held
/// up by a wait shows it in the longest gap, and one that waits in a nested event loop beats inside that loop.
/// A gap counts only the time that the thread was held up (HeldUpTime).
class Heartbeat {
public:
    explicit Heartbeat(std::chrono::milliseconds period = std::chrono::milliseconds(20));
    Q_DISABLE_COPY_MOVE(Heartbeat)

    std::chrono::milliseconds LongestGap() const;
    int Beats() const { return m_beats; }
    /// The beats that came inside an event loop that was not running when the heartbeat was made.
    int NestedBeats() const { return m_nestedBeats; }

private:
    QTimer m_timer;
    HeldUpTime m_sinceLast;
    std::chrono::milliseconds m_longest{};
    int m_beats = 0;
    int m_nestedBeats = 0;
    int m_loopLevel;
};

} // namespace test
