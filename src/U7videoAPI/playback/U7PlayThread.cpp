#include "playback/U7PlayThread.h"

#include "playback/ImageRingBuffer.h"
#include "playback/U7PlayWorker.h"
#include "render/RenderImageBuffer.h"

#include <QAudioDevice>
#include <QDebug>
#include <QMediaDevices>

U7PlayThread::U7PlayThread(U7PreviewScene& scene) : m_worker(std::make_unique<U7PlayWorker>(scene))
{
    m_thread.setObjectName("U7PlayThread");
    m_worker->moveToThread(&m_thread);
}

U7PlayThread::~U7PlayThread()
{
    Uninit();
}

bool U7PlayThread::Post(std::function<void()> request, bool wait)
{
    if (!IsStarted())
        return false;
    // Playback serves no request until it ends.
    if (wait && IsPlaybackRunning())
        Stop();
    return QMetaObject::invokeMethod(m_worker.get(), std::move(request),
                                     wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

bool U7PlayThread::Init()
{
    if (IsStarted())
        return true;
    m_thread.start();
    bool ready = false;
    Post([&] { ready = m_worker->init(); }, true);
    if (!ready)
        Uninit();
    return ready;
}

void U7PlayThread::Uninit()
{
    Stop();
    const bool started = Post([this] {
        m_worker->uninit();
        m_thread.quit();
    });
    if (!started || m_thread.wait(QDeadlineTimer(std::chrono::seconds(10))))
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
    if (!IsStarted() || !m_worker->Start())
        return;
    // Qt's connection to the sound server belongs to the thread that first asks, which has to be one that stays.
    if (content != PlayContent::Video)
        QMediaDevices::defaultAudioOutput();
    Post([this, content] { m_worker->startRender(content); });
}

void U7PlayThread::Pause()
{
    m_worker->Pause();
}

void U7PlayThread::Stop()
{
    m_worker->Stop();
}

void U7PlayThread::Preview(const U7Time& time)
{
    if (IsStarted() && m_worker->RequestPreview(time))
        Post([this] { m_worker->preview(); });
}

void U7PlayThread::SuspendUserPreviewAndPlayback()
{
    m_worker->SuspendUserPreviewAndPlayback();
}

void U7PlayThread::ResumeUserPreviewAndPlayback()
{
    m_worker->ResumeUserPreviewAndPlayback();
}

void U7PlayThread::PlayClips(RenderImageBuffer* buffer)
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

void U7PlayThread::WaitForRequests()
{
    Post([] {}, true);
}

void U7PlayThread::SetResolution(int width, int height)
{
    Post([=, this] { m_worker->setResolution(width, height); });
}

bool U7PlayThread::SetResolutionBlocking(int width, int height)
{
    return Post([=, this] { m_worker->setResolution(width, height); }, true);
}

QColor U7PlayThread::PickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y)
{
    QColor color;
    Post([&] { color = m_worker->pickColor(timeMs, clip, x, y); }, true);
    return color;
}

bool U7PlayThread::IsPause() const
{
    return m_worker->GetState().pauseRequested;
}

bool U7PlayThread::IsPlaybackRunning() const
{
    return m_worker->GetState().playing;
}

bool U7PlayThread::IsRunning() const
{
    const auto state = m_worker->GetState();
    return state.playing || state.previewRendering || state.pendingPreview;
}

bool U7PlayThread::IsUserMediaBusy() const
{
    const auto state = m_worker->GetState();
    return state.playing || state.previewRendering;
}

bool U7PlayThread::IsUserPreviewSuspended() const
{
    return m_worker->GetState().suspended;
}
