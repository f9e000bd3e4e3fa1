#pragma once

#include "PlatformPaths.h"
#include "foundation/LazyInstance.h"

/// Gives a registry its process-wide instance, which reads the plug-in folders beside the program.
template <class Registry>
class PluginSingleton {
public:
    static Registry* GetInstance()
    {
        return &s_instance.Get([] { return new Registry(platform::ProgramFolder()); });
    }

    /// For engine teardown, when no other thread uses the registry any more.
    static void ReleaseInstance() { s_instance.Release(); }

private:
    static inline LazyInstance<Registry> s_instance;
};
