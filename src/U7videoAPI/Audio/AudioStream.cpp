#include "Audio/AudioStream.h"

#include <sonic.h>

#include <chrono>
#include <list>
#include <mutex>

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
};

std::mutex sPoolMutex;
/// The most recently used comes first.
std::list<OpenStream> sPool;

void RemoveFromPool(const std::shared_ptr<AudioStream>& stream)
{
    sPool.remove_if([&](const OpenStream& open) { return open.stream == stream; });
}

} // namespace

std::shared_ptr<AudioStream> AudioStream::Acquire(std::weak_ptr<AudioStream>& handle, const QString& path)
{
    auto stream = handle.lock();
    if (!stream)
        handle = stream = std::make_shared<AudioStream>(path);

    const std::scoped_lock lock(sPoolMutex);
    const auto now = Clock::now();
    RemoveFromPool(stream);
    sPool.push_front({stream, now});
    while (sPool.size() > kMaxOpenStreams || now - sPool.back().lastUse > kIdleTime)
        sPool.pop_back();
    return stream;
}

void AudioStream::Release(std::weak_ptr<AudioStream>& handle)
{
    if (const auto stream = std::exchange(handle, {}).lock()) {
        const std::scoped_lock lock(sPoolMutex);
        RemoveFromPool(stream);
    }
}

void AudioStream::SonicDeleter::operator()(sonicStreamStruct* stream) const
{
    sonicDestroyStream(stream);
}

AudioStream::AudioStream(const QString& path) : m_reader(path) {}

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
