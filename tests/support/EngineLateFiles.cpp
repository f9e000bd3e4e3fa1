/*
 * Makes a library file arrive too late by shortening the cache's wait, which is one setting for
 * the whole process, and by having the service hold its answer.
 */
#include "support/EngineLateFiles.h"

#include "clipmodel/CloudMediaManager.h"

#include <QFileInfo>

namespace test {

ShortCacheWait::ShortCacheWait(std::chrono::milliseconds wait) : m_before(CloudMediaManager::LongestWait())
{
    CloudMediaManager::SetLongestWait(wait);
}

ShortCacheWait::~ShortCacheWait()
{
    CloudMediaManager::SetLongestWait(m_before);
}

// Members are initialised in the order of their declaration, and `material` needs both `service`
// and `path` before it.
LateLibraryFile::LateLibraryFile(ResourceType type, const QString& file, const QString& label)
    : path("/files/" + QFileInfo(file).fileName()),
      material(type, service.ServeFile(path, file), label, ResourceSubType::Network, 7)
{
    service.Script(path, {.hold = true});
}

} // namespace test
