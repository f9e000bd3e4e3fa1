/*
 * Settles from the path alone whether the media is local; a remote path that yields no cached file
 * leaves GetFilePath returning the original path.
 */
#include "clipmodel/U7Material.h"

#include "clipmodel/CloudMediaManager.h"
#include "foundation/U7FileUtility.h"

U7Material::U7Material(ResourceType type, const QString& path, const QString& label, ResourceSubType subType,
                       int resourceId)
    : m_type(type),
      m_subType(subType),
      m_label(label),
      m_originalPath(path),
      m_resourceId(resourceId),
      m_isLocal(U7FileUtility::IsLocalPath(path))
{
    if (!m_isLocal)
        m_localPath = CloudMediaManager::GetInstance().GetLocalFile(path);
}
