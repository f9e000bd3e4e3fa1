#include "clipmodel/U7NetWorkResourceUtil.h"

#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/MediaFetcher.h"
#include "foundation/UserPrompts.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

namespace U7NetWorkResourceUtil {

namespace {

/// The outermost batch of this thread.
thread_local LookupBatch* t_batch = nullptr;

/// The window's thread cannot wait for the service; what it reads is asked for ahead, on a worker.
bool OnWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->inherits("QGuiApplication") && QThread::currentThread() == application->thread();
}

/// Voices and materials are numbered separately.
std::pair<bool, int> KeyOf(ResourceType type, ResourceSubType subType, int resourceId)
{
    const bool isVoice = type == ResourceType::Audio &&
                         (subType == ResourceSubType::AiGenerated || subType == ResourceSubType::AiVoiceFromText);
    return {isVoice, resourceId};
}

} // namespace

bool LookupAnswers::LeftToAsk(const Lookup& lookup) const
{
    return lookup.resourceId >= 0 && !unreachable &&
           !addresses.contains(KeyOf(lookup.type, lookup.subType, lookup.resourceId));
}

QString GetNetworkResourceFromId(ResourceType type, ResourceSubType subType, int resourceId, const QString& token)
{
    if (resourceId < 0)
        return {};
    const auto key = KeyOf(type, subType, resourceId);
    LookupBatch ownBatch; // Counts only when the caller has none.
    LookupAnswers& batch = t_batch->m_answers;
    const auto [known, isNew] = batch.addresses.try_emplace(key);
    if (!isNew || batch.unreachable || t_batch->m_askedAhead)
        return known->second;
    std::optional<QString> address;
    const auto ask = [&] { address = MediaFetcher::Current().askAddress(key.first, resourceId, token); };
    if (!OnWindowThread()) {
        ask();
    } else if (ArrivedMedia::Current().waitForFiles) {
        // A script runs no window: the request waits on a worker, as a blocking one may not wait on this thread.
        UserPrompts::WaitBehindBox(QObject::tr("正在加载数据..."), ask);
    } else {
        // Read outside a draft's open and outside what was asked ahead for a template file (its preview): the medium
        // stays without its address, as one that the service did not answer for, and may be relinked.
        qWarning("U7NetWorkResourceUtil: resource %d was not asked for ahead, and the window does not wait for it",
                 resourceId);
        return known->second;
    }
    batch.unreachable = !address;
    known->second = address.value_or(QString());
    return known->second;
}

LookupAnswers AskAhead(const std::vector<Lookup>& lookups, const QString& token, LookupAnswers known)
{
    // A batch of its own, also on a thread that has one already: what it learns goes to the caller.
    LookupBatch* const outer = std::exchange(t_batch, nullptr);
    const auto restore = qScopeGuard([outer] { t_batch = outer; });
    LookupBatch batch;
    batch.m_answers = std::move(known);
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
