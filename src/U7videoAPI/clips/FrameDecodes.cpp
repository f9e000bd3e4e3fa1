#include "clips/FrameDecodes.h"

#include <atomic>

#include "convert/U7VideoProxyContext.h"
#include "foundation/StandInDelay.h"

#include <algorithm>
#include <condition_variable>
#include <tuple>
#include <utility>

struct SharedVideoMedia::Held {
    explicit Held(std::unique_ptr<U7VideoProxyContext> opened)
        : media(std::move(opened)), path(media->GetFilePath()), video(media->GetVideoParam())
    {
        Publish();
    }

    /// Under the media's lock, or before they are shared.
    void Publish()
    {
        open = media->Initialized();
        soundOpen = media->AudioInitialized();
        QString sound = soundOpen ? media->AudioFilePath() : QString();
        const std::scoped_lock lock(soundPathMutex);
        soundPath.swap(sound);
    }

    std::recursive_mutex mutex;
    std::unique_ptr<U7VideoProxyContext> media;

    const QString path;
    const VideoParam video;
    std::atomic<bool> open = false;
    std::atomic<bool> soundOpen = false;
    /// Held only to copy the path in or out.
    mutable std::mutex soundPathMutex;
    QString soundPath;
};

namespace {

thread_local FrameDecodes* t_collecting = nullptr;

/// Of a frame's decodes, before them.
StandInDelay& Delay()
{
    static StandInDelay delay;
    return delay;
}

/// Of each decode, under the media's lock.
StandInDelay& DecodeDelay()
{
    static StandInDelay delay;
    return delay;
}

} // namespace

SharedVideoMedia::SharedVideoMedia() : SharedVideoMedia(std::make_unique<U7VideoProxyContext>()) {}

SharedVideoMedia::SharedVideoMedia(std::unique_ptr<U7VideoProxyContext> media)
    : m_held(std::make_shared<Held>(std::move(media)))
{
}

SharedVideoMedia::~SharedVideoMedia() = default;

SharedVideoMedia::Locked::Locked(std::shared_ptr<Held> held) : m_held(std::move(held)), m_lock(m_held->mutex) {}

SharedVideoMedia::Locked::~Locked()
{
    m_held->Publish();
}

U7VideoProxyContext* SharedVideoMedia::Locked::operator->() const
{
    return m_held->media.get();
}

bool SharedVideoMedia::Open() const
{
    return m_held->open;
}

const QString& SharedVideoMedia::FilePath() const
{
    return m_held->path;
}

const VideoParam& SharedVideoMedia::Video() const
{
    return m_held->video;
}

std::int64_t SharedVideoMedia::Duration() const
{
    return m_held->video.durationMs;
}

bool SharedVideoMedia::SoundOpen() const
{
    return m_held->soundOpen;
}

QString SharedVideoMedia::SoundPath() const
{
    const std::scoped_lock lock(m_held->soundPathMutex);
    return m_held->soundPath;
}

bool SharedVideoMedia::ReadFailed() const
{
    std::optional<U7VideoContext::VersionLook> look = operator->()->VersionLookDue();
    if (look)
        look->Make();
    const Locked media = operator->();
    return media->Initialized() && media->ReadFailed(look);
}

void SharedVideoMedia::SetTestDecodeDelay(std::chrono::milliseconds delay)
{
    DecodeDelay().Set(delay);
}

FrameDecodes::Collect::Collect(FrameDecodes& decodes) : m_outer(std::exchange(t_collecting, &decodes))
{
    ++decodes.m_gathering;
    // What an earlier gathering wanted and this one does not is not done: the clip has gone, or wants other work.
    decodes.m_work.clear();
}

FrameDecodes::Collect::~Collect()
{
    t_collecting = m_outer;
}

FrameDecodes* FrameDecodes::Collecting()
{
    return t_collecting;
}

bool FrameDecodes::Want(const SharedVideoMedia& media, std::int64_t mediaMs)
{
    // Asked of the media each time: a decode of this frame may since have been undone by one elsewhere, or by a seek.
    const bool standing = media->StandsAt(mediaMs);
    const auto known = std::ranges::find_if(m_decodes, [&](const Decode& decode) {
        return decode.media.m_held == media.m_held && decode.mediaMs == mediaMs;
    });
    if (known == m_decodes.end())
        m_decodes.push_back({media, mediaMs, m_gathering, standing});
    else
        std::tie(known->gathering, known->standing) = std::pair(m_gathering, standing);
    return standing;
}

void FrameDecodes::WantWork(std::function<void()> work)
{
    m_work.push_back(std::move(work));
}

std::uint64_t FrameDecodes::NextSerial()
{
    static std::atomic<std::uint64_t> frames = 0;
    return ++frames;
}

bool FrameDecodes::Settled() const
{
    if (!m_delayServed && Delay().Get() > std::chrono::milliseconds::zero())
        return false;
    return m_work.empty() && std::ranges::all_of(m_decodes, [&](const Decode& decode) {
               return decode.gathering != m_gathering || decode.standing;
           });
}

void FrameDecodes::Run()
{
    if (!std::exchange(m_delayServed, true))
        Delay().Serve();
    for (Decode& decode : m_decodes) {
        // What the latest gathering did not want, an opaque picture above hides: it is not decoded.
        if (decode.gathering != m_gathering || std::exchange(decode.standing, true))
            continue;
        // The clip may have been deleted or given other media since: these are still whole, and ours.
        const auto media = decode.media.operator->();
        DecodeDelay().Serve();
        if (media->Initialized())
            media->Play(decode.mediaMs);
    }
    // After the decodes, as work such as effects on a picture may need what they decoded.
    for (const std::function<void()>& work : std::exchange(m_work, {}))
        work();
}

void FrameDecodes::SetTestDelay(std::chrono::milliseconds delay)
{
    Delay().Set(delay);
}

bool FrameDecodes::InTestDelay()
{
    return Delay().Serving();
}
