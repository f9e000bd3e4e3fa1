#pragma once

#include "foundation/WorkQueue.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

/// The blocking calls of the cloud client that one owner (a page) makes, run one after another on a worker of its own
/// in the order they are asked for, so that the GUI thread never waits for the service and no slot of the page runs
/// inside a wait. What a call returns is handed to its continuation on the owner's thread, unless the owner is gone by
/// then. A call takes its values (a token among them) from its caller, as what may offer a login runs on the GUI
/// thread only; it answers through the client's signals as before, and those answers come before its continuation.
///
/// A member of its owner, made and used on the owner's thread. Its end does not wait for a service that never
/// answers: the running call ends at once as a failure, and the calls that have not begun are dropped.
class CloudWaits {
public:
    explicit CloudWaits(QObject* owner) : m_owner(owner), m_queue(std::make_unique<WorkQueue>(1)) {}
    ~CloudWaits()
    {
        m_queue->DropWaiting();
        m_queue->AbortRunningWaits();
    }
    Q_DISABLE_COPY_MOVE(CloudWaits)

    /// `then` takes what `call` returns.
    template <class Call, class Then>
    void Run(Call call, Then then)
    {
        ++*m_out;
        m_queue->Run(
            m_owner,
            [out = m_out, call = std::move(call)] {
                const Ending ending(*out);
                return call();
            },
            std::move(then));
    }
    /// For a call that answers only through the client's signals.
    void Run(std::function<void()> call)
    {
        ++*m_out;
        m_queue->Run([out = m_out, call = std::move(call)] {
            const Ending ending(*out);
            call();
        });
    }
    /// A call has been asked for and has not returned yet: a poll that comes now is skipped, so that a service that
    /// does not answer meets one request of the owner at a time, not a growing queue of them.
    bool Busy() const { return *m_out > 0; }

private:
    /// Counts a call out until it has returned, whichever way.
    struct Ending {
        explicit Ending(std::atomic<int>& out) : out(out) {}
        ~Ending() { --out; }
        Q_DISABLE_COPY_MOVE(Ending)
        std::atomic<int>& out;
    };

    QObject* m_owner;
    std::unique_ptr<WorkQueue> m_queue;
    /// Shared with the calls, which may end after the owner.
    std::shared_ptr<std::atomic<int>> m_out = std::make_shared<std::atomic<int>>(0);
};
