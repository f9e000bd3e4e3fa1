/*
 * Keeps a table of jobs keyed by type and generation id, and a second map that leads from a cloud
 * id to that generation id. StartTask adds a row as Submitting; SetTaskStatus moves it on and ties
 * the cloud id to it once both are known; the status getters accept either id by way of GetGenId.
 * One mutex guards the maps, and signals go out only after it is released: it is not recursive, so
 * a directly connected slot that asks for a status would otherwise deadlock.
 */
#include "kit/GenerationTaskManager.h"

#include "foundation/LazyInstance.h"

#include <QTime>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

LazyInstance<GenerationTaskManager> s_instance;
std::atomic<int> mGenId = 1;

} // namespace

GenerationTaskManager* GenerationTaskManager::GetInstance()
{
    // The lambda stands inside a member because the constructor is private.
    return &s_instance.Get([] { return new GenerationTaskManager; });
}

void GenerationTaskManager::ReleaseInstance()
{
    s_instance.Release();
}

QString GenerationTaskManager::StartTask(GenerationType type, const QString& prompt)
{
    // The counter is atomic, so the id is drawn before the lock. All types share it: after Gen_1
    // for an image, a video gets Gen_2.
    const QString id = "Gen_" + QString::number(mGenId++);
    {
        const std::lock_guard lock(m_mutex);
        m_tasks[{type, id}] = {prompt, QTime::currentTime().toString("HH:mm:ss"), id, Submitting, type};
    }
    Q_EMIT GenerateStatusChanged(type, id);
    return id;
}

void GenerationTaskManager::SetTaskStatus(GenerationType type, const QString& cloudId, TaskStatus status,
                                          const QString& generationId)
{
    std::unique_lock lock(m_mutex);
    // emplace leaves an existing alias alone, so a cloud id stays with the first generation it was
    // tied to.
    if (!cloudId.isEmpty() && !generationId.isEmpty())
        m_aliases.emplace(std::pair(type, cloudId), generationId);
    // The cloud id decides when both are given. Once "77" is tied to Gen_3, a call with "77" alone
    // updates Gen_3.
    const QString id = cloudId.isEmpty() ? generationId : GetGenId(type, cloudId);
    const auto task = m_tasks.find({type, id});
    if (task == m_tasks.end())
        return;
    // A submission answered after its session ended would count as running again, with no list to follow it.
    if (!generationId.isEmpty() && m_endedWithSession.contains({type, generationId}))
        return;
    task->second.status = status;
    lock.unlock();
    Q_EMIT GenerateStatusChanged(type, id);
}

void GenerationTaskManager::FailUnfinished()
{
    std::vector<std::pair<GenerationType, QString>> ended;
    {
        const std::lock_guard lock(m_mutex);
        for (auto& [key, task] : m_tasks) {
            // Values from Submitting (3) up are unfinished; 0 to 2 keep their result.
            if (task.status >= Submitting) {
                task.status = Failed;
                ended.push_back(key);
                // The entry stays for good, so SetTaskStatus can still refuse a late answer that
                // names this generation id.
                m_endedWithSession.insert(key);
            }
        }
    }
    for (const auto& [type, id] : ended)
        Q_EMIT GenerateStatusChanged(type, id);
}

bool GenerationTaskManager::EndedWithSession(GenerationType type, const QString& generationId) const
{
    const std::lock_guard lock(m_mutex);
    return m_endedWithSession.contains({type, generationId});
}

GenerationTaskManager::TaskStatus GenerationTaskManager::GetTaskStatus(GenerationType type, const QString& id) const
{
    QString startTime;
    QString prompt;
    return GetTaskInfo(type, id, startTime, prompt);
}

// For an unknown id both output strings keep what the caller had in them.
GenerationTaskManager::TaskStatus GenerationTaskManager::GetTaskInfo(GenerationType type, const QString& id,
                                                                     QString& startTime, QString& prompt) const
{
    const std::lock_guard lock(m_mutex);
    const auto task = m_tasks.find({type, GetGenId(type, id)});
    if (task == m_tasks.end())
        return Unregistered;
    startTime = task->second.startTime;
    prompt = task->second.prompt;
    return task->second.status;
}

// Looks the id up as it stands: a cloud id is not resolved and gives an empty string.
QString GenerationTaskManager::GetPrompt(GenerationType type, const QString& generationId) const
{
    const std::lock_guard lock(m_mutex);
    const auto task = m_tasks.find({type, generationId});
    return task == m_tasks.end() ? QString() : task->second.prompt;
}

void GenerationTaskManager::GetAllTasks(std::vector<TaskInfo>& tasks) const
{
    const std::lock_guard lock(m_mutex);
    for (const auto& [key, task] : m_tasks)
        tasks.push_back(task);
}

bool GenerationTaskManager::HasTask() const
{
    const std::lock_guard lock(m_mutex);
    return !m_tasks.empty();
}

bool GenerationTaskManager::TaskExisted(const QString& cloudId) const
{
    const std::lock_guard lock(m_mutex);
    // The map is ordered by type first, so finding a cloud id under any type takes a scan.
    return std::ranges::any_of(m_aliases, [&](const auto& alias) { return alias.first.second == cloudId; });
}

QString GenerationTaskManager::GetTypeString(GenerationType type)
{
    switch (type) {
    case TextToImage: return tr("文生图");
    case TextToVideo: return tr("文生视频");
    case ImageToVideo: return tr("图生视频");
    case DigitalHuman: return tr("数字人");
    case Music: return tr("音乐生成");
    case VideoTranslation: return tr("视频翻译");
    case ProductImages: return tr("商品图片");
    }
    return {};
}

QString GenerationTaskManager::GetStatusSummary() const
{
    const std::lock_guard lock(m_mutex);
    // With jobs at statuses 0, 3 and 5, two count as running.
    const auto running =
        std::ranges::count_if(m_tasks, [](const auto& task) { return task.second.status >= Submitting; });
    return running > 0 ? tr("剩余任务%1").arg(running) : tr("暂无生成中的任务");
}

// The caller must hold m_mutex. An id without an alias comes back unchanged, which lets a
// generation id pass through.
QString GenerationTaskManager::GetGenId(GenerationType type, const QString& id) const
{
    const auto alias = m_aliases.find({type, id});
    return alias == m_aliases.end() ? id : alias->second;
}
