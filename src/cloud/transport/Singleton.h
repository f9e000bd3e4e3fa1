#pragma once

#include <atomic>
#include <mutex>

namespace cloud {

/// Holds the one instance of T, made on first use. The instance stays reachable while it is being destroyed, so that
/// listeners of its last signals can still ask for it.
template <typename T>
class Singleton {
public:
    T* Get()
    {
        if (T* instance = m_instance.load())
            return instance;
        const std::scoped_lock lock(m_mutex);
        if (!m_instance)
            m_instance = new T;
        return m_instance;
    }

    void Release()
    {
        const std::scoped_lock lock(m_mutex);
        delete m_instance.load();
        m_instance = nullptr;
    }

private:
    std::atomic<T*> m_instance = nullptr;
    std::mutex m_mutex;
};

} // namespace cloud
