#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

/// Lets the tasks that share it submit one at a time, for a service whose submit answer names neither the request nor
/// the job's source: whichever task holds the turn takes the next answer as its own. A task waits for the turn, holds
/// it until its answer came (or it ended), then hands it on. Shared across threads; each submission runs on its task's
/// own thread.
class SubmitTurn {
public:
    SubmitTurn() = default;
    Q_DISABLE_COPY_MOVE(SubmitTurn)

    /// Runs `submit` on `task`'s thread at once if the turn is free, else when the tasks before it have released it. A
    /// task deleted meanwhile never runs it.
    void Take(QObject* task, std::function<void()> submit);
    /// Hands the turn on to the task that waited longest, if `task` holds it, and forgets `task` if it waits. A task
    /// calls it when its answer has come and when it ends, so twice does no harm.
    void Release(const QObject* task);

private:
    static void Run(QObject* task, std::function<void()> submit);

    std::mutex m_mutex;
    const QObject* m_holder = nullptr;
    std::deque<std::pair<QObject*, std::function<void()>>> m_waiting;
};
