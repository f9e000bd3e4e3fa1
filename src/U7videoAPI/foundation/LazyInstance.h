#pragma once

#include <mutex>
#include <utility>

/// Holds a process-wide service that is made on first use, from any thread, and ended by engine teardown.
/// It never deletes the service by itself: at exit, what the service needs may be gone already.
template <class Service>
class LazyInstance {
public:
    /// `create` gives a new Service.
    Service& Get(auto create)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_service)
            m_service = create();
        return *m_service;
    }
    Service& Get()
    {
        return Get([] { return new Service; });
    }

    /// Null when the service has not been made, or has been ended.
    Service* Find()
    {
        const std::lock_guard lock(m_mutex);
        return m_service;
    }

    /// Only when no other thread uses the service any more.
    void Release()
    {
        std::unique_lock lock(m_mutex);
        Service* service = std::exchange(m_service, nullptr);
        lock.unlock();
        delete service;
    }

private:
    std::mutex m_mutex;
    Service* m_service = nullptr;
};
