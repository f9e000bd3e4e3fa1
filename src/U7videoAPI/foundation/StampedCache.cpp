/*
 * Keeps a locked list of the living caches and empties them through it. `ForgetAll` holds the
 * list's lock throughout and calls `Forget` inside it, so `Unregister` waits until it is done, and
 * a `Forget` must not register or unregister a cache.
 */
#include "foundation/StampedCache.h"

#include <algorithm>
#include <vector>

namespace {

struct Caches {
    std::mutex mutex;
    std::vector<StampedCacheBase*> living;
};

/// Made before the first cache, so it outlives them all.
Caches& AllCaches()
{
    static Caches caches;
    return caches;
}

} // namespace

void StampedCacheBase::Register()
{
    Caches& caches = AllCaches();
    const std::lock_guard lock(caches.mutex);
    caches.living.push_back(this);
}

void StampedCacheBase::Unregister()
{
    Caches& caches = AllCaches();
    const std::lock_guard lock(caches.mutex);
    std::erase(caches.living, this);
}

void StampedCacheBase::ForgetAll()
{
    Caches& caches = AllCaches();
    const std::lock_guard lock(caches.mutex);
    for (StampedCacheBase* cache : caches.living)
        cache->Forget();
}
