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

    /// Replaces the instance by one that reads the plug-in folders of `programDir`. No other thread may be using it.
    static void OpenInstance(const QString& programDir)
    {
        s_instance.Release();
        s_instance.Get([&] { return new Registry(programDir); });
    }

    /// For engine teardown, when no other thread uses the registry any more.
    static void ReleaseInstance() { s_instance.Release(); }

private:
    static inline LazyInstance<Registry> s_instance;
};
