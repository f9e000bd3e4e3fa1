#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

/// Runs work on threads of its own, in the order given, and hands a result back to the thread that the queue lives on
/// (for a page, the GUI thread). Its end drops the work that has not begun, asks its threads to stop and joins them
/// once the work they run is done. Run and DropWaiting are safe from any thread.
class QThread;

class WorkQueue : public QObject {
public:
    /// At most `threads` run at once; each starts when work finds no thread free.
    explicit WorkQueue(int threads, QObject* parent = nullptr);
    ~WorkQueue() override;

    /// An exception ends only that work.
    void Run(std::function<void()> work);

    /// `done` gets what `work` returns, unless `context` is gone by then.
    template <class Work, class Done>
    void Run(QObject* context, Work work, Done done)
    {
        Run([this, alive = QPointer(context), work, done] {
            const auto deliver = [alive, done, result = work()] {
                if (alive)
                    done(result);
            };
            QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
        });
    }

    /// Drops the work that has not begun.
    void DropWaiting();
    /// Returns once no work waits or runs. Never from work of this queue.
    void WaitForIdle();
    /// Ends the event loops that running work waits in, such as that of a blocking request, which then ends as a
    /// failure at once, and says so to the waits without a loop (`RunningWaitsAborted`); later waits of that work end
    /// at once too. The work that has not begun still runs (a caller may count on each work's end), and so does work
    /// given later, waiting as usual. An owner that goes, and must not wait for a service that does not answer, drops
    /// the waiting work first, so that none of it starts unaborted on the owner's way out.
    void AbortRunningWaits();
    /// True in work of a queue since its running waits were aborted; false in any other work and off a queue's
    /// threads. A wait that runs no event loop looks at it in short slices and ends as a failure once it is true.
    static bool RunningWaitsAborted();

private:
    void Serve(const std::stop_token& stop);
    /// Starts a thread when the waiting work finds none free. Under the lock.
    void AddThreadIfNeeded();

    const std::size_t m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable_any m_arrived;
    std::condition_variable m_finished;
    std::deque<std::function<void()>> m_waiting;
    std::size_t m_idleThreads = 0;
    std::size_t m_running = 0;
    struct Running {
        QThread* thread; ///< As Qt knows it.
        std::atomic<bool>* aborted;
    };
    /// Each thread is listed only while it runs work.
    std::vector<Running> m_runningThreads;
    bool m_ending = false;
    /// Threads that have left after aborted work, to be joined.
    std::vector<std::thread::id> m_left;
    /// Last, so that the threads are joined before what they use goes.
    std::vector<std::jthread> m_threads;
};
