#include "Audio/AudioStream.h"

#include "PlatformSystem.h"

#include <sonic.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <list>
#include <mutex>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxOpenStreams = 32;
constexpr auto kIdleTime = std::chrono::seconds(10);

/// The stretcher is fed in small pieces, so that little is made at a speed that is about to change.
constexpr int kFeedSamples = 256;
/// About how much input the stretcher holds back while it looks for the pitch.
constexpr int kStretcherBacklog = 1100;
/// How far, in seconds of output, the sound may be from its place before it is sought again.
constexpr double kMaxDriftSeconds = 0.1;
/// The stretcher's tempo is off by up to 0.5 %, which adds up over a long clip. The speed is nudged to work the
/// drift off over this time.
constexpr double kCatchUpSeconds = 1.0;

struct OpenStream {
    std::shared_ptr<AudioStream> stream;
    Clock::time_point lastUse;
    /// The count of uses of playing streams at this one's last use.
    std::uint64_t lastTurn = 0;
    /// In `sPlaying` rather than in `sPool`.
    bool playing = false;
};

/// How long a playing stream may go unused before it counts as no longer played, when nothing else plays either, as
/// after playback stops. No step of a mix comes near this, however busy the machine.
constexpr auto kPlayingIdleTime = std::chrono::minutes(1);

std::mutex sPoolMutex;
/// Streams that are playing on, step after step: a mix of more sounds than the bound would otherwise close and open
/// every one of them again at each step. The most recently used comes first.
std::list<OpenStream> sPlaying;
/// The others, bounded in number. The most recently used comes first.
std::list<OpenStream> sPool;
/// Where each open stream is, in one list or the other.
std::unordered_map<const AudioStream*, std::list<OpenStream>::iterator> sPlaces;
/// How many times a stream has been played on. A mix comes back to each of its sounds once a step, so one that has not
/// been used while every other playing stream was used twice has left the mix. Counting uses rather than time keeps
/// that true however long a step takes.
std::uint64_t sPlayingTurns = 0;
std::atomic<std::int64_t> sOpened = 0;

std::mutex sObserverMutex;
std::function<void(const QString&)> sOpenObserver;

const QString& Observed(const QString& path)
{
    // Every sound that plays on keeps its stream, and a draft may stack thousands: the media files held open are
    // bounded in number, but the rest of what the process opens meanwhile is not.
    platform::AllowAllOpenFiles();
    std::unique_lock lock(sObserverMutex);
    const auto observer = sOpenObserver;
    lock.unlock();
    if (observer)
        observer(path);
    return path;
}

bool LeftTheMix(const OpenStream& entry, Clock::time_point now)
{
    return sPlayingTurns - entry.lastTurn > 2 * sPlaying.size() || now - entry.lastUse > kPlayingIdleTime;
}

void RemoveFromPool(const std::shared_ptr<AudioStream>& stream)
{
    const auto place = sPlaces.find(stream.get());
    if (place == sPlaces.end())
        return;
    const auto entry = place->second;
    sPlaces.erase(place);
    (entry->playing ? sPlaying : sPool).erase(entry);
}

void Drop(std::list<OpenStream>& list)
{
    sPlaces.erase(list.back().stream.get());
    list.pop_back();
}

} // namespace

std::shared_ptr<AudioStream> AudioStream::Acquire(std::weak_ptr<AudioStream>& handle, const QString& path,
                                                  bool playingOn)
{
    auto stream = handle.lock();
    if (!stream) {
        handle = stream = std::make_shared<AudioStream>(path);
        ++sOpened;
    }

    const std::scoped_lock lock(sPoolMutex);
    const auto now = Clock::now();
    if (playingOn)
        ++sPlayingTurns;
    std::list<OpenStream>& list = playingOn ? sPlaying : sPool;
    if (const auto place = sPlaces.find(stream.get()); place != sPlaces.end()) {
        list.splice(list.begin(), place->second->playing ? sPlaying : sPool, place->second);
        list.front().lastUse = now;
        list.front().lastTurn = sPlayingTurns;
        list.front().playing = playingOn;
    } else {
        list.push_front({stream, now, sPlayingTurns, playingOn});
        sPlaces[stream.get()] = list.begin();
    }
    // One that is no longer played goes back among the others, as the longest unused.
    while (!sPlaying.empty() && LeftTheMix(sPlaying.back(), now)) {
        sPlaying.back().playing = false;
        sPool.splice(sPool.end(), sPlaying, std::prev(sPlaying.end()));
    }
    while (!sPool.empty() && (sPool.size() > kMaxOpenStreams || now - sPool.back().lastUse > kIdleTime))
        Drop(sPool);
    return stream;
}

void AudioStream::Release(std::weak_ptr<AudioStream>& handle)
{
    if (const auto stream = std::exchange(handle, {}).lock()) {
        const std::scoped_lock lock(sPoolMutex);
        RemoveFromPool(stream);
    }
}

std::int64_t AudioStream::OpenedCount()
{
    return sOpened;
}

void AudioStream::SetOpenObserver(std::function<void(const QString&)> observer)
{
    const std::scoped_lock lock(sObserverMutex);
    sOpenObserver = std::move(observer);
}

void AudioStream::SonicDeleter::operator()(sonicStreamStruct* stream) const
{
    sonicDestroyStream(stream);
}

AudioStream::AudioStream(const QString& path) : m_reader(Observed(path)) {}

double AudioStream::PlayedPosition(float speed) const
{
    const int backlog = m_stretcher && sonicGetSpeed(m_stretcher.get()) != 1 ? kStretcherBacklog : 0;
    return static_cast<double>(m_reader.Position() - backlog) - m_pending.SampleCount() * double{speed};
}

U7Audio AudioStream::Play(std::int64_t position, int count, float speed, bool seek)
{
    const double samplesPerSecond = U7Audio::kSampleRate * double{speed};
    double drift = static_cast<double>(position) - PlayedPosition(speed);
    const double maxDrift = kMaxDriftSeconds * samplesPerSecond + (m_stretcher ? kStretcherBacklog : 0);
    if (seek || !m_positioned || std::abs(drift) > maxDrift) {
        m_reader.Seek(position);
        m_stretcher.reset();
        m_pending.Initialize(0);
        m_positioned = true;
        drift = 0;
    }
    if (speed == 1 && !m_stretcher)
        return m_reader.Read(count);

    Stretch(count, static_cast<float>(speed * std::clamp(1 + drift / (kCatchUpSeconds * samplesPerSecond), 0.9, 1.1)));
    return m_pending.Take(count);
}

void AudioStream::Stretch(int count, float speed)
{
    if (!m_stretcher)
        m_stretcher.reset(sonicCreateStream(U7Audio::kSampleRate, U7Audio::kChannels));
    if (!m_stretcher)
        return;
    sonicSetSpeed(m_stretcher.get(), speed);
    for (bool ended = false; !ended && m_pending.SampleCount() < count;) {
        U7Audio block = m_reader.Read(kFeedSamples);
        ended = block.SampleCount() == 0;
        if (ended)
            sonicFlushStream(m_stretcher.get());
        else
            sonicWriteShortToStream(m_stretcher.get(), block.Values().data(), block.SampleCount());

        block.Initialize(sonicSamplesAvailable(m_stretcher.get()), nullptr);
        if (block.SampleCount() > 0)
            m_pending.Append(block.Data(),
                             sonicReadShortFromStream(m_stretcher.get(), block.Values().data(), block.SampleCount()));
    }
}
