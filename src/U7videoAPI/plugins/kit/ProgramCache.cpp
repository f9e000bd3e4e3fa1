/*
 * Looks programs up by catalog and key, and loads and compiles one on its first request. The entry
 * also keeps the slot names of its source, which SlotNames reads later without a catalog.
 */
#include "plugins/kit/ProgramCache.h"

#include "render/IU7ShaderCatalog.h"

#include <QtDebug>

U7GpuHandle ProgramCache::Get(IU7ShaderCatalog& catalog, const Key& key,
                              const std::function<ProgramSource()>& loadSource)
{
    // Held through loading and compiling, so no key is compiled twice at once. `loadSource` must
    // not call this cache, as the mutex is not recursive.
    const std::lock_guard lock(m_mutex);
    const auto [position, isNew] = m_programs[&catalog].try_emplace(key);
    Entry& entry = position->second;
    if (!isNew)
        return entry.program;

    ProgramSource source = loadSource();
    if (source.fragment.isEmpty() && source.vertex.isEmpty()) {
        // A shader file that is missing or empty now may be there on the next request.
        m_programs[&catalog].erase(position);
        return {};
    }
    entry.program = catalog.CompilePluginProgram(source.fragment, source.vertex);
    entry.slotNames = std::move(source.slotNames);
    if (!entry.program)
        qWarning("%s for '%s'", qUtf8Printable(m_failureText), qUtf8Printable(key.name));
    return entry.program;
}

std::vector<std::string> ProgramCache::SlotNames(const Key& key) const
{
    const std::lock_guard lock(m_mutex);
    for (const auto& [catalog, entries] : m_programs) {
        if (const auto found = entries.find(key); found != entries.end())
            return found->second.slotNames;
    }
    return {};
}

// Catalogs are told apart by address, so forget one before another can take its place in memory
// and receive its handles.
void ProgramCache::Forget(const IU7ShaderCatalog* catalog)
{
    const std::lock_guard lock(m_mutex);
    if (catalog)
        m_programs.erase(catalog);
    else
        m_programs.clear();
}
