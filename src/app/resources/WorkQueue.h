#pragma once

#include <QPointer>
#include <QThreadPool>

/// Runs work off the GUI thread, in the order given, and hands each result back to it.
/// Its end drops the work that has not begun and waits for the rest.
class WorkQueue : public QObject {
public:
    WorkQueue(int threads, QObject* parent) : QObject(parent) { m_pool.setMaxThreadCount(threads); }
    ~WorkQueue() override
    {
        DropWaiting();
        m_pool.waitForDone();
    }

    void Run(std::function<void()> work) { m_pool.start(std::move(work)); }

    /// `done` gets what `work` returns, unless `context` is gone by then.
    template <class Work, class Done>
    void Run(QObject* context, Work work, Done done)
    {
        m_pool.start([this, alive = QPointer(context), work, done] {
            const auto deliver = [alive, done, result = work()] {
                if (alive)
                    done(result);
            };
            QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
        });
    }

    void DropWaiting() { m_pool.clear(); }

private:
    QThreadPool m_pool;
};
