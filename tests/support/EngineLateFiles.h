#pragma once

#include "clipmodel/U7Material.h"
#include "support/CloudService.h"

#include <QString>

#include <chrono>

namespace test {

/// While it lives, the cloud cache stops waiting for a file after `wait`; afterwards it waits as long as before.
class ShortCacheWait {
public:
    explicit ShortCacheWait(std::chrono::milliseconds wait = std::chrono::milliseconds(200));
    ~ShortCacheWait();
    ShortCacheWait(const ShortCacheWait&) = delete;
    ShortCacheWait& operator=(const ShortCacheWait&) = delete;

private:
    std::chrono::milliseconds m_before;
};

/// A library medium, resource 7, whose file comes only after the cache has stopped waiting for it: while this lives
/// the cache waits 200 ms, and the service holds its answer for `file` at "/files/<its name>" until `Release`.
struct LateLibraryFile {
    LateLibraryFile(ResourceType type, const QString& file, const QString& label = "m");

    /// Lets the held file come.
    void Release() const { service.Release(path); }

    const ShortCacheWait wait;
    const CloudService service;
    const QString path;
    const U7Material material;
};

} // namespace test
