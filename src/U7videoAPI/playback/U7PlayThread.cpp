/*
 * Runs the playback worker on a thread of its own and lets other threads drive it. Drawing,
 * resizing and colour picking are queued to that thread's event loop and served in order, while
 * stopping, pausing, suspending and state queries reach the worker directly on the caller's
 * thread, because a playback under way would hold up the queue. Requests are accepted once Init
 * has started the thread, and Uninit, which the destructor also calls, ends it.
 */
#include "playback/U7PlayThread.h"

#include "foundation/SceneLock.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7PlayWorker.h"
#include "render/RenderImageBuffer.h"

#include <QAudioDevice>
#include <QDebug>
#include <QMediaDevices>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr std::chrono::seconds kLongestInit{30};

} // namespace

U7PlayThread::U7PlayThread(U7PreviewScene& scene) : m_worker(std::make_unique<U7PlayWorker>(scene))
{
    m_thread.setObjectName("U7PlayThread");
    m_worker->moveToThread(&m_thread);
}

U7PlayThread::~U7PlayThread()
{
    Uninit();
}

// Returns before the request has run; true says only that it was queued. The worker is the context
// object, so the request runs on the thread the worker was moved to.
bool U7PlayThread::Post(std::function<void()> request)
{
    return IsStarted() && QMetaObject::invokeMethod(m_worker.get(), std::move(request), Qt::QueuedConnection);
}

// False covers a thread not started, a wait that MayWait refuses, and a timeout. After a timeout
// the request stays queued and may still run, so it must own whatever it writes to and not refer
// to the caller's locals. A running playback is ended as a side effect.
bool U7PlayThread::PostAndWait(std::function<void()> request, const char* call, std::chrono::milliseconds longest)
{
    if (!IsStarted() || !scene_waits::MayWait(scene_waits::kPlayThread, call))
        return false;
    // Playback serves no request until it ends.
    if (IsPlaybackRunning())
        Stop();
    struct Served {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    // Shared with the request, which may finish after this call has given up and its stack frame
    // is gone.
    const auto served = std::make_shared<Served>();
    const bool posted = Post([served, request = std::move(request)] {
        request();
        const std::scoped_lock lock(served->mutex);
        served->done = true;
        served->changed.notify_all();
    });
    // A request served before this lock is taken is not missed: the wait tests `done` before it
    // sleeps.
    std::unique_lock lock(served->mutex);
    return posted && served->changed.wait_for(lock, longest, [&] { return served->done; });
}

bool U7PlayThread::Init()
{
    if (IsStarted())
        return true;
    m_thread.start();
    const auto ready = std::make_shared<bool>(false);
    // Making the context current on a loaded machine may take a while; the thread does nothing else meanwhile.
    if (!PostAndWait([this, ready] { *ready = m_worker->init(); }, "U7PlayThread::Init", kLongestInit) || !*ready)
        Uninit();
    // A late init can still set `ready` after the wait was given up and Uninit has run, so the
    // flag alone does not prove a usable thread.
    return *ready && IsStarted();
}

void U7PlayThread::Uninit()
{
    // Has to come before the post, since a playback would keep the queued uninit from being
    // served.
    Stop();
    const bool started = Post([this] {
        m_worker->uninit();
        m_thread.quit();
    });
    if (!started)
        return;
    if (!scene_waits::MayWait(scene_waits::kPlayThread, "U7PlayThread::Uninit"))
        qWarning("U7PlayThread::Uninit: ended holding a scene's lock, which the play thread may wait for");
    if (m_thread.wait(QDeadlineTimer(std::chrono::seconds(10))))
        return;
    // The thread still uses the scene and the output, so going on without it is no option.
    qWarning("U7PlayThread::Uninit: play thread did not exit in time");
    m_thread.wait();
}

void U7PlayThread::SwitchScene(U7PreviewScene* scene)
{
    m_worker->SwitchScene(scene);
}

void U7PlayThread::Play(PlayContent content)
{
    if (!IsStarted())
        return;
    // A run of 0 means that the worker began none, so nothing is queued.
    const std::uint64_t run = m_worker->Start();
    if (run == 0)
        return;
    // Qt's connection to the sound server belongs to the thread that first asks, which has to be one that stays.
    if (content != PlayContent::Video)
        QMediaDevices::defaultAudioOutput();
    Post([this, content, run] { m_worker->startRender(content, run); });
}

void U7PlayThread::Pause()
{
    m_worker->Pause();
}

void U7PlayThread::Stop()
{
    m_worker->Stop();
}

bool U7PlayThread::StopAndWait(std::chrono::milliseconds longest)
{
    Stop();
    return m_worker->WaitUntilOffScene(longest);
}

void U7PlayThread::Preview(const U7Time& time)
{
    // The time is handed to the worker here, not carried by the queued call; when RequestPreview
    // answers false, no further call is queued.
    if (IsStarted() && m_worker->RequestPreview(time))
        Post([this] { m_worker->preview(); });
}

bool U7PlayThread::AfterRequests(std::function<void()> work)
{
    return Post(std::move(work));
}

void U7PlayThread::SuspendUserPreviewAndPlayback()
{
    m_worker->SuspendUserPreviewAndPlayback();
}

void U7PlayThread::ResumeUserPreviewAndPlayback()
{
    m_worker->ResumeUserPreviewAndPlayback();
}

// If the request cannot be queued, a null image is pushed in its place, so that a reader of the
// buffer still gets an answer.
void U7PlayThread::PlayClips(std::shared_ptr<RenderImageBuffer> buffer)
{
    if (buffer && !Post([this, buffer] { m_worker->playClips(*buffer); }))
        buffer->PushImageData(nullptr);
}

void U7PlayThread::RenderImage(const U7Time& time, std::shared_ptr<ImageRingBuffer> buffer)
{
    Post([this, time, ring = std::move(buffer)] { m_worker->renderImage(time, *ring); });
}

void U7PlayThread::RenderImageSequence(int count, std::shared_ptr<ImageRingBuffer> buffer)
{
    Post([this, count, ring = std::move(buffer)] { m_worker->renderImageSequence(count, *ring); });
}

// The empty request is served after those queued earlier, so true means that they are done.
bool U7PlayThread::WaitForRequests()
{
    return PostAndWait([] {}, "U7PlayThread::WaitForRequests");
}

void U7PlayThread::SetResolution(int width, int height)
{
    Post([=, this] { m_worker->setResolution(width, height); });
}

bool U7PlayThread::SetResolutionBlocking(int width, int height)
{
    return PostAndWait([=, this] { m_worker->setResolution(width, height); }, "U7PlayThread::SetResolutionBlocking");
}

// Gives an invalid colour when the wait fails.
QColor U7PlayThread::PickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y)
{
    const auto color = std::make_shared<QColor>();
    if (!PostAndWait([=, this] { *color = m_worker->pickColor(timeMs, clip, x, y); }, "U7PlayThread::PickColor"))
        return {};
    return *color;
}

bool U7PlayThread::IsPause() const
{
    return m_worker->GetState().pauseRequested;
}

bool U7PlayThread::IsPlaybackRunning() const
{
    return m_worker->GetState().PlaysOn();
}

bool U7PlayThread::IsRunning() const
{
    const auto state = m_worker->GetState();
    return state.playing || state.previewRendering || state.pendingPreview;
}

// Leaves out a preview that is requested but not begun: with only `pendingPreview` set, IsRunning
// is true and this is false.
bool U7PlayThread::IsUserMediaBusy() const
{
    const auto state = m_worker->GetState();
    return state.playing || state.previewRendering;
}

bool U7PlayThread::IsUserPreviewSuspended() const
{
    return m_worker->GetState().suspended;
}
