#include "clips/FrameDecodes.h"

#include "convert/U7VideoProxyContext.h"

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

struct TestDelay {
    std::mutex mutex;
    std::condition_variable changed;
    std::chrono::milliseconds delay{};
};

TestDelay& Delay()
{
    static TestDelay delay;
    return delay;
}

/// Of each decode, under the media's lock.
TestDelay& DecodeDelay()
{
    static TestDelay delay;
    return delay;
}

std::chrono::milliseconds CurrentTestDelay()
{
    const std::scoped_lock lock(Delay().mutex);
    return Delay().delay;
}

void ServeTestDelay(TestDelay& delay = Delay())
{
    std::unique_lock lock(delay.mutex);
    const auto until = std::chrono::steady_clock::now() + delay.delay;
    delay.changed.wait_until(lock, until, [&] { return delay.delay == std::chrono::milliseconds::zero(); });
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

void SharedVideoMedia::SetTestDecodeDelay(std::chrono::milliseconds delay)
{
    {
        const std::scoped_lock lock(DecodeDelay().mutex);
        DecodeDelay().delay = delay;
    }
    DecodeDelay().changed.notify_all();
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

bool FrameDecodes::Settled() const
{
    if (!m_delayServed && CurrentTestDelay() > std::chrono::milliseconds::zero())
        return false;
    return m_work.empty() && std::ranges::all_of(m_decodes, [&](const Decode& decode) {
               return decode.gathering != m_gathering || decode.standing;
           });
}

void FrameDecodes::Run()
{
    if (!std::exchange(m_delayServed, true))
        ServeTestDelay();
    for (Decode& decode : m_decodes) {
        // What the latest gathering did not want, an opaque picture above hides: it is not decoded.
        if (decode.gathering != m_gathering || std::exchange(decode.standing, true))
            continue;
        // The clip may have been deleted or given other media since: these are still whole, and ours.
        const auto media = decode.media.operator->();
        ServeTestDelay(DecodeDelay());
        if (media->Initialized())
            media->Play(decode.mediaMs);
    }
    // After the decodes, as work such as effects on a picture may need what they decoded.
    for (const std::function<void()>& work : std::exchange(m_work, {}))
        work();
}

void FrameDecodes::SetTestDelay(std::chrono::milliseconds delay)
{
    {
        const std::scoped_lock lock(Delay().mutex);
        Delay().delay = delay;
    }
    Delay().changed.notify_all();
}
