#include "resources/ai/DigitalHumanPresetManager.h"

#include "shell/U7VideoApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

DigitalHumanPresetManager::ItemInfo PresetOf(const QJsonObject& record)
{
    const QJsonObject source = record.value(u"sourceFile").toObject();
    const QJsonObject cover = record.value(u"coverImage").toObject();
    return {.id = record.value(u"id").toInt(),
            .fileName = source.value(u"fileName").toString(),
            .coverUrl = cover.value(u"previewUrl").toString(),
            .coverResourceId = cover.value(u"id").toInt(),
            .videoUrl = source.value(u"previewUrl").toString(),
            .videoResourceId = source.value(u"id").toInt()};
}

} // namespace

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
    if (!m_known)
        return false;
    return m_total < end || m_total == static_cast<int>(m_cache.size());
}

void DigitalHumanPresetManager::FetchPage(int page)
{
    const QJsonDocument reply =
        QJsonDocument::fromJson(U7VideoApp::GetU7VideoApp()->getDigitalHumanPreset(page, kPageSize));
    const QJsonObject answer = reply.object();
    // No reply, or one that is no envelope, is a failure too: it must not read as an empty list.
    if (!answer.contains(u"code") || answer.value(u"code").toInt(-1) != 0)
        return;
    const QJsonObject data = answer.value(u"data").toObject();
    m_total = data.value(u"materialCount").toInt();
    m_known = true;
    for (const QJsonValue& record : data.value(u"materialList").toArray())
        m_cache.push_back(PresetOf(record.toObject()));
}
