#pragma once

#include "PlatformPaths.h"

#include <mutex>
#include <utility>

/// Gives a registry its process-wide instance, which reads the plug-in folders beside the program.
template <class Registry>
class PluginSingleton {
public:
    static Registry* GetInstance()
    {
        const std::lock_guard lock(s_instanceMutex);
        if (!s_instance)
            s_instance = new Registry(platform::ProgramFolder());
        return s_instance;
    }

    /// For engine teardown, when no other thread uses the registry any more.
    static void ReleaseInstance()
    {
        const std::lock_guard lock(s_instanceMutex);
        delete std::exchange(s_instance, nullptr);
    }

private:
    // A plain pointer, because teardown may run after the static objects are gone.
    static inline Registry* s_instance = nullptr;
    static inline std::mutex s_instanceMutex;
};
