#include "clipmodel/U7NetWorkResourceUtil.h"

#include "clipmodel/MediaFetcher.h"

namespace U7NetWorkResourceUtil {

namespace {

/// The outermost batch of this thread.
thread_local LookupBatch* t_batch = nullptr;

} // namespace

QString GetNetworkResourceFromId(ResourceType type, ResourceSubType subType, int resourceId, const QString& token)
{
    if (resourceId < 0)
        return {};
    const bool isVoice = type == ResourceType::Audio &&
                         (subType == ResourceSubType::AiGenerated || subType == ResourceSubType::AiVoiceFromText);
    LookupBatch ownBatch; // Counts only when the caller has none.
    LookupBatch& batch = *t_batch;
    const auto [known, isNew] = batch.m_addresses.try_emplace({isVoice, resourceId});
    if (isNew && !batch.m_unreachable) {
        const auto address = MediaFetcher::Current().askAddress(isVoice, resourceId, token);
        batch.m_unreachable = !address;
        known->second = address.value_or(QString());
    }
    return known->second;
}

LookupBatch::LookupBatch()
{
    if (!t_batch)
        t_batch = this;
}

LookupBatch::~LookupBatch()
{
    if (t_batch == this)
        t_batch = nullptr;
}

} // namespace U7NetWorkResourceUtil
