#pragma once

#include "clipmodel/ResourceType.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace U7NetWorkResourceUtil {

/// Asks the cloud service for the address of a resource, through `MediaFetcher`; empty when it gives none. Blocks the
/// calling thread, unless a batch of the thread knows the answer.
QString GetNetworkResourceFromId(ResourceType type, ResourceSubType subType, int resourceId, const QString& token);

/// A resource that a draft names by its id alone.
struct Lookup {
    ResourceType type;
    ResourceSubType subType;
    int resourceId;
};

/// What a batch has learnt of the service.
struct LookupAnswers {
    /// By (is a generated voice, id): voices and materials are numbered separately.
    std::map<std::pair<bool, int>, QString> addresses;
    bool unreachable = false;

    /// Whether a batch that begins with these answers still asks the service for the resource.
    bool LeftToAsk(const Lookup& lookup) const;
};

/// Asks for each resource in turn, as a batch does while a draft loads: each once, and none once the service has
/// proved unreachable. Blocks the calling thread, which is not the GUI thread, for each answer. Begins with what an
/// earlier ask of the same open learnt (`known`), which is not asked again, and which the answers hold too.
LookupAnswers AskAhead(const std::vector<Lookup>& lookups, const QString& token, LookupAnswers known = {});

/// While one lives, its thread asks for each resource once, and for nothing more once the service has proved
/// unreachable: a draft opens after one time-out, not after one per clip.
class LookupBatch {
public:
    LookupBatch();
    /// Begins with what was asked ahead on another thread and asks nothing more: a resource that the answers do not
    /// name has no address.
    explicit LookupBatch(LookupAnswers ahead);
    LookupBatch(const LookupBatch&) = delete;
    LookupBatch& operator=(const LookupBatch&) = delete;
    ~LookupBatch();

private:
    friend QString GetNetworkResourceFromId(ResourceType, ResourceSubType, int, const QString&);
    friend LookupAnswers AskAhead(const std::vector<Lookup>&, const QString&, LookupAnswers);

    LookupAnswers m_answers;
    bool m_askedAhead = false;
};

} // namespace U7NetWorkResourceUtil
