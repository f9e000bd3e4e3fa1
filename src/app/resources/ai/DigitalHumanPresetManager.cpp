#include "resources/ai/DigitalHumanPresetManager.h"

#include "api/MediaProcessClient.h"
#include "shell/U7VideoApp.h"

DigitalHumanPresetManager* DigitalHumanPresetManager::GetInstance()
{
    static DigitalHumanPresetManager* const instance = new DigitalHumanPresetManager();
    return instance;
}

bool DigitalHumanPresetManager::GetDigitalHumanSync(int start, std::vector<ItemInfo>& out)
{
    const std::lock_guard lock(m_mutex);
    const int end = start + kPageSize;
    if (static_cast<int>(m_cache.size()) < end && (!m_known || static_cast<int>(m_cache.size()) < m_total))
        FetchPage(start / kPageSize + 1);
    for (int at = start; at < end && at < static_cast<int>(m_cache.size()); ++at)
        out.push_back(m_cache[at]);
    // Until a page has come the total reads 0: a failed first page offers nothing more, and the page asks again when
    // it is next built or shown.
    return m_total < end || m_total == static_cast<int>(m_cache.size());
}

void DigitalHumanPresetManager::FetchPage(int page)
{
    DigitalHumanPresetPage reply = U7VideoApp::GetU7VideoApp()->MediaProcessing().Presenters(page, kPageSize);
    // No reply, or one that is no envelope, is a failure too: it must not read as an empty list.
    if (!reply.reply.Accepted())
        return;
    m_total = reply.materialCount;
    m_known = true;
    m_cache.insert(m_cache.end(), std::make_move_iterator(reply.materials.begin()),
                   std::make_move_iterator(reply.materials.end()));
}
