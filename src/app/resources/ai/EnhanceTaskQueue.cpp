/*
 * Runs enhancement jobs for timeline clips one after another. Enqueue() fills m_jobs; StartNext()
 * takes the front job, waits for the ultra HD model if needed, and starts a worker, whose end
 * calls StartNext() again. m_worker stays set until that end, which keeps two workers from running
 * side by side. Stopping a job raises m_generation, so the number captured in the worker's
 * handlers no longer matches and late reports are ignored. The maps by clip id are changed before
 * taskUpdated is emitted, so that listeners read the new state.
 */
#include "resources/ai/EnhanceTaskQueue.h"

#include "aimodels/HighResWorker.h"
#include "aimodels/U7ModelStore.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "editing/U7Cutter.h"
#include "resources/ai/EnsureUltraEnhanceModel.h"
#include "session/U7ProjectManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

EnhanceTaskQueue& EnhanceTaskQueue::Instance()
{
    static EnhanceTaskQueue* queue = new EnhanceTaskQueue;
    return *queue;
}

EnhanceTaskQueue::EnhanceTaskQueue()
{
    connect(&U7Cutter::Instance(), &U7Cutter::clipRemoved, this, [this] { DropDeadJobs(); });
    connect(&U7ProjectManager::Instance(), &U7ProjectManager::projectAboutToClose, this, [this] { CancelAll(); });
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { Shutdown(); });
}

bool EnhanceTaskQueue::ClipAlive(const QString& clipId) const
{
    return !clipId.isEmpty() && !m_shutDown && U7Cutter::Instance().FindClip(clipId);
}

// With its entries gone a clip reads as None, progress 0 and level 1. Emitting taskUpdated is left
// to the callers.
void EnhanceTaskQueue::Forget(const QString& clipId)
{
    m_state.erase(clipId);
    m_progress.erase(clipId);
    m_level.erase(clipId);
    m_error.erase(clipId);
}

void EnhanceTaskQueue::RemoveQueued(const QString& clipId)
{
    std::erase_if(m_jobs, [&](const Job& job) { return job.clipId == clipId; });
}

void EnhanceTaskQueue::AbandonModelWait()
{
    // The pointer is cleared before the object is deleted. StartNext() tells an abandoned wait by
    // finding m_modelWaiter changed; with no wait going on this does nothing.
    delete std::exchange(m_modelWaiter, nullptr);
}

void EnhanceTaskQueue::Announce(const QString& clipId)
{
    Q_EMIT taskUpdated(clipId);
}

// Only asks the worker to stop. It stays stored until it reports finished, so callers raise
// m_generation first to have its remaining reports ignored.
void EnhanceTaskQueue::StopWorker()
{
    if (m_worker)
        m_worker->cancel();
}

void EnhanceTaskQueue::Enqueue(const std::vector<EnhanceClipRequest>& requests, const QString& outputFolder)
{
    if (m_shutDown || outputFolder.isEmpty())
        return;
    for (const EnhanceClipRequest& request : requests) {
        if (request.clipId.isEmpty() || request.sourcePath.isEmpty() || !ClipAlive(request.clipId))
            continue;
        const QString& id = request.clipId;
        // Keeps at most one waiting job per clip, so a repeated request replaces the earlier one,
        // also within one batch.
        RemoveQueued(id);
        // A new request replaces the job that waits for the model.
        if (id == m_preparingClip)
            AbandonModelWait();
        const int level = std::max(1, request.level);
        m_level[id] = level;
        m_error.erase(id);
        m_progress[id] = 0;
        const Job job{id, request.sourcePath, outputFolder, level};
        // A job that was stopped but has not reported its end yet no longer counts: it would give no result.
        const bool runs = JobLive() && m_currentClip == id;
        if (runs && level == m_currentLevel && request.sourcePath == m_currentSource) {
            m_state[id] = Processing;
        } else if (runs) {
            // Goes in front so that it starts once the stopped worker ends. If level 2 is asked
            // for while level 1 runs with generation 4, m_generation becomes 5, the handlers bound
            // to 4 fall silent, and the finished handler starts the level 2 job.
            ++m_generation;
            m_jobs.push_front(job);
            m_state[id] = Queued;
            StopWorker();
        } else {
            m_jobs.push_back(job);
            m_state[id] = Queued;
        }
        Announce(id);
    }
    if (!m_worker)
        StartNext();
}

void EnhanceTaskQueue::StartNext()
{
    // Events are handled while the model is awaited, so Enqueue() can lead back here;
    // m_preparingModel turns that call away and the outer loop picks up the new job.
    if (m_shutDown || m_worker || m_preparingModel)
        return;
    for (;;) {
        if (m_jobs.empty())
            return;
        Job job = m_jobs.front();
        m_jobs.pop_front();
        if (!ClipAlive(job.clipId) || job.sourcePath.isEmpty() || job.outputFolder.isEmpty()) {
            Forget(job.clipId);
            Q_EMIT taskUpdated(job.clipId);
            continue;
        }
        if (job.level > 1 && U7EnhanceModelStore::Instance().ReadyIfKnown() != true) {
            m_preparingModel = true;
            m_preparingClip = job.clipId;
            auto* waiter = new QObject(this);
            m_modelWaiter = waiter;
            QString message;
            // A cancel, a removed clip or a new request for it during the download ends this job's wait.
            const bool ready = EnsureUltraEnhanceModel(nullptr, &message, waiter);
            // Must be read before the next line, which clears m_modelWaiter in either case.
            const bool abandoned = m_modelWaiter != waiter;
            AbandonModelWait();
            m_preparingModel = false;
            m_preparingClip.clear();
            if (m_shutDown)
                return;
            // Whoever ended the wait has already erased or renewed the clip's state, so the job is
            // dropped without touching it.
            if (abandoned)
                continue;
            if (!ready) {
                // The waiting ultra HD jobs need the same model and end with this one, rather than
                // each asking for it again. With levels 2, 1, 2 in the queue, both level 2 jobs
                // end here and the level 1 job comes next.
                std::vector<Job> ultra{job};
                std::erase_if(m_jobs, [&](const Job& waiting) {
                    if (waiting.level < 2)
                        return false;
                    ultra.push_back(waiting);
                    return true;
                });
                for (const Job& failed : ultra) {
                    if (message.isEmpty())
                        Forget(failed.clipId);
                    else
                        Fail(failed.clipId, message);
                    Q_EMIT taskUpdated(failed.clipId);
                }
                continue;
            }
        }
        m_currentClip = job.clipId;
        m_currentSource = job.sourcePath;
        m_currentFolder = job.outputFolder;
        m_currentLevel = job.level;
        m_running = true;
        m_boundGeneration = m_generation;
        m_state[job.clipId] = Processing;
        m_progress[job.clipId] = 0;
        m_level[job.clipId] = job.level;
        Q_EMIT taskUpdated(job.clipId);

        m_worker = new HighResWorker(job.sourcePath, job.outputFolder, job.level, this);
        BindWorker(m_worker, m_boundGeneration);
        m_worker->start(QThread::InheritPriority);
        return;
    }
}

// The worker's finished signal still follows a failure; its handler erases only a state that reads
// Processing, so this one and its text stay.
void EnhanceTaskQueue::Fail(const QString& clipId, const QString& message)
{
    m_state[clipId] = Failed;
    m_error[clipId] = message;
}

void EnhanceTaskQueue::BindWorker(HighResWorker* worker, int generation)
{
    const auto counts = [this, generation] { return !m_shutDown && m_generation == generation && m_running; };
    // With `this` as context Qt runs the handlers on the queue's own thread, though the worker
    // reports from another, so the maps need no lock.
    connect(worker, &HighResWorker::progress, this, [this, counts](int percent) {
        if (!counts())
            return;
        m_progress[m_currentClip] = percent;
        Q_EMIT taskUpdated(m_currentClip);
    });
    connect(worker, &HighResWorker::failed, this, [this, counts](const QString& message) {
        if (!counts())
            return;
        Fail(m_currentClip, message);
        Q_EMIT taskUpdated(m_currentClip);
    });
    connect(worker, &HighResWorker::fileSaved, this, [this, counts](const QString& file) {
        if (counts())
            ApplyResult(file);
    });
    connect(worker, &HighResWorker::finished, this, [this, worker, counts] {
        if (m_shutDown)
            return;
        // Has to be cleared before StartNext(), which returns at once while a worker is stored.
        if (worker == m_worker)
            m_worker = nullptr;
        worker->deleteLater();
        // Read before m_running is cleared, since counts() depends on it.
        const bool valid = counts();
        const QString id = m_running ? m_currentClip : QString();
        m_running = false;
        // Still Processing means that no failure was recorded: after a success the clip goes back
        // to None, with no finished state of its own.
        if (valid && GetState(id) == Processing) {
            Forget(id);
            Q_EMIT taskUpdated(id);
        }
        StartNext();
    });
}

void EnhanceTaskQueue::ApplyResult(const QString& file)
{
    U7Cutter& cutter = U7Cutter::Instance();
    // Looked up again by id, as the clip may have been removed while the worker ran. A null result
    // or a clip of another type fails both casts and ends as a failure.
    U7TrackClip* clip = cutter.FindClip(m_currentClip);
    bool applied = false;
    if (auto* video = dynamic_cast<U7VideoClip*>(clip))
        applied = video->ApplyEnhancedMedia(file, m_currentLevel);
    else if (auto* sticker = dynamic_cast<U7DecalClip*>(clip))
        applied = sticker->ApplyEnhancedImage(file, m_currentLevel, cutter.GetPreviewSettings());
    if (!applied) {
        Fail(m_currentClip, tr("无法替换片段画面"));
        Q_EMIT taskUpdated(m_currentClip);
        return;
    }
    cutter.onClipPropertyChanged(clip);
    cutter.RefreshScene();
    cutter.Preview(cutter.GetCurTime());
}

void EnhanceTaskQueue::CancelClips(const std::vector<QString>& clipIds)
{
    if (m_shutDown)
        return;
    for (const QString& id : clipIds) {
        RemoveQueued(id);
        if (id == m_preparingClip)
            AbandonModelWait();
        if (JobLive() && m_currentClip == id) {
            ++m_generation;
            StopWorker();
        }
        Forget(id);
    }
    for (const QString& id : clipIds)
        Q_EMIT taskUpdated(id);
}

void EnhanceTaskQueue::CancelAll()
{
    if (m_shutDown)
        return;
    ++m_generation;
    std::vector<QString> known;
    for (const auto& [id, state] : m_state)
        known.push_back(id);
    m_jobs.clear();
    m_state.clear();
    m_progress.clear();
    m_level.clear();
    m_error.clear();
    m_running = false;
    AbandonModelWait();
    // The worker stays stored until it reports its end, so that no second job starts beside it.
    StopWorker();
    for (const QString& id : known)
        Q_EMIT taskUpdated(id);
}

void EnhanceTaskQueue::DropDeadJobs()
{
    if (m_shutDown)
        return;
    std::vector<QString> dropped;
    std::erase_if(m_jobs, [&](const Job& job) {
        if (ClipAlive(job.clipId))
            return false;
        dropped.push_back(job.clipId);
        return true;
    });
    // The job that waits for the model has left m_jobs, so the sweep above does not see it.
    if (!m_preparingClip.isEmpty() && !ClipAlive(m_preparingClip)) {
        dropped.push_back(m_preparingClip);
        AbandonModelWait();
    }
    for (const QString& id : dropped) {
        Forget(id);
        Q_EMIT taskUpdated(id);
    }
    // Once the generation is raised JobLive() is false, so a further removal does not announce
    // this clip again.
    if (JobLive() && !ClipAlive(m_currentClip)) {
        ++m_generation;
        Forget(m_currentClip);
        StopWorker();
        Q_EMIT taskUpdated(m_currentClip);
    }
}

void EnhanceTaskQueue::Shutdown()
{
    if (m_shutDown)
        return;
    ++m_generation;
    m_shutDown = true;
    AbandonModelWait();
    m_jobs.clear();
    m_state.clear();
    m_progress.clear();
    m_level.clear();
    m_error.clear();
    m_running = false;
    if (HighResWorker* worker = std::exchange(m_worker, nullptr)) {
        // The order matters: the handlers are detached first, cancel() asks the thread to end, and
        // wait() blocks until it has, because a QThread must not be deleted while it runs.
        disconnect(worker, nullptr, this, nullptr);
        worker->cancel();
        worker->wait();
        delete worker;
    }
}

EnhanceTaskQueue::State EnhanceTaskQueue::GetState(const QString& clipId) const
{
    const auto found = m_state.find(clipId);
    return found == m_state.end() ? None : found->second;
}

int EnhanceTaskQueue::GetProgress(const QString& clipId) const
{
    const auto found = m_progress.find(clipId);
    return found == m_progress.end() ? 0 : found->second;
}

int EnhanceTaskQueue::GetLevel(const QString& clipId) const
{
    const auto found = m_level.find(clipId);
    return found == m_level.end() ? 1 : found->second;
}

QString EnhanceTaskQueue::StatusText(const QString& clipId) const
{
    switch (GetState(clipId)) {
    case Queued: return tr("排队中");
    case Processing: {
        const auto level = m_level.find(clipId);
        const QString label = level == m_level.end() || level->second < 2 ? tr("高清处理中") : tr("超清处理中");
        // Level 2 at progress 40 gives "超清处理中 40%"; the last % is no place marker and stays as it
        // is.
        return QString("%1 %2%").arg(label).arg(GetProgress(clipId));
    }
    case Failed: {
        const auto error = m_error.find(clipId);
        return error != m_error.end() && !error->second.isEmpty() ? error->second : tr("处理失败");
    }
    case None: break;
    }
    return {};
}
