#include "Audio/U7AudioContext.h"

#include "Audio/AudioStream.h"
#include "foundation/StampedCache.h"

using namespace u7video::av;

namespace {

constexpr double kStepMs = 1000.0 / 30;
/// How much shorter than before a file may state its length, as another cut of the same sound rounds it, and still
/// be taken as the one described.
constexpr std::int64_t kReplacedRoundingMs = 2 * 1000 / 30;
/// The stretcher makes no progress far outside these.
constexpr float kSlowestSpeed = 0.02f;
constexpr float kFastestSpeed = 100;

struct SoundInfo {
    U7AudioContext::AudioParam param;
    std::int64_t durationMs = 0;
};

std::optional<SoundInfo> ReadSoundInfo(const QString& path)
{
    auto decoder = StreamDecoder::Open(path, AVMEDIA_TYPE_AUDIO);
    if (!decoder)
        return std::nullopt;
    const AVCodecContext& codec = *decoder.Codec();
    const AVRational timeBase = decoder.Stream()->time_base;
    const SoundInfo info{{codec.sample_fmt, codec.ch_layout.nb_channels, codec.sample_rate, timeBase.num, timeBase.den},
                         decoder.DurationMs()};
    FormatInput::Keep(std::move(decoder).TakeInput());
    return info;
}

/// A draft holds many cuts of few files, so each version of a file is probed once; that it has no sound, too.
std::optional<SoundInfo> CachedSoundInfo(const QString& path)
{
    static StampedCache<std::optional<SoundInfo>> files;

    const FileStamp stamp = FileStamp::Of(path);
    if (!stamp.isFile)
        return ReadSoundInfo(path);
    if (std::optional<std::optional<SoundInfo>> known = files.Find(path, stamp))
        return *known;
    const std::optional<SoundInfo> info = ReadSoundInfo(path);
    files.Insert(path, stamp, info);
    return info;
}

/// Clips count in whole milliseconds, so a position on the frame grid arrives up to 4/3 ms short. Putting it back on
/// the grid lets the two halves of a cut join without a repeated sample.
std::int64_t SampleAt(std::int64_t mediaMs)
{
    const auto step = std::llround(static_cast<double>(mediaMs) / kStepMs);
    const double shortfall = static_cast<double>(step) * kStepMs - static_cast<double>(mediaMs);
    return shortfall > -0.01 && shortfall < 1.4 ? step * U7Audio::kSamplesPerStep
                                                : mediaMs * U7Audio::kSampleRate / 1000;
}

std::int64_t StepAt(std::int64_t timelineMs)
{
    return std::llround(static_cast<double>(timelineMs) / kStepMs);
}

} // namespace

U7AudioContext::~U7AudioContext()
{
    Unitialize();
}

bool U7AudioContext::Initialize(const QString& path)
{
    Unitialize();
    const auto info = path.isEmpty() ? std::nullopt : CachedSoundInfo(path);
    if (!info)
        return false;
    m_path = path;
    m_param = info->param;
    m_durationMs = info->durationMs;
    return true;
}

void U7AudioContext::Unitialize()
{
    AudioStream::Release(m_stream);
    m_heldStream.reset();
    m_path.clear();
    m_durationMs = 0;
    SetPlayPos(0, 0);
}

void U7AudioContext::SetFadeMediaRange(std::int64_t startMs, std::int64_t endMs, double speed)
{
    m_fadeStartMs = startMs;
    m_fadeEndMs = endMs;
    m_fadeSpeed = speed > 0 ? speed : 1;
}

void U7AudioContext::SetPlaySpeed(float speed)
{
    if (speed > 0)
        m_speed = std::clamp(speed, kSlowestSpeed, kFastestSpeed);
}

void U7AudioContext::SetPlayPos(std::int64_t /*mediaMs*/, std::int64_t timelineMs)
{
    m_output.Initialize(0);
    m_ended = m_readFailed = false;
    m_jumped = true;
    m_lastTimelineMs = timelineMs;
}

void U7AudioContext::Play(std::int64_t mediaMs, std::int64_t timelineMs, float speed)
{
    SetPlaySpeed(speed);
    const std::int64_t steps = StepAt(timelineMs) - StepAt(std::exchange(m_lastTimelineMs, timelineMs));
    if (!Initialized() || (steps == 0 && !m_jumped))
        return;

    const bool seek = std::exchange(m_jumped, false) || steps != 1;
    const auto stream = AudioStream::Acquire(m_stream, m_path, !seek);
    if (m_keepOpen)
        m_heldStream = stream;
    m_output = stream->Play(SampleAt(mediaMs), U7Audio::kSamplesPerStep, m_speed, seek);
    m_ended = m_output.SampleCount() == 0;
    // A file replaced by a shorter one would otherwise leave the rest of the clip silent.
    const bool replacedByShorter =
        m_describedMs > 0 && m_durationMs + kReplacedRoundingMs < std::min(m_describedMs, mediaMs);
    m_readFailed = m_output.SampleCount() < U7Audio::kSamplesPerStep && (stream->BrokeOff() || replacedByShorter);
    const auto startMs = static_cast<double>(mediaMs);
    SetFadeInOutVolume(startMs, startMs + kStepMs * m_speed);
}

double U7AudioContext::FadeGain(double mediaMs) const
{
    const bool hasRange = m_fadeStartMs >= 0 && m_fadeEndMs > m_fadeStartMs;
    const auto start = static_cast<double>(hasRange ? m_fadeStartMs : 0);
    const auto end = static_cast<double>(hasRange ? m_fadeEndMs : m_durationMs);
    const auto ramp = [&](float seconds, double distance) {
        const double length = std::min((end - start) / 2, seconds * m_fadeSpeed * 1000);
        return seconds > 0 && length > 0 ? std::clamp(distance / length, 0.0, 1.0) : 1.0;
    };
    return ramp(m_fadeIn, mediaMs - start) * ramp(m_fadeOut, end - mediaMs);
}

/// Scales the output block, which covers this span of the media. The gain moves sample by sample, as steps would buzz.
void U7AudioContext::SetFadeInOutVolume(double startMs, double endMs)
{
    const double volume = double{m_volume} * m_volumeScale;
    const double first = FadeGain(startMs) * volume;
    const double slope = (FadeGain(endMs) * volume - first) / U7Audio::kSamplesPerStep;
    if (!std::isfinite(first + slope) || (first == 1 && slope == 0))
        return;
    int index = 0;
    for (std::int16_t& value : m_output.Values()) {
        const int sample = index++ / U7Audio::kChannels;
        value = static_cast<std::int16_t>(std::clamp(value * (first + slope * sample), -32768.0, 32767.0));
    }
}
