#pragma once

#include "foundation/FileStamp.h"

#include <QCache>
#include <QString>

#include <mutex>
#include <optional>

/// The caches of what media files hold, so that a draft's close empties them all at once (`ForgetAll`): the next
/// draft names other files, and what the last one learnt of its own would only take room. Any thread.
class StampedCacheBase {
public:
    /// Empties every cache that lives.
    static void ForgetAll();

protected:
    StampedCacheBase() = default;
    ~StampedCacheBase() = default;
    Q_DISABLE_COPY_MOVE(StampedCacheBase)

    /// By the whole cache, once it is made and before it goes, so that `ForgetAll` never meets half of one.
    void Register();
    void Unregister();

    virtual void Forget() = 0;
};

/// What was learnt of one version of each file, told by its stamp: a draft names the same few files in hundreds of
/// clips, and each clip would otherwise open and read its file again. What is kept for a file that has changed since
/// is not given. Bounded: the least recently used go first. Any thread; the answer is learnt outside the lock.
template <typename Value>
class StampedCache final : public StampedCacheBase {
public:
    /// As many as a large draft's open looks into ahead: what it learnt must still be there when the clips are made.
    static constexpr int kRememberedFiles = 4096;

    StampedCache() { Register(); }
    // Emptied under the lock too, at exit: the pool threads that filled it were joined in a way that the thread
    // checker cannot see.
    ~StampedCache()
    {
        Unregister();
        const std::lock_guard lock(m_mutex);
        m_known.clear();
    }
    Q_DISABLE_COPY_MOVE(StampedCache)

    /// What was kept under `key` for the version of its file that `stamp` tells; nothing when that was another.
    std::optional<Value> Find(const QString& key, const FileStamp& stamp) const
    {
        const std::lock_guard lock(m_mutex);
        const Known* known = m_known.object(key);
        // Spelt out: for a `Value` that is itself optional, `std::optional(value)` would be that very type.
        if (!known || known->stamp != stamp)
            return std::nullopt;
        return std::optional<Value>(std::in_place, known->value);
    }
    void Insert(const QString& key, const FileStamp& stamp, const Value& value)
    {
        const std::lock_guard lock(m_mutex);
        m_known.insert(key, new Known{stamp, value});
    }

private:
    struct Known {
        FileStamp stamp;
        Value value;
    };

    void Forget() override
    {
        const std::lock_guard lock(m_mutex);
        m_known.clear();
    }

    mutable std::mutex m_mutex;
    /// `object` marks an entry as used, hence mutable.
    mutable QCache<QString, Known> m_known{kRememberedFiles};
};
