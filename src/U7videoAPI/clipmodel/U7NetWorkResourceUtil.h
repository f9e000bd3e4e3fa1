#pragma once

#include "clipmodel/ResourceType.h"

#include <QString>

#include <map>
#include <utility>

namespace U7NetWorkResourceUtil {

/// Asks the cloud service for the address of a resource, through `MediaFetcher`; empty when it gives none. Blocks the
/// calling thread.
QString GetNetworkResourceFromId(ResourceType type, ResourceSubType subType, int resourceId, const QString& token);

/// While one lives, its thread asks for each resource once, and for nothing more once the service has proved
/// unreachable: a draft opens after one time-out, not after one per clip.
class LookupBatch {
public:
    LookupBatch();
    LookupBatch(const LookupBatch&) = delete;
    LookupBatch& operator=(const LookupBatch&) = delete;
    ~LookupBatch();

private:
    friend QString GetNetworkResourceFromId(ResourceType, ResourceSubType, int, const QString&);

    /// By (is a generated voice, id): voices and materials are numbered separately.
    std::map<std::pair<bool, int>, QString> m_addresses;
    bool m_unreachable = false;
};

} // namespace U7NetWorkResourceUtil
