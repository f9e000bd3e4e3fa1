/*
 * Makes copies of videos with close key frames on background workers and offers them to the clips
 * that asked. Requests for the same material share one `Job`, and finished proxies are remembered
 * by file path for later clips. One mutex guards the jobs, their waiting clips, the folder and the
 * finished proxies; converting runs outside it. While a scene loads, requests are only gathered,
 * and they are submitted when loading ends.
 */
#include "convert/U7VideoProxyManager.h"

#include "clipmodel/CloudMediaManager.h"
#include "convert/U7VideoProxyContext.h"
#include "convert/U7VideoTranscode.h"
#include "foundation/BackgroundWorkHold.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/LazyInstance.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "foundation/WorkQueue.h"
#include "media/U7VideoContext.h"

#include "PlatformSystem.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kWorkers = 2;
constexpr int kProxyKeyFrameInterval = 10;
constexpr std::int64_t kSlowSeekKeyFrameDistanceMs = 2000;

LazyInstance<U7VideoProxyManager> g_instance;
// A count, not a flag, so that scopes may nest or overlap: originals stay in force until the last
// one ends.
std::atomic<int> g_originalsOnlyScopes = 0;

/// Whether the copy's pictures are described as its source's are (depth, matrix and range), which their drawing takes
/// from them: one that reads otherwise would show the source in other colours.
bool ReadsAsItsSource(U7VideoContext& source, const QString& copyPath)
{
    U7VideoContext copy;
    if (!copy.Initialize(copyPath))
        return false;
    for (U7VideoContext* video : {&source, &copy}) {
        video->SetFormatConvertByOpenGL(true);
        // The planes belong to a decoded picture, so both videos must play one before they can be
        // compared.
        video->Play(0);
    }
    const VideoFramePlanes original = source.GetFramePlanes();
    const VideoFramePlanes planes = copy.GetFramePlanes();
    // A source that only the processor converts is drawn from its conversion, which the copy's drawing matches.
    if (!original)
        return true;
    return planes && planes.bitsPerSample == original.bitsPerSample && planes.matrix == original.matrix &&
           planes.fullRange == original.fullRange;
}

/// The finished proxy; empty when the media needs none or none could be made.
QString ConvertVideo(const U7Material& material, const QString& proxyPath, const std::stop_token& stop)
{
    const QString source = CloudMediaManager::GetInstance().TryGetLocalFilePath(&material, true, stop);
    U7VideoContext video;
    if (stop.stop_requested() || !video.Initialize(source))
        return {};
    const int keyFrames = video.GetKeyFrameNum();
    // 60,000 ms with 60 key frames is one every 1000 ms, which seeks fast enough; with 10 it is
    // one every 6000 ms, and a proxy is made. A count of 0 also goes on to the conversion.
    if (keyFrames > 0 && video.GetDuration() / keyFrames < kSlowSeekKeyFrameDistanceMs)
        return {};

    U7VideoTranscode transcode(source, proxyPath);
    transcode.keyFrameInterval = kProxyKeyFrameInterval;
    transcode.isCancelled = [&stop] { return stop.stop_requested(); };
    if (transcode.Transcode() && ReadsAsItsSource(video, transcode.destinationPath))
        return transcode.destinationPath;
    // Also removes a copy that was converted in full but is described differently from its source.
    U7FileUtility::RemoveFile(transcode.destinationPath);
    return {};
}

} // namespace

// Shared by the job list and the queued work, so it outlives its removal from the list while a
// worker still uses it. The waiting clips and `submitted` are touched only under the manager's
// mutex.
struct U7VideoProxyManager::Job {
    explicit Job(const U7Material& source) : material(source) {}

    const U7Material material;
    std::vector<U7VideoProxyContext*> waiting;
    bool submitted = false;
    std::stop_source cancel;
};

U7VideoProxyManager::OriginalsOnly::OriginalsOnly()
{
    ++g_originalsOnlyScopes;
}

U7VideoProxyManager::OriginalsOnly::~OriginalsOnly()
{
    --g_originalsOnlyScopes;
}

bool U7VideoProxyManager::OriginalsOnly::IsActive()
{
    return g_originalsOnlyScopes > 0;
}

U7VideoProxyManager::U7VideoProxyManager() : m_pool(std::make_unique<WorkQueue>(kWorkers)) {}

U7VideoProxyManager::~U7VideoProxyManager()
{
    // Jobs are told to stop first, the queue goes while the members its work uses still exist, and
    // the folder of proxies is removed last.
    ClearTasks();
    m_pool.reset();
    ClearVideos();
}

U7VideoProxyManager* U7VideoProxyManager::GetInstance()
{
    return &g_instance.Get([] { return new U7VideoProxyManager; });
}

void U7VideoProxyManager::Destroy()
{
    g_instance.Release();
}

void U7VideoProxyManager::AddTask(U7VideoProxyContext* context, const U7Material& material)
{
    if (!m_enabled)
        return;
    const std::lock_guard lock(m_mutex);
    if (const auto made = m_proxies.find(material.GetFilePath()); made != m_proxies.end()) {
        // The clip's own mutex is taken inside the manager's here. Code holding the clip's must
        // not call into the manager, or the two could lock each other out.
        context->setProxyVideo(made->second);
        return;
    }
    const auto known = std::ranges::find(m_jobs, material, &Job::material);
    const auto job = known != m_jobs.end() ? *known : m_jobs.emplace_back(std::make_shared<Job>(material));
    job->waiting.push_back(context);
    if (!m_loadingScene)
        SubmitTask(job);
}

void U7VideoProxyManager::RemoveTask(U7VideoProxyContext* context)
{
    // Clips may be destroyed when there is no manager, and signing off should not create one.
    U7VideoProxyManager* manager = g_instance.Find();
    if (!manager)
        return;
    const std::lock_guard lock(manager->m_mutex);
    // A job left without clips still runs, and its proxy serves later requests for the same file.
    for (const auto& job : manager->m_jobs)
        std::erase(job->waiting, context);
}

void U7VideoProxyManager::ClearTasks()
{
    const std::lock_guard lock(m_mutex);
    // The list is empty at once, so `IsBusy` turns false even if a worker is still winding down.
    for (const auto& job : std::exchange(m_jobs, {}))
        job->cancel.request_stop();
}

void U7VideoProxyManager::ClearVideos()
{
    ClearTasks();
    const std::lock_guard lock(m_mutex);
    // Emptying the folder's name makes the next submitted job ask for a new one.
    DirectoryUtility::removeDirectory(std::exchange(m_folder, {}));
    m_proxies.clear();
}

void U7VideoProxyManager::StartLoadScene()
{
    const std::lock_guard lock(m_mutex);
    m_loadingScene = true;
}

void U7VideoProxyManager::EndLoadScene()
{
    const std::lock_guard lock(m_mutex);
    m_loadingScene = false;
    // Jobs that were already submitted before loading began are passed over in `SubmitTask`.
    for (const auto& job : m_jobs)
        SubmitTask(job);
}

bool U7VideoProxyManager::IsBusy() const
{
    const std::lock_guard lock(m_mutex);
    return !m_jobs.empty();
}

// Call it with the mutex held: it changes the job, the folder and the counter.
void U7VideoProxyManager::SubmitTask(const std::shared_ptr<Job>& job)
{
    if (std::exchange(job->submitted, true))
        return;
    if (m_folder.isEmpty())
        m_folder = U7TempFileManager::GetInstance().GetTempDir("videoproxy");
    // The path is put together here, under the lock, and the counter gives each job a file name of
    // its own.
    m_pool->Run([this, job, proxyPath = m_folder + '/' + QString::number(m_jobCounter++)] {
        // The pool's threads, and the codecs' threads they start, run only proxies: they give way to the first frame,
        // playback and the window, which a proxy only speeds up later.
        platform::LowerThisThreadsPriority();
        BackgroundWorkHold::WaitWhileActive(job->cancel.get_token());
        if (!job->cancel.stop_requested())
            SetTranscodeResult(job, ConvertVideo(job->material, proxyPath, job->cancel.get_token()));
    });
}

void U7VideoProxyManager::SetTranscodeResult(const std::shared_ptr<Job>& job, const QString& proxyPath)
{
    const std::lock_guard lock(m_mutex);
    // Done before the result is looked at, so a failed job leaves the list too and a later request
    // can try again.
    std::erase(m_jobs, job);
    // `ClearTasks` requests the stop under this same mutex, so a cancelled job cannot add its
    // proxy after the clearing.
    if (job->cancel.stop_requested() || proxyPath.isEmpty())
        return;
    m_proxies[job->material.GetFilePath()] = proxyPath;
    // These pointers are still valid, because a clip removes itself under this mutex before it is
    // destroyed.
    for (U7VideoProxyContext* context : job->waiting)
        context->setProxyVideo(proxyPath);
}
