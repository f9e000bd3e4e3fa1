#pragma once

#include "render/U7GpuHandle.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class IU7ShaderCatalog;

/// The text of one program, ready for a shader catalog. With neither stage there is nothing to compile.
struct ProgramSource {
    QString fragment;
    QString vertex;
    std::vector<std::string> slotNames; ///< the plug-in's own scalar and vector uniforms, in text order
};

/// Compiled programs per shader catalog, which owns them. A failure to compile is remembered like a success, so a
/// broken shader is compiled and reported once; a source that is empty is asked for again on the next request.
/// Safe to call from any thread.
class ProgramCache {
public:
    struct Key {
        QString name;
        int pass = 0;
        friend bool operator<(const Key& a, const Key& b)
        {
            return std::tie(a.name, a.pass) < std::tie(b.name, b.pass);
        }
    };

    /// `failureText` starts the warning about a program that does not compile.
    explicit ProgramCache(QString failureText) : m_failureText(std::move(failureText)) {}

    /// Compiles on the first request, so call it on the thread that owns the catalog's device.
    U7GpuHandle Get(IU7ShaderCatalog& catalog, const Key& key, const std::function<ProgramSource()>& loadSource);
    /// Empty until the program has been compiled.
    std::vector<std::string> SlotNames(const Key& key) const;
    /// Forgets the programs of one catalog, or of all when it is null.
    void Forget(const IU7ShaderCatalog* catalog);

private:
    struct Entry {
        U7GpuHandle program;
        std::vector<std::string> slotNames;
    };

    const QString m_failureText;
    mutable std::mutex m_mutex;
    std::map<const IU7ShaderCatalog*, std::map<Key, Entry>> m_programs;
};
