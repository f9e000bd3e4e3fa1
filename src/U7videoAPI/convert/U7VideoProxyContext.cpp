/*
 * Plays a clip's pictures from its source or from a proxy, and passes the calls for its sound on
 * to a separate audio context. A finished proxy arrives as a path under a mutex, possibly from a
 * worker, and is opened only by the thread that next changes the position. From then on the chosen
 * decoder answers until the next change. `U7VideoProxyManager` holds plain pointers to these
 * objects, so they sign off there before closing or going away.
 */
#include "convert/U7VideoProxyContext.h"

#include "Audio/U7AudioContext.h"
#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/CloudMediaManager.h"
#include "convert/U7VideoProxyManager.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7Time.h"

#include <utility>

namespace {

// Both limits are included: clips of 1000 ms or of 600,000 ms get no proxy.
constexpr std::int64_t kShortestProxiedMs = 1001;
constexpr std::int64_t kLongestProxiedMs = 599'999;

/// A clip's media time is the sum of two times that were each cut to whole milliseconds, so it can fall 1 ms short of
/// the timeline frame it stands for (66 + 66 for 133). Taken literally it would show one frame twice and skip the next.
std::int64_t OnTimelineGrid(std::int64_t ms)
{
    // Times move only up and only by 1 ms: if the nearest frame is at 133, then 132 becomes 133
    // but 131 stays.
    const std::int64_t nearest = U7Time(ms, true).toNormalTime();
    return nearest - 1 == ms ? nearest : ms;
}

} // namespace

U7VideoProxyContext::U7VideoProxyContext() : m_audio(std::make_unique<U7AudioContext>()) {}

U7VideoProxyContext::~U7VideoProxyContext()
{
    // Once this returns, no worker can reach this object, because proxies are handed out under the
    // lock that it takes. It must therefore run before the members are destroyed.
    U7VideoProxyManager::RemoveTask(this);
}

bool U7VideoProxyContext::Initialize(const U7Material& material)
{
    Unitialize();
    // A script, which shows no window, waits for the copy as long as the cache waits, and opens no address.
    const QString file =
        CloudMediaManager::GetInstance().TryGetLocalFilePath(&material, ArrivedMedia::Current().waitForFiles);
    // An address opened on the window's thread would hold it for as long as a slow server takes to answer: the clip
    // asks for its copy there instead, and opens that once it has come.
    if (!U7FileUtility::IsLocalPath(file) && !ArrivedMedia::WaitsHere())
        return false;
    if (!m_source.Initialize(file))
        return false;
    // Comes after the source is open, which gives the duration. The manager may offer a proxy
    // during this very call if it already has one.
    if (m_autoProxy && GetDuration() >= kShortestProxiedMs && GetDuration() <= kLongestProxiedMs)
        U7VideoProxyManager::GetInstance()->AddTask(this, material);
    return true;
}

void U7VideoProxyContext::Unitialize()
{
    // Signing off comes first; otherwise a worker could offer the old media's proxy after the
    // offer has been cleared.
    U7VideoProxyManager::RemoveTask(this);
    setProxyVideo({});
    m_usesProxy = false;
    m_proxy.Unitialize();
    m_source.Unitialize();
}

void U7VideoProxyContext::setProxyVideo(const QString& path)
{
    const std::lock_guard lock(m_offerMutex);
    m_offeredProxy = path;
}

// Takes up a waiting offer and settles which decoder serves from now on. A proxy that does not
// open leaves the source in use.
U7VideoContext& U7VideoProxyContext::ChooseDecoder()
{
    std::unique_lock lock(m_offerMutex);
    const QString offered = std::exchange(m_offeredProxy, {});
    // Opening a file can take long, and a worker offering a proxy would wait on this mutex while
    // holding the manager's.
    lock.unlock();
    if (!offered.isEmpty())
        m_proxy.Initialize(offered);
    // An open proxy stays open while `OriginalsOnly` is active, and is used again at the first
    // change of position afterwards.
    m_usesProxy = m_proxy.Initialized() && !U7VideoProxyManager::OriginalsOnly::IsActive();
    return m_usesProxy ? m_proxy : m_source;
}

std::vector<QImage> U7VideoProxyContext::GetPreview(std::int64_t ms, int count, int width, int height)
{
    return m_source.GetPreview(ms, count, width, height);
}

void U7VideoProxyContext::SetFormatConvertByOpenGL(bool enabled)
{
    m_source.SetFormatConvertByOpenGL(enabled);
    m_proxy.SetFormatConvertByOpenGL(enabled);
}

void U7VideoProxyContext::Play(std::int64_t ms)
{
    ChooseDecoder().Play(OnTimelineGrid(ms));
    const bool proxyIsGone = m_usesProxy && m_proxy.GetPlayImageTime() < 0;
    if (proxyIsGone) {
        // With the proxy closed, choosing again falls back to the source, unless another proxy has
        // been offered meanwhile, and the same position is played there.
        m_proxy.Unitialize();
        ChooseDecoder().Play(OnTimelineGrid(ms));
    }
}

bool U7VideoProxyContext::StandsAt(std::int64_t ms) const
{
    {
        const std::lock_guard lock(m_offerMutex);
        // `Play` would first open the waiting proxy, so it would have work to do wherever the
        // current decoder stands.
        if (!m_offeredProxy.isEmpty())
            return false;
    }
    const bool proxy = m_proxy.Initialized() && !U7VideoProxyManager::OriginalsOnly::IsActive();
    return proxy == m_usesProxy && Active().StandsAt(OnTimelineGrid(ms));
}

void U7VideoProxyContext::SetPlayPos(std::int64_t ms)
{
    ChooseDecoder().SetPlayPos(OnTimelineGrid(ms));
}

bool U7VideoProxyContext::GetKeyFrame(std::int64_t ms, bool convert)
{
    return ChooseDecoder().GetKeyFrame(OnTimelineGrid(ms), convert);
}

bool U7VideoProxyContext::EnsureCpuPlayFrame(std::int64_t ms)
{
    // Keeps to the decoder of the last change of position: choosing anew could switch to a proxy
    // that has not decoded this picture.
    return (m_usesProxy ? m_proxy : m_source).EnsureCpuPlayFrame(ms);
}

bool U7VideoProxyContext::AudioInitialize(const QString& path)
{
    return m_audio->Initialize(path);
}

bool U7VideoProxyContext::AudioInitialized() const
{
    return m_audio->Initialized();
}

QString U7VideoProxyContext::AudioFilePath() const
{
    return m_audio->GetFilePath();
}

std::int64_t U7VideoProxyContext::AudioDuration() const
{
    return m_audio->GetDuration();
}

void U7VideoProxyContext::AudioUnitialize()
{
    // `Unitialize` closes only the pictures; the sound stays open until this is called.
    m_audio->Unitialize();
}

void U7VideoProxyContext::AudioSetPlayPos(std::int64_t mediaMs, std::int64_t timelineMs)
{
    // Media times of the sound are passed as they are; only picture times are moved onto the
    // timeline grid.
    m_audio->SetPlayPos(mediaMs, timelineMs);
}

void U7VideoProxyContext::AudioPlay(std::int64_t mediaMs, std::int64_t timelineMs, float speed)
{
    m_audio->Play(mediaMs, timelineMs, speed);
}

U7Audio U7VideoProxyContext::AudioGetPlayAudio()
{
    return m_audio->GetPlayAudio();
}

bool U7VideoProxyContext::AudioReadFailed() const
{
    return m_audio->ReadFailed();
}

std::int64_t U7VideoProxyContext::GetAudioPrePlayTime() const
{
    return m_audio->GetPrePlayTime();
}

float U7VideoProxyContext::GetFadeIn() const
{
    return m_audio->GetFadeIn();
}

float U7VideoProxyContext::GetFadeOut() const
{
    return m_audio->GetFadeOut();
}

void U7VideoProxyContext::SetFadeIn(float seconds)
{
    m_audio->SetFadeIn(seconds);
}

void U7VideoProxyContext::SetFadeOut(float seconds)
{
    m_audio->SetFadeOut(seconds);
}

void U7VideoProxyContext::SetFadeMediaRange(std::int64_t startMs, std::int64_t endMs, double speed)
{
    m_audio->SetFadeMediaRange(startMs, endMs, speed);
}

float U7VideoProxyContext::GetVolume() const
{
    return m_audio->GetVolume();
}

void U7VideoProxyContext::SetVolume(float volume)
{
    m_audio->SetVolume(volume);
}

void U7VideoProxyContext::SetVolumeScale(float scale)
{
    m_audio->SetVolumeScale(scale);
}

void U7VideoProxyContext::SetPlaySpeed(float speed)
{
    // Concerns the sound alone, since the pictures follow whatever time each `Play` names.
    m_audio->SetPlaySpeed(speed);
}
