/*
 * Keeps one holder and a queue of waiting submissions under one lock, and posts a submission to
 * its task's event loop when that task gets the turn.
 */
#include "foundation/SubmitTurn.h"

void SubmitTurn::Take(QObject* task, std::function<void()> submit)
{
    const std::scoped_lock lock(m_mutex);
    if (m_holder) {
        m_waiting.emplace_back(task, std::move(submit));
        return;
    }
    m_holder = task;
    Run(task, std::move(submit));
}

void SubmitTurn::Release(const QObject* task)
{
    const std::scoped_lock lock(m_mutex);
    // Comes before the holder check, so that a task that ends while it waits leaves no entry
    // behind to be given the turn later.
    std::erase_if(m_waiting, [task](const auto& waiting) { return waiting.first == task; });
    if (m_holder != task)
        return;
    m_holder = nullptr;
    if (m_waiting.empty())
        return;
    auto [next, submit] = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_holder = next;
    Run(next, std::move(submit));
}

void SubmitTurn::Run(QObject* task, std::function<void()> submit)
{
    // Queued, so that the submission never runs under the lock or inside the caller's own answer.
    QMetaObject::invokeMethod(task, std::move(submit), Qt::QueuedConnection);
}
