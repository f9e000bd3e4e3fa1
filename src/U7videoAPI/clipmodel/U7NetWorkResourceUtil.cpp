#include "clipmodel/U7NetWorkResourceUtil.h"

#include "clipmodel/MediaFetcher.h"

#include <QScopeGuard>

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
    LookupAnswers& batch = t_batch->m_answers;
    const auto [known, isNew] = batch.addresses.try_emplace({isVoice, resourceId});
    if (isNew && !batch.unreachable && !t_batch->m_askedAhead) {
        const auto address = MediaFetcher::Current().askAddress(isVoice, resourceId, token);
        batch.unreachable = !address;
        known->second = address.value_or(QString());
    }
    return known->second;
}

LookupAnswers AskAhead(const std::vector<Lookup>& lookups, const QString& token)
{
    // A batch of its own, also on a thread that has one already: what it learns goes to the caller.
    LookupBatch* const outer = std::exchange(t_batch, nullptr);
    const auto restore = qScopeGuard([outer] { t_batch = outer; });
    LookupBatch batch;
    for (const Lookup& lookup : lookups)
        GetNetworkResourceFromId(lookup.type, lookup.subType, lookup.resourceId, token);
    return std::move(batch.m_answers);
}

LookupBatch::LookupBatch()
{
    if (!t_batch)
        t_batch = this;
}

LookupBatch::LookupBatch(LookupAnswers ahead) : m_answers(std::move(ahead)), m_askedAhead(true)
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
